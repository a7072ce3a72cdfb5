#pragma once
// customlistview: the scrolling list every list of the application is built on.
// Items are panels laid one after the other along one axis with a divider gap
// before, between and after them; each carries a value handed back on a tap.
// Created only by the layout loader (class "customlistview").

#include <cstdint>
#include <string>
#include <vector>

#include "platform/layout.h"
#include "platform/richtext.h"
#include "platform/sub.h"
#include "platform/view.h"

namespace civora {

// One item of a list.
struct clvitem {
    bool IsInitialized = false;
    platform::PanelPtr Panel;  // the item panel
    int Size = 0;              // extent along the scroll axis, dip
    platform::Value Value;
    std::uint32_t Color = 0;   // the item panel's colour, to which a tap's flash returns
    bool TextItem = false;
    int Offset = 0;            // leading edge in the content, dip
};

class customlistview : public platform::CustomView {
public:
    customlistview();
    static void registerClass();  // makes "customlistview" known to the layout loader

    // Creation by the layout loader.
    void initialize(platform::Module& callback, const std::string& eventName) override;
    void designerCreateView(const platform::PanelPtr& base, const platform::LabelPtr& label,
                            const platform::Map& props) override;
    platform::ViewPtr asView() const override { return mbase; }
    std::vector<InspectedRow> inspectRows() const override;
    void base_resize(double width, double height);

    // Items.
    void add(const platform::PanelPtr& panel, const platform::Value& value);
    void addtextitem(const std::string& text, const platform::Value& value);
    void addtextitemcs(const platform::RichText& text, const platform::Value& value);
    void insertat(int index, const platform::PanelPtr& panel, const platform::Value& value);
    // A plain text comes as a RichText of one unscoped run with rich = false.
    void insertattextitem(int index, const platform::RichText& text, const platform::Value& value, bool rich);
    void replaceat(int index, const platform::PanelPtr& panel, int itemSize, const platform::Value& value);
    void resizeitem(int index, int itemSize);
    void removeat(int index);
    void clear();
    int getsize() const;
    clvitem& getitem(int index);
    platform::PanelPtr getpanel(int index) const;
    platform::Value getvalue(int index) const;
    int getitemfromview(const platform::ViewPtr& view) const;
    platform::ViewPtr asview() const { return mbase; }
    platform::ViewPtr getbase() const { return mbase; }

    // Axis accessors.
    double getscrollviewcontentsize() const;
    void setscrollviewcontentsize(double size);
    double getscrollviewoffset() const;
    void setscrollviewoffset(double offset);
    double getscrollviewvisiblesize() const;
    int finditemoffset(int index) const;
    void setitemoffset(clvitem& item, double offset);

    // Taps, scrolling and the visible range.
    platform::Sub PanelClickHandler(platform::PanelPtr itemPanel);  // waits 200 ms between flash and fade
    void scrollhandler();
    void updatevisiblerange();
    int getfirstvisibleindex() const;
    int getlastvisibleindex() const;
    int findindexfromoffset(int offset) const;
    void jumptoitem(int index);
    void scrolltoitem(int index);

    // Fields, in the order the list initialises them.
    platform::PanelPtr mbase;
    platform::ScrollViewPtr sv;
    std::vector<clvitem> items;
    float dividersize = 0;
    std::string eventname;
    platform::Module* callback = nullptr;
    std::uint32_t defaulttextcolor = 0;
    std::uint32_t defaulttextbackgroundcolor = 0;
    int animationduration = 300;
    std::int64_t lastreachendevent = 0;
    std::uint32_t pressedcolor = 0;
    platform::LabelPtr designerlabel;
    bool horizontal = false;
    int firstvisibleindex = -1;
    int lastvisibleindex = 2147483647;
    bool monitorvisiblerange = false;
    bool firescrollchanged = false;

private:
    platform::PanelPtr createpanel(const std::string& prefix);
    platform::ScrollViewPtr createscrollview();
    platform::LabelPtr createlabel(const std::string& text);
    platform::LabelPtr createlabelcs(const platform::RichText& text);
    void insertatimpl(int index, const platform::PanelPtr& panel, int itemSize, const platform::Value& value,
                      int initialSize);
};
using customlistviewPtr = std::shared_ptr<customlistview>;

}  // namespace civora
