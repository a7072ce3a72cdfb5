/*
 * Reports presses on a web view and its later child widgets to a callback, and turns a page's
 * script dialogs into owner notes with fixed dismissed answers; ScriptBoundPage wires each press
 * to its owner's tapped handler.
 */
#include "web_page_guard_qt.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace platform {

namespace {

// A script's text as a log line's end: the owner shortens lines further.
constexpr int kMaxQuotedChars = 300;
// Keeps the first 300 UTF-16 units; the owner's note may cut the converted bytes again.
std::string quoted(const QString& text) { return text.left(kMaxQuotedChars).toStdString(); }

}  // namespace

TapWatcher::TapWatcher(QWidget* view, std::function<void()> onTap) : onTap_(std::move(onTap)) {
    if (!view) return;
    watch(view);
    // Widgets already inside the view are watched now; ones added later arrive through ChildAdded
    // in eventFilter.
    for (QWidget* child : view->findChildren<QWidget*>()) watch(child);
}

TapWatcher::~TapWatcher() {
    for (const QPointer<QObject>& object : watched_)
        if (object) object->removeEventFilter(this);
}

void TapWatcher::watch(QObject* object) {
    object->installEventFilter(this);
    watched_.append(object);
}

bool TapWatcher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin: onTap_(); break;
        case QEvent::ChildAdded: {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child && child->isWidgetType()) watch(child);
            break;
        }
        default: break;
    }
    // Never consumes the event, so the press still reaches the page after the tap is reported.
    return QObject::eventFilter(watched, event);
}

ScriptBoundPage::ScriptBoundPage(QWebEngineProfile* profile, QWidget* view, WebPageOwner owner)
    : QWebEnginePage(profile, view), owner_(std::move(owner)), taps_(view, [this] { owner_.tapped(); }) {}

void ScriptBoundPage::javaScriptAlert(const QUrl&, const QString& text) {
    owner_.note("Web page alert: " + quoted(text));
}

bool ScriptBoundPage::javaScriptConfirm(const QUrl&, const QString& text) {
    owner_.note("Web page confirm: " + quoted(text));
    return false;  // as if cancelled
}

bool ScriptBoundPage::javaScriptPrompt(const QUrl&, const QString& text, const QString&, QString*) {
    owner_.note("Web page prompt: " + quoted(text));
    return false;  // as if cancelled: the script gets null
}

}  // namespace platform
