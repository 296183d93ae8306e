# The SHX font reader and shape interpreter on arbitrary bytes.
vorn_fuzzer(shx_font_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/shx_font_fuzz.cpp DEPS vorn_fonts vorn_shx)
# Outline font files (faces, names, glyphs, shaping) on arbitrary bytes.
vorn_fuzzer(font_file_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/font_file_fuzz.cpp DEPS vorn_fonts)
# The fontconfig file scanner and the include walk on arbitrary bytes.
vorn_fuzzer(fontconfig_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fontconfig_fuzz.cpp DEPS vorn_fonts)
# Multi-line and single-line text layout of arbitrary drawing text.
vorn_fuzzer(text_layout_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/text_layout_fuzz.cpp DEPS vorn_fonts)
