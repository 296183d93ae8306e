# The SVG reader: gzip input, XML walk, path data and transforms.
vorn_fuzzer(svg_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/svg_fuzz.cpp DEPS vorn_svg)
