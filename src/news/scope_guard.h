#pragma once
// ScopeGuard: runs a cleanup when the scope it lives in ends, by return,
// error or the end of a sub that waits, so a loader that shows the progress
// indicator hides it on every path.

#include <utility>

namespace civora {

// Runs its function once, when it goes out of scope.
template <class F>
class ScopeGuard {
public:
    explicit ScopeGuard(F f) : f_(std::move(f)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() { f_(); }

private:
    F f_;
};

}  // namespace civora
