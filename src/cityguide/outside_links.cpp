/*
 * Builds the addresses the city guide hands to the phone for a call, an e-mail or a map point.
 * encodeKeeping encodes runs of text with encodeQueryValue and leaves chosen characters literal
 * between them.
 */
#include "cityguide/outside_links.h"

#include <string_view>

#include "platform/http.h"

namespace civora {
namespace {

// Percent-encodes everything but the unreserved characters and `keep`.
std::string encodeKeeping(const std::string& value, std::string_view keep) {
    std::string out;
    std::string run;
    for (char c : value) {
        // Characters outside `keep` build up in `run`, which is encoded as a whole when a kept
        // character or the end of the text arrives; "+39 0" with keep "+" encodes "39 0" after a
        // literal "+".
        if (keep.find(c) == std::string_view::npos) {
            run += c;
            continue;
        }
        out += platform::encodeQueryValue(run);
        run.clear();
        out += c;
    }
    return out + platform::encodeQueryValue(run);
}

}  // namespace

std::string telUrl(const std::string& number) { return "tel:" + encodeKeeping(number, "+"); }

std::string mailtoUrl(const std::string& address) { return "mailto:" + encodeKeeping(address, "@+"); }

std::string mapsUrl(const std::string& host, const std::string& latitude, const std::string& longitude) {
    return "http://" + host + "/?q=" + platform::encodeQueryValue(latitude) + "," +
           platform::encodeQueryValue(longitude);
}

}  // namespace civora
