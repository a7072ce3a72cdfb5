#pragma once
// Private to the runtime: a reference to the module that receives an
// object's events. A module owned by a shared_ptr is held weakly (a gone
// module receives nothing); any other module by its address.

#include "module.h"

namespace platform {

struct ModuleRef {
    ModuleRef() = default;
    explicit ModuleRef(Module* module)
        : raw(module), weak(module ? module->weak_from_this() : std::weak_ptr<Module>()),
          shared(module && !weak.expired()) {}
    Module* get() const {
        if (shared) return weak.expired() ? nullptr : raw;
        return raw;
    }

    Module* raw = nullptr;
    std::weak_ptr<Module> weak;
    bool shared = false;
};

}  // namespace platform
