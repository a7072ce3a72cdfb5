/*
 * Decides whether an address may leave the application: its scheme must be in a fixed list, and
 * while an OutsideOpenScope lives its gate must also agree. Scopes chain through currentGate, each
 * restoring the gate it replaced, so nested scopes must end in reverse order.
 */
#include "outside_opens.h"

#include <algorithm>
#include <cctype>

#include "deployment.h"

namespace platform {

namespace {

OutsideOpenGate* currentGate = nullptr;

// The address's scheme in lower case; empty when it has none.
std::string schemeOf(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
    for (char& c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

}  // namespace

bool schemeOpensOutside(const std::string& url) {
    const std::string scheme = schemeOf(url);
    // Maps and the maps application are reached over http.
    static const std::string allowed[] = {"http", "https", "mailto", "tel", storeScheme};
    return std::find(std::begin(allowed), std::end(allowed), scheme) != std::end(allowed);
}

OutsideOpenScope::OutsideOpenScope(OutsideOpenGate& gate) : previous_(currentGate) { currentGate = &gate; }

OutsideOpenScope::~OutsideOpenScope() { currentGate = previous_; }

bool outsideOpenPermitted(const std::string& url) { return !currentGate || currentGate->allowOutside(url); }

}  // namespace platform
