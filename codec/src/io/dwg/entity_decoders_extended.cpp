// Records kept as extended entities: OLEFRAME, ACAD_PROXY_ENTITY, CAMERA,
// ARCALIGNEDTEXT, RTEXT, the position marker, the coordination model and the
// two point-cloud kinds; and the ACAD_TABLE
// entity with its cells.
#include <array>
#include <string_view>

#include "io/dwg/dwg_stream_readers/object_reader/entities/proxy_entity.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/section_object_readers.h"
#include "entities/table_merges.h"
#include "io/dwg/entity_decoders_p.h"
#include "io/dwg/table_conversions.h"
#include "support/class_names.h"

namespace kestrand::entity_decoding {

namespace {

void push_extended(DecodedChunk& chunk, CadEntityCommon& common, ExtendedEntityKind payload) {
  ExtendedEntity entity;
  entity.common = std::move(common);
  entity.payload = std::move(payload);
  push_decoded_entity(chunk, std::move(entity));
}

std::vector<ProxyObjectReference> references(const std::vector<ProxyHandleRef>& handles) {
  std::vector<ProxyObjectReference> out;
  out.reserve(handles.size());
  for (const ProxyHandleRef& h : handles) out.push_back({h.value, h.kind});
  return out;
}

// The header values and break settings of a content-form table, kept so that
// the table writes back as read: the flow direction 4 or 2 stays, any other
// becomes 1; the second header word is a flag in AC1024 and a number after.
void keep_content_form_values(TableEntity& table, AcadTableRecord& r, DwgVersion version) {
  table.table_version = r.header_byte;
  if (r.header_handle != 0) table.header_handle = r.header_handle;
  table.header_value = r.header_words[0];
  if (version == DwgVersion::AC1024) {
    table.header_flag = r.header_words[1] != 0;
  } else {
    table.header_value_2 = r.header_words[1];
  }
  table.content_word = r.content_word;
  table.break_option_flags = r.break_flags;
  table.break_flow_direction =
      r.break_option_flags == 4 || r.break_option_flags == 2 ? static_cast<std::uint8_t>(r.break_option_flags) : 1;
  table.break_spacing = r.break_spacing;
  table.break_heights = std::move(r.break_heights);
  table.break_row_ranges = std::move(r.break_row_ranges);
}

ExtendedEntityKind proxy_payload(ProxyEntityResult& result) {
  if (auto* registered = std::get_if<RegisteredClassEntityRecord>(&result.value)) {
    ExtendedNamed named;
    named.name = registered->blob.dxf_name;
    // The record's bytes stay, as the DXF reader keeps them, so that the
    // entity is written back whole.
    const RegisteredClassBlob& blob = registered->blob;
    named.class_data =
        join_binary_chunks(build_registered_class_blob(blob.dxf_name, blob.class_name, blob.items, blob.binary_data));
    named.references = references(registered->handles);
    return named;
  }
  auto& r = std::get<ProxyEntityRecord>(result.value);
  ExtendedProxyEntity proxy;
  proxy.graphics = std::move(r.graphics);
  proxy.entity_data = std::move(r.main_data);
  proxy.string_data_bits = r.text_data.total_bits;
  proxy.string_data = std::move(r.text_data);
  proxy.references = references(r.handles);
  proxy.class_id = static_cast<std::int32_t>(r.proxy_class_type);
  proxy.application_class_id = static_cast<std::int32_t>(r.class_id);
  proxy.drawing_version = static_cast<std::int32_t>(r.drawing_format);
  proxy.maintenance_version = static_cast<std::int32_t>(r.maintenance_version);
  proxy.data_format = r.data_format_is_dxf ? 1 : 0;
  return proxy;
}

ExtendedPointCloud point_cloud(PointCloudRecord& r) {
  ExtendedPointCloud out;
  out.name = std::move(r.name);
  out.names_2 = std::move(r.names);
  out.name_3 = std::move(r.second_name);
  out.location = r.position;
  out.extents_min = r.point_a;
  out.extents_max = r.point_b;
  out.value_92 = r.point_count;
  out.point = r.origin;
  out.axis_x = r.axis_x;
  out.axis_y = r.axis_y;
  out.axis_z = r.axis_z;
  out.handle_330 = r.definition;
  out.handle_360 = r.reactor;
  out.reals = {r.real_a, r.real_b, r.real_c, r.real_d};
  out.values = {r.version, r.short_a};
  out.flag_290 = r.flag_a;
  return out;
}

ExtendedPointCloudEx point_cloud_ex(PointCloudExRecord& r) {
  ExtendedPointCloudEx out;
  out.name = std::move(r.name);
  out.names = std::move(r.texts);
  out.values_93 = std::move(r.values);
  out.texts = {std::move(r.text_a), std::move(r.text_b), std::move(r.text_c)};
  out.crop_regions.reserve(r.croppings.size());
  for (PointCloudCropping& c : r.croppings) {
    PointCloudCropRegion region;
    region.points = std::move(c.points);
    region.point_13 = c.plane_13;
    region.vectors_213 = {c.vector_213a, c.vector_213b};
    region.value_280 = static_cast<std::int16_t>(c.kind);
    region.flags = {c.flag_a, c.flag_b};
    out.crop_regions.push_back(std::move(region));
  }
  out.extents_min = r.point_10;
  out.extents_max = r.point_11;
  out.location = r.point_12;
  out.axis_x = r.axis_210;
  out.axis_y = r.axis_211;
  out.axis_z = r.axis_212;
  out.handle_340 = r.definition;
  out.handle_360 = r.reactor;
  out.reals = {r.real_40, r.real_41};
  out.ints = {static_cast<std::int32_t>(r.long_90), static_cast<std::int32_t>(r.long_91)};
  out.shorts = {r.version, r.short_71, r.short_71b, r.short_72};
  out.flags = {r.flag_290, r.flag_291, r.flag_292, r.flag_293, r.flag_294, r.flag_295};
  return out;
}

// Dynamic-block parameter and grip entities whose records carry nothing the
// codec keeps beyond their kind.
constexpr std::array<std::string_view, 14> kDynamicBlockEntityClasses = {
    "AcDbBlockPointParameterEntity",     "AcDbBlockVisibilityGripEntity",   "AcDbBlockXYParameterEntity",
    "AcDbBlockFlipParameterEntity",      "AcDbBlockXYGripEntity",           "AcDbBlockRotationGripEntity",
    "AcDbBlockFlipGripEntity",           "AcDbBlockLinearParameterEntity",  "AcDbBlockRotationParameterEntity",
    "AcDbBlockLinearGripEntity",         "AcDbBlockPolarGripEntity",        "AcDbBlockVisibilityParameterEntity",
    "AcDbBlockAlignmentParameterEntity", "AcDbBlockBasepointParameterEntity"};

// Entity classes without a dispatch code of their own, by object-class name
// (compared exactly). False leaves the record to be kept raw.
bool decode_class_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                         CadEntityCommon& common, DecodedChunk& chunk) {
  const DxfClass* found = context.reader->find_class(static_cast<std::uint16_t>(item.dispatch_code));
  if (!found) return false;
  const std::string& name = found->cpp_class_name;
  if (name.size() < 8 || name.size() > 41) return false;
  if (std::find(kDynamicBlockEntityClasses.begin(), kDynamicBlockEntityClasses.end(), name) !=
      kDynamicBlockEntityClasses.end()) {
    const std::string& dxf_name = found->dxf_name.empty() ? name : found->dxf_name;
    const std::int64_t kind = extended_entity_kind_from_name(dxf_name);
    if (kind < 0) return true;  // an unknown grip kind leaves no entity
    DynamicBlockEntity entity;
    entity.inner_tag = static_cast<std::uint64_t>(kind);
    entity.name = dxf_name;
    push_extended(chunk, common, std::move(entity));
    return true;
  }
  // The angular constraint parameter entity carries the angular constraint
  // parameter's body after its common data.
  if (name == "AcDbBlockAngularConstraintParameterEntity") {
    constexpr std::string_view kName = "BLOCKANGULARCONSTRAINTPARAMETERENTITY";
    std::optional<AuxiliaryObjectBody> body;
    DwgObjectReader::read_dynamic_block_object(body, record, kName);
    if (!body) return true;  // an unreadable parameter leaves no entity
    DynamicBlockEntity entity;
    entity.inner_tag = static_cast<std::uint64_t>(kAngularConstraintParameterEntityKind);
    entity.name = std::string(kName);
    if (auto* angular = std::get_if<AngularConstraintParameterEntity>(&*body)) {
      entity.angular_constraint =
          std::make_shared<const AngularConstraintBody>(static_cast<AngularConstraintBody&&>(std::move(*angular)));
    }
    push_extended(chunk, common, std::move(entity));
    return true;
  }
  // The mcsDbObject family, PtDbWall, AcDbProxyEntityWrapper and
  // mcsDbObjectFormat records stay unknown entities that keep the whole
  // record, in place of the named-class and Format extended kinds: the DXF
  // export writes an unknown entity as a proxy entity of its own class with
  // the record's bytes, while the DXF bodies of those two kinds carry no bytes
  // (the Format body only its class marker), so the record would be lost.
  // A layout print configuration reads two values; the rest of the record
  // travels with them as the record's bytes and its handle-stream size.
  if (name == "CAcLayoutPrintConfig") {
    LayoutPrintConfigRecord r;
    DwgObjectReader::read_layout_print_config(r, record);
    ExtendedLayoutPrintConfig config;
    const std::vector<std::uint8_t> bytes = record.copy_record_bytes();
    config.name.emplace(bytes.begin(), bytes.end());
    config.value_64 = record.handle_stream_size;
    config.value_a = r.short_a;
    config.value_93 = r.short_93;
    config.source_version = static_cast<std::uint8_t>(record.version());
    push_extended(chunk, common, std::move(config));
    return true;
  }

  if (name == "AcDbSectionSymbol") {
    SectionLine line = read_section_symbol(record).value_or(SectionLine::new_default());
    line.common = std::move(common);
    push_decoded_entity(chunk, std::move(line));
    return true;
  }
  if (name == "AcDbViewBorder") {
    DrawingView view;
    view.common = std::move(common);
    view.handle_330 = record.read_handle_reference();
    view.handle_340 = record.read_handle_reference();
    view.flags = record.read_bit_short();
    std::array<double, 8> values{};
    for (double& value : values) value = record.read_raw_double();
    view.border_min = {values[0], values[1]};
    view.border_max = {values[2], values[3]};
    view.reference_point = {values[4], values[5]};
    view.view_scale = values[6];
    view.rotation = values[7];
    push_decoded_entity(chunk, std::move(view));
    return true;
  }
  return false;
}

}  // namespace

bool decode_extended_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                            CadEntityCommon& common, DecodedChunk& chunk) {
  const DwgVersionClass vc = context.reader->version_class();
  const DwgVersion version = context.reader->version();
  switch (item.dispatch_code) {
    case 43: {
      OleFrameRecord r;
      DwgObjectReader::read_oleframe(r, record, vc);
      ExtendedOleFrame frame;
      frame.document = std::move(r.compound_file);
      frame.value_70 = r.ole_flags;
      frame.value_71 = r.tile_mode;
      push_extended(chunk, common, std::move(frame));
      return true;
    }
    case 498: {
      ProxyEntityResult result;
      std::vector<std::uint8_t> graphics = common.proxy_graphics().value_or(std::vector<std::uint8_t>{});
      DwgObjectReader::read_proxy_entity(result, record, vc, version, std::move(graphics), item.handle);
      push_extended(chunk, common, proxy_payload(result));
      return true;
    }
    case -16: {
      AcadTableRecord r;
      DwgObjectReader::read_acad_table(r, record, vc, version);
      TableEntity table = table_entity_of(r, *context.names);
      table.common = std::move(common);
      if (vc >= 5) keep_content_form_values(table, r, version);
      if (table.block_record_handle) table.block_name = block_name_for_handle(context, *table.block_record_handle);
      normalize_table_merges(table);
      push_decoded_entity(chunk, std::move(table));
      return true;
    }
    case -20: {
      ExtendedCamera camera;
      camera.view_handle = record.read_handle_reference();
      push_extended(chunk, common, camera);
      return true;
    }
    case -21: {
      SectionObjectRecord r;
      DwgObjectReader::read_section_object(r, record);
      ExtendedSectionObject section;
      section.name = std::move(r.name);
      section.vertices = std::move(r.vertices);
      section.back_line_vertices = std::move(r.back_line_vertices);
      section.vertical_direction = r.vertical_direction;
      section.top_height = r.top_height;
      section.bottom_height = r.bottom_height;
      section.geometry_settings_handle = r.settings;
      section.indicator_color = r.indicator_color;
      section.state = static_cast<std::int32_t>(r.state);
      section.flags = static_cast<std::int32_t>(r.flags);
      section.value_70 = r.indicator_transparency;
      push_extended(chunk, common, std::move(section));
      return true;
    }
    case -22: {
      ExtendedArcAlignedText text;
      DwgObjectReader::read_arc_aligned_text(text, record);
      push_extended(chunk, common, std::move(text));
      return true;
    }
    case -23: {
      ExtendedRText text;
      DwgObjectReader::read_rtext(text, record);
      text.style_name = text_style_name_for_handle(context, text.style_handle);
      push_extended(chunk, common, std::move(text));
      return true;
    }
    case -24: {
      PositionMarkerRecord r;
      DwgObjectReader::read_position_marker(r, record, vc, version);
      ExtendedPositionMarker marker;
      marker.notes = std::move(r.notes);
      marker.position = r.position;
      marker.radius = r.scale;
      marker.landing_gap = r.landing_gap;
      marker.value_90 = static_cast<std::int32_t>(r.marker_type);
      marker.flags = {r.frame_text, r.has_mtext};
      marker.value_280 = r.text_alignment;
      if (r.mtext) build_embedded_mtext_into(marker.embedded_mtext, context, *r.mtext);
      push_extended(chunk, common, std::move(marker));
      return true;
    }
    case -25: {
      CoordinationModelRecord r;
      DwgObjectReader::read_coordination_model(r, record);
      ExtendedCoordinationModel model;
      model.placement.m = r.transform;  // kept in read order
      model.unit_factor = r.last_real;
      model.definition_handle = r.definition;
      model.value_70 = r.version;
      push_extended(chunk, common, std::move(model));
      return true;
    }
    case -26: {
      PointCloudRecord r;
      DwgObjectReader::read_pointcloud(r, record, vc, version);
      push_extended(chunk, common, point_cloud(r));
      return true;
    }
    case -27: {
      PointCloudExRecord r;
      DwgObjectReader::read_pointcloud_ex(r, record);
      push_extended(chunk, common, point_cloud_ex(r));
      return true;
    }
    default:
      return (item.dispatch_code == 9 || item.dispatch_code >= 500) &&
             decode_class_entity(context, item, record, common, chunk);
  }
}

}  // namespace kestrand::entity_decoding

namespace kestrand {

std::optional<SectionLine> read_section_symbol(MergedReader& record) {
  constexpr std::int32_t kMaxSectionSymbolVertices = 1'000'000;
  // The least a vertex takes of the main stream: two 3BD of zeros (6 bits
  // each), a BD (2 bits) and an RC (8 bits); its label may lie elsewhere.
  constexpr std::uint64_t kMinSectionVertexBits = 22;
  SectionLine line = SectionLine::new_default();
  line.symbol_flags_1 = record.read_bit_short();
  line.style_handle = record.read_handle_reference();
  line.symbol_scale = record.read_bit_double();
  line.view_handle = record.read_handle_reference();
  line.symbol_flags_2 = record.read_bit_short();
  line.section_flags = record.read_bit_short();
  line.int_value_1 = record.read_bit_long();
  line.int_value_2 = record.read_bit_long();
  line.vertex_count = record.read_bit_long();
  if (line.vertex_count < 0 || line.vertex_count > kMaxSectionSymbolVertices) return std::nullopt;
  // A record already broken before its vertices gives none of them.
  if (record.any_failed()) return line;
  line.vertices.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
      static_cast<std::uint64_t>(line.vertex_count), record.main_bits_remaining() / kMinSectionVertexBits)));
  for (std::int32_t i = 0; i < line.vertex_count; ++i) {
    SectionLineVertex vertex;
    const auto position = record.read_3bd();
    vertex.position = {position[0], position[1], position[2]};
    vertex.vertex_value = record.read_bit_double();
    vertex.label = record.read_text();
    const auto offset = record.read_3bd();
    vertex.offset = {offset[0], offset[1], offset[2]};
    vertex.vertex_flag = record.read_raw_char();
    // A short record would otherwise fill up to a million empty vertices.
    if (record.any_failed()) break;
    line.vertices.push_back(std::move(vertex));
  }
  refresh_section_symbol_ends(line);
  return line;
}

RawClassPayload read_raw_class_payload(MergedReader& record, std::uint64_t reference) {
  RawClassPayload payload;
  if (record.any_failed()) return payload;
  // The bits up to the next stream's start, never past the record's end.
  const std::uint64_t bits = std::min<std::uint64_t>(record.main_bits_remaining(), 0xFFFFFFFFull);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>((bits + 7) / 8), 0);
  BitReader& main = record.main();
  for (std::uint64_t i = 0; i < bits; ++i) {
    if (main.ensure_bits(1) && main.read_bit()) bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] | (0x80u >> (i % 8)));
  }
  payload.data = split_binary_chunks(bytes, static_cast<std::uint32_t>(bits), 1);
  BitReader& handles = record.handle_source();
  while (!record.any_failed() && record.handle_bits_remaining() >= 8) {
    std::uint8_t code = 0;
    const std::uint64_t handle = MergedReader::read_handle_in(handles, reference, code);
    if (record.any_failed() || handle == 0) break;
    payload.references.push_back({handle, reference_kind(code)});
  }
  return payload;
}

}  // namespace kestrand
