#pragma once
// menudelgiorno: a restaurant's page with its name, telephone, address and
// logo from its social-network page, and today's menu post (text and
// pictures), or the notice that the menu is not yet published.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/module.h"
#include "platform/page.h"
#include "platform/single_instance.h"
#include "platform/sub.h"
#include "platform/view.h"

namespace civora {

// The menu-of-the-day module: its page and the views of the layout `laymenuday`.
class Menudelgiorno : public platform::Module, public platform::SingleInstance<Menudelgiorno> {
public:
    void process_globals();

    // Fills and shows the page of a restaurant item; always returns "".
    std::string caricadati(const platform::Map& restaurant);
    // "lunedì 5 marzo 2018": weekday, day, month and year of the ticks.
    std::string dataestesa(std::int64_t ticks);
    platform::Sub FB_ScaricaDati(std::string page);  // waits for the graph request
    // Fills the page from the graph answer; always returns "".
    std::string fb_elabora(const std::string& answer);
    platform::Sub DownloadImage(std::string url, platform::ImageViewPtr view);  // waits for its job

    // --- globals ---
    platform::PagePtr home;
    platform::TextViewPtr ltitle;
    platform::TextViewPtr ltel;
    platform::TextViewPtr laddress;
    platform::ImageViewPtr logo;
    platform::ScrollViewPtr ppost;

private:
    friend class platform::SingleInstance<Menudelgiorno>;
    Menudelgiorno();
    void registerSubs();
    // Lays out the menu post's text and pictures in the post area.
    void showPost(const platform::Map& post);
    // Adds one picture of the post at `top`; returns its height.
    int addPicture(const platform::Value& image, double top);
    // Writes a line to the log with the access token masked.
    void logSafely(const std::string& line) const;
};

}  // namespace civora
