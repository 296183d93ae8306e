#include "io/dxf/writer/document_writer.h"

#include <algorithm>
#include <utility>

#include "document/export_view.h"
#include "io/dwg/embedded_entity.h"
#include "io/dxf/writer/section_writer.h"
#include "objects/cad_object.h"
#include "support/roundtrip_records.h"

namespace kestrand {
namespace {

// An undecoded constraint group cannot be written: its payload would be lost.
std::optional<CadError> refuse_undecoded_constraint_group(const CadDocument& document) {
  for (const auto& [handle, object] : document.objects) {
    const CustomObject* custom = object.as<CustomObject>();
    if (custom == nullptr || !custom->items.empty()) continue;
    if (canonical_class_name(custom->class_name) != "ASSOC2DCONSTRAINTGROUP") continue;
    return CadError::not_implemented("Cannot export undecoded constraint group " + custom->class_name +
                                     " at handle " + alternate_upper_hex(handle) +
                                     " to DXF; save as the source DWG version to preserve its payload");
  }
  return std::nullopt;
}

CadResult<DxfWriteOutput> write_sections(const CadDocument& document, DwgVersion version, bool binary,
                                         std::uint64_t handle_limit_floor, DxfOutputSink* sink) {
  std::optional<CodePage> code_page;
  if (static_cast<std::uint8_t>(version) < static_cast<std::uint8_t>(DwgVersion::AC1021)) {
    code_page = code_page_from_name(document.header.dwgcodepage);
  }
  std::unique_ptr<GroupWriter> writer;
  if (binary) {
    writer = std::make_unique<BinaryWriter>(code_page);
  } else {
    writer = std::make_unique<TextWriter>(code_page);
  }
  if (sink != nullptr) {
    writer->stream_to(sink);
  } else {
    std::size_t records = 0;
    for (const SharedEntity& entity : document.entities) {
      if (entity && entity->kind() != EntityKind::Block && entity->kind() != EntityKind::BlockEnd) ++records;
    }
    writer->reserve(32768 + 512 * records);
  }
  if (binary) writer->output().append(kBinaryDxfHead);

  const DwgVersion held = version == DwgVersion::AC1009 ? DwgVersion::AC1012 : version;
  const std::uint64_t first = next_free_handle(document);
  const std::uint64_t limit =
      std::max(first + count_write_allocated_handles(document, held) + 1, handle_limit_floor);
  SectionWriterContext context(*writer, first, limit);
  context.version = held;
  prepare_dxf_export(context, document);

  const auto run = [&]() -> CadResult<void> {
    if (auto r = write_header_section(context, document); !r.ok()) return r;
    if (auto r = write_classes_section(context, document); !r.ok()) return r;
    if (auto r = write_tables_section(context, document); !r.ok()) return r;
    if (auto r = write_blocks_section(context, document); !r.ok()) return r;
    if (auto r = write_entities_section(context, document); !r.ok()) return r;
    if (auto r = write_objects_section(context, document); !r.ok()) return r;
    if (auto r = write_acdsdata_section(context); !r.ok()) return r;
    context.writer.write_string(0, "EOF");
    context.writer.flush();
    return context.status();
  };
  if (auto result = run(); !result.ok()) return result.error();

  // No handle written may reach $HANDSEED: when the writer handed out more
  // handles than reserved, the document is written again with a raised seed
  // (a streamed write starts its sink again).
  if (context.next_handle > context.handle_limit) {
    const std::string note =
        "The handle seed was raised to " + alternate_upper_hex(context.next_handle) + " to stay above every handle written.";
    if (sink == nullptr || sink->restart()) {
      auto again = write_sections(document, version, binary, context.next_handle, sink);
      if (again.ok()) again->diagnostics.insert(again->diagnostics.begin(), note);
      return again;
    }
    context.diagnostics.push_back("Handles up to " + alternate_upper_hex(context.next_handle) +
                                  " were written above the handle seed: the output could not be started again.");
  }
  DxfWriteOutput output;
  output.bytes = writer->take_output();
  output.diagnostics = std::move(context.diagnostics);
  for (std::string& note : writer->diagnostics()) output.diagnostics.push_back(std::move(note));
  return output;
}

CadResult<DxfWriteOutput> write_document(const DxfWriteRequest& request, DxfOutputSink* sink) {
  VORN_VERIFY(request.document != nullptr);
  const CadDocument& document = *request.document;
  if (request.version == static_cast<std::uint8_t>(DwgVersion::AC1009)) {
    if (request.binary) {
      return CadError::unsupported_version("binary DXF R12 (AC1009); write R12 as ASCII DXF");
    }
    return CadError::not_implemented("R12 (AC1009) DXF output is written by the R12 writer");
  }
  if (auto refusal = refuse_undecoded_constraint_group(document)) return *refusal;
  DwgVersion version = request.version == 255 ? document.version : static_cast<DwgVersion>(request.version);
  if (static_cast<std::uint8_t>(version) > static_cast<std::uint8_t>(DwgVersion::AC1032)) version = DwgVersion::AC1032;
  if (request.binary && static_cast<std::uint8_t>(version) < static_cast<std::uint8_t>(DwgVersion::AC1021)) {
    version = DwgVersion::AC1024;
  }
  // The codec's round-trip records go into a copy; the later steps mend the
  // working document in that copy, or in one made for them. A document that
  // needs none of it is written as it is.
  std::optional<CadDocument> prepared = build_roundtrip_xrecords(document, dwg_loft_curve_codec());
  ExportView view = prepared ? ExportView(std::in_place, std::move(*prepared)) : ExportView(document);
  prepared.reset();
  prepare_tables_for_export(view);
  sync_active_vport_from_header(view);
  return write_sections(view.get(), version, request.binary, 0, sink);
}

}  // namespace

void sync_active_vport_from_header(ExportView& view) {
  const double elevation = view.get().header.elevation;
  if (elevation == 0.0) return;
  const auto is_active = [](const std::string& name) { return equals_ignoring_ascii_case(name, "*Active"); };
  const auto& entries = view.get().vports.entries();
  const bool any = std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
    return is_active(entry.second.name) && entry.second.elevation == 0.0;
  });
  if (!any) return;
  for (auto& [key, record] : view.mut().vports.entries_mut()) {
    if (is_active(record.name) && record.elevation == 0.0) record.elevation = elevation;
  }
}

CadResult<DxfWriteOutput> write_dxf_document(const DxfWriteRequest& request) { return write_document(request, nullptr); }

CadResult<std::vector<std::string>> write_dxf_document(const DxfWriteRequest& request, DxfOutputSink& sink) {
  CadResult<DxfWriteOutput> written = write_document(request, &sink);
  if (!written.ok()) return std::move(written).error();
  return std::move(written->diagnostics);
}

}  // namespace kestrand
