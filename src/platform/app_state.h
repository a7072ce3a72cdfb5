#pragma once
// Private to the runtime: the main module given to launch, which receives the
// lifecycle and remote-notification events of the application services.

#include <memory>

#include "module.h"

namespace platform::app_state {

void setMainModule(const std::shared_ptr<Module>& main);
std::shared_ptr<Module> mainModule();  // null before launch and once the module is gone

}  // namespace platform::app_state
