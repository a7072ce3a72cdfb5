// A tap that drifts across the line between two streets of the waste pick
// list picks the street pressed, and one let go on another view or past the
// slop picks none, through the harness and through the drive tool alike: both send their
// presses, moves and releases as a display sends a window its input, and a
// held press's release reaches the view where the finger lifted, so a check
// through either sees what a resident sees.

#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/json.h"
#include "platform/view_impl_qt.h"
#include "support/deployment_file.h"
#include "support/drive_run.h"
#include "waste_fixtures.h"

namespace {

using namespace wastetest;
using platform::Value;

// More streets than the pick list shows, so that it scrolls: a press on it is
// held until it is known to be a tap. Its rows, 44 high, start at the
// window's 104, under the search field: Via Roma (zone 1) to 148, then
// Viale delle Rogge (zone 2).
TestServer::Reply manyStreets() {
    std::string file = R"([{"NOME": "Via Roma", "ZONA": "1"}, {"NOME": "Viale delle Rogge", "ZONA": "2"})";
    for (int i = 1; i <= 18; ++i) file += R"(, {"NOME": "Via dei Campi )" + std::to_string(i) + R"(", "ZONA": "3"})";
    return json(file + "]");
}

// A plain widget laid over the pick list's rows, as a row's own view would
// lie, that keeps where each release reached it, in its own coordinates.
class ReleaseProbe : public QWidget {
public:
    std::vector<QPointF> releases;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { releases.push_back(event->position()); }
};

// The zone a screen shows, empty when it shows none.
std::string zoneShown(const Value& screen) {
    for (const auto& v : screen["views"].asList().items())
        if (v["type"].toText() == "label" && v["tag"].toText().rfind("zona_", 0) == 0) return v["text"].toText();
    return "";
}

TEST_F(WasteScreen, ATapDriftingAcrossTwoStreetsPicksTheOnePressedThroughTheHarnessAndTheDriveToolAlike) {
    streets = manyStreets();
    start();
    const std::string deployment = app->dataDir() + "/deployment.json";
    testsupport::writeDeploymentFile(platform::deployment(), deployment);

    const struct {
        const char* what;
        double y1, y2;
        const char* zone;
    } cases[] = {
        {"pressed near Via Roma's foot, let go 6 dip into the next street", 144, 150, "ZONA 1"},
        {"pressed near Viale delle Rogge's head, let go 6 dip into the street above", 151, 145, "ZONA 2"},
        {"pressed on Via Roma's head, let go 6 dip higher on the field", 107, 101, ""},
        {"let go past the slop", 130, 150, ""},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The harness, in this process.
        if (!zoneLabel().empty()) {
            ASSERT_TRUE(app->tapTag("SETTING")) << app->lastError();
        }
        if (!streetChoiceShown()) {
            ASSERT_TRUE(app->openMenu("Raccolta rifiuti")) << app->lastError();
        }
        ASSERT_TRUE(app->type("via")) << app->lastError();
        ASSERT_TRUE(app->drag(150, c.y1, 150, c.y2)) << app->lastError();
        EXPECT_EQ(zoneLabel(), c.zone) << "through the harness";

        // The drive tool, on folders of its own: no zone stored yet.
        const std::string drag =
            "drag:150," + std::to_string(static_cast<int>(c.y1)) + ",150," + std::to_string(static_cast<int>(c.y2));
        const testsupport::DriveRun tool = testsupport::runDrive(
            {"--deployment", deployment, "--data-dir", app->dataDir() + "/drive" + std::to_string(++run),
             "menu:Raccolta rifiuti", "type:via", drag, "dump"});
        ASSERT_EQ(tool.status, 0) << (tool.lines.empty() ? "no output" : tool.lines.front());
        ASSERT_EQ(tool.lines.size(), 1u);
        EXPECT_EQ(zoneShown(platform::parseJson(tool.lines[0])), c.zone) << "through the drive tool";
    }
}

}  // namespace

TEST_F(WasteScreen, AHeldPressLetGoOnThePickListReachesItWhereTheFingerLifted) {
    // The held press goes on to the list only once let go, after the release
    // came in; the release still reaches it where it was let go, 6 dip below
    // the press, as it does in a window.
    streets = manyStreets();
    start();
    ASSERT_TRUE(app->openMenu("Raccolta rifiuti")) << app->lastError();
    ASSERT_TRUE(app->type("via")) << app->lastError();
    auto* probe = new ReleaseProbe;
    probe->setParent(civora::Rifiuti::instance()->sv->lv->impl()->widget);
    probe->setGeometry(0, 0, 375, 400);
    probe->show();
    ASSERT_TRUE(app->drag(150, 144, 150, 150)) << app->lastError();
    EXPECT_EQ(probe->releases, std::vector<QPointF>{QPointF(150, 46)});
}
