/*
 * Encodes entities held as DXF group pairs into binary AC1009 records, laid end to end. The
 * section loop tracks the address of each record and a stack of open sequences, so that a closing
 * record can name the one that opened it. For a single record the option word is derived from the
 * groups first, then come the extended data, the common part, the type fields, the length and the
 * CRC. Optional fields carry no tag of their own, so the code that sets the option bits and the
 * code that writes the fields must agree on meaning and order.
 */
#include "io/dwg/r12/writer_entities.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>

#include "core/code_page.h"
#include "io/dwg/r12/table_sections.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// Type codes as stored in the first byte of a record; 5 and 13 have no constant here. The largest
// one also bounds the search in r12_type_code_of, so a higher code would need that bound moved
// with it.
constexpr std::uint8_t kW12Line = 1, kW12Point = 2, kW12Circle = 3, kW12Shape = 4, kW12EndRep = 6, kW12Text = 7,
                       kW12Arc = 8, kW12Trace = 9, kW12Load = 10, kW12Solid = 11, kW12Block = 12, kW12Insert = 14,
                       kW12AttDef = 15, kW12Attrib = 16, kW12SeqEnd = 17, kW12Jump = 18, kW12Polyline = 19,
                       kW12Vertex = 20, kW12Line3d = 21, kW12Face3d = 22, kW12Dimension = 23, kW12Viewport = 24;

// MINSERT shares code 14 with INSERT and is matched before the search by name; its counts in
// groups 70 and 71 are optional fields of the same record. An unknown name gives no code, which
// encode_r12_entity reports as an error.
std::optional<std::uint8_t> r12_type_code_of(std::string_view name) {
  if (name == "MINSERT") return kW12Insert;
  for (std::uint8_t code = 1; code <= kW12Viewport; ++code) {
    if (r12_entity_type_name(code) == name) return code;
  }
  return std::nullopt;
}

std::optional<double> w12_real_of(std::string_view text) {
  return vorn::parse_real(vorn::trim_ascii_space(text), vorn::RealSyntax{.words = true});
}

// Group values of one record, read by the rules of the entity writer.
class R12Groups {
 public:
  explicit R12Groups(const R12PairList& pairs) : pairs_(pairs) {}

  const std::string* find(std::int32_t code) const { return r12_group_text(pairs_, code); }
  bool present(std::int32_t code) const { return find(code) != nullptr; }
  std::string_view text(std::int32_t code) const {
    const std::string* t = find(code);
    return t == nullptr ? std::string_view() : std::string_view(*t);
  }
  std::optional<double> real(std::int32_t code) const {
    const std::string* t = find(code);
    return t == nullptr ? std::nullopt : w12_real_of(*t);
  }
  // The value parses and differs from the default (not-a-number differs).
  bool set(std::int32_t code, double fallback) const {
    // An absent group or a text that does not parse counts as not set, so its option bit stays
    // clear and the field is left out. With a default of 1.0, "1" gives false, "2" gives true and
    // "abc" gives false.
    const auto v = real(code);
    return v && (std::isnan(*v) || *v != fallback);
  }
  std::int32_t integer(std::int32_t code, std::int32_t fallback) const {
    return group_value_int(pairs_, code, fallback);
  }
  // Some group of the code has a non-empty text.
  bool any_text(std::int32_t code) const {
    for (const R12Pair& pair : pairs_) {
      if (pair.code == code && !pair.value.empty()) return true;
    }
    return false;
  }

 private:
  // Held by reference, so the pair list must outlive this object.
  const R12PairList& pairs_;
};

void w12_u8(R12RecordBuffer& out, std::uint8_t v) { out.bytes.push_back(v); }
// Low byte first: 0x1234 is stored as 34 12. The wider integers are built from this function and
// share its order; handles are the exception and are written high byte first by their own loops.
void w12_u16(R12RecordBuffer& out, std::uint16_t v) {
  out.bytes.push_back(static_cast<std::uint8_t>(v));
  out.bytes.push_back(static_cast<std::uint8_t>(v >> 8));
}
void w12_i16(R12RecordBuffer& out, std::int16_t v) { w12_u16(out, static_cast<std::uint16_t>(v)); }
void w12_u32(R12RecordBuffer& out, std::uint32_t v) {
  w12_u16(out, static_cast<std::uint16_t>(v));
  w12_u16(out, static_cast<std::uint16_t>(v >> 16));
}
// The IEEE 754 bits, low byte first, whatever the byte order of the host: 1.0 becomes 00 00 00 00
// 00 00 F0 3F.
void w12_f64(R12RecordBuffer& out, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// The writer of one record's type fields.
class R12FieldWriter {
 public:
  R12FieldWriter(const R12Groups& g, R12RecordBuffer& out, const R12PairList& pairs, const R12TableNames& names)
      : g_(g), out_(out), pairs_(pairs), names_(names) {}

  // The fallback also replaces a text that does not parse; no error is raised for it.
  void real(std::int32_t code, double fallback = 0.0) { w12_f64(out_, g_.real(code).value_or(fallback)); }
  void angle(std::int32_t code) { r12_group_real(out_, pairs_, code); }
  void point(std::int32_t code, bool with_z) { r12_group_real_or(out_, pairs_, code, with_z); }
  void extrusion() { r12_group_real_or(out_, pairs_, 210, true); }
  void byte(std::int32_t code, std::int32_t fallback = 0) {
    w12_u8(out_, static_cast<std::uint8_t>(g_.integer(code, fallback)));
  }
  // Keeps the low 16 bits, so a negative value is stored in two's complement: -3 becomes 0xFFFD.
  // The byte version does the same with eight bits.
  void word(std::int32_t code, std::int32_t fallback = 0) {
    w12_u16(out_, static_cast<std::uint16_t>(g_.integer(code, fallback)));
  }
  CadResult<void> text(std::int32_t code) { return r12_write_string(out_, g_.text(code)); }
  // Writes the position of the named table entry as two bytes; an absent or empty name gives
  // position 0, while a name not in the list is an error.
  CadResult<void> index(const std::vector<std::string>& list, std::int32_t code) {
    w12_i16(out_, KESTRAND_TRY(r12_table_index_of(names_, list, g_.text(code))));
    return {};
  }
  CadResult<void> byte_index(const std::vector<std::string>& list, std::int32_t code) {
    const std::int16_t position = KESTRAND_TRY(r12_table_index_of(names_, list, g_.text(code)));
    return r12_write_table_index(out_, static_cast<std::uint16_t>(position));
  }
  const R12TableNames& names() const { return names_; }
  R12RecordBuffer& out() { return out_; }

 private:
  const R12Groups& g_;
  R12RecordBuffer& out_;
  const R12PairList& pairs_;
  const R12TableNames& names_;
};

// True when the direction differs from the default (0, 0, 1). A missing component counts as its
// default, so a lone group 230 of -1 is enough to have the extrusion stored.
bool r12_has_extrusion(const R12Groups& g) {
  return g.set(210, 0.0) || g.set(220, 0.0) || g.set(230, 1.0);
}

// One bit layout serves three types: TEXT uses it as it stands, ATTDEF and ATTRIB one bit higher,
// with bit 0 left clear. A text with rotation 45 and group 72 of 1 gets bits 0 and 5, 0x21; the
// same groups on an attribute give 0x42. r12_text_fields applies the same shift when it tests the
// bits, so the two must change together.
std::uint16_t r12_text_options(const R12Groups& g, int s, bool extrusion, std::int32_t vertical_code) {
  std::uint32_t o = 0;
  const auto bit = [&o, s](int b, bool on) {
    if (on) o |= 1u << (b + s);
  };
  bit(0, g.set(50, 0.0));
  bit(1, g.set(41, 1.0));
  bit(2, g.set(51, 0.0));
  // The style is stored only when it is named and is not STANDARD in any letter case.
  bit(3, g.any_text(7) && !vorn::equals_ignoring_ascii_case(g.text(7), "STANDARD"));
  bit(4, g.set(71, 0.0));
  bit(5, g.set(72, 0.0));
  bit(6, g.present(11));
  bit(7, extrusion);
  bit(8, g.set(vertical_code, 0.0));
  return static_cast<std::uint16_t>(o);
}

// Chooses which optional fields the record will hold. Each bit set here makes
// encode_r12_entity_fields write the matching field, so a test changed on one side only would
// shift every byte after it. An INSERT with x scale 2 and rotation 90 gets bits 0 and 2, the word
// 5; scales of 1 are left out as defaults.
std::uint16_t r12_option_word(std::uint8_t type, const R12Groups& g, const R12EntityRecord& record) {
  const bool extrusion = r12_has_extrusion(g);
  std::uint32_t o = 0;
  const auto bit = [&o](int b, bool on) {
    if (on) o |= 1u << b;
  };
  switch (type) {
    case kW12Line: case kW12Line3d: case kW12Circle: case kW12Arc: case kW12Trace: case kW12Solid:
      bit(0, extrusion);
      break;
    case kW12Point:
      bit(0, extrusion);
      bit(1, g.set(50, 0.0));
      break;
    case kW12Shape:
      bit(0, g.set(50, 0.0));
      bit(1, (record.style_index && *record.style_index != 0) || g.any_text(7));
      bit(2, g.set(41, 1.0));
      bit(3, g.set(51, 0.0));
      break;
    case kW12Text: return r12_text_options(g, 0, extrusion, 73);
    case kW12AttDef: case kW12Attrib: return r12_text_options(g, 1, extrusion, 74);
    case kW12Block:
      bit(1, !g.text(1).empty());
      bit(2, !g.text(2).empty());
      break;
    case kW12Insert:
      bit(0, g.set(41, 1.0));
      bit(1, g.set(42, 1.0));
      bit(2, g.set(50, 0.0));
      bit(3, g.set(43, 1.0));
      bit(4, g.set(70, 1.0));
      bit(5, g.set(71, 1.0));
      bit(6, g.set(44, 0.0));
      bit(7, g.set(45, 0.0));
      bit(8, extrusion);
      break;
    case kW12Polyline:
      bit(0, g.integer(70, 0) != 0);
      bit(1, g.set(40, 0.0));
      bit(2, g.set(41, 0.0));
      bit(3, extrusion);
      // Bits 4 to 8 stand for groups 71 to 75 and are set for non-zero values: a mesh with 71 of 4
      // and 72 of 3 gets 0x30 from this loop.
      for (int b = 4; b <= 8; ++b) bit(b, g.integer(71 + (b - 4), 0) != 0);
      break;
    case kW12Vertex: {
      bit(0, g.set(40, 0.0));
      bit(1, g.set(41, 0.0));
      bit(2, g.set(42, 0.0));
      bit(3, g.set(70, 0.0));
      bit(4, g.set(50, 0.0));
      // Groups 71 to 74 are tested for presence and not for a value, so an explicit 0 is stored
      // too, unlike in the polyline case.
      for (int b = 5; b <= 8; ++b) bit(b, g.present(71 + (b - 5)));
      const std::int32_t flags = g.integer(70, 0);
      // This bit works in reverse: it tells that the position is left out. Flags of 128 set it,
      // while 192, which also holds 64, leaves it clear and the position is written.
      bit(14, (flags & 128) != 0 && (flags & 64) == 0);
      break;
    }
    case kW12Face3d:
      bit(0, g.integer(70, 0) != 0);
      break;
    case kW12Dimension:
      bit(0, g.present(12));
      // Set for every dimension, since the kind byte is always stored.
      bit(1, true);
      bit(2, g.present(1));
      for (int b = 3; b <= 6; ++b) bit(b, g.present(13 + (b - 3)));
      bit(7, g.set(40, 0.0));
      bit(8, g.present(50));
      bit(9, g.present(52));
      bit(10, g.present(53));
      bit(14, extrusion);
      bit(15, g.any_text(3));
      break;
    default:
      break;
  }
  return static_cast<std::uint16_t>(o);
}

// A signed decimal within [low, high], with an optional sign.
std::optional<std::int64_t> w12_decimal(std::string_view text, std::int64_t low, std::int64_t high) {
  const auto value = vorn::parse_int64(vorn::trim_ascii_space(text));
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

// Writes the three components of the point that begins at index `at`. Their codes lie ten apart,
// so 1011 is completed from 1021 and 1031. A component that is not found becomes 0.0, but one that
// is present and does not parse is an error.
CadResult<void> r12_xdata_point(const R12PairList& pairs, std::size_t at, std::vector<std::uint8_t>& out) {
  const std::int32_t code = pairs[at].code;
  const auto component = [&](std::int32_t wanted) -> CadResult<double> {
    const std::string* text = nullptr;
    if (wanted == code) {
      text = &pairs[at].value;
    } else {
      // The search stops at the next 1001, where the data of another application begins.
      for (std::size_t k = at + 1; k < pairs.size() && pairs[k].code != 1001; ++k) {
        if (pairs[k].code == wanted) {
          text = &pairs[k].value;
          break;
        }
      }
    }
    if (text == nullptr) return 0.0;
    const auto v = w12_real_of(*text);
    if (!v) return CadError::invalid_format("Invalid R12 XDATA point");
    return *v;
  };
  // The components are gathered in a local buffer, so `out` is unchanged if one of them fails. The
  // code page has no effect here because only reals are written.
  R12RecordBuffer sink{{}, CodePage::windows_1252()};
  for (const std::int32_t wanted : {code, code + 10, code + 20}) w12_f64(sink, KESTRAND_TRY(component(wanted)));
  out.insert(out.end(), sink.bytes.begin(), sink.bytes.end());
  return {};
}

// Encodes the extended data in pair order, each item led by a byte that equals its group code less
// 1000. Ordinary groups are passed over, so the full pair list of the entity can be given; a
// result without bytes means that the entity has no extended data.
CadResult<std::vector<std::uint8_t>> r12_encode_xdata(const R12PairList& pairs, const R12TableNames& names,
                                                      CodePage code_page) {
  R12RecordBuffer out{{}, code_page};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const R12Pair& pair = pairs[i];
    const std::int32_t code = pair.code;
    // Codes 1020 to 1033 are the y and z parts of points and are skipped here because
    // r12_xdata_point fetches them when it meets the x part.
    if (code < 1000 || (code >= 1020 && code <= 1033)) continue;
    if (code > 1255) return CadError::invalid_format("Unsupported R12 XDATA code");
    switch (code) {
      case 1000: {
        const std::vector<std::uint8_t> bytes = encode_code_page_text(pair.value, code_page);
        // The limit applies to the encoded bytes, not to the source text, because the count has to
        // fit the single length byte that follows.
        if (bytes.size() > 255) return CadError::invalid_format("R12 XDATA string exceeds 255 bytes");
        w12_u8(out, 0);
        w12_u8(out, static_cast<std::uint8_t>(bytes.size()));
        out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
        break;
      }
      case 1001:
        w12_u8(out, 1);
        w12_i16(out, KESTRAND_TRY(r12_table_index_of(names, names.appids, pair.value)));
        break;
      case 1002:
        w12_u8(out, 2);
        // Only a closing brace gives 1; any other text is stored as 0.
        w12_u8(out, pair.value == "}" ? 1 : 0);
        break;
      case 1003:
        w12_u8(out, 3);
        w12_i16(out, KESTRAND_TRY(r12_table_index_of(names, names.layers, pair.value)));
        break;
      case 1004: {
        // Checked here because decode_r12_binary_hex ignores a single character left at the end.
        // The text "0AFF" is stored as 04 02 0A FF.
        if (pair.value.size() % 2 != 0) return CadError::invalid_format("Invalid R12 binary hex string");
        const std::vector<std::uint8_t> bytes = KESTRAND_TRY(decode_r12_binary_hex(pair.value));
        if (bytes.size() > 255) return CadError::invalid_format("R12 XDATA binary chunk exceeds 255 bytes");
        w12_u8(out, 4);
        w12_u8(out, static_cast<std::uint8_t>(bytes.size()));
        out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
        break;
      }
      case 1005: {
        const auto handle = r12_parse_handle_text(pair.value);
        if (!handle) return CadError::invalid_format("Invalid R12 XDATA handle");
        w12_u8(out, 5);
        // Always eight bytes, high byte first, unlike the handle in the common part, which drops
        // its leading zero bytes. The handle 1F gives seven zero bytes and then 1F.
        for (int k = 7; k >= 0; --k) w12_u8(out, static_cast<std::uint8_t>(*handle >> (8 * k)));
        break;
      }
      case 1010: case 1011: case 1012: case 1013:
        w12_u8(out, static_cast<std::uint8_t>(code - 1000));
        KESTRAND_TRY(r12_xdata_point(pairs, i, out.bytes));
        break;
      case 1040: case 1041: case 1042: {
        const auto v = w12_real_of(pair.value);
        if (!v) return CadError::invalid_format("Invalid R12 XDATA real");
        w12_u8(out, static_cast<std::uint8_t>(code - 1000));
        w12_f64(out, *v);
        break;
      }
      case 1070: {
        // The range is checked before the value is narrowed, so 40000 is refused instead of
        // wrapping. A value of -1 is stored as 46 FF FF.
        const auto v = w12_decimal(pair.value, -32768, 32767);
        if (!v) return CadError::invalid_format("Invalid R12 XDATA short " + pair.value);
        w12_u8(out, 70);
        w12_i16(out, static_cast<std::int16_t>(*v));
        break;
      }
      case 1071: {
        const auto v = w12_decimal(pair.value, INT32_MIN, INT32_MAX);
        if (!v) return CadError::invalid_format("Invalid R12 XDATA long");
        w12_u8(out, 71);
        w12_u32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(*v)));
        break;
      }
      default:
        return CadError::invalid_format(fmt::format("Unsupported R12 XDATA code {}", code));
    }
  }
  // The move is needed because a member of a local is not moved implicitly on return; without it
  // the bytes would be copied.
  return std::move(out.bytes);
}

// Group 70 takes precedence, then group 2 read as a number, then 0. A number outside 0 to 255 is
// an error and is not cut to a byte.
CadResult<std::uint8_t> r12_shape_number(const R12Groups& g) {
  const std::int32_t number = g.integer(70, g.integer(2, 0));
  if (number < 0 || number > 255) return CadError::invalid_format("R12 shape number exceeds byte range");
  return static_cast<std::uint8_t>(number);
}

// The insertion point, height and strings are always written; the rest depends on the option word.
// ATTDEF has one string more than ATTRIB, group 3, placed between groups 1 and 2, and both follow
// the strings with the flag byte of group 70.
CadResult<void> r12_text_fields(std::uint8_t type, const R12EntityRecord& record, R12FieldWriter& w,
                                std::uint16_t options) {
  const int s = type == kW12Text ? 0 : 1;
  const auto opt = [options, s](int b) { return (options & (1u << (b + s))) != 0; };
  w.point(10, false);
  w.real(40, 1.0);
  KESTRAND_TRY(w.text(1));
  if (type == kW12AttDef) KESTRAND_TRY(w.text(3));
  if (type != kW12Text) {
    KESTRAND_TRY(w.text(2));
    w.byte(70);
  }
  if (opt(0)) w.angle(50);
  if (opt(1)) w.real(41);
  if (opt(2)) w.angle(51);
  if (opt(3)) KESTRAND_TRY(w.byte_index(w.names().styles, 7));
  if (opt(4)) w.byte(71);
  if (opt(5)) w.byte(72);
  if (opt(6)) w.point(11, false);
  if (opt(7)) w.extrusion();
  if (opt(8)) w.byte(type == kW12Text ? 73 : 74);
  (void)record;
  return {};
}

CadResult<void> r12_dimension_fields(const R12Groups& g, R12FieldWriter& w, std::uint16_t options) {
  const auto opt = [options](int b) { return (options & (1u << b)) != 0; };
  KESTRAND_TRY(w.index(w.names().blocks, 2));
  w.point(10, true);
  w.real(11);
  w.real(21);
  if (opt(0)) w.point(12, false);
  // The value 32 is removed from group 70 before it is stored, so 33 becomes kind 1 and 160
  // becomes 128.
  const auto kind = static_cast<std::uint8_t>(g.integer(70, 0) & ~32);
  if (opt(1)) w12_u8(w.out(), kind);
  if (opt(2)) KESTRAND_TRY(w.text(1));
  if (opt(3)) w.point(13, true);
  if (opt(4)) w.point(14, true);
  if (opt(5)) w.point(15, true);
  if (opt(6)) w.point(16, false);
  if (opt(7)) w.real(40);
  if (opt(8)) w.angle(50);
  if (opt(9) && (kind & 7) == 0) w.angle(52);
  if (opt(10)) w.angle(53);
  if (opt(14)) w.extrusion();
  if (opt(15)) KESTRAND_TRY(w.index(w.names().dimstyles, 3));
  return {};
}

}  // namespace

CadResult<std::vector<std::uint8_t>> decode_r12_binary_hex(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  // Comparing k + 1 with the size keeps both characters of a pair in range and lets an empty text
  // give an empty result; subtracting from the unsigned size would wrap there.
  for (std::size_t k = 0; k + 1 < text.size(); k += 2) {
    // Two hexadecimal digits, or a plus sign and one digit.
    const int high = text[k] == '+' ? 0 : vorn::hex_digit_value(text[k]);
    const int low = vorn::hex_digit_value(text[k + 1]);
    if (high < 0 || low < 0) return CadError::invalid_format("Invalid R12 binary hex string");
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

std::optional<std::uint64_t> r12_parse_handle_text(std::string_view text) {
  text = vorn::trim_ascii_space(text);
  if (text.empty() || text.front() == '-') return std::nullopt;
  return vorn::parse_hex_uint64(text);
}

CadResult<std::int16_t> r12_table_index_of(const R12TableNames& names, const std::vector<std::string>& list,
                                           std::string_view name) {
  // An entity without a layer group therefore goes to layer position 0, while a layer name that
  // the table lacks fails below.
  if (name.empty()) return std::int16_t{0};
  const std::optional<std::size_t> found = names.first_position(list, name);
  if (!found) return CadError::invalid_format("R12 entity references missing table entry " + std::string(name));
  // Positions are stored as signed 16-bit values, so 32768 would turn negative in the cast.
  if (*found >= 32768) return CadError::invalid_format("R12 table index exceeds 32767");
  return static_cast<std::int16_t>(*found);
}

// Appends the type fields to `output`. The option word must be the one derived from this same
// record, since it decides which groups are read. On an error `output` may already hold some of
// the fields, so the caller has to discard it.
CadResult<void> encode_r12_entity_fields(const R12EntityRecord& record, R12RecordBuffer& output,
                                         std::uint16_t options, const R12TableNames& names,
                                         std::uint32_t sequence_owner) {
  // An unknown name becomes type 0, which matches no case and writes nothing; encode_r12_entity
  // has already refused such names before it calls this.
  const std::uint8_t type = r12_type_code_of(record.type_name).value_or(0);
  const R12Groups g(record.pairs);
  R12FieldWriter w(g, output, record.pairs, names);
  const auto opt = [options](int b) { return (options & (1u << b)) != 0; };
  switch (type) {
    case kW12Line:
    case kW12Line3d:
      w.point(10, true);
      w.point(11, true);
      if (opt(0)) w.extrusion();
      return {};
    case kW12Point:
      w.point(10, true);
      if (opt(0)) w.extrusion();
      if (opt(1)) w.angle(50);
      return {};
    case kW12Circle:
    case kW12Arc:
      w.point(10, false);
      w.real(40);
      if (type == kW12Arc) {
        w.angle(50);
        w.angle(51);
      }
      if (opt(0)) w.extrusion();
      return {};
    case kW12Shape: {
      w.point(10, false);
      w.real(40, 1.0);
      w12_u8(output, KESTRAND_TRY(r12_shape_number(g)));
      if (opt(0)) w.angle(50);
      if (opt(1)) {
        // A position already set on the record wins over the style name in group 7, which is
        // looked up only without it.
        if (record.style_index) {
          w12_u8(output, *record.style_index);
        } else {
          KESTRAND_TRY(w.byte_index(names.styles, 7));
        }
      }
      if (opt(2)) w.real(41, 1.0);
      if (opt(3)) w.angle(51);
      return {};
    }
    case kW12EndRep:
      w.word(70);
      w.word(71);
      w.real(40);
      w.real(41);
      return {};
    case kW12Text:
    case kW12AttDef:
    case kW12Attrib:
      return r12_text_fields(type, record, w, options);
    case kW12Trace:
    case kW12Solid:
      // Four corners, groups 10 to 13, without z; the height they share is the elevation in the
      // common part.
      for (std::int32_t code = 10; code <= 13; ++code) w.point(code, false);
      if (opt(0)) w.extrusion();
      return {};
    case kW12Load:
      return w.text(1);
    case kW12Block:
      w.point(10, false);
      if (opt(1)) KESTRAND_TRY(w.text(1));
      if (opt(2)) KESTRAND_TRY(w.text(2));
      return {};
    case kW12Insert:
      KESTRAND_TRY(w.index(names.blocks, 2));
      w.point(10, false);
      if (opt(0)) w.real(41, 1.0);
      if (opt(1)) w.real(42, 1.0);
      if (opt(2)) w.angle(50);
      if (opt(3)) w.real(43, 1.0);
      if (opt(4)) w.word(70, 1);
      if (opt(5)) w.word(71, 1);
      if (opt(6)) w.real(44);
      if (opt(7)) w.real(45);
      if (opt(8)) w.extrusion();
      return {};
    case kW12SeqEnd:
      // The address of the record that opened the sequence, or 0 if none was open.
      w12_u32(output, sequence_owner);
      return {};
    case kW12Polyline:
      if (opt(0)) w.byte(70);
      if (opt(1)) w.real(40);
      if (opt(2)) w.real(41);
      if (opt(3)) w.extrusion();
      for (int b = 4; b <= 8; ++b) {
        if (opt(b)) w.word(71 + (b - 4));
      }
      return {};
    case kW12Vertex:
      if (!opt(14)) w.point(10, false);
      if (opt(0)) w.real(40);
      if (opt(1)) w.real(41);
      if (opt(2)) w.real(42);
      if (opt(3)) w.byte(70);
      if (opt(4)) w.angle(50);
      for (int b = 5; b <= 8; ++b) {
        if (opt(b)) w.word(71 + (b - 5));
      }
      return {};
    case kW12Face3d:
      for (std::int32_t code = 10; code <= 13; ++code) w.point(code, true);
      if (opt(0)) w.word(70);
      return {};
    case kW12Dimension:
      return r12_dimension_fields(g, w, options);
    case kW12Viewport:
      w.point(10, true);
      w.real(40);
      w.real(41);
      w.word(69);
      return {};
    default:
      return {};
  }
}

// Builds one complete record: type, flags, length, layer, option word, the common fields announced
// by the flags, the type fields and the CRC. Extended data is encoded ahead of the header because
// the flags depend on whether there is any. An unknown code page name falls back to Windows-1252.
CadResult<std::vector<std::uint8_t>> encode_r12_entity(const R12EntityRecord& record, const R12TableNames& names,
                                                       std::uint32_t sequence_owner, std::string_view code_page_name) {
  const std::optional<std::uint8_t> type = r12_type_code_of(record.type_name);
  if (!type) return CadError::unsupported_version(record.type_name + " is unavailable in R12 DWG");
  const CodePage code_page = code_page_from_name(code_page_name).value_or(CodePage::windows_1252());
  const R12Groups g(record.pairs);
  const std::uint16_t options = r12_option_word(*type, g, record);
  const std::vector<std::uint8_t> xdata = KESTRAND_TRY(r12_encode_xdata(record.pairs, names, code_page));

  // Despite its name, this marks types whose points are written with their own z. Their group 30
  // must not be stored a second time as an elevation.
  const bool flat = *type == kW12Line || *type == kW12Point || *type == kW12Line3d || *type == kW12Face3d;
  const std::int32_t colour = g.integer(62, 256);
  const std::string_view linetype = g.text(6);
  // Group 30 is preferred, then 38, then 0. An insert with z of 5 writes x and y among its type
  // fields and carries the 5 here.
  const double elevation = g.real(30).value_or(g.real(38).value_or(0.0));
  const std::optional<std::uint64_t> handle = r12_parse_handle_text(g.text(5));
  const bool in_paper = g.integer(67, 0) != 0;
  std::uint8_t flags = 0;
  // 256 stands for BYLAYER, which is also the default for a missing group, so it is expressed by a
  // clear flag and takes no byte.
  if (colour != 256) flags |= 0x01;
  if (g.present(6) && !linetype.empty() && !vorn::equals_ignoring_ascii_case(linetype, "BYLAYER")) flags |= 0x02;
  if (!flat && elevation != 0.0) flags |= 0x04;
  const std::optional<double> thickness = g.real(39);
  if (thickness && *thickness != 0.0) flags |= 0x08;
  if (handle && *handle != 0) flags |= 0x20;
  // Announces the extra byte that follows the option word and tells which of paper space, extended
  // data and viewport index apply.
  if (in_paper || !xdata.empty() || record.viewport_index) flags |= 0x40;
  if (*type == kW12Polyline || g.integer(66, 0) != 0) flags |= 0x80;

  R12RecordBuffer out{{}, code_page};
  out.bytes.reserve(64 + xdata.size());
  w12_u8(out, *type);
  w12_u8(out, flags);
  // Holds the place of the length, which is known only once the record is complete.
  w12_u16(out, 0);
  if (*type == kW12Jump) {
    const std::string_view target = vorn::trim_ascii_space(g.text(90));
    std::uint32_t value = 0;
    // The target is tried as an unsigned number first, then as a signed one, so 4294967295 and -1
    // both give 0xFFFFFFFF. A text that is neither gives 0.
    if (const auto u = vorn::parse_uint64(target); u && *u <= 0xFFFFFFFFull) {
      value = static_cast<std::uint32_t>(*u);
    } else if (const auto s = vorn::parse_int32(target)) {
      value = static_cast<std::uint32_t>(*s);
    }
    w12_u32(out, value);
  } else {
    w12_i16(out, KESTRAND_TRY(r12_table_index_of(names, names.layers, g.text(8))));
    w12_u16(out, options);
    if ((flags & 0x40) != 0) {
      std::uint8_t extra = 0;
      if (in_paper) extra |= 0x01;
      if (!xdata.empty()) extra |= 0x02;
      if (record.viewport_index) extra |= 0x04;
      w12_u8(out, extra);
      if (!xdata.empty()) {
        if (xdata.size() > 65535) return CadError::invalid_format("R12 EED exceeds 65535 bytes");
        w12_u16(out, static_cast<std::uint16_t>(xdata.size()));
        out.bytes.insert(out.bytes.end(), xdata.begin(), xdata.end());
      }
    }
    if ((flags & 0x01) != 0) w12_u8(out, static_cast<std::uint8_t>(colour));
    if ((flags & 0x02) != 0) w12_i16(out, KESTRAND_TRY(resolve_r12_linetype(names, linetype)));
    if ((flags & 0x08) != 0) w12_f64(out, *thickness);
    if ((flags & 0x04) != 0) w12_f64(out, elevation);
    if ((flags & 0x20) != 0) {
      // The fewest bytes that hold the handle: 0x1F4 has 9 significant bits, so the count is 2 and
      // the bytes are 02 01 F4. Flag 0x20 is raised only for a non-zero handle, so the count is at
      // least 1.
      const int count = (64 - std::countl_zero(*handle) + 7) / 8;
      w12_u8(out, static_cast<std::uint8_t>(count));
      for (int k = count - 1; k >= 0; --k) w12_u8(out, static_cast<std::uint8_t>(*handle >> (8 * k)));
    }
    // Announced in the extra byte but stored only here, after the handle.
    if (record.viewport_index) w12_u16(out, *record.viewport_index);
    KESTRAND_TRY(encode_r12_entity_fields(record, out, options, names, sequence_owner));
  }
  // The length counts the two CRC bytes still to come, so 65533 bytes is the most that fits: 65533
  // + 2 = 65535.
  if (out.bytes.size() > 65533) return CadError::invalid_format("R12 entity exceeds 65535 bytes");
  const auto length = static_cast<std::uint16_t>(out.bytes.size() + 2);
  out.bytes[2] = static_cast<std::uint8_t>(length);
  out.bytes[3] = static_cast<std::uint8_t>(length >> 8);
  // Computed after the length is filled in, since the CRC covers those bytes too. It does not
  // cover itself.
  const std::uint16_t crc = r12_crc16(out.bytes);
  w12_u16(out, crc);
  return std::move(out.bytes);
}

// Encodes the records in list order, which must keep each SEQEND after the record it closes. An
// empty list gives an empty section.
CadResult<std::vector<std::uint8_t>> write_r12_entities(const std::vector<R12EntityRecord>& records,
                                                        const R12TableNames& names, std::uint32_t section_start,
                                                        std::string_view code_page_name) {
  std::vector<std::uint8_t> section;
  section.reserve(records.size() * 64);
  std::vector<std::uint32_t> owners;
  for (const R12EntityRecord& record : records) {
    // Added in 64 bits so that an address beyond 32 bits is noticed instead of wrapping. With a
    // section start of 1000 and 50 bytes written so far, the next record lies at 1050.
    const std::uint64_t address = std::uint64_t{section_start} + section.size();
    if (address > 0xFFFFFFFFull) return CadError::invalid_format("R12 entity address overflow");
    std::uint32_t owner = 0;
    // A POLYLINE always opens a sequence, an insert only when group 66 announces attributes. An
    // insert without them has no SEQEND and would leave a wrong owner on the stack.
    const bool opens = record.type_name == "POLYLINE" ||
                       ((record.type_name == "INSERT" || record.type_name == "MINSERT") &&
                        group_value_int(record.pairs, 66, 0) != 0);
    if (opens) {
      owners.push_back(static_cast<std::uint32_t>(address));
    } else if (record.type_name == "SEQEND" && !owners.empty()) {
      // The latest opened sequence is closed first. A POLYLINE at 1050 pushes 1050, its vertices
      // leave the stack alone, and its SEQEND takes 1050 as owner.
      owner = owners.back();
      owners.pop_back();
    }
    const std::vector<std::uint8_t> bytes = KESTRAND_TRY(encode_r12_entity(record, names, owner, code_page_name));
    section.insert(section.end(), bytes.begin(), bytes.end());
  }
  return section;
}

}  // namespace kestrand
