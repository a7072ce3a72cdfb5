// HTTP jobs against the local test server: what is sent, what JobDone
// reports, and what a failure writes to the log.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/error.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/sub.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

using platform::HttpJob;
using platform::HttpJobPtr;
using platform::Module;
using platform::Runtime;
using platform::Sub;
using testsupport::TestServer;

namespace {

// Each test gets its own test server, serving the platform fixture folder, and a module named
// "main" that jobs report to.
class HttpJobs : public testing::Test {
protected:
    // The log is shared by all tests; clearing it first lets responseErrors see only this test's
    // lines.
    void SetUp() override { platform::clearLog(); }
    // The timeout is set through a static call, so a value lowered by one test would reach later
    // ones; the 30000 ms value is restored after each test.
    void TearDown() override { HttpJob::setTimeoutMs(30000); }

    // Starts a job as a loader does and waits for its JobDone, which every job
    // raises by itself by the end of its own timeout (a large body on a busy
    // machine may take much of it).
    HttpJobPtr fetch(const std::function<void(HttpJob&)>& start) {
        auto job = HttpJob::create("job", target);
        bool done = false;
        // The loader is a coroutine: start runs on its first step, then co_await suspends it until
        // the job is done, and it only moves on while Runtime::runUntil turns the loop.
        auto loader = [&]() -> Sub {
            start(*job);
            co_await job->done();
            done = true;
        };
        Sub running = loader();
        // Waiting twice the timeout gives the job's own timeout room to fire first, so a stuck
        // request fails through the job rather than through this wait.
        EXPECT_TRUE(Runtime::runUntil([&] { return done; }, 2 * HttpJob::timeoutMs()));
        return job;
    }

    // Only log lines starting with "ResponseError: " count; rfind at position 0 is a prefix test.
    std::vector<std::string> responseErrors() const {
        std::vector<std::string> out;
        for (const auto& line : platform::logLines())
            if (line.rfind("ResponseError: ", 0) == 0) out.push_back(line);
        return out;
    }

    // Besides routes set with on, the server answers fixture files such as picture.png by their
    // path.
    TestServer server{CIVORA_SOURCE_DIR "/tests/data/platform"};
    Module target{"main"};
};

}  // namespace

TEST_F(HttpJobs, ASuccessfulDownloadGivesTheBodyAndAHeaderSetAfterDownloadGoesOut) {
    server.on("/orvenzo/newsorvenzo", TestServer::Reply{200, R"({"titolo":"Città"})"});
    auto job = fetch([&](HttpJob& j) {
        j.download(server.url("/orvenzo/newsorvenzo"));
        // The header still reaches the server because download only queues the request; it is sent
        // on a later turn of the runtime.
        j.setHeader("User-Agent", "CIVORA");  // the request leaves on a later turn
    });
    EXPECT_TRUE(job->success());
    EXPECT_EQ(job->status(), 200);
    EXPECT_EQ(job->getString(), R"({"titolo":"Città"})");
    EXPECT_TRUE(responseErrors().empty());

    auto requests = server.requestsFor("/orvenzo/newsorvenzo");
    // A single request also shows that setting a header after download does not cause a second
    // send.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("User-Agent"), "CIVORA");
}

TEST_F(HttpJobs, StatusesOutsideTwoHundredsFailAndAreLogged) {
    struct Case {
        int status;
        std::string log;
    };
    // Each failure is logged as the reason phrase followed by the code; a 302 with no Location
    // header is not followed and counts as a failure.
    const Case cases[] = {
        {404, "ResponseError: Not Found, status code: 404"},
        {500, "ResponseError: Internal Server Error, status code: 500"},
        {302, "ResponseError: Found, status code: 302"},  // a redirect without a target is no success
    };
    for (const auto& c : cases) {
        platform::clearLog();
        server.on("/status", TestServer::Reply{c.status, "error page"});
        auto job = fetch([&](HttpJob& j) { j.download(server.url("/status")); });
        EXPECT_FALSE(job->success()) << c.status;
        EXPECT_EQ(job->status(), c.status);
        auto errors = responseErrors();
        EXPECT_EQ(errors, std::vector<std::string>{c.log});
    }
}

TEST_F(HttpJobs, AnAnswerTellsItsHeadersAlsoWhenItFails) {
    // The fourth field is the server's delay before answering, 0 here; the test with 5000 shows a
    // larger one.
    TestServer::Reply busy{429, "slow down", "text/plain", 0};
    busy.headers = {{"Retry-After", "2"}};
    server.on("/busy", busy);
    auto job = fetch([&](HttpJob& j) { j.download(server.url("/busy")); });
    EXPECT_FALSE(job->success());
    EXPECT_EQ(job->status(), 429);
    // The header lookup ignores case, so "retry-after" finds "Retry-After", and a header that is
    // absent gives an empty string, not an error.
    EXPECT_EQ(job->responseHeader("retry-after"), "2");
    EXPECT_EQ(job->responseHeader("X-Absent"), "");

    server.on("/busy", TestServer::Reply{200, "[]"});
    job = fetch([&](HttpJob& j) { j.download(server.url("/busy")); });
    // The new answer has no Retry-After, so headers come only from the answer at hand.
    EXPECT_EQ(job->responseHeader("Retry-After"), "") << "the headers of the answer before";
}

TEST_F(HttpJobs, ARequestSlowerThanTheTimeoutFails) {
    // With 300 ms against a 5000 ms server delay, the job must give up by itself; fetch waits at
    // most 600 ms.
    HttpJob::setTimeoutMs(300);
    server.on("/slow", TestServer::Reply{200, "late", "text/plain", 5000});
    auto job = fetch([&](HttpJob& j) { j.download(server.url("/slow")); });
    EXPECT_FALSE(job->success());
    // A timeout leaves status 0, since no answer arrived.
    EXPECT_EQ(job->status(), 0);
    EXPECT_EQ(responseErrors(), std::vector<std::string>{"ResponseError: Request timed out, status code: 0"});
}

TEST_F(HttpJobs, AnUnreachableServerFailsWithoutLoggingTheQuery) {
    // The port belongs to a server destroyed at the end of the block, so nothing listens on it
    // when the job connects.
    int closedPort;
    {
        TestServer gone;
        closedPort = gone.port();
    }
    auto job = fetch([&](HttpJob& j) {
        j.download("http://127.0.0.1:" + std::to_string(closedPort) + "/data.json?$$app_token=SECRET");
    });
    EXPECT_FALSE(job->success());
    auto errors = responseErrors();
    ASSERT_EQ(errors.size(), 1u);
    // The logged line leaves out the query string, so the token in it does not reach the log.
    EXPECT_EQ(errors[0].find("SECRET"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(", status code: 0"), std::string::npos) << errors[0];
}

TEST_F(HttpJobs, ABodyPastItsLimitFailsAsATransferErrorAndKeepsNothing) {
    using Delivery = TestServer::Reply::Delivery;
    const std::int64_t byDefault = HttpJob::defaultMaxBodyBytes;
    const std::string binary = "application/octet-stream";  // sent as it is; text goes out compressed
    const struct {
        std::string what;
        TestServer::Reply reply;
        std::int64_t limit;  // 0: the job keeps the default
        bool ok;
    } cases[] = {
        {"exactly the limit", {200, std::string(1000, 'a'), binary, 0}, 1000, true},
        {"a byte more, its length announced", {200, std::string(1001, 'a'), binary, 0}, 1000, false},
        {"chunks without end", {200, std::string(400, 'c'), binary, 0, Delivery::Endless}, 1000, false},
        {"megabyte chunks without end", {200, "", binary, 0, Delivery::Endless}, 0, false},
        {"more than the default, asked for", {200, std::string(byDefault + 1, 'b'), binary, 0}, 2 * byDefault, true},
    };
    // An exact-limit body passes; 1001 bytes with their length announced fail; endless 400-byte
    // chunks fail past 1000; endless chunks fail at the default; one byte over the default passes
    // when the limit is raised to twice the default.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::clearLog();
        server.on("/big", c.reply);
        auto job = fetch([&](HttpJob& j) {
            // A limit of 0 in the table leaves setMaxBodyBytes uncalled, so the job keeps
            // defaultMaxBodyBytes.
            if (c.limit) j.setMaxBodyBytes(c.limit);
            j.download(server.url("/big"));
        });
        EXPECT_EQ(job->success(), c.ok);
        if (c.ok) {
            EXPECT_EQ(job->getBytes().size(), c.reply.body.size());
            EXPECT_TRUE(responseErrors().empty());
        } else {
            // On failure nothing that arrived is kept, not even the part under the limit.
            EXPECT_TRUE(job->getBytes().empty());
            const std::int64_t limit = c.limit ? c.limit : byDefault;
            EXPECT_EQ(responseErrors(), std::vector<std::string>{"ResponseError: Response body larger than " +
                                                                 std::to_string(limit) + " bytes, status code: 200"});
        }
    }
}

TEST_F(HttpJobs, OnlyWebAddressesAreFetched) {
    testsupport::TempDir folder;
    // If the file scheme were opened, this job would never finish and fetch would fail on its
    // wait, so the pipe shows the scheme is refused before any open.
    const std::string pipe = folder.file("answer.fifo");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);  // opening it for reading would wait for a writer for good
    const std::string file = folder.file("segreto.json");
    std::ofstream(file) << R"({"segreto": true})";
    const struct {
        std::string url, scheme;
    } cases[] = {
        {"file://" + pipe, "file"},
        {"FILE://" + file, "file"},
        {"qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png", "qrc"},
        {"data:application/json,{\"segreto\":true}", "data"},
        {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/a", "ftp"},
        {file, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        platform::clearLog();
        auto job = fetch([&](HttpJob& j) { j.download(c.url); });
        EXPECT_FALSE(job->success());
        EXPECT_EQ(job->status(), 0);
        EXPECT_TRUE(job->getBytes().empty());
        EXPECT_EQ(responseErrors(),
                  std::vector<std::string>{"ResponseError: Protocol \"" + c.scheme + "\" is not allowed, status code: 0"});
    }
    // No case reached the test server, not even ftp aimed at its port.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpJobs, ABodyCutOffMidWayIsLoggedWithTheTransferError) {
    // CutOff closes the connection partway through the body; the 200 status was already received,
    // so it stays, while the partial body is thrown away.
    server.on("/cut", TestServer::Reply{200, std::string(5000, 'x'), "text/plain", 0,
                                        TestServer::Reply::Delivery::CutOff});
    auto job = fetch([&](HttpJob& j) { j.download(server.url("/cut")); });
    EXPECT_FALSE(job->success());
    EXPECT_EQ(job->status(), 200);
    EXPECT_TRUE(job->getBytes().empty());
    EXPECT_EQ(responseErrors(), std::vector<std::string>{"ResponseError: Connection closed, status code: 200"});
}

TEST_F(HttpJobs, QueryParametersArePercentEncodedAsUtf8) {
    server.on("/menu", TestServer::Reply{200, "[]"});
    auto job = fetch([&](HttpJob& j) {
        // download2 percent-encodes names and values as UTF-8 bytes: a space becomes %20, not +,
        // and &, /, ?, = and $ are escaped too.
        j.download2(server.url("/menu"), {{"q", "a b&c"}, {"città", "è"}, {"$$app_token", "x/y?z=1"}});
    });
    EXPECT_TRUE(job->success());
    auto requests = server.requestsFor("/menu");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/menu?q=a%20b%26c&citt%C3%A0=%C3%A8&%24%24app_token=x%2Fy%3Fz%3D1");
    // Letters, digits and the four marks - _ . ~ pass through unchanged.
    EXPECT_EQ(platform::encodeQueryValue("A-z_0.9~"), "A-z_0.9~");
}

TEST_F(HttpJobs, JobDoneReachesTheNamedSubAtOnceWithTheJob) {
    server.on("/a", TestServer::Reply{200, "A"});
    std::vector<std::string> seen;
    HttpJobPtr job = HttpJob::create("first", target);
    const HttpJob* sent = job.get();
    // JobDone takes one argument; both call.sender and that argument are the job that finished.
    target.sub("JobDone", 1, [&](const platform::Call& call) {
        auto done = call.arg(0).as<HttpJob>();
        EXPECT_EQ(call.sender.get(), sent);
        EXPECT_EQ(done.get(), sent);
        seen.push_back(done->jobName() + " " + done->getString());
        return platform::Value();
    });
    job->download(server.url("/a"));
    // inFlight counts requests started and not yet ended: 1 right after download and 0 once
    // JobDone has run.
    EXPECT_EQ(HttpJob::inFlight(), 1);
    job.reset();  // a job nobody holds still reports
    EXPECT_TRUE(Runtime::runUntil([&] { return !seen.empty(); }, 10000));
    EXPECT_EQ(seen, std::vector<std::string>{"first A"});
    EXPECT_EQ(HttpJob::inFlight(), 0);
}

TEST_F(HttpJobs, ACancelledJobRaisesNoJobDoneAndGivesUpItsConnectionAtOnce) {
    // As many requests as one host gets connections, their answers held by the server.
    constexpr int connectionsPerHost = 6;
    std::vector<HttpJobPtr> sent;
    std::vector<std::string> held;
    for (int i = 0; i < connectionsPerHost; ++i) {
        held.push_back("/held/" + std::to_string(i));
        server.on(held.back(), TestServer::Reply{200, "late"});
        // holdNext makes the server keep back its answer to the next request on that path until
        // release.
        server.holdNext(held.back());
    }
    server.on("/unsent", TestServer::Reply{200, "never"});
    server.on("/after", TestServer::Reply{200, "after"});
    server.on("/last", TestServer::Reply{200, "last", "text/plain", 300});  // well after the held answers
    std::vector<std::string> seen;
    target.sub("JobDone", 1, [&](const platform::Call& call) {
        seen.push_back(call.arg(0).as<HttpJob>()->jobName());
        return platform::Value();
    });
    const int before = HttpJob::inFlight();
    for (const std::string& path : held) {
        sent.push_back(HttpJob::create("sent", target));
        sent.back()->download(server.url(path));
    }
    auto allHeld = [&] {
        return std::all_of(held.begin(), held.end(), [&](const std::string& path) { return server.holding(path); });
    };
    // All six requests must have reached the server and be held before any cancel.
    ASSERT_TRUE(Runtime::runUntil(allHeld, 10000));
    auto unsent = HttpJob::create("unsent", target);
    unsent->download(server.url("/unsent"));  // goes out on the next turn: cancelled before that
    for (const HttpJobPtr& job : sent) job->cancel();
    unsent->cancel();
    // After the cancels, the count is back to its value from before the six jobs, with the
    // never-sent job included.
    EXPECT_EQ(HttpJob::inFlight(), before);

    // A new request goes out at once, while the cancelled ones' answers are still held.
    auto after = HttpJob::create("after", target);
    after->download(server.url("/after"));
    EXPECT_TRUE(Runtime::runUntil([&] { return !seen.empty(); }, 10000));
    // The held answers are still held, so "after" went out on a connection freed by cancel, not by
    // an answer.
    EXPECT_TRUE(allHeld());
    for (const std::string& path : held) server.release(path);
    auto last = HttpJob::create("last", target);
    // The 300 ms delay lets the released answers to cancelled jobs arrive first; any JobDone from
    // them would show in seen before "last".
    last->download(server.url("/last"));
    EXPECT_TRUE(Runtime::runUntil([&] { return seen.size() >= 2; }, 10000));
    EXPECT_EQ(seen, (std::vector<std::string>{"after", "last"}));
    EXPECT_TRUE(server.requestsFor("/unsent").empty());
    EXPECT_EQ(HttpJob::inFlight(), before);

    // A cancelled job downloads again.
    seen.clear();
    unsent->download(server.url("/unsent"));
    EXPECT_TRUE(Runtime::runUntil([&] { return !seen.empty(); }, 10000));
    EXPECT_EQ(unsent->getString(), "never");
}

TEST_F(HttpJobs, AJobDownloadsAgainAfterItsJobDone) {
    server.on("/one", TestServer::Reply{200, "1"});
    server.on("/two", TestServer::Reply{200, "2"});
    auto job = HttpJob::create("", target);
    std::vector<std::string> bodies;
    auto loader = [&]() -> Sub {
        job->download(server.url("/one"));
        job->setHeader("User-Agent", "CIVORA");
        co_await job->done();
        bodies.push_back(job->getString());
        // After release the next download is a request of its own, carrying none of the first
        // one's headers.
        job->release();
        job->download(server.url("/two"));
        co_await job->done();
        bodies.push_back(job->getString());
    };
    Sub running = loader();
    EXPECT_TRUE(Runtime::runUntil([&] { return running.done(); }, 10000));
    EXPECT_EQ(bodies, (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(server.requests().size(), 2u);
    // Each download is a request of its own: a header set for the first does not go with the second.
    EXPECT_EQ(server.requestsFor("/one").at(0).header("User-Agent"), "CIVORA");
    EXPECT_NE(server.requestsFor("/two").at(0).header("User-Agent"), "CIVORA");
}

TEST_F(HttpJobs, EveryDownloadGoesToTheNetwork) {
    server.on("/same", TestServer::Reply{200, "x"});
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(fetch([&](HttpJob& j) { j.download(server.url("/same")); })->success());
    auto requests = server.requestsFor("/same");
    ASSERT_EQ(requests.size(), 2u);
    // The repeated request carries Cache-Control: no-cache, so it is not answered from a cache.
    EXPECT_EQ(requests[1].header("Cache-Control"), "no-cache");
}

TEST_F(HttpJobs, BodiesInANamedCharacterSetAndAsPictures) {
    server.on("/latin1", TestServer::Reply{200, "citt\xE0", "text/plain"});
    auto latin = fetch([&](HttpJob& j) { j.download(server.url("/latin1")); });
    // getString2 turns the body from the named character set into UTF-8 text; an unknown set name
    // throws.
    EXPECT_EQ(latin->getString2("ISO-8859-1"), "città");
    EXPECT_THROW(latin->getString2("no-such-set"), platform::Error);

    server.on("/utf8", TestServer::Reply{200, "citt\xC3\xA0", "text/plain"});
    auto utf8 = fetch([&](HttpJob& j) { j.download(server.url("/utf8")); });
    EXPECT_EQ(utf8->getString2("UTF8"), "città");

    auto png = fetch([&](HttpJob& j) { j.download(server.url("/picture.png")); });
    platform::Bitmap picture = png->getBitmap();
    EXPECT_EQ(picture.width(), 40);
    EXPECT_EQ(picture.height(), 20);

    // A body that is not a picture fails with the same message as loading a bad picture file.
    try {
        latin->getBitmap();
        ADD_FAILURE() << "a text became a picture";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Error loading image.");
    }
}

