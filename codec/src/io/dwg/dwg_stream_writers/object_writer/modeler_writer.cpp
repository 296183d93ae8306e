// 3DSOLID, REGION and BODY records and the modeler data they share with the
// surfaces, in the order the modeler reader takes them.
#include "io/dwg/dwg_stream_writers/object_writer/modeler_writer.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"

namespace kestrand {

namespace {

bool modeler_from_ac1027(const DwgObjectWriter& writer) { return version_at_least(writer.version, DwgVersion::AC1027); }

bool acis_is_empty(const AcisData& acis) { return acis.sat_text.empty() && acis.sab_data.empty(); }

// Needs the flag and the bytes together: data flagged binary with no SAB bytes, or holding SAB
// bytes without the flag, takes the text path in the callers that branch on this.
bool binary_payload(const AcisData& acis) { return acis.is_binary && !acis.sab_data.empty(); }

// An empty result from the normalising step means the stored bytes are used as they stand.
std::vector<std::uint8_t> own_sab_bytes(const AcisData& acis) {
  std::vector<std::uint8_t> bytes = normalize_own_sab(acis);
  return bytes.empty() ? acis.sab_data : bytes;
}

void put_point(BitWriter& m, const Vector3& p) { m.write_bd_point(p.x, p.y, p.z); }

// NaN compares unequal to 0.0 and so counts as non-zero, while -0.0 counts as zero.
bool modeler_non_zero(double value) { return !(value == 0.0); }

// The guid block of AC1027 and later: the model keeps none.
void write_guid_block(BitWriter& m) {
  // The leading false bit does not shorten the block: the zero fields after it are written all the
  // same.
  m.write_bit(false);
  m.write_bit_long(0);
  m.write_bit_short(0);
  m.write_bit_short(0);
  for (int i = 0; i < 8; ++i) m.write_raw_char(0);
  m.write_bit_long(0);
}

// The SAT text of the record: end marker and all after it left out, CR LF
// line ends, the printable bytes mirrored around 159/2.
std::vector<std::uint8_t> stored_sat_bytes(std::string_view text) {
  const std::string body = sat_text_body(text);
  std::vector<std::uint8_t> bytes;
  // The extra sixteenth is room for the CR added at each line end; text with very short lines only
  // costs a reallocation.
  bytes.reserve(body.size() + body.size() / 16);
  for (const char c : body) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\n') {
      bytes.push_back('\r');
      bytes.push_back('\n');
    } else if (byte >= 0x21 && byte <= 0x7E) {
      // The range 0x21 to 0x7E maps onto itself, so mirroring twice restores the byte: 'A' (65)
      // becomes '^' (94) and 94 becomes 65. Spaces, tabs and bytes above 0x7E fall to the last
      // branch unchanged.
      bytes.push_back(static_cast<std::uint8_t>(159 - byte));
    } else {
      bytes.push_back(byte);
    }
  }
  return bytes;
}

// The text to store for SAT output: the SAT text, else the SAB converted;
// releases before AC1018 read ACIS 7.0 data as 4.0.
std::string sat_output_text(const DwgObjectWriter& writer, const AcisData& acis) {
  std::string text = acis.sat_text;
  if (text.empty() && !acis.sab_data.empty()) {
    // An SAB payload that does not parse leaves the text empty, and the caller then writes what
    // stored_sat_bytes makes of an empty text.
    auto model = parse_sab(acis.sab_data);
    if (model.ok()) text = write_sat(model->model);
  }
  if (writer.version_class <= 2 && !text.empty()) {
    auto model = parse_sat(text);
    if (model.ok()) {
      AcisModel& parsed = model.value();
      // Only version 7.0.0 exactly is relabelled and written out again. Any other version, and
      // text that does not parse, keeps its original wording.
      if (parsed.header.version_major == 7 && parsed.header.version_minor == 0 && parsed.header.version_point == 0) {
        parsed.header.set_version_number(400);
        text = write_sat(parsed);
      }
    }
  }
  return text;
}

void write_history_bit(BitWriter& m) { m.write_bit(true); }

void write_silhouette(DwgObjectWriter& writer, const ModelerSilhouette& silhouette) {
  BitWriter& m = writer.main();
  // Before class 5 the viewport id has a 32-bit field, so only its low 32 bits are kept.
  if (writer.version_class >= 5) {
    m.write_bit_long_long(static_cast<std::uint64_t>(silhouette.viewport_id));
  } else {
    m.write_bit_long(static_cast<std::int32_t>(silhouette.viewport_id));
  }
  put_point(m, silhouette.target);
  put_point(m, silhouette.view_direction);
  put_point(m, silhouette.up_direction);
  m.write_bit(silhouette.perspective);
  // Wires in the list force the bit even when has_wires is unset, so they are not dropped. The
  // flag with an empty list still writes the bit, followed by a count of 0.
  const bool wires = silhouette.has_wires || !silhouette.wires.empty();
  m.write_bit(wires);
  if (!wires) return;
  m.write_bit_long(static_cast<std::int32_t>(silhouette.wires.size()));
  for (const ModelerWire& wire : silhouette.wires) write_modeler_wire(writer, wire);
}

}  // namespace

void write_modeler_wire(DwgObjectWriter& writer, const ModelerWire& wire) {
  BitWriter& m = writer.main();
  m.write_raw_char(wire.wire_type);
  m.write_bit_long(wire.selection_marker);
  // 256 stands for every colour that is neither an index nor by-block. The by-block test comes
  // last so that its 0 wins over an index value set just before.
  std::int16_t color = 256;
  if (wire.color.kind == CadColor::Kind::Index) color = wire.color.index_value();
  if (wire.color.is_by_block()) color = 0;
  m.write_bit_short(color);
  m.write_bit_long(wire.acis_index);
  m.write_bit_long(static_cast<std::int32_t>(wire.points.size()));
  for (const Vector3& point : wire.points) put_point(m, point);
  // A wire without a transform ends at this bit; the rotation, reflection and shear flags belong
  // to the transform and are left out with it.
  m.write_bit(wire.has_transform);
  if (!wire.has_transform) return;
  for (const Vector3* v : {&wire.axis_x, &wire.axis_y, &wire.axis_z, &wire.translation, &wire.scale}) put_point(m, *v);
  m.write_bit(wire.has_rotation);
  m.write_bit(wire.has_reflection);
  m.write_bit(wire.has_shear);
}

bool write_modeler_wireframe(DwgObjectWriter& writer, const Vector3& point, const AcisData& acis,
                             const std::vector<ModelerWire>& wires,
                             const std::vector<ModelerSilhouette>& silhouettes) {
  BitWriter& m = writer.main();
  const bool empty = acis_is_empty(acis);
  // Before AC1027 any non-empty payload forces the block. From AC1027 the payload no longer
  // counts, and a non-zero coordinate or a wire is needed. An AC1024 solid with its point at the
  // origin and no wires thus still writes the block, with a false point bit and zero counts.
  const bool full = (!empty && (!modeler_from_ac1027(writer) || modeler_non_zero(point.x))) || (empty && modeler_non_zero(point.x)) ||
                    modeler_non_zero(point.y) || modeler_non_zero(point.z) || !wires.empty();
  if (full) {
    m.write_bit(true);
  } else {
    // Silhouettes alone are also enough to open the block. Without them this single false bit is
    // the whole wireframe, and the false result lets write_modeler_geometry decide on the history
    // bit.
    m.write_bit(!silhouettes.empty());
    if (silhouettes.empty()) return false;
  }
  const bool has_point = modeler_non_zero(point.x) || modeler_non_zero(point.y) || modeler_non_zero(point.z);
  m.write_bit(has_point);
  if (has_point) put_point(m, point);
  // The model keeps no isoline count.
  m.write_bit_long(0);
  m.write_bit(!wires.empty());
  if (!wires.empty()) {
    m.write_bit_long(static_cast<std::int32_t>(wires.size()));
    for (const ModelerWire& wire : wires) write_modeler_wire(writer, wire);
  }
  // The silhouette count has no presence bit before it, unlike the wires, so a 0 is written when
  // there are none.
  m.write_bit_long(static_cast<std::int32_t>(silhouettes.size()));
  for (const ModelerSilhouette& silhouette : silhouettes) write_silhouette(writer, silhouette);
  return true;
}

std::uint16_t write_modeler_geometry(DwgObjectWriter& writer, const Vector3& point, const AcisData& acis,
                                     const std::vector<ModelerWire>& wires,
                                     const std::vector<ModelerSilhouette>& silhouettes, bool embedded) {
  // Text that parses is converted to SAB and the function calls itself on a copy. The copy is
  // flagged binary, so this branch is not entered a second time. Text that does not parse goes on
  // below and is stored as text.
  if (writer.version_class >= 3 && !acis.is_binary && !acis.sat_text.empty()) {
    auto model = parse_sat(acis.sat_text);
    if (model.ok()) {
      AcisData converted = acis;
      converted.is_binary = true;
      converted.version = 2;
      converted.sab_data = encode_acis_data(model.value(), writer.document->header.tdupdate);
      return write_modeler_geometry(writer, point, converted, wires, silhouettes, embedded);
    }
  }
  BitWriter& m = writer.main();
  const bool empty = acis_is_empty(acis);
  m.write_bit(empty);
  const bool binary = !empty && binary_payload(acis);
  if (!empty) {
    m.write_bit(!acis.is_binary);
    if (binary) {
      m.write_bit_short(2);
      m.write_raw_bytes(own_sab_bytes(acis));
    } else {
      m.write_bit_short(1);
      const std::vector<std::uint8_t> bytes = stored_sat_bytes(sat_output_text(writer, acis));
      // The count is that of the stored bytes, so it includes the CRs added at line ends and must
      // be taken after the conversion.
      m.write_bit_long(static_cast<std::int32_t>(bytes.size()));
      m.write_raw_bytes(bytes);
      m.write_bit_long(0);
    }
  }
  const bool wireframe = write_modeler_wireframe(writer, point, acis, wires, silhouettes);
  // The bit is left out only when the release is AC1027 or later, the data is not embedded and no
  // wireframe was written.
  if (embedded || wireframe || !modeler_from_ac1027(writer)) write_history_bit(m);
  // From AC1021 a SAB payload is followed by its material entries (the model
  // keeps none), any other payload by a zero.
  if (writer.version_class >= 4) m.write_bit_long(0);
  if (modeler_from_ac1027(writer)) write_guid_block(m);
  return empty ? 0 : binary ? 2 : 1;
}

void write_modeler_summary_and_tail(DwgObjectWriter& writer, const AcisData& acis, std::uint64_t handle) {
  BitWriter& m = writer.main();
  // The model keeps no wireframe settings: the summary is its absent bit.
  m.write_bit(false);
  queue_modeler_data(writer, acis, handle);
  m.write_bit_long(0);
  write_guid_block(m);
}

void queue_modeler_data(DwgObjectWriter& writer, const AcisData& acis, std::uint64_t handle) {
  if (binary_payload(acis)) {
    writer.modeler_data.push_back({handle, own_sab_bytes(acis)});
    return;
  }
  // With neither a binary payload nor text that parses, nothing is queued and no error is
  // reported; the caller still completes its record.
  if (acis.sat_text.empty()) return;
  auto model = parse_sat(acis.sat_text);
  if (!model.ok()) return;
  // The model is adjusted in place, so this must come before it is encoded. Stored SAB bytes do
  // not pass through this step.
  prepare_acis_model_for_write(model.value());
  writer.modeler_data.push_back({handle, encode_acis_data(model.value(), writer.document->header.tdupdate)});
}

std::string acis_date_text(double julian_day) {
  static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // 2440587.5 is the Julian day of 1970-01-01 00:00. The further 0.5 makes whole input values fall
  // on midnight: 2460372.25 gives 19784.25 days, or 1709359200 seconds, which is 2024-03-02 06:00.
  // Rounding absorbs the fraction's floating-point error.
  const double raw = std::round((julian_day - 0.5 - 2440587.5) * 86400.0);
  std::int64_t seconds = 0;
  // Converting NaN or an out-of-range double to an integer is undefined behaviour, so those cases
  // are settled before the cast. The limit 9.2e18 lies just inside the 64-bit range.
  if (std::isnan(raw)) {
    seconds = 0;
  } else if (raw >= 9.2e18) {
    seconds = std::numeric_limits<std::int64_t>::max();
  } else if (raw <= -9.2e18) {
    seconds = std::numeric_limits<std::int64_t>::min();
  } else {
    seconds = static_cast<std::int64_t>(raw);
  }
  // Floor division without negating or multiplying back, which overflows at the saturated minimum.
  const std::int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
  // The remainder is brought into 0 to 86399 to match the floored day: -1 second is day -1 at
  // 86399, or 23:59:59.
  const std::int64_t in_day = seconds % 86400 + (seconds % 86400 < 0 ? 86400 : 0);
  // Day 0 was a Thursday, index 4. The second modulo keeps earlier days in range: day -5 gives -1,
  // then 6, a Saturday.
  const std::int64_t weekday = ((days + 4) % 7 + 7) % 7;
  // Proleptic Gregorian civil date of a day number counted from 1970-01-01.
  std::int64_t z = days + 719468;
  // The shift by 719468 starts the count at 0000-03-01, which puts the leap day at the end of a
  // year. An era is 400 years of 146097 days, and subtracting 146096 first turns the truncating
  // division into a floor for negative days.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Day 19784 gives z 739252, era 5 and doe 8767, so yoe is (8767 - 6) / 365 = 24 and the year
  // 2024. Then doy is 1 and mp 0, which make March 2.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t year = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they belong to the next calendar year.
  if (month <= 2) ++year;
  std::int64_t hour = in_day / 3600;
  std::int64_t minute = (in_day / 60) % 60;
  std::int64_t second = in_day % 60;
  // Values up to 0.5 print as January 1 of year 0 at midnight. NaN fails this test and keeps the
  // 1970 date.
  if (julian_day - 0.5 <= 0.0) {
    year = 0;
    month = 1;
    day = 1;
    hour = minute = second = 0;
  }
  // Even saturated seconds give a year of about twelve digits, so the text fits well within the
  // buffer.
  char text[128];
  std::snprintf(text, sizeof text, "%s %s %2lld %02lld:%02lld:%02lld %lld", kWeekdays[weekday], kMonths[month - 1],
                static_cast<long long>(day), static_cast<long long>(hour), static_cast<long long>(minute),
                static_cast<long long>(second), static_cast<long long>(year));
  return text;
}

std::vector<std::uint8_t> encode_acis_data(const AcisModel& model, double date) {
  // A NaN date is not "0 or negative": it is dated at second 0 (1970).
  if (date <= 0.0 || !model.header.date.empty()) return write_sab(model);
  // The date goes into a copy, as the caller's model is const. A date text already present is kept
  // whatever the drawing's date.
  AcisModel dated = model;
  dated.header.date = acis_date_text(date);
  return write_sab(dated);
}

void write_nested_acis_payload(DwgObjectWriter& writer, const AcisData& acis) {
  BitWriter& m = writer.main();
  m.write_bit(false);
  if (binary_payload(acis)) {
    m.write_bit_short(2);
    // Here the stored bytes go out as they are, without the normalising that own_sab_bytes
    // applies.
    m.write_raw_bytes(acis.sab_data);
    return;
  }
  m.write_bit_short(1);
  const std::string body = sat_text_body(acis.sat_text);
  std::vector<std::uint8_t> bytes(body.begin(), body.end());
  for (std::uint8_t& byte : bytes) {
    // Unlike stored_sat_bytes, this adds no CR at line ends and also mirrors bytes above 0x7E,
    // wrapping modulo 256: 0xE9 becomes 0xB6.
    if (byte >= 0x21) byte = static_cast<std::uint8_t>(159 - byte);
  }
  m.write_bit_long(static_cast<std::int32_t>(bytes.size()));
  m.write_raw_bytes(bytes);
  m.write_bit_long(0);
}

std::optional<std::pair<std::uint64_t, std::vector<std::uint8_t>>> write_embedded_entity(const CadDocument& document,
                                                                                       const Region& region) {
  if (document.version == DwgVersion::Unknown || document.version == DwgVersion::AC1009) return std::nullopt;
  auto made = new_object_writer(document);
  if (!made.ok()) return std::nullopt;
  // The fresh writer's main stream receives only the geometry, with no common entity data and no
  // record finish around it.
  DwgObjectWriter writer = std::move(made).value();
  write_modeler_geometry(writer, region.point, region.acis, region.wires, region.silhouettes, true);
  // The byte vector alone cannot tell how many bits of its last byte are in use, so the exact bit
  // count is returned with it.
  const std::uint64_t bits = writer.main().bit_position();
  return std::make_pair(bits, writer.main().to_bytes());
}

void write_modeler_entity_record(DwgObjectWriter& writer, std::int16_t type_code, const ModelerGeometry& geometry) {
  const bool modern = modeler_from_ac1027(writer);
  // This is state on the writer, assigned for both outcomes so that no value from an earlier
  // record carries over into this one.
  writer.has_binary_data = modern && !geometry.acis.is_empty();
  write_common_entity_data(writer, type_code, geometry.common);
  if (modern) {
    write_modeler_summary_and_tail(writer, geometry.acis, geometry.common.handle);
  } else {
    write_modeler_geometry(writer, geometry.point, geometry.acis, geometry.wires, geometry.silhouettes, false);
  }
  // A 3DSOLID carries its history handle from AC1021; REGION and BODY only in
  // AC1021 and AC1024.
  const bool history = writer.version_class >= 4 && (type_code == 38 || !modern);
  // A missing history handle is written as a 0 reference, so the field itself is present.
  if (history) writer.handles().write_handle_reference(4, geometry.history_handle.value_or(0));
  finish_object_record(writer, geometry.common.handle);
}

}  // namespace kestrand
