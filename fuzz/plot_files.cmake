# The .ctb/.stb/.pc3 container and the plot-style and .pc3 parsers on arbitrary bytes.
vorn_fuzzer(plot_files_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/plot_files_fuzz.cpp DEPS vorn_plot)
