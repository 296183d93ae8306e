# Plot writers: a text-heavy sheet and a 100,000-line sheet to PDF, SVG and WMF;
# PNG encoding of a large raster.
vorn_benchmark(plot_writers_bench ${CMAKE_CURRENT_SOURCE_DIR}/plot_writers_bench.cpp DEPS vorn_plot harfbuzz::harfbuzz)
