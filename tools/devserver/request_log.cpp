#include "request_log.h"

#include <cstdio>
#include <regex>

namespace devserver {

std::string maskedTarget(const std::string& target) {
    // The names as sent, percent-encoded or not ("$" is %24).
    static const std::regex tokens(R"(((?:^|[?&])(?:access_token|key|(?:\$|%24){2}app_token)=)[^&]*)",
                                   std::regex::icase);
    return std::regex_replace(target, tokens, "$1***");
}

void logRequest(const httplib::Request& req, const httplib::Response& res) {
    const std::string line = req.method + " " + maskedTarget(req.target) + " " + std::to_string(res.status) + " " +
                             std::to_string(res.body.size()) + "B\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace devserver
