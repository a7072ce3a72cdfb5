// The devserver as the app meets it: started as a process on a free port,
// asked over HTTP for what the app's features read.

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "support/devserver_process.h"
#include "support/temp_dir.h"
#include "unit/devserver_client.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace devservertest;

using testsupport::DevserverProcess;

// The date the data's {{today...}} placeholders are pinned to: a Tuesday.
constexpr const char* kToday = "2030-01-15";

// The acts the service answers for a subject (the query is percent-encoded by the client).
json actsFor(httplib::Client& client, const std::string& subject) {
    // The subject goes in as the "oggetto" query parameter, and an empty subject asks for every
    // act. The body is parsed as JSON, so a reply that is not JSON throws out of the calling test.
    const auto res = client.Get("/news/orvenzo/storicoattidettjson", httplib::Params{{"oggetto", subject}}, httplib::Headers{});
    EXPECT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    return json::parse(res->body);
}

// A devserver on the demo town, as scripts/run starts it.
class DevserverOnDemo : public ::testing::Test {
protected:
    // Members are built in declaration order, so the server process is already up and has its port
    // when clientOf reads it on the next line.
    DevserverProcess server{kDemo.string(), kToday};
    httplib::Client client = clientOf(server);
};

// The table pairs each path with the status it must get and a text its body must hold. The home
// page appears twice so that both its image tag and its filled-in date line are checked.
TEST_F(DevserverOnDemo, ServesConfigurationFilesWithTodayFilledIn) {
    struct Case {
        const char* path;
        int status;
        const char* contains;
    };
    const Case cases[] = {
        {"/raw/Civora/config/master/home_ios.html", 200, "<img src=\"logo.png\""},
        {"/raw/Civora/config/master/home_ios.html", 200, "Oggi è martedì 15 gennaio 2030."},
        {"/raw/Civora/config/master/about.html", 200, "Note legali"},
        {"/raw/Civora/config/master/version_ios", 200, "1.4\n"},
        {"/raw/Civora/config/develop/version_ios", 404, ""},
        {"/raw/Civora/config/master/missing.json", 404, ""},
        {"/no/such/service", 404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto res = client.Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        // An empty expected text is found at position 0, so this check only has force for the rows
        // with a non-empty text.
        EXPECT_NE(res->body.find(c.contains), std::string::npos);
        // Every body, including the 404 ones, must have had each {{...}} placeholder replaced
        // before it is sent.
        EXPECT_EQ(res->body.find("{{"), std::string::npos);
    }
}

TEST_F(DevserverOnDemo, NewsAnswerHasTheServiceShapeAndItsPicturesAreServed) {
    const auto res = client.Get("/news/orvenzo/newsorvenzo");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->body.find("{{"), std::string::npos);
    // The items sit under NewDataSet.Table, and at least 30 are required.
    const json table = json::parse(res->body)["NewDataSet"]["Table"];
    ASSERT_GE(table.size(), 30u);
    int pictures = 0;
    for (const auto& item : table) {
        EXPECT_TRUE(item["Titolo"].is_string() && item["DescrizioneBreve"].is_string() &&
                    item["Descrizione"].is_string())
            << item.dump();
        // Only items with an IMG name are fetched as pictures. At least three of them must exist,
        // and each must come back as a real PNG.
        if (!item.contains("IMG"))
            continue;
        ++pictures;
        const auto picture = client.Get("/upload/orvenzo/notizie/" + item["IMG"].get<std::string>());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->status, 200) << item["IMG"];
        EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
        EXPECT_EQ(picture->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
    EXPECT_GE(pictures, 3);
}

TEST_F(DevserverOnDemo, ActsAreFilteredBySubstringOfTheSubjectIgnoringCase) {
    const json all = actsFor(client, "");
    // The unfiltered answer fixes the full set of 40 acts. The filtered answers are then checked
    // against subsets of it.
    ASSERT_EQ(all.size(), 40u);
    // The newest act is dated relative to today (pinned to 2030-01-15).
    EXPECT_EQ(all[0]["DATA_REG"], "2030-01-13T00:00:00");
    EXPECT_EQ(all[0]["REG_ANNO"], "2030");

    // The expected answer is worked out here by folding both sides with ASCII-only lowercasing and
    // keeping the server's order. Mixed case, an inner space and a trailing space must each give
    // exactly that ordered subset.
    for (const std::string subject : {"lavori pubblici", "LAVORI Pubblici", "ILLUMINAZIONE", "a b", "via "}) {
        SCOPED_TRACE(subject);
        json expected = json::array();
        for (const auto& act : all) {
            if (lowerAscii(act["OGGETTO"]).find(lowerAscii(subject)) != std::string::npos)
                expected.push_back(act);
        }
        EXPECT_EQ(actsFor(client, subject), expected);
    }
    EXPECT_FALSE(actsFor(client, "lavori pubblici").empty());
    // A subject that matches nothing must give an empty JSON array, not an error or null.
    EXPECT_EQ(actsFor(client, "nessun atto con questo oggetto"), json::array());

    // Accented capitals fold too: "ATTIVITÀ" and "attività" find the same acts.
    const json accented = actsFor(client, "attività");
    EXPECT_FALSE(accented.empty());
    EXPECT_EQ(actsFor(client, "ATTIVITÀ"), accented);
    // Each act found by the lowercase accented subject must spell it in capitals. This proves the
    // server folded case instead of matching the bytes literally.
    for (const auto& act : accented)
        EXPECT_NE(act["OGGETTO"].get<std::string>().find("ATTIVITÀ"), std::string::npos);
}

TEST_F(DevserverOnDemo, AttachmentsOfAnActLeadToDocumentsAndThePortalPage) {
    const json act = actsFor(client, "")[0];
    // The ID's JSON text is used both as the attachments query and as the last step of the portal
    // page path.
    const std::string id = act["ID"].dump();
    const auto res = client.Get("/news/orvenzo/storicoattidettallegatijson", httplib::Params{{"id", id}}, httplib::Headers{});
    ASSERT_TRUE(res);
    const json attachments = json::parse(res->body);
    ASSERT_FALSE(attachments.empty());
    for (const auto& attachment : attachments) {
        ASSERT_TRUE(attachment["TITOLO"].is_string());
        const std::string link = attachment["LINK"];
        const std::string prefix = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
        // rfind with position 0 is a starts-with test: each link must be an absolute URL on this
        // devserver's own port.
        ASSERT_EQ(link.rfind(prefix, 0), 0u) << link;
        const auto document = client.Get(link.substr(prefix.size() - 1));
        ASSERT_TRUE(document);
        EXPECT_EQ(document->status, 200);
        EXPECT_EQ(document->get_header_value("Content-Type"), "application/pdf");
        EXPECT_EQ(document->body.rfind("%PDF-1.4", 0), 0u);
    }
    const auto page = client.Get("/web/albo/storico-atti/-/papca/display/" + id);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The portal page only has to contain the first 20 characters of the act's subject.
    EXPECT_NE(page->body.find(act["OGGETTO"].get<std::string>().substr(0, 20)), std::string::npos);

    // An ID with no attachments must answer with exactly "[]".
    const auto none = client.Get("/news/orvenzo/storicoattidettallegatijson", httplib::Params{{"id", "1"}}, httplib::Headers{});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->body, "[]");
}

TEST_F(DevserverOnDemo, NewsletterListingPointsBackAtTheRawFiles) {
    const std::string path = "/api/repos/comune-orvenzo/newsletter/contents/archivio?ref=master";
    // The contents listing refuses a request whose User-Agent is empty with 403. The same path
    // with a User-Agent is then served.
    const auto refused = client.Get(path, {{"User-Agent", ""}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);

    const auto res = client.Get(path, {{"User-Agent", "CIVORA"}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const json listing = json::parse(res->body);
    ASSERT_GE(listing.size(), 12u);
    const std::string raw = "http://127.0.0.1:" + std::to_string(server.port()) +
                            "/raw/comune-orvenzo/newsletter/master/archivio/";
    for (const auto& entry : listing) {
        const std::string name = entry["name"];
        // Each archive entry must be named yyyy-mm-dd.html, and its download_url must be the
        // raw-files address of that same name.
        EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{4}-\d{2}-\d{2}\.html)"))) << name;
        EXPECT_EQ(entry["download_url"], raw + name);
    }
    const std::string first = listing[0]["download_url"];
    // The listing's URL is cut back to its "/raw/..." path, so the file is fetched through this
    // client.
    const auto file = client.Get(first.substr(first.find("/raw/")));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_NE(file->body.find("Orvenzo Informa"), std::string::npos);
}

TEST_F(DevserverOnDemo, PathsLeadingOutOfTheDataFolderAreRefused) {
    // The cases cover plain "..", percent-encoded dots and slashes, and climbing out of each
    // served prefix. The contents API case is included too.
    for (const char* path : {"/raw/Civora/config/master/../../../../deployment.json",
                             "/raw/Civora/config/master/%2e%2e/%2e%2e/%2e%2e/%2e%2e/deployment.json",
                             "/upload/../deployment.json", "/upload/orvenzo/notizie/..%2f..%2f..%2fdeployment.json",
                             "/cdn/../news/newsorvenzo.json",
                             "/api/repos/comune-orvenzo/newsletter/contents/../../../Civora?ref=master"}) {
        SCOPED_TRACE(path);
        // The User-Agent is sent so the contents API case cannot pass merely by being refused for
        // lacking one. Only 400 or 404 are accepted.
        const auto res = client.Get(path, {{"User-Agent", "CIVORA"}});
        ASSERT_TRUE(res);
        EXPECT_TRUE(res->status == 400 || res->status == 404) << res->status;
        // No refused path may leak the deployment file, whose text holds the graphToken key.
        EXPECT_EQ(res->body.find("graphToken"), std::string::npos);
    }
}

TEST_F(DevserverOnDemo, WrittenDeploymentPointsAtThePortAndTheLogHidesTokens) {
    // The deployment file the server wrote is compared with the demo's own. Addresses must point
    // at the chosen port, while the broker and the graph token are copied unchanged.
    const json deployment = json::parse(readFile(server.deploymentFile()));
    const json demo = json::parse(readFile(kDemo / "deployment.json"));
    const std::string authority = "127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(deployment["rawFilesBase"], "http://" + authority + "/raw/");
    EXPECT_EQ(deployment["messagingBroker"], demo["messagingBroker"]) << "the broker is not the devserver's";
    EXPECT_EQ(deployment["municipalityWebHost"], authority);
    EXPECT_EQ(deployment["graphToken"], demo["graphToken"]);
    // No trace of the fixed 8080 address may remain anywhere in the written file.
    EXPECT_EQ(deployment.dump().find("127.0.0.1:8080"), std::string::npos);

    // The file holds the tokens: its owner alone may read it.
    EXPECT_EQ(fs::status(server.deploymentFile()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    const std::string token = deployment["graphToken"];
    const std::string openData = deployment["openDataToken"];
    // Each spelling of a token's name that the server reads as that name.
    const std::string names[] = {"access_token", "%61ccess_token", "access%5Ftoken", "ACCESS_TOKEN"};
    for (const std::string& name : names) {
        const auto res = client.Get("/graph/v2.9/Comune.di.Orvenzo/events?fields=name&" + name + "=" + token,
                                    httplib::Headers{{"User-Agent", "CIVORA"}});
        ASSERT_TRUE(res);
        // The uppercase spelling is exempt from the check on the answer. The log check below still
        // requires its value to be masked.
        if (name != "ACCESS_TOKEN") {
            EXPECT_EQ(res->body.find("OAuthException"), std::string::npos) << name << " is read as the token";
        }
    }
    // The answer is ignored: this request is only sent so its encoded $$app_token parameter shows
    // up in the log.
    client.Get("/opendata/resource/x.json?%24%24app_%74oken=" + openData + "&q=1");
    // The server is stopped first, so no further request can add to the log while it is searched.
    server.stop();
    const std::string log = server.log();
    for (const std::string& name : names)
        EXPECT_NE(log.find("GET /graph/v2.9/Comune.di.Orvenzo/events?fields=name&" + name + "=*** "),
                  std::string::npos)
            << log;
    EXPECT_NE(log.find("GET /opendata/resource/x.json?%24%24app_%74oken=***&q=1 "), std::string::npos) << log;
    EXPECT_EQ(log.find(token), std::string::npos);
    EXPECT_EQ(log.find(openData), std::string::npos);
}

// A demo answer as the app asks for it (with a User-Agent, as every caller
// of the graph and the contents listings must): 200, JSON, every placeholder filled.
json demoAnswer(httplib::Client& client, const std::string& target) {
    SCOPED_TRACE(target);
    // Every request here carries a User-Agent, because the graph and the contents listings refuse
    // requests without one.
    const auto res = client.Get(target, {{"User-Agent", "CIVORA"}});
    // A missing reply is recorded as a failure and yields JSON null. The range-for loops over such
    // a null value run zero times.
    if (!res) {
        ADD_FAILURE() << "no answer";
        return nullptr;
    }
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body.find("{{"), std::string::npos);
    // Parsing with exceptions off turns a body that is not JSON into a discarded value instead of
    // throwing. The caller's own checks then fail.
    return json::parse(res->body, nullptr, false);
}

// "dd/MM/yyyy" as yyyyMMdd, so that days compare as numbers.
int dayNumber(const std::string& date) {
    // The string must be exactly dd/MM/yyyy. For example, "15/01/2030" gives 2030*10000 + 1*100 +
    // 15 = 20300115. stoi throws if a field is not numeric.
    return std::stoi(date.substr(6, 4)) * 10000 + std::stoi(date.substr(3, 2)) * 100 + std::stoi(date.substr(0, 2));
}

TEST_F(DevserverOnDemo, EveryPageFolderAndMapTheAppAsksForIsServed) {
    const json deployment = json::parse(readFile(server.deploymentFile()));
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    const std::string graphToken = "access_token=" + deployment["graphToken"].get<std::string>();
    // pathOf requires a URL on this server and keeps only its path. For example, base +
    // "/upload/x.png" becomes "/upload/x.png".
    const auto pathOf = [&base](const std::string& url) {
        EXPECT_EQ(url.rfind(base + "/", 0), 0u) << url;
        return url.substr(base.size());
    };

    // The restaurants on the social network: their pages with the latest posts.
    std::size_t restaurantPages = 0;
    for (const json& restaurant : demoAnswer(client, "/raw/Civora/config/master/menudelgiorno.json")) {
        // Only entries of the Type "Facebook" are graph pages. Exactly four must be found, and
        // each must have posts.
        if (restaurant["Type"] != "Facebook") continue;
        ++restaurantPages;
        const json page = demoAnswer(client, "/graph/v2.9/" + restaurant["URL"].get<std::string>() +
                                                 "?fields=name,posts.limit(5)&" + graphToken);
        EXPECT_FALSE(page["posts"]["data"].empty()) << restaurant["URL"];
    }
    EXPECT_EQ(restaurantPages, 4u);

    // The events of the two social pages and of the four associations, with their covers.
    std::vector<std::string> eventPages = {"Comune.di.Orvenzo", "live.in.orvenzo"};
    for (const json& association : demoAnswer(client, "/raw/Civora/config/master/sport.json"))
        eventPages.push_back(association["URL"]);
    // Two fixed pages plus the associations listed in sport.json must come to six. That means
    // sport.json must list four.
    ASSERT_EQ(eventPages.size(), 6u);
    for (const std::string& page : eventPages) {
        const json events = demoAnswer(client, "/graph/v2.9/" + page + "/events?fields=name,cover&" + graphToken);
        EXPECT_FALSE(events["data"].empty()) << page;
        for (const json& event : events["data"]) {
            // Events without a cover are allowed. A cover that is given must be served as a PNG
            // from this server.
            if (!event.contains("cover")) continue;
            const auto cover = client.Get(pathOf(event["cover"]["source"]));
            ASSERT_TRUE(cover);
            EXPECT_EQ(cover->status, 200) << event["cover"]["source"];
            EXPECT_EQ(cover->get_header_value("Content-Type"), "image/png");
        }
    }

    // The three maps: the open-data one through the portal with its token, the others from the repository.
    const json maps = demoAnswer(client, "/raw/Civora/mappe/master/mappe.json");
    ASSERT_EQ(maps.size(), 3u);
    std::size_t fromPortal = 0;
    for (const json& map : maps) {
        std::string target = pathOf(map["URL"]);
        // Only URLs under /opendata/ go through the open-data portal. They get the application
        // token appended and must also carry FILTER and SNIPPET.
        if (target.rfind("/opendata/", 0) == 0) {
            ++fromPortal;
            EXPECT_TRUE(map.contains("FILTER") && map.contains("SNIPPET")) << map.dump();
            target += "?$$app_token=" + deployment["openDataToken"].get<std::string>();
        }
        const json points = demoAnswer(client, target);
        EXPECT_GE(points.size(), 4u) << target;
        // The map's LAT and LON values name the fields that every point must have.
        for (const json& point : points) EXPECT_TRUE(point.contains(map["LAT"]) && point.contains(map["LON"]));
    }
    EXPECT_EQ(fromPortal, 1u);

    // The pizzerias' menu folders, listed by the contents API: small pictures.
    const json pizzerias = demoAnswer(client, "/raw/Civora/fornolista/master/menu.json");
    ASSERT_EQ(pizzerias.size(), 6u);
    for (const json& pizzeria : pizzerias) {
        const std::string folder = pizzeria["Folder"];
        const json listing = demoAnswer(client, "/api/repos/Civora/fornolista/contents/" + folder + "?ref=master");
        EXPECT_GE(listing.size(), 2u) << folder;
        for (const json& entry : listing) {
            const auto picture = client.Get(pathOf(entry["download_url"]));
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->status, 200) << entry["download_url"];
            EXPECT_EQ(picture->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
            // Every menu picture must be a PNG under 8 KiB.
            EXPECT_LT(picture->body.size(), 8u * 1024) << entry["download_url"];
        }
    }
}

TEST_F(DevserverOnDemo, DatesNearTodayFollowTheDayTheServerCountsFrom) {
    // Pinned to Tuesday 2030-01-15.
    const std::string token = "access_token=" + json::parse(readFile(server.deploymentFile()))["graphToken"].get<std::string>();

    // The pharmacies' shifts hold yesterday and today, today with a day shift.
    const json shifts = demoAnswer(client, "/raw/Civora/farmacie/master/turni.json");
    // The lookup returns a null JSON value when no shift has that day, month and year.
    const auto shiftOf = [&shifts](int day, int month, int year) {
        for (const json& shift : shifts)
            if (shift["Giorno"] == day && shift["Mese"] == month && shift["Anno"] == year) return shift;
        return json();
    };
    EXPECT_FALSE(shiftOf(14, 1, 2030).is_null());
    // value() gives "" when the shift has no Turno1, so today's shift must have a non-empty one.
    EXPECT_NE(shiftOf(15, 1, 2030).value("Turno1", ""), "");

    // A restaurant posted today's menu; another one's menu post is older.
    const json today = demoAnswer(client, "/graph/v2.9/trattoria.del.borgo?fields=posts&" + token);
    // Taking 11 characters includes the 'T', so the post must fall on exactly the pinned day.
    EXPECT_EQ(today["posts"]["data"][0]["created_time"].get<std::string>().substr(0, 11), "2030-01-15T");
    const json older = demoAnswer(client, "/graph/v2.9/bar.centrale.orvenzo?fields=posts&" + token);
    bool olderMenu = false;
    for (const json& post : older["posts"]["data"])
        olderMenu = olderMenu || (post["message"].get<std::string>().find("#menudelgiorno") != std::string::npos &&
                                  post["created_time"].get<std::string>().rfind("2030-01-13T", 0) == 0);
    EXPECT_TRUE(olderMenu);

    // The social pages' events: around today, on each a recurring one, one without a cover, one over several days.
    for (const char* page : {"Comune.di.Orvenzo", "live.in.orvenzo"}) {
        SCOPED_TRACE(page);
        const json events = demoAnswer(client, "/graph/v2.9/" + std::string(page) + "/events?fields=name&" + token);
        bool recurring = false, withoutCover = false, severalDays = false;
        for (const json& event : events["data"]) {
            const std::string start = event["start_time"];
            // ISO date strings compare in calendar order. The bounds are 30 days on each side of
            // 2030-01-15.
            EXPECT_GE(start.substr(0, 10), "2029-12-16") << start;
            EXPECT_LE(start.substr(0, 10), "2030-02-14") << start;
            // An event counts as recurring when it lists at least two event_times. value() gives
            // an empty array when the field is absent.
            recurring = recurring || event.value("event_times", json::array()).size() >= 2;
            withoutCover = withoutCover || !event.contains("cover");
            // An event spans several days when its end date, compared by its first 10 characters,
            // comes after its start date.
            severalDays = severalDays || (event.contains("end_time") && event["end_time"].get<std::string>().substr(0, 10) >
                                                                           start.substr(0, 10));
        }
        EXPECT_TRUE(recurring && withoutCover && severalDays);
    }

    // Each school's menu has a window that holds today.
    for (const json& school : demoAnswer(client, "/raw/Civora/menuscuola/master/scuole.json")) {
        const json menu = demoAnswer(client, "/raw/Civora/menuscuola/master/" + school["Link"].get<std::string>() + ".json");
        bool holdsToday = false;
        for (const json& window : menu["menu"])
            holdsToday = holdsToday || (dayNumber(window["valid_from"]) <= 20300115 && 20300115 <= dayNumber(window["valid_to"]));
        EXPECT_TRUE(holdsToday) << school["Link"];
    }
}

TEST(DevserverDeployment, ABrokenTextIsPlacedWithoutQuotingTheFile) {
    testsupport::TempDir folder;
    const fs::path data = fs::path(folder.path()) / "data";
    std::string broken = readFile(kDemo / "deployment.json");
    const std::string key = "\"graphToken\": \"";
    const auto at = broken.find(key);
    ASSERT_NE(at, std::string::npos);
    // A raw newline inside the token's string makes the file invalid JSON on the key's line. The
    // text "SECRET" must not be echoed in the error.
    broken.insert(at + key.size(), "SECRET\n");
    writeFile(data / "deployment.json", broken);
    const auto line = 1 + std::count(broken.begin(), broken.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    try {
        // Starting the server on the broken file must throw std::runtime_error. If the constructor
        // returns instead, the test fails.
        DevserverProcess server(data.string(), kToday);
        ADD_FAILURE() << "started on a broken deployment file";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("not valid JSON at line " + std::to_string(line) + " (after the key \"graphToken\")"),
                  std::string::npos)
            << message;
        EXPECT_EQ(message.find("SECRET"), std::string::npos) << message;
    }
}

// A small data folder of its own: a graph page, open data, and a link that
// leads out of the folder.
class DevserverOnFixture : public ::testing::Test {
protected:
    // Every file is written before the server starts. The placeholders use offsets from the pinned
    // day, and the symlink inside config points at a file outside data.
    DevserverOnFixture() {
        const fs::path data = fs::path(folder.path()) / "data";
        writeFile(data / "deployment.json", readFile(kDemo / "deployment.json"));
        writeFile(data / "graph" / "Pagina.Prova" / "events.json",
                  R"({"data":[{"id":"77","name":"Prova","start_time":"{{today+1}}T21:00:00+0100"}]})");
        writeFile(data / "graph" / "Pagina.Prova" / "page.json",
                  R"({"name":"Pagina Prova","posts":{"data":[{"message":"Menu","created_time":"{{today}}T08:00:00+0000"}]}})");
        writeFile(data / "repos" / "Civora" / "prova" / "date.txt",
                  "{{today|EEEE d MMMM yyyy}}|{{today-15|dd/MM/yy}}|{{today+17|d/M}}|{{today+0}}|{{today-1}}|"
                  "{{oggi}}|{{today+x}}|{{server}}");
        writeFile(data / "opendata" / "resource" / "punti.json", R"([{"lat":"45.37","lon":"9.81"}])");
        writeFile(data / "repos" / "Civora" / "config" / "version_ios", "2.0\n");
        writeFile(fs::path(folder.path()) / "segreto.txt", "fuori dalla cartella");
        fs::create_symlink(fs::path(folder.path()) / "segreto.txt", data / "repos" / "Civora" / "config" / "segreto.txt");
        server = std::make_unique<DevserverProcess>(data.string(), kToday);
        // The tokens are read from the copied deployment file so the cases can send valid and
        // invalid values.
        tokens = json::parse(readFile(data / "deployment.json"));
    }

    testsupport::TempDir folder;
    std::unique_ptr<DevserverProcess> server;
    json tokens;
};

TEST_F(DevserverOnFixture, GraphNeedsTheTokenAndAUserAgent) {
    auto client = clientOf(*server);
    const std::string token = tokens["graphToken"];
    struct Case {
        std::string query;
        const char* userAgent;
        int status;
        int errorCode;  // 0: no error body
    };
    // A missing token gives error 104, a wrong one 190 and a missing User-Agent 100. Only the full
    // request gets 200 with the dated body. errorCode 0 selects the date check.
    const Case cases[] = {
        {"fields=name", "CIVORA", 400, 104},
        {"fields=name&access_token=sbagliato", "CIVORA", 400, 190},
        {"fields=name&access_token=" + token, "", 400, 100},
        {"fields=name&access_token=" + token, "CIVORA", 200, 0},
    };
    // The page with its posts, and its events: both dated from the pinned day.
    const struct {
        const char* path;
        const char* datePointer;
        const char* date;
    } paths[] = {
        {"/graph/v2.9/Pagina.Prova", "/posts/data/0/created_time", "2030-01-15T08:00:00+0000"},
        {"/graph/v2.9/Pagina.Prova/events", "/data/0/start_time", "2030-01-16T21:00:00+0100"},
    };
    for (const auto& path : paths) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(path.path) + "?" + c.query + " / " + c.userAgent);
            const auto res = client.Get(path.path + ("?" + c.query), {{"User-Agent", c.userAgent}});
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status);
            const json body = json::parse(res->body);
            if (c.errorCode != 0) {
                EXPECT_EQ(body["error"]["code"], c.errorCode);
            } else {
                // The JSON pointer picks the placeholder's field. {{today}} must become 2030-01-15
                // and {{today+1}} must become 2030-01-16.
                EXPECT_EQ(body.at(json::json_pointer(path.datePointer)), path.date);
            }
        }
    }
    // An unknown page and any API version other than v2.9 must both answer 400, even with a valid
    // token and User-Agent.
    const auto unknown = client.Get("/graph/v2.9/Nessuna.Pagina/events?access_token=" + token, {{"User-Agent", "CIVORA"}});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 400);
    const auto otherVersion = client.Get("/graph/v3.0/Pagina.Prova?access_token=" + token, {{"User-Agent", "CIVORA"}});
    ASSERT_TRUE(otherVersion);
    EXPECT_EQ(otherVersion->status, 400);
}

TEST_F(DevserverOnFixture, PlaceholdersBecomeThePinnedDayInEachFormat) {
    auto client = clientOf(*server);
    const auto res = client.Get("/raw/Civora/prova/master/date.txt");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // Pinned to Tuesday 2030-01-15: back across the year, forward across the month; unknown names stay.
    EXPECT_EQ(res->body, "martedì 15 gennaio 2030|31/12/29|1/2|2030-01-15|2030-01-14|{{oggi}}|{{today+x}}|"
                         "http://127.0.0.1:" + std::to_string(server->port()));
}

TEST_F(DevserverOnFixture, OpenDataNeedsTheApplicationToken) {
    auto client = clientOf(*server);
    const std::string token = tokens["openDataToken"];
    struct Case {
        std::string target;
        int status;
    };
    // The token name may be written as $$ or percent-encoded as %24%24. A wrong or missing token
    // gives 403, and a missing file with a valid token gives 404.
    const Case cases[] = {
        {"/opendata/resource/punti.json?$$app_token=" + token, 200},
        {"/opendata/resource/punti.json?%24%24app_token=" + token, 200},
        {"/opendata/resource/punti.json?$$app_token=sbagliato", 403},
        {"/opendata/resource/punti.json", 403},
        {"/opendata/resource/altro.json?$$app_token=" + token, 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto res = client.Get(c.target);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
    }
}

TEST_F(DevserverOnFixture, LinksLeadingOutOfTheFolderAreNeitherServedNorListed) {
    auto client = clientOf(*server);
    const auto version = client.Get("/raw/Civora/config/master/version_ios");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->body, "2.0\n");
    // The symlink leads outside the data folder, so it must answer 404 without any of the target's
    // text.
    const auto secret = client.Get("/raw/Civora/config/master/segreto.txt");
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->status, 404);
    EXPECT_EQ(secret->body.find("fuori"), std::string::npos);

    const auto listing = client.Get("/api/repos/Civora/config/contents/?ref=master", {{"User-Agent", "CIVORA"}});
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->status, 200);
    const json entries = json::parse(listing->body);
    // The config folder holds version_ios and the symlink. Only version_ios may be listed.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["name"], "version_ios");
}

}  // namespace

TEST_F(DevserverOnDemo, MapTilesAreDrawnFromTheTownWithTheMapsKeyAndTheLogHidesIt) {
    const json deployment = json::parse(readFile(server.deploymentFile()));
    const std::string key = deployment["mapsKey"];
    const std::string authority = "127.0.0.1:" + std::to_string(server.port());
    // The mapTiles template keeps its {z}, {x}, {y} and {key} placeholders. Only the host is made
    // to point at this server.
    EXPECT_EQ(deployment["mapTiles"], "http://" + authority + "/tiles/{z}/{x}/{y}.png?key={key}");
    // The tile under the town centre (45.3714, 9.8127) at zoom 14, and one of the open sea.
    const std::string town = "/tiles/14/8638/5869.png?key=" + key;
    const std::string sea = "/tiles/14/0/0.png?key=" + key;
    struct Case {
        std::string target;
        int status;
    };
    // A wrong or missing key gives 403. Zoom 20, x = 4 at zoom 2 (which has only 0..3), and a
    // non-numeric x each give 404.
    const Case cases[] = {
        {town, 200},
        {sea, 200},
        {"/tiles/14/8638/5869.png?key=sbagliata", 403},
        {"/tiles/14/8638/5869.png", 403},
        {"/tiles/20/0/0.png?key=" + key, 404},
        {"/tiles/2/4/0.png?key=" + key, 404},
        {"/tiles/14/x/0.png?key=" + key, 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto res = client.Get(c.target);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.status != 200) continue;
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
        EXPECT_EQ(res->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
        // Bytes 12 to 15 must be the IHDR chunk type. Bytes 16 and up start its big-endian width,
        // and 0,0,1,0 means 256.
        EXPECT_EQ(res->body.substr(12, 8), std::string("IHDR\0\0\1\0", 8));  // 256 wide
    }
    // Streets make the town's tile far bigger than the plain one of the sea.
    EXPECT_GT(client.Get(town)->body.size(), 4 * client.Get(sea)->body.size());
    server.stop();
    // After the server stops, the maps key must not appear in the log, even though every tile
    // request carried it.
    EXPECT_EQ(server.log().find(key), std::string::npos);
}
