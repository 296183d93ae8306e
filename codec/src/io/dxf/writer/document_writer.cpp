#include "io/dxf/writer/document_writer.h"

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
                                         std::uint64_t handle_limit_floor) {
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
  std::size_t records = 0;
  for (const SharedEntity& entity : document.entities) {
    if (entity && entity->kind() != EntityKind::Block && entity->kind() != EntityKind::BlockEnd) ++records;
  }
  writer->reserve(32768 + 512 * records);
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
    return context.status();
  };
  if (auto result = run(); !result.ok()) return result.error();

  // No handle written may reach $HANDSEED: when the writer handed out more
  // handles than reserved, the document is written again with a raised seed.
  if (context.next_handle > context.handle_limit) {
    auto again = write_sections(document, version, binary, context.next_handle);
    if (again.ok()) {
      again->diagnostics.insert(again->diagnostics.begin(),
                                "The handle seed was raised to " + alternate_upper_hex(context.next_handle) +
                                    " to stay above every handle written.");
    }
    return again;
  }
  DxfWriteOutput output;
  output.bytes = writer->take_output();
  output.diagnostics = std::move(context.diagnostics);
  for (std::string& note : writer->diagnostics()) output.diagnostics.push_back(std::move(note));
  return output;
}

}  // namespace

CadResult<DxfWriteOutput> write_dxf_document(const DxfWriteRequest& request) {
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
  // The codec's round-trip records go into a copy; stale table keys and table
  // records without a handle are mended in that copy, or in one made for
  // them. A document that needs none of it is written as it is.
  std::optional<CadDocument> prepared = build_roundtrip_xrecords(document, dwg_loft_curve_codec());
  if (prepared) {
    if (prepared->tables_need_rekey()) prepared->rekey_tables();
    if (prepared->has_unassigned_handles()) prepared->assign_missing_handles();
    return write_sections(*prepared, version, request.binary, 0);
  }
  ExportView view(document);
  prepare_tables_for_export(view);
  return write_sections(view.get(), version, request.binary, 0);
}

}  // namespace kestrand
