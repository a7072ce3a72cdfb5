// The version check: once per start, compares the version published in the
// configuration repository with the bundle's and offers the store page when
// the published one is higher. Silent whenever it cannot compare.

#include <optional>

#include "platform/deployment.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/http.h"
#include "shell/main.h"

namespace civora {

namespace {

// A version text read by the leading-number rule ("1.10" reads 1.1); nothing
// when the text does not begin with a number.
std::optional<double> readVersion(const std::string& text) {
    try {
        return platform::parseLeadingNumber(text);
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

}  // namespace

// Waits for the version file, then for the prompt's click.
platform::Sub Main::ControlloVersione() {
    auto job = platform::HttpJob::create("", *this);
    job->download(platform::deployment().rawFile("config/master/version_ios"));
    co_await job->done();
    if (job->success()) {
        const auto published = readVersion(job->getString());
        const auto own = readVersion(getversion());
        if (published && own && *published > *own) {
            platform::msgbox2(*this, "Msg", "Nuova versione rilasciata!", "Civora", {"OK"});
            const auto click = co_await waitFor("msg_click");
            if (!click.empty() && click[0].toText() == "OK") app->openUrl(storeUrl());
        }
    }
    job->release();
}

}  // namespace civora
