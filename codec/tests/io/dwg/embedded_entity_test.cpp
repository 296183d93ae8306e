// Entities stored as DWG bits inside other objects, and the loft-curve codec
// built on them.
#include <gtest/gtest.h>

#include <array>

#include "io/dwg/embedded_entity.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each 2-bit code 10 stands for the double 0.0, so three points of three coordinates take nine
// codes, 18 bits: 0xAA 0xAA holds eight of them and the top two bits of 0x80 the ninth. The low
// six bits of the last byte are padding.
TEST(EmbeddedEntities, LineOfZeroCodesRoundTrips) {
  const Bytes bits{0xAA, 0xAA, 0x80};
  const auto record = decode_embedded_entity(19, 18, bits, DwgVersion::AC1032);
  ASSERT_TRUE(record.has_value());
  const Line* line = std::get<CadEntity>(*record).get_if<Line>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->end, Vector3(0, 0, 0));
  // A zero normal comes back as stored. It is neither normalised nor replaced by a default
  // direction, which the re-encoding to the same 18 bits depends on.
  EXPECT_EQ(line->normal, Vector3(0, 0, 0));
  const auto encoded = encode_embedded_entity(*record, DwgVersion::AC1032);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(encoded->bit_count, 18u);
  EXPECT_EQ(encoded->bytes, bits);
  EXPECT_TRUE(embedded_bits_match(*encoded, 19, 18, bits));
  // A stored count of 24 is 18 rounded up to whole bytes and still matches, because the six extra
  // bits are 0. In the next check 0x81 sets bit 23, one of those padding bits, and the match
  // fails.
  EXPECT_TRUE(embedded_bits_match(*encoded, 19, 24, bits));
  EXPECT_FALSE(embedded_bits_match(*encoded, 19, 24, Bytes{0xAA, 0xAA, 0x81}));
}

TEST(EmbeddedEntities, EveryDecodedKindRoundTrips) {
  Arc arc;
  arc.center = {1, 2, 3};
  arc.radius = 4;
  arc.start_angle = 0.5;
  Circle circle;
  circle.center = {5, 6, 0};
  circle.normal = {1, 0, 0};
  Point point;
  point.location = {7, 8, 9};
  point.x_axis_angle = 0.25;
  Ellipse ellipse;
  ellipse.center = {1, 1, 1};
  ellipse.ratio = 0.25;
  // The second encoding below must equal the first, so the first bits must already hold a unit
  // direction: a stored (0, 3, 4) would decode as (0, 0.6, 0.8) and encode differently.
  Ray ray = Ray::make({0, 0, 0}, {0, 3, 4});
  XLine xline;
  xline.direction = {0, 1, 0};
  LwPolyline polyline;
  polyline.closed = true;
  polyline.elevation = 2;
  // The last three values of a vertex are its start width, end width and identifier. The middle
  // vertex has all three set, and the checks after the loop read its 0.2 and 7 back.
  polyline.vertices = {{0, 0, 0.5, 0, 0, 0}, {1, 0, 0, 0.1, 0.2, 7}, {1, 1, 0, 0, 0, 0}};
  // This spline has control points and weights but no knots or fit points, while the next one has
  // fit points and no control points, so the two take different branches of the spline encoding.
  Spline control = Spline::new_default();
  control.degree = 3;
  control.rational = true;
  control.control_points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
  control.weights = {1, 2, 1, 1};
  Spline fit = Spline::new_default();
  fit.degree = 3;
  fit.fit_tolerance = 0.01;
  fit.fit_points = {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}};
  const std::vector<CadEntity> entities = {arc, circle, point, ellipse, ray, xline, polyline, control, fit};
  // The loop compares bits with bits: each entity is encoded, decoded and encoded again, and both
  // encodings must agree. That covers every kind in the list without naming its fields.
  for (const CadEntity& entity : entities) {
    const auto encoded = encode_embedded_entity(EmbeddedEntity(entity), DwgVersion::AC1032);
    ASSERT_TRUE(encoded.has_value());
    const auto decoded = decode_embedded_entity(static_cast<std::int16_t>(encoded->type_code), encoded->bit_count,
                                                encoded->bytes, DwgVersion::AC1032);
    ASSERT_TRUE(decoded.has_value());
    // Raw bits would also survive the round trip byte for byte, so without this check a kind that
    // is merely kept and not decoded would pass the comparison below.
    ASSERT_TRUE(std::holds_alternative<CadEntity>(*decoded)) << encoded->type_code;
    const auto again = encode_embedded_entity(*decoded, DwgVersion::AC1032);
    EXPECT_EQ(again->bytes, encoded->bytes) << encoded->type_code;
  }
  // The bit count and the bytes come from two separate encodings of the same polyline. They fit
  // together because encoding equal input gives equal bits.
  const auto decoded_polyline =
      decode_embedded_entity(77, encode_embedded_entity(EmbeddedEntity(CadEntity(polyline)), DwgVersion::AC1032)->bit_count,
                             encode_embedded_entity(EmbeddedEntity(CadEntity(polyline)), DwgVersion::AC1032)->bytes,
                             DwgVersion::AC1032);
  const LwPolyline* back = std::get<CadEntity>(*decoded_polyline).get_if<LwPolyline>();
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->closed);
  EXPECT_EQ(back->elevation, 2.0);
  ASSERT_EQ(back->vertices.size(), 3u);
  EXPECT_EQ(back->vertices[1].id, 7);
  EXPECT_EQ(back->vertices[1].end_width, 0.2);

  // Splines: a control-point spline without knots gets clamped uniform ones;
  // a fit-point spline keeps its fit data.
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    // The two versions lie on either side of AC1027, where the start of the spline bits changes,
    // so each spline passes through both layouts.
    for (const Spline& spline : {control, fit}) {
      const auto bits = encode_embedded_entity(EmbeddedEntity(CadEntity(spline)), version);
      ASSERT_TRUE(bits.has_value());
      EXPECT_EQ(bits->type_code, 36);
      const auto decoded = decode_embedded_entity(36, bits->bit_count, bits->bytes, version);
      ASSERT_TRUE(decoded.has_value());
      ASSERT_TRUE(std::holds_alternative<CadEntity>(*decoded));
      const Spline* read = std::get<CadEntity>(*decoded).get_if<Spline>();
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->degree, 3);
      EXPECT_EQ(read->fit_points, spline.fit_points);
      EXPECT_EQ(read->control_points, spline.control_points);
      EXPECT_EQ(read->weights, spline.weights);
      // A clamped knot vector has control points + degree + 1 entries: 4 + 3 + 1 = 8. The
      // fit-point spline has no control points and must come back without knots, not with
      // generated ones.
      EXPECT_EQ(read->knots.size(), spline.control_points.empty() ? 0u : 8u);
    }
  }
}

TEST(EmbeddedEntities, UnknownKindsStayRawAndShortDataIsAbsent) {
  // 13 bytes give 104 bits, enough for the 100 asked for below. The four bits left over in the
  // last byte are not zero, and the raw record has to give them back too, since the encoded bytes
  // are compared whole.
  const Bytes bytes(13, 0x5A);
  const auto raw = decode_embedded_entity(30, 100, bytes, DwgVersion::AC1032);
  ASSERT_TRUE(raw.has_value());
  const auto& kept = std::get<EmbeddedRawBits>(*raw);
  EXPECT_EQ(kept.bytes.size(), 13u);
  EXPECT_EQ(kept.bit_count, 100u);
  EXPECT_EQ(encode_embedded_entity(*raw, DwgVersion::AC1032)->bytes, bytes);
  // The count is checked against the bytes at hand first: 200 bits need 25 bytes and there are 13,
  // so the result is absent, not raw.
  EXPECT_FALSE(decode_embedded_entity(19, 200, bytes, DwgVersion::AC1032).has_value());
  // One byte would be enough for 8 bits, so here it is the type code 0 that makes the result
  // absent. An unknown code such as 30 gives raw bits instead.
  EXPECT_FALSE(decode_embedded_entity(0, 8, bytes, DwgVersion::AC1032).has_value());
  // Bits that run out while decoding stay raw.
  const auto cut = decode_embedded_entity(19, 4, Bytes{0x00}, DwgVersion::AC1032);
  // The 4 bits are really there, so the record is present. They hold two codes 00, each announcing
  // a full 64-bit double that does not follow, so decoding as a LINE fails and the bits are kept
  // as they are.
  ASSERT_TRUE(cut.has_value());
  EXPECT_TRUE(std::holds_alternative<EmbeddedRawBits>(*cut));

  // The reader holds 2 bytes, or 16 bits. Asking it for 100 gives no record and leaves the reason
  // with the reader as its first stream error, where a caller has to look for it.
  MergedReader reader(Bytes(2, 0), DwgVersion::AC1032, CodePage::windows_1252());
  EXPECT_FALSE(read_embedded_bits(reader, 19, 100, DwgVersion::AC1032).has_value());
  EXPECT_EQ(reader.first_stream_error()->text(), "Invalid DWG count 100: needs 1 main bits per item, 16 remain");
}

// The bits are taken from the reader's main stream where it stands, most
// significant bit first in each byte: a LINE of nine zero codes after three
// unrelated bits.
TEST(EmbeddedEntities, ReadEmbeddedBitsTakesTheMainStreamBits) {
  // In bits this is 101, then 10 nine times, then 000. Once the first three bits are consumed, the
  // next 18 are those of 0xAA 0xAA 0x80 shifted by three, so no code pair starts on a byte
  // boundary.
  MergedReader reader(Bytes{0xB5, 0x55, 0x50}, DwgVersion::AC1032, CodePage::windows_1252());
  for (int i = 0; i < 3; ++i) reader.main().read_bit();
  const auto record = read_embedded_bits(reader, 19, 18, DwgVersion::AC1032);
  ASSERT_TRUE(record.has_value());
  ASSERT_TRUE(std::holds_alternative<CadEntity>(*record));
  const Line* line = std::get<CadEntity>(*record).get_if<Line>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->start, Vector3(0, 0, 0));
  EXPECT_EQ(line->end, Vector3(0, 0, 0));
  // 3 bits skipped plus 18 taken leaves the stream at 21. Reading must stop there and not move on
  // to the byte boundary at 24, because whatever follows in the object starts at the next bit.
  EXPECT_EQ(reader.main().bit_position(), 21);
  EXPECT_FALSE(reader.first_stream_error());
}

// Stored bits against a re-encoding of 18 bits (0xAA 0xAA 0x80, type 19).
TEST(EmbeddedEntities, BitsMatchOnlyWithinThePaddingRules) {
  // The initialiser gives the bytes, the bit count and then the type code, while
  // embedded_bits_match takes the stored type, count and bytes in that order.
  const EmbeddedBits encoded{Bytes{0xAA, 0xAA, 0x80}, 18, 19};
  struct Case {
    const char* what;
    std::int32_t type;
    std::uint64_t count;
    Bytes bytes;
    bool match;
  };
  // A stored count may be exactly 18 or the next multiple of eight, 24. With 18, the low six bits
  // of the last byte lie outside the data, so 0xBF matches 0x80, both starting with 10. With 24,
  // those bits belong to the stored data and have to be 0.
  const Case cases[] = {
      {"same bits", 19, 18, {0xAA, 0xAA, 0x80}, true},
      {"padded to whole bytes", 19, 24, {0xAA, 0xAA, 0x80}, true},
      {"other type", 18, 18, {0xAA, 0xAA, 0x80}, false},
      {"shorter count", 19, 17, {0xAA, 0xAA, 0x80}, false},
      {"longer count not a byte multiple", 19, 19, {0xAA, 0xAA, 0x80}, false},
      {"count beyond the padding", 19, 32, {0xAA, 0xAA, 0x80, 0x00}, false},
      {"too few bytes", 19, 24, {0xAA, 0xAA}, false},
      {"a whole byte differs", 19, 18, {0xAA, 0xAB, 0x80}, false},
      {"a bit of the partial byte differs", 19, 18, {0xAA, 0xAA, 0x00}, false},
      {"bits past the count ignored when the count is exact", 19, 18, {0xAA, 0xAA, 0xBF}, true},
      {"a set padding bit", 19, 24, {0xAA, 0xAA, 0x81}, false},
      // Every stored bit from the count to the stored count must be 0: the
      // first one (bit 18) and a middle one (bit 20).
      {"the first padding bit set", 19, 24, {0xAA, 0xAA, 0xA0}, false},
      {"a middle padding bit set", 19, 24, {0xAA, 0xAA, 0x88}, false},
  };
  // Each row differs from the encoding in one respect, and its text is printed on a mismatch, so a
  // failure names the rule that broke.
  for (const Case& c : cases) {
    EXPECT_EQ(embedded_bits_match(encoded, c.type, c.count, c.bytes), c.match) << c.what;
  }
}

TEST(EmbeddedEntities, LoftCurveCodec) {
  // The codec offers the embedded-entity coding as a pair of functions that take and return plain
  // entities. It has no raw alternative, so whatever cannot become an entity is absent.
  const LoftCurveCodec codec = dwg_loft_curve_codec();
  Line line;
  line.start = {1, 2, 3};
  line.end = {4, 5, 6};
  const auto encoded = codec.encode(CadEntity(line));
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(encoded->type_code, 19);
  const auto decoded = codec.decode(encoded->type_code, encoded->bit_length, encoded->bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->get_if<Line>()->end, Vector3(4, 5, 6));
  // The codec writes the AC1032 form, the only one that keeps a polyline's
  // vertex identifiers.
  LwPolyline polyline;
  // The two identifiers differ from each other and from 0, so dropped, swapped or renumbered ones
  // would all show.
  polyline.vertices = {LwPolylineVertex{0, 0, 0, 0, 0, 7}, LwPolylineVertex{3, 0, 0, 0, 0, 9}};
  const auto encoded_polyline = codec.encode(CadEntity(polyline));
  ASSERT_TRUE(encoded_polyline.has_value());
  EXPECT_EQ(encoded_polyline->type_code, 77);
  const auto decoded_polyline =
      codec.decode(encoded_polyline->type_code, encoded_polyline->bit_length, encoded_polyline->bytes);
  ASSERT_TRUE(decoded_polyline && decoded_polyline->get_if<LwPolyline>());
  ASSERT_EQ(decoded_polyline->get_if<LwPolyline>()->vertices.size(), 2u);
  EXPECT_EQ(decoded_polyline->get_if<LwPolyline>()->vertices[0].id, 7);
  EXPECT_EQ(decoded_polyline->get_if<LwPolyline>()->vertices[1].id, 9);
  // A solid has no embedded form here, so encoding reports absence and leaves it to the caller to
  // handle.
  EXPECT_FALSE(codec.encode(CadEntity(Solid3D{})).has_value());
  // One byte covers the 8 bits, so it is the type that fails. decode_embedded_entity would return
  // type 30 as raw bits, which the codec turns into an absent result.
  EXPECT_FALSE(codec.decode(30, 8, Bytes{1}).has_value());
}

// The bits of an ARC or CIRCLE hold the centre in the object coordinates of
// the normal, and so does the codec's record: it is taken over unchanged both
// ways. RAY and XLINE directions come back as unit vectors.
TEST(EmbeddedEntities, FieldsAsTheRecordsHoldThem) {
  const DwgVersion version = DwgVersion::AC1032;
  // Runs the given writer function and returns the bytes together with the exact bit count, the
  // pair that decode_embedded_entity needs.
  const auto bits_of = [](auto&& write) {
    BitWriter w(DwgVersion::AC1032);
    write(w);
    // The position is taken before the writer is moved from. The byte vector alone could not give
    // it, since its size counts whole bytes.
    const std::uint64_t count = w.bit_position();
    return std::pair<Bytes, std::uint64_t>{std::move(w).into_bytes(), count};
  };
  const auto circle_bits = bits_of([](BitWriter& w) {
    w.write_bd_point(5, 6, 7);
    w.write_bit_double(2);
    // The normal is stored with length 2 and has to come back as (1, 0, 0), so it is normalised on
    // reading.
    w.write_bd_point(2, 0, 0);
  });
  const auto circle = decode_embedded_entity(18, circle_bits.second, circle_bits.first, version);
  ASSERT_TRUE(circle && std::holds_alternative<CadEntity>(*circle));
  const Circle* c = std::get<CadEntity>(*circle).get_if<Circle>();
  ASSERT_NE(c, nullptr);
  // With the normal along X the object axes differ from the world axes: converting (5, 6, 7) to
  // world coordinates would give (7, 5, 6). The unchanged value shows that no conversion takes
  // place.
  EXPECT_EQ(c->center, Vector3(5, 6, 7));
  EXPECT_EQ(c->normal, Vector3(1, 0, 0));
  EXPECT_EQ(c->radius, 2);

  Arc arc;
  arc.center = {5, 6, 7};
  arc.normal = {1, 0, 0};
  arc.radius = 2;
  arc.start_angle = 0.5;
  arc.end_angle = 1.5;
  const auto arc_bits = encode_embedded_entity(EmbeddedEntity(CadEntity(arc)), version);
  ASSERT_TRUE(arc_bits.has_value());
  EXPECT_EQ(arc_bits->type_code, 17);
  // The encoded arc is read with the plain reader, not with the decoder. A conversion on writing
  // that the decoder undid would otherwise go unnoticed.
  MergedReader reader(arc_bits->bytes, version, CodePage::windows_1252());
  const auto centre = reader.read_3bd();
  EXPECT_EQ(Vector3(centre[0], centre[1], centre[2]), Vector3(5, 6, 7));

  // Type 40 is RAY and 41 is XLINE, and both hold a base point followed by a direction. The stored
  // (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
  for (const std::int16_t type : {40, 41}) {
    const auto bits = bits_of([](BitWriter& w) {
      w.write_bd_point(1, 2, 3);
      w.write_bd_point(0, 3, 4);
    });
    const auto decoded = decode_embedded_entity(type, bits.second, bits.first, version);
    ASSERT_TRUE(decoded && std::holds_alternative<CadEntity>(*decoded)) << type;
    const CadEntity& entity = std::get<CadEntity>(*decoded);
    const Vector3 direction = type == 40 ? entity.get_if<Ray>()->direction : entity.get_if<XLine>()->direction;
    // Normalising involves a square root and a division, so the result is compared within a
    // tolerance and not exactly.
    EXPECT_NEAR(direction.y, 0.6, 1e-15) << type;
    EXPECT_NEAR(direction.z, 0.8, 1e-15) << type;
  }
}

// ARC, LINE, POINT and ELLIPSE bits laid out field by field, every field a
// value of its own, so a field read from its neighbour's place shows. The
// ARC's normal is a unit vector, so it reads back as written.
TEST(EmbeddedEntities, EveryFieldFromItsOwnPlace) {
  const auto bits_of = [](auto&& write) {
    BitWriter w(DwgVersion::AC1032);
    write(w);
    const std::uint64_t count = w.bit_position();
    return std::pair<Bytes, std::uint64_t>{std::move(w).into_bytes(), count};
  };
  // Decodes bits that must yield an entity. The ASSERT macros return without a value and cannot be
  // used in a lambda that returns one, so a failure is recorded with ADD_FAILURE instead.
  const auto decoded = [](std::int16_t type, const std::pair<Bytes, std::uint64_t>& bits) -> CadEntity {
    const auto entity = decode_embedded_entity(type, bits.second, bits.first, DwgVersion::AC1032);
    if (!entity || !std::holds_alternative<CadEntity>(*entity)) {
      ADD_FAILURE() << "type " << type << " did not decode";
      // The placeholder keeps the caller running: for ARC, POINT and ELLIPSE, get_if gives null
      // and the ASSERT_NE there ends the test. For LINE it does give a line, but the failure is
      // already on record.
      return CadEntity(Line{});
    }
    return std::get<CadEntity>(*entity);
  };

  // An ARC holds centre, radius, normal, start angle and end angle in this order. The normal
  // stands between the radius and the angles, so a reader that skipped it would take its 0 for the
  // start angle.
  const CadEntity arc_entity = decoded(17, bits_of([](BitWriter& w) {
                                         w.write_bd_point(5, 6, 7);
                                         w.write_bit_double(2.5);
                                         w.write_bd_point(0, 0.6, 0.8);
                                         w.write_bit_double(0.25);
                                         w.write_bit_double(1.75);
                                       }));
  const Arc* arc = arc_entity.get_if<Arc>();
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->center, Vector3(5, 6, 7));
  EXPECT_EQ(arc->radius, 2.5);
  EXPECT_NEAR(arc->normal.y, 0.6, 1e-15);
  EXPECT_NEAR(arc->normal.z, 0.8, 1e-15);
  EXPECT_EQ(arc->start_angle, 0.25);
  EXPECT_EQ(arc->end_angle, 1.75);

  const CadEntity line_entity = decoded(19, bits_of([](BitWriter& w) {
                                          w.write_bd_point(1, 2, 3);
                                          w.write_bd_point(4, 5, 6);
                                          w.write_bd_point(0, 0.6, 0.8);
                                        }));
  const Line* line = line_entity.get_if<Line>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->start, Vector3(1, 2, 3));
  EXPECT_EQ(line->end, Vector3(4, 5, 6));
  // Compared exactly, unlike the arc's normal above, because a LINE's normal is taken over without
  // normalising.
  EXPECT_EQ(line->normal, Vector3(0, 0.6, 0.8));

  // A POINT holds location, thickness, normal and X axis angle. The thickness and the angle are
  // both single doubles on either side of the normal, so their different values tell them apart.
  const CadEntity point_entity = decoded(27, bits_of([](BitWriter& w) {
                                           w.write_bd_point(1.5, 2.5, 3.5);
                                           w.write_bit_double(0.75);
                                           w.write_bd_point(0.6, 0, 0.8);
                                           w.write_bit_double(2.25);
                                         }));
  const Point* point = point_entity.get_if<Point>();
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->location, Vector3(1.5, 2.5, 3.5));
  EXPECT_EQ(point->thickness, 0.75);
  EXPECT_EQ(point->normal, Vector3(0.6, 0, 0.8));
  EXPECT_EQ(point->x_axis_angle, 2.25);

  // In an ELLIPSE the normal comes before the major axis. The axis keeps its length of 4, since
  // that is the size of the ellipse, and the ratio and the two parameters follow it.
  const CadEntity ellipse_entity = decoded(35, bits_of([](BitWriter& w) {
                                             w.write_bd_point(1, 2, 3);
                                             w.write_bd_point(0, 0, -1);
                                             w.write_bd_point(4, 0, 0);
                                             w.write_bit_double(0.5);
                                             w.write_bit_double(0.25);
                                             w.write_bit_double(3.0);
                                           }));
  const Ellipse* ellipse = ellipse_entity.get_if<Ellipse>();
  ASSERT_NE(ellipse, nullptr);
  EXPECT_EQ(ellipse->center, Vector3(1, 2, 3));
  EXPECT_EQ(ellipse->normal, Vector3(0, 0, -1));
  EXPECT_EQ(ellipse->major_axis, Vector3(4, 0, 0));
  EXPECT_EQ(ellipse->ratio, 0.5);
  EXPECT_EQ(ellipse->start_parameter, 0.25);
  EXPECT_EQ(ellipse->end_parameter, 3.0);
}

// An LWPOLYLINE whose flag word names a constant width, a normal and the
// linetype generation: each optional value from its own place.
TEST(EmbeddedEntities, LwPolylineConstantWidthNormalAndLinetypeGeneration) {
  BitWriter w(DwgVersion::AC1032);
  // 0x10D is 0x100 + 0x8 + 0x4 + 0x1: linetype generation, elevation, constant width and normal.
  // Linetype generation is a bare flag, and the other three each announce a value below.
  w.write_bit_short(0x10D);  // linetype generation, elevation, constant width, normal
  w.write_bit_double(0.25);  // constant width
  w.write_bit_double(3.5);   // elevation
  // The values do not follow the order of their bits: the normal has the lowest bit but comes
  // last, after the constant width and the elevation.
  w.write_bd_point(0, 0.6, 0.8);
  // The bits for bulges and widths are clear, so the point count is the only count, and the points
  // follow it directly.
  w.write_bit_long(2);
  w.write_2rd(1.5, 2.5);
  w.write_2rd(3.5, 4.5);
  const std::uint64_t count = w.bit_position();
  const Bytes bytes = std::move(w).into_bytes();
  const auto decoded = decode_embedded_entity(77, count, bytes, DwgVersion::AC1032);
  ASSERT_TRUE(decoded && std::holds_alternative<CadEntity>(*decoded));
  const LwPolyline* p = std::get<CadEntity>(*decoded).get_if<LwPolyline>();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->closed);
  EXPECT_TRUE(p->plinegen);
  EXPECT_EQ(p->constant_width, 0.25);
  EXPECT_EQ(p->elevation, 3.5);
  // The thickness bit 0x2 is clear, so nothing is read for it and the field stays 0. Reading one
  // anyway would shift every value after it.
  EXPECT_EQ(p->thickness, 0.0);
  EXPECT_EQ(p->normal, Vector3(0, 0.6, 0.8));
  ASSERT_EQ(p->vertices.size(), 2u);
  EXPECT_EQ((std::array<double, 4>{p->vertices[0].x, p->vertices[0].y, p->vertices[1].x, p->vertices[1].y}),
            (std::array<double, 4>{1.5, 2.5, 3.5, 4.5}));
  const auto again = encode_embedded_entity(*decoded, DwgVersion::AC1032);
  ASSERT_TRUE(again.has_value());
  // The encoder has to set the same flag bits again from the fields alone. A bit set for the zero
  // thickness or the zero bulges would add data and change the count.
  EXPECT_EQ(again->bit_count, count);
  EXPECT_EQ(again->bytes, bytes);
}

// A direction just off unit length is normalised like any other, for RAY as
// for XLINE: the decoded vector is exactly (1, 0, 0).
TEST(EmbeddedEntities, RayAndXLineDirectionsAreNormalised) {
  BitWriter w(DwgVersion::AC1032);
  w.write_bd_point(1, 2, 3);
  // The second double above 1. A shortcut that left nearly unit vectors alone would return it
  // unchanged, and the exact comparison below would fail.
  w.write_bd_point(1.0 + 2.0 * std::numeric_limits<double>::epsilon(), 0, 0);
  const std::uint64_t count = w.bit_position();
  const Bytes bytes = std::move(w).into_bytes();
  for (const std::int16_t type : {40, 41}) {
    const auto decoded = decode_embedded_entity(type, count, bytes, DwgVersion::AC1032);
    ASSERT_TRUE(decoded && std::holds_alternative<CadEntity>(*decoded)) << type;
    const CadEntity& entity = std::get<CadEntity>(*decoded);
    const Vector3 direction = type == 40 ? entity.get_if<Ray>()->direction : entity.get_if<XLine>()->direction;
    EXPECT_EQ(direction, Vector3(1, 0, 0)) << type;
  }
}

// From AC1027 the spline bits begin with the scenario, the flag word and the
// knot parameterisation; the flag word holds periodic in 0x2 and closed in
// 0x4 for both scenarios, 0x1 and 0x8 for fit points and 0x8 clear for
// control points. Before AC1027 the scenario is followed by the degree.
TEST(EmbeddedEntities, SplineScenarioAndFlagWord) {
  Spline control = Spline::new_default();
  control.degree = 2;
  control.closed = true;
  // This 0x8 must not reach the bits: the spline has control points, so its flag word is expected
  // to be 0x4, for closed alone.
  control.method_flags = 0x8;
  control.control_points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  // This spline has both fit points and control points, with knot parameterisation 15. It is
  // expected as scenario 1 with an empty flag word, so its fit points alone do not make it
  // scenario 2.
  Spline custom_fit = Spline::new_default();
  custom_fit.degree = 3;
  custom_fit.knot_parameterization = 15;
  custom_fit.fit_points = {{0, 0, 0}, {1, 2, 0}};
  custom_fit.control_points = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 1, 0}};
  Spline fit = Spline::new_default();
  fit.degree = 3;
  fit.periodic = true;
  fit.fit_points = {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}};
  struct Case {
    const Spline* spline;
    std::int32_t scenario;
    std::int32_t flags;
  };
  // For the periodic fit spline the word is 0x1 + 0x8 for fit points plus 0x2 for periodic, 0xB in
  // all.
  for (const Case& c : {Case{&control, 1, 0x4}, Case{&custom_fit, 1, 0x0}, Case{&fit, 2, 0x9 | 0x2}}) {
    const auto bits = encode_embedded_entity(EmbeddedEntity(CadEntity(*c.spline)), DwgVersion::AC1032);
    ASSERT_TRUE(bits.has_value());
    // The four reads below follow the stored order, and each starts where the last one ended, so
    // one field too many or too few throws off all that come after it.
    MergedReader reader(bits->bytes, DwgVersion::AC1032, CodePage::windows_1252());
    EXPECT_EQ(reader.read_bit_long(), c.scenario) << c.spline->degree;
    EXPECT_EQ(reader.read_bit_long(), c.flags) << c.spline->degree;
    EXPECT_EQ(reader.read_bit_long(), static_cast<std::int32_t>(c.spline->knot_parameterization));
    EXPECT_EQ(reader.read_bit_long(), c.spline->degree);
  }
  const auto old = encode_embedded_entity(EmbeddedEntity(CadEntity(fit)), DwgVersion::AC1018);
  ASSERT_TRUE(old.has_value());
  MergedReader reader(old->bytes, DwgVersion::AC1018, CodePage::windows_1252());
  // The same fit spline in the older form: scenario 2 and then degree 3 at once, with no flag word
  // or knot parameterisation between them.
  EXPECT_EQ(reader.read_bit_long(), 2);
  EXPECT_EQ(reader.read_bit_long(), 3);
}

// An LWPOLYLINE laid out field by field as embedded bits: the flag word, then
// only the optional values and counts that its bits announce, the points as
// raw doubles, the bulges and the widths (two doubles per vertex).
TEST(EmbeddedEntities, LwPolylineBitsFollowTheirFlagWord) {
  BitWriter w(DwgVersion::AC1032);
  // 0x23A is 0x200 + 0x20 + 0x10 + 0x8 + 0x2: closed, widths, bulges, elevation and thickness.
  w.write_bit_short(0x23A);  // closed, widths, bulges, elevation, thickness
  w.write_bit_double(2.0);   // elevation
  w.write_bit_double(0.5);   // thickness
  // All counts come before any of the data they count, so the three numbers must be read together
  // before the first point.
  w.write_bit_long(2);       // points
  w.write_bit_long(2);       // bulges
  w.write_bit_long(2);       // widths
  w.write_2rd(0, 0);
  w.write_2rd(1, 0);
  // One bulge per vertex, followed by a start and an end width per vertex. The second vertex has
  // zeros throughout, yet they are written, because each count covers both vertices.
  w.write_bit_double(0.5);
  w.write_bit_double(0.0);
  w.write_bit_double(0.1);
  w.write_bit_double(0.2);
  w.write_bit_double(0.0);
  w.write_bit_double(0.0);
  const std::uint64_t count = w.bit_position();
  const Bytes bytes = std::move(w).into_bytes();
  const auto decoded = decode_embedded_entity(77, count, bytes, DwgVersion::AC1032);
  ASSERT_TRUE(decoded && std::holds_alternative<CadEntity>(*decoded));
  const LwPolyline* p = std::get<CadEntity>(*decoded).get_if<LwPolyline>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->closed);
  EXPECT_FALSE(p->plinegen);
  EXPECT_EQ(p->elevation, 2.0);
  EXPECT_EQ(p->thickness, 0.5);
  EXPECT_EQ(p->constant_width, 0.0);
  // The normal's bit is clear, so the decoder supplies the default (0, 0, 1) and not a zero
  // vector.
  EXPECT_EQ(p->normal, Vector3(0, 0, 1));
  ASSERT_EQ(p->vertices.size(), 2u);
  EXPECT_EQ(p->vertices[1].x, 1.0);
  EXPECT_EQ(p->vertices[0].bulge, 0.5);
  EXPECT_EQ(p->vertices[0].start_width, 0.1);
  EXPECT_EQ(p->vertices[0].end_width, 0.2);
  const auto again = encode_embedded_entity(*decoded, DwgVersion::AC1032);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->bit_count, count);
  EXPECT_EQ(again->bytes, bytes);
}

}  // namespace
}  // namespace kestrand
