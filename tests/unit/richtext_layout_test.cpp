// Rich text as Qt lays it out: each paragraph takes the alignment of the
// first run that writes into it, and a line feed belongs to the paragraph it
// ends, so a line opened by the feed of a differently aligned run keeps its own.

#include <gtest/gtest.h>

#include <QTextBlock>

#include <vector>

#include "platform/richtext.h"
#include "platform/richtext_qt.h"

using platform::Align;
using platform::RichTextBuilder;

namespace {

std::vector<Qt::Alignment> paragraphAlignments(const platform::RichText& text) {
    const auto document = platform::makeDocument(text, platform::TextDefaults{}, 300, true);
    std::vector<Qt::Alignment> out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        out.push_back(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
    return out;
}

}  // namespace

TEST(RichTextLayout, ALineFeedBelongsToTheParagraphItEnds) {
    // A small left-aligned heading whose feed is inside its scope, then a centred name.
    RichTextBuilder text;
    text.initialize();
    text.openAlignment("ALIGN_LEFT");
    text.append("Pizzeria\n");
    text.popAll();
    text.openAlignment("ALIGN_CENTER");
    text.append("Da Mario\n");
    text.append("Via Roma 21");
    text.popAll();
    EXPECT_EQ(paragraphAlignments(text.result()),
              (std::vector<Qt::Alignment>{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter}));
}

TEST(RichTextLayout, AnEmptyParagraphTakesTheRunThatEndsItAndTextOutsideScopesTheView) {
    RichTextBuilder text;
    text.initialize();
    text.append("Testo\n");  // no scope: the view's own alignment (left)
    text.openAlignment("ALIGN_RIGHT");
    text.append("\n");  // an empty line ended by a right-aligned feed
    text.popAll();
    text.append("Fine");
    EXPECT_EQ(paragraphAlignments(text.result()),
              (std::vector<Qt::Alignment>{Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft}));
}
