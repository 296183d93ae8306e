# The DXF tag reader on arbitrary bytes, as text and as binary DXF.
vorn_fuzzer(dxf_tags_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dxf_tags_fuzz.cpp DEPS vorn_dxf)
