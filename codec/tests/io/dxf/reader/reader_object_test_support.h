// Reads the objects of a short DXF text (pairs only, no section markers)
// into a fresh document through read_object, as the OBJECTS loop does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "document/cad_document.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader/object_read_context.h"

namespace kestrand::testing {

struct ObjectReadRun {
  CadDocument document;
  std::string error;  // the first error, empty when every object was read
};

// Text with each pair written "code\nvalue\n".
inline ObjectReadRun read_objects(std::string_view text, DwgVersion version = DwgVersion::AC1032) {
  ObjectReadRun run;
  run.document.version = version;
  auto opened = open_dxf_pair_stream(text);
  if (!opened.ok()) {
    run.error = opened.error().message();
    return run;
  }
  std::unique_ptr<DxfPairStream> stream = std::move(opened).value();
  DxfSectionReader reader(*stream);
  while (true) {
    PairResult next = stream->next_group_pair();
    if (!next.ok()) {
      run.error = next.error().message();
      return run;
    }
    if (!next.value()) return run;
    const DxfPair type_pair = *next.value();
    if (type_pair.code != 0) continue;
    ObjectReadContext context = make_object_read_context(type_pair, reader, run.document);
    CadResult<void> result = read_object(context);
    if (!result.ok()) {
      run.error = result.error().message();
      return run;
    }
  }
}

template <typename T>
const T* object_at(const ObjectReadRun& run, std::uint64_t handle) {
  return run.document.objects.find_as<T>(handle);
}

}  // namespace kestrand::testing
