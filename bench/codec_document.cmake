# Codec document: adding entities and looking them up by handle.
vorn_benchmark(codec_document_bench ${CMAKE_CURRENT_SOURCE_DIR}/codec_document_bench.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})
