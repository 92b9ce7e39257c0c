/*
 * Builds the titled group with its date and description rows and returns plain pointers to the
 * parts. The form and both fields belong to the box, and the box to the given parent, so the
 * returned struct owns nothing and its pointers last only as long as those widgets.
 */
#include "ui/customers/transaction_header.h"

#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace cash {

TransactionHeader build_transaction_header(QWidget* parent, const core::SafeLangDict& lang, const QString& person_name) {
  TransactionHeader h;
  // The box is not put into any layout here; that is left to the caller.
  h.box = new QGroupBox(
      person_name + QStringLiteral(" - ") + lang.get(QStringLiteral("transaction"), QStringLiteral("TRANSACTION")),
      parent);
  h.box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; font-size: 14px; color: #555; }"));
  h.form = new QFormLayout(h.box);
  h.date_edit = new QDateEdit(QDate::currentDate(), h.box);
  h.date_edit->setCalendarPopup(true);
  h.date_edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  h.date_edit->setMinimumHeight(30);
  h.form->addRow(lang.get(QStringLiteral("date_upper"), QStringLiteral("DATE:")), h.date_edit);
  h.desc_edit = new QLineEdit(h.box);
  h.desc_edit->setPlaceholderText(
      lang.get(QStringLiteral("transaction_desc_ph"), QStringLiteral("Transaction description...")));
  h.desc_edit->setMinimumHeight(30);
  h.form->addRow(lang.get(QStringLiteral("desc_upper"), QStringLiteral("DESCRIPTION:")), h.desc_edit);
  return h;
}

}  // namespace cash
