vorn_benchmark(doc_store_bench ${CMAKE_CURRENT_SOURCE_DIR}/doc_store_bench.cpp DEPS vorn_doc)
