// The A4 page of the invoice and the receipt. Every figure comes from the tax snapshot and is only
// rounded for display here.

#include "core/errors.h"
#include "modules/documents/document_format.h"
#include "modules/documents/document_pdf.h"
#include "modules/documents/document_service.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace documents {
namespace {

constexpr double kWQty = 18;
constexpr double kWUnit = 24;
constexpr double kWNet = 26;
constexpr double kWTax = 22;
constexpr double kWTotal = 26;
// Names of up to 42 code points print whole; a longer one is cut to 40 plus an ellipsis, 41 in
// all.
constexpr int kNameLimit = 42;
constexpr int kNameCut = 40;

// A field counts as missing when absent, null, false, zero or empty.
bool truthy(const QVariant& value) {
  // An invalid or null value is settled first, because the type tests below would see only the
  // declared type.
  if (!value.isValid() || value.isNull()) return false;
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::QString:
      // Only emptiness counts for text, so "0" and a single blank are present; callers that care
      // trim afterwards.
      return !value.toString().isEmpty();
    case QMetaType::QVariantMap:
      return !value.toMap().isEmpty();
    case QMetaType::QVariantList:
      return !value.toList().isEmpty();
    default:
      break;
  }
  if (value.typeId() == qMetaTypeId<core::Decimal>()) return !value.value<core::Decimal>().is_zero();
  bool ok = false;
  // A value that has no numeric reading counts as present, since it is neither null nor known to
  // be empty.
  const double number = value.toDouble(&ok);
  return ok ? number != 0 : true;
}

// A number 0 or a false therefore prints as nothing, not as "0" or "false".
QString text_of(const QVariant& value) { return truthy(value) ? value.toString() : QString(); }

// A null entry becomes an empty map, whose amounts then read as zero. Any other type raises and
// ends the rendering before the document is output.
QVariantMap entry_map(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  if (value.typeId() != QMetaType::QVariantMap) throw core::RidodaError(QStringLiteral("Belge satırı okunamadı."));
  return value.toMap();
}

QString cut_name(const QString& name) {
  // Counting code points instead of UTF-16 units keeps the cut from splitting a surrogate pair,
  // such as an emoji, in two.
  const QList<uint> code_points = name.toUcs4();
  if (code_points.size() <= kNameLimit) return name;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(code_points.constData()), kNameCut) + QChar(0x2026);
}

// The priority as a whole number; nothing when it cannot be one.
std::optional<qint64> priority_of(const QVariant& value) {
  // A tax without a priority takes part as 0, ahead of those with a positive one.
  if (!value.isValid() || value.isNull()) return 0;
  if (value.typeId() == QMetaType::QString) {
    bool ok = false;
    // Text must be a whole number: " 2 " gives 2, but "2.5" gives nothing, whereas a double 2.5 is
    // truncated to 2 below.
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
  }
  if (value.typeId() == qMetaTypeId<core::Decimal>()) return value.value<core::Decimal>().to_int64();
  bool ok = false;
  const double number = value.toDouble(&ok);
  return ok ? std::optional<qint64>(static_cast<qint64>(number)) : std::nullopt;
}

// Ascending by (priority, lower-case name), stable; the snapshot order when a key cannot be formed.
QVariantList sorted_taxes(const QVariantList& taxes) {
  // Each tax is kept beside its key, so the key is formed once and the entry itself is returned
  // unchanged.
  std::vector<std::pair<std::pair<qint64, QString>, QVariant>> keyed;
  for (const QVariant& tax : taxes) {
    // An entry of the wrong type ends the sorting, not the document: the list goes back as it
    // came, and entry_map raises when that entry is drawn.
    if (tax.isValid() && !tax.isNull() && tax.typeId() != QMetaType::QVariantMap) return taxes;
    const QVariantMap entry = tax.toMap();
    const std::optional<qint64> priority = priority_of(entry.value(QStringLiteral("priority")));
    // One unusable priority gives up the order for the whole list, so sorted and unsorted entries
    // are not mixed.
    if (!priority) return taxes;
    keyed.push_back({{*priority, entry.value(QStringLiteral("name")).toString().toLower()}, tax});
  }
  // Pairs compare by priority first and name second: (2, "b"), (1, "c"), (1, "a") becomes a, c, b.
  // Equal keys stay in snapshot order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QVariantList result;
  for (const auto& item : keyed) result.append(item.second);
  return result;
}

}  // namespace

// Draws the page from top to bottom by moving the cursor of one DocumentPDF, so the order of the
// calls is the order on paper: company, title and customer, line table, totals. The font stays set
// until the next set_font. Malformed data raises on the way, and as the output is the last step,
// nothing has been output to `path` by then.
void DocumentService::_render_pdf(const QString& path, const QString& doc_type, const QString& doc_no,
                                  const QDateTime& created_at, const core::db::ColumnMap& company_info,
                                  const QVariantMap& transaction_data, const QVariantMap& snapshot) {
  const auto t = [this](const char* key, const char* default_text) {
    return lang.get(QString::fromLatin1(key), QString::fromUtf8(default_text));
  };
  // A missing company field reads as an empty text, which the blocks below use to leave out a row.
  const auto info = [&company_info](const char* key) { return text_of(company_info.value(QString::fromLatin1(key))); };

  DocumentPDF pdf;
  pdf.add_font_if_needed();
  pdf.set_auto_page_break(true, 12);
  pdf.add_page();
  const QString family = pdf.effective_font_family();

  // The snapshot's currency wins over the transaction's, and TRY stands in when neither has one.
  QVariant currency_value = snapshot.value(QStringLiteral("currency"));
  if (!truthy(currency_value)) currency_value = transaction_data.value(QStringLiteral("currency"));
  QString currency = truthy(currency_value) ? currency_value.toString().trimmed() : QStringLiteral("TRY");
  // A currency of blanks only passes truthy and is empty after trimming, so it needs this second
  // test.
  if (currency.isEmpty()) currency = QStringLiteral("TRY");

  pdf.set_font(family, QStringLiteral("B"), 14);
  pdf.cell(0, 8, info("company_name"), 0, 1, QStringLiteral("C"));
  const QString address = info("company_address");
  if (!address.isEmpty()) {
    pdf.set_font(family, QString(), 9);
    pdf.multi_cell(0, 5, address, 0, QStringLiteral("C"));
  }
  QString tax_line = t("tax_office_and_number", "Tax Office: {office} - Tax Number: {no}");
  // An absent tax office or number leaves its place empty; the line itself is still printed.
  tax_line.replace(QStringLiteral("{office}"), info("tax_office")).replace(QStringLiteral("{no}"), info("tax_number"));
  // Matches a pair of braces with no brace between them. A translated text with an extra field
  // such as "{city}" is refused here, so it does not reach the customer's document.
  static const QRegularExpression unknown_placeholder(QStringLiteral("\\{[^{}]*\\}"));
  if (unknown_placeholder.match(tax_line).hasMatch())
    throw core::RidodaError(QStringLiteral("Vergi satırı metninde tanımsız alan var."));
  pdf.set_font(family, QString(), 9);
  pdf.cell(0, 5, tax_line, 0, 1, QStringLiteral("C"));
  QStringList contact;
  if (!info("company_phone").isEmpty()) contact.append(QStringLiteral("Tel: ") + info("company_phone"));
  if (!info("company_email").isEmpty()) contact.append(info("company_email"));
  if (!contact.isEmpty()) pdf.cell(0, 5, contact.join(QStringLiteral(" | ")), 0, 1, QStringLiteral("C"));
  pdf.ln(2);
  pdf.set_draw_color(160, 160, 160);
  // Spans the text width at the current height; the gaps before and after come from ln.
  pdf.line(pdf.left_margin(), pdf.get_y(), pdf.page_width() - pdf.right_margin(), pdf.get_y());
  pdf.ln(4);

  pdf.set_font(family, QStringLiteral("B"), 12);
  pdf.cell(0, 7,
           doc_type == DocType::invoice ? t("document_invoice_label", "Invoice")
                                        : t("document_receipt_label", "Retail Sales Receipt"),
           0, 1, QStringLiteral("L"));
  pdf.set_font(family, QString(), 10);
  pdf.cell(0, 6, t("document_no", "Document No") + QStringLiteral(": ") + doc_no, 0, 1);
  pdf.cell(0, 6, t("date_time", "Date/Time") + QStringLiteral(": ") + created_at.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
           0, 1);
  const QVariant customer_value = transaction_data.value(QStringLiteral("customer"));
  // A missing or empty customer leaves out the row, but a filled value of another type raises.
  if (truthy(customer_value)) {
    if (customer_value.typeId() != QMetaType::QVariantMap)
      throw core::RidodaError(QStringLiteral("Müşteri bilgisi okunamadı."));
    const QVariantMap customer = customer_value.toMap();
    // full_name is tried only when name is missing or empty; a name of blanks is trimmed away and
    // gives no row.
    QVariant name = customer.value(QStringLiteral("name"));
    if (!truthy(name)) name = customer.value(QStringLiteral("full_name"));
    const QString customer_name = text_of(name).trimmed();
    if (!customer_name.isEmpty()) pdf.cell(0, 6, t("customer", "Customer") + QStringLiteral(": ") + customer_name, 0, 1);
  }
  const QString note = text_of(transaction_data.value(QStringLiteral("note"))).trimmed();
  if (!note.isEmpty()) pdf.multi_cell(0, 6, t("note", "Note") + QStringLiteral(": ") + note, 0, QStringLiteral("J"));
  // The profile is looked up only when the snapshot says taxes were applied, and an empty name
  // prints no row.
  if (truthy(snapshot.value(QStringLiteral("apply_taxes")))) {
    const QString profile_name = _get_tax_profile_name(text_of(snapshot.value(QStringLiteral("tax_profile_id"))));
    if (!profile_name.isEmpty())
      pdf.cell(0, 6, t("tax_profile", "Tax Profile") + QStringLiteral(": ") + profile_name, 0, 1);
  }
  pdf.ln(2);

  // Line table.
  const QVariantList lines = snapshot.value(QStringLiteral("lines")).toList();
  const double avail = pdf.page_width() - pdf.left_margin() - pdf.right_margin();
  // Decided over the whole document, so that every row has the same columns: a single taxed line
  // brings the net and tax columns to all rows, and untaxed lines show 0,00 in the tax one.
  bool show_line_tax = false;
  for (const QVariant& line : lines)
    show_line_tax = show_line_tax || !_to_decimal(entry_map(line).value(QStringLiteral("line_tax_total"))).is_zero();
  // The name column gets what the fixed ones leave. With 190 available that is 190 - 116 = 74 with
  // tax columns and 190 - 68 = 122 without; the floor of 40 keeps names readable on a narrower
  // page.
  const double w_name = std::max(40.0, avail - (show_line_tax ? kWQty + kWUnit + kWNet + kWTax + kWTotal : kWQty + kWUnit + kWTotal));

  // Widths and order must agree with the cells of the row loop below, which draws the same columns
  // by hand.
  QList<std::pair<double, QString>> headers = {{w_name, t("product", "Product")},
                                               {kWQty, t("quantity", "Quantity")},
                                               {kWUnit, t("unit_col", "Unit")}};
  if (show_line_tax) {
    headers.append({kWNet, t("net_amount", "Net")});
    headers.append({kWTax, t("tax", "Tax")});
    headers.append({kWTotal, t("total", "Total")});
  } else {
    headers.append({kWTotal, t("amount", "Amount")});
  }
  pdf.set_font(family, QStringLiteral("B"), 9);
  for (const auto& [width, header] : headers) pdf.cell(width, 7, header, 1, 0, QStringLiteral("C"));
  pdf.ln(7);

  pdf.set_font(family, QString(), 9);
  // A missing or unreadable amount prints as 0,00, because _to_decimal falls back to zero.
  const auto money = [](const QVariantMap& entry, const char* key) {
    return _fmt_money(_to_decimal(entry.value(QString::fromLatin1(key))));
  };
  const QString right = QStringLiteral("R");
  // Cells of a row are placed side by side with 0 as the argument after the border, and the
  // closing ln(7) matches their height of 7, so the boxes of neighbouring rows meet.
  for (const QVariant& line_value : lines) {
    const QVariantMap line = entry_map(line_value);
    const QVariant name = line.value(QStringLiteral("name"));
    pdf.cell(w_name, 7, cut_name(name.isNull() ? QString() : name.toString()), 1, 0);
    pdf.cell(kWQty, 7, _fmt_qty(_to_decimal(line.value(QStringLiteral("qty")))), 1, 0, right);
    pdf.cell(kWUnit, 7, money(line, "unit_price"), 1, 0, right);
    if (show_line_tax) {
      pdf.cell(kWNet, 7, money(line, "line_subtotal"), 1, 0, right);
      pdf.cell(kWTax, 7, money(line, "line_tax_total"), 1, 0, right);
    }
    pdf.cell(kWTotal, 7, money(line, "line_total"), 1, 0, right);
    pdf.ln(7);
  }
  pdf.ln(2);

  // Totals block.
  pdf.set_font(family, QStringLiteral("B"), 10);
  // Giving amounts the width of the last table column puts them under the line totals while the
  // name column is above its floor.
  const double right_w = kWTotal;
  const double label_w = avail - right_w;
  const auto total_row = [&](const QString& label, const core::Decimal& amount, double h) {
    pdf.cell(label_w, h, label, 0, 0, right);
    pdf.cell(right_w, h, _fmt_money(amount) + QLatin1Char(' ') + currency, 0, 1, right);
  };
  total_row(t("subtotal", "Subtotal"), _to_decimal(snapshot.value(QStringLiteral("subtotal"))), 7);
  // Amounts are taken from the snapshot and not added up here, so the printed figures stay those
  // recorded with the sale.
  for (const QVariant& tax_value : sorted_taxes(snapshot.value(QStringLiteral("taxes")).toList())) {
    const QVariantMap tax = entry_map(tax_value);
    const core::Decimal amount = _to_decimal(tax.value(QStringLiteral("amount")));
    // A tax of zero gets no row, even when it has a name and a rate.
    if (amount.is_zero()) continue;
    QString label = text_of(tax.value(QStringLiteral("name"))).trimmed();
    if (label.isEmpty()) label = t("tax", "Tax");
    // The rate is rounded to two decimals and then loses its trailing zeros: 18 prints as "%18"
    // and 8.50 as "%8,5". Other tax types show the name alone.
    if (text_of(tax.value(QStringLiteral("type"))).trimmed().toLower() == QLatin1String("percent"))
      label += QStringLiteral(" %") + _fmt_qty(_money(_to_decimal(tax.value(QStringLiteral("rate")))));
    total_row(label, amount, 7);
  }
  // The sum row is left out when the tax total is zero or absent, while the subtotal and grand
  // total are printed in any case.
  const core::Decimal tax_total = _to_decimal(snapshot.value(QStringLiteral("tax_total")));
  if (!tax_total.is_zero()) total_row(t("total_tax", "Total Tax"), tax_total, 7);
  total_row(t("grand_total", "Grand Total"), _to_decimal(snapshot.value(QStringLiteral("grand_total"))), 8);

  pdf.output(path);
}

}  // namespace documents
