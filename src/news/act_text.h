#pragma once
// The text of an act, built alike for its row in the acts list and for its
// detail page.

#include <string>

#include "platform/richtext.h"
#include "platform/value.h"

namespace civora {

class Main;

// A number field of an act in decimal without decimals (2017.0 gives "2017"),
// or "" when the field holds no number: such an act is shown without it.
std::string actNumber(Main& main, const platform::Value& field);

// Appends the act's five parts (register and act numbers, dates, office,
// kind, subject) to `text`, ending with `breaksAfterSubject` line breaks.
void appendActText(Main& main, platform::RichTextBuilder& text, const platform::Map& act, int breaksAfterSubject);

}  // namespace civora
