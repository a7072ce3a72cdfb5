#pragma once
// Addresses the city guide opens outside the application: a call, an e-mail
// and a point in the maps application. Every value is percent-encoded, so a
// space, "&", "#" or "?" in it stays part of that one value.

#include <string>

namespace civora {

// "tel:" and the number; "+" stays readable.
std::string telUrl(const std::string& number);
// "mailto:" and the address; "@" and "+" stay readable.
std::string mailtoUrl(const std::string& address);
// "http://" host "/?q=" latitude "," longitude.
std::string mapsUrl(const std::string& host, const std::string& latitude, const std::string& longitude);

}  // namespace civora
