// The DWG reader on arbitrary files, as the DWG worker calls it (failsafe):
// any input yields a document or an error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "io/dwg/dwg_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestrand::DwgReadOptions options;
  options.failsafe = true;
  options.max_mesh_faces = 10000;
  options.max_mesh_face_indices = 40000;
  options.input = std::span(data, size);
  auto result = kestrand::read_dwg_file_entry(options);
  if (result.ok() && result.value().report.structure_read > 1) std::abort();
  return 0;
}
