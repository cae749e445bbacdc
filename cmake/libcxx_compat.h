#pragma once

// Included before every file of the web build. Emscripten 3.1.6 brings the
// libc++ of LLVM 14, which has C++20's ranges algorithms not yet; the few
// that the program uses are given here, with the standard's meaning, for
// that library only. The native build uses its own library's.

#include <algorithm>
#include <iterator>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

namespace std::ranges {  // NOLINT(cert-dcl58-cpp): the library's missing part

template <class I, class O>
struct in_out_result {
  I in;
  O out;
};

template <class Range, class T>
auto fill(Range&& range, const T& value) {
  std::fill(std::begin(range), std::end(range), value);
  return std::end(range);
}

template <class Range, class Out>
auto copy(Range&& range, Out out) {
  Out last = std::copy(std::begin(range), std::end(range), out);
  return in_out_result<decltype(std::end(range)), Out>{std::end(range), last};
}

}  // namespace std::ranges

#endif
