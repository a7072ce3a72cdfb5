#pragma once
// SampleApp: a small main module for the runtime's screen tests. At start it
// builds a drawer (the side menu of the layout laymenu) around a navigation
// controller whose home page holds one view of every kind; every event it
// receives is recorded.

#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/hud.h"
#include "platform/module.h"
#include "platform/page.h"
#include "platform/view.h"
#include "shell/customlistview.h"

namespace sample {

class SampleApp : public platform::Module {
public:
    SampleApp();

    // "name(arg, arg)" for every event received, in order.
    std::vector<std::string> events;
    // The events received under one name (lower case), with their arguments as text.
    std::vector<std::string> eventsNamed(const std::string& name) const;

    platform::NavigationControllerPtr navigation;
    platform::SideMenuControllerPtr drawer;
    platform::PagePtr home;
    platform::PagePtr left;
    civora::customlistviewPtr lstmenu;  // bound by laymenu: Home (1), Comune di Orvenzo (50, then 30)
    platform::LabelPtr lblversion;
    civora::customlistviewPtr clv;  // bound when a test loads layclv
    platform::PanelPtr panel;       // prefix "pnl", with a label child without a prefix
    platform::LabelPtr label;       // inside `panel`
    platform::ButtonPtr button;     // prefix "btn"
    platform::ImageViewPtr image;
    platform::ScrollViewPtr scroll;  // prefix "scr"
    platform::TextFieldPtr field;    // prefix "fld"
    platform::TableViewPtr table;    // prefix "tbl"
    platform::HudPtr hud = std::make_shared<platform::Hud>();

private:
    void start();
    void record(const std::string& name, const platform::Call& call);
};

// Launches a SampleApp in this process (offscreen) and waits until it is idle.
std::shared_ptr<SampleApp> launchSample(int width = 375, int height = 667);

// The bytes of a fixture file in tests/data/screen/.
std::string fixture(const std::string& name);

}  // namespace sample
