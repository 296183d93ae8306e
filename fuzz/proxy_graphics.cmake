# The document model's proxy-graphics decoder.
vorn_fuzzer(proxy_graphics_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/proxy_graphics_fuzz.cpp DEPS vorn_doc)
