// clv_ItemClick: what a tap on one of main's content lists means, decided by
// the side-menu entry of the feature that filled the list, so that a list
// still shown answers after the side menu opened the store or a page of its
// own that was left again.

#include "cityguide/infocitta.h"
#include "cityguide/infocitta_entity.h"
#include "menus/menudelgiorno.h"
#include "menus/modfornolista.h"
#include "platform/deployment.h"
#include "cityguide/modmaps.h"
#include "menus/modscuola.h"
#include "shell/main.h"

namespace civora {

namespace {

// The tag of the base view of the list that raised the tap.
platform::Value listTag(const platform::ObjectPtr& sender) {
    if (auto list = std::dynamic_pointer_cast<platform::CustomView>(sender)) {
        auto base = list->asView();
        return base ? base->tag() : platform::Value();
    }
    if (auto view = std::dynamic_pointer_cast<platform::View>(sender)) return view->tag();
    return {};
}

constexpr int kEventCardDelayMs = 200;

}  // namespace

// Waits 200 ms before opening an event page, so the row's press animation runs first.
platform::Sub Main::clv_ItemClick(platform::ObjectPtr sender, platform::Value /*index*/, platform::Value value) {
    // A list no loader has bound follows the entry chosen last.
    const std::int32_t menu = contentLists.featureOf(sender).value_or(imenu);
    switch (menu) {
        case 4:
            InfocittaEntity::instance()->caricaentity(value.asMap());
            break;
        case 6:
            Infocitta::instance()->InfoCitta_CaricaElementi(value["Nome"].toText(), value["Link"].toText());
            break;
        case 3:
            Modfornolista::instance()->Fornolista_CaricaPizzeria(value.asMap());
            break;
        case 5:
            Menudelgiorno::instance()->caricadati(value.asMap());
            break;
        case 2:
            Modscuola::instance()->Start(value.toText());
            break;
        case 30:
        case 31:
        case 32: {
            const std::string address = platform::deployment().socialWebRoot + value.toText();
            co_await platform::sleep(kEventCardDelayMs);
            app->openUrl(address);
            break;
        }
        case 50:
            newsorvenzo_feed(value.asMap());
            break;
        case 51:
            Newsletter_Feed(value.toText());
            break;
        case 55:
            // The attachments list of an act carries the tag "LINK".
            if (listTag(sender) == platform::Value("LINK"))
                app->openUrl(value.toText());
            else
                StoricoAtti_Atto(value.asMap());
            break;
        case 60: {
            const std::shared_ptr<Modmaps> maps = Modmaps::instance();
            maps->datimappa = value.asMap();
            maps->Avvia();
            break;
        }
        default:
            break;
    }
}

}  // namespace civora
