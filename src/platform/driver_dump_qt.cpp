// The screen driver's dump (the screen as one JSON-ready value) and the
// marker taps: the parts that read the web and map views.

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "animation_qt.h"
#include "application.h"
#include "banner_qt.h"
#include "button_impl_qt.h"
#include "dialogs_impl_qt.h"
#include "driver.h"
#include "driver_impl_qt.h"
#include "hud.h"
#include "hud_impl_qt.h"
#include "label_impl_qt.h"
#include "log.h"
#include "mapview.h"
#include "page_impl_qt.h"
#include "runtime.h"
#include "table_impl_qt.h"
#include "view_impl_qt.h"
#include "webview.h"
#include "webview_state_qt.h"
#include "window_qt.h"

namespace platform::driver {

using namespace detail;

namespace {

List barButtons(const std::vector<BarButton>& buttons) {
    List list;
    for (const BarButton& button : buttons) {
        Map entry;
        entry.put("text", button.kind == BarButton::Kind::Text ? button.text : std::string());
        entry.put("tag", scalar(button.tag));
        list.add(entry);
    }
    return list;
}

// The open dialogs: those shown, the oldest first, each with where its box
// stands in the window and, for a box with a text, how far the text is
// scrolled of how far it goes; then the simple boxes waiting for their turn,
// marked so.
List dialogList() {
    List list;
    for (const OpenDialog& dialog : openDialogs()) {
        Map entry;
        entry.put("title", dialog.title);
        // A custom dialog's text is what the labels of its content say.
        entry.put("text", dialog.content ? rowText(dialog.content) : dialog.text);
        List buttons;
        for (const std::string& button : dialog.buttons) buttons.add(button);
        entry.put("buttons", buttons);
        if (dialog.waiting) entry.put("waiting", true);
        if (QWidget* box = dialog.box; box && windowExists()) {
            const QRect at(box->mapTo(phoneWindow(), QPoint(0, 0)), box->size());
            entry.put("left", at.left());
            entry.put("top", at.top());
            entry.put("width", at.width());
            entry.put("height", at.height());
        }
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(dialog.textArea.data())) {
            const QScrollBar* bar = area->verticalScrollBar();
            entry.put("scrolls", bar->maximum() > bar->minimum());
            entry.put("scrollY", bar->value());
            entry.put("scrollEnd", bar->maximum());
        }
        list.add(entry);
    }
    return list;
}

// Whether a view's text is drawn shortened.
bool textCut(const View& view) {
    if (auto label = dynamic_cast<const Label*>(&view)) return labelCut(*label);
    if (auto button = dynamic_cast<const Button*>(&view)) return buttonCut(*button);
    return false;
}

// Whether some label of a list view's row is drawn shortened.
bool rowCut(const ViewPtr& row) {
    if (textCut(*row)) return true;
    for (const ViewPtr& view : visibleTree(row))
        if (textCut(*view)) return true;
    return false;
}

// Marks an entry whose text is not drawn whole; the key stays out of the others.
void putCut(Map& entry, bool cut) {
    if (cut) entry.put("cut", true);
}

List rows() {
    List list;
    ListTarget target = topmostList();
    if (target.list) {
        for (const CustomView::InspectedRow& row : target.list->inspectRows()) {
            Map entry;
            entry.put("text", row.view ? rowText(row.view) : std::string());
            entry.put("value", scalar(row.value));
            putCut(entry, row.view && rowCut(row.view));
            list.add(entry);
        }
    } else if (target.table) {
        const std::vector<TableRow>& shown = shownRows(*target.table);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            Map entry;
            entry.put("text", shown[i].text.plainText());
            entry.put("value", scalar(shown[i].tag));
            putCut(entry, tableRowCut(*target.table, i));
            list.add(entry);
        }
    }
    return list;
}

std::string shownText(const View& view) {
    if (auto label = dynamic_cast<const Label*>(&view)) return label->text();
    if (auto button = dynamic_cast<const Button*>(&view)) return button->text();
    if (auto field = dynamic_cast<const TextField*>(&view)) return field->text();
    if (auto textView = dynamic_cast<const TextView*>(&view)) return textView->text();
    return "";
}

// How far a scroll view, a table, a web page or a text view is scrolled.
void putScrolled(Map& entry, const View& view) {
    if (auto scroll = dynamic_cast<const ScrollView*>(&view)) {
        entry.put("scrollX", scroll->offsetX());
        entry.put("scrollY", scroll->offsetY());
    } else if (auto table = dynamic_cast<const TableView*>(&view)) {
        entry.put("scrollX", 0);
        entry.put("scrollY", rowsOffset(*table));
    } else if (auto web = dynamic_cast<const WebView*>(&view)) {
        const QPointF scrolled = webPageScrolled(*web);
        entry.put("scrollX", scrolled.x());
        entry.put("scrollY", scrolled.y());
    } else if (auto* area = qobject_cast<const QAbstractScrollArea*>(view.impl()->widget.data())) {
        entry.put("scrollX", area->horizontalScrollBar()->value());
        entry.put("scrollY", area->verticalScrollBar()->value());
    }
}

// The views of the pages in sight (the drawer's while it is open, then the
// top page's), list items included.
List views(const std::vector<PagePtr>& pages) {
    List list;
    for (const PagePtr& page : pages) {
        for (const ViewPtr& view : visibleTree(page->rootPanel(), true)) {
            Map entry;
            entry.put("type", typeName(*view));
            entry.put("name", view->name());
            entry.put("text", shownText(*view));
            entry.put("left", view->left());
            entry.put("top", view->top());
            entry.put("width", view->width());
            entry.put("height", view->height());
            entry.put("color", static_cast<std::int64_t>(view->color()));
            entry.put("tag", scalar(view->tag()));
            putCut(entry, textCut(*view));
            // A text view's lines at its width; it scrolls when they are taller than the view.
            if (auto textView = std::dynamic_pointer_cast<TextView>(view)) {
                entry.put("lines", textView->lineCount());
                entry.put("scrolls", textView->textHeight() > textView->height());
            }
            putScrolled(entry, *view);
            list.add(entry);
        }
    }
    return list;
}

template <class T>
std::shared_ptr<T> firstInSight(const PagePtr& page) {
    if (!page) return nullptr;
    for (const ViewPtr& view : visibleTree(page->rootPanel()))
        if (auto found = std::dynamic_pointer_cast<T>(view)) return found;
    return nullptr;
}

}  // namespace

Value dump() {
    Map screen;
    PagePtr page = topPage();
    NavigationControllerPtr navigation = centreNavigation();
    SideMenuControllerPtr side = drawer();

    screen.put("title", page ? page->title() : std::string());
    screen.put("titleShown", navigation ? navigation->impl()->titleShown() : std::string());
    screen.put("back", navigation && navigation->pages().size() > 1);
    screen.put("leftButtons", barButtons(page ? page->topLeftButtons() : std::vector<BarButton>()));
    screen.put("rightButtons", barButtons(page ? page->topRightButtons() : std::vector<BarButton>()));
    screen.put("drawerOpen", side && side->isOpen());

    Map indicator;
    indicator.put("shown", anyIndicatorShown());
    indicator.put("text", shownIndicatorText());
    screen.put("indicator", indicator);

    List toasts;
    for (const ToastInfo& toast : toastsShown()) {
        Map entry;
        entry.put("text", toast.text);
        entry.put("long", toast.longDuration);
        toasts.add(entry);
    }
    screen.put("toasts", toasts);
    screen.put("dialogs", dialogList());
    screen.put("list", rows());
    std::vector<PagePtr> pages;
    if (side && side->isOpen() && side->impl()->left) pages.push_back(side->impl()->left);
    if (page) pages.push_back(page);
    screen.put("views", views(pages));

    Map web;
    WebViewPtr webView = firstInSight<WebView>(page);
    web.put("html", webView ? webView->html() : std::string());
    web.put("base", WebView::baseUrl());
    web.put("page", webView && webView->hasPage());
    screen.put("web", web);

    List markers;
    Value camera;
    if (MapViewPtr map = firstInSight<MapView>(page)) {
        for (const MarkerPtr& marker : map->markers()) {
            Map entry;
            entry.put("lat", marker->lat);
            entry.put("lon", marker->lon);
            entry.put("title", marker->title);
            entry.put("snippet", marker->snippet);
            entry.put("tag", scalar(marker->tag));
            markers.add(entry);
        }
        CameraPosition position = map->camera();
        Map at;
        at.put("lat", position.lat);
        at.put("lon", position.lon);
        at.put("zoom", position.zoom);
        camera = at;
    }
    screen.put("markers", markers);
    screen.put("camera", camera);

    List urls;
    for (const std::string& url : openedUrls()) urls.add(url);
    screen.put("openedUrls", urls);
    List notifications;
    for (const LocalNotification& notification : scheduledNotifications()) {
        Map entry;
        entry.put("at", static_cast<std::int64_t>(notification.fireTime));
        entry.put("alert", notification.alert);
        notifications.add(entry);
    }
    screen.put("notifications", notifications);
    // The banner of a fired notification, while it shows: its text, what it
    // draws of it (whole lines, "…" at the end of the last when text is left
    // out), its lines and how tall it is.
    Value banner;
    if (const std::optional<BannerShown> shown = shownBanner()) {
        Map entry;
        entry.put("text", shown->text);
        entry.put("shown", shown->shown);
        entry.put("lines", shown->lines);
        entry.put("height", shown->height);
        banner = entry;
    }
    screen.put("banner", banner);
    List log;
    for (const std::string& line : logLines()) log.add(line);
    screen.put("log", log);
    screen.put("timeout", timedOutFlag());
    return screen;
}

bool tapMarker(int index) {
    MapViewPtr map = firstInSight<MapView>(topPage());
    if (!map) {
        setError("no map in sight");
        return false;
    }
    if (index < 0 || index >= static_cast<int>(map->markers().size())) {
        setError("no marker " + std::to_string(index));
        return false;
    }
    MapView::Point marker = map->markerPoint(static_cast<std::size_t>(index));
    QWidget* widget = map->impl()->widget;
    if (marker.x < 0 || !click(widget, QPointF(marker.x, marker.y))) {
        setError("marker not in sight " + std::to_string(index));
        return false;
    }
    // The window opens at once; when it would not show whole the camera first moves to bring it into sight.
    Runtime::runUntil([&] { return map->infoWindowPoint().x >= 0 && runningAnimations() == 0; }, 2000);
    MapView::Point info = map->infoWindowPoint();
    if (info.x < 0 || !click(widget, QPointF(info.x, info.y))) {
        setError("no info window for marker " + std::to_string(index));
        return false;
    }
    return true;
}

}  // namespace platform::driver
