// The layout loader: reads layouts/NAME.json into a panel, binds the views
// to the loading module's globals, gives them their event prefixes, creates
// the application's own view classes through the registry and runs the
// layout's script.
//
// A layout file:
//   { "variant": {"width": 320, "height": 480},
//     "script": ["AutoScaleRate(0.3)", "AutoScaleAll"],      (optional)
//     "views": [ VIEW, ... ] }
// VIEW: "name", "type" (panel, label, textview, button, image, scroll,
// textfield, table, web or custom), "left", "top", "width", "height" in the variant's
// dip, "anchor" ({"horizontal": left|right|both, "vertical": top|bottom|both};
// left and top by default), and optionally "eventName", "color" ("#AARRGGBB"
// or "#RRGGBB"), "tag", "visible", "border" ({"width", "color", "radius"}),
// "text", "font" ({"family": system|bold|fontawesome|materialicons, "size"}),
// "textColor", "align" (left|center|right), "multiline", "editable" (a text
// view the user may edit; read-only without it), "hint",
// "clearButton", "contentWidth", "contentHeight", "paging", "children" (of a
// panel), and for "custom": "class", "label" (text settings handed to the
// class) and "customProperties".

#include <fstream>
#include <map>
#include <sstream>

#include "anchors.h"
#include "autoscale.h"
#include "error.h"
#include "json.h"
#include "layout.h"
#include "view_companion.h"
#include "webview.h"

namespace platform {

namespace {

// A function-local static, so the map exists before the first registration, whenever that comes.
std::map<std::string, std::function<CustomViewPtr()>>& registry() {
    static std::map<std::string, std::function<CustomViewPtr()>> classes;
    return classes;
}

// A view of the layout with the font the layout gave it, for the script's scaling.
struct LoadedView {
    ViewPtr view;
    // Set only when the entry names a font; scaleAll skips views without one, so their default
    // font keeps its size.
    std::optional<Font> font;
    LabelPtr customLabel;  // the settings label of a custom view
};

std::uint32_t parseColor(const Value& value, const std::string& where) {
    // A number is taken as ARGB as it stands.
    if (value.isNumber()) return static_cast<std::uint32_t>(value.toInt());
    std::string text = value.toText();
    // "#336699" parses to 0x336699 and gets full alpha, becoming 0xFF336699; "#80FF0000" is kept
    // as written. Trailing non-hex characters leave used short, and stoul's exceptions are
    // swallowed, so both end in the error below, as does a missing value.
    if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
        try {
            std::size_t used = 0;
            unsigned long parsed = std::stoul(text.substr(1), &used, 16);
            if (used == text.size() - 1)
                return static_cast<std::uint32_t>(text.size() == 7 ? (0xFF000000UL | parsed) : parsed);
        } catch (const std::exception&) {
        }
    }
    throw Error("Layout " + where + ": bad colour " + text);
}

Font parseFont(const Value& value) {
    std::string family = value["family"].toText();
    // A missing size gives 17, and any unknown family falls back to the system font.
    double size = value["size"].isNull() ? 17 : value["size"].toNumber();
    if (family == "bold") return Font::bold(size);
    if (family == "fontawesome") return Font::fontAwesome(size);
    if (family == "materialicons") return Font::materialIcons(size);
    return Font::system(size);
}

Align parseAlign(const Value& value) {
    std::string align = value.toText();
    if (align == "center") return Align::Center;
    if (align == "right") return Align::Right;
    // Any other text, including a missing value, gives left alignment.
    return Align::Left;
}

Anchor::Horizontal horizontalAnchor(const Value& anchor) {
    std::string h = anchor["horizontal"].toText();
    if (h == "right") return Anchor::Horizontal::Right;
    if (h == "both") return Anchor::Horizontal::Both;
    return Anchor::Horizontal::Left;
}

Anchor::Vertical verticalAnchor(const Value& anchor) {
    std::string v = anchor["vertical"].toText();
    if (v == "bottom") return Anchor::Vertical::Bottom;
    if (v == "both") return Anchor::Vertical::Both;
    return Anchor::Vertical::Top;
}

class Loader {
public:
    Loader(std::string layout, Module& module) : layout_(std::move(layout)), module_(module) {}

    void load(Panel& panel) {
        // A top-level value that is not an object gives an invalid map and is refused.
        Map root = readFile().asMap();
        if (!root.isValid()) throw Error("Layout " + layout_ + ": not a JSON object");
        // The variant's size serves as the parent size for the top-level views' anchors and as the
        // design diagonal for scaling.
        double variantWidth = root.get("variant")["width"].toNumber();
        double variantHeight = root.get("variant")["height"].toNumber();
        // Views are created in file order, each parent before its children.
        for (const Value& entry : root.get("views").asList().items())
            createView(entry.asMap(), panel, variantWidth, variantHeight);
        // The script runs after every view exists, because AutoScaleAll goes over views_.
        runScript(root.get("script").asList(), variantWidth, variantHeight);
    }

private:
    Value readFile() const {
        std::string path = layoutsDir() + "/" + layout_ + ".json";
        std::ifstream file(path, std::ios::binary);
        if (!file) throw Error("Layout not found: " + layout_ + " (" + path + ")");
        std::ostringstream text;
        text << file.rdbuf();
        return parseJson(text.str());
    }

    std::string where(const Map& entry) const { return layout_ + "/" + entry.get("name").toText(); }

    void createView(const Map& entry, Panel& parent, double parentWidth, double parentHeight) {
        std::string type = entry.get("type").toText();
        std::string name = entry.get("name").toText();
        Frame frame{entry.get("left").toNumber(), entry.get("top").toNumber(), entry.get("width").toNumber(),
                    entry.get("height").toNumber()};
        // The anchor is worked out from the frame against the parent's size in the variant's dip;
        // a missing anchor gives left and top.
        Anchor anchor = Anchor::of(horizontalAnchor(entry.get("anchor")), verticalAnchor(entry.get("anchor")), frame,
                                   parentWidth, parentHeight);
        std::string eventName = entry.get("eventName").isNull() ? "" : entry.get("eventName").toText();
        LoadedView loaded;

        if (type == "custom") {
            createCustomView(entry, parent, frame, anchor, eventName);
            return;
        }
        // makeView applies the settings of each type and records the font in loaded for later
        // scaling.
        loaded.view = makeView(type, entry, loaded);
        ViewPtr& view = loaded.view;
        view->setName(name);
        applyCommon(entry, *view);
        parent.addView(view, frame.left, frame.top, frame.width, frame.height);
        setAnchor(*view, anchor);
        // Without an eventName the view gets no event prefix.
        if (!eventName.empty()) view->setEvents(&module_, eventName);
        // Recorded before its children, so views_ lists a parent ahead of its children.
        views_.push_back(loaded);
        // Children are anchored against this panel's own width and height; "children" of a view
        // that is not a panel are ignored.
        if (auto panel = std::dynamic_pointer_cast<Panel>(view))
            for (const Value& child : entry.get("children").asList().items())
                createView(child.asMap(), *panel, frame.width, frame.height);
        // An unnamed view is added to the panel but bound to no global.
        if (!name.empty()) module_.bindGlobal(name, view);
    }

    ViewPtr makeView(const std::string& type, const Map& entry, LoadedView& loaded) {
        if (type == "panel") return Panel::create();
        if (type == "label") {
            LabelPtr label = Label::create();
            applyText(entry, *label, loaded);
            return label;
        }
        if (type == "textview") {
            TextViewPtr textView = TextView::create();
            applyTextSettings(entry, *textView, loaded);
            textView->setEditable(entry.get("editable").toBool());
            return textView;
        }
        if (type == "button") {
            ButtonPtr button = Button::create();
            // A missing text gives an empty button title.
            button->setText(entry.get("text").isNull() ? "" : entry.get("text").toText());
            if (entry.contains("font")) {
                loaded.font = parseFont(entry.get("font"));
                button->setFont(*loaded.font);
            }
            if (entry.contains("textColor")) button->setTextColor(parseColor(entry.get("textColor"), where(entry)));
            return button;
        }
        if (type == "image") {
            ImageViewPtr image = ImageView::create();
            // Any other contentMode keeps the view's Fill default.
            if (entry.get("contentMode").toText() == "fit") image->setContentMode(ImageView::ContentMode::Fit);
            return image;
        }
        if (type == "scroll") {
            // Created with no module and no prefix; createView gives the layout's eventName
            // afterwards.
            ScrollViewPtr scroll = ScrollView::create(nullptr, "", entry.get("contentWidth").toNumber(),
                                                      entry.get("contentHeight").toNumber());
            scroll->setPagingEnabled(entry.get("paging").toBool());
            return scroll;
        }
        if (type == "textfield") {
            TextFieldPtr field = TextField::create();
            if (entry.contains("hint")) field->setHint(entry.get("hint").toText());
            field->setClearButton(entry.get("clearButton").toBool());
            if (entry.contains("text")) field->setText(entry.get("text").toText());
            return field;
        }
        if (type == "table") return TableView::create();
        if (type == "web") return WebView::create();
        // An unknown type aborts the load; the views already created stay in the panel.
        throw Error("Layout " + where(entry) + ": unknown view type " + type);
    }

    // The text, font, colour and alignment of a label or a text view.
    template <class TextShowing>
    void applyTextSettings(const Map& entry, TextShowing& view, LoadedView& loaded) {
        // Each setting is applied only when the entry has it, so otherwise the view keeps its own
        // default.
        if (entry.contains("text")) view.setText(entry.get("text").toText());
        if (entry.contains("font")) {
            loaded.font = parseFont(entry.get("font"));
            view.setFont(*loaded.font);
        }
        if (entry.contains("textColor")) view.setTextColor(parseColor(entry.get("textColor"), where(entry)));
        if (entry.contains("align")) view.setTextAlignment(parseAlign(entry.get("align")));
    }

    void applyText(const Map& entry, Label& label, LoadedView& loaded) {
        applyTextSettings(entry, label, loaded);
        label.setMultiline(entry.get("multiline").toBool());
    }

    void applyCommon(const Map& entry, View& view) {
        if (entry.contains("color")) view.setColor(parseColor(entry.get("color"), where(entry)));
        if (entry.contains("tag")) view.setTag(entry.get("tag"));
        if (entry.contains("visible")) view.setVisible(entry.get("visible").toBool());
        if (entry.contains("border")) {
            Value border = entry.get("border");
            // The width and colour are read unconditionally; a border without a colour fails in
            // parseColor, and the radius defaults to 0.
            view.setBorder(border["width"].toNumber(), parseColor(border["color"], where(entry)),
                           border["radius"].isNull() ? 0 : border["radius"].toNumber());
        }
    }

    // A view of an application class: its object gets the loading module and
    // the event name, then builds itself in a base panel from the layout's
    // label and custom properties; the base panel's events go to the object.
    void createCustomView(const Map& entry, Panel& parent, const Frame& frame, const Anchor& anchor,
                          const std::string& eventName) {
        std::string className = entry.get("class").toText();
        auto found = registry().find(className);
        // A class registered with an empty factory counts as unknown.
        if (found == registry().end() || !found->second) throw Error("Layout " + where(entry) + ": unknown view class " + className);

        // The base panel takes the entry's name, position, anchor and common settings; the object
        // builds its views inside it.
        PanelPtr base = Panel::create();
        base->setName(entry.get("name").toText());
        applyCommon(entry, *base);
        parent.addView(base, frame.left, frame.top, frame.width, frame.height);
        setAnchor(*base, anchor);

        LoadedView loaded;
        loaded.view = base;
        // This label is never added to a view; it only carries the layout's text settings to the
        // class, and scaleAll rescales its font.
        loaded.customLabel = Label::create();
        Map labelEntry = entry.get("label").asMap();
        if (labelEntry.isValid()) applyText(labelEntry, *loaded.customLabel, loaded);
        views_.push_back(loaded);

        // The order matters: a fresh object from the factory, then initialize, then
        // designerCreateView, then the base panel's events bound to the object under "base".
        CustomViewPtr object = found->second();
        object->initialize(module_, eventName);
        Map props = entry.get("customProperties").asMap();
        object->designerCreateView(base, loaded.customLabel, props.isValid() ? props : Map());
        base->setEvents(object.get(), "base");
        keepWithView(*base, object, className);
        std::string name = entry.get("name").toText();
        // The global holds the object, not its base panel.
        if (!name.empty()) module_.bindGlobal(name, object);
    }

    // The designer script: "AutoScaleRate(r)" sets the rate, "AutoScaleAll"
    // scales every view of the layout (positions, sizes, text sizes).
    void runScript(const List& script, double variantWidth, double variantHeight) {
        double rate = 0;
        for (const Value& line : script.items()) {
            std::string statement = line.toText();
            // "AutoScaleRate(" is 14 characters, so "AutoScaleRate(0.3)" leaves "0.3)" for
            // parseLeadingNumber.
            if (statement.rfind("AutoScaleRate(", 0) == 0 && statement.back() == ')') {
                rate = parseLeadingNumber(statement.substr(14));
            } else if (statement == "AutoScaleAll") {
                // Uses the rate in force when this line runs: 0 when no AutoScaleRate came before
                // it, and a rate set later does not apply.
                scaleAll(autoScaleFactor(rate, deviceDiagonalInches(), diagonalInches(variantWidth, variantHeight)));
            } else {
                // Any other statement aborts the load after the views have been created.
                throw Error("Layout " + layout_ + ": unknown script statement " + statement);
            }
        }
    }

    void scaleAll(double factor) {
        for (LoadedView& loaded : views_) {
            // A view without an anchor keeps its position and size.
            if (std::optional<Anchor> anchor = anchorOf(*loaded.view)) setAnchor(*loaded.view, anchor->scaled(factor));
            if (!loaded.font) continue;
            Font font = *loaded.font;
            // The size is scaled from the font the layout gave, for example 17 × 1.2 = 20.4;
            // loaded.font itself stays unchanged.
            font.size *= factor;
            // A custom view's font goes to its settings label; other views get it by their
            // concrete type, and types without a font are skipped.
            if (loaded.customLabel)
                loaded.customLabel->setFont(font);
            else if (auto label = std::dynamic_pointer_cast<Label>(loaded.view))
                label->setFont(font);
            else if (auto textView = std::dynamic_pointer_cast<TextView>(loaded.view))
                textView->setFont(font);
            else if (auto button = std::dynamic_pointer_cast<Button>(loaded.view))
                button->setFont(font);
        }
    }

    std::string layout_;
    Module& module_;
    std::vector<LoadedView> views_;
};

}  // namespace

void registerViewClass(const std::string& className, std::function<CustomViewPtr()> factory) {
    // Registering a class again replaces its factory; an empty factory removes the class.
    if (factory)
        registry()[className] = std::move(factory);
    else
        registry().erase(className);
}

// Both folders are fixed at build time under the source directory.
std::string layoutsDir() { return std::string(CIVORA_SOURCE_DIR) + "/layouts"; }

std::string assetsDir() { return std::string(CIVORA_SOURCE_DIR) + "/assets"; }

// A fresh Loader for each call, so views_ holds only this layout's views for its script.
void Panel::loadLayout(const std::string& name, Module& module) { Loader(name, module).load(*this); }

}  // namespace platform
