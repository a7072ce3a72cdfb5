/*
 * Builds RichText from a stack of open scopes: each append stamps the innermost font, colour and
 * alignment onto a run, merging it into the previous run when all three match. initialize empties
 * both the text and the scopes.
 */
#include "richtext.h"

#include "error.h"

namespace platform {

std::string RichText::plainText() const {
    std::string text;
    for (const RichRun& run : runs) text += run.text;
    return text;
}

void RichTextBuilder::initialize() {
    text_ = RichText();
    scopes_.clear();
}

void RichTextBuilder::openFont(const Font& font) {
    Scope scope;
    scope.kind = Scope::Kind::Font;
    scope.font = font;
    scopes_.push_back(scope);
}

void RichTextBuilder::openColor(std::uint32_t argb) {
    Scope scope;
    scope.kind = Scope::Kind::Color;
    scope.color = argb;
    scopes_.push_back(scope);
}

void RichTextBuilder::openAlignment(const std::string& alignment) {
    Scope scope;
    scope.kind = Scope::Kind::Align;
    // An unknown name throws before anything is pushed, so the scope stack is left unchanged.
    if (alignment == "ALIGN_LEFT")
        scope.align = Align::Left;
    else if (alignment == "ALIGN_CENTER")
        scope.align = Align::Center;
    else if (alignment == "ALIGN_RIGHT")
        scope.align = Align::Right;
    else
        throw Error("Unknown alignment: " + alignment);
    scopes_.push_back(scope);
}

void RichTextBuilder::append(const std::string& text) {
    // Empty text adds no run, so no run is ever left empty.
    if (text.empty()) return;
    RichRun run;
    run.text = text;
    // The innermost open scope of each kind applies.
    for (const Scope& scope : scopes_) {
        switch (scope.kind) {
            case Scope::Kind::Font: run.font = scope.font; break;
            case Scope::Kind::Color: run.color = scope.color; break;
            case Scope::Kind::Align: run.align = scope.align; break;
        }
    }
    // Text appended under the same scopes extends the last run.
    if (!text_.runs.empty()) {
        RichRun& last = text_.runs.back();
        // Appending "a" then "b" under one colour gives the single run "ab"; closing the colour
        // before "b" gives two runs.
        if (last.font == run.font && last.color == run.color && last.align == run.align) {
            last.text += text;
            return;
        }
    }
    text_.runs.push_back(std::move(run));
}

void RichTextBuilder::pop() {
    // Popping with no scope open is ignored rather than raised as an error.
    if (!scopes_.empty()) scopes_.pop_back();
}

void RichTextBuilder::popAll() { scopes_.clear(); }

}  // namespace platform
