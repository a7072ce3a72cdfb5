#pragma once
// Modules and events by name. A module registers its subs under their names
// (lookup ignores case). An event delivered to a module goes to a waiting sub
// first (waits naming the sender before those that don't; one wait served; a
// newer wait for the same event and sender replaces the older), else to the
// sub of that name, else it is dropped.

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "value.h"

namespace platform {

// What a sub receives: the object that raised the event and the arguments.
struct Call {
    ObjectPtr sender;
    std::vector<Value> args;
    const Value& arg(std::size_t i) const;  // null beyond the given arguments
};

class Module;

// Awaitable returned by Module::waitFor; resumes with the event's arguments.
class EventWait {
public:
    EventWait(Module& module, std::string name, ObjectPtr sender);
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    std::vector<Value> await_resume() { return std::move(result_->args); }

private:
    struct Slot {
        std::vector<Value> args;
    };
    Module& module_;
    std::string name_;
    ObjectPtr sender_;
    std::shared_ptr<Slot> result_;
    friend class Module;
};

class Module : public Object, public std::enable_shared_from_this<Module> {
public:
    using Handler = std::function<Value(const Call&)>;

    explicit Module(std::string name);
    ~Module() override;
    const std::string& moduleName() const { return name_; }
    std::string toText() const override;

    // Registers a sub; `params` is its number of parameters.
    void sub(std::string name, int params, Handler handler);
    bool hasSub(std::string_view name, int params) const;
    bool hasSub(std::string_view name) const;

    // Delivers an event at once: a waiting sub, else the named sub, else dropped.
    // Returns the sub's result (null when none ran or it returned nothing).
    Value raise(std::string_view fullName, ObjectPtr sender = nullptr, std::vector<Value> args = {});
    // The same, on a later turn of the main loop.
    void raiseLater(std::string_view fullName, ObjectPtr sender = nullptr, std::vector<Value> args = {});
    // callSub / callSubDelayed as the list view and search box use them.
    Value callSub(std::string_view name, std::vector<Value> args = {}, ObjectPtr sender = nullptr) {
        return raise(name, std::move(sender), std::move(args));
    }
    void callSubDelayed(std::string_view name, std::vector<Value> args = {}, ObjectPtr sender = nullptr) {
        raiseLater(name, std::move(sender), std::move(args));
    }

    // co_await module.waitFor("jobdone", job): resumes with the event's arguments.
    // A null sender waits for the event from any sender.
    EventWait waitFor(std::string fullName, ObjectPtr sender = nullptr) {
        return EventWait(*this, std::move(fullName), std::move(sender));
    }

    // Layout binding: a view (or custom view object) whose layout name matches
    // a registered global is handed to its setter when a layout is loaded.
    using GlobalSetter = std::function<void(ObjectPtr)>;
    void global(std::string name, GlobalSetter setter);
    bool bindGlobal(std::string_view name, const ObjectPtr& object);
    std::vector<std::string> globalNames() const;

private:
    struct Wait {
        std::string name;  // lower case
        ObjectPtr sender;
        std::coroutine_handle<> handle;
        std::shared_ptr<EventWait::Slot> slot;
    };
    struct SubEntry {
        int params;
        Handler handler;
    };
    void addWait(Wait wait);
    bool serveWait(const std::string& lowerName, const ObjectPtr& sender, std::vector<Value>& args);

    std::string name_;
    std::map<std::string, SubEntry> subs_;  // lower-case names
    std::vector<Wait> waits_;
    std::map<std::string, GlobalSetter> globals_;  // lower-case names
    friend class EventWait;
};

// The full name of an event: prefix + "_" + event, or the event alone without a prefix.
std::string eventName(std::string_view prefix, std::string_view event);

// How an event of a given kind reaches its module: the one table that decides.
enum class Delivery { AtOnce, Later };
Delivery deliveryOf(std::string_view event);
// Raises `event` on `module` under `prefix`, at once or later as the table says.
Value raiseEvent(Module& module, std::string_view prefix, std::string_view event, ObjectPtr sender,
                 std::vector<Value> args = {});

}  // namespace platform
