#pragma once

// The coroutine library's names as the program uses them. The browser's
// build has a standard library whose coroutine support still lives in
// <experimental/coroutine>; the language feature is the same.

#if __has_include(<coroutine>)
#include <coroutine>
namespace cubenet::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
}  // namespace cubenet::coro
#else
#include <experimental/coroutine>
namespace cubenet::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
}  // namespace cubenet::coro
#endif
