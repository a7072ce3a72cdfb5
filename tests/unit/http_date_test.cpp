// HTTP dates as servers send them in Date and Retry-After: one of three
// forms, read whole and exactly, always in GMT.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/http_date.h"

TEST(HttpDate, EachFormIsReadWholeAndExactlyInGmt) {
    const std::int64_t sunday = 784111777000;  // Sun, 06 Nov 1994 08:49:37 GMT
    const struct {
        std::string text;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", sunday},
        {"Sunday, 06-Nov-94 08:49:37 GMT", sunday},
        {"Sun Nov  6 08:49:37 1994", sunday},
        {" Sun, 06 Nov 1994 08:49:37 GMT\t", sunday},  // the spaces around a header's value are none of it
        {"Wed Nov 16 08:49:37 1994", sunday + 10 * 86400000},
        {"Thursday, 01-Jan-70 00:00:00 GMT", 0},                   // a two-digit year from 70: the 1900s
        {"Saturday, 01-Jan-00 00:00:00 GMT", 946684800000},        // below 70: the 2000s
        {"x 06 Nov 1994 08:49:37 y", std::nullopt},
        {"06 Nov 1994 08:49:37 +0900", std::nullopt},
        {"Sun, 06 Nov 1994 17:49:37 +0900", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 GMT later", std::nullopt},
        {"Sun, 06 nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 94 08:49:37 GMT", std::nullopt},
        {"Sun, 06-Nov-94 08:49:37 GMT", std::nullopt},
        {"Sunday, 06 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun Nov 6 08:49:37 1994", std::nullopt},
        {"Sun, 31 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::httpDateMs(c.text), c.ms) << '"' << c.text << '"';
}
