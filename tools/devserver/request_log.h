#pragma once
// One line per request on stderr: method, target, status, body size. Token
// values in the query are masked so that the log never holds a secret.

#include <string>

#include <httplib.h>

namespace devserver {

// The request target with the values of access_token and $$app_token replaced
// by "***"; the names are compared as the server decodes them (%61ccess_token too).
std::string maskedTarget(const std::string& target);

void logRequest(const httplib::Request& req, const httplib::Response& res);

}  // namespace devserver
