// Push messages' boxes as the resident reads them: in the order sent, the
// first one in front and each OK showing the next; the window behind dimmed
// as under one box however many wait; a long message's text scrolls to its
// end, its OK in sight.

#include <QImage>

#include "platform/application.h"
#include "shell_fixtures.h"
#include "shot_ink.h"
#include "support/push_alert.h"

namespace {

using namespace shelltest;
using platform::Value;

using testsupport::deliverAlert;

class PushBoxes : public ShellScreen {
protected:
    // The box in front: the last of those shown (the boxes waiting come after them).
    Value frontBox() const {
        Value front;
        const platform::List dialogs = app->dialogs();
        for (const Value& dialog : dialogs.items())
            if (!dialog["waiting"].toBool()) front = dialog;
        return front;
    }
    // The colour of the window at a point left free by the boxes, in dip.
    QRgb colourBehind() const {
        const QImage shot = shotink::windowShot();
        const double scale = static_cast<double>(shot.width()) / 375;
        return shot.pixel(static_cast<int>(20 * scale), static_cast<int>(600 * scale));
    }
};

TEST_F(PushBoxes, MessagesAreReadInTheOrderSentEachOkShowingTheNext) {
    start();
    for (const char* alert : {"Primo", "Secondo", "Terzo"}) deliverAlert(alert);
    ASSERT_TRUE(app->waitIdle());
    ASSERT_EQ(app->dialogs().size(), 3u);
    for (const char* alert : {"Primo", "Secondo", "Terzo"}) {
        SCOPED_TRACE(alert);
        const Value front = frontBox();
        EXPECT_EQ(front["title"].toText(), "Push message!");
        EXPECT_NE(front["text"].toText().find(alert), std::string::npos) << front["text"].toText();
        ASSERT_TRUE(app->tapDialogButton("OK")) << app->lastError();
    }
    EXPECT_TRUE(app->dialogs().items().empty());
}

TEST_F(PushBoxes, TwelveWaitingMessagesDimTheWindowAsOneDoes) {
    start();
    const QRgb undimmed = colourBehind();
    deliverAlert("Primo");
    ASSERT_TRUE(app->waitIdle());
    const QRgb underOne = colourBehind();
    ASSERT_TRUE(app->tapDialogButton("OK")) << app->lastError();

    for (int i = 1; i <= 12; ++i) deliverAlert("Avviso " + std::to_string(i));
    ASSERT_TRUE(app->waitIdle());
    ASSERT_EQ(app->dialogs().size(), 12u);
    EXPECT_NE(underOne, undimmed) << "a box dims the window";
    EXPECT_EQ(colourBehind(), underOne) << "the window is darker under twelve boxes than under one";
}

TEST_F(PushBoxes, ALongMessageScrollsToItsEndUnderADragWithItsOkInSight) {
    start();
    deliverAlert(testsupport::numberedWords(1500));
    ASSERT_TRUE(app->waitIdle());
    Value box = frontBox();
    ASSERT_TRUE(box["scrolls"].toBool());
    EXPECT_EQ(box["scrollY"].toNumber(), 0);
    EXPECT_GE(box["top"].toNumber(), 0);
    EXPECT_LE(box["top"].toNumber() + box["height"].toNumber(), 667) << "the box and its OK leave the window";

    // Drags up the middle of the box, as a resident reads on: the first one
    // flicks the text, which glides on; the others rest before they let go.
    const double x = box["left"].toNumber() + box["width"].toNumber() / 2;
    const double low = box["top"].toNumber() + box["height"].toNumber() - 100;
    const double high = box["top"].toNumber() + 100;
    ASSERT_TRUE(app->drag(x, low, x, high)) << app->lastError();
    box = frontBox();
    EXPECT_GT(box["scrollY"].toNumber(), low - high) << "no glide";
    for (int i = 0; i < 100 && box["scrollY"].toNumber() < box["scrollEnd"].toNumber(); ++i) {
        ASSERT_TRUE(app->drag(x, low, x, high, 100)) << app->lastError();
        box = frontBox();
    }
    EXPECT_EQ(box["scrollY"].toNumber(), box["scrollEnd"].toNumber()) << "the end of the text is not reached";
    EXPECT_GT(box["scrollEnd"].toNumber(), 1000);
    ASSERT_TRUE(app->tapDialogButton("OK")) << app->lastError();
    EXPECT_TRUE(app->dialogs().items().empty());
}

}  // namespace
