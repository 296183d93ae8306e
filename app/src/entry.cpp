#include "vorn/app/entry.h"

#include <cstdio>

namespace vorn::app {

int run_main(int, char**) {
  std::printf("Vorn Viewer %s\n", VORN_VERSION);
  return 0;
}

}  // namespace vorn::app
