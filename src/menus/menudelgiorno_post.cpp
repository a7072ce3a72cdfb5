// The menu post's view in the post area: its text, and the picture of its
// single attachment or the pictures of that attachment's sub-attachments,
// stacked under the text at the post area's width.

#include <cmath>
#include <string>

#include "menus/menudelgiorno.h"
#include "platform/error.h"

namespace civora {

void Menudelgiorno::showPost(const platform::Map& post) {
    const double width = ppost->width();
    ppost->setContentSize(std::trunc(width), std::trunc(ppost->height()));
    auto label = platform::Label::create();
    ppost->panel()->addView(label, 0, 0, width, ppost->height());
    label->setMultiline(true);
    label->setText(post.get("message").toText());
    label->setTextAlignment(platform::Align::Center);
    // The text above the pictures: fitted to its lines at the area's width.
    const auto fitText = [&](double size) {
        label->setFont(platform::Font::system(size));
        label->setTextAlignment(platform::Align::Center);
        label->sizeToFit();
        label->setWidth(width);
    };

    if (!post.contains("attachments")) {
        fitText(20);
        ppost->setContentSize(std::trunc(width), std::trunc(label->height()));
        return;
    }
    const platform::List attachments = post.get("attachments")["data"].asList();
    // Only a post of one attachment shows pictures; otherwise the text fills the area.
    if (attachments.size() != 1) return;
    const platform::Value attachment = attachments.get(0);
    if (attachment.asMap().contains("media")) {
        fitText(16);
        const double top = label->top() + label->height();
        const int height = addPicture(attachment["media"]["image"], top);
        ppost->setContentSize(std::trunc(width), std::trunc(label->height() + height));
    } else if (attachment.asMap().contains("subattachments")) {
        fitText(16);
        double top = std::trunc(label->top() + label->height());
        for (const platform::Value& sub : attachment["subattachments"]["data"].asList().items()) {
            top += addPicture(sub["media"]["image"], top);
            ppost->setContentSize(std::trunc(width), std::trunc(top));
        }
    }
}

int Menudelgiorno::addPicture(const platform::Value& image, double top) {
    const double width = ppost->width();
    const double scaled = width / image["width"].toNumber() * image["height"].toNumber();
    // A picture without a usable size (a width of 0) takes no room.
    const int height = std::isfinite(scaled) && scaled > 0 && scaled < 1e9 ? static_cast<int>(std::trunc(scaled)) : 0;
    auto view = platform::ImageView::create(this, "img_preview");
    ppost->panel()->addView(view, 0, top, width, height);
    view->setTag(image["src"]);
    DownloadImage(image["src"].toText(), view);
    return height;
}

}  // namespace civora
