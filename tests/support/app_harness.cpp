/*
 * Runs a module as the application under test and gives a test a small vocabulary over it. The
 * constructor clears what an earlier run left in the driver, builds deployment settings aimed at
 * the test server, pins the clock and zone, records opened addresses instead of opening them, then
 * launches. The destructor waits for idle, ends the run, waits again and removes a fresh data
 * folder. Every action forwards to the screen driver and goes through act. Every reading takes a
 * new dump of the screen and picks one key out of it.
 */
#include "support/app_harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "platform/application.h"
#include "platform/clock.h"
#include "platform/driver.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace testsupport {

namespace {

// Ten seconds for each of the two waits at the end, below the 30000 ms default that waitIdle takes
// elsewhere.
constexpr int endIdleMs = 10000;

// A fresh folder for the run's documents and temporary files.
std::string makeDataDir() {
    // mkdtemp replaces the trailing six X's in place, so the string's own buffer is handed over
    // and afterwards holds the created folder's path, e.g. /tmp/civora-test-a1B2c3.
    std::string pattern = (std::filesystem::temp_directory_path() / "civora-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("AppHarness: cannot create a data folder");
    return pattern;
}

// Collects the `key` field of each item of a dumped list as text, in the list's order; rows and
// toasts both read their "text" field this way.
std::vector<std::string> texts(const platform::Value& list, const std::string& key) {
    std::vector<std::string> out;
    for (const auto& item : list.asList().items()) out.push_back(item[key].toText());
    return out;
}

}  // namespace

platform::Deployment testDeployment(const TestServer& server, const std::string& dataDir) {
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    platform::Deployment d;
    d.rawFilesBase = server.url("/raw/");
    d.repoOwner = "Civora";
    d.contentsApiBase = server.url("/api/");
    d.newsServiceBase = server.url("/news");
    d.graphApiBase = server.url("/graph/");
    d.graphToken = "TestGraphToken";
    d.mapsKey = "TestMapsKey";
    d.socialWebRoot = server.url("/social/");
    d.municipalityWebHost = host;
    d.transparencyPortalHost = host;
    d.openDataHost = host;
    d.mapsAppHost = host;
    d.mapsServiceHost = host;
    d.storeHost = host;
    d.openDataToken = "TestOpenDataToken00000001";
    d.storeId = "1300000001";
    d.townLat = 45.3714;
    d.townLon = 9.8127;
    // Documents and temporary files both sit under dataDir, so removing that one folder at the end
    // takes them with it.
    d.documentsDir = dataDir + "/documents";
    d.tempDir = dataDir + "/temp";
    return d;
}

// A folder is made and later removed only when the options name none; a named folder is used as it
// is and left in place.
AppHarness::AppHarness(const TestServer& server, std::shared_ptr<platform::Module> main, AppOptions options)
    : main_(std::move(main)),
      dataDir_(options.dataDir.empty() ? makeDataDir() : options.dataDir),
      removeDataDir_(options.dataDir.empty()) {
    // An earlier run in this process, harnessed or not, leaves neither its
    // screen nor its records to this one.
    platform::driver::endRun();
    // Records are cleared before the launch so that what this run reads back starts from nothing.
    platform::driver::clearRecords();
    platform::Deployment d = testDeployment(server, dataDir_);
    // The broker is set before adjustDeployment runs, so an adjustment can still override it.
    d.messagingBroker = options.broker;
    if (options.adjustDeployment) options.adjustDeployment(d);
    platform::setDeployment(d);
    // Zone and clock are set before the launch so that the start already sees the pinned local
    // time.
    platform::clock::setTimeZone(options.timeZone);
    platform::clock::pin(options.now);
    platform::setUrlOpener(platform::recordingUrlOpener());
    // With settleAfterStart false the constructor returns without waiting, so a test can look at
    // the screen before the first downloads complete.
    platform::launch(main_, platform::LaunchOptions{options.width, options.height, true});
    if (options.settleAfterStart) {
        EXPECT_TRUE(waitIdle()) << "the application did not settle after its start";
    }
}

// A failed first wait is reported but does not stop the teardown; the second wait, after endRun,
// lets the clearing itself run out, and its result is not checked.
AppHarness::~AppHarness() {
    // Nothing of this run may still be at work when the next one starts: its
    // jobs, posted calls and sleeps run out first, then its screen is cleared.
    if (!waitIdle(endIdleMs)) ADD_FAILURE() << "the application was still busy when its test ended";
    platform::driver::endRun();
    waitIdle(endIdleMs);
    // A folder given through the options is kept so that a later run can start on what this one
    // left.
    if (!removeDataDir_) return;
    std::error_code ignored;
    // Removal errors land in `ignored`, so a leftover file never makes the destructor throw.
    std::filesystem::remove_all(dataDir_, ignored);
}

bool AppHarness::waitIdle(int timeoutMs) { return platform::driver::waitIdle(timeoutMs); }

bool AppHarness::waitSettled(int timeoutMs) { return platform::driver::waitSettled(timeoutMs); }

void AppHarness::wait(int ms) { platform::Runtime::processEvents(ms); }

// Waits for idle only after a driver action that found its target; a false result returns at once,
// without waiting, and is passed back unchanged.
bool AppHarness::act(bool done) {
    if (done) {
        EXPECT_TRUE(waitIdle()) << "the application did not settle";
    }
    return done;
}

bool AppHarness::openMenu(const std::string& text, int occurrence) {
    return act(platform::driver::openMenu(text, occurrence));
}
bool AppHarness::tapRow(int index) { return act(platform::driver::tapRow(index)); }
bool AppHarness::tapText(const std::string& text) { return act(platform::driver::tapText(text)); }
bool AppHarness::tapTag(const std::string& tag) { return act(platform::driver::tapTag(tag)); }
bool AppHarness::tapDialogButton(const std::string& text) { return act(platform::driver::tapDialogButton(text)); }
bool AppHarness::tapOutsideDialog() { return act(platform::driver::tapOutsideDialog()); }
bool AppHarness::type(const std::string& text) { return act(platform::driver::typeText(text)); }
bool AppHarness::keys(const std::string& text) { return act(platform::driver::pressKeys(text)); }
bool AppHarness::clear() { return act(platform::driver::clearText()); }
bool AppHarness::back() { return act(platform::driver::back()); }
bool AppHarness::tapMarker(int index) { return act(platform::driver::tapMarker(index)); }
bool AppHarness::drag(double x1, double y1, double x2, double y2, int restMs) {
    return act(platform::driver::drag(x1, y1, x2, y2, restMs));
}

// Background and active changes report no failure of their own, so act(true) always waits for idle
// after them.
void AppHarness::enterBackground() {
    platform::enterBackground();
    act(true);
}

void AppHarness::becomeActive() {
    platform::becomeActive();
    act(true);
}

std::string AppHarness::lastError() const { return platform::driver::lastError(); }

platform::Value AppHarness::dump() const { return platform::driver::dump(); }

// Each reading takes a fresh dump, so two readings look at the screen as it was at two separate
// calls.
std::string AppHarness::title() const { return dump()["title"].toText(); }

bool AppHarness::hasBack() const { return dump()["back"].toBool(); }

std::vector<std::string> AppHarness::rows() const { return texts(dump()["list"], "text"); }

// Keeps the dumped views whose type text matches exactly, in their dumped order.
std::vector<platform::Value> AppHarness::views(const std::string& type) const {
    std::vector<platform::Value> out;
    const platform::List all = dump()["views"].asList();
    for (const auto& view : all.items())
        if (view["type"].toText() == type) out.push_back(view);
    return out;
}

std::vector<std::string> AppHarness::toasts() const { return texts(dump()["toasts"], "text"); }

bool AppHarness::indicatorShown() const { return dump()["indicator"]["shown"].toBool(); }

std::string AppHarness::indicatorText() const { return dump()["indicator"]["text"].toText(); }

platform::List AppHarness::dialogs() const { return dump()["dialogs"].asList(); }

platform::List AppHarness::markers() const { return dump()["markers"].asList(); }

std::vector<std::string> AppHarness::openedUrls() const { return platform::openedUrls(); }

std::vector<std::string> AppHarness::log() const { return platform::logLines(); }

// Substring match over every log line; an empty part matches as soon as any line exists.
bool AppHarness::logHas(const std::string& part) const {
    for (const auto& line : platform::logLines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace testsupport
