/*
 * Converts text between UTF-8 and UTF-32 code points. Decoding turns each malformed sequence into
 * one U+FFFD and goes on at the first byte it did not consume. Encoding writes each code point in
 * one to four bytes and does not check its range.
 */
#include "text.h"

namespace platform::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the sequence a lead byte starts, 0 for a byte that cannot lead one.
int sequenceLength(unsigned char lead) {
    // C0 and C1 cannot lead, since they would only encode ASCII overlong. Bytes from F5 up would
    // start values past U+10FFFF.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

std::u32string toCodePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = sequenceLength(lead);
        // A stray continuation byte or an invalid lead becomes one U+FFFD and consumes one byte.
        if (length <= 1) {
            out.push_back(length == 1 ? lead : kReplacement);
            ++i;
            continue;
        }
        // Keeps the lead's payload bits: for length 2 the mask is 0x7F >> 2 = 0x1F (5 bits), for 3
        // it is 0x0F, and for 4 it is 0x07.
        char32_t code = lead & (0x7F >> length);
        int taken = 1;
        // Stops at the end of the input or at a byte that is not a continuation byte; that byte is
        // not consumed, so it starts the next sequence.
        for (; taken < length && i + taken < utf8.size(); ++taken) {
            const auto next = static_cast<unsigned char>(utf8[i + taken]);
            if ((next & 0xC0) != 0x80) break;
            code = (code << 6) | (next & 0x3F);
        }
        // Rejects overlong forms, surrogates and values past U+10FFFF. For example, E0 80 80
        // decodes to 0, which is below 0x800, so it becomes U+FFFD.
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        const bool valid = taken == length && code >= smallest && (code < 0xD800 || code > 0xDFFF) && code <= 0x10FFFF;
        out.push_back(valid ? code : kReplacement);
        // A truncated sequence such as E2 82 followed by 'A' gives one U+FFFD, and then 'A' is
        // read on its own.
        i += static_cast<std::size_t>(taken);
    }
    return out;
}

std::string toUtf8(std::u32string_view codePoints) {
    std::string out;
    // Reserves one byte per code point, a lower bound that the pushes grow past when needed.
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Code points above U+10FFFF, and surrogates in the branch above, are encoded without
            // any check.
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace platform::text
