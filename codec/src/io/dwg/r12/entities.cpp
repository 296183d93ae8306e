/*
 * Turns the records of one AC1009 section into DXF group pairs held as text. read_r12_entities
 * walks the section by record length, verifies each checksum and fills one slot per record;
 * decode_r12_record reads the common part and hands the rest to decode_r12_entity_fields. Both
 * draw from one R12EntityCursor, while R12RecordDecoder appends the values to the record's pair
 * list. The order of calls is therefore the byte order of the file, and one field too many or too
 * few shifts all that follow. An error at any depth ends the whole section.
 */
#include "io/dwg/r12/entities.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <iterator>
#include <limits>

#include "core/code_page.h"
#include "io/dwg/dwg_crc.h"
#include "io/dwg/r12/tables.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/base/text_encoding.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

namespace {

// Start value of the running checksum; r12_crc16 passes it on, so records are checked with the
// same seed throughout.
constexpr std::uint16_t kR12EntityCrcSeed = 0xC0C1;

// Indexed by type code: the empty first entry keeps code 1 at LINE, and r12_entity_type_name
// refuses code 0 so that the blank name never gets out.
constexpr std::array<std::string_view, 25> kR12EntityTypeNames = {
    "",         "LINE",   "POINT",  "CIRCLE", "SHAPE",  "REPEAT", "ENDREP",   "TEXT",   "ARC",
    "TRACE",    "LOAD",   "SOLID",  "BLOCK",  "ENDBLK", "INSERT", "ATTDEF",   "ATTRIB", "SEQEND",
    "JUMP",     "POLYLINE", "VERTEX", "3DLINE", "3DFACE", "DIMENSION", "VIEWPORT"};

// The values are the type codes as stored in the low seven bits of a record's first byte, and they
// must stay in step with the positions in kR12EntityTypeNames.
enum R12EntityCode : std::uint8_t {
  kR12Line = 1, kR12Point = 2, kR12Circle = 3, kR12Shape = 4, kR12Repeat = 5, kR12EndRep = 6, kR12Text = 7,
  kR12Arc = 8, kR12Trace = 9, kR12Load = 10, kR12Solid = 11, kR12Block = 12, kR12EndBlk = 13, kR12Insert = 14,
  kR12AttDef = 15, kR12Attrib = 16, kR12SeqEnd = 17, kR12Jump = 18, kR12Polyline = 19, kR12Vertex = 20,
  kR12Line3d = 21, kR12Face3d = 22, kR12Dimension = 23, kR12Viewport = 24,
};

// Shared by the cursor and the header checks, so a record that ends too early gives the same
// message wherever that is noticed.
CadError r12_truncated_entity() { return CadError::invalid_format("Truncated R12 entity"); }

// Upper-case hex without leading zeros, the form of handle texts: 0x012C gives "12C" and zero
// gives "0".
std::string r12_hex_text(std::uint64_t value) { return fmt::format("{:X}", value); }

// How texts of one section are decoded.
struct R12TextDecoder {
  // Chosen once per section by read_r12_entities and used for each text in it.
  CodePage code_page;

  // Converts the bytes to text first, then trims, then resolves escapes. Trimming comes before the
  // escapes so that it removes stored padding and not a character that an escape produced.
  std::string decode(std::span<const std::uint8_t> bytes, bool trim_nuls) const {
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string text;
    // A page backed by a real encoding goes through the general decoder; the other kinds are left
    // to the code page tables.
    if (code_page.kind == CodePage::Kind::Encoding) {
      // Stored texts are never marked: a leading mark is read as characters.
      vorn::decode_encoded_text(code_page.encoding, raw, text);
    } else {
      text = decode_code_page_text(code_page, raw).text;
    }
    if (trim_nuls) {
      while (!text.empty() && text.back() == '\0') text.pop_back();
    }
    // The multibyte escapes are resolved first, and the Unicode escapes are looked for in their
    // result.
    return decode_unicode_escapes(decode_mbcs_escapes(text));
  }
};

// A bounded reader over one record: reads stop at the checksum field.
class R12EntityCursor {
 public:
  // `end` is the checksum offset for a record, or the full size for an XDATA block, and `position`
  // is the first byte to read. Neither is checked here; take() compares them on each read.
  R12EntityCursor(std::span<const std::uint8_t> record, std::size_t end, std::size_t position)
      : bytes_(record), end_(end), position_(position) {}

  // The one gate through which bytes leave the record. The result is a view into the record, not a
  // copy, and a failed call leaves the position where it was.
  CadResult<std::span<const std::uint8_t>> take(std::size_t width) {
    // Tested by subtraction, because position_ + width in the next check could otherwise wrap
    // round and look small.
    if (width > std::numeric_limits<std::size_t>::max() - position_) {
      return CadError::invalid_format("R12 entity length overflow");
    }
    if (position_ + width > end_) return r12_truncated_entity();
    const auto out = bytes_.subspan(position_, width);
    position_ += width;
    return out;
  }
  CadResult<std::uint8_t> u8() { return KESTRAND_TRY(take(1))[0]; }
  // Numbers are stored low byte first: the bytes 34 12 give 0x1234.
  CadResult<std::uint16_t> u16() {
    const auto b = KESTRAND_TRY(take(2));
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  // Same bits read as signed, so FF FF gives -1.
  CadResult<std::int16_t> i16() { return static_cast<std::int16_t>(KESTRAND_TRY(u16())); }
  CadResult<std::uint32_t> u32() {
    const auto b = KESTRAND_TRY(take(4));
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
           (std::uint32_t{b[3]} << 24);
  }
  CadResult<std::int32_t> i32() { return static_cast<std::int32_t>(KESTRAND_TRY(u32())); }
  std::size_t position() const { return position_; }
  CadResult<double> real() {
    const auto b = KESTRAND_TRY(take(8));
    std::uint64_t bits = 0;
    // Runs from the last byte to the first, since the lowest byte is stored first and each step
    // shifts the earlier ones up.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[static_cast<std::size_t>(i)];
    return std::bit_cast<double>(bits);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t end_;
  std::size_t position_;
};

// The fields of one record being turned into pairs.
class R12RecordDecoder {
 public:
  R12RecordDecoder(R12EntityCursor& cursor, R12EntityRecord& record, const R12TableNames& names,
                   const R12TextDecoder& text)
      : c_(cursor), record_(record), names_(names), text_(text) {}

  // Pairs keep the order in which they are pushed. Lookups return the first match for a code, so
  // pushing a code twice hides the later value from them.
  void push(std::int32_t code, std::string value) { record_.pairs.push_back({code, std::move(value)}); }
  void push_int(std::int32_t code, std::int64_t value) { push(code, std::to_string(value)); }
  void push_real(std::int32_t code, double value) { push(code, r12_number_text(value)); }

  CadResult<void> real(std::int32_t code) {
    push_real(code, KESTRAND_TRY(c_.real()));
    return {};
  }
  // Angles are stored in radians and DXF wants degrees: a stored pi/2 becomes 90.
  CadResult<void> angle(std::int32_t code) {
    push_real(code, KESTRAND_TRY(c_.real()) * kDegreesPerRadian);
    return {};
  }
  CadResult<void> byte(std::int32_t code) {
    push_int(code, KESTRAND_TRY(c_.u8()));
    return {};
  }
  // Signed, unlike byte(): the word FF FF is pushed as "-1", while the byte FF is pushed as "255".
  CadResult<void> word(std::int32_t code) {
    push_int(code, KESTRAND_TRY(c_.i16()));
    return {};
  }
  // A 16-bit byte count comes before the characters. The count is of stored bytes, so the decoded
  // text may differ in length, and zero gives an empty value that is still pushed.
  CadResult<void> text(std::int32_t code) {
    const std::uint16_t length = KESTRAND_TRY(c_.u16());
    push(code, text_.decode(KESTRAND_TRY(c_.take(length)), true));
    return {};
  }
  // x and y, then z when stored or the given z.
  CadResult<void> point(std::int32_t code, bool with_z, double z) {
    // DXF numbers the parts of a point ten apart, so code 11 yields groups 11, 21 and 31.
    push_real(code, KESTRAND_TRY(c_.real()));
    push_real(code + 10, KESTRAND_TRY(c_.real()));
    // Eight more bytes are consumed only when z is stored; otherwise `z` is written to the pair
    // and the cursor stays after y.
    push_real(code + 20, with_z ? KESTRAND_TRY(c_.real()) : z);
    return {};
  }
  // Three stored reals, pushed as groups 210, 220 and 230.
  CadResult<void> extrusion() { return point(210, true, 0.0); }
  // Table indexes are signed words in most records, so negative values are refused as well as
  // those past the end. The pointer refers into `list` and lasts as long as that list is
  // unchanged.
  CadResult<const std::string*> table_name(const std::vector<std::string>& list, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
      return CadError::invalid_format(fmt::format("Invalid R12 table index {}", index));
    }
    return &list[static_cast<std::size_t>(index)];
  }
  CadResult<void> indexed_name(std::int32_t code, const std::vector<std::string>& list, std::int32_t index) {
    push(code, *KESTRAND_TRY(table_name(list, index)));
    return {};
  }

  CadResult<void> xdata(std::span<const std::uint8_t> block);

 private:
  R12EntityCursor& c_;
  R12EntityRecord& record_;
  const R12TableNames& names_;
  const R12TextDecoder& text_;
};

// Walks a block of tagged items, each a type byte followed by its data, until the block is used
// up. Most item numbers are the DXF code less 1000. Pairs land in the same record as the entity's
// other groups, in stored order.
CadResult<void> R12RecordDecoder::xdata(std::span<const std::uint8_t> block) {
  R12EntityCursor x(block, block.size(), 0);
  // A second decoder over the block's own cursor, so an item that claims too much length fails at
  // the block's end and cannot run into the entity's fields. It shares record_, so pushing through
  // either decoder fills one list.
  R12RecordDecoder items(x, record_, names_, text_);
  while (x.position() < block.size()) {
    const std::uint8_t item = KESTRAND_TRY(x.u8());
    switch (item) {
      case 0: {
        const std::uint8_t length = KESTRAND_TRY(x.u8());
        // The length is a single byte here, and trailing NULs are kept, in contrast to entity
        // texts.
        push(1000, text_.decode(KESTRAND_TRY(x.take(length)), false));
        break;
      }
      case 1: KESTRAND_TRY(items.indexed_name(1001, names_.appids, KESTRAND_TRY(x.i16()))); break;
      // Zero opens a group and any other value closes it; nesting is not tracked here.
      case 2: push(1002, KESTRAND_TRY(x.u8()) == 0 ? "{" : "}"); break;
      case 3: KESTRAND_TRY(items.indexed_name(1003, names_.layers, KESTRAND_TRY(x.i16()))); break;
      case 4: {
        const std::uint8_t length = KESTRAND_TRY(x.u8());
        std::string hex;
        // Two digits per byte keep the chunk aligned: 0A FF becomes "0AFF".
        for (const std::uint8_t b : KESTRAND_TRY(x.take(length))) hex += fmt::format("{:02X}", b);
        push(1004, std::move(hex));
        break;
      }
      case 5: {
        std::uint64_t value = 0;
        // Handles are stored high byte first, the reverse of the cursor's numbers, so they are put
        // together here and not with u32().
        for (const std::uint8_t b : KESTRAND_TRY(x.take(8))) value = (value << 8) | b;
        push(1005, r12_hex_text(value));
        break;
      }
      // Item 11 becomes code 1011, and point() adds 1021 and 1031 for y and z.
      case 10: case 11: case 12: case 13: KESTRAND_TRY(items.point(1000 + item, true, 0.0)); break;
      case 40: case 41: case 42: KESTRAND_TRY(items.real(1000 + item)); break;
      case 70: push_int(1070, KESTRAND_TRY(x.i16())); break;
      case 71: push_int(1071, KESTRAND_TRY(x.i32())); break;
      // The size of an unknown item cannot be told, so the items after it could not be found
      // either.
      default: return CadError::invalid_format(fmt::format("Unknown R12 XDATA item {}", item));
    }
  }
  return {};
}

// The fields of a type after the common part.
CadResult<void> decode_r12_entity_fields(std::uint8_t type, R12RecordDecoder& d, R12EntityCursor& c,
                                         const R12TableNames& names, std::uint16_t options, std::uint8_t flags,
                                         double elevation, R12EntityRecord& record, R12EntitySlot& slot) {
  // Tests one bit of the options word. A set bit means that the optional field is present in the
  // bytes, so each test guards a read and must stay in stored order.
  const auto opt = [options](int bit) { return (options & (1u << bit)) != 0; };
  // LINE, POINT, 3DLINE and 3DFACE store z unless flag bit 2 marks them 2D.
  const bool stored_z = (flags & 0x04) == 0;
  switch (type) {
    case kR12Line:
    case kR12Line3d:
      KESTRAND_TRY(d.point(10, stored_z, 0.0));
      KESTRAND_TRY(d.point(11, stored_z, 0.0));
      if (opt(0)) KESTRAND_TRY(d.extrusion());
      return {};
    case kR12Point:
      KESTRAND_TRY(d.point(10, stored_z, 0.0));
      if (opt(0)) KESTRAND_TRY(d.extrusion());
      if (opt(1)) KESTRAND_TRY(d.angle(50));
      return {};
    case kR12Circle:
    case kR12Arc:
      // x and y are stored, and z comes from the common part's elevation, which is 0 when the
      // record has none.
      KESTRAND_TRY(d.point(10, false, elevation));
      KESTRAND_TRY(d.real(40));
      if (type == kR12Arc) {
        KESTRAND_TRY(d.angle(50));
        KESTRAND_TRY(d.angle(51));
      }
      if (opt(0)) KESTRAND_TRY(d.extrusion());
      if (opt(1)) KESTRAND_TRY(d.real(38));
      return {};
    case kR12Shape: {
      KESTRAND_TRY(d.point(10, false, elevation));
      KESTRAND_TRY(d.real(40));
      const std::uint8_t number = KESTRAND_TRY(c.u8());
      d.push_int(70, number);
      // The one stored number goes out under two codes, 70 and 2; the second is where DXF expects
      // the shape name.
      d.push_int(2, number);
      if (opt(0)) KESTRAND_TRY(d.angle(50));
      std::uint8_t style = 0;
      if (opt(1)) {
        style = KESTRAND_TRY(c.u8());
        KESTRAND_TRY(d.indexed_name(7, names.styles, style));
      }
      // Set even when no style is stored: the index is then 0 and no group 7 is pushed.
      record.style_index = style;
      if (opt(2)) KESTRAND_TRY(d.real(41));
      if (opt(3)) KESTRAND_TRY(d.angle(51));
      return {};
    }
    case kR12Repeat:
    case kR12EndBlk:
      return {};
    case kR12EndRep:
      KESTRAND_TRY(d.word(70));
      KESTRAND_TRY(d.word(71));
      KESTRAND_TRY(d.real(40));
      return d.real(41);
    case kR12Text:
    case kR12AttDef:
    case kR12Attrib: {
      // ATTDEF and ATTRIB have their optional fields one bit higher than TEXT. The rotation is bit
      // 0 for TEXT and bit 1 for the other two, and the last field is bit 8 or 9.
      const int s = type == kR12Text ? 0 : 1;
      KESTRAND_TRY(d.point(10, false, elevation));
      KESTRAND_TRY(d.real(40));
      KESTRAND_TRY(d.text(1));
      if (type == kR12AttDef) KESTRAND_TRY(d.text(3));
      if (type != kR12Text) {
        KESTRAND_TRY(d.text(2));
        KESTRAND_TRY(d.byte(70));
      }
      if (opt(0 + s)) KESTRAND_TRY(d.angle(50));
      if (opt(1 + s)) KESTRAND_TRY(d.real(41));
      if (opt(2 + s)) KESTRAND_TRY(d.angle(51));
      if (opt(3 + s)) KESTRAND_TRY(d.indexed_name(7, names.styles, KESTRAND_TRY(c.u8())));
      if (opt(4 + s)) KESTRAND_TRY(d.byte(71));
      if (opt(5 + s)) KESTRAND_TRY(d.byte(72));
      if (opt(6 + s)) KESTRAND_TRY(d.point(11, false, elevation));
      if (opt(7 + s)) KESTRAND_TRY(d.extrusion());
      // The same stored byte has a different group by type, since DXF uses 73 for the field length
      // in attributes.
      if (opt(8 + s)) KESTRAND_TRY(d.byte(type == kR12Text ? 73 : 74));
      return {};
    }
    case kR12Trace:
    case kR12Solid:
      for (std::int32_t code = 10; code <= 13; ++code) KESTRAND_TRY(d.point(code, false, elevation));
      if (opt(0)) KESTRAND_TRY(d.extrusion());
      if (opt(1)) KESTRAND_TRY(d.real(38));
      return {};
    case kR12Load:
      return d.text(1);
    case kR12Block:
      KESTRAND_TRY(d.point(10, false, elevation));
      if (opt(1)) KESTRAND_TRY(d.text(1));
      if (opt(2)) KESTRAND_TRY(d.text(2));
      return {};
    case kR12Insert:
      KESTRAND_TRY(d.indexed_name(2, names.blocks, KESTRAND_TRY(c.i16())));
      KESTRAND_TRY(d.point(10, false, elevation));
      if (opt(0)) KESTRAND_TRY(d.real(41));
      if (opt(1)) KESTRAND_TRY(d.real(42));
      if (opt(2)) KESTRAND_TRY(d.angle(50));
      if (opt(3)) KESTRAND_TRY(d.real(43));
      if (opt(4)) KESTRAND_TRY(d.word(70));
      if (opt(5)) KESTRAND_TRY(d.word(71));
      if (opt(6)) KESTRAND_TRY(d.real(44));
      if (opt(7)) KESTRAND_TRY(d.real(45));
      if (opt(8)) KESTRAND_TRY(d.extrusion());
      return {};
    case kR12SeqEnd:
      // Kept in the slot as a number and not pushed as a pair, so it does not appear among the
      // record's groups.
      slot.sequence_owner = KESTRAND_TRY(c.u32());
      return {};
    case kR12Polyline:
      // A polyline stores no point of its own. The three pairs are made up, with the elevation as
      // z, and consume no bytes.
      d.push_real(10, 0.0);
      d.push_real(20, 0.0);
      d.push_real(30, elevation);
      if (opt(0)) KESTRAND_TRY(d.byte(70));
      if (opt(1)) KESTRAND_TRY(d.real(40));
      if (opt(2)) KESTRAND_TRY(d.real(41));
      if (opt(3)) KESTRAND_TRY(d.extrusion());
      for (int bit = 4; bit <= 8; ++bit) {
        // Bits 4 to 8 map to groups 71 to 75; bit 6, for example, gives 73.
        if (opt(bit)) KESTRAND_TRY(d.word(71 + (bit - 4)));
      }
      return {};
    case kR12Vertex:
      // With this bit set the vertex has no coordinates in the record, so zeros are pushed and the
      // cursor stays where it is.
      if (opt(14)) {
        d.push_real(10, 0.0);
        d.push_real(20, 0.0);
        d.push_real(30, 0.0);
      } else {
        KESTRAND_TRY(d.point(10, false, elevation));
      }
      if (opt(0)) KESTRAND_TRY(d.real(40));
      if (opt(1)) KESTRAND_TRY(d.real(41));
      if (opt(2)) KESTRAND_TRY(d.real(42));
      if (opt(3)) KESTRAND_TRY(d.byte(70));
      if (opt(4)) KESTRAND_TRY(d.angle(50));
      for (int bit = 5; bit <= 8; ++bit) {
        // Bits 5 to 8 map to groups 71 to 74.
        if (opt(bit)) KESTRAND_TRY(d.word(71 + (bit - 5)));
      }
      return {};
    case kR12Face3d:
      // Four corners, each with its own z unless the record is marked 2D, when z is 0.
      for (std::int32_t code = 10; code <= 13; ++code) KESTRAND_TRY(d.point(code, stored_z, 0.0));
      if (opt(0)) KESTRAND_TRY(d.word(70));
      return {};
    case kR12Dimension: {
      KESTRAND_TRY(d.indexed_name(2, names.blocks, KESTRAND_TRY(c.i16())));
      KESTRAND_TRY(d.point(10, true, 0.0));
      KESTRAND_TRY(d.real(11));
      KESTRAND_TRY(d.real(21));
      d.push_real(31, elevation);
      if (opt(0)) KESTRAND_TRY(d.point(12, false, elevation));
      std::uint8_t kind = 0;
      if (opt(1)) {
        kind = KESTRAND_TRY(c.u8());
        // Bit 32 is added to the stored kind, so 1 is pushed as 33. `kind` itself stays as stored
        // for the test further down.
        d.push_int(70, kind | 32);
      }
      if (opt(2)) KESTRAND_TRY(d.text(1));
      if (opt(3)) KESTRAND_TRY(d.point(13, true, 0.0));
      if (opt(4)) KESTRAND_TRY(d.point(14, true, 0.0));
      if (opt(5)) KESTRAND_TRY(d.point(15, true, 0.0));
      if (opt(6)) KESTRAND_TRY(d.point(16, false, elevation));
      if (opt(7)) KESTRAND_TRY(d.real(40));
      if (opt(8)) KESTRAND_TRY(d.angle(50));
      // The field is read just for kind 0 in the low three bits, which is also the value when no
      // kind was stored. For other kinds nothing is consumed even if bit 9 is set.
      if (opt(9) && (kind & 7) == 0) KESTRAND_TRY(d.angle(52));
      if (opt(10)) KESTRAND_TRY(d.angle(53));
      if (opt(14)) KESTRAND_TRY(d.extrusion());
      if (opt(15)) KESTRAND_TRY(d.indexed_name(3, names.dimstyles, KESTRAND_TRY(c.i16())));
      return {};
    }
    case kR12Viewport:
      KESTRAND_TRY(d.point(10, true, 0.0));
      KESTRAND_TRY(d.real(40));
      KESTRAND_TRY(d.real(41));
      KESTRAND_TRY(d.word(69));
      // Not stored in the record; the status is always 1.
      d.push_int(68, 1);
      return {};
    default:
      return {};
  }
}

// One record that is not deleted, from its framing on.
// The pairs are gathered in `scratch`, whose room serves every record, and
// then moved to a list of their own size (with room for the two pairs the
// reader may add later), so that each record holds no more than it needs.
CadResult<void> decode_r12_record(std::span<const std::uint8_t> bytes, std::size_t checksum_at,
                                  const R12TableNames& names, const R12TextDecoder& text, R12EntitySlot& slot,
                                  R12PairList& scratch) {
  // The top bit marks a deleted record and is no part of the type.
  const std::uint8_t type = bytes[0] & 0x7F;
  const std::optional<std::string_view> name = r12_entity_type_name(type);
  if (!name) return CadError::invalid_format(fmt::format("Unknown R12 entity type {}", type));
  R12EntityRecord record;
  record.type_name = std::string(*name);
  scratch.clear();
  // Takes over the storage gathered by earlier records, so the list seldom has to grow while
  // fields are pushed.
  record.pairs = std::move(scratch);
  // A JUMP has neither layer nor options: its four bytes from offset 4 are the target address. The
  // caller has checked that the record is at least 10 bytes long, so these reads stay inside it.
  if (type == kR12Jump) {
    const std::uint32_t target = std::uint32_t{bytes[4]} | (std::uint32_t{bytes[5]} << 8) |
                                 (std::uint32_t{bytes[6]} << 16) | (std::uint32_t{bytes[7]} << 24);
    record.pairs.push_back({90, std::to_string(target)});
    slot.jump_target = target;
    slot.record = std::move(record);
    return {};
  }
  const std::size_t length = bytes.size();
  if (length < 8) return r12_truncated_entity();
  // Reading starts after the 8 header bytes: type, flags, length, layer and options, the last
  // three being words. It ends at the checksum.
  R12EntityCursor c(bytes, checksum_at, 8);
  R12RecordDecoder d(c, record, names, text);
  // The layer index lies in the header, before the checksum of a record of
  // length 8; it is read from the bytes themselves.
  const auto layer = static_cast<std::int16_t>(bytes[4] | (bytes[5] << 8));
  KESTRAND_TRY(d.indexed_name(8, names.layers, layer));
  // A shorter record has its checksum where the options would be. At length 8, for example, the
  // checksum takes bytes 6 and 7.
  if (length < 10) return r12_truncated_entity();
  const auto options = static_cast<std::uint16_t>(bytes[6] | (bytes[7] << 8));
  const std::uint8_t flags = bytes[1];
  // Read here but needed again after the handle, because its bit 0x04 announces a field stored
  // further on.
  std::optional<std::uint8_t> extra;
  if ((flags & 0x40) != 0) {
    extra = KESTRAND_TRY(c.u8());
    if ((*extra & 0x01) != 0) d.push(67, "1");
    if ((*extra & 0x02) != 0) {
      const std::uint16_t size = KESTRAND_TRY(c.u16());
      KESTRAND_TRY(d.xdata(KESTRAND_TRY(c.take(size))));
    }
  }
  // The colour is a signed byte: F9 gives -7. In DXF a negative colour on a layer means off.
  if ((flags & 0x01) != 0) d.push_int(62, static_cast<std::int8_t>(KESTRAND_TRY(c.u8())));
  if ((flags & 0x02) != 0) d.push(6, KESTRAND_TRY(r12_linetype_reference(names, KESTRAND_TRY(c.i16()))));
  if ((flags & 0x08) != 0) KESTRAND_TRY(d.real(39));
  double elevation = 0.0;
  // For these four types flag 0x04 means that z is left out, while for the others it means that an
  // elevation follows. Without the distinction the first coordinate of a 2D LINE would be taken as
  // its elevation.
  const bool flat_kind = type == kR12Line || type == kR12Point || type == kR12Line3d || type == kR12Face3d;
  if ((flags & 0x04) != 0 && !flat_kind) elevation = KESTRAND_TRY(c.real());
  if ((flags & 0x20) != 0) {
    const std::uint8_t count = KESTRAND_TRY(c.u8());
    // More than 8 bytes would shift the first ones out of the 64-bit value.
    if (count > 8) return CadError::invalid_format("R12 handle exceeds 8 bytes");
    std::uint64_t handle = 0;
    // High byte first: the bytes 01 2C give "12C". A count of 0 gives "0".
    for (const std::uint8_t b : KESTRAND_TRY(c.take(count))) handle = (handle << 8) | b;
    d.push(5, r12_hex_text(handle));
  }
  if (extra && (*extra & 0x04) != 0) record.viewport_index = KESTRAND_TRY(c.u16());
  // Flag 0x80 is turned into the "entities follow" group for these two types and ignored for the
  // others.
  if ((flags & 0x80) != 0 && (type == kR12Insert || type == kR12Polyline)) d.push(66, "1");
  KESTRAND_TRY(decode_r12_entity_fields(type, d, c, names, options, flags, elevation, record, slot));
  R12PairList own;
  own.reserve(record.pairs.size() + 2);
  std::move(record.pairs.begin(), record.pairs.end(), std::back_inserter(own));
  // Hands the larger storage back for the next record. Its elements have been moved from and are
  // dropped by the clear() at the start of the next call.
  scratch = std::move(record.pairs);
  record.pairs = std::move(own);
  slot.record = std::move(record);
  return {};
}

}  // namespace

std::uint16_t r12_crc16(std::span<const std::uint8_t> bytes) { return dwg_crc16(bytes, kR12EntityCrcSeed); }

std::optional<std::string_view> r12_entity_type_name(std::uint8_t code) {
  if (code == 0 || code >= kR12EntityTypeNames.size()) return std::nullopt;
  return kR12EntityTypeNames[code];
}

}  // namespace kestrand

namespace kestrand {

// Fills one slot per record in section order, deleted ones included, so that a slot can be found
// by its offset or address. An empty section gives an empty list.
CadResult<std::vector<R12EntitySlot>> read_r12_entities(std::span<const std::uint8_t> section,
                                                        std::uint32_t section_start, const R12TableNames& names,
                                                        std::string_view code_page_name) {
  if (section.size() > 0xFFFFFFFFull) return CadError::invalid_format("R12 entity section size overflow");
  // Checked once for the whole section, so that the offsets and addresses of single records fit
  // their 32-bit fields.
  if (std::uint64_t{section_start} + section.size() > 0xFFFFFFFFull) {
    return CadError::invalid_format("R12 entity section address overflow");
  }
  // UTF-8 names leave no code page; records then use Windows-1252.
  const R12TextDecoder text{code_page_from_name(code_page_name).value_or(CodePage::windows_1252())};
  std::vector<R12EntitySlot> slots;
  R12PairList scratch;
  std::size_t offset = 0;
  while (offset < section.size()) {
    if (section.size() - offset < 4) return CadError::invalid_format("Truncated R12 entity header");
    const auto length = static_cast<std::uint16_t>(section[offset + 2] | (section[offset + 3] << 8));
    // Four header bytes and two checksum bytes are the least a record can have. The check also
    // keeps a length of 0 from holding the loop in place.
    if (length < 6) return CadError::invalid_format("Invalid R12 entity length");
    if (length > section.size() - offset) return CadError::invalid_format("R12 entity exceeds section bounds");
    const std::span<const std::uint8_t> bytes = section.subspan(offset, length);
    const std::uint8_t type = bytes[0] & 0x7F;
    // A JUMP has its checksum at the fixed offset 8, whatever its length; other records end with
    // it.
    const std::size_t checksum_at = type == kR12Jump ? 8 : length - 2u;
    if (checksum_at + 2 > length) return CadError::invalid_format("Truncated R12 JUMP record");
    const auto stored = static_cast<std::uint16_t>(bytes[checksum_at] | (bytes[checksum_at + 1] << 8));
    // The checksum covers all bytes before it, the deleted mark included, and is tested before
    // decoding and for deleted records too.
    if (r12_crc16(bytes.first(checksum_at)) != stored) {
      return CadError::invalid_format(fmt::format("R12 entity CRC mismatch at section offset {}", offset));
    }
    const std::uint64_t address = std::uint64_t{section_start} + offset;
    if (address > 0xFFFFFFFFull) return CadError::invalid_format("R12 entity address overflow");
    R12EntitySlot& slot = slots.emplace_back();
    slot.section_offset = static_cast<std::uint32_t>(offset);
    slot.file_address = static_cast<std::uint32_t>(address);
    slot.record_length = length;
    // A deleted record keeps its slot but gets no `record`. A JUMP is decoded even with the mark
    // set, so its target stays known.
    if ((bytes[0] & 0x80) == 0 || type == kR12Jump) {
      if (auto decoded = decode_r12_record(bytes, checksum_at, names, text, slot, scratch); !decoded.ok()) {
        return CadError::invalid_format(fmt::format("R12 entity type {} at file offset 0x{:x}: {}", bytes[0],
                                                    slot.file_address, decoded.error().message()));
      }
      // Each successful path of decode_r12_record has filled slot.record, so it can be used
      // without a test.
      slot.record->file_address = slot.file_address;
    }
    // Moves on to the bytes that follow, also after a JUMP: its target is reported to the caller
    // and not followed here.
    offset += length;
  }
  return slots;
}

// A linear search in pair order. The pointer refers into `pairs` and must not be used after that
// list changes.
const std::string* r12_group_text(const R12PairList& pairs, std::int32_t code) {
  for (const R12Pair& pair : pairs) {
    if (pair.code == code) return &pair.value;
  }
  return nullptr;
}

std::int32_t group_value_int(const R12PairList& pairs, std::int32_t code, std::int32_t fallback) {
  const std::string* text = r12_group_text(pairs, code);
  if (text == nullptr) return fallback;
  // DXF texts often pad integers with leading blanks, so the value is trimmed before it is parsed.
  return vorn::parse_int32(vorn::trim_ascii_space(*text)).value_or(fallback);
}

double group_value_real(const R12PairList& pairs, std::int32_t code, double fallback) {
  const std::string* text = r12_group_text(pairs, code);
  if (text == nullptr) return fallback;
  return vorn::parse_real(vorn::trim_ascii_space(*text)).value_or(fallback);
}

}  // namespace kestrand
