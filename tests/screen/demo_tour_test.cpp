// The demo town end to end, as scripts/run shows it: civora-devserver serving
// demo/ on a free port, and civora-drive walking through every built
// side-menu entry of the app pointed at it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json.h"
#include "support/devserver_process.h"
#include "support/drive_run.h"
#include "support/temp_dir.h"

using platform::Value;

namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(CIVORA_SOURCE_DIR) / "demo";
// The day both the devserver's placeholders and the app's clock are pinned to: a Monday.
constexpr const char* kToday = "2026-12-14";

Value demoJson(const fs::path& file) {
    std::ifstream in(kDemo / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return platform::parseJson(text.str());
}

// "Newsletter del dd/MM/yyyy" for the newest file of the demo's newsletter archive.
std::string newestNewsletterRow() {
    std::string newest;
    for (const auto& entry : fs::directory_iterator(kDemo / "repos/comune-orvenzo/newsletter/archivio"))
        newest = std::max(newest, entry.path().stem().string());
    return "Newsletter del " + newest.substr(8, 2) + "/" + newest.substr(5, 2) + "/" + newest.substr(0, 4);
}

// The streets of the demo whose name holds `typed`, ignoring ASCII case, in file order.
std::vector<std::string> streetsHolding(const std::string& typed) {
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::vector<std::string> out;
    const Value streets = demoJson("repos/Civora/raccoltarifiuti/zone.json");
    for (const Value& street : streets.asList().items())
        if (lower(street["NOME"].toText()).find(lower(typed)) != std::string::npos)
            out.push_back(street["NOME"].toText());
    return out;
}

std::size_t newsletterCount() {
    const auto entries = fs::directory_iterator(kDemo / "repos/comune-orvenzo/newsletter/archivio");
    return static_cast<std::size_t>(std::distance(fs::begin(entries), fs::end(entries)));
}

// What one screen of the tour must show after its commands.
struct Screen {
    std::vector<std::string> commands;
    std::string title;
    std::size_t rows;   // rows of the topmost list; 0 for a web page
    std::string shows;  // the first row begins with it, or the web page's HTML holds it
    std::string everyRow = "";  // a pattern every row's text holds somewhere; empty: none
    std::string view = "";      // a view of a page without list or web page shows this text; empty: none
};

class DemoTour : public ::testing::Test {
protected:
    testsupport::DevserverProcess server{kDemo.string(), kToday};
    testsupport::TempDir data;

    testsupport::DriveRun drive(const std::vector<Screen>& screens) const {
        std::vector<std::string> arguments = {"--deployment", server.deploymentFile(), "--now",
                                              std::string(kToday) + "T09:30", "--tz", "Europe/Rome",
                                              "--data-dir", data.path()};
        for (const Screen& screen : screens) {
            arguments.insert(arguments.end(), screen.commands.begin(), screen.commands.end());
            arguments.push_back("dump");
        }
        return testsupport::runDrive(arguments);
    }
};

}  // namespace

TEST_F(DemoTour, EveryBuiltMenuEntryShowsItsTitleAndTheDemoContent) {
    const Value news = demoJson("news/newsorvenzo.json")["NewDataSet"]["Table"];
    const Value acts = demoJson("news/storicoatti.json");
    const Value attachments = demoJson("news/allegati.json")[acts.asList().get(0)["ID"].toText()];
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    ASSERT_GE(news.asList().size(), 30u);
    ASSERT_TRUE(news.asList().get(0).asMap().contains("IMG")) << "the first news item shows a picture";
    ASSERT_GE(attachments.asList().size(), 1u) << "the first act has attachments";

    const std::vector<Screen> screens = {
        {{}, "Civora", 0, "Oggi è lunedì 14 dicembre 2026."},
        {{"menu:Home"}, "Civora", 0, "Benvenuti a Orvenzo"},
        {{"menu:Comune di Orvenzo"}, "News Comune di Orvenzo", news.asList().size(),
         news.asList().get(0)["Titolo"].toText()},
        {{"row:0"}, "News", 0, base + "/upload/orvenzo/notizie/" + news.asList().get(0)["IMG"].toText()},
        {{"back", "menu:Newsletter Orvenzo"}, "Newsletter Orvenzo", newsletterCount(), newestNewsletterRow(),
         R"(^Newsletter del \d\d/\d\d/\d{4}$)"},
        {{"row:0"}, "Newsletter", 0, "Orvenzo Informa"},
        {{"back", "menu:Storico Atti Orvenzo"}, "Storico Atti Orvenzo", acts.asList().size(), "Registro: ",
         R"(\nData Registro: \d\d/\d\d/\d{4} Data documento: \d\d/\d\d/\d{4}\n)"},
        {{"row:0"}, "Storico atti - Dettaglio", attachments.asList().size(),
         attachments.asList().get(0)["TITOLO"].toText()},
        {{"back", "menu:Disclaimer"}, "Disclaimer", 0, "Note legali"},
        {{"menu:Raccolta rifiuti", "type:via"}, "Raccolta rifiuti", streetsHolding("via").size(),
         streetsHolding("via").front()},
        {{"row:0"}, "Raccolta rifiuti", 0, "", "", "ZONA " + demoJson("repos/Civora/raccoltarifiuti/zone.json")
                                                              .asList().get(0)["ZONA"].toText()},
    };
    const testsupport::DriveRun run = drive(screens);
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "no output" : run.lines.front());
    ASSERT_EQ(run.lines.size(), screens.size());

    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& expected = screens[i];
        const Value shown = platform::parseJson(run.lines[i]);
        SCOPED_TRACE(expected.title + " after screen " + std::to_string(i));
        EXPECT_FALSE(shown["timeout"].toBool());
        EXPECT_EQ(shown["title"].toText(), expected.title);
        EXPECT_FALSE(shown["indicator"]["shown"].toBool());
        EXPECT_EQ(shown["dialogs"].asList().size(), 0u);
        for (const Value& toast : shown["toasts"].asList().items())
            EXPECT_NE(toast["text"].toText(), "Connessione non presente");

        const auto& rows = shown["list"].asList();
        if (!expected.view.empty()) {
            bool found = false;
            for (const Value& view : shown["views"].asList().items()) found |= view["text"].toText() == expected.view;
            EXPECT_TRUE(found) << expected.view;
            continue;
        }
        if (expected.rows == 0) {
            const std::string html = shown["web"]["html"].toText();
            EXPECT_NE(html.find(expected.shows), std::string::npos) << html;
            EXPECT_EQ(html.find("{{"), std::string::npos) << "every placeholder is filled in";
            continue;
        }
        ASSERT_EQ(rows.size(), expected.rows);
        EXPECT_EQ(rows.get(0)["text"].toText().rfind(expected.shows, 0), 0u) << rows.get(0)["text"].toText();
        if (expected.everyRow.empty()) continue;
        const std::regex pattern(expected.everyRow);
        for (const Value& row : rows.items())
            EXPECT_TRUE(std::regex_search(row["text"].toText(), pattern)) << row["text"].toText();
    }
}
