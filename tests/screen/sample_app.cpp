/*
 * A sample module that builds one home page holding each common view kind, under a side menu, and
 * records the events those views raise for screen tests to read back. The constructor registers
 * subs: application_start runs start(), the bar-button and menu-choice subs open and close the
 * drawer, and every other listed event only appends a text entry through record(). The global
 * callbacks store lstmenu, clv and lblversion as their own types, and start() uses lstmenu and
 * lblversion right after loading the laymenu layout. launchSample clears any earlier run and its
 * records, launches, and waits for the sample to settle.
 */
#include "screen/sample_app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/application.h"
#include "platform/driver.h"
#include "platform/richtext.h"

namespace sample {

using platform::Call;
using platform::Value;

SampleApp::SampleApp() : platform::Module("sampleapp") {
    sub("application_start", 1, [this](const Call&) {
        start();
        return Value();
    });
    // The drawer's menu button (tag "left") opens the drawer, as the application's does.
    sub("home_barbuttonclick", 1, [this](const Call& call) {
        record("home_barbuttonclick", call);
        // Only the tag "left" opens the drawer; other tags are only recorded.
        if (call.arg(0).toText() == "left") drawer->openLeftMenu();
        return Value();
    });
    // A menu choice closes the drawer, as the application's does.
    sub("lstmenu_itemclick", 2, [this](const Call& call) {
        record("lstmenu_itemclick", call);
        drawer->closeLeftMenu();
        return Value();
    });
    // A cast to the wrong type leaves the member null.
    global("lstmenu", [this](platform::ObjectPtr o) { lstmenu = std::dynamic_pointer_cast<civora::customlistview>(o); });
    global("clv", [this](platform::ObjectPtr o) { clv = std::dynamic_pointer_cast<civora::customlistview>(o); });
    global("lblversion", [this](platform::ObjectPtr o) { lblversion = std::dynamic_pointer_cast<platform::Label>(o); });
    // Every event the sample's views and dialogs raise, with its number of parameters.
    const std::pair<const char*, int> recorded[] = {
        {"application_active", 0}, {"pnl_click", 0},           {"btn_click", 0},
        {"home_resize", 2},        {"scr_scrollchanged", 2},
        {"fld_textchanged", 2},     {"tbl_selectedchanged", 2}, {"msg_click", 1},
        {"msgbox_result", 1},       {"dialog_result", 1},      {"second_barbuttonclick", 1},
        {"second_resize", 2},       {"clv_itemclick", 2}};
    // Each lambda copies its event name into a std::string, so every recorded entry carries its
    // own name.
    for (const auto& [name, params] : recorded)
        sub(name, params, [this, name = std::string(name)](const Call& call) {
            record(name, call);
            return Value();
        });
}

// Produces entries like "msg_click(OK)". A call with no arguments gives "application_active()",
// and an empty first argument gives "fld_textchanged(, Ci)".
void SampleApp::record(const std::string& name, const Call& call) {
    std::string entry = name + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) entry += (i ? ", " : "") + call.args[i].toText();
    events.push_back(entry + ")");
}

// Matches on the name followed by "(", so eventsNamed("msg") finds nothing, even though msg_click
// and msgbox_result both begin with "msg".
std::vector<std::string> SampleApp::eventsNamed(const std::string& name) const {
    std::vector<std::string> found;
    for (const std::string& event : events)
        if (event.rfind(name + "(", 0) == 0) found.push_back(event);
    return found;
}

void SampleApp::start() {
    navigation = platform::NavigationController::create(this, "nc");
    home = platform::Page::create(this, "Home");
    home->rootPanel()->setColor(0xFFFFFFFF);
    home->setTitle("Sample");

    // The side menu as the application builds it: laymenu, entries of a glyph and a text.
    left = platform::Page::create(this, "lp");
    left->rootPanel()->setColor(0xFFFFFFFF);
    // Registered before loadLayout, which builds the laymenu layout whose lists the global
    // callbacks receive.
    civora::customlistview::registerClass();
    left->rootPanel()->loadLayout("laymenu", *this);
    const struct {
        platform::Font font;
        const char* glyph;
        const char* text;
        int value;
    } entries[] = {{platform::Font::fontAwesome(20), "\xEF\x80\x95", " Home", 1},
                   {platform::Font::fontAwesome(20), "\xEF\x87\xAA", " Comune di Orvenzo", 50},
                   {platform::Font::materialIcons(20), "\xEE\xA1\xB8", " Comune di Orvenzo", 30}};
    // Each entry sets its glyph in its own icon font, left-aligned. popAll closes both before the
    // text is appended, so the text falls back to the default font. The integer becomes the item's
    // value.
    for (const auto& entry : entries) {
        platform::RichTextBuilder builder;
        builder.openAlignment("ALIGN_LEFT");
        builder.openFont(entry.font);
        builder.append(entry.glyph);
        builder.popAll();
        builder.append(entry.text);
        lstmenu->addtextitemcs(builder.result(), entry.value);
    }
    lblversion->setText("Ver. prova");

    drawer = platform::SideMenuController::create(left, navigation);
    platform::Application().setKeyController(drawer);
    navigation->showPage(home);
    // The menu button's tag "left" is the one the home_barbuttonclick sub opens the drawer for.
    home->setTopLeftButtons({drawer->createMenuButton("left")});
    home->setTopRightButtons({platform::BarButton::textButton("Salva", "SAVE"), platform::BarButton::search("FIND")});
    drawer->setNativeProperty("shouldStretchDrawer", false);

    platform::PanelPtr root = home->rootPanel();
    panel = platform::Panel::create(this, "pnl");
    panel->setColor(0xFFEEEEEE);
    root->addView(panel, 10, 10, 200, 60);
    label = platform::Label::create();
    label->setText("Etichetta");
    panel->addView(label, 10, 10, 150, 40);

    button = platform::Button::create(this, "btn");
    button->setText("Premi");
    button->setColor(0xFFCE924F);
    button->setBorder(3, 0xFF000000, 5);
    button->setShadow(0xFF444444, 3, 3, 1.0);
    root->addView(button, 220, 10, 140, 40);

    image = platform::ImageView::create();
    image->setBitmap(platform::Bitmap::fromBytes(fixture("picture.png")));
    image->setContentMode(platform::ImageView::ContentMode::Fit);
    root->addView(image, 10, 80, 100, 100);

    // The "In fondo" label sits at 900 inside a content panel of 1000, far below the 150 the
    // scroll view shows, so reaching it takes scrolling.
    scroll = platform::ScrollView::create(this, "scr", 355, 1000);
    root->addView(scroll, 10, 190, 355, 150);
    auto far = platform::Label::create();
    far->setText("In fondo");
    scroll->panel()->addView(far, 10, 900, 200, 30);

    field = platform::TextField::create(this, "fld");
    field->setHint("Cerca");
    field->setClearButton(true);
    root->addView(field, 10, 350, 355, 40);

    table = platform::TableView::create(this, "tbl");
    std::vector<platform::TableRow> rows;
    for (const char* text : {"Via Roma", "Via Milano", "Piazza Garibaldi"}) {
        platform::RichTextBuilder builder;
        builder.append(text);
        // Each row carries its own text as its value.
        rows.push_back({builder.result(), Value(text)});
    }
    table->setRows(rows);
    table->reloadAll();
    root->addView(table, 10, 400, 355, 150);
}

std::shared_ptr<SampleApp> launchSample(int width, int height) {
    auto app = std::make_shared<SampleApp>();
    // An earlier run in this process leaves neither its screen nor its records.
    platform::driver::endRun();
    platform::driver::clearRecords();
    platform::launch(app, platform::LaunchOptions{width, height, true});
    // EXPECT rather than ASSERT, so the app is still returned when settling times out.
    EXPECT_TRUE(platform::driver::waitIdle(10000)) << "the sample did not settle after its start";
    return app;
}

std::string fixture(const std::string& name) {
    // Read in binary, so the picture's bytes are returned unchanged. A missing file yields an
    // empty string.
    std::ifstream file(std::string(CIVORA_SOURCE_DIR) + "/tests/data/screen/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace sample
