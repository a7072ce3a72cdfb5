/*
 * Byte-level text helpers. foldCase lowers ASCII and two-byte Latin-1 letters for case-blind
 * search, splitPath and encodePathSegment take URL paths apart and rebuild their segments, and
 * escapeHtml prepares text for HTML. No UTF-8 lead byte other than C3 gets special handling.
 */
#include "text.h"

namespace devserver {

std::string foldCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            folded += static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < text.size()) {
            // U+00C0..U+00DE are encoded C3 80..C3 9E; their lower case is
            // 0x20 higher, except U+00D7 (the multiplication sign).
            auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                next = static_cast<unsigned char>(next + 0x20);
            // The pair is emitted as one unit and i skips the second byte, so C3 89 (É) becomes C3
            // A9 (é); a lone C3 at the very end falls to the last branch unchanged.
            folded += static_cast<char>(c);
            folded += static_cast<char>(next);
            ++i;
        } else {
            folded += static_cast<char>(c);
        }
    }
    return folded;
}

bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    return foldCase(haystack).find(foldCase(needle)) != std::string::npos;
}

std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> segments;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        // When no slash is left, slash is npos and substr clamps the count to the rest of the
        // text, so the last segment is taken whole; an empty path gives one empty segment, and
        // "/a" gives "", "a".
        segments.emplace_back(path.substr(start, slash - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return segments;
}

std::string encodePathSegment(std::string_view segment) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : segment) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            encoded += c;
        } else {
            // Every other byte, multi-byte UTF-8 included, becomes %XX in upper-case hex: a space
            // gives %20, the byte C3 gives %C3.
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string escapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace devserver
