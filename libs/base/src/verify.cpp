/*
 * Prints the failed condition with its source location to stderr, then aborts the process.
 */
#include "vorn/base/verify.h"

#include <cstdio>
#include <cstdlib>

namespace vorn::detail {

void verify_failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "internal error: %s failed at %s:%d\n", condition, file, line);
  std::abort();
}

}  // namespace vorn::detail
