# The codec's ACIS SAT and SAB readers.
vorn_fuzzer(acis_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/acis_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})
