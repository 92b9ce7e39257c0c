#pragma once

// The choice dialogs of the customer screen's quick actions: cash in or out; purchase, sale,
// counter-value entry or exit of gold, coins or scrap; the debt or credit side of an exchange or of
// a transfer between persons. Each is made for one choice and run modally by its caller.

#include "ui/customers/choice_dialog.h"

#include <QVariant>

#include <optional>

namespace crm {

class CashTransactionsDialog : public ChoiceDialog {
 public:
  CashTransactionsDialog(QWidget* main_app, const QVariant& person, const core::SafeLangDict& lang,
                         QWidget* parent = nullptr);

  // "cash_in", "cash_out", or nothing before a choice.
  std::optional<QString> get_selected_action() const { return selected_action; }
  void _select_action(const QString& action);

  QWidget* main_app = nullptr;
  QVariant person;
  core::SafeLangDict lang;
  std::optional<QString> selected_action;

 protected:
  void chosen(const QString& value) override { _select_action(value); }
};

class ProductTransactionsDialog : public ChoiceDialog {
 public:
  // `stock_type` is "Product", "Ziynet" or "Scrap"; any other type is shown as "Product".
  ProductTransactionsDialog(QWidget* main_app, const QVariant& person, const QString& stock_type,
                            const core::SafeLangDict& lang, QWidget* parent = nullptr);

  // "purchase", "sale", "paid_entry", "paid_exit", or nothing before a choice.
  std::optional<QString> get_selected_action() const { return selected_action; }
  void _select_action(const QString& action);

  QWidget* main_app = nullptr;
  QVariant person;
  QString stock_type;
  core::SafeLangDict lang;
  std::optional<QString> selected_action;

 protected:
  void chosen(const QString& value) override { _select_action(value); }
};

class ExchangeSelectionDialog : public ChoiceDialog {
 public:
  ExchangeSelectionDialog(QWidget* main_app, const QString& person_name, const core::SafeLangDict& lang,
                          QWidget* parent = nullptr);

  void _select(const QString& mode);
  // "ExchangePayable", "ExchangeReceivable", or nothing before a choice.
  std::optional<QString> selected_sub_type;

 protected:
  void chosen(const QString& value) override { _select(value); }
};

class VirmanSelectionDialog : public ChoiceDialog {
 public:
  VirmanSelectionDialog(QWidget* main_app, const QString& person_name, const core::SafeLangDict& lang,
                        QWidget* parent = nullptr);

  void _select(const QString& mode);
  // "VirmanPayable", "VirmanReceivable", or nothing before a choice.
  std::optional<QString> selected_sub_type;

 protected:
  void chosen(const QString& value) override { _select(value); }
};

}  // namespace crm
