/*
 * Turns the bit strings of entities embedded in other DWG records into entities and back. Decoding
 * goes by type code, and a body of an unhandled type or with a read error is kept as raw bits that
 * encoding returns unchanged. The simple types are written field by field in the order
 * decode_fields reads them, so both sides must change together. REGION and SPLINE bodies come from
 * the DWG object writer, run on a scratch document. A decoded REGION is encoded again at once and
 * accepted only if embedded_bits_match finds the same bits.
 */
#include "io/dwg/embedded_entity.h"

#include <cmath>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_records.h"
#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/modeler_writer.h"
#include "io/dwg/entity_decoders_p.h"
#include "io/dwg/version_class.h"

namespace kestrand {

namespace {

Vector3 point_of(const std::array<double, 3>& p) { return Vector3{p[0], p[1], p[2]}; }

// A zero vector is returned as it is, which avoids the division by zero; a length that is NaN also
// fails the test and leaves the vector unchanged.
Vector3 normalised(const Vector3& v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0.0 ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

void write_point(BitWriter& w, const Vector3& p) { w.write_bd_point(p.x, p.y, p.z); }

// The LWPOLYLINE body of embedded records (points always as 2RD).
std::optional<CadEntity> read_lwpolyline(MergedReader& m, DwgVersionClass version_class) {
  LwPolylineRecord data;
  DwgObjectReader::read_lwpolyline(data, m, version_class, true);
  LwPolyline polyline;
  polyline.vertices = std::move(data.vertices);
  polyline.constant_width = data.constant_width;
  polyline.elevation = data.elevation;
  polyline.thickness = data.thickness;
  polyline.normal = data.normal;
  // The same bits as in encode_lwpolyline: 0x200 for closed and 0x100 for plinegen.
  polyline.closed = (data.flags & 0x200) != 0;
  polyline.plinegen = (data.flags & 0x100) != 0;
  return CadEntity(std::move(polyline));
}

// Reads the fields strictly in stream order. An empty result means only that the type code is not
// handled; running past the end shows up in the reader's error state, which the caller has to
// test.
std::optional<CadEntity> decode_fields(MergedReader& m, std::int16_t type_code, DwgVersionClass version_class,
                                       DwgVersion version) {
  switch (type_code) {
    // ARC and CIRCLE centres stay in the object coordinates of their normal:
    // the codec's ARC and CIRCLE hold them so, as their DXF and DWG records do.
    case 17: {
      Arc arc;
      arc.center = point_of(m.read_3bd());
      arc.radius = m.read_bit_double();
      arc.normal = normalised(point_of(m.read_3bd()));
      arc.start_angle = m.read_bit_double();
      arc.end_angle = m.read_bit_double();
      return CadEntity(arc);
    }
    case 18: {
      Circle circle;
      circle.center = point_of(m.read_3bd());
      circle.radius = m.read_bit_double();
      circle.normal = normalised(point_of(m.read_3bd()));
      return CadEntity(circle);
    }
    case 19: {
      Line line;
      line.start = point_of(m.read_3bd());
      line.end = point_of(m.read_3bd());
      // Kept as stored, unlike the normals of ARC and CIRCLE, which are scaled to unit length.
      line.normal = point_of(m.read_3bd());
      return CadEntity(line);
    }
    case 27: {
      Point point;
      point.location = point_of(m.read_3bd());
      point.thickness = m.read_bit_double();
      point.normal = point_of(m.read_3bd());
      point.x_axis_angle = m.read_bit_double();
      return CadEntity(point);
    }
    case 36: {
      SplineRecord record;
      DwgObjectReader::read_spline(record, m, version_class, version);
      return CadEntity(entity_decoding::spline_from_record(record));
    }
    case 35: {
      Ellipse ellipse;
      ellipse.center = point_of(m.read_3bd());
      // The normal comes before the major axis in the stream, and the encoder writes them in that
      // order.
      ellipse.normal = point_of(m.read_3bd());
      ellipse.major_axis = point_of(m.read_3bd());
      ellipse.ratio = m.read_bit_double();
      ellipse.start_parameter = m.read_bit_double();
      ellipse.end_parameter = m.read_bit_double();
      return CadEntity(ellipse);
    }
    case 40: {
      Ray ray;
      ray.base_point = point_of(m.read_3bd());
      // Scaled to unit length, so only the orientation of the stored vector is kept.
      ray.direction = normalised(point_of(m.read_3bd()));
      return CadEntity(ray);
    }
    case 41: {
      XLine xline;
      xline.base_point = point_of(m.read_3bd());
      xline.direction = normalised(point_of(m.read_3bd()));
      return CadEntity(xline);
    }
    case 77: return read_lwpolyline(m, version_class);
    default: return std::nullopt;
  }
}

// Covers the types that encode_embedded_entity writes with its own BitWriter. SPLINE (36) and
// REGION (37) are missing because that function returns for them before it asks here.
std::optional<std::int32_t> type_code_of(const CadEntity& entity) {
  switch (entity.kind()) {
    case EntityKind::Arc: return 17;
    case EntityKind::Circle: return 18;
    case EntityKind::Line: return 19;
    case EntityKind::Point: return 27;
    case EntityKind::Ellipse: return 35;
    case EntityKind::Ray: return 40;
    case EntityKind::XLine: return 41;
    case EntityKind::LwPolyline: return 77;
    default: return std::nullopt;
  }
}

// Writes a flag word that says which optional parts follow, then the scalars, the counts and the
// lists. A part at its default value is left out and its bit stays clear.
void encode_lwpolyline(BitWriter& w, const LwPolyline& p) {
  std::uint16_t flags = 0;
  // Only exactly (0, 0, 1) is left out; a normal that is merely close to it is written in full.
  const bool plain_normal = p.normal.x == 0.0 && p.normal.y == 0.0 && p.normal.z == 1.0;
  if (!plain_normal) flags |= 0x1;
  if (p.thickness != 0.0) flags |= 0x2;
  if (p.constant_width != 0.0) flags |= 0x4;
  if (p.elevation != 0.0) flags |= 0x8;
  bool bulges = false;
  bool widths = false;
  bool ids = false;
  // One vertex with a bulge, a width or an id is enough to have that list written for all the
  // vertices, because the lists are matched to the points by position.
  for (const LwPolylineVertex& v : p.vertices) {
    bulges = bulges || v.bulge != 0.0;
    widths = widths || v.start_width != 0.0 || v.end_width != 0.0;
    ids = ids || v.id != 0;
  }
  if (bulges) flags |= 0x10;
  if (widths) flags |= 0x20;
  if (p.plinegen) flags |= 0x100;
  if (p.closed) flags |= 0x200;
  // Ids go out only for version class 5; for other classes the bit stays clear and the ids are not
  // written.
  if (ids && w.version_class() == 5) flags |= 0x400;
  // A closed polyline with one bulge and an elevation of 2.5 gets 0x200 | 0x10 | 0x8 = 0x218.
  w.write_bit_short(static_cast<std::int16_t>(flags));
  // The scalars do not follow the order of their bits: width (0x4), elevation (0x8), thickness
  // (0x2), normal (0x1).
  if (flags & 0x4) w.write_bit_double(p.constant_width);
  if (flags & 0x8) w.write_bit_double(p.elevation);
  if (flags & 0x2) w.write_bit_double(p.thickness);
  if (flags & 0x1) write_point(w, p.normal);
  const auto count = static_cast<std::int32_t>(p.vertices.size());
  // All the counts precede all the lists. The point count is written even when it is 0, and the
  // optional ones follow in the order bulges, ids, widths, which the lists below repeat.
  w.write_bit_long(count);
  if (flags & 0x10) w.write_bit_long(count);
  if (flags & 0x400) w.write_bit_long(count);
  if (flags & 0x20) w.write_bit_long(count);
  for (const LwPolylineVertex& v : p.vertices) w.write_2rd(v.x, v.y);
  if (flags & 0x10) {
    for (const LwPolylineVertex& v : p.vertices) w.write_bit_double(v.bulge);
  }
  if (flags & 0x400) {
    for (const LwPolylineVertex& v : p.vertices) w.write_bit_long(v.id);
  }
  if (flags & 0x20) {
    for (const LwPolylineVertex& v : p.vertices) w.write_2bd(v.start_width, v.end_width);
  }
}

// A REGION's modeler data, kept only when it writes back bit for bit.
EmbeddedEntity decode_embedded_region(EmbeddedRawBits raw, DwgVersionClass version_class, DwgVersion version) {
  // The trial encoding below builds a REGION from the version alone and ignores the class, so the
  // comparison means something only when the class is the one that belongs to the version.
  if (version == DwgVersion::Unknown || version_class != dwg_version_class(version)) {
    return EmbeddedEntity(std::move(raw));
  }
  // The reader gets a copy of the bytes, because raw must stay whole for the returns that fall
  // back to it.
  MergedReader m(BitReader(make_dwg_bytes(std::vector<std::uint8_t>(raw.bytes)), version_class, version,
                           CodePage::windows_1252()),
                 std::nullopt, std::nullopt);
  const auto bits = static_cast<std::int64_t>(raw.bit_count);
  // Both limits are set to the exact bit count, so the padding in the last byte is not taken for
  // data.
  m.main_data_end = bits;
  m.main().set_end_limit(bits);
  std::optional<ModelerData> data =
      DwgObjectReader::read_embedded_modeler_payload(m, version_class, version, bits);
  if (!data || m.first_stream_error()) return EmbeddedEntity(std::move(raw));
  Region region;
  region.acis = acis_data_of(*data);
  region.wires = std::move(data->wires);
  region.silhouettes = std::move(data->silhouettes);
  region.point = data->point;
  CadEntity entity(std::move(region));
  // Modeler data that Region does not hold completely shows up here as a difference, and the raw
  // bits are then returned instead of the entity.
  const std::optional<EmbeddedBits> again = encode_embedded_entity(EmbeddedEntity(entity), version_class, version);
  if (!again || !embedded_bits_match(*again, 37, raw.bit_count, raw.bytes)) return EmbeddedEntity(std::move(raw));
  return EmbeddedEntity(std::move(entity));
}

}  // namespace

std::optional<EmbeddedEntity> decode_embedded_entity(std::int16_t type_code, std::uint64_t bit_count,
                                                     std::span<const std::uint8_t> bytes,
                                                     DwgVersionClass version_class, DwgVersion version) {
  // Unusable input gives no record at all, which differs from the raw record returned for a body
  // that cannot be decoded. The byte count is rounded up: 13 bits need (13 + 7) / 8 = 2 bytes.
  if (type_code == 0 || bit_count == 0 || bytes.size() < (bit_count + 7) / 8) return std::nullopt;
  // Bytes beyond the bit count are cut off, so a raw record holds just what its count covers.
  std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>((bit_count + 7) / 8));
  // Takes its own copy of the bytes, since cut is moved into the reader further down.
  EmbeddedRawBits raw{cut, bit_count, type_code};
  if (type_code == 37) return decode_embedded_region(std::move(raw), version_class, version);
  MergedReader m(BitReader(make_dwg_bytes(std::move(cut)), version_class, version, CodePage::windows_1252()),
                 std::nullopt, std::nullopt);
  m.main_data_end = static_cast<std::int64_t>(bit_count);
  m.main().set_end_limit(static_cast<std::int64_t>(bit_count));
  std::optional<CadEntity> entity = decode_fields(m, type_code, version_class, version);
  // Fields read before an error are thrown away with the entity; the raw bits stand for the whole
  // body.
  if (!entity || m.first_stream_error()) return EmbeddedEntity(std::move(raw));
  return EmbeddedEntity(std::move(*entity));
}

std::optional<EmbeddedEntity> decode_embedded_entity(std::int16_t type_code, std::uint64_t bit_count,
                                                     std::span<const std::uint8_t> bytes, DwgVersion version) {
  return decode_embedded_entity(type_code, bit_count, bytes, dwg_version_class(version), version);
}

std::optional<EmbeddedEntity> read_embedded_bits(MergedReader& reader, std::int16_t type_code,
                                                 std::uint64_t bit_count, DwgVersionClass version_class,
                                                 DwgVersion version) {
  // Tested before the buffer is sized by the count. The first comparison keeps the signed
  // conversion from turning negative, and the second needs the reader to accept the count
  // unchanged.
  if (bit_count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
      reader.checked_count_per_item(static_cast<std::int64_t>(bit_count), 1) != static_cast<std::int64_t>(bit_count)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> buffer((bit_count + 7) / 8, 0);
  for (std::uint64_t i = 0; i < bit_count; ++i) {
    // Bits are packed from the most significant end, so bit 10 sets 0x80 >> 2 = 0x20 in byte 1.
    // Copying bit by bit puts the body at a byte boundary wherever it starts in the reader.
    if (reader.main().read_bit()) buffer[i / 8] = static_cast<std::uint8_t>(buffer[i / 8] | (0x80u >> (i % 8)));
  }
  return decode_embedded_entity(type_code, bit_count, buffer, version_class, version);
}

std::optional<EmbeddedEntity> read_embedded_bits(MergedReader& reader, std::int16_t type_code,
                                                 std::uint64_t bit_count, DwgVersion version) {
  return read_embedded_bits(reader, type_code, bit_count, dwg_version_class(version), version);
}

std::optional<EmbeddedBits> encode_embedded_entity(const EmbeddedEntity& record, DwgVersion version) {
  return encode_embedded_entity(record, dwg_version_class(version), version);
}

std::optional<EmbeddedBits> encode_embedded_entity(const EmbeddedEntity& record, DwgVersionClass version_class,
                                                   DwgVersion version) {
  // Raw bits are returned with their own type code and count, whatever release is asked for.
  if (const auto* raw = std::get_if<EmbeddedRawBits>(&record)) return EmbeddedBits{raw->bytes, raw->bit_count, raw->type_code};
  const CadEntity& entity = std::get<CadEntity>(record);
  if (const Region* region = entity.get_if<Region>()) {
    // A REGION carries its modeler data alone, written by the DWG writer
    // into a scratch document of the release.
    CadDocument scratch = new_document();
    // The scratch document carries the release to the writer, so its version is set before the
    // call. The version_class argument plays no part for REGION and SPLINE.
    scratch.version = version;
    auto written = write_embedded_entity(scratch, *region);
    if (!written) return std::nullopt;
    return EmbeddedBits{std::move(written->second), written->first, 37};
  }
  if (const Spline* spline = entity.get_if<Spline>()) {
    // The SPLINE body as the DWG entity writer lays it out for the release,
    // except that the flag word of an embedded spline carries the closed
    // state in bit 0x4 in both scenarios (the entity writer keeps the stored
    // bit for control-point splines); a copy is made only when they differ.
    CadDocument scratch = new_document();
    scratch.version = version;
    auto made = new_object_writer(scratch);
    if (!made.ok()) return std::nullopt;
    DwgObjectWriter writer = std::move(made).value();
    const std::uint32_t closed_bit = spline->closed ? 0x4u : 0u;
    // With method_flags 0x5 on a spline that is not closed, bit 0x4 disagrees and the copy gets
    // (0x5 & ~0x4) | 0 = 0x1.
    if ((spline->method_flags & 0x4u) == closed_bit) {
      write_spline_data(writer, *spline);
    } else {
      Spline flagged = *spline;
      flagged.method_flags = (flagged.method_flags & ~0x4u) | closed_bit;
      write_spline_data(writer, flagged);
    }
    return EmbeddedBits{writer.main().to_bytes(), writer.main().bit_position(), 36};
  }
  // The chain below handles the same eight kinds as type_code_of, so an entity that gets past this
  // test has its body written. A kind added to one needs adding to the other.
  const std::optional<std::int32_t> type_code = type_code_of(entity);
  if (!type_code) return std::nullopt;
  BitWriter w(version_class, version, CodePage::windows_1252());
  if (const Arc* arc = entity.get_if<Arc>()) {
    write_point(w, arc->center);
    w.write_bit_double(arc->radius);
    write_point(w, arc->normal);
    w.write_bit_double(arc->start_angle);
    w.write_bit_double(arc->end_angle);
  } else if (const Circle* circle = entity.get_if<Circle>()) {
    write_point(w, circle->center);
    w.write_bit_double(circle->radius);
    write_point(w, circle->normal);
  } else if (const Line* line = entity.get_if<Line>()) {
    write_point(w, line->start);
    write_point(w, line->end);
    write_point(w, line->normal);
  } else if (const Point* point = entity.get_if<Point>()) {
    write_point(w, point->location);
    w.write_bit_double(point->thickness);
    write_point(w, point->normal);
    w.write_bit_double(point->x_axis_angle);
  } else if (const Ellipse* ellipse = entity.get_if<Ellipse>()) {
    write_point(w, ellipse->center);
    write_point(w, ellipse->normal);
    write_point(w, ellipse->major_axis);
    w.write_bit_double(ellipse->ratio);
    w.write_bit_double(ellipse->start_parameter);
    w.write_bit_double(ellipse->end_parameter);
  } else if (const Ray* ray = entity.get_if<Ray>()) {
    write_point(w, ray->base_point);
    write_point(w, ray->direction);
  } else if (const XLine* xline = entity.get_if<XLine>()) {
    write_point(w, xline->base_point);
    write_point(w, xline->direction);
  } else if (const LwPolyline* polyline = entity.get_if<LwPolyline>()) {
    encode_lwpolyline(w, *polyline);
  }
  EmbeddedBits bits;
  // Read before into_bytes, which is called on the writer as an rvalue and may leave it without
  // its contents.
  bits.bit_count = w.bit_position();
  bits.bytes = std::move(w).into_bytes();
  bits.type_code = *type_code;
  return bits;
}

// Compares a fresh encoding of c bits with a stored body of b bits. The stored count may be the
// exact one or the exact one rounded up to whole bytes, provided that the added bits are zero.
bool embedded_bits_match(const EmbeddedBits& encoded, std::int32_t type_code, std::uint64_t bit_count,
                         std::span<const std::uint8_t> bytes) {
  const std::uint64_t c = encoded.bit_count;
  const std::uint64_t b = bit_count;
  // For c = 13, a b of 13 or 16 passes; 14 fails because it is neither equal nor a multiple of 8,
  // and 24 fails because it exceeds 13 + 7 = 20.
  if (encoded.type_code != type_code || b < c || b > c + 7 || (b % 8 != 0 && b != c)) return false;
  // Both buffers must really hold the bits they claim, since the loops below index them without
  // further tests.
  if (bytes.size() < (b + 7) / 8 || encoded.bytes.size() < (c + 7) / 8) return false;
  for (std::uint64_t i = 0; i < c / 8; ++i) {
    if (bytes[i] != encoded.bytes[i]) return false;
  }
  if (c % 8 != 0) {
    // Keeps the top c % 8 bits of the last byte: for 5 bits, 0xFF00 >> 5 = 0x7F8, cut to 0xF8.
    const auto mask = static_cast<std::uint8_t>(0xFF00u >> (c % 8));
    if ((bytes[c / 8] & mask) != (encoded.bytes[c / 8] & mask)) return false;
  }
  // Checks the padding of the stored body; the loop does nothing when the two counts are equal.
  for (std::uint64_t i = c; i < b; ++i) {
    if (bytes[i / 8] & (0x80u >> (i % 8))) return false;
  }
  return true;
}

// Both directions are fixed at AC1032, so bits from encode must be decoded for that release too,
// whatever version the document has.
LoftCurveCodec dwg_loft_curve_codec() {
  LoftCurveCodec codec;
  codec.encode = [](const CadEntity& entity) -> std::optional<EncodedLoftCurve> {
    const std::optional<EmbeddedBits> bits = encode_embedded_entity(EmbeddedEntity(entity), DwgVersion::AC1032);
    if (!bits) return std::nullopt;
    return EncodedLoftCurve{bits->bytes, bits->bit_count, bits->type_code};
  };
  codec.decode = [](std::int32_t type_code, std::uint64_t bit_length,
                    const std::vector<std::uint8_t>& bytes) -> std::optional<CadEntity> {
    // Checked before narrowing, because a wrapped code could pass for another type: 65553 would
    // become 17, an ARC.
    if (type_code < std::numeric_limits<std::int16_t>::min() || type_code > std::numeric_limits<std::int16_t>::max()) {
      return std::nullopt;
    }
    std::optional<EmbeddedEntity> record =
        decode_embedded_entity(static_cast<std::int16_t>(type_code), bit_length, bytes, DwgVersion::AC1032);
    // A body that was only kept as raw bits counts as a failure here, since the caller is to
    // receive an entity.
    if (!record || !std::holds_alternative<CadEntity>(*record)) return std::nullopt;
    return std::get<CadEntity>(std::move(*record));
  };
  return codec;
}

}  // namespace kestrand
