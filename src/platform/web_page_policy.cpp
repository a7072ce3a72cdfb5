/*
 * Keeps one-shot permissions for opening addresses outside and a per-document log budget;
 * documentLoading resets both.
 */
#include "web_page_policy.h"

#include "log.h"

namespace platform {

namespace {

// The text cut to at most `bytes` bytes, not inside a UTF-8 character.
std::string shortened(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // Steps back over continuation bytes (10xxxxxx): "aé" is 3 bytes, and cut at 2, text[2] is é's
    // second byte, so the result is "a...".
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

}  // namespace

void WebPagePolicy::documentLoading() {
    documentAddressLeft_ = true;
    linesLeft_ = maxLinesPerDocument;
}

void WebPagePolicy::tapped() { tapPending_ = true; }

bool WebPagePolicy::allowOutside(const std::string& url) {
    if (tapPending_) {
        tapPending_ = false;
        return true;
    }
    if (documentAddressLeft_) {
        documentAddressLeft_ = false;
        return true;
    }
    note("Not opened outside without a tap on the page: " + url);
    return false;
}

void WebPagePolicy::note(const std::string& line) {
    if (linesLeft_ <= 0) return;
    if (--linesLeft_ == 0) {
        log("Web page: further lines of this document are not logged");
        return;
    }
    log(shortened(line, maxLineBytes));
}

}  // namespace platform
