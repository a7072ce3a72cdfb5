// The drive tool run as a process on a small town: its dumps, its "error:"
// line and exit status 3 for a command it cannot carry out, and status 2 for
// a deployment it cannot use.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/json.h"
#include "platform/runtime.h"
#include "support/app_harness.h"
#include "support/drive_run.h"
#include "support/mosquitto_broker.h"

using platform::Value;
using testsupport::DriveRun;

namespace {

// Root folder the test server answers from; every expected page text is read from a fixture under
// it, so the dumped HTML must match a file here byte for byte.
const std::string fixtures = CIVORA_SOURCE_DIR "/tests/data/drive";
// The home page the start waits for.
const std::string homePath = "/raw/Civora/config/master/home_ios.html";

// Streams the whole file through its buffer, so the text is compared with the dumped HTML exactly,
// line endings included.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The deployment file of the test town, written where the tool reads it.
class DriveTest : public ::testing::Test {
protected:
    // The folder carries the process id, so test processes running side by side do not share
    // files. Each test starts with a deployment that has no broker; the broker tests write it
    // again.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("civora-drive-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        writeDeployment("");
    }
    // Removes the deployment, the data folder the tool writes into and any pictures taken, all of
    // which live under `dir`.
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The deployment file, push messages going through `broker` (none when empty).
    void writeDeployment(const std::string& broker) {
        // Takes the settings that point at `server` and copies each one below under its key. Only
        // `messagingBroker` comes from the argument, so an empty `broker` writes an empty value.
        const platform::Deployment d = testsupport::testDeployment(server, dir.string());
        platform::Map centre;
        centre.put("lat", d.townLat);
        centre.put("lon", d.townLon);
        platform::Map settings;
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"rawFilesBase", d.rawFilesBase},       {"repoOwner", d.repoOwner},
                 {"contentsApiBase", d.contentsApiBase}, {"newsServiceBase", d.newsServiceBase},
                 {"graphApiBase", d.graphApiBase},       {"graphToken", d.graphToken},
                 {"mapsKey", d.mapsKey},                 {"socialWebRoot", d.socialWebRoot},
                 {"municipalityWebHost", d.municipalityWebHost},
                 {"transparencyPortalHost", d.transparencyPortalHost},
                 {"openDataHost", d.openDataHost},       {"mapsAppHost", d.mapsAppHost},
                 {"mapsServiceHost", d.mapsServiceHost}, {"storeHost", d.storeHost},
                 {"openDataToken", d.openDataToken},     {"storeId", d.storeId},
                 {"messagingBroker", broker}})
            settings.put(key, value);
        // The town centre is the one nested entry, a map of `lat` and `lon`.
        settings.put("townCentre", centre);
        // Keeps the path for `drive`; each call overwrites the same file, so the last call's
        // broker is the one the tool sees.
        deployment = (dir / "deployment.json").string();
        std::ofstream(deployment) << platform::toJson(settings);
    }

    // Runs the tool on the test town with the clock pinned, then the commands.
    DriveRun drive(const std::vector<std::string>& commands) const {
        // The clock and time zone are fixed at 10:00 on 15 May 2024 in Rome, so the dates in every
        // dump stay the same. The data folder sits under `dir`, so teardown removes it. The
        // commands come after the options.
        std::vector<std::string> arguments = {"--deployment", deployment, "--now",      "2024-05-15T10:00",
                                              "--tz",         "Europe/Rome", "--data-dir", (dir / "data").string()};
        arguments.insert(arguments.end(), commands.begin(), commands.end());
        return testsupport::runDrive(arguments);
    }

    // Serves the fixtures folder; a test's `server.on` replaces an answer before the tool or the
    // app asks for it.
    testsupport::TestServer server{fixtures};
    std::filesystem::path dir;
    std::string deployment;
};

}  // namespace

TEST_F(DriveTest, DumpsTheScreenAfterEachStepAsOneLineOfJson) {
    const DriveRun run = drive({"dump", "tap:#left", "peek", "menu:Disclaimer", "dump"});
    ASSERT_EQ(run.status, 0);
    // Five commands give three lines: only `dump` and `peek` print, while `tap` and `menu` print
    // nothing when they succeed.
    ASSERT_EQ(run.lines.size(), 3u);

    const Value home = platform::parseJson(run.lines[0]);
    EXPECT_EQ(home["title"].toText(), "Civora");
    EXPECT_FALSE(home["back"].toBool());
    EXPECT_EQ(home["leftButtons"].asList().get(0)["tag"].toText(), "left");
    EXPECT_FALSE(home["drawerOpen"].toBool());
    EXPECT_FALSE(home["indicator"]["shown"].toBool());
    EXPECT_EQ(home["web"]["html"].toText(), fileText(fixtures + homePath));
    EXPECT_EQ(home["web"]["base"].toText(), "civora-asset://app/");
    EXPECT_EQ(home["openedUrls"].asList().size(), 0u);
    EXPECT_FALSE(home["timeout"].toBool());
    // For these keys only their presence is checked, because their content depends on the page.
    for (const char* key : {"rightButtons", "toasts", "dialogs", "list", "views", "markers", "camera",
                            "notifications", "log"})
        EXPECT_TRUE(home.asMap().contains(key)) << key;

    // The `peek` after the tap shows the drawer open, with the side menu as the dump's list.
    const Value drawer = platform::parseJson(run.lines[1]);
    EXPECT_TRUE(drawer["drawerOpen"].toBool());
    bool listed = false;
    for (const Value& row : drawer["list"].asList().items())
        listed = listed || row["text"].toText().find("Disclaimer") != std::string::npos;
    EXPECT_TRUE(listed) << "the side menu's rows are the topmost list while the drawer is open";

    const Value disclaimer = platform::parseJson(run.lines[2]);
    EXPECT_EQ(disclaimer["title"].toText(), "Disclaimer");
    EXPECT_FALSE(disclaimer["drawerOpen"].toBool());
    EXPECT_EQ(disclaimer["web"]["html"].toText(), fileText(fixtures + "/raw/Civora/config/master/about.html"));
}

// The failing command prints its error line and then a dump of the screen as it stands. That dump
// is the second line, not the output of the `dump` command that follows.
TEST_F(DriveTest, ACommandWithoutATargetPrintsAnErrorAndADumpAndExitsWith3) {
    const DriveRun run = drive({"menu:Inesistente", "dump"});
    EXPECT_EQ(run.status, 3);
    ASSERT_EQ(run.lines.size(), 2u) << "the commands after it do not run";
    // `rfind` from position 0 matches only at the start, so this checks that the line begins with
    // the error and the command.
    EXPECT_EQ(run.lines[0].rfind("error: menu:Inesistente", 0), 0u) << run.lines[0];
    EXPECT_EQ(platform::parseJson(run.lines[1])["title"].toText(), "Civora");
}

// The drag goes 200 pixels up over the open drawer. A tap would choose an entry and close the
// drawer, so the drawer still being open shows that no entry was chosen.
TEST_F(DriveTest, ADragScrollsWhatIsUnderItAndTapsNothing) {
    const DriveRun run = drive({"tap:#left", "drag:120,500,120,300", "dump"});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    const Value screen = platform::parseJson(run.lines[0]);
    EXPECT_TRUE(screen["drawerOpen"].toBool()) << "a menu entry was chosen";
    double scrolled = 0;
    for (const Value& view : screen["views"].asList().items())
        if (view["type"].toText() == "scroll") scrolled = std::max(scrolled, view["scrollY"].toNumber());
    EXPECT_GE(scrolled, 200);

    // A drag ending at y 5000 falls outside the window, so the command fails with status 3 and
    // this exact message.
    const DriveRun outside = drive({"drag:10,10,10,5000", "dump"});
    EXPECT_EQ(outside.status, 3);
    ASSERT_FALSE(outside.lines.empty());
    EXPECT_EQ(outside.lines[0], "error: drag:10,10,10,5000: the drag leaves the window");
    // A drag needs four numbers. Three, five, a word or nothing is treated as a bad command line
    // and gives status 2, not a failed command's 3.
    for (const char* malformed : {"drag:1,2,3", "drag:1,2,3,4,5", "drag:a,2,3,4", "drag:"}) {
        SCOPED_TRACE(malformed);
        EXPECT_EQ(drive({malformed}).status, 2);
    }
}

TEST_F(DriveTest, KeysGoToTheFieldThatHasTheKeyboard) {
    // `type:via` and then `keys:le` must end in a single text field holding "viale", so the keys
    // are added to the field that already holds the typed text.
    const DriveRun run = drive({"menu:Raccolta rifiuti", "type:via", "keys:le", "dump"});
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "no output" : run.lines.front());
    ASSERT_EQ(run.lines.size(), 1u);
    const platform::List views = platform::parseJson(run.lines[0])["views"].asList();
    std::vector<std::string> fields;
    for (const Value& view : views.items())
        if (view["type"].toText() == "textfield") fields.push_back(view["text"].toText());
    EXPECT_EQ(fields, std::vector<std::string>{"viale"});
}

TEST_F(DriveTest, AtItsEndTheAppSaysGoodbyeToTheBroker) {
    testsupport::MosquittoBroker broker;
    writeDeployment(broker.address());
    // The start settles only once the app has subscribed, so it has a
    // connection to end however late it connects: the home page, which the
    // start waits for, is answered after that.
    server.on(homePath, [&](const testsupport::TestServer::Request&) {
        // Holds the home page for up to 30 seconds, checking every 10 ms, until the broker counts
        // a subscription to ios_general. The start then settles only after the app is connected.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (broker.subscriptions("ios_general") == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return testsupport::TestServer::Reply{200, fileText(fixtures + homePath), "text/html; charset=utf-8", 0};
    });
    ASSERT_EQ(drive({"dump"}).status, 0);
    // Exactly one connection, so the single dump did not reconnect.
    const auto connections = broker.connections();
    ASSERT_EQ(connections.size(), 1u) << broker.log();
    // The broker logs how each connection ended: with a goodbye, or with the socket just closed.
    const std::string client = "Client " + connections[0].clientId + " ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (broker.log().find(client) == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // "disconnected." is the broker's line for a goodbye; a socket that just closed is logged in
    // another way.
    EXPECT_NE(broker.log().find(client + "disconnected."), std::string::npos) << broker.log();
    EXPECT_EQ(broker.connectedClients(), 0);
}

TEST_F(DriveTest, ASecondCopyOnTheSameDocumentsFolderConnectsUnderASessionOfItsOwn) {
    testsupport::MosquittoBroker broker;
    writeDeployment(broker.address());
    const std::string data = (dir / "data").string();
    testsupport::AppOptions options;
    options.broker = broker.address();
    options.dataDir = data;
    // The first copy runs inside the test on the same data folder and holds the first subscription
    // before the second copy starts.
    const auto first = testsupport::startCivora(server, options);
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return broker.subscriptions("ios_general") == 1; }, 10000));

    // The second copy runs until the test has seen what the broker made of it.
    const testsupport::DriveProcess second({"--deployment", deployment, "--now", "2024-05-15T10:00", "--tz",
                                            "Europe/Rome", "--data-dir", data, "wait:600000"});
    // Two subscriptions mean the second copy connected without pushing the first one out.
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return broker.subscriptions("ios_general") == 2; }, 30000))
        << broker.log();
    const auto connections = broker.connections();
    ASSERT_EQ(connections.size(), 2u) << broker.log();
    // The first copy resumes a kept session. The second uses another client id with a clean start,
    // and the broker never logs that it closed an old connection for the same id.
    EXPECT_FALSE(connections[0].cleanStart) << "the first copy's session is the one the broker keeps";
    EXPECT_NE(connections[1].clientId, connections[0].clientId);
    EXPECT_TRUE(connections[1].cleanStart);
    EXPECT_EQ(broker.log().find("already connected, closing old connection"), std::string::npos) << broker.log();
    EXPECT_EQ(broker.connectedClients(), 2);
}

// The deployment file is missing in one case, and in the other its `rawFilesBase` has no slash.
// Both end with status 2 before anything is printed, not even a dump.
TEST_F(DriveTest, ADeploymentItCannotUseExitsWith2) {
    std::ofstream(dir / "broken.json") << R"({"rawFilesBase": "no slash"})";
    for (const std::string& file : {(dir / "missing.json").string(), (dir / "broken.json").string()}) {
        SCOPED_TRACE(file);
        const DriveRun run = testsupport::runDrive({"--deployment", file, "dump"});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.lines.empty());
    }
}

// The 1500 ms delay keeps the start unsettled long enough for a `peek` that runs first to see the
// loading indicator.
TEST_F(DriveTest, PeekFirstShowsTheScreenBeforeTheStartSettles) {
    // The home page's document arrives late, so the start's indicator is still up.
    server.on(homePath,
              testsupport::TestServer::Reply{200, fileText(fixtures + homePath),
                                             "text/html", 1500});
    // The `peek` prints at once, while the `dump` waits for the page, so the second line shows the
    // indicator hidden and the page text in place.
    const DriveRun run = drive({"peek", "dump"});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 2u);
    const Value starting = platform::parseJson(run.lines[0]);
    EXPECT_TRUE(starting["indicator"]["shown"].toBool());
    EXPECT_EQ(starting["indicator"]["text"].toText(), "Caricamento...");
    const Value settled = platform::parseJson(run.lines[1]);
    EXPECT_FALSE(settled["indicator"]["shown"].toBool());
    EXPECT_NE(settled["web"]["html"].toText().find("Benvenuti a Orvenzo"), std::string::npos);
}

// The drawer page's views are searched for labels, including the version label, whose text begins
// with "Ver. ".
TEST_F(DriveTest, ViewsHoldTheListItemsAndTheOpenDrawersPage) {
    const DriveRun run = drive({"tap:#left", "dump"});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    const Value drawer = platform::parseJson(run.lines[0]);
    std::vector<Value> labels;
    for (const Value& view : drawer["views"].asList().items())
        if (view["type"].toText() == "label") labels.push_back(view);

    const auto version = std::find_if(labels.begin(), labels.end(),
                                      [](const Value& v) { return v["name"].toText() == "lblversion"; });
    ASSERT_NE(version, labels.end()) << "the drawer page's version label";
    EXPECT_EQ((*version)["text"].toText().rfind("Ver. ", 0), 0u);

    // Every row, also those scrolled out of the drawer, shows its label; an
    // item's label sits at the same place in its own item, whatever the row.
    const auto& rows = drawer["list"].asList();
    // With more than ten rows, some lie below the drawer's visible part, so the loop also covers
    // rows scrolled out of sight.
    ASSERT_GT(rows.size(), 10u);
    for (const Value& row : rows.items()) {
        const auto label = std::find_if(labels.begin(), labels.end(),
                                        [&](const Value& v) { return v["text"].toText() == row["text"].toText(); });
        ASSERT_NE(label, labels.end()) << row["text"].toText();
        // Top 2 and left 5 are inside the item, so every row's label has the same coordinates
        // whatever its position in the list.
        EXPECT_EQ((*label)["top"].toNumber(), 2) << row["text"].toText();
        EXPECT_EQ((*label)["left"].toNumber(), 5) << row["text"].toText();
    }
}

TEST_F(DriveTest, AShotShowsTheWebPageLoaded) {
    // A picture of the home page with its text, and one of a blank home page:
    // the text makes the picture larger, whatever its exact pixels.
    const std::string withText = (dir / "text.png").string();
    // The first picture is taken with the fixture home page; then a blank page replaces it for the
    // second run.
    ASSERT_EQ(drive({"shot:" + withText}).status, 0);
    server.on(homePath,
              testsupport::TestServer::Reply{200, "<html><body></body></html>", "text/html", 0});
    const std::string blank = (dir / "blank.png").string();
    ASSERT_EQ(drive({"shot:" + blank}).status, 0);
    const auto textBytes = std::filesystem::file_size(withText);
    const auto blankBytes = std::filesystem::file_size(blank);
    // The picture with text must be more than a fifth larger. For example, a 10000-byte blank
    // picture needs the other to exceed 12000 bytes, with integer division.
    EXPECT_GT(textBytes, blankBytes + blankBytes / 5) << "the page's text is not in the picture";
}
