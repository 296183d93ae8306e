// Test support: an object section written from a document and read back by
// the codec's DWG document builder.
#pragma once

#include <gtest/gtest.h>

#include "io/dwg/dwg_document_builder.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

struct ReadBack {
  ObjectWriterOutput output;
  CadDocument document;
  BuildOutcome outcome;
};

inline ReadBack write_and_read_back(const CadDocument& source, DwgVersion target) {
  CadDocument prepared = source;
  prepared.version = target;
  auto writer = new_object_writer(prepared);
  EXPECT_TRUE(writer.ok());
  ReadBack back;
  back.output = write_dwg_objects(std::move(writer).value());
  back.document.header = prepared.header;
  back.document.classes = prepared.classes;
  back.document.version = target;
  DwgClassMap classes;
  for (const DxfClass& c : prepared.classes.classes) classes[static_cast<std::uint16_t>(c.class_number)] = c;
  auto reader = DwgObjectReader::create(make_dwg_bytes(back.output.object_data), target, std::move(classes));
  EXPECT_TRUE(reader.ok());
  reader.value().set_code_page(code_page_from_number(code_page_number_from_name(prepared.header.dwgcodepage)));
  HandleMap map;
  for (const auto& [handle, offset] : back.output.handle_offsets) map[handle] = offset;
  BuilderInput input{std::move(reader).value(), std::move(map), {}, nullptr, true};
  back.outcome = build_document(std::move(input), back.document);
  return back;
}

// The entity of that handle after the document went out as `target` and came
// back, with no record lost on the way.
template <class T>
T read_back_entity(const CadDocument& document, std::uint64_t handle, DwgVersion target) {
  const ReadBack back = write_and_read_back(document, target);
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  for (const ReaderDiagnostic& issue : back.outcome.issues.entries) ADD_FAILURE() << issue.code << ": " << issue.message;
  const CadEntity* entity = back.document.entity(handle);
  if (entity == nullptr || entity->get_if<T>() == nullptr) {
    ADD_FAILURE() << "no entity of the kind at 0x" << std::hex << handle;
    return T{};
  }
  return *entity->get_if<T>();
}

}  // namespace kestrand
