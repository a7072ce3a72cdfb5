#include "request_log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace devserver {

namespace {

// Whether a query parameter's name, decoded as the server decodes it, names a token.
bool namesToken(const std::string& sentName) {
    std::string name = httplib::detail::decode_url(sentName, true);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name == "access_token" || name == "$$app_token" || name == "key";
}

}  // namespace

std::string maskedTarget(const std::string& target) {
    const std::size_t question = target.find('?');
    if (question == std::string::npos) return target;
    std::string out = target.substr(0, question + 1);
    // Parameters are split at "&" and named before the first "=", as the server reads them.
    std::size_t start = question + 1;
    while (true) {
        const std::size_t end = std::min(target.find('&', start), target.size());
        const std::string pair = target.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos && namesToken(pair.substr(0, equals)))
            out += pair.substr(0, equals + 1) + "***";
        else
            out += pair;
        if (end == target.size()) break;
        out += '&';
        start = end + 1;
    }
    return out;
}

void logRequest(const httplib::Request& req, const httplib::Response& res) {
    const std::string line = req.method + " " + maskedTarget(req.target) + " " + std::to_string(res.status) + " " +
                             std::to_string(res.body.size()) + "B\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace devserver
