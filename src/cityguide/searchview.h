#pragma once
// searchview: the search box. A one-line field over a pick list that shows,
// while the user types, every item whose text holds the typed text (case
// ignored), the first occurrence in red; a tap on a row fills the field,
// closes the keyboard, hides the list and raises `<event name>_ItemClick` on
// the owner with the item. Created only by the layout loader (class "searchview").

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/layout.h"
#include "platform/value.h"
#include "platform/view.h"

namespace civora {

// One item of the search box: the text shown and searched, and the value
// handed back unchanged with ItemClick. Carried in Values as an object.
class itemsv : public platform::Object {
public:
    void Initialize();

    bool IsInitialized = false;
    std::string Text;
    platform::Value Value;
};
using itemsvPtr = std::shared_ptr<itemsv>;

class Searchview : public platform::CustomView {
public:
    Searchview();
    static void registerClass();  // makes "searchview" known to the layout loader

    // Creation by the layout loader.
    void initialize(platform::Module& callback, const std::string& eventName) override;
    void designerCreateView(const platform::PanelPtr& base, const platform::LabelPtr& label,
                            const platform::Map& props) override;
    platform::ViewPtr asView() const override { return getbase(); }
    void base_resize(double width, double height);
    platform::PanelPtr getbase() const { return mbase.lock(); }

    void sethint(const std::string& hint);
    // Keeps `items` (a list of itemsv objects) itself, not a copy.
    void setitems(const platform::List& items);
    std::string additemstolist(const platform::List& items, const std::string& text);
    std::string additemtolist(const itemsvPtr& item, const std::string& text);

    // Events of the field and of the list.
    void et_textchanged(const std::string& oldText, const std::string& newText);
    void lv_selectedchanged(int section, int cell);

    // Object state.
    platform::TextFieldPtr et;
    platform::TableViewPtr lv;
    platform::Module* mcallback = nullptr;
    std::string meventname;
    platform::List allitems;
    std::weak_ptr<platform::Panel> mbase;
    static constexpr std::int32_t max_limit = 4;

private:
    void reloadList();
    std::vector<platform::TableRow> rows_;  // the list's rows as the next reload shows them
};
using SearchviewPtr = std::shared_ptr<Searchview>;

}  // namespace civora
