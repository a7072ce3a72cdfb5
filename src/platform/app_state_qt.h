#pragma once
// Private to the runtime: what launch shares with the application services,
// the main module that receives the lifecycle events and the window that
// shows notification banners. Launch sets both.

#include <memory>

#include "module.h"

class QWidget;

namespace platform::app_state {

void setMainModule(const std::shared_ptr<Module>& main);
std::shared_ptr<Module> mainModule();  // null before launch

void setWindow(QWidget* window);
QWidget* window();  // null before launch or after the window is gone

}  // namespace platform::app_state
