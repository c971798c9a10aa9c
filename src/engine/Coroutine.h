#pragma once
// The one place that includes the coroutine header. The browser toolchain's library only has
// the experimental header, so its names are mapped here for that compiler.
#if defined(__EMSCRIPTEN__) && __has_include(<experimental/coroutine>) && !__has_include(<coroutine>)
#include <experimental/coroutine>
// clang 14 warns at every co_await that the experimental names are going away; they are the
// only ones this library has, and the warning would stop -Werror builds of every includer.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
namespace tiltyard::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace tiltyard::co
#else
#include <coroutine>
namespace tiltyard::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace tiltyard::co
#endif
