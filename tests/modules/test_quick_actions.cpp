// The customer screen's quick actions without a window: the mode each choice names and the cash
// and stock flags set on the quick window's result before it is posted.

#include "modules/crm/quick_actions.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Checks small crm functions that turn a choice in the quick actions into a mode name and then
// settle what the entry may touch. The first test maps choices to modes, the second runs the flag
// rule over action, mode and check box, and the last covers the action type when it is absent.
// Everything passes through plain values and a QVariantMap, without a database.
TEST(QuickActionModes, EachChoiceNamesItsMode) {
  EXPECT_EQ(crm::cash_choice_mode("cash_in"), std::optional<QString>("CashIn"));
  EXPECT_EQ(crm::cash_choice_mode("cash_out"), std::optional<QString>("CashOut"));
  // A stock choice means nothing to the cash mapping, so it gives no mode, just as an empty choice
  // does.
  EXPECT_EQ(crm::cash_choice_mode("purchase"), std::nullopt);
  EXPECT_EQ(crm::cash_choice_mode(QString()), std::nullopt);
  struct Case {
    const char* stock_type;
    const char* choice;
    std::optional<QString> mode;
  };
  // The mode is the stock type plus an ending: In for purchase, Out for sale, PaidIn for
  // paid_entry and PaidOut for paid_exit. An unknown choice gives no mode for a valid type.
  const Case cases[] = {
      {"Product", "purchase", "ProductIn"},   {"Product", "sale", "ProductOut"},
      {"Product", "paid_entry", "ProductPaidIn"}, {"Product", "paid_exit", "ProductPaidOut"},
      {"Scrap", "purchase", "ScrapIn"},       {"Scrap", "paid_exit", "ScrapPaidOut"},
      {"Ziynet", "sale", "ZiynetOut"},        {"Ziynet", "paid_entry", "ZiynetPaidIn"},
      {"Ziynet", "cash_in", std::nullopt},    {"Scrap", "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(crm::stock_choice_mode(c.stock_type, c.choice), c.mode) << c.stock_type << " " << c.choice;
}

TEST(QuickActionFlags, RulePerActionModeAndBox) {
  struct Case {
    const char* action;  // nullptr: no action_type in the result
    const char* mode;
    std::optional<bool> box;
    bool affect_cash;
    std::optional<bool> affect_real;  // nothing: left as the dialog gave it (true here)
  };
  // For a normal action the box decides, and a missing box counts as on. A Paid mode forces cash
  // off even with the box on: "save", "CashPaidIn", true gives false. A missing action type
  // follows the same rule as "save".
  const Case cases[] = {
      {"save", "CashIn", true, true, std::nullopt},
      {"save", "CashIn", false, false, std::nullopt},
      {"save", "CashIn", std::nullopt, true, std::nullopt},
      {nullptr, "CashOut", false, false, std::nullopt},
      {nullptr, "CashOut", std::nullopt, true, std::nullopt},
      {"save", "CashPaidIn", true, false, std::nullopt},
      {"save", "CashPaidOut", std::nullopt, false, std::nullopt},
      {"save", "ProductPaidIn", true, false, std::nullopt},
      {"save", "ScrapPaidOut", true, false, std::nullopt},
      {"save", "ZiynetOut", false, false, std::nullopt},
      {"payment", "ProductOut", true, true, std::nullopt},
      {"payment", "ScrapIn", false, false, std::nullopt},
      {"save", "VirmanPayable", std::nullopt, true, std::nullopt},
      {"save", "ExchangeReceivable", false, false, std::nullopt},
      // Saved as fine gold: neither money nor stock, whatever the box shows.
      {"save_as_has", "CashIn", true, false, false},
      {"save_as_has", "CashOut", std::nullopt, false, false},
      {"save_as_has", "CashPaidIn", true, false, false},
  };
  for (const Case& c : cases) {
    // affect_cash starts as the opposite of the expected value, so a case passes only if the
    // function really writes it. affect_real starts true to show whether it was left alone.
    QVariantMap data{{QStringLiteral("affect_real"), true}, {QStringLiteral("affect_cash"), !c.affect_cash}};
    if (c.action) data.insert(QStringLiteral("action_type"), QString::fromLatin1(c.action));
    crm::set_quick_entry_flags(data, QString::fromLatin1(c.mode), c.box);
    SCOPED_TRACE(testing::Message() << (c.action ? c.action : "-") << " " << c.mode << " box "
                                    << (c.box ? (*c.box ? "on" : "off") : "none"));
    EXPECT_EQ(data.value(QStringLiteral("affect_cash")), QVariant(c.affect_cash));
    EXPECT_EQ(data.value(QStringLiteral("affect_real")), QVariant(c.affect_real.value_or(true)));
  }
}

TEST(QuickActionFlags, ActionTypeDefaultsToSave) {
  EXPECT_EQ(crm::quick_action_type({}), "save");
  // A key that is present but holds a null value counts as absent.
  EXPECT_EQ(crm::quick_action_type({{QStringLiteral("action_type"), QVariant()}}), "save");
  EXPECT_EQ(crm::quick_action_type({{QStringLiteral("action_type"), QStringLiteral("payment")}}), "payment");
}

}  // namespace
