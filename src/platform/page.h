#pragma once
// Pages, the navigation controller and the side-menu (drawer) controller.

#include <memory>
#include <string>
#include <vector>

#include "view.h"

namespace platform {

// A button of a page's navigation bar.
struct BarButton {
    enum class Kind { Text, SystemSearch, DrawerMenu };
    Kind kind = Kind::Text;
    std::string text;
    Value tag;

    static BarButton textButton(const std::string& text, Value tag) { return {Kind::Text, text, std::move(tag)}; }
    static BarButton search(Value tag) { return {Kind::SystemSearch, "", std::move(tag)}; }
};

// A screen with a title, a root panel and bar buttons. Raises `BarButtonClick`
// (tag) and `Resize` (width, height) under its event prefix.
class Page : public Object, public std::enable_shared_from_this<Page> {
public:
    // A new page; "initialising a page anew" in the features creates a new one.
    static std::shared_ptr<Page> create(Module* module, const std::string& prefix);
    ~Page() override;
    PanelPtr rootPanel() const;
    void setTitle(const std::string& title);
    const std::string& title() const;
    void setTopLeftButtons(std::vector<BarButton> buttons);
    void setTopRightButtons(std::vector<BarButton> buttons);
    const std::vector<BarButton>& topLeftButtons() const;
    const std::vector<BarButton>& topRightButtons() const;
    const Value& tag() const;
    void setTag(Value tag);
    std::string toText() const override;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    Page();
    std::unique_ptr<Impl> impl_;
};
using PagePtr = std::shared_ptr<Page>;

// A stack of pages with a title bar; every page above the first shows a back button.
class NavigationController : public Object, public std::enable_shared_from_this<NavigationController> {
public:
    static std::shared_ptr<NavigationController> create(Module* module, const std::string& prefix);
    ~NavigationController() override;
    void showPage(const PagePtr& page);  // pushes it (or pops back to it when already on the stack)
    void removeCurrentPage();            // pops, as the back button does
    std::vector<PagePtr> pages() const;
    PagePtr topPage() const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    NavigationController();
    std::unique_ptr<Impl> impl_;
};
using NavigationControllerPtr = std::shared_ptr<NavigationController>;

// A drawer with a left page around a centre navigation controller.
class SideMenuController : public Object, public std::enable_shared_from_this<SideMenuController> {
public:
    // `right` may be null (no right page).
    static std::shared_ptr<SideMenuController> create(const PagePtr& left, const NavigationControllerPtr& centre,
                                                      const PagePtr& right = nullptr);
    ~SideMenuController() override;
    void openLeftMenu();   // animated
    void closeLeftMenu();  // animated
    bool isOpen() const;
    // The drawer's menu button, for a page's bar.
    BarButton createMenuButton(Value tag) const { return {BarButton::Kind::DrawerMenu, "", std::move(tag)}; }
    // Native properties: "shouldStretchDrawer" (bool).
    void setNativeProperty(const std::string& name, const Value& value);

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    SideMenuController();
    std::unique_ptr<Impl> impl_;
};
using SideMenuControllerPtr = std::shared_ptr<SideMenuController>;

}  // namespace platform
