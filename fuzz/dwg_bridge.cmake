# The DWG bridge's message parsers: the worker's request and the parent's reply.
vorn_fuzzer(dwg_worker_request_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_worker_request_fuzz.cpp DEPS vorn_dwg_bridge)
