# The DWG bridge's message parsers: the worker's request and the parent's reply.
vorn_fuzzer(dwg_worker_request_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_worker_request_fuzz.cpp DEPS vorn_dwg_bridge)
# The bridge's pre-scan of DXF text: header values and the CLASS records.
vorn_fuzzer(dwg_dxf_prescan_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_dxf_prescan_fuzz.cpp DEPS vorn_dwg_worker
            PRIVATE_INCLUDES ${PROJECT_SOURCE_DIR}/libs/dwg/src)
# The worker's DXF-to-DWG conversion, read back through the DWG reader.
vorn_fuzzer(dwg_dxf_to_dwg_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_dxf_to_dwg_fuzz.cpp DEPS vorn_dwg_worker
            PRIVATE_INCLUDES ${PROJECT_SOURCE_DIR}/libs/dwg/src)
