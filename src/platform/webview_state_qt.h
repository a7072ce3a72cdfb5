#pragma once
// Private to the runtime: what the screen driver reads of web views: whether
// one in sight still loads its document or has not yet drawn it (the idle
// test), and how far a page is scrolled.

#include <QPointF>

#include "webview.h"

namespace platform {

bool anyWebViewSettling();
// In dip, as the page last told.
QPointF webPageScrolled(const WebView& view);

}  // namespace platform
