// AC1009 entity records turned into DXF groups: framing and checksums, the
// common fields, the type fields and the refusals of damaged records.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "io/dwg/r12/entities.h"
#include "r12_fixture.h"

namespace kestrand {
namespace {

namespace fx = r12fixture;

// Records refer to these names by zero-based position, so layer 1 comes out as WALLS and block 1
// as CHAIR. The refusal tests also lean on the list lengths: layer 3, linetype 2 and style 2 are
// the first indexes past the end, and adding a name to one of those lists would turn its refusal
// into a valid reference.
R12TableNames r12_names() {
  R12TableNames names;
  names.layers = {"0", "WALLS", "DOORS"};
  names.linetypes = {"CONTINUOUS", "DASHED"};
  names.styles = {"STANDARD", "ROMANS"};
  names.blocks = {"*MODEL_SPACE", "CHAIR"};
  names.dimstyles = {"STANDARD"};
  names.appids = {"ACAD", "APP2"};
  return names;
}

// Records are laid end to end without padding, so each one begins where the stored length of the
// one before it ends. The offsets 10 and 58 expected by the tests below come from that.
fx::Bytes r12_join(std::initializer_list<fx::Bytes> records) {
  fx::Bytes out;
  for (const fx::Bytes& record : records) out.insert(out.end(), record.begin(), record.end());
  return out;
}

// The one record of a section, or the failure text.
CadResult<R12EntityRecord> r12_read_one(const fx::Bytes& section, std::uint32_t start = 0x40) {
  auto slots = KESTRAND_TRY(read_r12_entities(section, start, r12_names(), "ANSI_1252"));
  // A deleted record still yields a slot, only without a record in it, so the slot count alone
  // does not allow the dereference that follows.
  if (slots.size() != 1 || !slots[0].record) return CadError::custom("not one record");
  return *slots[0].record;
}

// Pairs keep their order and each is followed by a space, so one string comparison checks codes,
// values, order and the absence of extra groups. Expected strings therefore need their trailing
// space.
std::string r12_groups(const R12EntityRecord& record) {
  std::string out;
  for (const R12Pair& pair : record.pairs) out += std::to_string(pair.code) + "=" + pair.value + " ";
  return out;
}

TEST(R12Entities, TheLineRecordByteForByte) {
  const fx::Bytes line = fx::line_record();
  // Eight header bytes, six reals of 8 bytes and a 2-byte CRC make 58.
  ASSERT_EQ(line.size(), 58u);
  EXPECT_EQ(line[2], 58);
  // 0x6CF is 1743, the place where the fixture's build() puts the first entity of a default file:
  // 1725 header bytes, 2 of CRC and a 16-byte sentinel.
  auto read = read_r12_entities(line, 0x6CF, r12_names(), "ANSI_1252");
  ASSERT_TRUE(read.ok()) << read.error().message();
  ASSERT_EQ(read.value().size(), 1u);
  const R12EntitySlot& slot = read.value()[0];
  EXPECT_EQ(slot.file_address, 0x6CFu);
  EXPECT_EQ(slot.record_length, 58);
  ASSERT_TRUE(slot.record);
  EXPECT_EQ(slot.record->type_name, "LINE");
  EXPECT_EQ(slot.record->file_address, 0x6CFu);
  EXPECT_EQ(r12_groups(*slot.record), "8=0 10=1 20=2 30=3 11=4 21=5 31=6 ");
}

// The bytes are spelled out as literals, so the fixture's CRC and the reader's own are both held
// to a fixed value instead of only to each other.
TEST(R12Entities, TheJumpRecordChecksum) {
  const fx::Bytes jump = fx::jump_record(0x40001000);
  const fx::Bytes expected = {0x12, 0x00, 0x0A, 0x00, 0x00, 0x10, 0x00, 0x40, 0x8D, 0xDA};
  EXPECT_EQ(jump, expected);
  // The checksum covers the 8 bytes before it and is stored low byte first, so 8D DA at the end
  // reads as 0xDA8D.
  EXPECT_EQ(r12_crc16(std::span<const std::uint8_t>(expected).first(8)), 0xDA8D);
  fx::Bytes flagged = jump;
  flagged[0] = 0x92;  // bit 7 does not delete a JUMP
  // The type byte lies under the checksum. Without a new CRC the flagged copy would be refused as
  // corrupt before the meaning of bit 7 came into play.
  fx::put16(flagged, 8, fx::crc16(flagged.data(), 8));
  for (const fx::Bytes& record : {jump, flagged}) {
    auto slots = read_r12_entities(record, 0, r12_names(), "ANSI_1252");
    ASSERT_TRUE(slots.ok()) << slots.error().message();
    ASSERT_TRUE(slots.value()[0].record);
    // The target is kept as stored, with its high bit 0x40000000 still set, and group 90 shows the
    // same word in decimal.
    EXPECT_EQ(slots.value()[0].jump_target, 0x40001000u);
    EXPECT_EQ(r12_groups(*slots.value()[0].record), "90=1073745920 ");
  }
}

// Two kinds of message are told apart here. Faults in the framing itself (header, length, bounds,
// CRC) come back bare, while a record whose frame holds but whose content runs short is reported
// with its type and file offset.
TEST(R12Entities, RefusesBadFraming) {
  // Builds a zero-filled record of exactly the stated length with a matching CRC, so that the
  // length is the only thing wrong with it.
  const auto with_length = [](std::uint8_t type, std::uint16_t length) {
    fx::Bytes out(length, 0);
    out[0] = type;
    fx::put16(out, 2, length);
    // Below 6 bytes the CRC would overlap the length word at bytes 2 and 3; at length 5 it would
    // start at byte 3. Such a record stays unsealed, and its expected refusal is about the length.
    if (length >= 6) fx::put16(out, length - 2, fx::crc16(out.data(), length - 2));
    return out;
  };
  fx::Bytes bad_crc = fx::line_record();
  // Byte 20 is inside the second coordinate, after the 8-byte header, so type and length stay
  // valid and only the checksum can reveal the change.
  bad_crc[20] ^= 0x01;
  fx::Bytes short_jump = with_length(18, 9);
  // Ten bytes are a full header and a CRC with nothing between them. The frame is good, and the
  // reader fails only when the LINE asks for its first coordinate.
  fx::Bytes ten = with_length(1, 10);
  fx::Bytes cut = fx::line_record();
  // The length word still says 58 while 40 bytes remain.
  cut.resize(40);
  struct Case {
    const char* what;
    fx::Bytes section;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"three bytes", {1, 0, 3}, "Truncated R12 entity header"},
      {"length 5", with_length(1, 5), "Invalid R12 entity length"},
      {"beyond the section", cut, "R12 entity exceeds section bounds"},
      {"jump of 9", short_jump, "Truncated R12 JUMP record"},
      {"crc", bad_crc, "R12 entity CRC mismatch at section offset 0"},
      {"crc of a later record", r12_join({fx::line_record(), bad_crc}),
       "R12 entity CRC mismatch at section offset 58"},
      {"length 6", with_length(1, 6),
       "R12 entity type 1 at file offset 0x40: Invalid file format: Truncated R12 entity"},
      {"no room for points", ten,
       "R12 entity type 1 at file offset 0x40: Invalid file format: Truncated R12 entity"},
  };
  // The start address 0x40 shows up only in the messages that give a file offset. The CRC messages
  // count from the start of the section, which is why the damaged second record is reported at 58
  // and not at 0x40 plus 58.
  for (const Case& c : cases) {
    auto read = read_r12_entities(c.section, 0x40, r12_names(), "ANSI_1252");
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.error().kind(), CadErrorKind::InvalidFormat) << c.what;
    EXPECT_EQ(read.error().text(), c.message) << c.what;
  }
}

// Each record here is framed and sealed correctly by the fixture, so it gets past the checks of
// the previous test and fails on one stored value. In most cases a complete LINE body follows the
// bad field, which keeps a shortage of bytes from being the cause.
TEST(R12Entities, RefusesBadContent) {
  fx::Bytes line;
  fx::reals(line, {1, 2, 3, 4, 5, 6});
  fx::Bytes handle9;
  fx::u8(handle9, 9);
  // The count byte plus the nine handle bytes it announces make ten, so the handle is refused for
  // its size and not because the data ends.
  handle9.resize(10, 0);
  handle9.insert(handle9.end(), line.begin(), line.end());
  // The extra-flags byte 0x02 announces extended data, the next word gives its size as 3, and
  // those 3 bytes are item code 6 with two bytes after it.
  fx::Bytes xdata6 = {0x02, 3, 0, 6, 0, 0};
  xdata6.insert(xdata6.end(), line.begin(), line.end());
  fx::Bytes bad_linetype;
  fx::i16(bad_linetype, 2);
  bad_linetype.insert(bad_linetype.end(), line.begin(), line.end());
  fx::Bytes shape_style;
  fx::reals(shape_style, {0, 0, 1});
  fx::u8(shape_style, 3);
  fx::u8(shape_style, 2);  // style index past the two styles
  // Content errors are nested: the type and file offset are put in front of the inner error's full
  // message, which brings its own "Invalid file format" prefix.
  const auto wrapped = [](int type, std::string inner) {
    return "R12 entity type " + std::to_string(type) + " at file offset 0x40: Invalid file format: " + inner;
  };
  struct Case {
    const char* what;
    fx::Bytes record;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"layer index", fx::entity(1, 0, 3, 0, line), wrapped(1, "Invalid R12 table index 3")},
      {"negative layer", fx::entity(1, 0, -1, 0, line), wrapped(1, "Invalid R12 table index -1")},
      {"type 0", fx::entity(0, 0, 0, 0, line), wrapped(0, "Unknown R12 entity type 0")},
      {"type 25", fx::entity(25, 0, 0, 0, line), wrapped(25, "Unknown R12 entity type 25")},
      {"handle of 9 bytes", fx::entity(1, 0x20, 0, 0, handle9), wrapped(1, "R12 handle exceeds 8 bytes")},
      {"xdata item 6", fx::entity(1, 0x40, 0, 0, xdata6), wrapped(1, "Unknown R12 XDATA item 6")},
      {"linetype index", fx::entity(1, 0x02, 0, 0, bad_linetype), wrapped(1, "Invalid AC1009 linetype index 2")},
      {"shape style", fx::entity(4, 0, 0, 0x0002, shape_style), wrapped(4, "Invalid R12 table index 2")},
  };
  for (const Case& c : cases) {
    auto read = read_r12_entities(c.record, 0x40, r12_names(), "ANSI_1252");
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.error().text(), c.message) << c.what;
  }
  // An offset with a letter in it pins the lower-case hexadecimal digits, which 0x40 cannot show.
  auto at_1a0 = read_r12_entities(fx::entity(0, 0, 0, 0, line), 0x1a0, r12_names(), "ANSI_1252");
  EXPECT_EQ(at_1a0.error().text(),
            "R12 entity type 0 at file offset 0x1a0: Invalid file format: Unknown R12 entity type 0");
}

TEST(R12Entities, DeletedRecordsKeepTheirSlot) {
  // Bit 7 of the type byte marks the record as deleted: 0x81 is a LINE with that bit set. The read
  // succeeds only if the body is skipped unparsed, yet the length must still be honoured to find
  // the next record.
  fx::Bytes deleted = fx::entity(0x81, 0, 99, 0, {});  // would not parse: no points, bad layer
  const fx::Bytes section = r12_join({deleted, fx::line_record()});
  auto read = read_r12_entities(section, 100, r12_names(), "ANSI_1252");
  ASSERT_TRUE(read.ok()) << read.error().message();
  ASSERT_EQ(read.value().size(), 2u);
  EXPECT_FALSE(read.value()[0].record);
  EXPECT_EQ(read.value()[0].record_length, 10);
  EXPECT_EQ(read.value()[1].section_offset, 10u);
  // The section starts at 100 and the deleted record takes 10 bytes, so the live one is at 110.
  EXPECT_EQ(read.value()[1].file_address, 110u);
  EXPECT_TRUE(read.value()[1].record);
  // An empty section is a valid one and gives an empty list, not an error.
  EXPECT_TRUE(read_r12_entities({}, 0, r12_names(), "ANSI_1252").value().empty());
}

// Sets the optional common fields together on one CIRCLE to fix their stored order, which differs
// from the order of the groups. Extended data is stored before the colour, and the elevation and
// viewport index give no group of their own: the elevation becomes the circle's 30, and the index
// goes into a member of the record.
TEST(R12Entities, CommonFields) {
  fx::Bytes body;
  fx::u8(body, 0x07);  // extra flags: paper space, xdata, viewport index
  // Each item is a code byte and a payload whose size depends on the code. Item 1 takes a word, 1,
  // giving APP2; item 2 takes a byte, 0 for an opening brace and 1 for a closing one; item 0 takes
  // a one-byte length and its text; item 3 is a layer index, 2 for DOORS; item 5 is an 8-byte
  // handle with its high byte first. Item 70 is a signed word, so FE FF is -2, and item 71 takes
  // four bytes.
  fx::Bytes xdata = {1, 1, 0, 2, 0, 0, 2, 'h', 'i', 3, 2, 0, 4, 2, 0xAB, 0x01, 5, 0, 0, 0, 0, 0, 0, 0, 0x2A,
                     70, 0xFE, 0xFF, 71, 1, 0, 0, 0, 40};
  fx::f64(xdata, 0.5);
  fx::u8(xdata, 10);
  fx::reals(xdata, {1, 2, 3});
  fx::u8(xdata, 2);
  fx::u8(xdata, 1);
  // The size word counts the items only, not itself, so it can be written only once the list is
  // complete.
  fx::u16(body, static_cast<std::uint16_t>(xdata.size()));
  body.insert(body.end(), xdata.begin(), xdata.end());
  // The byte is signed: 0xFF comes out as 62=-1.
  fx::u8(body, 0xFF);     // colour
  fx::i16(body, 1);       // linetype DASHED
  fx::f64(body, 2.0);     // thickness
  fx::f64(body, 5.0);     // elevation
  fx::u8(body, 2);        // handle of two bytes
  // Handle bytes run from high to low and leading zeros are dropped, so 00 2A becomes 2A.
  fx::u8(body, 0x00);
  fx::u8(body, 0x2A);
  fx::u16(body, 3);       // viewport index
  fx::reals(body, {1, 2, 0.75});  // centre and radius
  auto read = r12_read_one(fx::entity(3, 0x40 | 0x01 | 0x02 | 0x08 | 0x04 | 0x20, 1, 0, body));
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(r12_groups(read.value()),
            "8=WALLS 67=1 1001=APP2 1002={ 1000=hi 1003=DOORS 1004=AB01 1005=2A 1070=-2 1071=1 1040=0.5 "
            "1010=1 1020=2 1030=3 1002=} 62=-1 6=DASHED 39=2 5=2A 10=1 20=2 30=5 40=0.75 ");
  EXPECT_EQ(read.value().viewport_index, 3);
  // A circle has no style, and the index stays empty; a SHAPE that stores none reports 0 instead,
  // as the TypeFields test checks.
  EXPECT_FALSE(read.value().style_index);
}

TEST(R12Entities, LinetypeReferencesAndHandles) {
  fx::Bytes line;
  fx::reals(line, {1, 2, 3, 4, 5, 6});
  // Both references exist in two stored forms, a large positive word and a small negative one.
  // They must be recognised before the value is used as an index, since neither form is a position
  // in the list of linetypes.
  for (const auto& [stored, name] : std::vector<std::pair<std::int16_t, std::string>>{
           {32767, "BYLAYER"}, {-1, "BYLAYER"}, {32766, "BYBLOCK"}, {-2, "BYBLOCK"}, {0, "CONTINUOUS"}}) {
    fx::Bytes body;
    fx::i16(body, stored);
    body.insert(body.end(), line.begin(), line.end());
    auto read = r12_read_one(fx::entity(1, 0x02, 0, 0, body));
    ASSERT_TRUE(read.ok()) << stored;
    EXPECT_EQ(*r12_group_text(read.value().pairs, 6), name) << stored;
  }
  // A count of zero with no bytes after it is a valid handle and reads as "0".
  fx::Bytes empty_handle = {0};
  empty_handle.insert(empty_handle.end(), line.begin(), line.end());
  EXPECT_EQ(*r12_group_text(r12_read_one(fx::entity(1, 0x20, 0, 0, empty_handle)).value().pairs, 5), "0");
}

TEST(R12Entities, TypeFields) {
  struct Case {
    const char* what;
    fx::Bytes record;
    std::string groups;
  };
  fx::Bytes flat_line;
  // For a LINE, flag 0x04 means that both points are stored without a z, and no elevation precedes
  // them. Compare the circle below, where the same flag announces a stored elevation.
  fx::reals(flat_line, {1, 2, 3, 4});
  fx::Bytes circle;
  fx::f64(circle, 5.0);  // elevation
  fx::reals(circle, {1, 2, 3});
  fx::Bytes arc;
  // Angles are stored in radians and come out in degrees, pi as 180 and half of pi as 90.
  fx::reals(arc, {0, 0, 1, std::numbers::pi, std::numbers::pi / 2});
  fx::Bytes attrib;
  fx::reals(attrib, {1, 2, 0.5});
  // The two NULs are counted in the stored length but dropped from the value, which reads as AB.
  fx::text(attrib, std::string_view("AB\0\0", 4));
  fx::text(attrib, "TAG");
  fx::u8(attrib, 2);
  fx::f64(attrib, std::numbers::pi);
  fx::Bytes attrib_unrotated = attrib;
  // Cuts off the 8-byte rotation, so this record parses only if option bit 0 takes no bytes from
  // it.
  attrib_unrotated.resize(attrib.size() - 8);
  fx::Bytes dimension;
  fx::i16(dimension, 1);
  fx::reals(dimension, {1, 2, 3, 4, 5});
  // The low three bits of the kind decide whether a 52 angle is stored. 0x21 AND 7 is 1, so no
  // angle follows, although option bit 9 is set in the 0x0202 of the case below.
  fx::u8(dimension, 0x21);
  fx::Bytes shape;
  fx::reals(shape, {1, 2, 3});
  fx::u8(shape, 65);
  fx::Bytes vertex;
  // Option bit 14 of 0x4004 says that the location is absent. The elevation still takes its 8
  // bytes and has to be read past, or the bulge would come out as 9; the point itself is given as
  // zeros.
  fx::f64(vertex, 9.0);   // elevation, not used without a location
  fx::f64(vertex, 0.25);  // bulge
  fx::Bytes seqend;
  // The owner address does not appear among the groups, so it is checked separately on the slot at
  // the end of this test.
  fx::u32(seqend, 0x40000010);
  fx::Bytes viewport;
  fx::reals(viewport, {1, 2, 3, 40, 30});
  fx::i16(viewport, 2);
  fx::Bytes text_record;
  fx::reals(text_record, {0, 0, 2});
  fx::text(text_record, "Hi");
  fx::u8(text_record, 1);  // style ROMANS
  fx::u8(text_record, 2);  // vertical alignment
  fx::Bytes endrep;
  fx::i16(endrep, 3);
  fx::i16(endrep, -2);
  fx::reals(endrep, {1.5, 2.5});
  fx::Bytes load;
  fx::text(load, std::string_view("shapes.shx\0", 11));
  const std::vector<Case> cases = {
      {"endrep counts and spacings", fx::entity(6, 0, 0, 0, endrep), "8=0 70=3 71=-2 40=1.5 41=2.5 "},
      {"load file name", fx::entity(10, 0, 0, 0, load), "8=0 1=shapes.shx "},
      {"2D line", fx::entity(1, 0x04, 0, 0, flat_line), "8=0 10=1 20=2 30=0 11=3 21=4 31=0 "},
      {"circle on its elevation", fx::entity(3, 0x04, 0, 0, circle), "8=0 10=1 20=2 30=5 40=3 "},
      {"arc angles", fx::entity(8, 0, 0, 0, arc), "8=0 10=0 20=0 30=0 40=1 50=180 51=90 "},
      {"attrib rotation is bit 1", fx::entity(16, 0, 0, 0x0002, attrib),
       "8=0 10=1 20=2 30=0 40=0.5 1=AB 2=TAG 70=2 50=180 "},
      {"attrib bit 0 stores nothing", fx::entity(16, 0, 0, 0x0001, attrib_unrotated),
       "8=0 10=1 20=2 30=0 40=0.5 1=AB 2=TAG 70=2 "},
      {"dimension of kind 0x21 has no 52", fx::entity(23, 0, 0, 0x0202, dimension),
       "8=0 2=CHAIR 10=1 20=2 30=3 11=4 21=5 31=0 70=33 "},
      {"shape without a style", fx::entity(4, 0, 0, 0, shape), "8=0 10=1 20=2 30=0 40=3 70=65 2=65 "},
      {"vertex without location", fx::entity(20, 0x04, 0, 0x4004, vertex),
       "8=0 10=0 20=0 30=0 42=0.25 "},
      {"polyline", fx::entity(19, 0x80, 0, 0x0001, {1}), "8=0 66=1 10=0 20=0 30=0 70=1 "},
      {"seqend", fx::entity(17, 0, 0, 0, seqend), "8=0 "},
      {"viewport", fx::entity(24, 0, 0, 0, viewport), "8=0 10=1 20=2 30=3 40=40 41=30 69=2 68=1 "},
      {"text style and alignment", fx::entity(7, 0, 0, 0x0108, text_record),
       "8=0 10=0 20=0 30=0 40=2 1=Hi 7=ROMANS 73=2 "},
  };
  for (const Case& c : cases) {
    auto read = read_r12_entities(c.record, 0x40, r12_names(), "ANSI_1252");
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error().message();
    ASSERT_TRUE(read.value()[0].record) << c.what;
    EXPECT_EQ(r12_groups(*read.value()[0].record), c.groups) << c.what;
  }
  // The shape number appears both as 70 and as 2 in the groups, and the style index falls back to
  // 0 when the record stores none.
  auto shape_read = r12_read_one(fx::entity(4, 0, 0, 0, shape));
  EXPECT_EQ(shape_read.value().style_index, 0);
  auto seqend_read = read_r12_entities(fx::entity(17, 0, 0, 0, seqend), 0, r12_names(), "ANSI_1252");
  EXPECT_EQ(seqend_read.value()[0].sequence_owner, 0x40000010u);
}

// Every optional field of each type present at once, in its stored order and
// width: words past 255 (and negative), bytes past 127, reals and angles all
// distinct, so that a field read at the wrong width, from its neighbour's bit
// or under its neighbour's group shows in the groups.
TEST(R12Entities, EveryOptionalFieldInStoredOrder) {
  R12TableNames names = r12_names();
  // A trailing index of 257 reads as 1 when taken as one byte.
  names.dimstyles.assign(258, "NARROW");
  // Index 257 is 0x0101, whose low byte is 1. A reader that took one byte would return NARROW, and
  // only a full word reaches this entry.
  names.dimstyles[257] = "WIDE";
  const double half_turn = std::numbers::pi;
  const double quarter_turn = std::numbers::pi / 2;
  struct Case {
    const char* what;
    fx::Bytes record;
    std::string groups;
  };
  fx::Bytes point;
  fx::reals(point, {1.5, 2.5, 3.5, 0.125, 0.25, 0.875, quarter_turn});
  fx::Bytes line3d;
  fx::reals(line3d, {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 0.125, 0.25, 0.875});
  fx::Bytes arc;
  fx::f64(arc, 7.25);  // elevation
  fx::reals(arc, {1.5, 2.5, 3.75, half_turn, quarter_turn, 0.125, 0.25, 0.875, 4.5});
  fx::Bytes shape;
  fx::reals(shape, {1.5, 2.5, 3.75});
  // 200 is past 127, so a signed read would show up as -56.
  fx::u8(shape, 200);
  fx::f64(shape, quarter_turn);
  fx::u8(shape, 1);
  fx::reals(shape, {0.625, half_turn});
  fx::Bytes text;
  fx::f64(text, 7.25);  // elevation
  fx::reals(text, {1.5, 2.5, 3.75});
  fx::text(text, "Hi");
  fx::reals(text, {half_turn, 0.625, quarter_turn});
  fx::u8(text, 1);    // style ROMANS
  fx::u8(text, 130);  // generation flags
  fx::u8(text, 140);  // horizontal alignment
  fx::reals(text, {8.5, 9.5, 0.125, 0.25, 0.875});
  fx::u8(text, 150);  // vertical alignment
  fx::Bytes attdef;
  fx::reals(attdef, {1.5, 2.5, 3.75});
  fx::text(attdef, "V");
  fx::text(attdef, "Prompt");
  fx::text(attdef, "TAG");
  fx::u8(attdef, 201);
  fx::reals(attdef, {half_turn, 0.625, quarter_turn});
  fx::u8(attdef, 1);
  fx::u8(attdef, 131);
  fx::u8(attdef, 141);
  fx::reals(attdef, {8.5, 9.5, 0.125, 0.25, 0.875});
  fx::u8(attdef, 151);
  fx::Bytes solid;
  fx::f64(solid, 7.25);  // elevation
  fx::reals(solid, {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 8.5, 9.5, 0.125, 0.25, 0.875, 4.75});
  fx::Bytes block;
  fx::f64(block, 7.25);  // elevation
  fx::reals(block, {1.5, 2.5});
  fx::text(block, "xref.dwg");
  fx::text(block, "CHAIR");
  fx::Bytes insert;
  fx::i16(insert, 1);
  fx::reals(insert, {1.5, 2.5, 0.625, 1.75, quarter_turn, 2.25});
  // 300 does not fit in a byte, and the -400 after it also checks the sign.
  fx::i16(insert, 300);
  fx::i16(insert, -400);
  fx::reals(insert, {3.25, 4.25, 0.125, 0.25, 0.875});
  fx::Bytes polyline;
  fx::f64(polyline, 7.25);  // elevation
  fx::u8(polyline, 129);
  fx::reals(polyline, {0.625, 1.75, 0.125, 0.25, 0.875});
  for (const std::int16_t v : {301, -302, 303, 304, 305}) fx::i16(polyline, v);
  fx::Bytes vertex;
  fx::f64(vertex, 7.25);  // elevation
  fx::reals(vertex, {1.5, 2.5, 0.625, 1.75, 0.375});
  fx::u8(vertex, 192);
  fx::f64(vertex, quarter_turn);
  for (const std::int16_t v : {-300, 400, -500, 600}) fx::i16(vertex, v);
  fx::Bytes face;
  // All twelve coordinates are stored here, since the record's flag 0x04 is clear. The flat face
  // below sets it and keeps eight, each z then being given as 0.
  fx::reals(face, {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 8.5, 9.5, 0.125, 0.25, 0.375, 0.875});
  fx::i16(face, 271);
  fx::Bytes flat_face;
  fx::reals(flat_face, {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 8.5, 9.5});
  fx::Bytes dimension;
  fx::f64(dimension, 7.25);  // elevation
  fx::i16(dimension, 1);
  fx::reals(dimension, {1.5, 2.5, 3.5, 4.5, 5.5, 6.25, 6.75});
  // The kind comes out as 168, which is 0x88 with 0x20 added. The 0x21 of the earlier test already
  // contains that bit and stays 33.
  fx::u8(dimension, 0x88);  // kind 0x88: t AND 7 is 0, so the 52 angle is stored
  fx::text(dimension, "<>");
  fx::reals(dimension, {11.5, 12.5, 13.5, 14.5, 15.5, 16.5, 17.5, 18.5, 19.5, 20.5, 21.5, 0.625, half_turn,
                        quarter_turn, -half_turn, 0.125, 0.25, 0.875});
  fx::i16(dimension, 257);
  fx::Bytes viewport;
  fx::reals(viewport, {1.5, 2.5, 3.5, 40.25, 30.75});
  fx::i16(viewport, 300);
  // Shared by the cases that store 0.125, 0.25, 0.875 as their extrusion. These values are exact
  // in binary, so their text form is short and unambiguous.
  const std::string extrusion = "210=0.125 220=0.25 230=0.875 ";
  // Option bits are numbered per type. TEXT starts with bit 0 (0x01FF), while ATTDEF has the same
  // nine optional fields one bit higher (0x03FE). The trace reuses the solid's bytes: dropping 8
  // at the front removes the elevation and 24 at the end the last three reals, so with option
  // 0x0002 alone the remaining 0.125 must be read as group 38.
  const std::vector<Case> cases = {
      {"point", fx::entity(2, 0, 0, 0x0003, point), "8=0 10=1.5 20=2.5 30=3.5 " + extrusion + "50=90 "},
      {"3D line", fx::entity(21, 0, 0, 0x0001, line3d),
       "8=0 10=1.5 20=2.5 30=3.5 11=4.5 21=5.5 31=6.5 " + extrusion},
      {"arc", fx::entity(8, 0x04, 0, 0x0003, arc),
       "8=0 10=1.5 20=2.5 30=7.25 40=3.75 50=180 51=90 " + extrusion + "38=4.5 "},
      {"shape", fx::entity(4, 0, 0, 0x000F, shape),
       "8=0 10=1.5 20=2.5 30=0 40=3.75 70=200 2=200 50=90 7=ROMANS 41=0.625 51=180 "},
      {"text", fx::entity(7, 0x04, 0, 0x01FF, text),
       "8=0 10=1.5 20=2.5 30=7.25 40=3.75 1=Hi 50=180 41=0.625 51=90 7=ROMANS 71=130 72=140 11=8.5 21=9.5 "
       "31=7.25 " + extrusion + "73=150 "},
      {"attdef", fx::entity(15, 0, 0, 0x03FE, attdef),
       "8=0 10=1.5 20=2.5 30=0 40=3.75 1=V 3=Prompt 2=TAG 70=201 50=180 41=0.625 51=90 7=ROMANS 71=131 72=141 "
       "11=8.5 21=9.5 31=0 " + extrusion + "74=151 "},
      {"solid", fx::entity(11, 0x04, 0, 0x0003, solid),
       "8=0 10=1.5 20=2.5 30=7.25 11=3.5 21=4.5 31=7.25 12=5.5 22=6.5 32=7.25 13=8.5 23=9.5 33=7.25 " + extrusion +
           "38=4.75 "},
      {"trace", fx::entity(9, 0, 0, 0x0002, fx::Bytes(solid.begin() + 8, solid.end() - 24)),
       "8=0 10=1.5 20=2.5 30=0 11=3.5 21=4.5 31=0 12=5.5 22=6.5 32=0 13=8.5 23=9.5 33=0 38=0.125 "},
      {"block", fx::entity(12, 0x04, 0, 0x0006, block), "8=0 10=1.5 20=2.5 30=7.25 1=xref.dwg 2=CHAIR "},
      {"insert", fx::entity(14, 0x80, 0, 0x01FF, insert),
       "8=0 66=1 2=CHAIR 10=1.5 20=2.5 30=0 41=0.625 42=1.75 50=90 43=2.25 70=300 71=-400 44=3.25 45=4.25 " +
           extrusion},
      {"polyline", fx::entity(19, 0x84, 0, 0x01FF, polyline),
       "8=0 66=1 10=0 20=0 30=7.25 70=129 40=0.625 41=1.75 " + extrusion + "71=301 72=-302 73=303 74=304 75=305 "},
      {"vertex", fx::entity(20, 0x04, 0, 0x01FF, vertex),
       "8=0 10=1.5 20=2.5 30=7.25 40=0.625 41=1.75 42=0.375 70=192 50=90 71=-300 72=400 73=-500 74=600 "},
      {"3D face", fx::entity(22, 0, 0, 0x0001, face),
       "8=0 10=1.5 20=2.5 30=3.5 11=4.5 21=5.5 31=6.5 12=8.5 22=9.5 32=0.125 13=0.25 23=0.375 33=0.875 70=271 "},
      {"flat 3D face", fx::entity(22, 0x04, 0, 0, flat_face),
       "8=0 10=1.5 20=2.5 30=0 11=3.5 21=4.5 31=0 12=5.5 22=6.5 32=0 13=8.5 23=9.5 33=0 "},
      {"dimension", fx::entity(23, 0x04, 0, 0xC7FF, dimension),
       "8=0 2=CHAIR 10=1.5 20=2.5 30=3.5 11=4.5 21=5.5 31=7.25 12=6.25 22=6.75 32=7.25 70=168 1=<> "
       "13=11.5 23=12.5 33=13.5 14=14.5 24=15.5 34=16.5 15=17.5 25=18.5 35=19.5 16=20.5 26=21.5 36=7.25 "
       "40=0.625 50=180 52=90 53=-180 " + extrusion + "3=WIDE "},
      {"viewport", fx::entity(24, 0, 0, 0, viewport), "8=0 10=1.5 20=2.5 30=3.5 40=40.25 41=30.75 69=300 68=1 "},
  };
  for (const Case& c : cases) {
    auto read = read_r12_entities(c.record, 0x40, names, "ANSI_1252");
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error().message();
    ASSERT_TRUE(read.value()[0].record) << c.what;
    EXPECT_EQ(r12_groups(*read.value()[0].record), c.groups) << c.what;
  }
  auto shape_read = read_r12_entities(fx::entity(4, 0, 0, 0x000F, shape), 0, names, "ANSI_1252");
  ASSERT_TRUE(shape_read.ok());
  EXPECT_EQ(shape_read.value()[0].record->style_index, 1);
}

// Texts are decoded in the drawing's code page: a numbered DOS page through
// its own table, the UTF-8 names through Windows-1252.
TEST(R12Entities, TextsFollowTheCodePage) {
  fx::Bytes body;
  fx::reals(body, {0, 0, 1});
  // Both bytes are above 0x7F, where the three pages disagree; plain ASCII would decode alike in
  // each and prove nothing. The expected values are UTF-8.
  fx::text(body, std::string_view("\x80\xE9", 2));
  const fx::Bytes record = fx::entity(7, 0, 0, 0, body);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"DOS866", "\xD0\x90\xD1\x89"},  // U+0410 U+0449
      {"DOS850", "\xC3\x87\xC3\x9A"},  // U+00C7 U+00DA
      {"UTF-8", "\xE2\x82\xAC\xC3\xA9"},  // U+20AC U+00E9
  };
  for (const auto& [page, value] : cases) {
    auto read = read_r12_entities(record, 0, r12_names(), page);
    ASSERT_TRUE(read.ok()) << page << ": " << read.error().message();
    EXPECT_EQ(*r12_group_text(read.value()[0].record->pairs, 1), value) << page;
  }
}

TEST(R12Entities, GroupLookups) {
  // A lookup falls back to the caller's default when the code is missing or the text is not a
  // complete number in range. Surrounding blanks are accepted. The first pair with the code
  // decides, so the unusable "x" hides the valid 2 behind it.
  const R12PairList pairs = {{70, " 42 "}, {71, "+"}, {72, "4.5"}, {73, "-7"}, {74, "99999999999"},
                             {40, "x"},    {40, "2"}, {41, " 1e3 "}};
  EXPECT_EQ(group_value_int(pairs, 70, 5), 42);
  EXPECT_EQ(group_value_int(pairs, 71, 5), 5);
  EXPECT_EQ(group_value_int(pairs, 72, 5), 5);
  EXPECT_EQ(group_value_int(pairs, 73, 5), -7);
  EXPECT_EQ(group_value_int(pairs, 74, 5), 5);
  EXPECT_EQ(group_value_int(pairs, 75, 5), 5);
  EXPECT_EQ(group_value_real(pairs, 40, 9.0), 9.0);  // only the first pair counts
  EXPECT_EQ(group_value_real(pairs, 41, 9.0), 1000.0);
}

}  // namespace
}  // namespace kestrand
