#pragma once
// Private to the runtime: the main module given to launch, which receives the
// lifecycle and remote-notification events of the application services, and
// what the application services keep between two runs in one process.

#include <memory>

#include "module.h"

namespace platform::app_state {

void setMainModule(const std::shared_ptr<Module>& main);
std::shared_ptr<Module> mainModule();  // null before launch and once the module is gone

// Forgets the addresses opened and the notifications scheduled (their timers stopped).
void clearRecords();
// Forgets the notification registration and removes the banner (the application services).
void endServices();
// Takes the key controller out of the window and forgets the main module (the launch).
void endLaunch();

}  // namespace platform::app_state
