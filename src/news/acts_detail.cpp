// An act's detail page: its text, the list of its attached documents, and
// the "Sito WEB" button to its page on the transparency portal.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "news/act_text.h"
#include "shell/service_answer.h"
#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/page.h"
#include "platform/richtext.h"
#include "shell/main.h"

namespace civora {

namespace {

// The register of acts' side-menu value: the attachments' taps are its own.
constexpr std::int32_t actsFeature = 55;

}  // namespace

// Waits for the attachments answer's job.
platform::Sub Main::StoricoAtti_Atto(platform::Map act) {
    const platform::PagePtr page = platform::Page::create(this, "SecondPage");
    secondpage = page;
    page->rootPanel()->setColor(0xFFFFFFFF);
    page->setTitle("Storico atti - Dettaglio");
    page->setTopRightButtons({platform::BarButton::textButton("Sito WEB", "WEB")});
    const std::string id = actNumber(*this, act.get("ID"));
    page->setTag("http://" + platform::deployment().transparencyPortalHost +
                 "/web/albo/storico-atti/-/papca/display/" + id);
    navcontrol->showPage(page);

    auto job = platform::HttpJob::create("", *this);
    job->download(platform::deployment().newsServiceBase + "/orvenzo/storicoattidettallegatijson?id=" + id);
    co_await job->done();
    const std::optional<std::string> body = takeAnswer(*job, *hd);
    if (!body) co_return;
    // A malformed answer leaves the page under its title; the error goes to the log.
    try {
        const platform::List attachments = parseJsonArray(*body, "Attachments answer");

        const platform::PanelPtr root = page->rootPanel();
        auto label = platform::Label::create();
        root->addView(label, 10, 10, root->width() - 20, 10);
        platform::RichTextBuilder text;
        text.initialize();
        appendActText(*this, text, act, 2);
        text.openFont(platform::Font::bold(12));
        text.append("Elenco documenti:");
        text.popAll();
        label->setMultiline(true);
        label->setTextAlignment(platform::Align::Center);
        label->setRichText(text.result());
        label->sizeToFit();

        // The attachments list: 10 dip under the text, 5 dip above the page's bottom.
        const double top = static_cast<double>(static_cast<int>(label->height())) + 20;
        auto listPanel = platform::Panel::create();
        root->addView(listPanel, 10, top, root->width() - 20, root->height() - top - 5);
        // The attachments list is this detail's own: loading it must not take
        // `clv` from the list of main's page, which another loader may be filling.
        const customlistviewPtr pageList = clv;
        listPanel->loadLayout("layclv", *this);
        const customlistviewPtr list = clv;
        clv = pageList;
        list->asview()->setTag("LINK");
        contentLists.bind(list, actsFeature);
        for (const platform::Value& attachment : attachments.items()) {
            if (!attachment.isMap()) throw platform::Error("Attachment is not an object: " + attachment.toText());
            list->addtextitem(attachment["TITOLO"].toText(), attachment["LINK"]);
        }
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

void Main::secondpage_barbuttonclick(const platform::Value& tag) {
    if (tag.toText() == "WEB") app->openUrl(secondpage->tag().toText());
}

}  // namespace civora
