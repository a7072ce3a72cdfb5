#pragma once
// How much is drawn in a part of the window, read from a screenshot: the
// dark pixels (text, glyphs) inside an area given in window dip; and the
// screenshot itself, for tests that tell inks apart by their colours.

#include <QImage>
#include <QRect>
#include <QString>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/driver.h"

namespace shotink {

// A screenshot of the window, null when none could be taken.
inline QImage windowShot() {
    // Tests run side by side: each process and each shot has a file of its own.
    static int shots = 0;
    const std::string name = "civora-ink-" + std::to_string(getpid()) + "-" + std::to_string(++shots) + ".png";
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    if (!platform::driver::screenshot(path)) return {};
    const QImage shot(QString::fromStdString(path));
    std::filesystem::remove(path);
    return shot;
}

// Dark pixels inside `area`, or -1 when no screenshot could be taken.
inline int inkIn(const QRect& area, int windowWidth = 375) {
    const QImage shot = windowShot();
    if (shot.isNull()) return -1;
    const double scale = static_cast<double>(shot.width()) / windowWidth;
    const QRect pixels = QRect(static_cast<int>(area.x() * scale), static_cast<int>(area.y() * scale),
                               static_cast<int>(area.width() * scale), static_cast<int>(area.height() * scale)) &
                         shot.rect();
    int ink = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) ink += qGray(shot.pixel(x, y)) < 128;
    return ink;
}

}  // namespace shotink
