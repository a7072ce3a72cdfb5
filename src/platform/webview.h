#pragma once
// A web view. Documents load with the asset folder as their base address,
// through an application scheme that serves only that folder. Before every
// other navigation (link, form, frame, script redirect) the view raises
// `OverrideUrl` (absolute address) at once; a true answer cancels it. The
// page itself exists only once the web engine is up, right after the
// window's first frame; documents given before then load when it does.

#include <memory>
#include <string>

#include "view.h"

namespace platform {

class WebView : public View {
public:
    static std::shared_ptr<WebView> create(Module* module = nullptr, const std::string& prefix = "");
    void loadHtml(const std::string& html);
    const std::string& html() const;  // the last document loaded
    bool hasPage() const;             // the engine's page exists
    static std::string baseUrl();     // the asset folder's address

    explicit WebView(std::unique_ptr<Impl> impl);

private:
    std::string html_;
};
using WebViewPtr = std::shared_ptr<WebView>;

}  // namespace platform
