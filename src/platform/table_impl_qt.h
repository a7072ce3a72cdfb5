#pragma once
// Private to the runtime: what the screen inspector reads of a table view.

#include <cstddef>
#include <vector>

#include "view_impl_qt.h"

namespace platform {

// The rows the table shows (as of its last reload).
const std::vector<TableRow>& shownRows(const TableView& view);
// How far the rows are scrolled, in dip.
double rowsOffset(const TableView& view);
// Whether the row's text is drawn shortened at the table's current width.
bool tableRowCut(const TableView& table, std::size_t row);

// Where a row's middle stands, in dip from the table's top, after scrolling it into sight.
struct TableRowPlace {
    bool found = false;
    double y = 0;
};
TableRowPlace rowPlace(TableView& view, int row);

}  // namespace platform
