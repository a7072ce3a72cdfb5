// The screen driver's actions: it finds what the window shows and acts on it
// with real mouse and key events, so hit-testing decides who gets them (a
// shown progress indicator really takes the tap). Its presses, moves and
// releases come in as a display's do, through the window-system input path.

#include <QCoreApplication>
#include <QLineEdit>
#include <QLineF>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "animation_qt.h"
#include "app_state.h"
#include "dialogs_impl_qt.h"
#include "driver.h"
#include "driver_impl_qt.h"
#include "http.h"
#include "hud_impl_qt.h"
#include "key_input_qt.h"
#include "log.h"
#include "loop.h"
#include "page_impl_qt.h"
#include "pointer_input_qt.h"
#include "runtime.h"
#include "table_impl_qt.h"
#include "touch_hold_qt.h"
#include "view_impl_qt.h"
#include "web_engine_start_qt.h"
#include "webview_state_qt.h"
#include "window_qt.h"

namespace platform::driver {

namespace detail {

namespace {

std::string& errorText() {
    static std::string text;
    return text;
}

void collect(const ViewPtr& view, std::vector<ViewPtr>& out, bool intoLists) {
    std::vector<ViewPtr> children;
    if (auto panel = std::dynamic_pointer_cast<Panel>(view))
        children = panel->children();
    else if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view))
        children = scroll->panel()->children();
    for (const ViewPtr& child : children) {
        if (!child->visible()) continue;
        out.push_back(child);
        if (intoLists || typeName(*child) != "list") collect(child, out, intoLists);
    }
}

// The part of a widget not clipped away by its ancestors, in its own coordinates.
QRect visibleRect(QWidget* widget) {
    QRect visible = widget->rect();
    for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        visible &= QRect(widget->mapFrom(ancestor, QPoint(0, 0)), ancestor->size());
        if (ancestor->isWindow()) break;
    }
    return visible;
}

// Where the driver's gestures are in the event times of the window's input:
// each starts a second after the last one ended, so two taps are never a double tap.
// They run far past the times a test gives input of its own, so that a press
// of the driver's and one of the test's never make a double click together.
ulong& gestureClock() {
    static ulong clock = 1UL << 30;
    return clock;
}

// The driver acts as a user who waits for the screen to take touches: what
// has just come or gone (a page, the drawer, a dialog) takes none until it rests.
void waitForTouches() {
    Runtime::runUntil([] { return !touchesHeld(); }, 10 * touchHoldMs);
}

// Scrolls the nearest scroll view around the view so that the view's middle is in sight.
void scrollIntoSight(const View& view) {
    QWidget* widget = view.impl()->widget;
    for (ViewPtr ancestor = view.parent(); ancestor; ancestor = ancestor->parent()) {
        auto scroll = std::dynamic_pointer_cast<ScrollView>(ancestor);
        if (!scroll) continue;
        QWidget* content = scroll->panel()->impl()->widget;
        if (!content) return;
        QPoint at = widget->mapTo(content, QPoint(widget->width() / 2, widget->height() / 2));
        double maxX = std::max(0.0, scroll->contentWidth() - scroll->width());
        double maxY = std::max(0.0, scroll->contentHeight() - scroll->height());
        scroll->setOffset(std::clamp(at.x() - scroll->width() / 2, 0.0, maxX),
                          std::clamp(at.y() - scroll->height() / 2, 0.0, maxY));
        return;
    }
}

}  // namespace

void setError(const std::string& error) { errorText() = error; }

bool& timedOutFlag() {
    static bool flag = false;
    return flag;
}

NavigationControllerPtr centreNavigation() {
    ObjectPtr key = keyController();
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(key)) return navigation;
    if (auto side = std::dynamic_pointer_cast<SideMenuController>(key)) return side->impl()->centre;
    return nullptr;
}

SideMenuControllerPtr drawer() { return std::dynamic_pointer_cast<SideMenuController>(keyController()); }

PagePtr topPage() {
    NavigationControllerPtr navigation = centreNavigation();
    return navigation ? navigation->topPage() : nullptr;
}

std::vector<ViewPtr> visibleTree(const ViewPtr& root, bool intoLists) {
    std::vector<ViewPtr> views;
    if (root) collect(root, views, intoLists);
    return views;
}

std::string typeName(const View& view) {
    switch (view.kind()) {
        case View::Kind::Panel: return companionClass(view) == "customlistview" ? "list" : "panel";
        case View::Kind::Label: return "label";
        case View::Kind::Button: return "button";
        case View::Kind::Image: return "image";
        case View::Kind::Scroll: return "scroll";
        case View::Kind::TextField: return "textfield";
        case View::Kind::Table: return "table";
        case View::Kind::Web: return "web";
        case View::Kind::Map: return "map";
        case View::Kind::TextView: return "textview";
    }
    return "panel";
}

ListTarget topmostList() {
    ListTarget found;
    SideMenuControllerPtr side = drawer();
    PagePtr page = side && side->isOpen() && side->impl()->left ? side->impl()->left : topPage();
    if (!page) return found;
    for (const ViewPtr& view : visibleTree(page->rootPanel())) {
        if (typeName(*view) == "list") {
            found = ListTarget{std::dynamic_pointer_cast<CustomView>(companionOf(*view)), nullptr};
        } else if (auto table = std::dynamic_pointer_cast<TableView>(view)) {
            found = ListTarget{nullptr, table};
        }
    }
    return found;
}

std::string rowText(const ViewPtr& row) {
    std::vector<ViewPtr> views{row};
    for (const ViewPtr& view : visibleTree(row)) views.push_back(view);
    std::string text;
    bool first = true;
    for (const ViewPtr& view : views) {
        auto label = std::dynamic_pointer_cast<Label>(view);
        if (!label) continue;
        if (!first) text += '\n';
        text += label->text();
        first = false;
    }
    return text;
}

Value scalar(const Value& value) {
    switch (value.type()) {
        case Value::Type::Text:
        case Value::Type::Int:
        case Value::Type::Double:
        case Value::Type::Bool: return value;
        default: return {};
    }
}

bool click(QWidget* widget, QPointF local) {
    waitForTouches();
    if (!widget || !widget->isVisible()) return false;
    QWidget* window = widget->window();
    QWindow* handle = window->windowHandle();
    if (!handle) return false;
    QPointF at = QPointF(widget->mapTo(window, local.toPoint()));
    const ulong time = gestureClock() += 1000;
    sendPointer(handle, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, time);
    sendPointer(handle, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, time);
    return true;
}

bool tapView(const View& view) {
    QWidget* widget = view.impl()->widget;
    if (!widget || !view.visible()) return false;
    QRect visible = visibleRect(widget);
    // A row far down a list is shown only once scrolled near.
    if (visible.isEmpty() || !widget->isVisible()) {
        scrollIntoSight(view);
        visible = visibleRect(widget);
        if (visible.isEmpty() || !widget->isVisible()) return false;
    }
    return click(widget, QPointF(visible.center()));
}

}  // namespace detail

using namespace detail;

namespace {

bool fail(const std::string& error) {
    setError(error);
    return false;
}

std::vector<PagePtr> pagesInSight() {
    std::vector<PagePtr> pages;
    SideMenuControllerPtr side = drawer();
    if (side && side->isOpen() && side->impl()->left) pages.push_back(side->impl()->left);
    if (PagePtr page = topPage()) pages.push_back(page);
    return pages;
}

std::vector<BarItem> barItems() {
    NavigationControllerPtr navigation = centreNavigation();
    return navigation ? navigation->impl()->barItems() : std::vector<BarItem>();
}

// A text without the icon glyphs (private-use characters) and trimmed.
std::string withoutGlyphs(const std::string& text) {
    QString shown = QString::fromStdString(text);
    QString kept;
    for (char32_t c : shown.toUcs4())
        if (c < 0xE000 || c > 0xF8FF) kept += QString::fromUcs4(&c, 1);
    return kept.trimmed().toStdString();
}

// The dialogs shown, the oldest first (the newest is on top): not the boxes waiting for their turn.
std::vector<OpenDialog> shownDialogs() {
    std::vector<OpenDialog> dialogs = openDialogs();
    std::erase_if(dialogs, [](const OpenDialog& dialog) { return dialog.waiting; });
    return dialogs;
}

// The focused text field in sight, else the first visible one (an open dialog's first).
QLineEdit* targetField(TextFieldPtr& field) {
    std::vector<TextFieldPtr> fields;
    std::vector<OpenDialog> dialogs = shownDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (it->content)
            for (const ViewPtr& view : visibleTree(it->content))
                if (auto f = std::dynamic_pointer_cast<TextField>(view)) fields.push_back(f);
    if (dialogs.empty())
        for (const PagePtr& page : pagesInSight())
            for (const ViewPtr& view : visibleTree(page->rootPanel()))
                if (auto f = std::dynamic_pointer_cast<TextField>(view)) fields.push_back(f);
    if (fields.empty()) return nullptr;
    auto focused = std::find_if(fields.begin(), fields.end(), [](const TextFieldPtr& f) { return f->hasFocus(); });
    field = focused != fields.end() ? *focused : fields.front();
    return static_cast<QLineEdit*>(field->impl()->widget.data());
}

}  // namespace

bool isIdle() { return HttpJob::inFlight() == 0 && !anyIndicatorShown() && isSettled(); }

bool isSettled() {
    return pendingCalls() == 0 && runningAnimations() == 0 && !anyWebViewSettling() &&
           !(windowExists() && phoneWindow()->framePending());
}

std::int64_t framesPainted() { return windowExists() ? phoneWindow()->framesPainted() : 0; }

int watchFrames(std::function<void()> fn) {
    static int lastId = 0;
    phoneWindow()->afterFrame.emplace(++lastId, std::move(fn));
    return lastId;
}

void stopWatchingFrames(int id) {
    if (windowExists()) phoneWindow()->afterFrame.erase(id);
}

namespace {

// Runs the loop until `rest` holds. Before each look, a paint asked of the
// window and not yet made is made, or held for the next frame (which `rest`
// then waits for): what a paint brings about (a map's tile requests, say) and
// the paints that follow it (a fading button) are part of the rest awaited.
bool waitFor(bool (*rest)(), int timeoutMs) {
    return Runtime::runUntil(
        [rest] {
            if (windowExists()) QCoreApplication::sendPostedEvents(phoneWindow(), QEvent::UpdateRequest);
            return rest();
        },
        timeoutMs);
}

}  // namespace

bool waitIdle(int timeoutMs) { return waitFor(isIdle, timeoutMs); }

bool waitSettled(int timeoutMs) { return waitFor(isSettled, timeoutMs); }

bool webEngineUp() { return webengine::started(); }

void setTimedOut(bool timedOut) { timedOutFlag() = timedOut; }

bool openMenu(const std::string& text, int occurrence) {
    SideMenuControllerPtr side = drawer();
    if (!side) return fail("no side menu");
    if (!side->isOpen()) {
        std::vector<BarItem> items = barItems();
        auto menuButton = std::find_if(items.begin(), items.end(), [](const BarItem& item) {
            return !item.back && item.button.kind == BarButton::Kind::DrawerMenu;
        });
        if (menuButton != items.end())
            click(menuButton->widget, QPointF(menuButton->widget->rect().center()));
        else
            side->openLeftMenu();
        bool opened = Runtime::runUntil([&] { return side->isOpen() && runningAnimations() == 0; }, 5000);
        if (!opened) return fail("the side menu did not open");
    }
    PagePtr left = side->impl()->left;
    int seen = 0;
    for (const ViewPtr& view : visibleTree(left ? left->rootPanel() : nullptr)) {
        if (typeName(*view) != "list") continue;
        auto list = std::dynamic_pointer_cast<CustomView>(companionOf(*view));
        if (!list) continue;
        for (const CustomView::InspectedRow& row : list->inspectRows()) {
            if (!row.view || withoutGlyphs(rowText(row.view)) != text) continue;
            if (++seen == occurrence) {
                if (tapView(*row.view)) return true;
                return fail("menu entry not in sight: " + text);
            }
        }
    }
    // Appended piece by piece: GCC 12 sees a false overlap in a chain of operator+ here.
    std::string error = "no menu entry ";
    error += text;
    if (occurrence > 1) {
        error += '#';
        error += std::to_string(occurrence);
    }
    return fail(error);
}

bool tapRow(int index) {
    ListTarget target = topmostList();
    if (!target) return fail("no list in sight");
    if (target.list) {
        std::vector<CustomView::InspectedRow> rows = target.list->inspectRows();
        if (index < 0 || index >= static_cast<int>(rows.size()) || !rows[index].view)
            return fail("no row " + std::to_string(index));
        return tapView(*rows[index].view) || fail("row not in sight " + std::to_string(index));
    }
    TableRowPlace place = rowPlace(*target.table, index);
    if (!place.found) return fail("no row " + std::to_string(index));
    QWidget* widget = target.table->impl()->widget;
    return click(widget, QPointF(widget->width() / 2.0, place.y)) || fail("table not in sight");
}

bool tapText(const std::string& text) {
    for (const BarItem& item : barItems())
        if (!item.back && item.button.kind == BarButton::Kind::Text && item.button.text == text && item.widget)
            return click(item.widget, QPointF(item.widget->rect().center()));
    for (const PagePtr& page : pagesInSight()) {
        for (const ViewPtr& view : visibleTree(page->rootPanel())) {
            std::string shown;
            if (auto button = std::dynamic_pointer_cast<Button>(view))
                shown = button->text();
            else if (auto label = std::dynamic_pointer_cast<Label>(view))
                shown = label->text();
            else
                continue;
            if (shown == text) return tapView(*view) || fail("not in sight: " + text);
        }
    }
    return fail("no button or label " + text);
}

bool tapTag(const std::string& tag) {
    for (const BarItem& item : barItems())
        if (!item.back && item.widget && !item.button.tag.isNull() && item.button.tag.toText() == tag)
            return click(item.widget, QPointF(item.widget->rect().center()));
    for (const PagePtr& page : pagesInSight())
        for (const ViewPtr& view : visibleTree(page->rootPanel()))
            if (!view->tag().isNull() && view->tag().toText() == tag)
                return tapView(*view) || fail("not in sight: #" + tag);
    return fail("no bar button or view with tag " + tag);
}

bool tapDialogButton(const std::string& text) {
    std::vector<OpenDialog> dialogs = shownDialogs();
    if (dialogs.empty()) return fail("no dialog open");
    const OpenDialog& top = dialogs.back();
    for (std::size_t i = 0; i < top.buttons.size(); ++i)
        if (top.buttons[i] == text && top.buttonWidgets[i])
            return click(top.buttonWidgets[i], QPointF(top.buttonWidgets[i]->rect().center()));
    return fail("no dialog button " + text);
}

bool tapOutsideDialog() {
    std::vector<OpenDialog> dialogs = shownDialogs();
    if (dialogs.empty() || !dialogs.back().overlay) return fail("no dialog open");
    // A corner of the window: the box stands in the middle, away from the edges.
    return click(dialogs.back().overlay, QPointF(4, 4));
}

bool typeText(const std::string& text) {
    TextFieldPtr field;
    if (!targetField(field)) return fail("no text field");
    if (!field->hasFocus()) tapView(*field);
    if (!field->hasFocus()) return fail("the text field did not take the keyboard");
    return pressKeys(text);
}

bool pressKeys(const std::string& text) {
    if (!windowExists() || !phoneWindow()->windowHandle()) return fail("no window");
    sendKeys(phoneWindow()->windowHandle(), QString::fromStdString(text));
    return true;
}

bool clearText() {
    TextFieldPtr field;
    QLineEdit* edit = targetField(field);
    if (!edit) return fail("no text field");
    if (edit->text().isEmpty()) return true;
    for (QToolButton* button : edit->findChildren<QToolButton*>())
        if (button->isVisible()) return click(button, QPointF(button->rect().center()));
    return fail("the text field has no clear button");
}

bool drag(double x1, double y1, double x2, double y2, int restMs) {
    if (!windowExists() || !phoneWindow()->windowHandle()) return fail("no window");
    QWindow* handle = phoneWindow()->windowHandle();
    const QRectF window(QPointF(0, 0), QSizeF(phoneWindow()->size()));
    const QPointF from(x1, y1);
    const QPointF to(x2, y2);
    if (!window.contains(from) || !window.contains(to)) return fail("the drag leaves the window");
    waitForTouches();
    ulong time = gestureClock() += 1000;
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        sendPointer(handle, type, at, button, buttons, time);
    };
    constexpr double stepDip = 8;
    constexpr ulong stepMs = 16;
    const int steps = std::max(2, static_cast<int>(std::ceil(QLineF(from, to).length() / stepDip)));
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        time += stepMs;
        // Whole dip, as a display reports a pointer.
        const QPointF at = from + (to - from) * i / steps;
        send(QEvent::MouseMove, QPointF(std::round(at.x()), std::round(at.y())), Qt::NoButton, Qt::LeftButton);
    }
    // A pointer at rest reports nothing until it lets go.
    time += static_cast<ulong>(std::max(restMs, 0));
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    gestureClock() = time;
    return true;
}

bool back() {
    for (const BarItem& item : barItems())
        if (item.back && item.widget) return click(item.widget, QPointF(item.widget->rect().center()));
    return fail("no back button");
}

bool screenshot(const std::string& path) {
    if (!windowExists()) return fail("no window");
    if (!phoneWindow()->grab().save(QString::fromStdString(path))) return fail("cannot write " + path);
    return true;
}

const std::string& lastError() { return errorText(); }

void clearRecords() {
    forgetToasts();
    app_state::clearRecords();
    clearLog();
    timedOutFlag() = false;
    errorText().clear();
}

void endRun() {
    dismissDialogs();
    removeToasts();
    removeIndicators();
    app_state::endServices();
    app_state::endLaunch();
}

}  // namespace platform::driver
