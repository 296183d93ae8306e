// VORN_VERIFY: checks an internal assumption in every build and ends the process
// when it is broken. Never used for anything a file's bytes can cause.
#pragma once

namespace vorn::detail {
[[noreturn]] void verify_failed(const char* condition, const char* file, int line);
}

#define VORN_VERIFY(cond)                                       \
  do {                                                          \
    if (!(cond)) [[unlikely]]                                   \
      ::vorn::detail::verify_failed(#cond, __FILE__, __LINE__); \
  } while (0)
