/*
 * Implements delivery of events by name to a module's subs, coroutine waits and layout globals.
 * Subs and globals are kept under lower-cased names. raise tries a pending wait first (added by
 * EventWait::await_suspend and served in serveWait), then the named sub. raiseLater posts the same
 * call to the main loop. raiseEvent picks between the two through deliveryOf.
 */
#include "module.h"

#include <algorithm>

#include "error.h"
#include "loop.h"

namespace platform {

namespace {

// Folds ASCII letters only; every other byte, including UTF-8 sequences, stays as it is, so names
// differing only in non-ASCII case stay distinct.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

const Value& Call::arg(std::size_t i) const {
    // A function-local static keeps the returned reference valid for any out-of-range index.
    static const Value none;
    return i < args.size() ? args[i] : none;
}

// ---- waits ----

EventWait::EventWait(Module& module, std::string name, ObjectPtr sender)
    : module_(module), name_(lowerCase(name)), sender_(std::move(sender)), result_(std::make_shared<Slot>()) {}

void EventWait::await_suspend(std::coroutine_handle<> handle) {
    // The slot is shared so that the stored Wait can fill it and await_resume can still read it
    // after resumption.
    module_.addWait(Module::Wait{name_, sender_, handle, result_});
}

// ---- modules ----

Module::Module(std::string name) : name_(std::move(name)) {}

// Subs still waiting on a module that goes away are never resumed.
Module::~Module() = default;

std::string Module::toText() const { return "(Module) " + name_; }

void Module::sub(std::string name, int params, Handler handler) {
    subs_[lowerCase(name)] = SubEntry{params, std::move(handler)};
}

bool Module::hasSub(std::string_view name, int params) const {
    auto it = subs_.find(lowerCase(name));
    return it != subs_.end() && it->second.params == params;
}

bool Module::hasSub(std::string_view name) const { return subs_.count(lowerCase(name)) > 0; }

Value Module::raise(std::string_view fullName, ObjectPtr sender, std::vector<Value> args) {
    std::string name = lowerCase(fullName);
    // A served wait takes the event even when a sub of the same name exists; that sub does not run
    // and null is returned.
    if (serveWait(name, sender, args)) return {};
    auto it = subs_.find(name);
    if (it == subs_.end()) return {};
    // Copy the handler: the sub may replace itself while it runs.
    Handler handler = it->second.handler;
    return handler(Call{std::move(sender), std::move(args)});
}

void Module::raiseLater(std::string_view fullName, ObjectPtr sender, std::vector<Value> args) {
    // A module owned by a shared_ptr is not kept alive by a queued event; a
    // module with a static lifetime is called directly.
    std::weak_ptr<Module> weak = weak_from_this();
    // raw is set only when no shared_ptr owns the module; a shared module that is gone by the time
    // the post runs leaves both null, so the event is dropped.
    Module* raw = weak.expired() ? this : nullptr;
    post([weak, raw, name = std::string(fullName), sender = std::move(sender), args = std::move(args)]() mutable {
        std::shared_ptr<Module> owner = weak.lock();
        Module* target = owner ? owner.get() : raw;
        if (target) target->raise(name, std::move(sender), std::move(args));
    });
}

void Module::addWait(Wait wait) {
    // A newer wait for the same event and sender takes the place of the older one;
    // the sub that made the older wait is never resumed.
    auto same = std::find_if(waits_.begin(), waits_.end(), [&](const Wait& w) {
        return w.name == wait.name && w.sender.get() == wait.sender.get();
    });
    if (same != waits_.end()) waits_.erase(same);
    waits_.push_back(std::move(wait));
}

bool Module::serveWait(const std::string& lowerName, const ObjectPtr& sender, std::vector<Value>& args) {
    auto it = waits_.end();
    // Example: with waits ("done", job) and ("done", none), an event from job serves the first,
    // one from another sender serves the second; a null sender skips straight to the second
    // search.
    if (sender)
        it = std::find_if(waits_.begin(), waits_.end(),
                          [&](const Wait& w) { return w.name == lowerName && w.sender.get() == sender.get(); });
    if (it == waits_.end())
        it = std::find_if(waits_.begin(), waits_.end(),
                          [&](const Wait& w) { return w.name == lowerName && !w.sender; });
    if (it == waits_.end()) return false;
    // The wait is moved out and erased before resuming, since the resumed coroutine may add waits
    // or raise events that reshape waits_ and invalidate the iterator.
    Wait wait = std::move(*it);
    waits_.erase(it);
    wait.slot->args = std::move(args);
    wait.handle.resume();
    return true;
}

// ---- layout globals ----

void Module::global(std::string name, GlobalSetter setter) { globals_[lowerCase(name)] = std::move(setter); }

bool Module::bindGlobal(std::string_view name, const ObjectPtr& object) {
    auto it = globals_.find(lowerCase(name));
    if (it == globals_.end()) return false;
    it->second(object);
    return true;
}

std::vector<std::string> Module::globalNames() const {
    std::vector<std::string> names;
    names.reserve(globals_.size());
    // Names come out in the map's sorted order, lower-cased.
    for (const auto& entry : globals_) names.push_back(entry.first);
    return names;
}

// ---- events ----

std::string eventName(std::string_view prefix, std::string_view event) {
    // Example: prefix "btn" and event "Click" give "btn_Click"; case is kept here and folded later
    // by raise.
    if (prefix.empty()) return std::string(event);
    std::string name(prefix);
    name += '_';
    name += event;
    return name;
}

Value raiseEvent(Module& module, std::string_view prefix, std::string_view event, ObjectPtr sender,
                 std::vector<Value> args) {
    std::string name = eventName(prefix, event);
    if (deliveryOf(event) == Delivery::AtOnce) return module.raise(name, std::move(sender), std::move(args));
    // A later delivery has no result yet, so null is returned.
    module.raiseLater(name, std::move(sender), std::move(args));
    return {};
}

}  // namespace platform
