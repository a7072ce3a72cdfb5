#pragma once
// Private to the runtime: what the screen inspector reads of a table view.

#include <vector>

#include "view_impl_qt.h"

namespace platform {

// The rows the table shows (as of its last reload).
const std::vector<TableRow>& shownRows(const TableView& view);
// How far the rows are scrolled, in dip.
double rowsOffset(const TableView& view);

// Where a row's middle stands, in dip from the table's top, after scrolling it into sight.
struct TableRowPlace {
    bool found = false;
    double y = 0;
};
TableRowPlace rowPlace(TableView& view, int row);

}  // namespace platform
