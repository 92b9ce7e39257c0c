#pragma once

// Table columns that share the table's width as stretched ones do but never get narrower than
// their header text: when the table is too narrow for every header, it scrolls sideways instead
// of cutting them. Sections the caller sets to another mode afterwards (resize to contents, fixed)
// keep that mode and their width. The fit lives as long as the view.

class QAbstractItemView;
class QHeaderView;

namespace ui_widgets {

void fit_columns_to_headers(QAbstractItemView* view, QHeaderView* header);

// The width a section needs to show its header text whole, as the style paints it.
int header_text_width(const QHeaderView* header, int logical_index);

}  // namespace ui_widgets
