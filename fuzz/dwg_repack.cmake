# Application object records read again from their kept DWG bytes and repacked
# as proxy objects.
vorn_fuzzer(dwg_repack_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_repack_fuzz.cpp DEPS vorn_dwg_worker
            PRIVATE_INCLUDES ${PROJECT_SOURCE_DIR}/libs/dwg/src)
