// Page: a screen with a title, a root panel and bar buttons.

#include "page_impl_qt.h"
#include "view_impl_qt.h"
#include "window_qt.h"

namespace platform {

Module* Page::Impl::eventModule() const {
    if (moduleShared) return module.expired() ? nullptr : moduleRaw;
    return moduleRaw;
}

void Page::Impl::raise(Page& page, const std::string& event, std::vector<Value> args) {
    if (prefix.empty()) return;
    if (Module* target = eventModule()) raiseEvent(*target, prefix, event, page.shared_from_this(), std::move(args));
}

Page::Page() : impl_(std::make_unique<Impl>()) {}

Page::~Page() = default;

std::shared_ptr<Page> Page::create(Module* module, const std::string& prefix) {
    std::shared_ptr<Page> page(new Page());
    Impl& impl = *page->impl_;
    impl.moduleRaw = module;
    if (module) impl.module = module->weak_from_this();
    impl.moduleShared = module && !impl.module.expired();
    impl.prefix = prefix;
    impl.root = Panel::create();
    // The root panel has the size of the window's page area from the start,
    // so layouts loaded before the page is shown are already laid out.
    QSize size = windowSize();
    applyGeometry(*impl.root, 0, 0, size.width(), size.height() - navigationBarHeight);
    return page;
}

PanelPtr Page::rootPanel() const { return impl_->root; }

void Page::setTitle(const std::string& title) {
    impl_->title = title;
    if (impl_->shownBy) impl_->shownBy->refreshBar();
}

const std::string& Page::title() const { return impl_->title; }

void Page::setTopLeftButtons(std::vector<BarButton> buttons) {
    impl_->left = std::move(buttons);
    if (impl_->shownBy) impl_->shownBy->refreshBar();
}

void Page::setTopRightButtons(std::vector<BarButton> buttons) {
    impl_->right = std::move(buttons);
    if (impl_->shownBy) impl_->shownBy->refreshBar();
}

const std::vector<BarButton>& Page::topLeftButtons() const { return impl_->left; }
const std::vector<BarButton>& Page::topRightButtons() const { return impl_->right; }
const Value& Page::tag() const { return impl_->tag; }
void Page::setTag(Value tag) { impl_->tag = std::move(tag); }

std::string Page::toText() const { return "Page " + impl_->title; }

}  // namespace platform
