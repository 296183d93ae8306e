# The decoders of the program's JSON payloads (private to the import).
vorn_fuzzer(json_payloads_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/json_payloads_fuzz.cpp DEPS vorn_io
            PRIVATE_INCLUDES ${PROJECT_SOURCE_DIR}/io/src)
