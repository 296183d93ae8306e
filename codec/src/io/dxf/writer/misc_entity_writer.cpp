// MULTILEADER, the modeler-geometry kinds, ACAD_TABLE and the class-based and
// unmodelled entities.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "document/codec_helpers.h"
#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/proxy_entity.h"
#include "io/dwg/embedded_entity.h"
#include "io/dxf/writer/dynamic_block_writer.h"
#include "io/dxf/writer/entity_writer_p.h"
#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"
#include "support/codec_lookups.h"

namespace kestrand {

void write_raw_color(DxfGroupWriter& w, std::int32_t code, CadColor color) {
  std::uint32_t value = 0xC0000000u;
  switch (color.kind) {
    case CadColor::Kind::ByLayer: value = 0xC0000000u; break;
    case CadColor::Kind::ByBlock: value = 0xC1000000u; break;
    case CadColor::Kind::Rgb: value = 0xC2000000u | color.rgb24(); break;
    case CadColor::Kind::Index: value = 0xC3000000u | color.index_value(); break;
    case CadColor::Kind::Special: value = 0xC8000000u; break;
  }
  w.write_i32(code, static_cast<std::int32_t>(value));
}

std::int32_t proxy_format_code(std::uint8_t version) {
  if (version >= static_cast<std::uint8_t>(DwgVersion::AC1012) &&
      version <= static_cast<std::uint8_t>(DwgVersion::AC1032)) {
    return (version - 2) * 2 + 19;
  }
  return 23;
}

std::int32_t proxy_format_version(const SectionWriterContext& c) { return proxy_format_code(c.source_version); }

ProxyDataBlock proxy_data_block(const SectionWriterContext& c, std::int32_t class_id, std::int32_t application_class,
                                const std::vector<std::uint8_t>* graphics, std::span<const std::uint8_t> data) {
  ProxyDataBlock block;
  block.class_id = class_id;
  block.application_class = application_class;
  block.format_version = proxy_format_version(c);
  block.maintenance_version = c.source_maintenance_version;
  block.graphics = graphics;
  block.data = data;
  block.data_bits = std::uint64_t{data.size()} * 8;
  return block;
}

namespace {

// The group of an object reference by its kind: owners 350 (soft) and 360
// (hard), pointers 330 (soft) and 340 (hard), anything else 330.
std::int32_t proxy_reference_code(std::uint8_t kind) {
  switch (kind) {
    case 1: return 350;
    case 2: return 360;
    case 4: return 340;
    default: return 330;
  }
}

}  // namespace

void write_proxy_data(SectionWriterContext& c, const ProxyDataBlock& block) {
  DxfGroupWriter& w = c.writer;
  w.write_i32(90, block.class_id);
  w.write_i32(91, block.application_class);
  if (c.version == DwgVersion::AC1032) {
    w.write_i16(71, block.format_version);
    w.write_i32(97, block.maintenance_version);
  } else {
    w.write_i32(95, static_cast<std::int32_t>((static_cast<std::uint32_t>(block.format_version) & 0xFFFFu) |
                                              (static_cast<std::uint32_t>(block.maintenance_version) << 16)));
  }
  w.write_i16(70, block.data_format);
  const bool wide = c.at_least(DwgVersion::AC1024);
  if (block.graphics != nullptr) {
    if (wide) {
      w.write_i64(160, static_cast<std::int64_t>(block.graphics->size()));
    } else {
      w.write_i32(92, static_cast<std::int64_t>(block.graphics->size()));
    }
    w.write_binary_pieces(310, *block.graphics);
  }
  if (c.at_least(DwgVersion::AC1021) && block.format_version >= 27) {
    if (wide) {
      w.write_i64(162, static_cast<std::int64_t>(block.string_bits));
    } else {
      w.write_i32(96, static_cast<std::int64_t>(block.string_bits));
    }
  }
  if (wide) {
    w.write_i64(161, static_cast<std::int64_t>(block.data_bits));
  } else {
    w.write_i32(93, static_cast<std::int64_t>(block.data_bits));
  }
  // The data stream's bytes and then the string stream's, as one run.
  if (block.strings.empty()) {
    w.write_binary_pieces(310, block.data);
  } else {
    std::vector<std::uint8_t> joined;
    joined.reserve(block.data.size() + block.strings.size());
    joined.insert(joined.end(), block.data.begin(), block.data.end());
    joined.insert(joined.end(), block.strings.begin(), block.strings.end());
    w.write_binary_pieces(310, joined);
  }
  for (std::size_t i = 0; i < block.references.size(); ++i) {
    const std::uint8_t kind = i < block.reference_kinds.size() ? block.reference_kinds[i] : 0;
    w.write_handle(proxy_reference_code(kind), block.references[i]);
  }
  w.write_i32(94, 0);
}

// Groups kept as they were read, in file order, each under its own code with
// the group form of its value kind. A 100 group goes before an entry whose
// non-empty subclass marker differs from the marker of the entry before it;
// an entry with an empty marker writes none and makes the next marker count
// as a change.
void write_typed_groups(DxfGroupWriter& w, std::span<const CustomRecordValue> groups) {
  std::string_view marker;
  for (const CustomRecordValue& v : groups) {
    if (!v.subclass.empty() && v.subclass != marker) w.write_string(100, v.subclass);
    marker = v.subclass;
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, bool>) {
            w.write_bool(v.code, value);
          } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            w.write_byte(v.code, value);
          } else if constexpr (std::is_same_v<T, std::int16_t>) {
            w.write_i16(v.code, value);
          } else if constexpr (std::is_same_v<T, std::int32_t>) {
            w.write_i32(v.code, value);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            w.write_i64(v.code, value);
          } else if constexpr (std::is_same_v<T, double>) {
            w.write_double(v.code, value);
          } else if constexpr (std::is_same_v<T, HandleValue>) {
            w.write_handle(v.code, value.value);
          } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
            w.write_binary(v.code, value);
          } else if constexpr (std::is_same_v<T, Vector3>) {
            w.write_point3d(v.code, value);
          } else {
            w.write_string(v.code, value);
          }
        },
        v.value);
  }
}

// Kept items carry their subclass markers as 100 items in place, so no entry
// has a marker of its own and each item is written as it stands.
void write_typed_groups(DxfGroupWriter& w, std::span<const DataItem> groups) {
  for (const DataItem& item : groups) write_data_item(w, item);
}

void write_reference_list(DxfGroupWriter& w, std::span<const ProxyObjectReference> references) {
  if (references.empty()) return;
  for (const ProxyObjectReference& r : references) w.write_handle(proxy_reference_code(r.kind), r.handle);
  w.write_i32(94, 0);
}

// A reference kept without a kind is of kind 0, group 330.
void write_reference_list(DxfGroupWriter& w, std::span<const std::uint64_t> references) {
  if (references.empty()) return;
  for (const std::uint64_t handle : references) w.write_handle(proxy_reference_code(0), handle);
  w.write_i32(94, 0);
}

namespace {

std::int16_t line_weight_value(LineWeight weight) {
  switch (weight.kind) {
    case LineWeight::Kind::ByLayer:
      return -1;
    case LineWeight::Kind::ByBlock:
      return -2;
    case LineWeight::Kind::Default:
      return -3;
    case LineWeight::Kind::Value:
      return weight.value;
  }
  return -1;
}

// The head of a proxy entity: its type, the common groups without the proxy
// graphics (the proxy data carries them) and the subclass marker.
void write_proxy_entity_head(SectionWriterContext& c, const CadEntityCommon& common, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "ACAD_PROXY_ENTITY");
  CadEntityCommon without_graphics = common;
  without_graphics.set_proxy_graphics(std::nullopt);
  write_common_entity_groups(c, without_graphics, owner);
  w.write_string(100, "AcDbProxyEntity");
}

void write_proxy_entity(SectionWriterContext& c, const CadEntityCommon& common, std::uint64_t owner,
                        std::int32_t application_class, const std::vector<std::uint8_t>* data) {
  write_proxy_entity_head(c, common, owner);
  const ProxyDataBlock block =
      proxy_data_block(c, 498, application_class, common.proxy_graphics() ? &*common.proxy_graphics() : nullptr,
                       data != nullptr ? std::span<const std::uint8_t>(*data) : std::span<const std::uint8_t>());
  write_proxy_data(c, block);
}

// The entity data of an unknown entity held as a raw DWG record, decoded for
// its proxy: the record's data after its handle and extended data, its text
// stream and its object references.
struct OpaqueEntityProxyData {
  std::vector<std::uint8_t> data;
  std::uint64_t data_bits = 0;
  std::vector<std::uint8_t> strings;
  std::uint64_t string_bits = 0;
  std::vector<std::uint64_t> references;
  std::vector<std::uint8_t> reference_kinds;
};

bool is_known_dwg_version_code(std::uint8_t code) {
  return code >= static_cast<std::uint8_t>(DwgVersion::AC1009) && code <= static_cast<std::uint8_t>(DwgVersion::AC1032);
}

// The release a raw record was written in: the entity's own version code, else
// the one kept with its source record, else the drawing's; 0 when none is known.
std::uint8_t opaque_record_version(const SectionWriterContext& c, const UnknownEntity& u) {
  if (is_known_dwg_version_code(u.source_version)) return u.source_version;
  if (u.common.raw_record && is_known_dwg_version_code(u.common.raw_record->version)) {
    return u.common.raw_record->version;
  }
  if (is_known_dwg_version_code(c.source_version)) return c.source_version;
  // No release known anywhere: the decode then refuses it as a pre-R13 payload.
  return 0;
}

// Opens the raw record with the object reader of its release and takes what
// a proxy carries. Any failure is returned as a short message that the caller
// puts after the entity's name and handle.
CadResult<OpaqueEntityProxyData> decode_opaque_entity_record(const SectionWriterContext& c, const UnknownEntity& u,
                                                             std::uint8_t version) {
  if (version < static_cast<std::uint8_t>(DwgVersion::AC1012)) {
    return CadError::custom("pre-R13 opaque DWG payload");
  }
  CadResult<DwgObjectReader> reader =
      DwgObjectReader::create(make_dwg_bytes({}), static_cast<DwgVersion>(version), {}, MeshLimits{});
  if (!reader.ok()) return reader.error();
  CadResult<DwgRecordStreams> streams = split_object_streams(*reader, *u.raw_dwg_record, u.handle_stream_bits);
  if (!streams.ok()) return streams.error();
  if (streams->type_code < 1 || (u.dwg_object_type > 0 && streams->type_code != u.dwg_object_type)) {
    return CadError::custom("opaque DWG entity type does not match its record");
  }
  MergedReader& record = streams->reader;
  // The common entity data (graphics, mode, layer and the rest, with their
  // handles) is skipped too: a proxy's data and references are the entity's
  // own, as the files hold them; kept, the graphics came twice.
  const EntityCommonData common = read_entity_common_data(*reader, record, streams->type_code);
  if (std::optional<CadError> error = record.first_stream_error()) return *error;
  const ObjectHandleAndEed& head = common.handle_and_eed;
  if (head.handle != u.common.handle) {
    return CadError::custom(fmt::format("opaque DWG entity handle {:X} does not match expected handle {:X}",
                                        head.handle, u.common.handle));
  }
  // A proxy counts the bits of its data and strings in 32-bit groups.
  constexpr std::uint64_t kProxyBitLimit = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t text_bits = 0;
  if (const BitReader* text = record.text(); text != nullptr && text->text_cursor() >= 0 &&
                                             text->text_end() > text->text_cursor()) {
    text_bits = static_cast<std::uint64_t>(text->text_end() - text->text_cursor());
  }
  if (record.main_bits_remaining() > kProxyBitLimit || text_bits > kProxyBitLimit ||
      record.handle_bits_remaining() > kProxyBitLimit) {
    return CadError::custom("opaque DWG payload exceeds proxy limits");
  }
  ProxyPayload payload = read_proxy_payload(record, head.handle);
  if (std::optional<CadError> error = record.first_stream_error()) return *error;
  if (!c.at_least(DwgVersion::AC1021) && payload.text_data.total_bits != 0) {
    return CadError::custom("target DXF cannot frame a DWG text stream");
  }
  OpaqueEntityProxyData out;
  out.references.reserve(payload.handles.size());
  out.reference_kinds.reserve(payload.handles.size());
  for (const ProxyHandleRef& reference : payload.handles) {
    // A reference to a record the file does not hold would dangle.
    if (reference.value != 0 && !c.passes_export_filter(reference.value)) {
      return CadError::custom("opaque DWG payload references objects absent from DXF");
    }
    out.references.push_back(reference.value);
    out.reference_kinds.push_back(reference.kind);
  }
  out.data = join_binary_chunks(payload.main_data);
  out.data_bits = payload.main_data.total_bits;
  out.strings = join_binary_chunks(payload.text_data);
  out.string_bits = payload.text_data.total_bits;
  return out;
}

// An unknown entity without stored groups, as a proxy: the decoded raw record
// as its entity data, or, when there is none or it cannot be decoded, empty
// entity data beside the entity's proxy graphics. An entity that has neither
// fails before anything of it is written. Its extended data closes it.
CadResult<void> write_unknown_entity_as_proxy(SectionWriterContext& c, const UnknownEntity& u, std::uint64_t owner) {
  const std::optional<std::vector<std::uint8_t>>& graphics = u.common.proxy_graphics();
  const std::uint8_t version = opaque_record_version(c, u);
  std::optional<OpaqueEntityProxyData> decoded;
  std::string failure = "no DXF data, DWG payload, or proxy graphics";
  if (u.raw_dwg_record) {
    CadResult<OpaqueEntityProxyData> result = decode_opaque_entity_record(c, u, version);
    if (result.ok()) {
      decoded = std::move(result).value();
    } else {
      failure = result.error().text();
    }
  }
  if (!decoded && !graphics) {
    return CadError::custom(fmt::format("Cannot export unknown entity {} at handle {:X}: {}", u.dxf_name,
                                        u.common.handle, failure));
  }
  write_proxy_entity_head(c, u.common, owner);
  ProxyDataBlock block = proxy_data_block(c, 498, u.dwg_object_type > 0 ? u.dwg_object_type : 499,
                                          graphics ? &*graphics : nullptr, {});
  block.format_version = proxy_format_code(version);
  block.maintenance_version = version == c.source_version ? c.source_maintenance_version : 0;
  if (decoded) {
    block.data = decoded->data;
    block.data_bits = decoded->data_bits;
    block.strings = decoded->strings;
    block.string_bits = decoded->string_bits;
    block.references = decoded->references;
    block.reference_kinds = decoded->reference_kinds;
  }
  write_proxy_data(c, block);
  write_xdata(c, u.common.extended_data);
  return c.status();
}

// A proxy entity read from a DWG goes back out with its own class numbers,
// drawing format, data and object references. Its graphics are those of the
// common data, or the ones the proxy record kept when the common data has none.
// The string stream's bytes follow the data stream's, with their bit count.
void write_extended_proxy_entity(SectionWriterContext& c, const CadEntityCommon& common, std::uint64_t owner,
                                 const ExtendedProxyEntity& proxy) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "ACAD_PROXY_ENTITY");
  CadEntityCommon without_graphics = common;
  without_graphics.set_proxy_graphics(std::nullopt);
  write_common_entity_groups(c, without_graphics, owner);
  w.write_string(100, "AcDbProxyEntity");
  const std::vector<std::uint8_t> graphics = join_binary_chunks(proxy.graphics);
  const std::vector<std::uint8_t> data = join_binary_chunks(proxy.entity_data);
  std::vector<std::uint64_t> references;
  std::vector<std::uint8_t> reference_kinds;
  references.reserve(proxy.references.size());
  reference_kinds.reserve(proxy.references.size());
  for (const ProxyObjectReference& reference : proxy.references) {
    references.push_back(reference.handle);
    reference_kinds.push_back(reference.kind);
  }
  const std::vector<std::uint8_t>* shown = nullptr;
  if (common.proxy_graphics()) {
    shown = &*common.proxy_graphics();
  } else if (!graphics.empty()) {
    shown = &graphics;
  }
  ProxyDataBlock block = proxy_data_block(c, proxy.class_id, proxy.application_class_id, shown, data);
  // A record built without a drawing format keeps the one of the source drawing.
  if (proxy.drawing_version != 0) {
    block.format_version = proxy.drawing_version;
    block.maintenance_version = proxy.maintenance_version;
  }
  block.data_format = proxy.data_format;
  if (proxy.entity_data.total_bits != 0) block.data_bits = proxy.entity_data.total_bits;
  block.references = references;
  block.reference_kinds = reference_kinds;
  // The string stream of the record goes out with its bit count.
  const std::vector<std::uint8_t> strings = join_binary_chunks(proxy.string_data);
  block.strings = strings;
  block.string_bits = proxy.string_data.total_bits != 0 ? proxy.string_data.total_bits : proxy.string_data_bits;
  write_proxy_data(c, block);
}

void write_leader_line_breaks(DxfGroupWriter& w, const MultiLeaderLine& line) {
  const auto write_pair = [&w](const PointPair& pair) {
    w.write_point3d(11, pair.start);
    w.write_point3d(12, pair.end);
  };
  if (!line.break_groups.empty()) {
    // Group by group: its segment index, then its pairs.
    std::size_t next = 0;
    for (const auto& [segment, count] : line.break_groups) {
      w.write_i32(90, segment);
      for (std::uint32_t i = 0; i < count && next < line.breaks.size(); ++i) write_pair(line.breaks[next++]);
    }
    return;
  }
  if (line.breaks.empty()) return;
  w.write_i32(90, line.break_segment);
  for (const PointPair& pair : line.breaks) write_pair(pair);
}

// A stored column-major matrix row by row under one code (m00, m01, m02,
// m03, m10, ...): DXF files hold a surface transform in the order of the DWG
// record, its translation as the fourth, eighth and twelfth values.
void write_matrix_by_rows(DxfGroupWriter& w, std::int32_t code, const ColumnMajorMatrix& m) {
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) w.write_double(code, m[column * 4 + row]);
  }
}

// The curves a lofted surface is written with: the curves it stores, else
// those the export pre-pass copied for the handles it refers to.
struct LoftCurves {
  std::vector<const CadEntity*> cross_sections;
  std::vector<const CadEntity*> guides;
  const CadEntity* path = nullptr;
  // The copies of referenced curves that the pointers above name.
  std::vector<CadEntity> referenced_cross_sections;
  std::vector<CadEntity> referenced_guides;
};

LoftCurves collect_loft_curves(const SectionWriterContext& c, const LoftedSurfaceData& d) {
  LoftCurves curves;
  const bool stored = !d.cross_sections.empty() || !d.guides.empty() || (d.path && *d.path);
  if (stored) {
    for (const SharedEmbeddedEntity& curve : d.cross_sections) {
      if (curve) curves.cross_sections.push_back(curve.get());
    }
    for (const SharedEmbeddedEntity& curve : d.guides) {
      if (curve) curves.guides.push_back(curve.get());
    }
    if (d.path && *d.path) curves.path = d.path->get();
    return curves;
  }
  const auto referenced = [&c](std::uint64_t handle) -> const CadEntity* {
    const auto found = c.loft_references.find(handle);
    return found == c.loft_references.end() ? nullptr : &found->second;
  };
  // Copies of the referenced curves; a list with a handle that names no loft
  // curve is written empty as a whole, not with the curves that were found.
  curves.referenced_cross_sections =
      clone_parts_by_handle(d.cross_section_handles, c.loft_references).value_or(std::vector<CadEntity>{});
  curves.referenced_guides =
      clone_parts_by_handle(d.guide_handles, c.loft_references).value_or(std::vector<CadEntity>{});
  for (const CadEntity& curve : curves.referenced_cross_sections) curves.cross_sections.push_back(&curve);
  for (const CadEntity& curve : curves.referenced_guides) curves.guides.push_back(&curve);
  if (d.path_handle) curves.path = referenced(*d.path_handle);
  return curves;
}

// The cross sections (90), guides (91) and path (92) of a lofted surface.
void write_loft_curves(SectionWriterContext& c, const LoftedSurfaceData& d) {
  const LoftCurves curves = collect_loft_curves(c, d);
  for (const CadEntity* curve : curves.cross_sections) write_dxf_embedded_entity(c, 90, curve, true);
  for (const CadEntity* curve : curves.guides) write_dxf_embedded_entity(c, 91, curve, true);
  if (curves.path != nullptr) write_dxf_embedded_entity(c, 92, curves.path, true);
}

}  // namespace

void write_mleader_context_block(DxfGroupWriter& w, DwgVersion version, const MultiLeaderContext& m,
                                 std::int16_t bottom_attachment, std::int16_t top_attachment, bool entity_form) {
  const auto at_least = [version](DwgVersion v) {
    return static_cast<std::uint8_t>(version) >= static_cast<std::uint8_t>(v);
  };
  w.write_string(300, "CONTEXT_DATA{");
  w.write_double(40, m.content_scale);
  w.write_point3d(10, m.content_base_point);
  w.write_double(41, m.text_height);
  w.write_double(140, m.arrowhead_size);
  w.write_double(145, m.landing_gap);
  w.write_i16(174, m.text_left_attachment);
  w.write_i16(175, m.text_right_attachment);
  w.write_i16(176, m.text_align_type);
  w.write_i16(177, m.block_attachment);
  w.write_bool(290, m.has_text);
  if (m.has_text) {
    w.write_string(304, m.text);
    w.write_point3d(11, m.text_normal);
    if (m.text_style_handle) w.write_handle(340, *m.text_style_handle);
    w.write_point3d(12, m.text_location);
    w.write_point3d(13, m.text_direction);
    w.write_double(42, m.text_rotation);
    w.write_double(43, m.text_width);
    w.write_double(44, m.text_defined_height);
    w.write_double(45, m.line_spacing_factor);
    w.write_i16(170, m.line_spacing_style);
    write_raw_color(w, 90, m.text_color);
    w.write_i16(171, m.text_attachment);
    w.write_i16(172, m.flow_direction);
    write_raw_color(w, 91, m.background_color);
    w.write_double(141, m.background_scale);
    w.write_i32(92, m.background_transparency);
    w.write_bool(291, m.background_color_on);
    w.write_bool(292, m.background_fill_on);
    w.write_i16(173, m.column_type);
    w.write_bool(293, m.column_auto_height);
    w.write_double(142, m.column_width);
    w.write_double(143, m.column_gutter);
    w.write_bool(294, m.column_flow_reversed);
    for (double size : m.column_sizes) w.write_double(144, size);
    if (at_least(DwgVersion::AC1027)) w.write_bool(295, m.word_break);
  }
  w.write_bool(296, m.has_block);
  if (m.has_block) {
    if (m.block_handle) w.write_handle(341, *m.block_handle);
    w.write_point3d(14, m.block_normal);
    w.write_point3d(15, m.block_location);
    w.write_point3d(16, m.block_scale);
    w.write_double(46, m.block_rotation);
    write_raw_color(w, 93, m.block_color);
    // The block transform in stored order, the identity when none was read.
    for (int i = 0; i < 16; ++i) {
      w.write_double(47, m.block_transform ? (*m.block_transform)[static_cast<std::size_t>(i)] : (i % 5 == 0 ? 1.0 : 0.0));
    }
  }
  w.write_point3d(110, m.plane_origin);
  w.write_point3d(111, m.plane_x_axis);
  w.write_point3d(112, m.plane_y_axis);
  w.write_bool(297, m.plane_normal_reversed);
  for (const MultiLeaderRoot& root : m.roots) {
    w.write_string(302, "LEADER{");
    w.write_bool(290, root.has_last_line_point);
    w.write_bool(291, root.has_dogleg_vector);
    w.write_point3d(10, root.connection_point);
    w.write_point3d(11, root.dogleg_direction);
    w.write_i32(90, root.branch_index);
    for (const PointPair& pair : root.breaks) {
      w.write_point3d(12, pair.start);
      w.write_point3d(13, pair.end);
    }
    w.write_double(40, root.dogleg_length);
    for (const MultiLeaderLine& line : root.lines) {
      w.write_string(304, "LEADER_LINE{");
      for (const Vector3& vertex : line.vertices) w.write_point3d(10, vertex);
      write_leader_line_breaks(w, line);
      w.write_i32(91, line.line_index);
      w.write_i16(170, line.leader_type);
      write_raw_color(w, 92, line.line_color);
      // The entity writes both handles always (0 when absent), the context
      // object only those it has.
      if (entity_form || line.linetype_handle) w.write_handle(340, line.linetype_handle.value_or(0));
      w.write_i16(171, line_weight_value(line.line_weight));
      w.write_double(40, line.arrow_size);
      if (entity_form || line.arrowhead_handle) w.write_handle(341, line.arrowhead_handle.value_or(0));
      w.write_i32(93, line.override_flags);
      w.write_string(305, "}");
    }
    if (at_least(DwgVersion::AC1024)) w.write_i16(271, root.attachment_direction);
    w.write_string(303, "}");
  }
  if (at_least(DwgVersion::AC1024)) {
    w.write_i16(272, bottom_attachment);
    w.write_i16(273, top_attachment);
  }
  w.write_string(301, "}");
}

void write_multileader(SectionWriterContext& c, const MultiLeader& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbMLeader");
  if (c.at_least(DwgVersion::AC1024)) w.write_i16(270, e.version);
  write_mleader_context_block(w, c.version, e.context, e.text_bottom_attachment, e.text_top_attachment, true);
  if (e.style_handle) w.write_handle(340, *e.style_handle);
  w.write_i32(90, e.property_override_flags);
  w.write_i16(170, e.leader_line_type);
  write_raw_color(w, 91, e.leader_line_color);
  // The leader's own linetype, ByBlock included (swapping it for ByLayer would
  // change how the leader draws; the sample twins keep it); ByLayer when it has none.
  std::uint64_t linetype = c.bylayer_linetype;
  if (e.leader_linetype_handle && *e.leader_linetype_handle != 0) linetype = *e.leader_linetype_handle;
  if (linetype != 0) w.write_handle(341, linetype);
  w.write_i16(171, line_weight_value(e.leader_line_weight));
  w.write_bool(290, e.landing_enabled);
  w.write_bool(291, e.dogleg_enabled);
  w.write_double(41, e.dogleg_length);
  if (e.arrowhead_handle && *e.arrowhead_handle != 0) w.write_handle(342, *e.arrowhead_handle);
  w.write_double(42, e.arrowhead_size);
  w.write_i16(172, e.content_type);
  if (e.text_style_handle) w.write_handle(343, *e.text_style_handle);
  w.write_i16(173, e.text_left_attachment);
  w.write_i32(95, e.text_right_attachment);
  w.write_i16(174, e.text_angle_type);
  w.write_i16(175, e.text_alignment_type);
  write_raw_color(w, 92, e.text_color);
  w.write_bool(292, e.text_frame);
  if (e.block_handle) w.write_handle(344, *e.block_handle);
  write_raw_color(w, 93, e.block_color);
  w.write_point3d(10, e.block_scale);
  w.write_double(43, e.block_rotation);
  w.write_double(45, e.scale_factor);
  w.write_i16(176, e.block_connection_type);
  w.write_bool(293, e.annotative_scale_enabled);
  for (const MultiLeaderArrowheadOverride& item : e.arrowhead_overrides) {
    w.write_i32(94, item.index);
    w.write_handle(345, item.handle.value_or(0));
  }
  for (const MultiLeaderBlockAttribute& attribute : e.block_attributes) {
    w.write_handle(330, attribute.attdef_handle.value_or(0));
    w.write_i16(177, attribute.index);
    w.write_double(44, attribute.width);
    w.write_string(302, attribute.text);
  }
  w.write_bool(294, e.text_direction_negative);
  w.write_i16(178, e.text_align_in_ipe);
  w.write_i16(179, e.text_attachment_point);
  if (c.at_least(DwgVersion::AC1024)) {
    w.write_i16(271, e.text_attachment_direction);
    w.write_i16(272, e.text_bottom_attachment);
    w.write_i16(273, e.text_top_attachment);
  }
  if (c.at_least(DwgVersion::AC1027)) w.write_bool(295, e.extend_leader_to_text);
}

std::vector<std::string_view> split_sat_text(std::string_view line) {
  constexpr std::size_t kPiece = 240;
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  std::size_t last_cut = 0;
  std::size_t last_space = 0;
  bool space_seen = false;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '@' && (i == 0 || line[i - 1] == ' ')) {
      // A counted string: "@", its length in digits, one separator and that
      // many bytes, skipped whole so that no cut falls inside it.
      std::size_t j = i + 1;
      std::uint64_t count = 0;
      bool overflow = false;
      while (j < line.size() && line[j] >= '0' && line[j] <= '9') {
        const std::uint64_t digit = static_cast<std::uint64_t>(line[j] - '0');
        if (count > (UINT64_MAX - digit) / 10) overflow = true;
        if (!overflow) count = count * 10 + digit;
        ++j;
      }
      if (overflow) count = 0;
      if (j < line.size()) ++j;  // the separator
      i = count >= line.size() - j ? line.size() : j + static_cast<std::size_t>(count);
      continue;
    }
    if (line[i] == ' ') {
      last_space = i;
      space_seen = true;
    }
    if (i - start >= kPiece && space_seen && last_space > last_cut) {
      pieces.push_back(line.substr(start, last_space - start));
      start = last_space;
      last_cut = last_space;
      space_seen = false;
    }
    ++i;
  }
  pieces.push_back(line.substr(start));
  return pieces;
}

std::string reflow_sat_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 200 + 1);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    for (const std::string_view piece : split_sat_text(line)) {
      out += piece;
      out += '\n';
    }
  }
  return out;
}

namespace {

// The longest value of one ACIS text group; longer lines continue in group 3.
constexpr std::size_t kAcisChunk = 2049;

bool has_line_of_at_least(std::string_view text, std::size_t length) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if ((end == std::string_view::npos ? text.size() : end) >= length) return true;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return false;
}

// The length of the next chunk of a long ACIS line: at most `kAcisChunk` bytes,
// ending on a character boundary. In the DXF encoding a caret stands for "A"
// together with the blank after it, so a caret and its blank stay in one chunk:
// the text writer would otherwise add a second blank after the lone caret.
std::size_t acis_chunk_length(std::string_view line, bool encoded) {
  std::size_t n = text_piece_length(line, kAcisChunk);
  if (encoded && n > 1 && n < line.size() && line[n - 1] == '^' && line[n] == ' ') --n;
  return n;
}

}  // namespace

void write_modeler_data(DxfGroupWriter& w, const AcisData& acis) {
  // The source text: the SAT text, else the SAB data written out as SAT text.
  std::string from_sab;
  bool made_from_sab = false;
  std::string_view source = acis.sat_text;
  if (source.empty() && !acis.sab_data.empty()) {
    auto model = parse_sab(acis.sab_data);
    if (model.ok()) {
      from_sab = write_sat(model->model);
      source = from_sab;
      made_from_sab = true;
    }
  }
  if (source.empty()) {
    w.write_string(1, "");
    return;
  }
  // Every line ends with LF and the text ends with the ACIS end marker, whatever
  // marker the source had.
  std::string text = sat_text_body(source);
  text += "End-of-ACIS-data\n";
  if (has_line_of_at_least(text, 256)) text = reflow_sat_lines(text);
  // Encoded when the data came as SAT text (version 1) or the text was just made from SAB.
  const bool encoded = acis.version == 1 || made_from_sab;
  // Caret-blank is text DXF's escape of a literal caret; binary DXF stores the
  // caret alone, since its reader undoes no caret escapes. The blank is added
  // here, not left to write_string, which leaves a caret already followed by a blank alone.
  if (encoded) text = encode_dxf_acis_text(text, !w.is_binary());

  std::string_view rest = text;
  bool any_line = false;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    any_line = true;
    if (line.size() < kAcisChunk + 1) {
      w.write_string(1, line);
      continue;
    }
    std::int32_t code = 1;
    while (!line.empty()) {
      const std::size_t n = acis_chunk_length(line, encoded);
      w.write_string(code, line.substr(0, n));
      line.remove_prefix(n);
      code = 3;
    }
  }
  if (!any_line) w.write_string(1, "");
}

void queue_acds_modeler_data(SectionWriterContext& c, const AcisData& acis, std::uint64_t handle) {
  if (acis.is_binary && !acis.sab_data.empty()) {
    c.acds_records.emplace_back(handle, normalize_own_sab(acis));
    return;
  }
  if (acis.sat_text.empty()) return;
  auto model = parse_sat(acis.sat_text);
  if (!model.ok()) {
    char hex[20];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(handle));
    c.diagnostics.push_back(std::string("The modeler data of the entity at handle ") + hex +
                            " does not parse as ACIS text and was left out of ACDSDATA.");
    return;
  }
  prepare_acis_model_for_write(*model);
  c.acds_records.emplace_back(handle, write_sab(*model));
}

DwgVersionClass embedded_release_code(DwgVersion version) {
  // An unknown target takes the latest layouts, not the R2000 fallback of dwg_version_class.
  return version == DwgVersion::Unknown ? DwgVersionClass{5} : dwg_version_class(version);
}

void write_dxf_embedded_entity(SectionWriterContext& c, std::int32_t code, const CadEntity* entity, bool exact_bits) {
  DxfGroupWriter& w = c.writer;
  const auto none = [&] {
    w.write_i32(code, 0);
    w.write_i32(90, 0);
  };
  if (entity == nullptr) {
    none();
    return;
  }
  // Modeler kinds carry their shape as ACIS text under their DWG type code.
  const ModelerGeometry* modeler = nullptr;
  std::int32_t type_code = 0;
  if (const Region* region = entity->get_if<Region>()) {
    modeler = region;
    type_code = 37;
  } else if (const Solid3D* solid = entity->get_if<Solid3D>()) {
    modeler = solid;
    type_code = 38;
  } else if (const Body* body = entity->get_if<Body>()) {
    modeler = body;
    type_code = 39;
  }
  if (modeler != nullptr) {
    w.write_i32(code, type_code);
    w.write_i16(70, 1);
    write_modeler_data(w, modeler->acis);
    return;
  }
  const std::optional<EmbeddedBits> bits =
      encode_embedded_entity(EmbeddedEntity(*entity), embedded_release_code(c.version), c.version);
  if (!bits) {
    // A kind the DWG encoder cannot write: the record goes out without it.
    c.diagnostics.push_back("An embedded entity of a kind that cannot be written as DWG data was left out (handle " +
                            std::to_string(entity->common().handle) + ").");
    none();
    return;
  }
  w.write_i32(code, bits->type_code);
  w.write_i32(90, static_cast<std::int64_t>(exact_bits ? bits->bit_count : bits->bytes.size() * 8));
  w.write_binary_pieces(310, bits->bytes);
}

void write_sweep_options(DxfGroupWriter& w, const SweepOptions& o) {
  w.write_double(42, o.draft_angle);
  w.write_double(43, o.draft_start_distance);
  w.write_double(44, o.draft_end_distance);
  w.write_double(45, o.twist_angle);
  w.write_double(48, o.scale_factor);
  w.write_double(49, o.align_angle);
  write_matrix_by_rows(w, 46, o.sweep_entity_transform);
  write_matrix_by_rows(w, 47, o.path_entity_transform);
  w.write_bool(290, o.solid);
  w.write_i16(70, o.alignment_option);
  w.write_i16(71, o.option_71);
  w.write_bool(292, o.align_start);
  w.write_bool(293, o.bank);
  w.write_bool(294, o.base_point_set);
  w.write_bool(295, o.sweep_transform_computed);
  w.write_bool(296, o.path_transform_computed);
  w.write_point3d(11, o.reference_vector);
}

void write_surface_details(SectionWriterContext& c, const Surface& surface) {
  DxfGroupWriter& w = c.writer;
  // Embedded entities go out with their exact bit count, so they read back whole.
  const auto embedded = [&](std::int32_t code, const std::optional<SharedEmbeddedEntity>& entity) {
    write_dxf_embedded_entity(c, code, entity && *entity ? entity->get() : nullptr, true);
  };
  std::visit(
      [&](const auto& d) {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, ExtrudedSurfaceData>) {
          w.write_string(100, "AcDbExtrudedSurface");
          embedded(90, d.profile);
          w.write_point3d(10, d.sweep_vector);
          write_matrix_by_rows(w, 40, d.transform);
          write_sweep_options(w, d.sweep_options);
        } else if constexpr (std::is_same_v<T, LoftedSurfaceData>) {
          w.write_string(100, "AcDbLoftedSurface");
          write_matrix_by_rows(w, 40, d.loft_matrix);
          write_loft_curves(c, d);
          w.write_i16(70, d.plane_normal_lofting);
          w.write_double(41, d.start_draft_angle);
          w.write_double(42, d.end_draft_angle);
          w.write_double(43, d.start_draft_magnitude);
          w.write_double(44, d.end_draft_magnitude);
          const bool flags[8] = {d.arc_length_parameterization, d.no_twist,     d.align_direction,
                                 d.simple_surfaces,             d.closed_surfaces, d.solid,
                                 d.ruled_surface,               d.virtual_guide};
          for (std::int32_t i = 0; i < 8; ++i) w.write_bool(290 + i, flags[i]);
        } else if constexpr (std::is_same_v<T, RevolvedSurfaceData>) {
          w.write_string(100, "AcDbRevolvedSurface");
          if (d.profile && *d.profile) {
            embedded(90, d.profile);
          } else {
            w.write_i32(90, d.profile_value_1);
            w.write_i32(90, d.profile_value_2);
          }
          w.write_point3d(10, d.axis_point);
          w.write_point3d(11, d.axis_vector);
          w.write_double(40, d.revolve_angle);
          w.write_double(41, d.start_angle);
          write_matrix_by_rows(w, 42, d.transform);
          w.write_double(43, d.draft_angle);
          w.write_double(44, d.start_taper);
          w.write_double(45, d.end_taper);
          w.write_double(46, d.twist_angle);
          w.write_bool(290, d.solid);
          w.write_bool(291, d.close_to_axis);
        } else if constexpr (std::is_same_v<T, SweptSurfaceData>) {
          w.write_string(100, "AcDbSweptSurface");
          embedded(90, d.sweep_entity);
          embedded(91, d.path_entity);
          write_matrix_by_rows(w, 40, d.sweep_entity_transform);
          write_matrix_by_rows(w, 41, d.path_entity_transform);
          write_sweep_options(w, d.sweep_options);
        } else if constexpr (std::is_same_v<T, NurbsSurfaceData>) {
          w.write_string(100, "AcDbNurbSurface");
          w.write_i16(170, d.option);
          w.write_bool(290, d.flag);
          for (std::int32_t i = 0; i < 4; ++i) w.write_point3d(10 + i, d.points[static_cast<std::size_t>(i)]);
        }
      },
      surface.data);
}

void write_modeler_entity(SectionWriterContext& c, const CadEntity& entity, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  const ModelerGeometry* geometry = nullptr;
  const Surface* surface = entity.get_if<Surface>();
  std::string_view name;
  if (const Solid3D* solid = entity.get_if<Solid3D>()) {
    geometry = solid;
    name = "3DSOLID";
  } else if (const Region* region = entity.get_if<Region>()) {
    geometry = region;
    name = "REGION";
  } else if (const Body* body = entity.get_if<Body>()) {
    geometry = body;
    name = "BODY";
  } else if (surface != nullptr) {
    name = surface->dxf_name();
  } else {
    return;
  }
  const CadEntityCommon& common = geometry != nullptr ? geometry->common : surface->common;
  const AcisData& acis = geometry != nullptr ? geometry->acis : surface->acis;
  w.write_string(0, name);
  write_common_entity_groups(c, common, owner);
  w.write_string(100, "AcDbModelerGeometry");
  if (c.at_least(DwgVersion::AC1027)) {
    w.write_bool(290, false);
    w.write_string(2, "{00000000-0000-0000-0000-000000000000}");
    queue_acds_modeler_data(c, acis, common.handle);
  } else {
    w.write_i16(70, 1);
    write_modeler_data(w, acis);
  }
  if (entity.is<Solid3D>() && c.at_least(DwgVersion::AC1021)) {
    w.write_string(100, "AcDb3dSolid");
    w.write_handle(350, geometry->history_handle.value_or(0));
  }
  if (surface != nullptr) {
    w.write_string(100, "AcDbSurface");
    w.write_i16(71, surface->u_isolines);
    w.write_i16(72, surface->v_isolines);
    write_surface_details(c, *surface);
  }
}

void write_table_entity(SectionWriterContext& c, const TableEntity& t) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbBlockReference");
  if (!t.block_name.empty()) {
    w.write_string(2, t.block_name);
  } else if (t.block_record_handle) {
    const auto name = c.block_record_names.find(*t.block_record_handle);
    if (name != c.block_record_names.end()) w.write_string(2, name->second);
  }
  w.write_point3d(10, t.insertion_point);
  w.write_point3d(210, t.normal);
  w.write_string(100, "AcDbTable");
  if (t.table_style_handle) w.write_handle(342, *t.table_style_handle);
  if (t.block_record_handle) w.write_handle(343, *t.block_record_handle);
  w.write_byte(280, t.table_version);
  w.write_point3d(11, t.horizontal_direction);
  w.write_i32(90, t.table_value_flag);
  w.write_i32(91, static_cast<std::int64_t>(t.rows.size()));
  w.write_i32(92, static_cast<std::int64_t>(t.columns.size()));
  const TableOverrideFlags flags = table_override_flag_words(t);
  w.write_i32(93, flags[0]);
  w.write_i32(94, flags[1]);
  w.write_i32(95, flags[2]);
  w.write_i32(96, flags[3]);
  // Only the overrides the table holds values for: a default in place of a
  // value the drawing keeps elsewhere would override its real setting.
  write_table_overrides(c, t, held_table_override_flag_words(t));
  for (const TableRowOrColumn& row : t.rows) w.write_double(141, row.size);
  for (const TableRowOrColumn& column : t.columns) w.write_double(142, column.size);
  write_table_entity_cells(c, t);
}

CadResult<void> write_class_based_entity(SectionWriterContext& c, const CadEntity& entity, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  if (const UnknownEntity* unknown = entity.get_if<UnknownEntity>()) {
    if (unknown->raw_pairs) {
      w.write_string(0, unknown->dxf_name);
      write_common_entity_groups(c, unknown->common, owner);
      for (const auto& [code, text] : *unknown->raw_pairs) w.write_retained(code, text);
      return c.status();
    }
    return write_unknown_entity_as_proxy(c, *unknown, owner);
  }
  const ExtendedEntity& e = *entity.get_if<ExtendedEntity>();
  const std::string_view name = extended_entity_type_name(e);
  if (const auto* proxy = std::get_if<ExtendedProxyEntity>(&e.payload)) {
    write_extended_proxy_entity(c, e.common, owner, *proxy);
    return c.status();
  }
  // An entity of an unmodelled class that kept its record data goes out as a proxy.
  if (const auto* named = std::get_if<ExtendedNamed>(&e.payload); named != nullptr && !named->class_data.empty()) {
    write_proxy_entity(c, e.common, owner, 499, &named->class_data);
    return c.status();
  }
  // A format record with stored groups carries everything after its type.
  if (const auto* format = std::get_if<ExtendedFormat>(&e.payload); format != nullptr && !format->pairs.empty()) {
    w.write_string(0, name);
    for (const auto& [code, text] : format->pairs) w.write_retained(code, text);
    return c.status();
  }
  w.write_string(0, name);
  write_common_entity_groups(c, e.common, owner);
  write_extended_entity_body(w, e);
  return c.status();
}

void write_point_cloud(DxfGroupWriter& w, const ExtendedPointCloud& p) {
  w.write_string(100, "AcDbPointCloud");
  w.write_i16(70, p.values[0]);
  w.write_point3d(10, p.location);
  w.write_string(1, p.name);
  w.write_i32(90, static_cast<std::int64_t>(p.names_2.size()));
  // A cloud that names its files ends with them.
  if (!p.names_2.empty()) {
    for (const std::string& text : p.names_2) w.write_string(2, text);
    return;
  }
  w.write_point3d(11, p.extents_min);
  w.write_point3d(12, p.extents_max);
  w.write_i64(92, static_cast<std::int64_t>(p.value_92));
  w.write_string(3, p.name_3);
  w.write_point3d(13, p.point);
  w.write_point3d(210, p.axis_x);
  w.write_point3d(211, p.axis_y);
  w.write_point3d(212, p.axis_z);
  w.write_handle(330, p.handle_330);
  w.write_handle(360, p.handle_360);
  w.write_bool(290, p.flag_290);
  w.write_i16(71, p.values[1]);
  for (std::int32_t i = 0; i < 4; ++i) w.write_double(40 + i, p.reals[static_cast<std::size_t>(i)]);
}

void write_point_cloud_ex(DxfGroupWriter& w, const ExtendedPointCloudEx& p) {
  w.write_string(100, "AcDbPointCloudEx");
  w.write_i16(70, p.shorts[0]);
  w.write_point3d(10, p.extents_min);
  w.write_point3d(11, p.extents_max);
  w.write_point3d(12, p.location);
  w.write_point3d(210, p.axis_x);
  w.write_point3d(211, p.axis_y);
  w.write_point3d(212, p.axis_z);
  w.write_bool(290, p.flags[0]);
  w.write_handle(340, p.handle_340);
  w.write_handle(360, p.handle_360);
  w.write_string(1, p.name);
  w.write_bool(291, p.flags[1]);
  w.write_i16(71, p.shorts[1]);
  for (const std::string& text : p.texts) w.write_string(1, text);
  w.write_double(40, p.reals[0]);
  w.write_double(41, p.reals[1]);
  w.write_i32(90, p.ints[0]);
  w.write_i32(91, p.ints[1]);
  w.write_i16(71, p.shorts[2]);
  w.write_i16(72, p.shorts[3]);
  for (std::size_t i = 2; i < 6; ++i) w.write_bool(290 + static_cast<std::int32_t>(i), p.flags[i]);
  w.write_i32(92, static_cast<std::int64_t>(p.crop_regions.size()));
  for (const PointCloudCropRegion& region : p.crop_regions) {
    w.write_i16(280, region.value_280);
    w.write_bool(290, region.flags[0]);
    w.write_bool(290, region.flags[1]);
    w.write_point3d(13, region.point_13);
    w.write_point3d(213, region.vectors_213[0]);
    w.write_point3d(213, region.vectors_213[1]);
    w.write_i32(93, static_cast<std::int64_t>(region.points.size()));
    for (const Vector3& point : region.points) w.write_point3d(13, point);
  }
  w.write_i32(93, static_cast<std::int64_t>(p.names.size()));
  for (const std::string& text : p.names) w.write_string(1, text);
  w.write_i32(93, static_cast<std::int64_t>(p.values_93.size()));
  for (const std::int32_t value : p.values_93) w.write_i32(93, value);
}

namespace {

// Subclass markers of the dynamic-block parameter and grip entities, kinds 56 to 70.
constexpr std::string_view kDynamicBlockEntityMarkers[] = {
    "AcDbBlockAlignmentParameterEntity",         "AcDbBlockBasepointParameterEntity",
    "AcDbBlockFlipParameterEntity",              "AcDbBlockLinearParameterEntity",
    "AcDbBlockPointParameterEntity",             "AcDbBlockRotationParameterEntity",
    "AcDbBlockVisibilityParameterEntity",        "AcDbBlockXYParameterEntity",
    "AcDbBlockAngularConstraintParameterEntity", "AcDbBlockFlipGripEntity",
    "AcDbBlockLinearGripEntity",                 "AcDbBlockPolarGripEntity",
    "AcDbBlockRotationGripEntity",               "AcDbBlockVisibilityGripEntity",
    "AcDbBlockXYGripEntity"};

}  // namespace

// The subclass marker of a dynamic-block parameter or grip entity kind; none outside 56 to 70.
std::optional<std::string_view> parameter_entity_subclass_marker(std::uint64_t kind) {
  if (kind < 56 || kind > 70) return std::nullopt;
  return kDynamicBlockEntityMarkers[kind - 56];
}

namespace {

struct ExtendedBodyWriter {
  DxfGroupWriter& w;

  void operator()(const ExtendedCamera& d) const {
    w.write_string(100, "AcDbCamera");
    w.write_handle(340, d.view_handle);
  }
  void operator()(const ExtendedSectionObject& d) const {
    w.write_string(100, "AcDbSection");
    w.write_i32(90, d.state);
    w.write_i32(91, d.flags);
    w.write_string(1, d.name);
    w.write_point3d(10, d.vertical_direction);
    w.write_double(40, d.top_height);
    w.write_double(41, d.bottom_height);
    w.write_i16(70, d.value_70);
    w.write_color(62, d.indicator_color);
    w.write_i32(92, static_cast<std::int64_t>(d.vertices.size()));
    for (const Vector3& v : d.vertices) w.write_point3d(11, v);
    w.write_i32(93, static_cast<std::int64_t>(d.back_line_vertices.size()));
    for (const Vector3& v : d.back_line_vertices) w.write_point3d(12, v);
    w.write_handle(360, d.geometry_settings_handle);
  }
  void operator()(const ExtendedArcAlignedText& d) const {
    w.write_string(100, "AcDbArcAlignedText");
    w.write_string(1, d.text);
    w.write_string(2, d.font_name);
    w.write_string(3, d.bigfont_name);
    w.write_string(7, d.style_name);
    w.write_point3d(10, d.center);
    w.write_double(40, d.radius);
    w.write_double(41, d.width_factor);
    w.write_double(42, d.text_height);
    w.write_double(43, d.character_spacing);
    w.write_double(44, d.offset_from_arc);
    w.write_double(45, d.right_offset);
    w.write_double(46, d.left_offset);
    w.write_double(50, d.start_angle * kDegreesPerRadian);
    w.write_double(51, d.end_angle * kDegreesPerRadian);
    // Groups 70 to 79: the flags keep 70, 74, 75, 76 and 79, the values 71, 72, 73, 77 and 78.
    const std::int64_t settings[10] = {d.flags[0],  d.values[0], d.values[1], d.values[2], d.flags[1],
                                       d.flags[2],  d.flags[3],  d.values[3], d.values[4], d.flags[4]};
    for (std::int32_t i = 0; i < 10; ++i) w.write_i16(70 + i, settings[i]);
    w.write_i32(90, d.color);
    w.write_point3d(210, d.normal);
    w.write_bool(280, d.flags[5]);
    w.write_handle(330, d.arc_handle);
  }
  void operator()(const ExtendedRText& d) const {
    w.write_string(100, "RText");
    w.write_point3d(10, d.insertion_point);
    w.write_point3d(210, d.normal);
    w.write_double(50, d.rotation);
    w.write_double(40, d.height);
    w.write_string(7, d.style_name);
    w.write_i16(70, d.flags);
    w.write_string(1, d.contents);
  }
  void operator()(const ExtendedPositionMarker& d) const {
    w.write_string(100, "AcDbGeoPositionMarker");
    w.write_i32(90, d.value_90);
    w.write_point3d(10, d.position);
    w.write_double(40, d.radius);
    w.write_string(1, d.notes);
    w.write_double(40, d.landing_gap);
    w.write_bool(290, d.flags[0]);
    w.write_byte(280, d.value_280);
    w.write_bool(290, d.flags[1]);
    if (!d.embedded_mtext) return;
    const MText& m = *d.embedded_mtext;
    w.write_string(100, "AcDbMTextObjectEmbedded");
    w.write_point3d(10, m.insertion_point);
    w.write_point3d(210, m.normal);
    w.write_double(40, m.height);
    w.write_double(41, m.reference_width);
    w.write_string(1, m.text);
    w.write_string(7, m.style_name);
  }
  void operator()(const ExtendedCoordinationModel& d) const {
    w.write_string(100, "AcDbNavisworksModel");
    w.write_i16(70, d.value_70);
    w.write_handle(340, d.definition_handle);
    // Row by row, as stored.
    for (const double value : d.placement.m) w.write_double(40, value);
  }
  void operator()(const ExtendedPointCloud& d) const { write_point_cloud(w, d); }
  void operator()(const ExtendedPointCloudEx& d) const { write_point_cloud_ex(w, d); }
  void operator()(const ExtendedProxyEntity&) const {}
  void operator()(const ExtendedOleFrame& d) const {
    w.write_string(100, "AcDbOleFrame");
    w.write_i16(70, d.value_70);
    w.write_i16(71, d.value_71);
    const std::vector<std::uint8_t> file = build_compound_file(d.document);
    w.write_i32(90, static_cast<std::int64_t>(file.size()));
    w.write_binary_pieces(310, file);
  }
  void operator()(const ExtendedLayoutPrintConfig& d) const {
    w.write_string(100, "CAcLayoutPrintConfig");
    w.write_i32(93, d.value_93);
  }
  void operator()(const ExtendedFormat&) const { w.write_string(100, "mcsDbObjectFormat"); }
  void operator()(const ExtendedLegacy& d) const {
    switch (d.legacy_kind) {
      case 1:  // ENDREP
        w.write_i16(70, d.value_70);
        w.write_i16(71, d.value_71);
        w.write_double(40, d.real_40);
        w.write_double(41, d.real_41);
        break;
      case 2: w.write_string(1, d.file_name); break;  // LOAD
      case 3: w.write_i32(90, d.value_71); break;     // JUMP: its target
      default: break;                                  // REPEAT
    }
  }
  void operator()(const DynamicBlockEntity& d) const {
    // The angular constraint parameter entity writes its parameter layers too.
    if (d.inner_tag == 64 && d.angular_constraint) {
      write_angular_constraint_entity(w, *d.angular_constraint);
      return;
    }
    if (const auto marker = parameter_entity_subclass_marker(d.inner_tag)) w.write_string(100, *marker);
  }
  void operator()(const ExtendedNamed& d) const {
    write_typed_groups(w, d.values);
    write_reference_list(w, d.references);
  }
};

}  // namespace

void write_extended_entity_body(DxfGroupWriter& w, const ExtendedEntity& entity) {
  std::visit(ExtendedBodyWriter{w}, entity.payload);
}

}  // namespace kestrand
