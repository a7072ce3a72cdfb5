#pragma once
// Private to the runtime's Qt side: the decoded picture behind a Bitmap, for
// the views that show it.

#include <QImage>

#include "bitmap.h"

namespace platform {

struct Bitmap::Impl {
    QImage image;
};

}  // namespace platform
