// The portable binder: what the C++ wrappers that make_lazy_stubs.cmake writes call. A
// wrapper has the signature of the library's function (its parameter and result types
// read from the library's own declaration) and the function's name as its symbol; its
// first call binds through LazyLibraryBind, later calls go through the slot the binding
// filled. Any processor serves, but a variadic function cannot be forwarded (the x86-64
// binder serves those).
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "vm/platform/lazylib/lazy_library.h"

// Like the x86-64 stubs, the wrappers are the program's own: a shared library that the
// program links keeps calling its own dependencies.
#define QUOR_LAZY_HIDDEN __attribute__((visibility("hidden")))

namespace quor::lazy {

template <typename Function>
struct Signature;

template <typename R, typename... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Arguments = std::tuple<A...>;
  static constexpr std::size_t kCount = sizeof...(A);
};

template <typename R, typename... A>
struct Signature<R (*)(A..., ...)> {
  static_assert(sizeof(R*) == 0, "a variadic function needs the x86-64 binder");
};

template <typename Function>
using Result = typename Signature<Function>::Result;
template <typename Function, std::size_t i>
using Argument = std::tuple_element_t<i, typename Signature<Function>::Arguments>;
template <typename Function>
constexpr std::size_t kArgumentCount = Signature<Function>::kCount;

// The failure value of a LazySymbol as the function's result type.
template <typename R>
R FailureValue(std::intptr_t value) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_pointer_v<R>) {
    return reinterpret_cast<R>(value);
  } else {
    return static_cast<R>(value);
  }
}

// The bound function, or null when the library or the function is missing.
inline void* Bound(const LazySymbol& symbol) {
  void* function = __atomic_load_n(symbol.slot, __ATOMIC_ACQUIRE);
  return function ? function : LazyLibraryBind(&symbol);
}

template <typename Function, typename... A>
Result<Function> Call(const LazySymbol& symbol, A... arguments) {
  void* function = Bound(symbol);
  if (!function) return FailureValue<Result<Function>>(symbol.failure);
  return reinterpret_cast<Function>(function)(arguments...);
}

// For a function whose failure is a text of its own (an error-string function).
template <typename Function, typename... A>
Result<Function> CallFailingWith(const LazySymbol& symbol, Result<Function> failure, A... arguments) {
  void* function = Bound(symbol);
  if (!function) return failure;
  return reinterpret_cast<Function>(function)(arguments...);
}

}  // namespace quor::lazy
