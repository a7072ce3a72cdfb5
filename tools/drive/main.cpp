// civora-drive: starts the whole application in this process, offscreen,
// runs a script of commands against it with real input, and prints the
// screen as JSON. See README.md.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "drive_script.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/deployment.h"
#include "platform/runtime.h"
#include "shell/main.h"

namespace {

constexpr int badSetup = 2;

// Offscreen and, as root, without Chromium's sandbox (which refuses root), unless the caller says otherwise.
void prepareEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

}  // namespace

int main(int argc, char** argv) {
    prepareEnvironment();
    auto options = drive::parseArguments(argc, argv, std::cerr);
    if (!options) return badSetup;

    platform::Deployment settings;
    try {
        settings = platform::Deployment::load(options->deployment);
    } catch (const platform::DeploymentError& e) {
        std::cerr << "civora-drive: " << e.what() << '\n';
        return badSetup;
    }

    int qtArgc = 1;
    platform::Runtime runtime(qtArgc, argv);

    // A fresh data folder lives for this run only.
    std::filesystem::path dataDir = options->dataDir;
    const bool freshData = dataDir.empty();
    if (freshData) {
        std::string pattern = (std::filesystem::temp_directory_path() / "civora-drive-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::cerr << "civora-drive: cannot create a data folder\n";
            return badSetup;
        }
        dataDir = pattern;
    }
    settings.documentsDir = (dataDir / "documents").string();
    settings.tempDir = (dataDir / "temp").string();

    try {
        if (!options->timeZone.empty()) platform::clock::setTimeZone(options->timeZone);
        if (!options->now.empty()) platform::clock::pin(options->now);
    } catch (const std::exception& e) {
        std::cerr << "civora-drive: " << e.what() << '\n';
        return badSetup;
    }
    platform::setDeployment(settings);
    platform::setUrlOpener(platform::recordingUrlOpener());
    platform::launch(civora::Main::instance(), platform::LaunchOptions{options->width, options->height, true});

    const int status = drive::runCommands(options->commands, std::cout);
    if (freshData) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
    return status;
}
