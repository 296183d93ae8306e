# Use ccache when it is installed. The base directory is the source root and the
# working directory is not hashed, so a fresh clone in another folder reuses the cache.
find_program(VORN_CCACHE ccache)
if(VORN_CCACHE)
  set(_vorn_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
      ${VORN_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_vorn_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_vorn_launcher})
endif()
