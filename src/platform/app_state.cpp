#include "app_state.h"

namespace platform::app_state {

namespace {
// Not an owner: whoever launched the module keeps it (a static one lives to the end).
std::weak_ptr<Module>& mainSlot() {
    static std::weak_ptr<Module> main;
    return main;
}
}  // namespace

void setMainModule(const std::shared_ptr<Module>& main) { mainSlot() = main; }
std::shared_ptr<Module> mainModule() { return mainSlot().lock(); }

}  // namespace platform::app_state
