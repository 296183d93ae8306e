// Dynamic-block bodies: the class-name dispatch, evaluation expressions and
// value sets, parameters, grips, actions, constraint parameters, the graph,
// the companion records and the visibility parameter.
#include <gtest/gtest.h>

#include <type_traits>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

// Writes an evaluation expression: three longs, the value type, the value and the expression id.
// The type decides how many bits the value takes, and a type without a case, such as 0 or 2,
// writes none, so the id comes directly after the type. The defaults give a long 123 and id 7.
void write_expr(RecordBuilder& b, std::int16_t type = 90, std::int32_t expr_id = 7) {
  b.main.write_bit_long(1);
  b.main.write_bit_long(98);
  b.main.write_bit_long(99);
  b.main.write_bit_short(type);
  switch (type) {
    case 1: b.write_text("value"); break;
    case 10:
    case 11:
      b.main.write_raw_double(1.5);
      b.main.write_raw_double(2.5);
      break;
    case 40: b.main.write_bit_double(0.25); break;
    case 70: b.main.write_bit_short(-3); break;
    case 90: b.main.write_bit_long(123); break;
    case 91: b.write_handle(0x5A); break;
    default: break;
  }
  b.main.write_bit_long(expr_id);
}

// The record that parameters, grips and actions start with: an expression with the default long
// value, the name and three longs. Only the name can be chosen, which lets a test see which helper
// wrote the element.
void write_element(RecordBuilder& b, std::string_view name = "Distance1") {
  write_expr(b);
  b.write_text(name);
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  b.main.write_bit_long(11);
}

// The common grip record, element included. Tests recognise it by id92 2, location (3, 4, 0) and
// value93 93; grips with fields of their own have them behind it.
void write_grip(RecordBuilder& b) {
  write_element(b, "Grip");
  b.main.write_bit_long(1);
  b.main.write_bit_long(2);
  b.main.write_bd_point(3.0, 4.0, 0.0);
  b.main.write_bit(true);
  b.main.write_bit_long(93);
}

// The common start of the parameters with two points: element, two flags, base and end point, four
// connection lists, four ids and a short. Fields of the single parameter classes are appended by
// the tests.
void write_two_point(RecordBuilder& b) {
  write_element(b);
  b.main.write_bit(true);
  b.main.write_bit(false);
  b.main.write_bd_point(0.0, 0.0, 0.0);
  b.main.write_bd_point(10.0, 0.0, 0.0);
  for (int list = 0; list < 4; ++list) {
    // Each of the four lists has its own count, written even when it is 0. Only the first has an
    // entry, with the id before the name in the stream, although the Connection value puts the
    // name first: {"UpdatedBase", 5}.
    b.main.write_bit_long(list == 0 ? 1 : 0);
    if (list == 0) {
      b.main.write_bit_long(5);
      b.write_text("UpdatedBase");
    }
  }
  for (std::int32_t id : {1, 2, 3, 4}) b.main.write_bit_long(id);
  b.main.write_bit_short(177);
}

// A value set is a flag long, minimum 0, maximum 100, increment 5 and a counted list. The count is
// a BS, unlike the BL counts of the connection lists. Count 3 gives the values 10, 20 and 30. No
// label is written, so the label read back has to be empty.
void write_value_set(RecordBuilder& b, std::int16_t count) {
  b.main.write_bit_long(2);
  b.main.write_bit_double(0.0);
  b.main.write_bit_double(100.0);
  b.main.write_bit_double(5.0);
  b.main.write_bit_short(count);
  for (std::int16_t i = 0; i < count; ++i) b.main.write_bit_double(10.0 * (i + 1));
}

// Reads a body by class name. The reader is moved out to `keep` after the call, so a test that
// passes it can look at the error and the position; without it both are lost and the test sees the
// body alone.
std::optional<AuxiliaryObjectBody> read(RecordBuilder& b, std::string_view name, MergedReader* keep = nullptr) {
  MergedReader r = b.reader();
  std::optional<AuxiliaryObjectBody> out;
  DwgObjectReader::read_dynamic_block_object(out, r, name);
  if (keep) *keep = std::move(r);
  return out;
}

// Near misses have to fail as well as the empty name: one letter too many at the end, or a prefix
// put before a name that is otherwise accepted. BLOCKVISIBILITYPARAMETER is among them because
// that body has a reading function of its own, read_block_visibility_parameter.
TEST(DynamicBlockDispatch, NamesThatSelectNothingReadNothing) {
  for (const char* name : {"", "BLOCKVISIBILITYPARAMETER", "BLOCKLINEARGRIPX", "ACDBBLOCKLINEARGRIP",
                           "ABCDEFGHIJKL", "ACAD_EVALUATION_GRAPHS"}) {
    RecordBuilder b(DwgVersion::AC1024);
    // Gives the reader something it could consume. With the position still 0 afterwards, the name
    // was turned down before a single bit was read, and the caller can try another reader on the
    // same record.
    b.main.write_bit_long(1);
    MergedReader r = b.reader();
    std::optional<AuxiliaryObjectBody> out;
    DwgObjectReader::read_dynamic_block_object(out, r, name);
    EXPECT_FALSE(out.has_value()) << name;
    EXPECT_EQ(r.main().bit_position(), 0) << name;
  }
}

TEST(DynamicBlockDispatch, CaseAndAliases) {
  RecordBuilder grip(DwgVersion::AC1018);
  write_grip(grip);
  grip.main.write_bd_point(0.0, 1.0, 0.0);
  // The name is matched without regard to case: the mixed spelling selects the same body as
  // BLOCKLINEARGRIP.
  const auto linear = read(grip, "blockLinearGrip");
  ASSERT_TRUE(linear.has_value());
  const auto* body = std::get_if<LinearGrip>(&*linear);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->grip.element.name, "Grip");
  EXPECT_EQ(body->grip.location, (Vector3{3.0, 4.0, 0.0}));
  EXPECT_EQ(body->grip_vector, (Vector3{0.0, 1.0, 0.0}));

  // Holds the body of the pass before, not that of the first name, since it is overwritten at the
  // end of each pass. Comparing neighbours is enough, because equality then carries over the whole
  // list of names.
  std::optional<AuxiliaryObjectBody> first;
  for (const char* name : {"BLOCKREPRESENTATION", "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION",
                           "dynamicblockpurgepreventer", "ACDB_BLOCKREPRESENTATION_DATA"}) {
    RecordBuilder b(DwgVersion::AC1027);
    b.main.write_bit_short(1);
    b.write_handle(0x3F);
    const auto out = read(b, name);
    ASSERT_TRUE(out.has_value()) << name;
    EXPECT_EQ(std::get<RepresentationData>(*out), (RepresentationData{1, 0x3F}));
    if (first) {
      EXPECT_EQ(*out, *first);
    }
    first = out;
  }
}

TEST(DynamicBlockElements, EvaluationValuesByType) {
  struct Case {
    std::int16_t type;
    EvalValue value;
  };
  // Types 10 and 11 share one form, two raw doubles. Types 0 and 2 have no value in the stream and
  // give std::monostate, while value_type still reports the number that was stored.
  const Case cases[] = {
      {1, std::string("value")}, {10, Point2Value{1.5, 2.5}}, {11, Point2Value{1.5, 2.5}},
      {40, 0.25},                {70, std::int16_t{-3}},       {90, std::int32_t{123}},
      {91, HandleValue{0x5A}},   {0, std::monostate{}},        {2, std::monostate{}},
  };
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1024}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.type);
      RecordBuilder b(version);
      write_expr(b, c.type, 77);
      // The proxy node is the shortest way to an expression, since its body holds nothing else. If
      // another alternative came back, std::get would throw and the test would fail there.
      const auto out = read(b, "DYNAMICBLOCKPROXYNODE");
      const EvalExpr& expr = std::get<ProxyNode>(*out).expr;
      EXPECT_EQ(expr.value_type, c.type);
      EXPECT_EQ(expr.value, c.value);
      // group98 lies before the value and expr_id behind it. The id 77 comes out right only if the
      // value took exactly the bits its type prescribes.
      EXPECT_EQ(expr.group98, 98);
      EXPECT_EQ(expr.expr_id, 77);
    }
  }
}

TEST(DynamicBlockParameters, LinearAndRotationWithValueSets) {
  RecordBuilder b(DwgVersion::AC1021);
  write_two_point(b);
  // After the two-point record the linear parameter has two texts, a double and its value set. The
  // connection written as id 5, name UpdatedBase is expected in the first list and the fourth list
  // is empty, so the lists cannot have been merged.
  b.write_text("Distance");
  b.write_text("desc");
  b.main.write_bit_double(10.0);
  write_value_set(b, 3);
  auto out = read(b, "BLOCKLINEARPARAMETER");
  const auto& linear = std::get<LinearParameter>(*out);
  EXPECT_TRUE(linear.parameter.flag280);
  EXPECT_EQ(linear.parameter.end_point, (Vector3{10.0, 0.0, 0.0}));
  EXPECT_EQ(linear.parameter.connections[0], (ConnectionList{{"UpdatedBase", 5}}));
  EXPECT_TRUE(linear.parameter.connections[3].empty());
  EXPECT_EQ(linear.parameter.ids91, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(linear.parameter.value177, 177);
  EXPECT_EQ(linear.text305, "Distance");
  EXPECT_EQ(linear.value_set.values, (std::vector<double>{10.0, 20.0, 30.0}));
  EXPECT_EQ(linear.value_set.maximum, 100.0);
  EXPECT_EQ(linear.value_set.label, "");

  // Rotation: its own point comes before the two texts.
  RecordBuilder rot(DwgVersion::AC1015);
  write_two_point(rot);
  rot.main.write_bd_point(1.0, 1.0, 0.0);
  rot.write_text("Angle");
  rot.write_text("");
  rot.main.write_bit_double(0.5);
  write_value_set(rot, 0);
  // An empty reader that read() replaces with the one it used, so that the error state can be
  // checked after the body. The value set with no values is the last field of this record.
  MergedReader r;
  out = read(rot, "BLOCKROTATIONPARAMETER", &r);
  const auto& rotation = std::get<RotationParameter>(*out);
  EXPECT_EQ(rotation.point1011, (Vector3{1.0, 1.0, 0.0}));
  EXPECT_EQ(rotation.text305, "Angle");
  EXPECT_EQ(rotation.value140, 0.5);
  EXPECT_TRUE(rotation.value_set.values.empty());
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

TEST(DynamicBlockParameters, ANegativeValueSetCountIsRejectedAndReadingGoesOn) {
  RecordBuilder b(DwgVersion::AC1024);
  write_two_point(b);
  b.write_text("A");
  b.write_text("B");
  b.write_text("C");
  b.write_text("D");
  b.main.write_bit_double(1.0);
  b.main.write_bit_long(2);
  b.main.write_bit_double(0.0);
  b.main.write_bit_double(0.0);
  b.main.write_bit_double(0.0);
  // The count of a value set is a signed BS. 40000 wraps to 40000 - 65536 = -25536, and the
  // message shows this negative number.
  b.main.write_bit_short(static_cast<std::int16_t>(40000));
  write_value_set(b, 1);
  MergedReader r;
  const auto out = read(b, "BLOCKPOLARPARAMETER", &r);
  // The body is still returned after the refusal, with the first value set empty. A refused count
  // is reported through the reader and not by leaving the optional without a value.
  const auto& polar = std::get<PolarParameter>(*out);
  EXPECT_TRUE(polar.value_set1.values.empty());
  ASSERT_TRUE(r.first_stream_error().has_value());
  EXPECT_NE(r.first_stream_error()->text().find("Invalid DWG array count -25536"), std::string::npos);
}

// A refused count fails the main stream: the fields after it read as zeros
// (a failed stream yields zeros) and the record keeps the count's message.
TEST(DynamicBlockParameters, AConnectionCountBeyondTheRecordIsRejectedAndLaterFieldsReadAsZeros) {
  RecordBuilder b(DwgVersion::AC1018);
  write_element(b);
  b.main.write_bit(false);
  b.main.write_bit(true);
  b.main.write_bd_point(0.0, 0.0, 0.0);
  b.main.write_bd_point(5.0, 0.0, 0.0);
  // Only this count is impossible. What follows is well formed and mostly nonzero: a list with one
  // connection, the ids 1 to 4, 177 and a set flag. A reader that skipped the count and went on
  // would find them, so the zeros checked below show that the stream stayed failed.
  b.main.write_bit_long(100000);
  b.main.write_bit_long(1);
  b.main.write_bit_long(5);
  b.write_text("UpdatedEnd");
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  for (std::int32_t id : {1, 2, 3, 4}) b.main.write_bit_long(id);
  b.main.write_bit_short(177);
  b.main.write_bit(true);
  MergedReader r;
  const auto out = read(b, "BLOCKALIGNMENTPARAMETER", &r);
  const auto& alignment = std::get<AlignmentParameter>(*out);
  EXPECT_TRUE(alignment.parameter.connections[0].empty());
  EXPECT_TRUE(alignment.parameter.connections[1].empty());
  EXPECT_EQ(alignment.parameter.ids91, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(alignment.parameter.value177, 0);
  EXPECT_FALSE(alignment.align_flag);
  ASSERT_TRUE(r.first_stream_error().has_value());
  EXPECT_NE(r.first_stream_error()->text().find("Invalid DWG array count 100000: "), std::string::npos);
}

TEST(DynamicBlockParameters, UserParameterValueByType) {
  // The type short chooses the value, as in an expression: 1 a text, 40 a double, 0 nothing.
  // value170 follows the value directly, so reading a value for type 0 would take its bits.
  for (const std::int16_t type : {1, 40, 0}) {
    RecordBuilder b(DwgVersion::AC1024);
    write_element(b);
    b.main.write_bit(false);
    b.main.write_bit(false);
    b.main.write_bd_point(0.0, 0.0, 0.0);
    b.main.write_bit_long(0);
    b.main.write_bit_long(0);
    b.main.write_bit_long(93);
    b.main.write_bit_short(2);
    // The handle goes through the builder and not through b.main, because handles have a stream of
    // their own. Its place among these calls matters only in relation to other handles.
    b.write_handle(0x44);
    b.write_text("User1");
    b.main.write_bit_short(type);
    if (type == 1) b.write_text("abc");
    if (type == 40) b.main.write_bit_double(2.5);
    b.main.write_bit_short(170);
    const auto out = read(b, "BLOCKUSERPARAMETER");
    const auto& user = std::get<UserParameter>(*out);
    EXPECT_EQ(user.parameter.value93, 93);
    EXPECT_EQ(user.handle330, 0x44u);
    EXPECT_EQ(user.text301, "User1");
    const EvalValue expected = type == 1 ? EvalValue(std::string("abc")) : type == 40 ? EvalValue(2.5) : EvalValue();
    EXPECT_EQ(user.value, expected);
    EXPECT_EQ(user.value170, 170);
  }
}

// Reads `name` and checks that the body took exactly the main-stream bits
// the record holds: a missing, extra or misplaced field shows up here.
std::optional<AuxiliaryObjectBody> read_whole(RecordBuilder& b, std::string_view name) {
  MergedReader r = b.reader();
  std::optional<AuxiliaryObjectBody> out;
  DwgObjectReader::read_dynamic_block_object(out, r, name);
  EXPECT_EQ(r.first_stream_error(), std::nullopt) << name;
  // Only the main stream is measured here. A handle read once too often or too seldom does not
  // move this position and has to show in the values or in first_stream_error.
  EXPECT_EQ(r.main().bit_position(), static_cast<std::int64_t>(b.main.bit_position())) << name;
  return out;
}

// The one-point counterpart of write_two_point: one point, two connection lists in place of four,
// and a single long at the end. The first list is empty and the second has an entry, so swapping
// them would show.
void write_one_point(RecordBuilder& b) {
  write_element(b, "Point1");
  b.main.write_bit(false);
  b.main.write_bit(true);
  b.main.write_bd_point(1.0, 2.0, 0.0);
  b.main.write_bit_long(0);
  b.main.write_bit_long(1);
  b.main.write_bit_long(8);
  b.write_text("UpdatedPoint");
  b.main.write_bit_long(93);
}

TEST(DynamicBlockParameters, OtherKindsReadTheirOwnFieldsInOrder) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1024}) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder base(version);
    write_one_point(base);
    base.main.write_bd_point(3.0, 4.0, 5.0);
    base.main.write_bd_point(6.0, 7.0, 8.0);
    // The variant is taken out of a temporary optional, so the result has to be a value. A
    // reference bound to it would dangle after this line.
    const auto base_point = std::get<BasePointParameter>(*read_whole(base, "BLOCKBASEPOINTPARAMETER"));
    EXPECT_EQ(base_point.parameter.point, (Vector3{1.0, 2.0, 0.0}));
    EXPECT_EQ(base_point.parameter.connections[1], (ConnectionList{{"UpdatedPoint", 8}}));
    EXPECT_EQ(base_point.parameter.value93, 93);
    EXPECT_EQ(base_point.point1011, (Vector3{3.0, 4.0, 5.0}));
    EXPECT_EQ(base_point.point1012, (Vector3{6.0, 7.0, 8.0}));

    RecordBuilder point(version);
    write_one_point(point);
    point.write_text("Position");
    point.write_text("Tip");
    point.main.write_bd_point(9.0, 0.0, 0.0);
    const auto position = std::get<PointParameter>(*read_whole(point, "BLOCKPOINTPARAMETER"));
    EXPECT_EQ(position.text303, "Position");
    EXPECT_EQ(position.text304, "Tip");
    EXPECT_EQ(position.point1011, (Vector3{9.0, 0.0, 0.0}));

    RecordBuilder lookup(version);
    write_one_point(lookup);
    // The lookup parameter has its long before the two texts, where the point parameter goes
    // straight from the common record to its texts.
    lookup.main.write_bit_long(4);
    lookup.write_text("Lookup1");
    lookup.write_text("Pick a size");
    const auto table = std::get<LookupParameter>(*read_whole(lookup, "BLOCKLOOKUPPARAMETER"));
    EXPECT_EQ(table.value94, 4);
    EXPECT_EQ(table.text303, "Lookup1");
    EXPECT_EQ(table.text304, "Pick a size");

    RecordBuilder alignment(version);
    write_two_point(alignment);
    alignment.main.write_bit(true);
    EXPECT_TRUE(std::get<AlignmentParameter>(*read_whole(alignment, "BLOCKALIGNMENTPARAMETER")).align_flag);

    RecordBuilder flip(version);
    write_two_point(flip);
    // Four texts fill text305 to text308, then come the point, value96 and, apart from the others,
    // text309. The fifth text cannot be read together with the first four, since the long stands
    // between them.
    for (const char* text : {"Flip state1", "Flips", "Not flipped", "Flipped"}) flip.write_text(text);
    flip.main.write_bd_point(0.0, 5.0, 0.0);
    flip.main.write_bit_long(1);
    flip.write_text("State");
    const auto flipped = std::get<FlipParameter>(*read_whole(flip, "BLOCKFLIPPARAMETER"));
    EXPECT_EQ(flipped.parameter.value177, 177);
    EXPECT_EQ(flipped.text305, "Flip state1");
    EXPECT_EQ(flipped.text308, "Flipped");
    EXPECT_EQ(flipped.point1012, (Vector3{0.0, 5.0, 0.0}));
    EXPECT_EQ(flipped.value96, 1);
    EXPECT_EQ(flipped.text309, "State");

    RecordBuilder xy(version);
    write_two_point(xy);
    for (const char* text : {"X", "Y", "Horizontal", "Vertical"}) xy.write_text(text);
    // The first double goes to value141 and the second to value140, against the order of their
    // numbers. Different values, 2 and 3, make an exchange visible.
    xy.main.write_bit_double(2.0);
    xy.main.write_bit_double(3.0);
    // The two sets differ in length alone, one value against two, so the lists {10} and {10, 20}
    // tell which set was read into which member. The polar parameter below uses the lengths the
    // other way round.
    write_value_set(xy, 1);
    write_value_set(xy, 2);
    const auto grid = std::get<XYParameter>(*read_whole(xy, "BLOCKXYPARAMETER"));
    EXPECT_EQ(grid.text307, "Horizontal");
    EXPECT_EQ(grid.value141, 2.0);
    EXPECT_EQ(grid.value140, 3.0);
    EXPECT_EQ(grid.value_set1.values, (std::vector<double>{10.0}));
    EXPECT_EQ(grid.value_set2.values, (std::vector<double>{10.0, 20.0}));

    RecordBuilder polar(version);
    write_two_point(polar);
    for (const char* text : {"Distance", "Angle", "Offset", "Turn"}) polar.write_text(text);
    polar.main.write_bit_double(4.0);
    write_value_set(polar, 2);
    write_value_set(polar, 1);
    const auto turn = std::get<PolarParameter>(*read_whole(polar, "BLOCKPOLARPARAMETER"));
    EXPECT_EQ(turn.parameter.ids91, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(turn.text305, "Distance");
    EXPECT_EQ(turn.text308, "Turn");
    EXPECT_EQ(turn.value140, 4.0);
    EXPECT_EQ(turn.value_set1.values, (std::vector<double>{10.0, 20.0}));
    EXPECT_EQ(turn.value_set2.values, (std::vector<double>{10.0}));
    EXPECT_EQ(turn.value_set2.increment, 5.0);
    EXPECT_EQ(turn.value_set2.label, "");
  }
}

TEST(DynamicBlockGrips, EachClassReadsItsOwnBody) {
  // The alignment and linear grips end with their vector.
  const auto oriented = [](std::string_view name, auto member) {
    // `member` serves only to name the expected type. An ASSERT leaves just this lambda, so a
    // failure for one class name does not keep the next one from being tested.
    RecordBuilder b(DwgVersion::AC1021);
    write_grip(b);
    b.main.write_bd_point(0.0, 0.0, 1.0);
    const auto out = read_whole(b, name);
    ASSERT_TRUE(out.has_value()) << name;
    using Member = decltype(member);
    ASSERT_TRUE(std::holds_alternative<Member>(*out)) << name;
    EXPECT_EQ(std::get<Member>(*out).grip_vector, (Vector3{0.0, 0.0, 1.0})) << name;
    EXPECT_EQ(std::get<Member>(*out).grip.id92, 2) << name;
  };
  oriented("BLOCKALIGNMENTGRIP", AlignmentGrip{});
  oriented("BLOCKLINEARGRIP", LinearGrip{});

  // The six plain grips end with the common grip record.
  const auto plain = [](std::string_view name, auto member) {
    // These classes have the grip members directly, while the two above hold them in a member
    // named grip. read_whole makes sure that no vector is read behind the common record.
    RecordBuilder b(DwgVersion::AC1018);
    write_grip(b);
    const auto out = read_whole(b, name);
    ASSERT_TRUE(out.has_value()) << name;
    using Member = decltype(member);
    ASSERT_TRUE(std::holds_alternative<Member>(*out)) << name;
    EXPECT_EQ(std::get<Member>(*out).location, (Vector3{3.0, 4.0, 0.0})) << name;
    EXPECT_EQ(std::get<Member>(*out).value93, 93) << name;
  };
  plain("BLOCKLOOKUPGRIP", LookupGrip{});
  plain("BLOCKPOLARGRIP", PolarGrip{});
  plain("BLOCKROTATIONGRIP", RotationGrip{});
  plain("BLOCKVISIBILITYGRIP", VisibilityGrip{});
  plain("BLOCKXYGRIP", XYGrip{});
  plain("BLOCKPROPERTIESTABLEGRIP", PropertiesTableGrip{});
}

// A polar grip's body ends with the common grip record: bits that follow in
// the record are left unread.
TEST(DynamicBlockGrips, PolarGripLeavesTrailingBitsUnread) {
  RecordBuilder b(DwgVersion::AC1024);
  write_grip(b);
  // Marks the end of the grip before more bits are written. read_whole does not fit here, because
  // it expects the reader to stop at the end of all that was written.
  const std::int64_t body_end = b.main.bit_position();
  b.main.write_bd_point(7.0, 8.0, 9.0);
  MergedReader r;
  const auto out = read(b, "BLOCKPOLARGRIP", &r);
  ASSERT_TRUE(out.has_value());
  ASSERT_TRUE(std::holds_alternative<PolarGrip>(*out));
  EXPECT_EQ(std::get<PolarGrip>(*out).value93, 93);
  EXPECT_EQ(r.main().bit_position(), body_end);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

TEST(DynamicBlockGrips, FlipGripReadsItsWordBeforeTheVector) {
  RecordBuilder b(DwgVersion::AC1018);
  write_grip(b);
  // The long stands between the common record and the vector. Without reading it first, the vector
  // would start in the bits of 0x1234.
  b.main.write_bit_long(0x1234);
  b.main.write_bd_point(1.0, 0.0, 0.0);
  const auto out = read(b, "BLOCKFLIPGRIP");
  const auto& grip = std::get<FlipGrip>(*out);
  EXPECT_EQ(grip.flip_word, 0x1234);
  EXPECT_EQ(grip.grip_vector, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(grip.grip.value93, 93);
}

// A flip grip cut after its common grip record: the body still comes back,
// with the fields read so far, zeros for the rest and the overrun recorded.
TEST(DynamicBlockGrips, CutFlipGripKeepsWhatWasRead) {
  RecordBuilder b(DwgVersion::AC1018);
  write_grip(b);
  MergedReader r;
  const auto out = read(b, "BLOCKFLIPGRIP", &r);
  ASSERT_TRUE(out.has_value());
  const auto& grip = std::get<FlipGrip>(*out);
  EXPECT_EQ(grip.grip.element.name, "Grip");
  EXPECT_EQ(grip.grip.location, (Vector3{3.0, 4.0, 0.0}));
  EXPECT_TRUE(grip.grip.flag280);
  EXPECT_EQ(grip.grip.value93, 93);
  // The written record stops before this word, and its zero is the result of a failed read, not a
  // stored value. The recorded error is what tells the two apart.
  EXPECT_EQ(grip.flip_word, 0);
  EXPECT_EQ(grip.grip_vector, (Vector3{0.0, 0.0, 0.0}));
  EXPECT_TRUE(r.first_stream_error().has_value());
}

// The common action record: element, location, a counted list of handles and a counted list of
// ids. The counts differ, 2 and 1, and both are BLs in the main stream, while the handles
// themselves go to the handle stream.
void write_action(RecordBuilder& b) {
  write_element(b, "Move");
  b.main.write_bd_point(1.0, 2.0, 3.0);
  b.main.write_bit_long(2);
  b.write_handle(0x70);
  b.write_handle(0x71);
  b.main.write_bit_long(1);
  b.main.write_bit_long(9);
}

// One connection, id first and then name. Actions store a fixed number of these without a count,
// so a test has to write exactly as many as the class reads.
void write_connection(RecordBuilder& b, std::int32_t id, std::string_view name) {
  b.main.write_bit_long(id);
  b.write_text(name);
}

TEST(DynamicBlockActions, ScaleActionTrailingByteOnlyWhenBitsRemain) {
  for (const bool with_byte : {true, false}) {
    RecordBuilder b(DwgVersion::AC1024);
    write_action(b);
    b.main.write_bd_point(0.0, 0.0, 0.0);
    write_connection(b, 1, "a");
    write_connection(b, 2, "b");
    b.main.write_bit(true);
    b.main.write_bd_point(5.0, 5.0, 0.0);
    for (std::int32_t id = 3; id <= 5; ++id) write_connection(b, id, "c");
    if (with_byte) b.main.write_raw_char(0xAB);
    MergedReader r = b.reader();
    // The trailing byte is read only when bits are left, so the main stream is made to end at the
    // last bit written. Anything that follows in the record must not pass for the byte.
    r.main().set_end_limit(static_cast<std::int64_t>(b.main.bit_position()));
    std::optional<AuxiliaryObjectBody> out;
    DwgObjectReader::read_dynamic_block_object(out, r, "BLOCKSCALEACTION");
    const auto& scale = std::get<ScaleAction>(*out);
    EXPECT_EQ(scale.action.action.handles, (std::vector<std::uint64_t>{0x70, 0x71}));
    EXPECT_EQ(scale.action.action.ids, (std::vector<std::int32_t>{9}));
    // Two points surround the flag and the first two connections: the first is (0, 0, 0) and the
    // second, the base point, is (5, 5, 0). The three further connections have ids 3 to 5, so
    // index 2 is {"c", 5}.
    EXPECT_EQ(scale.action.base_point, (Vector3{5.0, 5.0, 0.0}));
    EXPECT_EQ(scale.extra_connections[2], (Connection{"c", 5}));
    EXPECT_EQ(scale.trailing_byte, with_byte ? 0xAB : 0);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

TEST(DynamicBlockActions, LookupCellCountSaturates) {
  RecordBuilder b(DwgVersion::AC1018);
  write_action(b);
  // The number of cells is rows times columns, here 65536 * 65536 = 2^32. In 32 bits that wraps to
  // 0, which would look like an empty table without an error. The product is held at 2147483647
  // instead and is then refused as a count.
  b.main.write_bit_long(65536);
  b.main.write_bit_long(65536);
  MergedReader r;
  const auto out = read(b, "BLOCKLOOKUPACTION", &r);
  const auto& lookup = std::get<LookupAction>(*out);
  EXPECT_TRUE(lookup.cells.empty());
  EXPECT_TRUE(lookup.columns.empty());
  ASSERT_TRUE(r.first_stream_error().has_value());
  EXPECT_NE(r.first_stream_error()->text().find("Invalid DWG array count 2147483647"), std::string::npos);
}

TEST(DynamicBlockActions, LookupCellsColumnsAndFlag) {
  RecordBuilder b(DwgVersion::AC1024);
  write_action(b);
  // One row and two columns give two cells. The column descriptions come after all cells and
  // number two as well, so it is the second long that counts them.
  b.main.write_bit_long(1);
  b.main.write_bit_long(2);
  b.write_text("Small");
  b.write_text("10");
  for (int column = 0; column < 2; ++column) {
    b.main.write_bit_long(94);
    b.main.write_bit_long(95);
    // The column's own index goes into value96, so columns[1] must show 1. The two flags around
    // the text are opposite to each other.
    b.main.write_bit_long(column);
    b.main.write_bit(true);
    b.write_text("Size");
    b.main.write_bit(false);
    b.write_text("Distance1");
  }
  b.main.write_bit(true);
  MergedReader r = b.reader();
  std::optional<AuxiliaryObjectBody> out;
  DwgObjectReader::read_dynamic_block_object(out, r, "BLOCKLOOKUPACTION");
  const auto& lookup = std::get<LookupAction>(*out);
  EXPECT_EQ(lookup.cells, (std::vector<std::string>{"Small", "10"}));
  ASSERT_EQ(lookup.columns.size(), 2u);
  EXPECT_EQ(lookup.columns[1].value96, 1);
  EXPECT_TRUE(lookup.columns[1].flag282);
  EXPECT_EQ(lookup.columns[1].text304, "Distance1");
  EXPECT_TRUE(lookup.flag280);
  // The position is compared here as well, because the flag is the last bit of the body and a
  // column read too short could still leave a set bit in its place.
  EXPECT_EQ(r.main().bit_position(), static_cast<std::int64_t>(b.main.bit_position()));
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

TEST(DynamicBlockActions, StretchActionPointsAndEntries) {
  RecordBuilder b(DwgVersion::AC1021);
  write_action(b);
  write_connection(b, 1, "x");
  write_connection(b, 2, "y");
  b.main.write_bit_long(2);
  for (double v : {0.0, 0.0, 4.0, 2.0}) b.main.write_raw_double(v);
  // Two lists of entries follow the points. The first is keyed by handle and the second by id, and
  // both use StretchFrameEntry, where the key that does not apply stays 0: {0x90, 0, {0, 1}} and
  // {0, 42, {3}}. The index count inside an entry is a BS.
  b.main.write_bit_long(1);
  b.write_handle(0x90);
  b.main.write_bit_short(2);
  b.main.write_bit_long(0);
  b.main.write_bit_long(1);
  b.main.write_bit_long(1);
  b.main.write_bit_long(42);
  b.main.write_bit_short(1);
  b.main.write_bit_long(3);
  b.main.write_bit_double(1.0);
  b.main.write_bit_double(0.0);
  b.main.write_raw_char(7);
  MergedReader r;
  const auto out = read(b, "BLOCKSTRETCHACTION", &r);
  const auto& stretch = std::get<StretchAction>(*out);
  EXPECT_EQ(stretch.points, (std::vector<Point2Value>{{0.0, 0.0}, {4.0, 2.0}}));
  EXPECT_EQ(stretch.handle_entries, (std::vector<StretchFrameEntry>{{0x90, 0, {0, 1}}}));
  EXPECT_EQ(stretch.id_entries, (std::vector<StretchFrameEntry>{{0, 42, {3}}}));
  EXPECT_EQ(stretch.value140, 1.0);
  EXPECT_EQ(stretch.byte280, 7);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

// A stretch entry's index count is a signed BS: 0xFFFF is -1, which is
// recorded and gives no indices.
TEST(DynamicBlockActions, StretchIndexCountIsASignedShort) {
  RecordBuilder b(DwgVersion::AC1021);
  write_action(b);
  write_connection(b, 1, "x");
  write_connection(b, 2, "y");
  b.main.write_bit_long(0);
  b.main.write_bit_long(1);
  b.write_handle(0x90);
  b.main.write_bit_short(static_cast<std::int16_t>(0xFFFF));
  b.main.write_bit_long(0);
  b.main.write_bit_double(1.0);
  b.main.write_bit_double(0.0);
  b.main.write_raw_char(7);
  MergedReader r;
  const auto out = read(b, "BLOCKSTRETCHACTION", &r);
  const auto& stretch = std::get<StretchAction>(*out);
  // The entry itself is kept with its handle, and only its index list is empty. The handle comes
  // from another stream than the refused count.
  EXPECT_EQ(stretch.handle_entries, (std::vector<StretchFrameEntry>{{0x90, 0, {}}}));
  ASSERT_TRUE(r.first_stream_error().has_value());
  EXPECT_NE(r.first_stream_error()->text().find("Invalid DWG array count -1"), std::string::npos);
}

TEST(DynamicBlockActions, OtherKindsReadTheirConnectionsAndValues) {
  RecordBuilder move(DwgVersion::AC1024);
  write_action(move);
  write_connection(move, 1, "x");
  write_connection(move, 2, "y");
  // value140 is stored first here and value141 second. The order differs between the classes, so
  // it cannot be taken over from one reader to another.
  move.main.write_bit_double(1.0);
  move.main.write_bit_double(0.5);
  move.main.write_raw_char(3);
  const auto moved = std::get<MoveAction>(*read_whole(move, "BLOCKMOVEACTION"));
  EXPECT_EQ(moved.action.location, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(moved.connections[1], (Connection{"y", 2}));
  EXPECT_EQ(moved.value141, 0.5);
  EXPECT_EQ(moved.byte280, 3);

  RecordBuilder flip(DwgVersion::AC1018);
  write_action(flip);
  for (std::int32_t id = 1; id <= 4; ++id) write_connection(flip, id, "f");
  EXPECT_EQ(std::get<FlipAction>(*read_whole(flip, "BLOCKFLIPACTION")).connections[3], (Connection{"f", 4}));

  RecordBuilder rotate(DwgVersion::AC1018);
  write_action(rotate);
  // This point is the offset, not the base point. The base point comes after the two connections
  // and the flag, and its (2, 2, 0) tells it from the zeros written here.
  rotate.main.write_bd_point(0.0, 0.0, 0.0);
  write_connection(rotate, 1, "a");
  write_connection(rotate, 2, "b");
  rotate.main.write_bit(false);
  rotate.main.write_bd_point(2.0, 2.0, 0.0);
  write_connection(rotate, 3, "angle");
  const auto rotated = std::get<RotateAction>(*read_whole(rotate, "BLOCKROTATEACTION"));
  EXPECT_EQ(rotated.action.base_point, (Vector3{2.0, 2.0, 0.0}));
  EXPECT_EQ(rotated.extra_connections[0], (Connection{"angle", 3}));

  RecordBuilder array(DwgVersion::AC1027);
  write_action(array);
  for (std::int32_t id = 1; id <= 4; ++id) write_connection(array, id, "r");
  array.main.write_bit_double(2.5);
  array.main.write_bit_double(1.0);
  const auto arrayed = std::get<ArrayAction>(*read_whole(array, "BLOCKARRAYACTION"));
  EXPECT_EQ(arrayed.value140, 2.5);
  EXPECT_EQ(arrayed.value141, 1.0);

  // Polar stretch: its index counts are BL, where the stretch action has BS.
  RecordBuilder polar(DwgVersion::AC1021);
  write_action(polar);
  for (std::int32_t id = 1; id <= 6; ++id) write_connection(polar, id, "p");
  polar.main.write_bit_long(1);
  polar.main.write_raw_double(4.0);
  polar.main.write_raw_double(2.0);
  // Between the points and the entries there is a plain handle list, which the stretch action does
  // not have. The handle 0x91 belongs to it and 0x92 to the entry after it, so reading the lists
  // in the wrong order would exchange the two.
  polar.main.write_bit_long(1);
  polar.write_handle(0x91);
  polar.main.write_bit_long(1);
  polar.write_handle(0x92);
  polar.main.write_bit_long(2);
  polar.main.write_bit_long(5);
  polar.main.write_bit_long(6);
  polar.main.write_bit_long(1);
  polar.main.write_bit_long(77);
  polar.main.write_bit_long(0);
  // value141 comes before value140 here, the reverse of the move action. A counted list of ids
  // closes the body.
  polar.main.write_bit_double(0.25);
  polar.main.write_bit_double(0.75);
  polar.main.write_bit_long(1);
  polar.main.write_bit_long(12);
  const auto stretched = std::get<PolarStretchAction>(*read_whole(polar, "BLOCKPOLARSTRETCHACTION"));
  EXPECT_EQ(stretched.connections[5], (Connection{"p", 6}));
  EXPECT_EQ(stretched.points, (std::vector<Point2Value>{{4.0, 2.0}}));
  EXPECT_EQ(stretched.handles, (std::vector<std::uint64_t>{0x91}));
  EXPECT_EQ(stretched.handle_entries, (std::vector<StretchFrameEntry>{{0x92, 0, {5, 6}}}));
  EXPECT_EQ(stretched.id_entries, (std::vector<StretchFrameEntry>{{0, 77, {}}}));
  EXPECT_EQ(stretched.value141, 0.25);
  EXPECT_EQ(stretched.value140, 0.75);
  EXPECT_EQ(stretched.trailing_ids, (std::vector<std::int32_t>{12}));
}

// The diametric and radial kinds share the linear constraint layout.
TEST(DynamicBlockConstraints, LinearLayoutKinds) {
  struct Case {
    const char* name;
    std::size_t index;
  };
  // Puts a default member into the variant and asks for its index. The table then follows the
  // variant if its alternatives are reordered, with no numbers to keep up to date.
  const auto index_of = [](auto member) { return AuxiliaryObjectBody(member).index(); };
  const Case cases[] = {
      {"BLOCKDIAMETRICCONSTRAINTPARAMETER", index_of(DiametricConstraintParameter{})},
      {"BLOCKRADIALCONSTRAINTPARAMETER", index_of(RadialConstraintParameter{})},
      {"BLOCKALIGNEDCONSTRAINTPARAMETER", index_of(AlignedConstraintParameter{})},
      {"BLOCKLINEARCONSTRAINTPARAMETER", index_of(LinearConstraintParameter{})},
      {"BLOCKVERTICALCONSTRAINTPARAMETER", index_of(VerticalConstraintParameter{})},
  };
  for (const Case& c : cases) {
    RecordBuilder b(DwgVersion::AC1024);
    write_two_point(b);
    b.write_handle(0x14);
    b.write_text("d2");
    b.write_text("expr");
    b.main.write_bit_double(4.0);
    write_value_set(b, 2);
    const auto out = read_whole(b, c.name);
    ASSERT_TRUE(out.has_value()) << c.name;
    ASSERT_EQ(out->index(), c.index) << c.name;
    // Brings five alternatives down to their common base, so that one set of checks serves them
    // all. The lambda states its return type because std::visit needs the same type for every
    // alternative, and nullptr is of a different type than &member.
    const auto& body = *std::visit(
        [](const auto& member) -> const LinearConstraintBody* {
          // The choice has to be made at compile time. The lambda is instantiated for all
          // alternatives of the variant, and &member would not convert for those that do not
          // derive from the base.
          if constexpr (std::is_base_of_v<LinearConstraintBody, std::decay_t<decltype(member)>>) {
            return &member;
          } else {
            return nullptr;
          }
        },
        *out);
    EXPECT_EQ(body.handle330, 0x14u) << c.name;
    EXPECT_EQ(body.text306, "expr") << c.name;
    EXPECT_EQ(body.value140, 4.0) << c.name;
    EXPECT_EQ(body.value_set.values, (std::vector<double>{10.0, 20.0})) << c.name;
  }
}

TEST(DynamicBlockCompanions, GripExpressionAndParameterDependency) {
  RecordBuilder grip(DwgVersion::AC1018);
  write_expr(grip, 40, 12);
  // 70000 does not fit in 16 bits, so value91 comes back whole only if it is read as a BL.
  grip.main.write_bit_long(70000);
  grip.write_text("UpdatedX");
  const auto expression = std::get<GripExpression>(*read_whole(grip, "BLOCKGRIPLOCATIONCOMPONENT"));
  EXPECT_EQ(expression.expr.value, EvalValue(0.25));
  EXPECT_EQ(expression.expr.expr_id, 12);
  EXPECT_EQ(expression.value91, 70000);
  EXPECT_EQ(expression.text300, "UpdatedX");

  // The second spelling has mixed case and an AcDb prefix, and both must select the same body:
  // three shorts with a text before the last. 300 in the last short shows that more than one byte
  // is read.
  for (const char* name : {"BLOCKPARAMDEPENDENCYBODY", "AcDbBlockParamDependencyBody"}) {
    RecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_short(1);
    b.main.write_bit_short(2);
    b.write_text("d1");
    b.main.write_bit_short(300);
    EXPECT_EQ(std::get<ParameterDependencyBody>(*read_whole(b, name)), (ParameterDependencyBody{1, 2, "d1", 300}))
        << name;
  }
}

TEST(DynamicBlockConstraints, AngularBodiesMatchForObjectAndEntity) {
  // Empty during the first pass and filled at its end. It thereby tells which of the two
  // alternatives to expect: the object kind on the first pass, the entity kind on the second.
  std::optional<AuxiliaryObjectBody> object;
  for (const char* name : {"BLOCKANGULARCONSTRAINTPARAMETER", "BLOCKANGULARCONSTRAINTPARAMETERENTITY"}) {
    RecordBuilder b(DwgVersion::AC1024);
    write_two_point(b);
    b.write_handle(0x12);
    b.main.write_bd_point(1.0, 0.0, 0.0);
    b.main.write_bd_point(0.0, 1.0, 0.0);
    b.write_text("Angle");
    b.write_text("");
    b.main.write_bit_double(0.75);
    b.main.write_bit(true);
    write_value_set(b, 0);
    // A value set without values ends the body.
    const auto out = read_whole(b, name);
    ASSERT_TRUE(out.has_value());
    // Both kinds are viewed through their shared base, which makes them comparable although they
    // are different alternatives. The casts are needed because the two branches of ?: must have
    // one type.
    const AngularConstraintBody& body =
        object ? static_cast<const AngularConstraintBody&>(std::get<AngularConstraintParameterEntity>(*out))
               : static_cast<const AngularConstraintBody&>(std::get<AngularConstraintParameter>(*out));
    EXPECT_EQ(body.handle330, 0x12u);
    EXPECT_EQ(body.point1012, (Vector3{0.0, 1.0, 0.0}));
    EXPECT_EQ(body.value140, 0.75);
    EXPECT_TRUE(body.flag280);
    EXPECT_EQ(body.value_set.increment, 5.0);
    EXPECT_TRUE(body.value_set.values.empty());
    if (object) {
      EXPECT_EQ(body, static_cast<const AngularConstraintBody&>(std::get<AngularConstraintParameter>(*object)));
    }
    object = out;
  }
  // The horizontal kind has the shorter linear layout: handle, two texts, a double and the value
  // set. The two points and the flag of the angular body are not there.
  RecordBuilder b(DwgVersion::AC1018);
  write_two_point(b);
  b.write_handle(0x13);
  b.write_text("d1");
  b.write_text("");
  b.main.write_bit_double(2.0);
  write_value_set(b, 1);
  const auto out = read(b, "BLOCKHORIZONTALCONSTRAINTPARAMETER");
  const auto& horizontal = std::get<HorizontalConstraintParameter>(*out);
  EXPECT_EQ(horizontal.handle330, 0x13u);
  EXPECT_EQ(horizontal.text305, "d1");
  EXPECT_EQ(horizontal.value_set.values, (std::vector<double>{10.0}));
}

TEST(DynamicBlockGraph, NodesEdgesAndARejectedNodeCount) {
  RecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_long(5);
  b.main.write_bit_long(6);
  b.main.write_bit_long(1);
  b.main.write_bit_long(0);
  b.main.write_bit_long(32);
  b.main.write_bit_long(-1);
  b.write_handle(0xAA);
  // Four edge ids close a node, with -1 among them as well as 0. They have to be read as signed
  // numbers and kept as they are, since 0 is a usable index here, the one edge of the graph.
  for (std::int32_t id : {-1, -1, 0, -1}) b.main.write_bit_long(id);
  b.main.write_bit_long(1);
  for (std::int32_t w = 0; w < 10; ++w) b.main.write_bit_long(w);
  const auto out = read(b, "ACAD_EVALUATION_GRAPH");
  const auto& graph = std::get<EvaluationGraph>(*out);
  EXPECT_EQ(graph.value96, 5);
  EXPECT_EQ(graph.value97, 6);
  ASSERT_EQ(graph.nodes.size(), 1u);
  // The node's three words come in the order index, 93, 95.
  EXPECT_EQ(graph.nodes[0].node_index, 0);
  EXPECT_EQ(graph.nodes[0].node_word93, 32);
  EXPECT_EQ(graph.nodes[0].node_word95, -1);
  EXPECT_EQ(graph.nodes[0].object, 0xAAu);
  EXPECT_EQ(graph.nodes[0].edge_ids, (std::array<std::int32_t, 4>{-1, -1, 0, -1}));
  // The record has no such flag for the node, and the optional has to stay empty. A false would
  // claim that one was stored.
  EXPECT_EQ(graph.nodes[0].flag290, std::nullopt);
  ASSERT_EQ(graph.edges.size(), 1u);
  // An edge is ten plain longs without a count. The words 0 to 9 equal their own index, so an edge
  // that starts one word off is easy to see.
  EXPECT_EQ(graph.edges[0].words, (std::array<std::int32_t, 10>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  RecordBuilder bad(DwgVersion::AC1018);
  bad.main.write_bit_long(0);
  bad.main.write_bit_long(0);
  // The node count is refused, and the body comes back without nodes. The longs behind it are left
  // in the record so that a reader going on regardless would have values to take.
  bad.main.write_bit_long(100000);
  bad.main.write_bit_long(1);
  for (std::int32_t w = 10; w < 20; ++w) bad.main.write_bit_long(w);
  MergedReader r;
  const auto rejected = read(bad, "EVALUATION_GRAPH", &r);
  EXPECT_TRUE(std::get<EvaluationGraph>(*rejected).nodes.empty());
  ASSERT_TRUE(r.first_stream_error().has_value());
  EXPECT_NE(r.first_stream_error()->text().find("Invalid DWG array count 100000: "), std::string::npos);
}

// The four representation and purge-preventer names share one body (BS then
// H), and the proxy node holds one expression.
TEST(DynamicBlockCompanions, RepresentationNamesGiveEqualBodies) {
  // Compared with the previous pass, like in the alias test, but through read_whole, which also
  // checks that the short and the handle are all that is read.
  std::optional<RepresentationData> first;
  for (const char* name : {"BLOCKREPRESENTATION", "ACDB_BLOCKREPRESENTATION_DATA", "DYNAMICBLOCKPURGEPREVENTER",
                           "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION"}) {
    RecordBuilder b(DwgVersion::AC1018);
    b.main.write_bit_short(300);  // a full 16-bit BS, not coded like a BL
    b.write_handle(0x4D);
    const auto body = std::get<RepresentationData>(*read_whole(b, name));
    EXPECT_EQ(body.value70, 300) << name;
    EXPECT_EQ(body.handle340, 0x4Du) << name;
    if (first) {
      EXPECT_TRUE(body == *first) << name;
    }
    first = body;
  }
  // The proxy node has two accepted names. The check on expr_id, the last field of the expression,
  // covers the width of the double before it.
  for (const char* name : {"DYNAMICBLOCKPROXYNODE", "ACDB_DYNAMICBLOCKPROXYNODE"}) {
    RecordBuilder b(DwgVersion::AC1018);
    write_expr(b, 40, 12);
    const auto node = std::get<ProxyNode>(*read_whole(b, name));
    EXPECT_EQ(node.expr.expr_id, 12) << name;
    EXPECT_EQ(node.expr.value, EvalValue(0.25)) << name;
  }
}

TEST(VisibilityParameterReader, StatesWithTheirEntities) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    for (const int states : {0, 2}) {
      RecordBuilder b(version);
      write_element(b, "Visibility1");
      b.main.write_bit(true);
      b.main.write_bit(false);
      b.main.write_bd_point(1.0, 2.0, 0.0);
      // Two empty connection lists and a zero long complete the one-point record. The parameter's
      // own fields start with the flag after them.
      b.main.write_bit_long(0);
      b.main.write_bit_long(0);
      b.main.write_bit_long(0);
      b.main.write_bit(true);
      b.write_text("Visibility State");
      b.write_text("states");
      b.main.write_bit(true);
      // The parameter lists all its entities once, ahead of the states. The counts are in the main
      // stream and the handles in the handle stream, so the handles have to be read in the order
      // in which they were counted.
      b.main.write_bit_long(3);
      for (std::uint64_t h : {0x30, 0x31, 0x32}) b.write_handle(h);
      b.main.write_bit_long(states);
      if (states == 2) {
        // The two states mirror each other: Open has three entities and no second handles, Closed
        // has no entities and one second handle. A reader that mixed up the two lists of a state,
        // or ran on from one state into the next, would get the wrong sizes.
        b.write_text("Open");
        b.main.write_bit_long(3);
        for (std::uint64_t h : {0x30, 0x31, 0x32}) b.write_handle(h);
        b.main.write_bit_long(0);
        b.write_text("Closed");
        b.main.write_bit_long(0);
        b.main.write_bit_long(1);
        b.write_handle(0x40);
      }
      MergedReader r = b.reader();
      VisibilityParameter out;
      DwgObjectReader::read_block_visibility_parameter(out, r);
      EXPECT_EQ(out.parameter.element.name, "Visibility1");
      EXPECT_EQ(out.parameter.point, (Vector3{1.0, 2.0, 0.0}));
      EXPECT_TRUE(out.first_flag);
      EXPECT_EQ(out.name, "Visibility State");
      EXPECT_EQ(out.description, "states");
      EXPECT_TRUE(out.second_flag);
      EXPECT_EQ(out.entities, (std::vector<std::uint64_t>{0x30, 0x31, 0x32}));
      // An ASSERT, because the checks below index into the states. For zero states the record ends
      // with this count.
      ASSERT_EQ(out.states.size(), static_cast<std::size_t>(states));
      if (states == 2) {
        EXPECT_EQ(out.states[0].entities.size(), 3u);
        EXPECT_TRUE(out.states[1].entities.empty());
        EXPECT_EQ(out.states[1].second_handles, (std::vector<std::uint64_t>{0x40}));
      }
      EXPECT_EQ(r.first_stream_error(), std::nullopt);
    }
  }
}

// The shared records with a value of its own in every field: bit-longs past
// 65,535, bit-shorts past 255, doubles other than 0 and 1 and lists past 255
// entries, written in the documented order, so that a field read at the
// wrong width or in its neighbour's place shows.
EvalExpr wide_expr(std::int16_t type, EvalValue value, std::int32_t seed) {
  EvalExpr expr;
  // The fields of one expression lie 100 apart and share the seed, so no two of them are equal,
  // whatever the seed is. Even the seed -9999 used below leaves the smallest, 70101, past 16 bits.
  expr.leading_id = 80100 + seed;
  expr.group98 = 80200 + seed;
  expr.group99 = 80300 + seed;
  expr.value_type = type;
  expr.value = std::move(value);
  expr.expr_id = 80400 + seed;
  return expr;
}

void put_expr(RecordBuilder& b, const EvalExpr& expr) {
  b.main.write_bit_long(expr.leading_id);
  b.main.write_bit_long(expr.group98);
  b.main.write_bit_long(expr.group99);
  b.main.write_bit_short(expr.value_type);
  // Goes by what the variant holds and not by value_type. A std::monostate matches none of these
  // lines, so for types 0, -9999 and 300 the id follows the type at once. Type and value have to
  // be chosen to fit each other by the caller.
  if (const auto* text = std::get_if<std::string>(&expr.value)) b.write_text(*text);
  if (const auto* point = std::get_if<Point2Value>(&expr.value)) {
    b.main.write_raw_double(point->x);
    b.main.write_raw_double(point->y);
  }
  if (const auto* real = std::get_if<double>(&expr.value)) b.main.write_bit_double(*real);
  if (const auto* word = std::get_if<std::int16_t>(&expr.value)) b.main.write_bit_short(*word);
  if (const auto* word = std::get_if<std::int32_t>(&expr.value)) b.main.write_bit_long(*word);
  if (const auto* handle = std::get_if<HandleValue>(&expr.value)) b.write_handle(handle->value);
  b.main.write_bit_long(expr.expr_id);
}

// Fills an element with numbers that continue those of wide_expr: 80500 for the value and 80600 to
// 80800 for the group fields, plus the seed. Fields exchanged between expression and element
// therefore show too.
BlockElement wide_element(std::int32_t seed) {
  BlockElement element;
  element.expr = wide_expr(90, std::int32_t{80500 + seed}, seed);
  element.name = "Element" + std::to_string(seed);
  element.group98 = 80600 + seed;
  element.group99 = 80700 + seed;
  element.group1071 = 80800 + seed;
  return element;
}

// Writes the fields in stream order and takes them from the struct, so the same object serves as
// input and as the expected result. The other put_ helpers work in the same way.
void put_element(RecordBuilder& b, const BlockElement& element) {
  put_expr(b, element.expr);
  b.write_text(element.name);
  b.main.write_bit_long(element.group98);
  b.main.write_bit_long(element.group99);
  b.main.write_bit_long(element.group1071);
}

ConnectionList wide_connections(std::size_t count, std::int32_t seed) {
  ConnectionList list;
  // Names count up from c0 and ids from the seed, so an entry that is lost or read twice shows in
  // all the entries after it.
  for (std::size_t i = 0; i < count; ++i) list.push_back({"c" + std::to_string(i), seed + static_cast<std::int32_t>(i)});
  return list;
}

void put_connection(RecordBuilder& b, const Connection& connection) {
  b.main.write_bit_long(connection.id);
  b.write_text(connection.name);
}

void put_connections(RecordBuilder& b, const ConnectionList& list) {
  // The count of a list comes from the list itself and is written as a BL, for an empty list as
  // well.
  b.main.write_bit_long(static_cast<std::int32_t>(list.size()));
  for (const Connection& connection : list) put_connection(b, connection);
}

OnePointParameter wide_one_point(std::int32_t seed, bool first_flag) {
  OnePointParameter p;
  p.element = wide_element(seed);
  p.flag280 = first_flag;
  // The second flag is the opposite of the first. In both passes of the test the two differ, so
  // reading them in the wrong order cannot go unnoticed.
  p.flag281 = !first_flag;
  p.point = {1.5, -2.5, 3.5};
  p.connections = {wide_connections(2, 81000 + seed), wide_connections(1, 81100 + seed)};
  p.value93 = 81200 + seed;
  return p;
}

void put_one_point(RecordBuilder& b, const OnePointParameter& p) {
  put_element(b, p.element);
  b.main.write_bit(p.flag280);
  b.main.write_bit(p.flag281);
  // The y value is negative and the others are positive, so a lost sign or a swapped coordinate
  // changes the point.
  b.main.write_bd_point(p.point.x, p.point.y, p.point.z);
  for (const ConnectionList& list : p.connections) put_connections(b, list);
  b.main.write_bit_long(p.value93);
}

TwoPointParameter wide_two_point(std::int32_t seed, bool first_flag) {
  TwoPointParameter p;
  p.element = wide_element(seed);
  p.flag280 = first_flag;
  p.flag281 = !first_flag;
  p.base_point = {0.5, 1.5, -0.5};
  p.end_point = {10.5, 2.5, 0.25};
  // A list past 255 entries shows the width of its count.
  p.connections = {wide_connections(1, 81300 + seed), wide_connections(260, 81400 + seed), {},
                   wide_connections(3, 82000 + seed)};
  p.ids91 = {82100 + seed, 82200 + seed, 82300 + seed, 82400 + seed};
  p.value177 = static_cast<std::int16_t>(1177 + seed);
  return p;
}

void put_two_point(RecordBuilder& b, const TwoPointParameter& p) {
  put_element(b, p.element);
  b.main.write_bit(p.flag280);
  b.main.write_bit(p.flag281);
  b.main.write_bd_point(p.base_point.x, p.base_point.y, p.base_point.z);
  b.main.write_bd_point(p.end_point.x, p.end_point.y, p.end_point.z);
  for (const ConnectionList& list : p.connections) put_connections(b, list);
  // The ids have no count in front, since there are four of them in the array. The closing short
  // is past 255 and shows its width.
  for (std::int32_t id : p.ids91) b.main.write_bit_long(id);
  b.main.write_bit_short(p.value177);
}

ValueSet wide_value_set(double first, std::size_t count) {
  ValueSet set;
  // With first = 3.5 the flags are 82503 (the cast drops the fraction), minimum 3.5, maximum 104,
  // increment 3.75 and the values 6, 8.5, 11 and so on. All are exact in binary, so comparing with
  // == is allowed.
  set.flags = 82500 + static_cast<std::int32_t>(first);
  set.minimum = first;
  set.maximum = first + 100.5;
  set.increment = first + 0.25;
  for (std::size_t i = 0; i < count; ++i) set.values.push_back(first + 2.5 * static_cast<double>(i + 1));
  return set;
}

void put_value_set(RecordBuilder& b, const ValueSet& set) {
  b.main.write_bit_long(set.flags);
  b.main.write_bit_double(set.minimum);
  b.main.write_bit_double(set.maximum);
  b.main.write_bit_double(set.increment);
  // The count is cast to a signed 16-bit number, so a set may have at most 32767 values. The label
  // is not written, so it must be left empty in a set that is to come back equal.
  b.main.write_bit_short(static_cast<std::int16_t>(set.values.size()));
  for (double value : set.values) b.main.write_bit_double(value);
}

BlockGrip wide_grip(std::int32_t seed, bool flag) {
  BlockGrip grip;
  grip.element = wide_element(seed);
  // Gives the two ids values 100 apart, so that their order in the record is covered by the
  // comparison of the whole grip.
  grip.id91 = 82600 + seed;
  grip.id92 = 82700 + seed;
  grip.location = {2.5, 3.5, -4.5};
  grip.flag280 = flag;
  grip.value93 = 82800 + seed;
  return grip;
}

void put_grip(RecordBuilder& b, const BlockGrip& grip) {
  put_element(b, grip.element);
  b.main.write_bit_long(grip.id91);
  b.main.write_bit_long(grip.id92);
  b.main.write_bd_point(grip.location.x, grip.location.y, grip.location.z);
  b.main.write_bit(grip.flag280);
  b.main.write_bit_long(grip.value93);
}

BlockAction wide_action(std::int32_t seed) {
  BlockAction action;
  action.element = wide_element(seed);
  action.location = {1.25, 2.25, 3.25};
  // 260 entries in each list put the counts past one byte. Handles start at 0x300 and ids at 83000
  // plus the seed, so neither list can be taken for the other.
  for (std::uint64_t h = 0; h < 260; ++h) action.handles.push_back(0x300 + h);
  for (std::int32_t i = 0; i < 260; ++i) action.ids.push_back(83000 + seed + i);
  return action;
}

void put_action(RecordBuilder& b, const BlockAction& action) {
  put_element(b, action.element);
  b.main.write_bd_point(action.location.x, action.location.y, action.location.z);
  b.main.write_bit_long(static_cast<std::int32_t>(action.handles.size()));
  for (std::uint64_t handle : action.handles) b.write_handle(handle);
  // The id count follows the handles in the calls, but in the main stream it stands right after
  // the handle count, since the handles are stored elsewhere.
  b.main.write_bit_long(static_cast<std::int32_t>(action.ids.size()));
  for (std::int32_t id : action.ids) b.main.write_bit_long(id);
}

ActionWithBasePoint wide_base_point_action(std::int32_t seed, bool flag) {
  ActionWithBasePoint action;
  action.action = wide_action(seed);
  action.offset1011 = {0.5, -1.5, 2.5};
  // The two connections differ in name and id, and offset and base point differ in all
  // coordinates. An exchange of either pair breaks the equality.
  action.connections = {Connection{"X", 83400 + seed}, Connection{"Y", 83500 + seed}};
  action.flag280 = flag;
  action.base_point = {7.5, 8.5, -9.5};
  return action;
}

void put_base_point_action(RecordBuilder& b, const ActionWithBasePoint& action) {
  put_action(b, action.action);
  b.main.write_bd_point(action.offset1011.x, action.offset1011.y, action.offset1011.z);
  // Two connections without a count. They stand between the offset and the flag, so their number
  // is part of the layout and must agree with the size of the array in the struct.
  for (const Connection& connection : action.connections) put_connection(b, connection);
  b.main.write_bit(action.flag280);
  b.main.write_bd_point(action.base_point.x, action.base_point.y, action.base_point.z);
}

// The expression of every value type, a value of -9999 (the code of no value)
// included, comes back whole, with the stream just past it.
TEST(DynamicBlockElements, WideExpressionsOfEveryValueType) {
  struct Case {
    std::int16_t type;
    EvalValue value;
  };
  const Case cases[] = {
      {1, std::string("value")},   {10, Point2Value{1.5, -2.5}},    {11, Point2Value{-3.5, 4.5}},
      {40, 2.75},                  {70, std::int16_t{-300}},        {70, std::int16_t{1070}},
      {90, std::int32_t{84090}},   {90, std::int32_t{-84090}},      {91, HandleValue{0x5A5}},
      {0, std::monostate{}},       {-9999, std::monostate{}},       {300, std::monostate{}},
  };
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1024}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::version_name(version) + " type " + std::to_string(c.type));
      // The type doubles as the seed, so the surrounding numbers change from case to case along
      // with the type.
      const EvalExpr expr = wide_expr(c.type, c.value, c.type);
      RecordBuilder b(version);
      put_expr(b, expr);
      EXPECT_EQ(std::get<ProxyNode>(*read_whole(b, "ACDB_DYNAMICBLOCKPROXYNODE")).expr, expr);
      // Reads the same expression again in a body with fields behind it. The proxy node ends with
      // its expression, whereas here a wrong length would also spoil the long and the text that
      // follow.
      RecordBuilder grip(version);
      put_expr(grip, expr);
      grip.main.write_bit_long(84091);
      grip.write_text("Updated");
      EXPECT_EQ(std::get<GripExpression>(*read_whole(grip, "BLOCKGRIPLOCATIONCOMPONENT")),
                (GripExpression{expr, 84091, "Updated"}));
    }
  }
}

// One-point and two-point parameters, value sets, grips and actions, each
// with its flags set both ways: the body read is the body written.
TEST(DynamicBlockElements, WideSharedRecordsComeBackWhole) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1024}) {
    for (const bool flag : {true, false}) {
      SCOPED_TRACE(testing::version_name(version) + (flag ? " set" : " clear"));
      PointParameter point;
      point.parameter = wide_one_point(1, flag);
      point.text303 = "Position";
      point.text304 = "Where";
      point.point1011 = {4.5, 5.5, 6.5};
      RecordBuilder point_bits(version);
      put_one_point(point_bits, point.parameter);
      point_bits.write_text(point.text303);
      point_bits.write_text(point.text304);
      // The coordinates repeat those given to point1011 above and have to be changed together with
      // them, or the comparison fails.
      point_bits.main.write_bd_point(4.5, 5.5, 6.5);
      EXPECT_EQ(std::get<PointParameter>(*read_whole(point_bits, "BLOCKPOINTPARAMETER")), point);

      LinearParameter linear;
      linear.parameter = wide_two_point(2, flag);
      linear.text305 = "Distance";
      linear.text306 = "Length";
      linear.value140 = 12.75;
      // Past 255 values the count shows its width.
      linear.value_set = wide_value_set(3.5, 300);
      RecordBuilder linear_bits(version);
      put_two_point(linear_bits, linear.parameter);
      linear_bits.write_text(linear.text305);
      linear_bits.write_text(linear.text306);
      linear_bits.main.write_bit_double(linear.value140);
      put_value_set(linear_bits, linear.value_set);
      EXPECT_EQ(std::get<LinearParameter>(*read_whole(linear_bits, "BLOCKLINEARPARAMETER")), linear);

      PolarGrip grip;
      // PolarGrip adds no fields in this test, so its base part is assigned as a whole from the
      // common helper. The cast is needed because a BlockGrip cannot be assigned to the derived
      // type directly.
      static_cast<BlockGrip&>(grip) = wide_grip(3, flag);
      RecordBuilder grip_bits(version);
      put_grip(grip_bits, grip);
      EXPECT_EQ(std::get<PolarGrip>(*read_whole(grip_bits, "BLOCKPOLARGRIP")), grip);

      RotateAction rotate;
      rotate.action = wide_base_point_action(4, flag);
      rotate.extra_connections = {Connection{"Angle", 84100}};
      RecordBuilder rotate_bits(version);
      put_base_point_action(rotate_bits, rotate.action);
      // The rotate action has one extra connection, at the very end, after the base point.
      // read_whole confirms that a second one is not looked for.
      put_connection(rotate_bits, rotate.extra_connections[0]);
      EXPECT_EQ(std::get<RotateAction>(*read_whole(rotate_bits, "BLOCKROTATEACTION")), rotate);
    }
  }
}

// A node count that the record's bits allow only through its handle stream:
// the nodes that are there are read, none is made past the end of the main
// data, and storage is not reserved for the thousands that are not there.
TEST(DynamicBlockGraph, NodeCountBeyondTheMainDataStopsAtItsEnd) {
  RecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_long(5);
  b.main.write_bit_long(6);
  b.main.write_bit_long(20000);
  // Two full nodes without a write_handle among their fields: the handles lie in their own stream,
  // and writing them all afterwards gives the same order.
  for (std::int32_t n = 0; n < 2; ++n) {
    b.main.write_bit_long(n);
    b.main.write_bit_long(32);
    b.main.write_bit_long(-1);
    for (std::int32_t id : {-1, -1, 0, -1}) b.main.write_bit_long(id);
  }
  for (int i = 0; i < 3000; ++i) b.write_handle(0x200 + static_cast<std::uint64_t>(i));
  MergedReader r;
  const auto out = read(b, "ACAD_EVALUATION_GRAPH", &r);
  EXPECT_TRUE(r.first_stream_error().has_value());
  const auto& graph = std::get<EvaluationGraph>(*out);
  // Two nodes are complete. The one during which the main data runs out may be kept or left out,
  // so three are accepted as well.
  ASSERT_GE(graph.nodes.size(), 2u);
  EXPECT_LE(graph.nodes.size(), 3u);
  EXPECT_EQ(graph.nodes[1].node_index, 1);
  // The second node gets the second handle, 0x200 + 1. Thousands of handles are left over, so it
  // is the end of the main data that stops the loop.
  EXPECT_EQ(graph.nodes[1].object, 0x201u);
  // The claimed 20,000 must not reach reserve(). Storage that grows with the nodes read stays far
  // below this limit for two or three of them.
  EXPECT_LT(graph.nodes.capacity(), 100u);
}

}  // namespace
}  // namespace kestrand
