#pragma once
// A module of which the application has one instance, made on its first
// request (the static modules). A harnessed run starts a fresh application:
// reset() drops the instance. A module derives from SingleInstance<itself>
// and makes it a friend, so that only this makes instances.

#include <memory>

namespace platform {

template <class Derived>
class SingleInstance {
public:
    static std::shared_ptr<Derived> instance() {
        auto& current = slot();
        if (!current) current = std::shared_ptr<Derived>(new Derived());
        return current;
    }
    static void reset() { slot().reset(); }

private:
    static std::shared_ptr<Derived>& slot() {
        static std::shared_ptr<Derived> theInstance;
        return theInstance;
    }
};

}  // namespace platform
