// The page `home` shared by main's loaders: each one empties it before it
// loads its own layout.

#include "shell/main.h"

namespace civora {

void Main::clearHome() {
    home->rootPanel()->removeAllViews();
    home->setTopRightButtons({});
    storicoatti_chiudi();
}

void Main::loadContentList() {
    clearHome();
    home->rootPanel()->loadLayout("layclv", *this);
    contentLists.bind(clv, imenu);
}

}  // namespace civora
