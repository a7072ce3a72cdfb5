#pragma once
// Rich text: runs of text with the font, colour and alignment of the scopes
// open when each run was appended. A run outside every scope takes the
// font, colour and alignment of the view that shows it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "font.h"

namespace platform {

struct RichRun {
    std::string text;
    std::optional<Font> font;
    std::optional<std::uint32_t> color;  // ARGB
    std::optional<Align> align;
    bool operator==(const RichRun&) const = default;
};

struct RichText {
    std::vector<RichRun> runs;
    std::string plainText() const;
    bool operator==(const RichText&) const = default;
};

// Builds a RichText by opening scopes, appending text and closing scopes.
class RichTextBuilder {
public:
    void initialize();  // starts a new, empty text
    void openFont(const Font& font);
    void openColor(std::uint32_t argb);
    // "ALIGN_LEFT", "ALIGN_CENTER" or "ALIGN_RIGHT"; throws Error for any other text.
    void openAlignment(const std::string& alignment);
    void append(const std::string& text);
    void pop();     // closes the last open scope
    void popAll();  // closes every open scope
    const RichText& result() const { return text_; }

private:
    struct Scope {
        enum class Kind { Font, Color, Align } kind;
        Font font;
        std::uint32_t color = 0;
        Align align = Align::Left;
    };
    RichText text_;
    std::vector<Scope> scopes_;
};

}  // namespace platform
