# The .ctb/.stb/.pc3 container and the plot-style and .pc3 parsers on arbitrary
# bytes, built from their own sources so the fuzzer needs none of the writers.
set(_plot_setup ${CMAKE_SOURCE_DIR}/plot/src/setup)
vorn_fuzzer(plot_files_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/plot_files_fuzz.cpp DEPS vorn_doc ZLIB::ZLIB)
target_sources(plot_files_fuzz PRIVATE ${_plot_setup}/plot_file.cpp ${_plot_setup}/plot_style_file.cpp
                                       ${_plot_setup}/pc3.cpp ${_plot_setup}/plot_text.cpp ${_plot_setup}/plot_lists.cpp)
target_include_directories(plot_files_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/plot/include ${CMAKE_SOURCE_DIR}/plot/src)
