# Third-party libraries shared by every folder's tests and benchmarks (from
# Debian 12, installed by scripts/setup.sh). A library used by one folder is
# found in that folder's CMakeLists.txt, next to the target that links it,
# with GLOBAL so that the targets linking it further up see it too.
if(VORN_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(VORN_BENCH OR VORN_TESTS)
  find_package(benchmark CONFIG REQUIRED)
endif()
