# The whole DXF import (tag reader, tables, blocks, entities, objects, the
# completing passes) on arbitrary bytes.
vorn_fuzzer(dxf_import_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dxf_import_fuzz.cpp DEPS vorn_io)
