#pragma once
// Private to the runtime: what the screen driver reads of web views: whether
// one in sight still loads its document or has not yet drawn it (the idle
// test), and how far a page is scrolled; and what the drag tracker asks of a
// page before it hands it a tap.

#include <QPointF>

class QWidget;

#include "webview.h"

namespace platform {

bool anyWebViewSettling();
// In dip, as the page last told.
QPointF webPageScrolled(const WebView& view);

// Whether the web view's widget `page` takes a tap pressed at event time
// `time` at `at` (in the window), and if so keeps it as its last. A tap soon
// after the last one the same page took, close to it, is the second of a
// double tap: the page would take it for a double click, which selects a word
// (or follows a link twice); on a phone it is no tap of its own. Each page
// has its own last tap: a tap on a page just shown never ends a double tap
// begun on another.
bool pageTakesTap(QWidget* page, ulong time, QPointF at);

}  // namespace platform
