// VPORT table: the tiled-viewport records, rebuilt from the file.
#include <utility>

#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/record_sections.h"
#include "io/dxf/reader/section_reader/table_records.h"
#include "vorn/base/numbers.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

namespace {

// A text that is no hexadecimal number leaves the field as it was.
void vport_handle(const DxfPair& pair, std::uint64_t& field) {
  if (const auto handle = vorn::parse_hex_uint64(pair.text)) field = *handle;
}

// One coordinate or other real of a record.
bool apply_vport_real(VPortRecord& v, std::int32_t code, double value) {
  // The codes of one point lie ten apart, X first: 16, 26 and 36 fill the x, y and z of
  // view_direction. Each pair sets one coordinate, so a missing one keeps its default. The answer
  // tells whether the code is known; read_vport_record does not use it.
  switch (code) {
    case 10: v.lower_left.x = value; return true;
    case 20: v.lower_left.y = value; return true;
    case 11: v.upper_right.x = value; return true;
    case 21: v.upper_right.y = value; return true;
    case 12: v.view_center.x = value; return true;
    case 22: v.view_center.y = value; return true;
    case 13: v.snap_base.x = value; return true;
    case 23: v.snap_base.y = value; return true;
    case 14: v.snap_spacing.x = value; return true;
    case 24: v.snap_spacing.y = value; return true;
    case 15: v.grid_spacing.x = value; return true;
    case 25: v.grid_spacing.y = value; return true;
    case 16: v.view_direction.x = value; return true;
    case 26: v.view_direction.y = value; return true;
    case 36: v.view_direction.z = value; return true;
    case 17: v.view_target.x = value; return true;
    case 27: v.view_target.y = value; return true;
    case 37: v.view_target.z = value; return true;
    case 40: v.view_height = value; return true;
    case 41: v.aspect_ratio = value; return true;
    case 42: v.lens_length = value; return true;
    case 43: v.front_clip = value; return true;
    case 44: v.back_clip = value; return true;
    // Angles are degrees in the file and radians in the record: 90 is stored as about 1.5708.
    case 50: v.snap_rotation = value * kRadiansPerDegree; return true;
    case 51: v.view_twist = value * kRadiansPerDegree; return true;
    case 110: v.ucs_origin.x = value; return true;
    case 120: v.ucs_origin.y = value; return true;
    case 130: v.ucs_origin.z = value; return true;
    case 111: v.ucs_x_axis.x = value; return true;
    case 121: v.ucs_x_axis.y = value; return true;
    case 131: v.ucs_x_axis.z = value; return true;
    case 112: v.ucs_y_axis.x = value; return true;
    case 122: v.ucs_y_axis.y = value; return true;
    case 132: v.ucs_y_axis.z = value; return true;
    case 141: v.brightness = value; return true;
    case 142: v.contrast = value; return true;
    case 146: v.elevation = value; return true;
    default: return false;
  }
}

void apply_vport_int16(VPortRecord& v, std::int32_t code, std::int16_t value) {
  // Tests one bit of a packed value. The flags are assigned, not merged, so a clear bit turns its
  // field off whatever the default was: code 71 with 5 (1 + 4) sets perspective and back_clip_on
  // and clears the other three.
  const auto bit = [value](int mask) { return (value & mask) != 0; };
  switch (code) {
    case 60:
      v.grid_beyond_limits = bit(1);
      v.adaptive_grid = bit(2);
      v.grid_subdivision = bit(4);
      v.grid_follows_dynamic_ucs = bit(8);
      return;
    case 61: v.major_grid_lines = value; return;
    case 63: v.ambient_color = cad_color_from_number(value); return;
    case 65: v.ucs_per_viewport = value != 0; return;
    case 70:
      // Just these three bits are kept; the rest of the 70 value is dropped.
      v.xref_dependent = bit(16);
      v.xref_resolved = bit(32);
      v.referenced = bit(64);
      return;
    case 71:
      v.perspective = bit(1);
      v.front_clip_on = bit(2);
      v.back_clip_on = bit(4);
      v.ucs_follow = bit(8);
      v.front_clip_not_at_eye = bit(16);
      return;
    case 72: v.circle_zoom_percent = value; return;
    case 73: v.fast_zoom = value != 0; return;
    case 74:
      v.ucs_icon_on = bit(1);
      v.ucs_icon_at_origin = bit(2);
      return;
    case 75: v.snap_on = value != 0; return;
    case 76: v.grid_on = value != 0; return;
    case 77: v.snap_style = value != 0; return;
    case 78: v.snap_isopair = value; return;
    case 79: v.orthographic_type = value; return;
    // Checked before the value is narrowed to a byte: 7 and -1 both become 0, while a bare cast
    // would turn -1 into 255.
    case 281: v.render_mode = static_cast<std::uint8_t>(value >= 0 && value <= 6 ? value : 0); return;
    case 282: v.default_lighting_type = value; return;
    case 292: v.default_lighting_on = value != 0; return;
    default: return;
  }
}

// Reads one record after its 0 "VPORT" pair. The record is built in a local and joins the table at
// the end, so a stream error drops it whole, while the end of the stream keeps what was read so
// far.
CadResult<void> read_vport_record(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  stream.set_xdata_capture(true);
  // The name a record keeps when it has no 2 pair.
  VPortRecord record = VPortRecord::named("*Active");
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) break;
    if (pair->code == 0) {
      // This pair starts the next record or is ENDTAB, and read_vport_table has to see it;
      // swallowed here, the table would run past its end or lose a record.
      stream.push_back(std::move(*pair));
      break;
    }
    // In this switch `continue` moves on to the next pair, while `break` falls through to the
    // number tests below. Names, handles and the 421 color therefore do not reach those tests.
    switch (pair->code) {
      case 2: record.name = std::move(pair->text); continue;
      case 5: vport_handle(*pair, record.handle); continue;
      case 332: vport_handle(*pair, record.background_handle); continue;
      case 345: vport_handle(*pair, record.named_ucs_handle); continue;
      case 346: vport_handle(*pair, record.base_ucs_handle); continue;
      case 348: vport_handle(*pair, record.visual_style_handle); continue;
      case 361: vport_handle(*pair, record.sun_handle); continue;
      // Codes 63 and 421 set the same field, so the later one in the file wins. A 421 value that
      // is refused leaves the color from 63 standing.
      case 421:
        if (const auto color = true_color_from_raw_value(*pair)) record.ambient_color = *color;
        continue;
      default: break;
    }
    // The real reading is asked first and the 16-bit one only when it gives nothing. A pair that
    // is neither is dropped, and its field keeps the value it had.
    if (const auto real = pair_as_real(*pair)) {
      apply_vport_real(record, pair->code, *real);
    } else if (const auto value = pair_as_int16(*pair)) {
      apply_vport_int16(record, pair->code, *value);
    }
  }
  // Names may repeat, since the tiles of one screen layout share the name "*Active", so the name
  // alone is no unique key. The record is moved from here and must not be used afterwards.
  document.vports.add_disambiguated(std::move(record));
  reader.count_record();
  return read_common_record_data(stream, document);
}

}  // namespace

// Drops the entries the document came with before the first pair is read, so that they do not mix
// with the file's records. They do not come back when a read error ends the table early.
CadResult<void> read_vport_table(DxfSectionReader& reader, CadDocument& document) {
  (void)document.vports.take_entries();
  DxfPairStream& stream = reader.stream;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) return {};
    // Meets the table's own 5 pair alone: the 5 of a record is consumed in read_vport_record.
    if (pair->code == 5) {
      if (const auto handle = parse_handle_text(pair->text)) {
        // The table and the header both hold this handle and are set together, so that they agree.
        document.vports.handle = *handle;
        document.header.vport_control_handle = *handle;
      }
      continue;
    }
    if (pair->code != 0) continue;
    if (pair->text == "ENDTAB") return {};
    if (pair->text == "VPORT") KESTRAND_TRY(read_vport_record(reader, document));
  }
}

}  // namespace kestrand
