#pragma once
// infocitta: a city-guide category's entity list, a page of its own pushed
// above the categories list; a tap opens the entity page.

#include <memory>
#include <string>

#include "platform/module.h"
#include "platform/page.h"
#include "platform/single_instance.h"
#include "platform/sub.h"
#include "shell/customlistview.h"

namespace civora {

// The static module of the entity list.
class Infocitta : public platform::Module, public platform::SingleInstance<Infocitta> {
public:
    void process_globals();

    // Pushes a new page titled `name` listing the entities of the category's
    // file; waits for that file's download.
    platform::Sub InfoCitta_CaricaElementi(std::string name, std::string fileId);
    void clv_ItemClick(const platform::Value& index, const platform::Value& value);

    // --- globals ---
    platform::PagePtr home;
    customlistviewPtr clv;

private:
    friend class platform::SingleInstance<Infocitta>;
    Infocitta();
    void registerSubs();
};

}  // namespace civora
