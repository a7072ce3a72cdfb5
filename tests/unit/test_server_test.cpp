// The local test server itself: fixture files, per-path and per-prefix replies, requests
// recorded as sent, answers held until released, and no way out of the
// fixture folder.

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/test_server.h"

using testsupport::TestServer;

TEST(TestServer, ServesFixturesAndRepliesAndRecordsRequests) {
    // The folder passed in is served for paths that have no reply of their own.
    TestServer server(CIVORA_SOURCE_DIR "/tests/data/platform");
    server.on("/api/items", TestServer::Reply{201, "[1]", "application/json"});
    httplib::Client client("127.0.0.1", server.port());

    auto file = client.Get("/deployment.json", {{"User-Agent", "CIVORA"}});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    // The JSON fixture is sent with an explicit utf-8 charset in its content type.
    EXPECT_EQ(file->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_NE(file->body.find("rawFilesBase"), std::string::npos);

    // The query string is ignored when matching, so the reply set for "/api/items" answers this
    // request.
    auto reply = client.Get("/api/items?q=a%20b");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 201);
    EXPECT_EQ(reply->body, "[1]");

    auto missing = client.Get("/nothing.json");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    // The 404 request is recorded too, and requests come back in the order they arrived.
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The header was sent as "User-Agent" and is found by its lowercase name, so lookup ignores
    // case.
    EXPECT_EQ(requests[0].header("user-agent"), "CIVORA");
    // target keeps the query and its percent-encoding as sent, while path drops the query.
    EXPECT_EQ(requests[1].target, "/api/items?q=a%20b");
    EXPECT_EQ(requests[1].path, "/api/items");
    EXPECT_EQ(server.requestsFor("/nothing.json").size(), 1u);
}

TEST(TestServer, APrefixAnswersThePathsUnderItThatHaveNoReplyOfTheirOwn) {
    TestServer server;
    auto echo = [](const std::string& who) {
        // Each handler captures its own tag by value, so the body shows which prefix answered.
        return [who](const TestServer::Request& r) { return TestServer::Reply{200, who + r.path, "text/plain"}; };
    };
    server.onPrefix("/tiles/", echo("tiles:"));
    // This prefix lies inside "/tiles/"; for paths under both, the longer one answers.
    server.onPrefix("/tiles/14/", echo("fourteen:"));
    // An exact-path reply beats every prefix that would also match it.
    server.on("/tiles/1/0/0.png", TestServer::Reply{200, "own", "text/plain"});
    httplib::Client client("127.0.0.1", server.port());
    const struct {
        std::string path;
        int status;
        std::string body;
    } cases[] = {
        {"/tiles/3/2/1.png", 200, "tiles:/tiles/3/2/1.png"},
        {"/tiles/14/8638/5862.png", 200, "fourteen:/tiles/14/8638/5862.png"},  // the longest prefix
        {"/tiles/1/0/0.png", 200, "own"},
        {"/tile", 404, "not found"},
    };
    for (const auto& c : cases) {
        auto answer = client.Get(c.path);
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->status, c.status) << c.path;
        EXPECT_EQ(answer->body, c.body) << c.path;
    }
}

TEST(TestServer, PathsCannotLeaveTheFixtureFolder) {
    TestServer server(CIVORA_SOURCE_DIR "/tests/data/platform");
    httplib::Client client("127.0.0.1", server.port());
    // Each of these would name the fixture folder's own deployment.json again from its parent.
    for (const char* path : {"/../platform/deployment.json", "/%2E%2E/platform/deployment.json",
                             "/sub/../../platform/deployment.json"}) {
        auto answer = client.Get(path);
        if (!answer) continue;  // refused before any answer: also fine
        EXPECT_NE(answer->status, 200) << path;
        // The body is checked as well, since a non-200 status that still carries the fixture's
        // contents would leak it.
        EXPECT_EQ(answer->body.find("rawFilesBase"), std::string::npos) << path;
    }
}

TEST(TestServer, HoldsTheNextAnswerForAPathUntilReleased) {
    TestServer server;
    server.on("/slow", TestServer::Reply{200, "fatto", "text/plain"});
    // Only the next request to "/slow" is held; requests after it are answered as usual.
    server.holdNext("/slow");
    auto get = [&] {
        httplib::Client client("127.0.0.1", server.port());
        // The 10-second read timeout bounds the wait if the held answer is never released.
        client.set_read_timeout(10, 0);
        auto answer = client.Get("/slow");
        return answer ? answer->body : std::string("no answer");
    };
    // The first request runs on its own thread, because this thread has to see the hold and then
    // release it.
    auto first = std::async(std::launch::async, get);
    bool held = false;
    // Poll in 5 ms steps, for up to about 10 seconds, until the server reports the request as
    // held.
    for (int waited = 0; !held && waited < 10000; waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        held = server.holding("/slow");
    }
    const std::size_t recorded = server.requestsFor("/slow").size();
    // The second request is answered at once although the first is still held.
    const std::string second = get();
    const bool stillHeld = server.holding("/slow");
    // Release only after the second request, to show the first stayed held all along.
    server.release("/slow");

    EXPECT_TRUE(held);
    EXPECT_EQ(recorded, 1u) << "a held request is recorded at once";
    EXPECT_EQ(second, "fatto") << "only the next answer is held";
    EXPECT_TRUE(stillHeld);
    // first.get blocks until the released answer arrives.
    EXPECT_EQ(first.get(), "fatto");
    EXPECT_FALSE(server.holding("/slow"));
}

TEST(TestServer, AReleaseWhileTheHeldReplyIsStillBeingMadeLetsItGo) {
    std::promise<void> replying;
    std::promise<void> released;
    std::shared_future<void> releasedNow = released.get_future().share();
    TestServer server;
    // The handler signals that the request has arrived, then blocks for up to 10 seconds until
    // released is set.
    server.on("/slow", [&replying, releasedNow](const TestServer::Request&) {
        replying.set_value();
        releasedNow.wait_for(std::chrono::seconds(10));
        return TestServer::Reply{200, "fatto", "text/plain"};
    });
    server.holdNext("/slow");
    auto answer = std::async(std::launch::async, [&] {
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(5, 0);
        auto got = client.Get("/slow");
        return got ? got->body : std::string("no answer");
    });
    // Released between the request's arrival and the end of its reply.
    ASSERT_EQ(replying.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The reply is still being made, yet holding already reports the request as held.
    EXPECT_TRUE(server.holding("/slow"));
    // The release comes before the handler returns; the answer must still go out afterwards rather
    // than stay held.
    server.release("/slow");
    released.set_value();

    EXPECT_EQ(answer.get(), "fatto");
    EXPECT_FALSE(server.holding("/slow"));
}
