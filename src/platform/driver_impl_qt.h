#pragma once
// Private to the runtime: what the screen driver's two halves share (the
// actions in driver_qt.cpp, the dump in driver_dump_qt.cpp): finding what
// the window shows and tapping it with real mouse events.

#include <QPointF>
#include <QWidget>

#include <string>
#include <vector>

#include "layout.h"
#include "page.h"

namespace platform::driver::detail {

NavigationControllerPtr centreNavigation();
SideMenuControllerPtr drawer();
PagePtr topPage();

// Visible views under `root` in tree order (root excluded); a list's rows are
// descended into only with `intoLists`, a scroll view's inner panel is passed through.
std::vector<ViewPtr> visibleTree(const ViewPtr& root, bool intoLists = false);

// "panel", "label", ... "web", "map", or "list" for the base of a list view.
std::string typeName(const View& view);

// The topmost visible list: a list view (its object) or a table view.
struct ListTarget {
    CustomViewPtr list;
    TableViewPtr table;
    explicit operator bool() const { return list || table; }
};
ListTarget topmostList();

// A row's plain text: its labels' texts in tree order joined by line feeds.
std::string rowText(const ViewPtr& row);
// A value as JSON-ready: texts and numbers (and truth values) as they are, anything else null.
Value scalar(const Value& value);

// A real press and release at `local` in `widget`, sent through the window so
// that hit-testing decides who gets it.
bool click(QWidget* widget, QPointF local);
// Taps the middle of the view's visible part, scrolling it into sight first.
bool tapView(const View& view);

void setError(const std::string& error);
// Set by setTimedOut, read by the dump.
bool& timedOutFlag();

}  // namespace platform::driver::detail
