// Starting the whole application under the harness. Kept apart from the
// harness so that tests of the runtime alone link without the features.

#include "shell/main.h"
#include "support/app_harness.h"

namespace testsupport {

std::unique_ptr<AppHarness> startCivora(const TestServer& server, AppOptions options) {
    return std::make_unique<AppHarness>(server, civora::Main::instance(), std::move(options));
}

}  // namespace testsupport
