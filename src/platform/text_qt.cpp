// The lower case of code points, from Qt's Unicode tables.

#include <QChar>

#include "text.h"

namespace platform::text {

std::u32string lowerCase(std::u32string_view codePoints) {
    std::u32string out(codePoints);
    for (char32_t& c : out) {
        // ASCII, the bulk of street names, without the table lookup.
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        } else {
            c = QChar::toLower(c);
        }
    }
    return out;
}

}  // namespace platform::text
