# The SVG import and the SVG path-data and transform parsers.
vorn_fuzzer(svg_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/svg_fuzz.cpp DEPS vorn_io vorn_svg)
