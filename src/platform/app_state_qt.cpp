/*
 * Holds the main module and the window that launch sets, as function-local statics; the module is
 * owned here, while the window is tracked by a QPointer and reads null once deleted.
 */
#include "app_state_qt.h"

#include <QPointer>
#include <QWidget>

namespace platform::app_state {

namespace {
std::shared_ptr<Module>& mainSlot() {
    static std::shared_ptr<Module> main;
    return main;
}
QPointer<QWidget>& windowSlot() {
    static QPointer<QWidget> window;
    return window;
}
}  // namespace

void setMainModule(const std::shared_ptr<Module>& main) { mainSlot() = main; }
std::shared_ptr<Module> mainModule() { return mainSlot(); }

void setWindow(QWidget* window) { windowSlot() = window; }
QWidget* window() { return windowSlot().data(); }

}  // namespace platform::app_state
