// Subs that wait: eager start, later-turn resumption, errors reaching the
// guard around the co_await, and subs that nobody holds.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/error.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/module.h"
#include "platform/runtime.h"
#include "platform/sub.h"

using platform::Error;
using platform::Module;
using platform::Runtime;
using platform::Sub;
using platform::Value;
using platform::ValueSub;

namespace {

// Passed by value to a sub, it lives in the sub's frame and counts the frame's
// destruction (a moved-from probe counts nothing).
struct FrameProbe {
    explicit FrameProbe(int* counter) : destroyed(counter) {}
    // Passing FrameProbe(&destroyed) by value moves the temporary into the frame; clearing the
    // source's pointer keeps the temporary's own destruction from being counted as well.
    FrameProbe(FrameProbe&& other) noexcept : destroyed(std::exchange(other.destroyed, nullptr)) {}
    ~FrameProbe() {
        if (destroyed) ++*destroyed;
    }
    int* destroyed;
};

// std::find compares whole strings, so text must equal an entire log line, not just part of one.
bool logHas(const std::string& text) {
    auto lines = platform::logLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

Sub stepsAroundAWait(std::vector<std::string>& steps, Module& m) {
    steps.push_back("before");
    // The test below resumes this wait with raise("GO"), so it expects event names to match
    // regardless of case.
    co_await m.waitFor("go");
    steps.push_back("after");
}

// This sub never suspends, yet its awaiter still gets the value only on a later turn of the loop.
ValueSub answerAtOnce(int n) { co_return n * 2; }

ValueSub answerAfterSleep(int n) {
    co_await platform::sleep(0);
    co_return n + 1;
}

ValueSub failAtOnce() {
    throw Error("early failure");
    // The co_return is never reached, but it makes this function a coroutine rather than a plain
    // function.
    co_return Value();
}

ValueSub failAfterWait(Module& m) {
    co_await m.waitFor("go");
    throw Error("late failure");
    co_return Value();
}

// The unnamed probe does nothing but live in the frame, so the test can see when the frame is
// destroyed.
Sub failAfterSleepWithProbe(FrameProbe) {
    co_await platform::sleep(0);
    throw Error("nobody guards me");
}

}  // namespace

TEST(Subs, StartEagerlyAndRunToTheirFirstWait) {
    Module m("main");
    std::vector<std::string> steps;
    // The sub runs eagerly inside the call up to its first co_await, so "before" is already
    // recorded when the call returns.
    Sub sub = stepsAroundAWait(steps, m);
    EXPECT_EQ(steps, std::vector<std::string>{"before"});
    EXPECT_FALSE(sub.done());
    m.raise("GO");
    // raise resumes the waiting sub before it returns, so "after" is recorded and the sub is done
    // without any loop turn.
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(sub.done());
}

TEST(Subs, CompleteComesOnALaterTurnEvenWhenTheSubNeverWaited) {
    std::vector<std::string> order;
    auto caller = [&]() -> Sub {
        Value quick = co_await answerAtOnce(21);
        order.push_back("quick " + quick.toText());
        Value slow = co_await answerAfterSleep(1);
        order.push_back("slow " + slow.toText());
    };
    Sub running = caller();
    // "caller returned" comes first although answerAtOnce finishes at once: awaiting a completed
    // sub still suspends the caller until a later turn.
    order.push_back("caller returned");
    // runUntil drives the loop until running is done; true means it finished within the limit.
    EXPECT_TRUE(Runtime::runUntil([&] { return running.done(); }, 2000));
    EXPECT_EQ(order, (std::vector<std::string>{"caller returned", "quick 42", "slow 2"}));
}

TEST(Subs, SleepZeroLetsWorkPostedEarlierRunFirst) {
    std::vector<std::string> order;
    auto sleeper = [&]() -> Sub {
        // The call is posted before the sleep(0) starts, so it is queued ahead of the resumption.
        platform::post([&] { order.push_back("posted"); });
        co_await platform::sleep(0);
        order.push_back("resumed");
        co_await platform::sleep(30);
        order.push_back("after 30 ms");
    };
    Sub running = sleeper();
    platform::postDelayed(10, [&] { order.push_back("10 ms timer"); });
    // Nothing has run yet: the sleeper stopped at sleep(0), and neither posted call nor timer runs
    // until the loop turns.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(Runtime::runUntil([&] { return running.done(); }, 2000));
    // The 10 ms timer was set while the sleeper was still waiting on sleep(0), so it fires before
    // sleep(30) can end.
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "resumed", "10 ms timer", "after 30 ms"}));
}

TEST(Subs, AnErrorBeforeTheFirstWaitReachesTheCallersGuard) {
    std::string caught;
    try {
        ValueSub s = failAtOnce();
        // Reaching this line would mean the error did not leave the call itself.
        ADD_FAILURE() << "the call returned";
    } catch (const Error& e) {
        caught = e.what();
    }
    EXPECT_EQ(caught, "early failure");

    // The same inside a sub: the guard around the call takes it.
    auto guarded = [&]() -> Sub {
        try {
            co_await failAtOnce();
        } catch (const Error& e) {
            caught = std::string("in sub: ") + e.what();
        }
    };
    Sub running = guarded();
    // caught is already set when guarded() returns, because failAtOnce throws during the eager
    // start of the co_await inside guarded.
    EXPECT_EQ(caught, "in sub: early failure");
    EXPECT_TRUE(Runtime::runUntil([&] { return running.done(); }, 1000));
}

TEST(Subs, AnErrorAfterAWaitReachesTheGuardAroundTheAwaitingCoAwait) {
    Module m("main");
    std::string caught;
    auto guarded = [&]() -> Sub {
        try {
            co_await failAfterWait(m);
        } catch (const Error& e) {
            caught = e.what();
        }
    };
    Sub running = guarded();
    // raise resumes failAfterWait, which throws; the guard in guarded receives the error, and
    // runUntil lets it finish.
    m.raise("go");
    EXPECT_TRUE(Runtime::runUntil([&] { return running.done(); }, 1000));
    EXPECT_EQ(caught, "late failure");
}

TEST(Subs, AnErrorInAnUnguardedSubGoesUpToItsCallersGuard) {
    Module m("main");
    std::string caught;
    auto middle = [&]() -> Sub {
        // The error passes straight through middle, so the line after this co_await never runs.
        co_await failAfterWait(m);  // no guard here
        ADD_FAILURE() << "went on after the error";
    };
    auto outer = [&]() -> Sub {
        try {
            co_await middle();
        } catch (const Error& e) {
            caught = e.what();
        }
    };
    Sub running = outer();
    m.raise("go");
    EXPECT_TRUE(Runtime::runUntil([&] { return running.done(); }, 1000));
    EXPECT_EQ(caught, "late failure");
}

TEST(Subs, AnErrorEscapingADetachedSubIsLoggedAndItsFrameFreed) {
    platform::clearLog();
    int destroyed = 0;
    // The returned Sub is discarded, yet the sub goes on running on its own.
    failAfterSleepWithProbe(FrameProbe(&destroyed));  // nobody keeps the sub
    // The frame is still alive while the sub waits in sleep(0).
    EXPECT_EQ(destroyed, 0);
    Runtime::processEvents(20);
    // Once the sleep ends, the error escapes with no awaiter: it is logged, and the frame is
    // destroyed exactly once.
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(logHas("nobody guards me"));
}

TEST(Subs, AnErrorOfAHeldSubWaitsForItsAwaiter) {
    Module m("main");
    platform::clearLog();
    std::string caught;
    auto holder = [&]() -> Sub {
        // The child starts eagerly and stops at its waitFor; it fails during raise while holder is
        // still asleep.
        ValueSub child = failAfterWait(m);
        co_await platform::sleep(10);  // the child fails meanwhile
        try {
            co_await child;
        } catch (const Error& e) {
            caught = e.what();
        }
    };
    Sub running = holder();
    m.raise("go");
    EXPECT_TRUE(Runtime::runUntil([&] { return running.done(); }, 1000));
    EXPECT_EQ(caught, "late failure");
    // The error was delivered to the awaiter, so it is not logged.
    EXPECT_FALSE(logHas("late failure"));
}

TEST(Subs, AnUnobservedErrorOfAHeldSubIsLoggedWhenTheSubIsDropped) {
    Module m("main");
    platform::clearLog();
    {
        ValueSub child = failAfterWait(m);
        m.raise("go");
        // The child has failed and nobody awaited it; the log entry comes when its holder goes out
        // of scope below.
        EXPECT_TRUE(child.done());
    }
    EXPECT_TRUE(logHas("late failure"));
}

TEST(Subs, DetachedSubsThatFinishFreeTheirFrames) {
    Module m("main");
    int destroyed = 0;
    auto waiter = [&m](FrameProbe, std::string event) -> Sub { co_await m.waitFor(event); };
    // A detached sub waiting on "a": its frame is freed only when it finishes.
    waiter(FrameProbe(&destroyed), "a");
    {
        // Dropping the handle of an unfinished sub does not free its frame; the sub goes on as if
        // detached.
        Sub held = waiter(FrameProbe(&destroyed), "b");  // dropped before it ends
    }
    EXPECT_EQ(destroyed, 0);
    m.raise("a");
    m.raise("b");
    // Each of the two subs frees its own frame as it finishes on its event.
    EXPECT_EQ(destroyed, 2);
    {
        Sub kept = waiter(FrameProbe(&destroyed), "c");
        m.raise("c");
        EXPECT_TRUE(kept.done());
        // A finished sub whose handle is still held keeps its frame until the handle is destroyed.
        EXPECT_EQ(destroyed, 2);  // the holder frees it
    }
    EXPECT_EQ(destroyed, 3);
}

TEST(Loop, ErrorsEscapingAPostedCallAreLoggedAndTheLoopGoesOn) {
    platform::clearLog();
    bool later = false;
    platform::post([] { throw Error("posted failure"); });
    platform::post([&] { later = true; });
    // processEvents runs both queued calls: the first one's error is logged, and the second still
    // runs.
    Runtime::processEvents(0);
    EXPECT_TRUE(later);
    EXPECT_TRUE(logHas("posted failure"));

    // runGuarded also catches std::runtime_error, not only platform::Error, and logs its message.
    platform::runGuarded([] { throw std::runtime_error("guarded failure"); });
    EXPECT_TRUE(logHas("guarded failure"));
}
