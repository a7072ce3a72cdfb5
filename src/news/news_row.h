#pragma once
// The row the news list shows for an item of the news service.

#include "platform/richtext.h"
#include "platform/value.h"

namespace civora {

// The title in bold 18, an empty line, the short description in 14.
platform::RichText newsRow(const platform::Map& item);

}  // namespace civora
