#pragma once
// The application harness: starts a module as the application's main module
// in this process, offscreen, against the local test server (deployment
// pointing at it, a pinned clock, a chosen window size, a fresh data folder,
// addresses opened outside recorded), drives it with real mouse and key
// events through the screen driver, and reads back what the screen shows.
// One harness at a time; several may follow each other in one process: each
// sees only what happened since its own start, and its end leaves nothing of
// its run at work.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/deployment.h"
#include "platform/module.h"
#include "platform/value.h"
#include "support/test_server.h"

namespace testsupport {

// How a harnessed run starts.
struct AppOptions {
    std::string now = "2024-05-15T10:00";  // local date-time the clock is pinned to
    std::string timeZone = "Europe/Rome";
    int width = 375;
    int height = 667;
    std::string broker;  // the messaging broker's address (e.g. MosquittoBroker::address()); empty: none
    // The folder of the run's documents and temporary files, left as it is at
    // the end, so that a later run starts on what this one kept; empty: a
    // fresh folder, removed at the end.
    std::string dataDir;
    // Last changes to the deployment settings before the start.
    std::function<void(platform::Deployment&)> adjustDeployment;
    // Wait until the application is idle after its start; false looks at the
    // screen before the first downloads complete.
    bool settleAfterStart = true;
};

// Deployment settings with every service on the test server, under the
// devserver's paths: /raw/, /api/, /news, /graph/, /social/; hosts are
// "127.0.0.1:PORT"; documents and temporary folders inside dataDir.
platform::Deployment testDeployment(const TestServer& server, const std::string& dataDir);

class AppHarness {
public:
    // Starts `main` and waits until the application is idle.
    AppHarness(const TestServer& server, std::shared_ptr<platform::Module> main, AppOptions options = {});
    ~AppHarness();
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    // Runs the loop until the application is idle (no job, no pending call
    // or sleep, no indicator, no animation); false after timeoutMs.
    bool waitIdle(int timeoutMs = 30000);
    // Runs the loop until the screen has come to rest while downloads may
    // still be awaited (one the test server holds); false after timeoutMs.
    bool waitSettled(int timeoutMs = 30000);
    // Runs the loop for ms milliseconds.
    void wait(int ms);

    // Actions by real input; each waits for idle afterwards and returns false
    // when its target is missing (lastError() names it).
    bool openMenu(const std::string& text, int occurrence = 1);
    bool tapRow(int index);
    bool tapText(const std::string& text);
    bool tapTag(const std::string& tag);
    bool tapDialogButton(const std::string& text);
    bool tapOutsideDialog();
    bool type(const std::string& text);  // into the focused, else the first visible, field, tapped first
    bool keys(const std::string& text);  // on the keyboard, to whatever has it
    bool clear();
    bool back();
    bool tapMarker(int index);
    // A finger's drag in window dip (see platform::driver::drag); waits for any glide to end.
    bool drag(double x1, double y1, double x2, double y2, int restMs = 0);
    void enterBackground();
    void becomeActive();
    std::string lastError() const;

    // What the screen shows (see tools/drive/README.md for the dump's keys).
    platform::Value dump() const;
    std::string title() const;
    bool hasBack() const;
    std::vector<std::string> rows() const;    // the topmost visible list's row texts
    // The visible views of the top page whose type is `type`, in tree order.
    std::vector<platform::Value> views(const std::string& type) const;
    std::vector<std::string> toasts() const;  // every toast since the start
    bool indicatorShown() const;
    std::string indicatorText() const;
    platform::List dialogs() const;           // the open ones: {title, text, buttons}
    platform::List markers() const;
    std::vector<std::string> openedUrls() const;
    std::vector<std::string> log() const;
    bool logHas(const std::string& part) const;

    const std::string& dataDir() const { return dataDir_; }
    const std::shared_ptr<platform::Module>& main() const { return main_; }

private:
    bool act(bool done);
    std::shared_ptr<platform::Module> main_;
    std::string dataDir_;
    bool removeDataDir_;
};

// Answers the files every start of the application reads (the home page and
// the published version, lower than any), so that a start shows nothing of its own.
void answerStartFiles(TestServer& server);

// The whole application: civora's main module on the test server.
std::unique_ptr<AppHarness> startCivora(const TestServer& server, AppOptions options = {});

}  // namespace testsupport
