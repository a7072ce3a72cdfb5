#pragma once
// What may be opened outside the application. Only the schemes of web pages,
// mail, telephone and the store application leave it; and while a web page's
// navigation is handed to its module, a gate (the page's policy) decides
// whether that page may send an address outside at all.

#include <string>

namespace platform {

// Whether the address's scheme is one the application hands to the system:
// http, https, mailto, tel and the store's scheme.
bool schemeOpensOutside(const std::string& url);

// Decides whether an address may go outside now.
class OutsideOpenGate {
public:
    virtual ~OutsideOpenGate() = default;
    virtual bool allowOutside(const std::string& url) = 0;
};

// While alive, every address opened outside is put to the gate first (the
// innermost scope's gate, when scopes nest).
class OutsideOpenScope {
public:
    explicit OutsideOpenScope(OutsideOpenGate& gate);
    ~OutsideOpenScope();
    OutsideOpenScope(const OutsideOpenScope&) = delete;
    OutsideOpenScope& operator=(const OutsideOpenScope&) = delete;

private:
    OutsideOpenGate* previous_;
};

// True when no scope is open, else the open scope's gate's answer.
bool outsideOpenPermitted(const std::string& url);

}  // namespace platform
