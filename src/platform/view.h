#pragma once
// Views: portable wrappers around the window's widgets. Positions and sizes
// are in dip (one dip = one logical pixel), colours ARGB (transparent = 0).
// A view raises its events on the module given to setEvents, under its event
// prefix (see module.h); the sender is the view itself.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bitmap.h"
#include "font.h"
#include "module.h"
#include "richtext.h"

namespace platform {

class Panel;

class View : public Object, public std::enable_shared_from_this<View> {
public:
    enum class Kind { Panel, Label, Button, Image, Scroll, TextField, Table, Web, Map, TextView };
    ~View() override;
    Kind kind() const { return kind_; }
    std::string toText() const override;

    // Events go to `module` under `prefix`; an empty prefix raises nothing.
    void setEvents(Module* module, const std::string& prefix);
    Module* eventModule() const;
    const std::string& eventPrefix() const { return prefix_; }
    // Raises an event of this view (at once or later, as the delivery table says).
    Value raise(const std::string& event, std::vector<Value> args = {});

    const std::string& name() const { return name_; }  // the view's name in its layout
    void setName(const std::string& name) { name_ = name; }

    double left() const;
    double top() const;
    double width() const;
    double height() const;
    // One edge or size: during a move or resize animation it holds at once and
    // at the animation's end, and the others go on to the ends they were given.
    void setLeft(double v);
    void setTop(double v);
    void setWidth(double v);
    void setHeight(double v);
    // A whole geometry: it ends any animation of the geometry and holds at once.
    void setLayout(double left, double top, double width, double height);
    void setLayoutAnimated(int ms, double left, double top, double width, double height);

    std::uint32_t color() const;
    void setColor(std::uint32_t argb);
    void setColorAnimated(int ms, std::uint32_t argb);
    void setBorder(double width, std::uint32_t color, double cornerRadius);

    const Value& tag() const { return tag_; }
    void setTag(Value tag) { tag_ = std::move(tag); }
    bool visible() const;
    void setVisible(bool visible);
    // A view that ignores touches lets them through to what lies below it.
    void setTouchEnabled(bool enabled);
    // From the view's top edge down to the bottom of the window, in dip; 0 when the view is in no window.
    double distanceToScreenBottom() const;

    std::shared_ptr<View> parent() const;
    void removeFromParent();

    struct Impl;
    Impl* impl() const { return impl_.get(); }

protected:
    View(Kind kind, std::unique_ptr<Impl> impl);

private:
    Kind kind_;
    std::unique_ptr<Impl> impl_;
    std::string prefix_;
    std::weak_ptr<Module> module_;
    Module* moduleRaw_ = nullptr;
    std::string name_;
    Value tag_;
};
using ViewPtr = std::shared_ptr<View>;

// A container; with an event prefix it raises `Click` (taps on children
// without a prefix of their own reach it) and `Resize` (width, height).
class Panel : public View {
public:
    static std::shared_ptr<Panel> create(Module* module = nullptr, const std::string& prefix = "");
    void addView(const ViewPtr& view, double left, double top, double width, double height);
    void removeAllViews();
    std::vector<ViewPtr> children() const;
    // Loads a layout from layouts/NAME.json into this panel; binds views to
    // the module's globals and gives them their event prefixes. Throws Error.
    void loadLayout(const std::string& name, Module& module);

    explicit Panel(std::unique_ptr<Impl> impl);
};
using PanelPtr = std::shared_ptr<Panel>;

class Label : public View {
public:
    static std::shared_ptr<Label> create(Module* module = nullptr, const std::string& prefix = "");
    void setText(const std::string& text);
    std::string text() const;  // plain text, also of a rich text
    void setRichText(const RichText& text);
    const RichText* richText() const;  // null when the label shows plain text
    void setFont(const Font& font);
    Font font() const;
    void setTextAlignment(Align align);
    Align textAlignment() const;
    void setTextColor(std::uint32_t argb);
    std::uint32_t textColor() const;
    void setMultiline(bool multiline);
    // Height = the text wrapped at the current width; a label without a width
    // yet takes the text's own width and height (line breaks only).
    void sizeToFit();

    explicit Label(std::unique_ptr<Impl> impl);
};
using LabelPtr = std::shared_ptr<Label>;

// Multi-line text that wraps at the view's width, top first, and scrolls when
// it is taller than the view. The user can edit it only once it is made editable.
class TextView : public View {
public:
    static std::shared_ptr<TextView> create(Module* module = nullptr, const std::string& prefix = "");
    void setText(const std::string& text);
    std::string text() const;  // also as the user edited it
    void setFont(const Font& font);
    void setTextAlignment(Align align);
    void setTextColor(std::uint32_t argb);
    void setEditable(bool editable);
    bool editable() const;
    // The text wrapped at the view's width: its height in dip, and its lines.
    double textHeight() const;
    int lineCount() const;

    explicit TextView(std::unique_ptr<Impl> impl);
};
using TextViewPtr = std::shared_ptr<TextView>;

// A tappable button; raises `Click`.
class Button : public View {
public:
    static std::shared_ptr<Button> create(Module* module = nullptr, const std::string& prefix = "");
    void setText(const std::string& text);
    std::string text() const;
    void setTextColor(std::uint32_t argb);
    void setPressedTextColor(std::uint32_t argb);
    void setFont(const Font& font);
    void setShadow(std::uint32_t argb, double offsetX, double offsetY, double opacity);

    explicit Button(std::unique_ptr<Impl> impl);
};
using ButtonPtr = std::shared_ptr<Button>;

class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create(Module* module = nullptr, const std::string& prefix = "");
    void setBitmap(const Bitmap& bitmap);
    Bitmap bitmap() const;
    // Fit keeps the whole picture inside the view, keeping its ratio.
    enum class ContentMode { Fit, Fill };
    void setContentMode(ContentMode mode);

    explicit ImageView(std::unique_ptr<Impl> impl);
};
using ImageViewPtr = std::shared_ptr<ImageView>;

// A scroll view around an inner panel; raises `ScrollChanged` (x, y) on every offset change.
class ScrollView : public View {
public:
    static std::shared_ptr<ScrollView> create(Module* module, const std::string& prefix, double contentWidth,
                                              double contentHeight);
    PanelPtr panel() const;
    void setContentSize(double width, double height);
    double contentWidth() const;
    double contentHeight() const;
    double offsetX() const;
    double offsetY() const;
    void setOffset(double x, double y);
    void setPagingEnabled(bool paging);

    explicit ScrollView(std::unique_ptr<Impl> impl);
};
using ScrollViewPtr = std::shared_ptr<ScrollView>;

// A one-line text field; raises `TextChanged` (old, new) on a later turn.
class TextField : public View {
public:
    static std::shared_ptr<TextField> create(Module* module = nullptr, const std::string& prefix = "");
    std::string text() const;
    void setText(const std::string& text);
    void setHint(const std::string& hint);
    void setClearButton(bool shown);
    void requestFocus();
    bool hasFocus() const;
    void clearFocus();  // the keyboard closes

    explicit TextField(std::unique_ptr<Impl> impl);
};
using TextFieldPtr = std::shared_ptr<TextField>;

// One row of a table view: its attributed text and its tag.
struct TableRow {
    RichText text;
    Value tag;
};

// A plain-style table of single-line rows; raises `SelectedChanged` (section, row index) at once.
class TableView : public View {
public:
    static std::shared_ptr<TableView> create(Module* module = nullptr, const std::string& prefix = "");
    void setRows(std::vector<TableRow> rows);  // shown after reloadAll()
    const std::vector<TableRow>& rows() const;
    void reloadAll();
    void scrollToTop();  // the first row at the top
    void clearSelection();
    void setFont(const Font& font);
    void setTextColor(std::uint32_t argb);

    explicit TableView(std::unique_ptr<Impl> impl);
};
using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace platform
