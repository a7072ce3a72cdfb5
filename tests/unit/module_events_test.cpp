// Events delivered to modules by name: waiting subs first (with sender before
// without, one wait served, a newer wait replacing an older one), else the
// named sub, else dropped; at once or on a later turn as the table says.

#include <gtest/gtest.h>

#include "platform/loop.h"
#include "platform/module.h"
#include "platform/runtime.h"
#include "platform/sub.h"

using platform::Call;
using platform::Module;
using platform::ObjectPtr;
using platform::Runtime;
using platform::Sub;
using platform::Value;

namespace {

// A sender the tests can tell apart.
struct Sender : platform::Object {};

// Records which subs ran, with their first argument.
struct Recorder {
    // Each entry is "who:firstArgument", with "-" when the sub got no arguments.
    std::vector<std::string> calls;
    void note(const std::string& who, const std::vector<Value>& args) {
        calls.push_back(who + ":" + (args.empty() ? std::string("-") : args[0].toText()));
    }
};

// This coroutine suspends at waitFor until the module delivers the named event. It waits from a
// non-null sender only, or from any sender when the sender is null. The event's arguments are then
// recorded, and the Sub reports done().
Sub waitOnce(Module& m, std::string event, ObjectPtr sender, Recorder& r, std::string who) {
    std::vector<Value> args = co_await m.waitFor(event, sender);
    r.note(who, args);
}

}  // namespace

// Sub names match without regard to case, and raise returns the sub's own result. An event with no
// matching sub returns an empty Value. hasSub with an argument count only matches the registered
// count, while hasSub without a count matches the name alone.
TEST(ModuleEvents, NamedSubIgnoresCaseAndReturnsItsResult) {
    Module m("main");
    Recorder r;
    m.sub("clv_ItemClick", 2, [&](const Call& c) {
        r.note("sub", c.args);
        EXPECT_TRUE(c.arg(5).isNull());  // beyond the given arguments
        return Value("answer");
    });
    EXPECT_EQ(m.raise("CLV_itemclick", nullptr, {3, "v"}), Value("answer"));
    EXPECT_EQ(m.raise("clv_other", nullptr, {1}), Value());  // no such sub: dropped
    EXPECT_EQ(r.calls, std::vector<std::string>{"sub:3"});

    EXPECT_TRUE(m.hasSub("clv_itemclick", 2));
    EXPECT_FALSE(m.hasSub("clv_itemclick", 1));
    EXPECT_TRUE(m.hasSub("CLV_ITEMCLICK"));
    EXPECT_FALSE(m.hasSub("clv_reachend"));
}

// The wait is registered as "JobDone" and still catches "jobdone", so waits also ignore case.
// While a wait takes the event, raise returns an empty Value and the named sub is not called. A
// wait is used up by one event, so the next raise reaches the named sub.
TEST(ModuleEvents, AWaitingSubTakesTheEventInsteadOfTheNamedSub) {
    Module m("main");
    Recorder r;
    m.sub("jobdone", 1, [&](const Call& c) {
        r.note("named", c.args);
        return Value();
    });
    auto job = std::make_shared<Sender>();
    Sub waiting = waitOnce(m, "JobDone", job, r, "wait");
    EXPECT_EQ(m.raise("jobdone", job, {1}), Value());
    EXPECT_TRUE(waiting.done());
    m.raise("jobdone", job, {2});  // the wait was used up
    EXPECT_EQ(r.calls, (std::vector<std::string>{"wait:1", "named:2"}));
}

// The sender-specific wait is registered second but still wins for events from a. Only one wait is
// resumed per event. The sender-less wait stays pending for b's event.
TEST(ModuleEvents, WaitsNamingTheSenderComeFirstAndOneWaitIsServedPerEvent) {
    Module m("main");
    Recorder r;
    auto a = std::make_shared<Sender>();
    auto b = std::make_shared<Sender>();
    Sub any = waitOnce(m, "result", nullptr, r, "any");
    Sub fromA = waitOnce(m, "result", a, r, "fromA");

    m.raise("result", a, {1});  // both waits match: the one naming a wins, alone
    EXPECT_EQ(r.calls, std::vector<std::string>{"fromA:1"});
    m.raise("result", b, {2});  // only the wait without a sender matches
    EXPECT_EQ(r.calls, (std::vector<std::string>{"fromA:1", "any:2"}));
    m.raise("result", a, {3});  // nobody waits any more, no sub: dropped
    EXPECT_EQ(r.calls.size(), 2u);
}

// A wait for a different sender does not match. The event falls through to the named sub, and the
// wait stays suspended.
TEST(ModuleEvents, AWaitForAnotherSenderLetsTheEventGoToTheNamedSub) {
    Module m("main");
    Recorder r;
    m.sub("msg_click", 1, [&](const Call& c) {
        r.note("named", c.args);
        return Value();
    });
    auto mine = std::make_shared<Sender>();
    Sub waiting = waitOnce(m, "msg_click", mine, r, "wait");
    m.raise("msg_click", std::make_shared<Sender>(), {"Sì"});
    EXPECT_FALSE(waiting.done());
    EXPECT_EQ(r.calls, std::vector<std::string>{"named:Sì"});
}

// Registering a second wait for the same event and sender replaces the first, and the replaced one
// never resumes. The second raise finds no wait and no sub, so it is dropped. Waits without a
// sender are replaced in the same way.
TEST(ModuleEvents, ANewerWaitForTheSameEventAndSenderReplacesTheOlder) {
    Module m("main");
    Recorder r;
    auto job = std::make_shared<Sender>();
    Sub first = waitOnce(m, "jobdone", job, r, "first");
    Sub second = waitOnce(m, "jobdone", job, r, "second");
    Sub firstAny = waitOnce(m, "complete", nullptr, r, "firstAny");
    Sub secondAny = waitOnce(m, "complete", nullptr, r, "secondAny");

    m.raise("jobdone", job, {1});
    m.raise("jobdone", job, {2});  // the replaced wait does not come back
    m.raise("complete", nullptr, {3});
    m.raise("complete", nullptr, {4});
    EXPECT_EQ(r.calls, (std::vector<std::string>{"second:1", "secondAny:3"}));
    EXPECT_FALSE(first.done());
    EXPECT_FALSE(firstAny.done());
}

// raiseLater and callSubDelayed each queue one call and run nothing now. processEvents(0) then
// runs the queued calls in the order they were queued, and the queue returns to its earlier size.
TEST(ModuleEvents, RaiseLaterDeliversOnALaterTurnInOrder) {
    Module m("main");
    Recorder r;
    m.sub("btn_click", 1, [&](const Call& c) {
        r.note("click", c.args);
        return Value();
    });
    // Calls an earlier test left pending for later do not count.
    const int pending = platform::pendingCalls();
    m.raiseLater("btn_click", nullptr, {1});
    m.callSubDelayed("btn_click", {2});
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(platform::pendingCalls(), pending + 2);
    Runtime::processEvents(0);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"click:1", "click:2"}));
    EXPECT_EQ(platform::pendingCalls(), pending);
}

// The module is destroyed while its event is still queued. When the queue runs, that call is
// discarded and the sub is never invoked.
TEST(ModuleEvents, AQueuedEventForAModuleThatIsGoneIsDropped) {
    Recorder r;
    auto m = std::make_shared<Module>("page");
    m->sub("home_barbuttonclick", 1, [&](const Call& c) {
        r.note("bar", c.args);
        return Value();
    });
    m->raiseLater("home_barbuttonclick", nullptr, {"left"});
    m.reset();
    Runtime::processEvents(0);
    EXPECT_TRUE(r.calls.empty());
}

// deliveryOf ignores case ("click" and "Click" are both Later), and names missing from the table,
// like "somethingnew", are AtOnce. raiseEvent joins prefix and event name. A Later event returns
// an empty Value at once and runs on the next processEvents. An AtOnce event runs immediately and
// returns the sub's result.
TEST(ModuleEvents, TheDeliveryTableDecidesAtOnceOrLater) {
    using platform::Delivery;
    using platform::deliveryOf;
    const char* later[] = {"click", "Click", "barbuttonclick", "textchanged", "result", "active",
                           "remotenotification", "reachend", "visiblerangechanged"};
    const char* atOnce[] = {"overrideurl", "jobdone", "ItemClick", "scrollchanged", "resize", "background",
                            "start", "fcmconnected", "infowindowclick", "markerclick", "selectedchanged",
                            "somethingnew"};
    for (const char* e : later) EXPECT_EQ(deliveryOf(e), Delivery::Later) << e;
    for (const char* e : atOnce) EXPECT_EQ(deliveryOf(e), Delivery::AtOnce) << e;

    Module m("main");
    Recorder r;
    for (const char* name : {"Msg_click", "web_overrideurl", "msgbox_result"})
        m.sub(name, 1, [&, name = std::string(name)](const Call& c) {
            r.note(name, c.args);
            return Value(true);
        });
    EXPECT_EQ(platform::raiseEvent(m, "msg", "click", nullptr, {"OK"}), Value());
    EXPECT_EQ(platform::raiseEvent(m, "msgbox", "result", nullptr, {1}), Value());
    EXPECT_EQ(platform::raiseEvent(m, "web", "OverrideUrl", nullptr, {"http://x/"}), Value(true));
    EXPECT_EQ(r.calls, std::vector<std::string>{"web_overrideurl:http://x/"});
    Runtime::processEvents(0);
    // The queued subs ran in raise order, "msg" before "msgbox", after the AtOnce one that had
    // already run.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"web_overrideurl:http://x/", "Msg_click:OK", "msgbox_result:1"}));
}

// An empty prefix gives the event name alone, with no underscore.
TEST(ModuleEvents, EventNamesJoinPrefixAndEvent) {
    EXPECT_EQ(platform::eventName("clv", "ItemClick"), "clv_ItemClick");
    EXPECT_EQ(platform::eventName("", "jobdone"), "jobdone");
}

// bindGlobal matches the layout name without regard to case and passes the object to the
// registered setter. For an unregistered name it returns false. Names are kept lower-cased.
TEST(ModuleGlobals, LayoutNamesBindToRegisteredGlobals) {
    Module m("main");
    ObjectPtr bound;
    m.global("lstMenu", [&](ObjectPtr o) { bound = std::move(o); });
    auto view = std::make_shared<Sender>();
    EXPECT_TRUE(m.bindGlobal("LSTMENU", view));
    EXPECT_FALSE(m.bindGlobal("other", view));
    EXPECT_EQ(bound, view);
    EXPECT_EQ(m.globalNames(), std::vector<std::string>{"lstmenu"});
}
