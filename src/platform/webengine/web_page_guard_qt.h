#pragma once
// What keeps a web view's remote document from acting alone. Its alert,
// confirm and prompt are told to the page's owner and answered as a dismissed
// box, never a desktop modal with an event loop of its own that the page could
// keep open; and every tap on the view is told to the owner, whose policy
// decides which addresses the document may send outside.

#include <QObject>
#include <QPointer>
#include <QVector>
#include <QWebEnginePage>
#include <functional>

#include "web_engine_qt.h"

class QWidget;

namespace platform {

// Reports the resident's presses on a view and on the children the engine
// creates inside it later (the one that takes the input among them).
class TapWatcher : public QObject {
public:
    TapWatcher(QWidget* view, std::function<void()> onTap);
    ~TapWatcher() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    std::function<void()> onTap_;
    QVector<QPointer<QObject>> watched_;
};

// A web engine page whose scripts can neither stop the application with a
// dialog nor act unseen by its owner.
class ScriptBoundPage : public QWebEnginePage {
public:
    ScriptBoundPage(QWebEngineProfile* profile, QWidget* view, WebPageOwner owner);
    const WebPageOwner& owner() const { return owner_; }

protected:
    void javaScriptAlert(const QUrl& origin, const QString& text) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& text) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& defaultValue,
                          QString* result) override;

private:
    WebPageOwner owner_;
    TapWatcher taps_;
};

}  // namespace platform
