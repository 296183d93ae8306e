# Whole plots of drawings: scene building plus the writer, for a 100,000-line
# drawing in every format (PNG at 4000×3000) and a text-heavy drawing to PDF.
vorn_benchmark(plot_sheets_bench ${CMAKE_CURRENT_SOURCE_DIR}/plot_sheets_bench.cpp DEPS vorn_plot vorn_io)
