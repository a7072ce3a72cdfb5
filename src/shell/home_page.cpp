// The page `home` shared by main's loaders: each one empties it before it
// loads its own layout.

#include "shell/main.h"

namespace civora {

void Main::clearHome() {
    home->rootPanel()->removeAllViews();
    home->setTopRightButtons({});
    storicoatti_chiudi();
}

}  // namespace civora
