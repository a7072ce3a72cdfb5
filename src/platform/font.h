#pragma once
// Fonts as the features name them: the system font (regular or bold) and the
// two icon fonts, each at a size in points.

namespace platform {

struct Font {
    enum class Family { System, SystemBold, FontAwesome, MaterialIcons };
    Family family = Family::System;
    double size = 17;

    static Font system(double size) { return {Family::System, size}; }
    static Font bold(double size) { return {Family::SystemBold, size}; }
    static Font fontAwesome(double size) { return {Family::FontAwesome, size}; }
    static Font materialIcons(double size) { return {Family::MaterialIcons, size}; }
    bool operator==(const Font&) const = default;
};

// Horizontal text alignment of labels and rich-text paragraphs.
enum class Align { Left, Center, Right };

}  // namespace platform
