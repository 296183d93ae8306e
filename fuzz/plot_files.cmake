# The .ctb/.stb/.pc3 container and the plot-style and .pc3 parsers on arbitrary
# bytes, built from their own sources so the target needs none of the writers.
set(_plot_setup ${PROJECT_SOURCE_DIR}/plot/src/setup)
vorn_fuzzer(plot_files_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/plot_files_fuzz.cpp DEPS vorn_doc ZLIB::ZLIB
            PRIVATE_INCLUDES ${PROJECT_SOURCE_DIR}/plot/include ${PROJECT_SOURCE_DIR}/plot/src)
foreach(_target plot_files_fuzz plot_files_fuzz_replay)
  if(TARGET ${_target})
    target_sources(${_target} PRIVATE ${_plot_setup}/plot_file.cpp ${_plot_setup}/plot_style_file.cpp
                                      ${_plot_setup}/pc3.cpp ${_plot_setup}/plot_text.cpp ${_plot_setup}/plot_lists.cpp)
  endif()
endforeach()
