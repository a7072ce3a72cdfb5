/*
 * Turns the platform's Font into a QFont. System families come from Qt's general system font. Icon
 * families come from two font files, which are loaded once into Qt's application font database;
 * the first family name each file registers is kept. loadIconFonts forces that load early, so a
 * missing file surfaces as an Error then rather than at the first icon drawn. Sizes become whole
 * pixel sizes.
 */
#include "fonts_qt.h"

#include <QFile>
#include <QFontDatabase>

#include <cmath>

#include "error.h"

namespace platform {

namespace {

constexpr const char* fontAwesomeFile = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";
constexpr const char* materialIconsFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

struct IconFamilies {
    QString fontAwesome;
    QString materialIcons;
};

QString loadFamily(const char* file, const char* package) {
    if (!QFile::exists(file))
        throw Error(std::string("Missing icon font ") + file + " (install the Debian package " + package + ").");
    int id = QFontDatabase::addApplicationFont(file);
    // A negative id means Qt could not load the file; the empty list then leads to the error
    // below.
    QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) throw Error(std::string("The icon font ") + file + " cannot be read.");
    return families.first();
}

const IconFamilies& families() {
    // A function-local static is built on the first call; if a load throws, it stays unbuilt and
    // the next call tries again.
    static const IconFamilies loaded{loadFamily(fontAwesomeFile, "fonts-font-awesome"),
                                     loadFamily(materialIconsFile, "fonts-material-design-icons-iconfont")};
    return loaded;
}

}  // namespace

void loadIconFonts() { families(); }

QFont toQFont(const Font& font) {
    QFont qfont;
    switch (font.family) {
        case Font::Family::System:
            qfont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
            break;
        case Font::Family::SystemBold:
            qfont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
            qfont.setBold(true);
            break;
        case Font::Family::FontAwesome:
            qfont = QFont(families().fontAwesome);
            break;
        case Font::Family::MaterialIcons:
            qfont = QFont(families().materialIcons);
            break;
    }
    // Rounded to the nearest pixel and never below 1: a size of 16.5 gives 17, and 0.4 gives 1.
    qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(font.size))));
    return qfont;
}

Qt::Alignment toQtAlignment(Align align) {
    switch (align) {
        case Align::Center: return Qt::AlignHCenter;
        case Align::Right: return Qt::AlignRight;
        case Align::Left: break;
    }
    // Left, and any value outside the enum, ends here.
    return Qt::AlignLeft;
}

}  // namespace platform
