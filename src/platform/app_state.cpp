#include "app_state.h"

namespace platform::app_state {

namespace {
std::shared_ptr<Module>& mainSlot() {
    static std::shared_ptr<Module> main;
    return main;
}
}  // namespace

void setMainModule(const std::shared_ptr<Module>& main) { mainSlot() = main; }
std::shared_ptr<Module> mainModule() { return mainSlot(); }

}  // namespace platform::app_state
