# The parsers of the CUPS tools' output on arbitrary bytes.
vorn_fuzzer(lpstat_parse_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/lpstat_parse_fuzz.cpp DEPS vorn_print)
