// Texts by character: UTF-8 to code points and back, and lower case one code
// point for one, so that a search position found in the lower case points at
// the same characters of the original text.

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

using namespace platform::text;

TEST(Text, CodePointsRoundTripThroughUtf8) {
    for (const std::string text : {"", "Via Roma", "Piazza della Libertà", "Città – 20 €", "🗑 Raccolta"}) {
        EXPECT_EQ(toUtf8(toCodePoints(text)), text) << text;
    }
    EXPECT_EQ(toCodePoints("Libertà").size(), 7u);
    EXPECT_EQ(toCodePoints("🗑").size(), 1u);
}

TEST(Text, MalformedBytesBecomeOneReplacementCharacterEach) {
    const struct {
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"a\xFF" "b", U"a\uFFFDb"},          // a byte that starts nothing
        {"a\xC3", U"a\uFFFD"},               // a sequence cut at the end
        {"\xC3(", U"\uFFFD("},               // a lead byte without its continuation
        {"\xE0\x80\x80", U"\uFFFD"},         // an overlong form
        {"\xED\xA0\x80", U"\uFFFD"},         // a surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(toCodePoints(c.bytes), c.expected);
}

TEST(Text, LowerCaseKeepsOneCodePointPerCharacter) {
    EXPECT_EQ(toUtf8(lowerCase(toCodePoints("VIA DELLA LIBERTÀ"))), "via della libertà");
    EXPECT_EQ(toUtf8(lowerCase(toCodePoints("ÉCOLE Ñandú ÄÖÜ"))), "école ñandú äöü");
    EXPECT_EQ(toUtf8(lowerCase(toCodePoints("già 123 ‘x’"))), "già 123 ‘x’");
    const std::u32string upper = toCodePoints("İSTANBUL");
    EXPECT_EQ(lowerCase(upper).size(), upper.size());
}

}  // namespace
