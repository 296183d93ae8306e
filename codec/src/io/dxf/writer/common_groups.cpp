// Group blocks shared by many records: extended data, the common entity groups,
// the extended-object header and the extrusion groups.
#include "io/dxf/writer/section_writer.h"

namespace kestrand {

// Each record gives its application name under 1001, then its items in stored order. Order matters
// because the items carry no owner of their own: they belong to the last 1001 before them, and
// control strings bracket whatever stands between them.
void write_xdata_records(SectionWriterContext& context, const std::vector<ExtendedDataRecord>& records) {
  DxfGroupWriter& w = context.writer;
  for (const ExtendedDataRecord& record : records) {
    w.write_string(1001, record.application);
    for (const ExtendedDataItem& item : record.items) {
      using Kind = ExtendedDataItem::Kind;
      // The kind decides both the group code and which field of the item is read. Several kinds
      // share a field, so text may go out under 1000, 1002 or 1003 and integer under 1070 or 1071.
      switch (item.kind) {
        case Kind::String: w.write_string(1000, item.text); break;
        case Kind::ControlString: w.write_string(1002, item.text); break;
        case Kind::LayerName: w.write_string(1003, item.text); break;
        case Kind::Binary: w.write_binary(1004, item.bytes); break;
        case Kind::Handle: w.write_handle(1005, item.handle); break;
        case Kind::Point: w.write_point3d(1010, item.point); break;
        case Kind::WorldPosition: w.write_point3d(1011, item.point); break;
        case Kind::WorldDisplacement: w.write_point3d(1012, item.point); break;
        case Kind::WorldDirection: w.write_point3d(1013, item.point); break;
        case Kind::Real: w.write_double(1040, item.real); break;
        case Kind::Distance: w.write_double(1041, item.real); break;
        case Kind::ScaleFactor: w.write_double(1042, item.real); break;
        case Kind::Int16: w.write_i16(1070, item.integer); break;
        case Kind::Int32: w.write_i32(1071, item.integer); break;
      }
    }
  }
}

void write_xdata(SectionWriterContext& context, const ExtendedData& data) {
  if (!data.records.empty()) write_xdata_records(context, data.records);
}

// Writes reactors and owner as stored, without the export filter that write_common_entity_groups
// applies, so a caller that needs filtering has to do it beforehand.
void write_extended_object_header(DxfGroupWriter& w, const ObjectCommonRx& common, std::string_view type_name,
                                  std::string_view subclass) {
  w.write_string(0, type_name);
  w.write_handle(5, common.handle);
  if (!common.reactors.empty()) {
    w.write_string(102, "{ACAD_REACTORS");
    for (std::uint64_t reactor : common.reactors) w.write_handle(330, reactor);
    w.write_string(102, "}");
  }
  if (common.extension_dictionary) {
    w.write_string(102, "{ACAD_XDICTIONARY");
    w.write_handle(360, *common.extension_dictionary);
    w.write_string(102, "}");
  }
  // Reactors and owner share code 330. Only the 102 brackets tell them apart, so the owner has to
  // stay outside them.
  w.write_handle(330, common.owner);
  if (!subclass.empty()) w.write_string(100, subclass);
}

// The test is exact. A missing group 210 means (0, 0, 1) in DXF, so that normal can be left out,
// while one that is off by a rounding error, such as z = 0.9999999, is still written.
void write_extrusion(DxfGroupWriter& w, const Vector3& normal) {
  if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) return;
  w.write_point3d(210, normal);
}

void write_common_entity_groups(SectionWriterContext& context, const CadEntityCommon& common, std::uint64_t owner) {
  DxfGroupWriter& w = context.writer;
  // An owner that is not exported would leave a dangling reference, so the entity moves to model
  // space. An owner of 0, or a document with no known model space record, keeps the value passed
  // in.
  if (owner != 0 && !context.passes_export_filter(owner) && context.model_space_record != 0) {
    owner = context.model_space_record;
  }
  w.write_handle(5, common.handle);
  w.write_handle(330, owner);
  if (common.extension_dictionary && *common.extension_dictionary != 0 &&
      context.passes_export_filter(*common.extension_dictionary)) {
    w.write_string(102, "{ACAD_XDICTIONARY");
    w.write_handle(360, *common.extension_dictionary);
    w.write_string(102, "}");
  }
  if (!common.reactors.empty()) {
    // The bracket opens at the first reactor that passes the filter. If all are filtered out,
    // neither the opening nor the closing 102 is written, which avoids an empty group.
    bool opened = false;
    for (std::uint64_t reactor : common.reactors) {
      if (!context.passes_export_filter(reactor)) continue;
      if (!opened) {
        w.write_string(102, "{ACAD_REACTORS");
        opened = true;
      }
      w.write_handle(330, reactor);
    }
    if (opened) w.write_string(102, "}");
  }
  w.write_string(100, "AcDbEntity");
  if (context.paper_space) w.write_i16(67, 1);
  w.write_string(8, common.layer);
  if (common.proxy_graphics()) {
    const std::vector<std::uint8_t>& bytes = *common.proxy_graphics();
    // The byte count goes before the data, under 160 as a 64-bit value from AC1024 and under 92 as
    // a 32-bit value before that.
    if (context.at_least(DwgVersion::AC1024)) {
      w.write_i64(160, static_cast<std::int64_t>(bytes.size()));
    } else {
      w.write_i32(92, static_cast<std::int64_t>(bytes.size()));
    }
    w.write_binary_pieces(310, bytes);
  }
  // The comparison is case-sensitive, so a name spelled "BYLAYER" is written out in full.
  if (!common.linetype.empty() && common.linetype != "ByLayer") w.write_string(6, common.linetype);
  if (!common.color.is_by_layer()) {
    // Group 62 is written even for an RGB colour. From AC1018 the exact 24-bit value follows in
    // 420.
    w.write_color(62, common.color);
    if (context.at_least(DwgVersion::AC1018) && common.color.is_rgb()) w.write_i32(420, common.color.rgb24());
  }
  if (context.at_least(DwgVersion::AC1018) && common.color_name()) w.write_string(430, *common.color_name());
  // The tolerance hides rounding noise around the default of 1: a scale off by 1e-13 is omitted,
  // one of 1.001 is written.
  if (std::abs(common.linetype_scale - 1.0) > 1e-12) w.write_double(48, common.linetype_scale);
  // Line weights came with AC1015: older files have no group 370.
  switch (context.at_least(DwgVersion::AC1015) ? common.line_weight.kind : LineWeight::Kind::ByLayer) {
    case LineWeight::Kind::ByLayer: break;
    case LineWeight::Kind::ByBlock: w.write_i16(370, -2); break;
    case LineWeight::Kind::Default: w.write_i16(370, -3); break;
    case LineWeight::Kind::Value: w.write_i16(370, common.line_weight.value); break;
  }
  if (common.invisible) w.write_i16(60, 1);
  if (context.at_least(DwgVersion::AC1018)) {
    if (common.transparency.kind == CadTransparency::Kind::ByBlock) {
      w.write_i32(440, 16777216);
    } else if (common.transparency.kind == CadTransparency::Kind::Value) {
      // The low byte holds the complement of the amount: 0 gives 33554432 + 255 = 33554687, and
      // 255 gives 33554432.
      w.write_i32(440, 33554432 + (255 - common.transparency.amount));
    }
  }
  if (context.at_least(DwgVersion::AC1024)) {
    // The styles go out in the order full, face, edge, all under 348. One that is absent, zero or
    // not exported is skipped without a placeholder.
    for (const auto& style : {common.full_visual_style(), common.face_visual_style(), common.edge_visual_style()}) {
      if (style && *style != 0 && context.passes_export_filter(*style)) w.write_handle(348, *style);
    }
  }
}

}  // namespace kestrand
