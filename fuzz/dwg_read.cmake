# The whole DWG read (failsafe mode) on arbitrary files: file structures,
# sections, handle map, classes, header and the document builder.
vorn_fuzzer(dwg_read_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_read_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})
