// The home and disclaimer pages (HTML documents of the configuration
// repository shown in main's page home) and the rule that keeps main's web
// views on their own document.

#include "platform/deployment.h"
#include "platform/http.h"
#include "shell/main.h"
#include "shell/progress_guard.h"
#include "shell/service_answer.h"

namespace civora {

platform::Sub Main::CaricaHome() { return caricaPaginaWeb("Civora", "config/master/home_ios.html"); }

platform::Sub Main::CaricaDisclaimer() { return caricaPaginaWeb("Disclaimer", "config/master/about.html"); }

// Waits for the document's download.
platform::Sub Main::caricaPaginaWeb(std::string title, std::string file) {
    clearHome();
    home->rootPanel()->loadLayout("layweb", *this);
    home->setTitle(title);
    auto job = platform::HttpJob::create("", *this);
    ProgressGuard progress(hd, "Caricamento...");
    job->download(platform::deployment().rawFile(file));
    co_await job->done();
    if (!job->success())
        toastNoConnection(*hd);
    else
        web->loadHtml(job->getString());  // the web view of the latest layout load
    job->release();
}

// Every address other than the document itself opens outside; the view stays.
bool Main::web_overrideurl(const std::string& url) {
    app->openUrl(url);
    return true;
}

}  // namespace civora
