#pragma once
// Views of the application's own classes inside layouts (the list view, the
// search box). The layout loader creates one through the class registry, calls
// initialize(callback module, event name), then designerCreateView(base panel,
// the layout's label for it, custom properties), and binds the base panel's
// events to the object under the prefix "base" (so its `base_resize` sub runs
// on every resize). The object, not its base view, is bound to the module's
// global of the view's name.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "view.h"

namespace platform {

class CustomView : public Module {
public:
    using Module::Module;
    virtual void initialize(Module& callback, const std::string& eventName) = 0;
    virtual void designerCreateView(const PanelPtr& base, const LabelPtr& label, const Map& props) = 0;
    virtual ViewPtr asView() const = 0;

    // For the screen inspector (drive tool, tests): the rows a list-like view
    // shows, each with its value and the view that shows it.
    struct InspectedRow {
        Value value;
        ViewPtr view;
    };
    virtual std::vector<InspectedRow> inspectRows() const { return {}; }
};
using CustomViewPtr = std::shared_ptr<CustomView>;

// Layouts create views of className with factory; an empty factory takes the class out again.
void registerViewClass(const std::string& className, std::function<CustomViewPtr()> factory);

// Folder of the layout files and of the web views' assets.
std::string layoutsDir();
std::string assetsDir();

}  // namespace platform
