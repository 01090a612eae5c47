#pragma once

// The program's routines that wait (for a click, for a pause, for the next
// frame of an animation) are coroutines: Task<T>. A routine that waits
// co_awaits one of the screen's waits, and a routine that calls one that
// waits co_awaits it in turn:
//
//   Task<> HandleClicks(Program& p) {
//     while (p.scr.ButtonDown() == 0) co_await p.scr.ServiceEventsWhileWaiting();
//     ...
//   }
//   co_await HandleClicks(p);
//
// A screen that can do a wait at once (the tests' scripted screen) does it
// there and then, and the routines run through without ever suspending. A
// window's screen cannot: the wait suspends the routine, control goes back
// to the host's own event loop, and the host resumes the routine when the
// wait is over. Nothing blocks and no second stack is needed.
//
// A Task starts when it is first co_awaited (or started by whoever drives
// the outermost one) and owns its coroutine: destroying a Task that waits
// destroys its routine and every routine that it waits on, innermost last.

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "screen/coroutine.h"

namespace cubenet {

template <typename T = void>
class Task;

namespace task_detail {

struct PromiseBase {
  // Whoever co_awaited the routine; resumed when it ends, if it is waiting
  // by then (a routine that ends without ever suspending returns into its
  // caller's co_await instead).
  coro::coroutine_handle<> caller;
  bool caller_waits = false;
  std::exception_ptr error;

  coro::suspend_always initial_suspend() noexcept { return {}; }

  // At the end, a caller that waits is resumed from here: by a plain call,
  // not a handover of the stack, which the browser's build cannot do. The
  // stack does not grow with it, for a routine is only ever resumed by the
  // host when everything has suspended, and returns to it when everything
  // has suspended again. Nothing here touches the ended routine once its
  // caller runs, which destroys it.
  struct Ending {
    bool await_ready() noexcept { return false; }
    template <typename Promise>
    void await_suspend(coro::coroutine_handle<Promise> h) noexcept {
      PromiseBase& p = h.promise();
      if (p.caller_waits) p.caller.resume();
    }
    void await_resume() noexcept {}
  };
  Ending final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <typename T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  template <typename V>
  void return_value(V&& v) {
    value.emplace(std::forward<V>(v));
  }
  T Take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
  void Take() {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace task_detail

template <typename T>
class [[nodiscard]] Task {
 public:
  using promise_type = task_detail::Promise<T>;
  using Handle = coro::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) noexcept : h_(h) {}
  Task(Task&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  // Runs the routine to its end, or until it waits; the caller goes on once
  // it has ended, with its result (or its exception).
  auto operator co_await() && noexcept {
    struct Awaiter {
      Handle h;
      bool await_ready() const noexcept { return false; }
      bool await_suspend(coro::coroutine_handle<> caller) noexcept {
        promise_type& p = h.promise();
        p.caller = caller;
        h.resume();
        if (h.done()) return false;  // ended at once: the caller goes on
        p.caller_waits = true;
        return true;
      }
      T await_resume() { return h.promise().Take(); }
    };
    return Awaiter{h_};
  }

  // For whoever drives the outermost routine: starts it; it runs until it
  // first waits or ends.
  void Start() {
    if (!h_ || started_) throw std::logic_error("a task is started once");
    started_ = true;
    h_.resume();
  }
  bool started() const { return started_; }
  bool done() const { return h_ && h_.done(); }
  // The result of a routine that has ended, or its exception rethrown.
  T Result() {
    if (!done()) throw std::logic_error("the task has not ended");
    return h_.promise().Take();
  }

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }

  Handle h_;
  bool started_ = false;
};

namespace task_detail {

template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(coro::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(coro::coroutine_handle<Promise<void>>::from_promise(*this));
}

}  // namespace task_detail

// Runs a routine on a screen that does every wait at once (the scripted
// screen) from start to end, and returns its result or rethrows its
// exception. A routine that suspends all the same is a fault of the screen.
template <typename T>
T RunAtOnce(Task<T> task) {
  task.Start();
  if (!task.done()) throw std::logic_error("a routine waited on a screen that cannot wait");
  return task.Result();
}

}  // namespace cubenet
