/*
 * Catches anything escaping a callback and logs its message, so the error ends here instead of
 * propagating further.
 */
#include "loop.h"

#include <exception>

#include "log.h"
#include "sub.h"

namespace platform {

void reportEscapedError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        log(e.what());
    } catch (...) {
        // Thrown values of other types carry no message to read.
        log("Unknown error");
    }
}

void runGuarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        reportEscapedError(std::current_exception());
    }
}

}  // namespace platform
