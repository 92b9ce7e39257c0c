#pragma once

// Names a shop holds and what staff type to find them, with and without Turkish letters: every
// name search takes I, ı, İ and i for one letter and lowers the rest the Turkish way.

#include <QStringList>

#include <vector>

namespace testsupport {

inline QStringList searched_names() {
  return {"Ayşe Yılmaz", "İlker Işık", "Mahir", "İpek", "Mehmet Kayalı", "Can Öztürk"};
}

struct NameSearch {
  const char* typed;
  // In the order every list and picker gives them.
  QStringList found;
};

inline std::vector<NameSearch> name_searches() {
  return {
      {"YILMAZ", {"Ayşe Yılmaz"}},
      {"Yilmaz", {"Ayşe Yılmaz"}},
      {"yılmaz", {"Ayşe Yılmaz"}},
      {"ilker", {"İlker Işık"}},
      {"İLKER", {"İlker Işık"}},
      {"IŞIK", {"İlker Işık"}},
      {"ışık", {"İlker Işık"}},
      {"I", {"Ayşe Yılmaz", "İlker Işık", "İpek", "Mahir", "Mehmet Kayalı"}},
      {"KAYA", {"Mehmet Kayalı"}},
      {"öz", {"Can Öztürk"}},
      {"oz", {}},
  };
}

}  // namespace testsupport
