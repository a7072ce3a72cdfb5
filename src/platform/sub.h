#pragma once
// Subs that wait: C++20 coroutines that start eagerly and run to their first
// co_await. A caller that does not keep the Sub lets it run on by itself.
//
//   platform::Sub load() { ... co_await job->done(); ... co_await platform::sleep(0); }
//   platform::ValueSub pick() { ... co_return value; }   // co_await pick() -> Value
//
// co_await on a Sub resumes the caller on a later turn with the sub's result,
// also when the sub never waited. An error escaping a sub before its first
// wait is thrown to the caller of the sub; after that it reaches the caller at
// its co_await. An error nobody awaits is logged, as at the loop boundary: at
// once when nobody holds the sub, else when its holder drops it.

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "loop.h"
#include "value.h"

namespace platform {

void reportEscapedError(std::exception_ptr error);  // logs it, as the loop boundary does

namespace detail {

struct SubState {
    bool done = false;
    bool suspendedOnce = false;
    // The sub failed before its first wait: the error went to the caller and
    // the coroutine call itself freed the frame, so no handle may free it again.
    bool failedEagerly = false;
    Value result;
    std::exception_ptr error;
    std::coroutine_handle<> continuation;
};

template <class Promise>
struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Promise> h) noexcept {
        auto state = h.promise().state;
        state->done = true;
        if (state->continuation) {
            auto next = state->continuation;
            state->continuation = nullptr;
            post([next] { next.resume(); });
        } else if (state->error && h.promise().detached) {
            // Nobody holds the sub, so nobody can await it: the error ends here.
            reportEscapedError(std::exchange(state->error, nullptr));
        }
        if (h.promise().detached) h.destroy();
    }
    void await_resume() const noexcept {}
};

template <class Derived>
struct PromiseBase {
    std::shared_ptr<SubState> state = std::make_shared<SubState>();
    bool detached = false;

    std::suspend_never initial_suspend() noexcept { return {}; }
    FinalAwaiter<Derived> final_suspend() noexcept { return {}; }
    void unhandled_exception() {
        if (!state->suspendedOnce) {  // before the first wait: the caller's guard takes it
            state->failedEagerly = true;
            throw;
        }
        state->error = std::current_exception();
    }
    // Every co_await inside a sub marks it as having given the loop back.
    template <class A>
    A&& await_transform(A&& awaitable) noexcept {
        state->suspendedOnce = true;
        return std::forward<A>(awaitable);
    }
};

template <class Promise>
class SubHandle {
public:
    explicit SubHandle(std::coroutine_handle<Promise> h) : handle_(h), state_(h.promise().state) {}
    SubHandle(SubHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)), state_(std::move(other.state_)) {}
    SubHandle& operator=(SubHandle&&) = delete;
    ~SubHandle() {
        if (!handle_ || state_->failedEagerly) return;
        if (handle_.done()) {
            // An error nobody awaited still reaches the log.
            if (state_->error) reportEscapedError(std::exchange(state_->error, nullptr));
            handle_.destroy();
        } else {
            handle_.promise().detached = true;
        }
    }
    bool done() const { return state_->done; }

    // Waits for the sub's completion; resumes on a later turn.
    struct Awaiter {
        std::shared_ptr<SubState> state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            if (state->done)
                post([h] { h.resume(); });
            else
                state->continuation = h;
        }
        Value await_resume() {
            if (state->error) std::rethrow_exception(std::exchange(state->error, nullptr));
            return state->result;
        }
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

protected:
    std::coroutine_handle<Promise> handle_;
    std::shared_ptr<SubState> state_;
};

}  // namespace detail

// A sub that waits and returns nothing.
class Sub {
public:
    struct promise_type : detail::PromiseBase<promise_type> {
        Sub get_return_object() { return Sub(std::coroutine_handle<promise_type>::from_promise(*this)); }
        void return_void() {}
    };
    explicit Sub(std::coroutine_handle<promise_type> h) : handle_(h) {}
    bool done() const { return handle_.done(); }
    auto operator co_await() const { return handle_.operator co_await(); }

private:
    detail::SubHandle<promise_type> handle_;
};

// A sub that waits and returns a value (delivered with its `complete`).
class ValueSub {
public:
    struct promise_type : detail::PromiseBase<promise_type> {
        ValueSub get_return_object() {
            return ValueSub(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        void return_value(Value v) { state->result = std::move(v); }
    };
    explicit ValueSub(std::coroutine_handle<promise_type> h) : handle_(h) {}
    bool done() const { return handle_.done(); }
    auto operator co_await() const { return handle_.operator co_await(); }

private:
    detail::SubHandle<promise_type> handle_;
};

// co_await sleep(ms): resumes on a later turn after ms milliseconds (0 = next turn).
struct SleepAwaiter {
    int ms;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        postDelayed(ms, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};
inline SleepAwaiter sleep(int ms) { return SleepAwaiter{ms}; }

}  // namespace platform
