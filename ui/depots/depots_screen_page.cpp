// The depots page: the one depot selector (content shown, rename and delete target, transfer
// source), the content table with its total, and the manual transfer box. The widgets land in the
// screen's DepotsWidgets, where its handlers find them.

#include "ui/depots/depots_screen.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QEvent>
#include <QVBoxLayout>

#include <functional>

#include "ui/widgets/user_action.h"
#include "ui/depots/depot_content_model.h"
#include "ui/depots/depots_widgets.h"
#include "ui/context/app_services.h"
#include "ui/widgets/header_fit.h"

namespace {

// Fills the content and the product list a refresh held back while the page was hidden, once it
// is shown.
class FillWhenShown : public QObject {
 public:
  // The page owns the filter as its QObject parent, so both end together and nothing else has to
  // delete it. It watches the page itself, not the table.
  FillWhenShown(QWidget* page, DepotsScreen* screen) : QObject(page), screen_(screen) { page->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return QObject::eventFilter(watched, event);
    QTableView* table = screen_->depots_widgets.depot_content_table.data();
    // The cast gives null when the table is gone or carries another model, and then nothing is
    // queued.
    auto* model = table ? qobject_cast<DepotContentModel*>(table->model()) : nullptr;
    // A page shown again with no refresh held back reads nothing, so switching between pages stays
    // cheap.
    if (model && model->held()) {
      // The queued lambda captures this local pointer and not the filter, because the page may
      // take the filter with it before the event loop gets to the call. With the screen as context
      // object, Qt drops the call if the screen goes first.
      DepotsScreen* screen = screen_;
      // After the show: the page's widgets count as visible then.
      QMetaObject::invokeMethod(screen, [screen] {
        // The two reads are wrapped separately, so a failure in the content does not keep the
        // product list from being filled.
        screen->app._safe_ui_call(QStringLiteral("update_depot_content_display"),
                                  &DepotsScreen::update_depot_content_display, screen);
        screen->app._safe_ui_call(QStringLiteral("_update_depot_transfer_products_list"),
                                  &DepotsScreen::_update_depot_transfer_products_list, screen);
      }, Qt::QueuedConnection);
    }
    // The base class answers false, so the event still reaches the page after the filter has
    // looked at it.
    return QObject::eventFilter(watched, event);
  }

 private:
  DepotsScreen* screen_;
};

void fill_when_shown(QWidget* page, DepotsScreen* screen) { new FillWhenShown(page, screen); }

}  // namespace

// Builds the page without a parent and returns it for the caller to place. Each widget a handler
// needs is stored in depots_widgets before the first fill near the end, since handlers look
// widgets up there and skip those that are null.
QWidget* DepotsScreen::build_page() {
  DepotsScreen* screen = this;
  DepotsWidgets& w = depots_widgets;
  const core::SafeLangDict& lang = app.lang;
  // For keys looked up without a fallback text. text_or below takes its fallback as UTF-8, so a
  // fallback may hold letters outside Latin-1.
  const auto text = [&lang](const char* key) { return lang[QString::fromLatin1(key)]; };
  const auto text_or = [&lang](const char* key, const char* fallback) {
    return lang.get(QString::fromLatin1(key), QString::fromUtf8(fallback));
  };
  // The weight comes from the <b> tag inside the text, not from a font. A translation without the
  // tag is shown in normal weight.
  const auto bold = [](const QString& rich) {
    auto* label = new QLabel(rich);
    label->setTextFormat(Qt::RichText);
    return label;
  };

  // A read the user's own choice started shows its failure; nothing escapes into Qt.
  QWidget* parent = app.dialog_parent();
  // Gives back a closure that holds copies of the parent, the name and the read. The signal
  // connections outlive build_page, so references to its locals would dangle.
  const auto user_read = [parent](const QString& name, std::function<void()> read) {
    return [parent, name, read] { definitions::run_action(parent, name, definitions::kReadFailed, read); };
  };
  // Shared by the depot selector and the type combo, because the product list depends on both.
  const auto products_read = user_read(QStringLiteral("_update_depot_transfer_products_list"),
                                       [screen] { screen->_update_depot_transfer_products_list(); });

  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("depots_tab"));
  auto* layout = new QVBoxLayout(page);

  // 1. depot management
  auto* manage_group = new QGroupBox(text("manage_depots"));
  auto* manage_row = new QHBoxLayout(manage_group);
  manage_row->addWidget(bold(text_or("source_depot_bold", "<b>Source Depot:</b>")));
  auto* selector = new QComboBox;
  w.depot_selector_combo = selector;
  manage_row->addWidget(selector, 1);
  // Qt runs slots in the order they were connected: a depot change refreshes the content, then the
  // edit and delete buttons, then the transfer products. The combo is still empty here, so
  // connecting triggers no read.
  QObject::connect(selector, &QComboBox::currentIndexChanged, this, user_read(QStringLiteral("update_depot_content_display"), [screen] {
    screen->update_depot_content_display();
  }));
  QObject::connect(selector, &QComboBox::currentIndexChanged, this, &DepotsScreen::_update_depot_manage_buttons);
  QObject::connect(selector, &QComboBox::currentIndexChanged, this, products_read);
  auto* add_btn = new QPushButton(app._get_icon(QStringLiteral("SP_DialogApplyButton")), text("add_depot"));
  QObject::connect(add_btn, &QPushButton::clicked, this, &DepotsScreen::_add_depot);
  manage_row->addWidget(add_btn);
  auto* edit_btn = new QPushButton(text("edit_depot"));
  w.edit_depot_btn = edit_btn;
  QObject::connect(edit_btn, &QPushButton::clicked, this, &DepotsScreen::_edit_depot);
  manage_row->addWidget(edit_btn);
  auto* delete_btn = new QPushButton(app._get_icon(QStringLiteral("SP_TrashIcon")), text("delete_depot"));
  delete_btn->setObjectName(QStringLiteral("dangerButton"));
  w.delete_depot_btn = delete_btn;
  QObject::connect(delete_btn, &QPushButton::clicked, this, &DepotsScreen::_delete_depot);
  manage_row->addWidget(delete_btn);
  layout->addWidget(manage_group);

  // 2. depot content
  auto* content_group = new QGroupBox(text_or("depot_content", "Depot Content"));
  auto* content_layout = new QVBoxLayout(content_group);
  auto* table = new QTableView;
  // The table is passed as the model's parent because setModel does not take ownership. The order
  // of the headings is the order of the model's columns.
  table->setModel(new DepotContentModel({text_or("type_col", "Type"), text_or("product_name_col", "Product Name"),
                                         text_or("detail_barcode_col", "Detail / Barcode"),
                                         text_or("quantity_col", "Quantity"), text_or("cost_value_col", "Cost Value")},
                                        table));
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  w.depot_content_table = table;
  content_layout->addWidget(table);
  // Starts at zero because no content has been read while the page is being built.
  auto* total_label = new QLabel(text_or("total_value", "Total Value") + QStringLiteral(": 0.00"));
  total_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont total_font = total_label->font();
  total_font.setBold(true);
  total_label->setFont(total_font);
  w.depot_total_value_label = total_label;
  content_layout->addWidget(total_label);
  // The only group with a stretch factor, so spare height goes to the table and the other two
  // boxes keep their natural size.
  layout->addWidget(content_group, 2);

  // 3. manual transfer
  auto* transfer_group = new QGroupBox(text_or("manual_depot_transfer", "Manual Depot Transfer"));
  // Two lines in the form's order: on one line the box would not fit a 1024-pixel screen beside
  // the sidebar.
  auto* transfer_lines = new QVBoxLayout(transfer_group);
  auto* transfer_row = new QHBoxLayout;
  transfer_row->setSpacing(10);
  transfer_lines->addLayout(transfer_row);
  transfer_row->addWidget(bold(text_or("target_bold", "<b>Target:</b>")));
  auto* dest = new QComboBox;
  dest->setMinimumWidth(120);
  w.depot_trans_dest_combo = dest;
  transfer_row->addWidget(dest);
  transfer_row->addWidget(bold(text_or("type_bold", "<b>Type:</b>")));
  auto* type_combo = new QComboBox;
  type_combo->setFixedWidth(80);
  // By position: gold, scrap, coins, whatever the language calls them.
  type_combo->addItems({text_or("gold", "Gold"), text_or("scrap", "Scrap"), text_or("ziynet", "Ziynet")});
  type_combo->setCurrentIndex(0);
  w.depot_trans_type_combo = type_combo;
  // Connected after the items are in. Adding them to the empty combo moves the index from -1 to 0,
  // which would otherwise start a product read before the page is finished.
  QObject::connect(type_combo, &QComboBox::currentIndexChanged, this, products_read);
  transfer_row->addWidget(type_combo);
  transfer_row->addStretch();
  // The variable now stands for the second line. The first row already belongs to transfer_lines,
  // so reusing the pointer loses nothing.
  transfer_row = new QHBoxLayout;
  transfer_row->setSpacing(10);
  transfer_lines->addLayout(transfer_row);
  transfer_row->addWidget(bold(text_or("product_bold", "<b>Product:</b>")));
  auto* product = new QComboBox;
  // Must come before the placeholder is set, since lineEdit() is null on a combo that is not
  // editable. As the user can type here, the transfer takes the current text, which need not match
  // a list entry.
  product->setEditable(true);
  product->setMinimumWidth(150);
  product->lineEdit()->setPlaceholderText(text_or("select_product", "Select Product"));
  w.depot_trans_product_combo = product;
  transfer_row->addWidget(product, 1);
  transfer_row->addWidget(bold(text_or("quantity_bold", "<b>Quantity:</b>")));
  auto* qty = new QLineEdit;
  qty->setFixedWidth(80);
  qty->setPlaceholderText(text_or("quantity", "Quantity"));
  QValidator* qty_validator = AppServices::_create_float_validator(3);
  // setValidator does not take ownership, so the entry is made the parent and the validator ends
  // with it.
  qty_validator->setParent(qty);
  qty->setValidator(qty_validator);
  w.depot_trans_qty_entry = qty;
  transfer_row->addWidget(qty);
  auto* transfer_btn =
      new QPushButton(app._get_icon(QStringLiteral("SP_ArrowRight")), text_or("transfer_btn", "Transfer"));
  transfer_btn->setObjectName(QStringLiteral("primaryButton"));
  // Connected without the user_read wrapper because the handler catches its own exceptions and
  // shows the box itself.
  QObject::connect(transfer_btn, &QPushButton::clicked, this, &DepotsScreen::_execute_general_depot_transfer);
  transfer_row->addWidget(transfer_btn);
  layout->addWidget(transfer_group);

  // 4. first fill: selectors with their signals blocked, then the buttons; the content and the
  // product list wait until the page is shown.
  app._safe_ui_call(QStringLiteral("update_depot_displays"), &DepotsScreen::update_depot_displays, this);
  _update_depot_manage_buttons();
  // The page has not been shown yet, so its first show event already passes through the filter.
  fill_when_shown(page, this);
  return page;
}
