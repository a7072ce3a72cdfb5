// Pizzerias through the whole application: the cards of the pizzerias list,
// and a pizzeria's menu pictures with their cache in the temporary folder.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "menus/modfornolista.h"
#include "menus_fixtures.h"
#include "platform/files.h"
#include "platform/json.h"
#include "shell/main.h"

namespace {

using namespace menustest;
namespace fs = std::filesystem;

const std::string listingPrefix = "/api/repos/Civora/fornolista/contents/";

class Pizzerias : public MenusScreen {
protected:
    void SetUp() override {
        MenusScreen::SetUp();
        server.on(pizzeriasPath, [this](const TestServer::Request&) { return json(pizzerias); });
        pizzerias = fixture("pizzerias.json", server);
    }
    // A listing of the folder with one entry per picture, each served under /pics/.
    void serveListing(const std::string& folder, const std::vector<std::string>& pictures) {
        platform::List listing;
        for (const std::string& name : pictures) {
            platform::Map entry;
            entry.put("name", name);
            entry.put("path", folder + "/" + name);
            entry.put("download_url", origin(server) + "/pics/" + name);
            entry.put("type", "file");
            listing.add(entry);
        }
        server.on(listingPrefix + folder, json(platform::toJson(listing)));
    }
    void servePicture(const std::string& name, const std::string& fixtureName) {
        server.on("/pics/" + name, png(fixture(fixtureName, server)));
    }
    // Opens the pizzerias list and the page of card `row`.
    void openPizzeria(int row) {
        ASSERT_TRUE(app->openMenu("Fornolista")) << app->lastError();
        ASSERT_TRUE(app->tapRow(row)) << app->lastError();
    }
    std::size_t picturesRequested() const {
        std::size_t n = 0;
        for (const auto& r : server.requests()) n += r.path.rfind("/pics/", 0) == 0;
        return n;
    }
    // The pictures on the page: {top, width, height} of each image view, in order.
    std::vector<std::vector<double>> stack() const {
        std::vector<std::vector<double>> out;
        for (const auto& v : app->views("image"))
            out.push_back({v["top"].toNumber(), v["width"].toNumber(), v["height"].toNumber()});
        return out;
    }
    // The pictures the image views hold, {width, height} each.
    std::vector<std::vector<int>> bitmaps() const {
        std::vector<std::vector<int>> out;
        const auto content = civora::Modfornolista::instance()->pcontent;
        const auto scroll = std::dynamic_pointer_cast<platform::ScrollView>(content->children().at(0));
        for (const auto& child : scroll->panel()->children())
            if (auto image = std::dynamic_pointer_cast<platform::ImageView>(child))
                out.push_back({image->bitmap().width(), image->bitmap().height()});
        return out;
    }
    std::string temp() const { return app->dataDir() + "/temp"; }
    // The files of a folder under the temporary folder, by name.
    std::vector<std::string> filesIn(const std::string& relative) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(temp() + "/" + relative, ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string pizzerias;
};

TEST_F(Pizzerias, CardsShowTodaysCompleteSlotsClosedDaysAndOffers) {
    start();
    ASSERT_TRUE(app->openMenu("Fornolista")) << app->lastError();
    EXPECT_EQ(app->title(), "Fornolista");
    EXPECT_FALSE(app->indicatorShown());
    // The pinned day is a Wednesday: only "wed" keys count, and slot 4 never does.
    EXPECT_EQ(app->rows(), (std::vector<std::string>{
                               "   Pizzeria\nDa Mario\nVia Roma 1\n\nOrario di apertura\nDalle 12:00 alle 14:30\n"
                               "Dalle 19:00 alle 23:00\n\nOfferte del Giorno\nMargherita a 5 euro",
                               "   Trattoria\nBella Napoli\n\nOrario di apertura\nOGGI CHIUSO",
                               "   null\nAl Forno",
                           }));
    const auto list = civora::Main::instance()->clv;
    EXPECT_EQ(list->getvalue(0)["Folder"].toText(), "damario");
}

TEST_F(Pizzerias, DayKeysRunFromSundayToSaturday) {
    start();
    auto main = civora::Main::instance();
    const std::vector<std::string> keys = {"", "sun", "mon", "tue", "wed", "thu", "fri", "sat", ""};
    for (int day = 0; day <= 8; ++day) EXPECT_EQ(main->getstringdayfb(day), keys[day]) << day;
}

TEST_F(Pizzerias, AFailedOrMalformedFileLeavesTheTitledEmptyList) {
    const struct {
        std::string body;
        int toasts;
    } cases[] = {{"", 1}, {R"({"Title": "non una lista"})", 0}, {"[]", 0}};
    start();
    int toasts = 0;
    for (const auto& c : cases) {
        if (c.toasts) server.on(pizzeriasPath, status(500));
        else server.on(pizzeriasPath, json(c.body));
        ASSERT_TRUE(app->openMenu("Fornolista"));
        EXPECT_EQ(app->title(), "Fornolista");
        EXPECT_TRUE(app->rows().empty()) << c.body;
        EXPECT_FALSE(app->indicatorShown());
        toasts += c.toasts;
        EXPECT_EQ(toastCount(noConnection, false), toasts);
    }
}

TEST_F(Pizzerias, PicturesStackAtThePageWidthAndAreCachedPerVersion) {
    serveListing("damario", {"1-tall.png", "2-square.png", "3-very-tall.png"});
    servePicture("1-tall.png", "tall.png");
    servePicture("2-square.png", "square.png");
    servePicture("3-very-tall.png", "very_tall.png");
    start(320);
    openPizzeria(0);

    EXPECT_EQ(app->title(), "Da Mario");
    EXPECT_TRUE(app->hasBack());
    EXPECT_FALSE(app->indicatorShown());
    const auto listing = server.requestsFor(listingPrefix + "damario");
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].target, listingPrefix + "damario?ref=master");
    EXPECT_EQ(listing[0].header("User-Agent"), "CIVORA");
    // A 1:3 picture at 320 dip is 320 x 960; a very tall one stops at 10000 dip, narrower than the page.
    const std::vector<std::vector<double>> expected = {{0, 320, 960}, {960, 320, 320}, {1280, 320, 10000}};
    EXPECT_EQ(stack(), expected);
    EXPECT_EQ(bitmaps(), (std::vector<std::vector<int>>{{320, 960}, {320, 320}, {5, 10000}}));
    EXPECT_EQ(civora::Modfornolista::instance()->pcontent->children().size(), 1u);
    // "/" of the version becomes "-" in the cache folder's name; the bytes are kept unchanged.
    EXPECT_EQ(filesIn("damario/05-03-2018"),
              (std::vector<std::string>{"1-tall.png", "2-square.png", "3-very-tall.png"}));
    EXPECT_EQ(platform::files::readBytes(temp(), "damario/05-03-2018/1-tall.png"), fixture("tall.png", server));
    EXPECT_EQ(picturesRequested(), 3u);
    EXPECT_TRUE(toasts().empty());

    // Opened again with the same version: the listing again, no picture.
    ASSERT_TRUE(app->back());
    ASSERT_TRUE(app->tapRow(0));
    EXPECT_EQ(server.requestsFor(listingPrefix + "damario").size(), 2u);
    EXPECT_EQ(picturesRequested(), 3u);
    EXPECT_EQ(stack(), expected);

    // A new version downloads everything again into a folder of its own; the old one stays.
    const std::string marker = "05/03/2018";
    pizzerias.replace(pizzerias.find(marker), marker.size(), "06/03/2018");
    ASSERT_TRUE(app->back());
    openPizzeria(0);
    EXPECT_EQ(picturesRequested(), 6u);
    EXPECT_EQ(filesIn("damario/06-03-2018"), filesIn("damario/05-03-2018"));
    EXPECT_EQ(filesIn("damario/05-03-2018").size(), 3u);
    EXPECT_EQ(stack(), expected);
}

TEST_F(Pizzerias, FailingPicturesAreReportedAndLeaveNothingInTheCache) {
    serveListing("damario", {"1.png", "2.png", "3.png", "4.png", "5.png"});
    servePicture("1.png", "tall.png");
    server.on("/pics/2.png", status(404));
    servePicture("3.png", "square.png");
    server.on("/pics/4.png", png("<html>non una foto</html>"));
    servePicture("5.png", "wide.png");
    start(320);
    openPizzeria(0);

    EXPECT_EQ(toastCount(pictureError, true), 2);
    EXPECT_EQ(stack(), (std::vector<std::vector<double>>{{0, 320, 960}, {960, 320, 320}, {1280, 320, 160}}));
    EXPECT_EQ(filesIn("damario/05-03-2018"), (std::vector<std::string>{"1.png", "3.png", "5.png"}));
    EXPECT_FALSE(app->indicatorShown());

    // The next opening tries the two again, and only them.
    ASSERT_TRUE(app->back());
    ASSERT_TRUE(app->tapRow(0));
    EXPECT_EQ(server.requestsFor("/pics/2.png").size(), 2u);
    EXPECT_EQ(server.requestsFor("/pics/4.png").size(), 2u);
    EXPECT_EQ(server.requestsFor("/pics/1.png").size(), 1u);
    EXPECT_EQ(toastCount(pictureError, true), 4);
}

TEST_F(Pizzerias, ADownloadCutInTheMiddleLeavesNoCachedFile) {
    serveListing("damario", {"1.png", "2.png"});
    // Half the picture, under headers that promise all of it.
    TestServer::Reply cut = png(fixture("tall.png", server));
    cut.body.resize(cut.body.size() / 2);
    cut.delivery = TestServer::Reply::Delivery::CutOff;
    server.on("/pics/1.png", cut);
    servePicture("2.png", "square.png");
    start(320);
    openPizzeria(0);

    EXPECT_EQ(toastCount(pictureError, true), 1);
    EXPECT_EQ(filesIn("damario/05-03-2018"), std::vector<std::string>{"2.png"});
    EXPECT_EQ(stack(), (std::vector<std::vector<double>>{{0, 320, 320}}));
}

TEST_F(Pizzerias, NamesFromTheDataCannotLeaveTheCache) {
    // A folder, a version and a picture name that would climb out of the temporary folder.
    const std::string marker = R"("Folder": "damario", "LastUpdate": "05/03/2018")";
    pizzerias.replace(pizzerias.find(marker), marker.size(), R"("Folder": "../x", "LastUpdate": "..")");
    platform::List listing;
    for (const char* name : {"../../fuori.png", "a\\b.png"}) {
        platform::Map entry;
        entry.put("name", name);
        entry.put("download_url", origin(server) + "/pics/tall.png");
        listing.add(entry);
    }
    TestServer::Reply answer = json(platform::toJson(listing));
    for (const std::string& path : {listingPrefix + "../x", std::string("/api/repos/Civora/fornolista/x")})
        server.on(path, answer);
    servePicture("tall.png", "tall.png");
    start(320);
    openPizzeria(0);

    EXPECT_EQ(stack().size(), 2u);
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(filesIn("..%2Fx/%2E%2E"), (std::vector<std::string>{"..%2F..%2Ffuori.png", "a%5Cb.png"}));
    EXPECT_FALSE(fs::exists(app->dataDir() + "/x"));
    EXPECT_FALSE(fs::exists(app->dataDir() + "/fuori.png"));
    EXPECT_FALSE(fs::exists(temp() + "/fuori.png"));
}

// A listing that cannot be downloaded is told by a short toast, so the empty
// page never passes for a pizzeria without a menu; a malformed one is not.
TEST_F(Pizzerias, AFailedOrMalformedListingShowsNoPictures) {
    const struct {
        TestServer::Reply reply;
        int toasts;
    } cases[] = {
        {status(404), 1},
        {json(R"({"message": "Not Found"})"), 0},
        {json("["), 0},
    };
    start(320);
    int told = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.body);
        server.on(listingPrefix + "damario", c.reply);
        openPizzeria(0);
        EXPECT_EQ(app->title(), "Da Mario");
        EXPECT_TRUE(stack().empty());
        EXPECT_FALSE(app->indicatorShown());
        told += c.toasts;
        EXPECT_EQ(toastCount(noConnection, false), told);
        EXPECT_EQ(toasts().size(), static_cast<std::size_t>(told));
        ASSERT_TRUE(app->back());
    }
    EXPECT_EQ(picturesRequested(), 0u);
    EXPECT_FALSE(fs::exists(temp() + "/damario/05-03-2018"));
}

TEST_F(Pizzerias, ADragScrollsThePicturesAndOpensNothing) {
    serveListing("damario", {"1-tall.png", "2-square.png"});
    servePicture("1-tall.png", "tall.png");
    servePicture("2-square.png", "square.png");
    start(320);
    openPizzeria(0);
    ASSERT_EQ(stack().size(), 2u);
    // Up by 300, let go still: the pictures follow the pointer.
    ASSERT_TRUE(app->drag(160, 500, 160, 200, 300)) << app->lastError();
    EXPECT_EQ(app->views("scroll").at(0)["scrollY"].toNumber(), 300);
    EXPECT_EQ(app->title(), "Da Mario");
}

}  // namespace
