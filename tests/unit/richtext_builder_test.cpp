// The rich-text builder: each run carries the font, colour and alignment of
// the scopes open when it was appended; text outside every scope carries none.

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/richtext.h"

using platform::Align;
using platform::Font;
using platform::RichRun;
using platform::RichTextBuilder;

TEST(RichTextBuilder, RunsKeepTheScopesOpenWhenTheyWereAppended) {
    RichTextBuilder builder;
    builder.initialize();
    builder.openAlignment("ALIGN_LEFT");
    builder.openFont(Font::fontAwesome(20));
    builder.append("\xEF\x80\x95");
    // popAll closes both the alignment and the font scope, so " Home" is appended outside every
    // scope and its run carries no font, colour or alignment.
    builder.popAll();
    builder.append(" Home");
    builder.openColor(0xFFFF0000);
    builder.openFont(Font::bold(16));
    builder.append("Titolo");
    builder.pop();  // the font only: the colour stays
    builder.append(" rosso");
    builder.popAll();

    // Four runs are expected because a run ends wherever the set of open scopes changes: "Titolo"
    // and " rosso" share the colour but differ in font, so they are not joined.
    const auto& runs = builder.result().runs;
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], (RichRun{"\xEF\x80\x95", Font::fontAwesome(20), std::nullopt, Align::Left}));
    EXPECT_EQ(runs[1], (RichRun{" Home", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(runs[2], (RichRun{"Titolo", Font::bold(16), 0xFFFF0000u, std::nullopt}));
    EXPECT_EQ(runs[3], (RichRun{" rosso", std::nullopt, 0xFFFF0000u, std::nullopt}));
    // plainText is the runs' text joined in order with nothing put between them.
    EXPECT_EQ(builder.result().plainText(), "\xEF\x80\x95 HomeTitolo rosso");
}

TEST(RichTextBuilder, InnerScopesOfTheSameKindWinAndTextUnderTheSameScopesJoins) {
    RichTextBuilder builder;
    builder.openFont(Font::system(12));
    // With both fonts open, the inner bold(18) is the one the runs take, not the outer system(12).
    builder.openFont(Font::bold(18));
    builder.append("a");
    // "b" is appended under exactly the scopes of "a", so it joins that run, which is why only two
    // runs are expected.
    builder.append("b");
    // pop closes only the innermost scope, so "c" falls back to the outer system(12) font.
    builder.pop();
    builder.append("c");
    const auto& runs = builder.result().runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "ab");
    EXPECT_EQ(runs[0].font, Font::bold(18));
    EXPECT_EQ(runs[1].font, Font::system(12));
}

TEST(RichTextBuilder, InitializeStartsAfreshAndUnknownAlignmentsAreErrors) {
    RichTextBuilder builder;
    builder.openColor(0xFF00FF00);
    builder.append("x");
    // initialize drops the run "x" and the open colour scope alike, so "y" carries no colour even
    // though no pop was made.
    builder.initialize();
    builder.append("y");
    EXPECT_EQ(builder.result().runs, (std::vector<RichRun>{{"y", std::nullopt, std::nullopt, std::nullopt}}));
    // "ALIGN_MIDDLE" is not one of the names openAlignment accepts, so it throws platform::Error.
    EXPECT_THROW(builder.openAlignment("ALIGN_MIDDLE"), platform::Error);
}
