# The tag reader that leaves ENTITIES bodies as text, checked against the
# whole read on arbitrary bytes.
vorn_fuzzer(dxf_deferred_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dxf_deferred_fuzz.cpp DEPS vorn_dxf)
