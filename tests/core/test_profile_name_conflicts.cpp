#include "profile_sync_cloud_fixture.h"

#include "test_db_log_capture.h"

using namespace profiletest;

namespace {

const std::string kPush = "/api/sync/push/index.php";

}  // namespace

TEST(ProfileNameNormalisation, BlanksCaseAndTheTwoTurkishIs) {
  const std::pair<QString, QString> cases[] = {
      {" Ana  Şube ", "ana şube"},
      {"ANA ŞUBE", "ana şube"},
      {"Ana\tŞube", "ana şube"},
      {QStringLiteral("Ana\u00a0\u2003Şube\r\n"), "ana şube"},
      {"KIRIKKALE", "kirikkale"},
      {"Kırıkkale", "kırıkkale"},
      {"İstanbul", QStringLiteral("i\u0307stanbul")},
      {"İSTANBUL", QStringLiteral("i\u0307stanbul")},
      {"istanbul", "istanbul"},
      {"Straße", "strasse"},
      {"", ""},
      {" \t ", ""},
  };
  for (const auto& [name, normalised] : cases)
    EXPECT_EQ(core::_normalize_profile_name(name), normalised) << name.toStdString();
  // Names can arrive as JSON: null counts as empty and a number as its digits.
  EXPECT_EQ(core::_normalize_profile_name(Json()), "");
  EXPECT_EQ(core::_normalize_profile_name(Json(12)), "12");
}

class ProfileNameConflicts : public ProfileSyncCloud {
 protected:
  // An absent side is nullopt, which is not the same as a side whose name is empty.
  struct Profile {
    std::string id;
    std::optional<std::string> local;  // name here, when the profile is here
    std::optional<std::string> cloud;  // name in the cloud catalogue, when it is there
  };
  struct Outcome {
    std::string id;
    std::optional<std::string> local;
    std::optional<std::string> cloud;
  };

  // Runs the step over the given catalogues and gives each profile's names afterwards.
  std::vector<Outcome> resolve(const std::vector<Profile>& profiles, bool* had_errors = nullptr) {
    db_a().execute_non_query("DELETE FROM profiles");
    Json local = Json::object(), cloud = Json::object();
    for (const Profile& p : profiles) {
      if (p.local) {
        db_a().execute_non_query("INSERT INTO profiles (id, name) VALUES (%s, %s)",
                                 {QString::fromStdString(p.id), QString::fromStdString(*p.local)});
        local[p.id] = Json{{"id", p.id}, {"name", *p.local}, {"is_deleted", 0}};
      }
      if (p.cloud) {
        standin.add_catalogue_profile(p.id, *p.cloud);
        cloud[p.id] = Json{{"id", p.id}, {"name", *p.cloud}, {"is_active", 1}};
      }
    }
    // The result is true when something failed, not when the step succeeded.
    const bool errors = a()._resolve_cross_catalog_name_conflicts(local, cloud);
    if (had_errors) *had_errors = errors;
    const Json now = catalogue();
    std::vector<Outcome> out;
    for (const Profile& p : profiles) {
      Outcome o{p.id, {}, {}};
      if (p.local)
        o.local = db_a().fetch_one("SELECT name FROM profiles WHERE id = %s", {QString::fromStdString(p.id)})
                      ->value("name")
                      .toString()
                      .toStdString();
      if (p.cloud) o.cloud = now.at(p.id).get<std::string>();
      out.push_back(o);
    }
    return out;
  }
  // "-" marks a side the profile is not on, so "o2=-/" reads as absent here and present in the
  // cloud with an empty name.
  static std::string show(const std::vector<Outcome>& outcomes) {
    std::string text;
    for (const Outcome& o : outcomes)
      text += o.id + "=" + o.local.value_or("-") + "/" + o.cloud.value_or("-") + "; ";
    return text;
  }
};

TEST_F(ProfileNameConflicts, GroupsAndNumbers) {
  using N = std::optional<std::string>;
  const N none;
  // what labels the case in a failure message; expected is written in the form show gives.
  struct Case {
    const char* what;
    std::vector<Profile> in;
    std::string expected;
  };
  // In the first case a and b share the form "merkez". a becomes Merkez 1; number 2 is held by c,
  // which is in no clash itself, so b becomes Merkez 3 and c keeps its name.
  const std::vector<Case> cases = {
      {"worked example: a taken number is skipped",
       {{"a", N("Merkez"), N("Merkez")}, {"b", none, N(" merkez ")}, {"c", N("Merkez 2"), none}},
       "a=Merkez 1/Merkez 1; b=-/Merkez 3; c=Merkez 2/-; "},
      {"case, outer and inner blanks, tabs and no-break spaces",
       {{"a1", N("Ana Şube"), none}, {"a2", none, N("ANA ŞUBE")}, {"a3", none, N("Ana  Şube")},
        {"a4", none, N("Ana\tŞube")}, {"a5", none, N("Ana\u00a0Şube")}},
       "a1=Ana Şube 1/-; a2=-/Ana Şube 2; a3=-/Ana Şube 3; a4=-/Ana Şube 4; a5=-/Ana Şube 5; "},
      {"dotted and dotless i stay apart",
       {{"k1", N("KIRIKKALE"), none}, {"k2", none, N("Kırıkkale")}},
       "k1=KIRIKKALE/-; k2=-/Kırıkkale; "},
      {"dotted capital İ: İstanbul and İSTANBUL clash, istanbul does not",
       {{"i1", N("İstanbul"), none}, {"i2", none, N("İSTANBUL")}, {"i3", none, N("istanbul")}},
       "i1=İstanbul 1/-; i2=-/İstanbul 2; i3=-/istanbul; "},
      {"one-member groups and empty names are left alone",
       {{"o1", N("Tek"), N("Tek")}, {"o2", none, N("")}, {"o3", none, N("  ")}},
       "o1=Tek/Tek; o2=-/; o3=-/  ; "},
      {"numbers taken under another case or spacing are skipped",
       {{"m1", N("Merkez"), none}, {"m2", none, N("merkez")}, {"m3", none, N("MERKEZ  1")}},
       "m1=Merkez 2/-; m2=-/Merkez 3; m3=-/MERKEZ  1; "},
      {"the base is the first id's name with its case and inner spacing",
       {{"b2", none, N("ana şube")}, {"b1", N("Ana  ŞUBE "), none}},
       "b2=-/Ana  ŞUBE 2; b1=Ana  ŞUBE 1/-; "},
      {"a profile on both sides is renamed on both; numbers follow ids, not catalogue order",
       {{"z", N("Depo"), N("Depo")}, {"y", none, N("DEPO")}},
       "z=DEPO 2/DEPO 2; y=-/DEPO 1; "},
      {"where a profile is here, its local name counts",
       {{"w1", N("Ambar"), N("Depo")}, {"w2", none, N("depo")}},
       "w1=Ambar/Depo; w2=-/depo; "},
  };
  // Two cases are easy to misread. "MERKEZ  1" compares as "merkez 1", so m1 starts at 2 and m2
  // gets 3. y sorts before z, so y supplies the base DEPO and number 1, and z becomes DEPO 2 on
  // both sides.
  for (const Case& c : cases) EXPECT_EQ(show(resolve(c.in)), c.expected) << c.what;
}

TEST_F(ProfileNameConflicts, AFailedRenameStaysAloneAndTheRestGoOn) {
  using N = std::optional<std::string>;
  const N none;
  dbtest::LogCapture log("core.config");
  bool had_errors = false;

  // p1's cloud push fails: its local rename stays, p2 and p3 still get theirs.
  queue(kPush, 500, R"({"status": "error", "message": "bulut kapalı"})");
  // The ids are handled in order, so the one queued reply meets p1's push. Its new name is already
  // stored here by then and is not taken back, which leaves "Merkez 1" here and "Merkez" in the
  // cloud.
  EXPECT_EQ(show(resolve({{"p1", N("Merkez"), N("Merkez")}, {"p2", none, N("MERKEZ")}, {"p3", none, N("merkez")}},
                         &had_errors)),
            "p1=Merkez 1/Merkez; p2=-/Merkez 2; p3=-/Merkez 3; ");
  EXPECT_TRUE(had_errors);
  // The comparison with a whole list also shows that p2 and p3 logged no error.
  EXPECT_EQ(log.errors(), QStringList{"Profile name conflict reconcile failed for profile_id=p1: bulut kapalı"});

  // A reply that the request accepts but that is not "ok" is a failure as well.
  queue(kPush, 200, R"({"status": "success"})");
  EXPECT_EQ(show(resolve({{"r1", none, N("Ana")}, {"r2", none, N("ana")}}, &had_errors)), "r1=-/Ana; r2=-/Ana 2; ");
  EXPECT_TRUE(had_errors);
  EXPECT_EQ(log.errors().last(), R"(Profile name conflict reconcile failed for profile_id=r1: {"status": "success"})");

  // A local write that fails (the new name is past the column's length) skips that profile's push.
  const std::string long_name(99, 'a');
  const std::string upper(99, 'A');
  // The new names have 99 letters, a space and a digit, 101 characters in all. That is too long
  // for the local column, so q1 keeps its name on both sides. q2 exists only in the cloud and gets
  // its equally long name there.
  EXPECT_EQ(show(resolve({{"q1", N(long_name), N(long_name)}, {"q2", none, N(upper)}}, &had_errors)),
            "q1=" + long_name + "/" + long_name + "; q2=-/" + long_name + " 2; ");
  EXPECT_TRUE(had_errors);
  EXPECT_TRUE(log.errors().last().startsWith("Profile name conflict reconcile failed for profile_id=q1: "));

  // Nothing to rename: no error.
  EXPECT_EQ(show(resolve({{"s1", N("Tek"), none}}, &had_errors)), "s1=Tek/-; ");
  // The flag was true from the run before, so false shows that each run reports only its own
  // errors.
  EXPECT_FALSE(had_errors);
}
