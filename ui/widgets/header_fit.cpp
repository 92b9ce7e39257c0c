#include "ui/widgets/header_fit.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QVariant>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace ui_widgets {
namespace {

constexpr const char* kFitted = "ridoda_fitted_to_headers";

class HeaderFit : public QObject {
 public:
  HeaderFit(QAbstractItemView* view, QHeaderView* header) : QObject(header), view_(view), header_(header) {
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->viewport()->installEventFilter(this);
    header_->installEventFilter(this);
    connect(header_, &QHeaderView::sectionCountChanged, this, &HeaderFit::schedule);
    // A section sized to its contents changes with the rows; the shared ones take what it leaves.
    connect(header_, &QHeaderView::sectionResized, this, [this](int index, int, int) {
      if (header_->sectionResizeMode(index) != QHeaderView::Interactive) schedule();
    });
    schedule();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((watched == view_->viewport() && type == QEvent::Resize) || (watched == header_ && type == QEvent::Show) ||
        type == QEvent::FontChange || type == QEvent::StyleChange)
      fit();
    return QObject::eventFilter(watched, event);
  }

 private:
  void schedule() {
    watch_model();
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      fit();
    });
  }

  void watch_model() {
    if (header_->model() == model_) return;
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = header_->model();
    if (model_) connect(model_, &QAbstractItemModel::headerDataChanged, this, &HeaderFit::schedule);
  }

  void fit() {
    watch_model();
    if (fitting_ || !header_->model()) return;
    fitting_ = true;
    int available = view_->viewport()->width();
    std::vector<int> managed;
    std::vector<int> need;
    for (int i = 0; i < header_->count(); ++i) {
      if (header_->isSectionHidden(i)) continue;
      if (header_->sectionResizeMode(i) != QHeaderView::Interactive) {
        available -= header_->sectionSize(i);
        continue;
      }
      managed.push_back(i);
      need.push_back(std::max(header_text_width(header_, i), header_->minimumSectionSize()));
    }
    // Sections that need more than an equal share keep what they need; the rest share the rest.
    std::vector<bool> fixed(managed.size(), false);
    int share = 0;
    for (bool changed = true; changed;) {
      changed = false;
      int left = available;
      int open = 0;
      for (size_t k = 0; k < managed.size(); ++k) {
        if (fixed[k]) left -= need[k];
        else ++open;
      }
      share = open > 0 ? std::max(0, left) / open : 0;
      for (size_t k = 0; k < managed.size(); ++k)
        if (!fixed[k] && need[k] > share) {
          fixed[k] = true;
          changed = true;
        }
    }
    for (size_t k = 0; k < managed.size(); ++k) header_->resizeSection(managed[k], fixed[k] ? need[k] : share);
    fitting_ = false;
  }

  QAbstractItemView* view_;
  QHeaderView* header_;
  QPointer<QAbstractItemModel> model_;
  bool pending_ = false;
  bool fitting_ = false;
};

}  // namespace

int header_text_width(const QHeaderView* header, int logical_index) {
  // The style's measure of the section, not the widget's font: the theme paints header text bold
  // inside its own padding and border, wider than the plain font says.
  return header->sectionSizeHint(logical_index);
}

void fit_columns_to_headers(QAbstractItemView* view, QHeaderView* header) {
  // A table set up again (new headers for another report) keeps the one fit it has.
  if (!view || !header || header->property(kFitted).toBool()) return;
  header->setProperty(kFitted, true);
  new HeaderFit(view, header);
}

}  // namespace ui_widgets
