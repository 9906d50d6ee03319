// C++20 coroutines on every standard library the game builds with. The browser compiler's libc++ 13
// has them only as <experimental/coroutine>, with the same types in std::experimental; the compiler
// itself looks for them there, so only their names are brought into std.
#pragma once

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000 && __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#else
#include <coroutine>
#endif
