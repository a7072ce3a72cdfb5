#pragma once
// Private to the runtime: the web engine as the runtime's web views see it.
// The engine lives in a plugin beside the program (civora-webengine), loaded
// when the first web view needs it, right after the window's first frame:
// linked into the program, Qt WebEngine would set itself up (its GL context
// among it) while the application object is made, before any window shows.

#include <QPointF>
#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace platform {

// What a page tells and asks the web view that holds it.
struct WebPageOwner {
    // Asked before every navigation other than the page's own documents, with
    // the absolute address; true cancels it.
    std::function<bool(const std::string& url)> overrideUrl;
    // One of the page's own documents starts loading.
    std::function<void()> documentLoading;
    // The resident pressed on the view.
    std::function<void()> tapped;
    // A line about what the document's scripts did (an alert, a prompt).
    std::function<void(const std::string& line)> note;
    // The document of loadHtml's `load` has loaded and its first frame is on
    // screen (or the engine gave up waiting for it).
    std::function<void(int load)> shown;
};

// How far a page is scrolled, and how far it can be, in dip, as the page last told.
struct WebPageScroll {
    QPointF position;
    QPointF end;  // the furthest position: 0 along an axis where the page does not run past its view
};

// What the engine needs of the runtime.
struct WebEngineServices {
    std::function<void(const std::string&)> log;
    std::string assetsDir;  // the only local folder documents may read
};

// The engine's side of web views.
class WebEngine {
public:
    virtual ~WebEngine() = default;
    // Makes the engine's view as a child of host, with a page that asks owner.
    virtual QWidget* createView(QWidget* host, WebPageOwner owner) = 0;
    // Loads a document into a view of createView, with the asset folder as its
    // base; `load` numbers it for the owner's `shown`.
    virtual void loadHtml(QWidget* view, const QString& html, int load) = 0;
    // The scroll of the page in a view of createView.
    virtual WebPageScroll scrollOf(QWidget* view) const = 0;
    // Deletes every page; done before the application object goes.
    virtual void releasePages() = 0;
};

// The plugin's entry point, looked up by name: made once per process.
using WebEngineEntry = WebEngine* (*)(const WebEngineServices& services);
inline constexpr char webEngineEntryName[] = "civora_web_engine";

// The address of the asset folder through the web views' scheme: the base of every document.
inline constexpr char assetBaseAddress[] = "civora-asset://app/";

}  // namespace platform
