/*
 * Turns property-set streams into typed values and back. parse_property_set checks the header and
 * tables, cuts each section into one slice per property by offset, and hands the slice to
 * parse_property_dictionary for id 0 or to parse_property_value for the rest. Code-page strings
 * are decoded twice: provisionally while parsing, then again by decode_property_strings once the
 * section's own code page is known. A value of an unknown type, or one too short for its type, is
 * kept as raw bytes with its type number. write_property_set goes the other way and builds the
 * section bodies first, because the offsets in its table depend on their sizes.
 */
#include "support/property_set.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/code_page.h"
#include "core/utf16le_text.h"
#include "support/vba_project.h"
#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

// Property sets add code page 1200 (UTF-16LE) to the VBA code-page table.
constexpr std::uint16_t kUtf16CodePage = 1200;

// Code page 1200 has to be routed apart from the VBA table. No terminator is added in this
// function; value_bytes appends one itself, a single byte for code-page strings and two for
// UTF-16.
std::vector<std::uint8_t> encode_property_text(std::string_view text, std::uint16_t code_page) {
  if (code_page == kUtf16CodePage) return encode_code_page_text(text, CodePage::of(TextEncoding::Utf16Le));
  return encode_vba_text(text, code_page);
}

// Bounds the counts read from a stream. Vectors and dictionaries cut their count down to it, while
// a section that declares more properties makes the whole parse fail.
constexpr std::uint64_t kMaxCount = 1000000;

// Reads n little-endian bytes by starting at the highest one: 34 12 with n = 2 gives 0x1234.
// Callers must have checked that at + n lies inside the span, and n may be at most 8.
std::uint64_t le(std::span<const std::uint8_t> b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// Appends the low n bytes, lowest first, and drops the bits above them. A negative integer cast to
// 64 bits therefore comes out in two's complement: -2 with n = 2 gives FE FF.
void put(std::vector<std::uint8_t>& out, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Aligns the size counted from base, so 5 bytes get three zeros and 8 bytes get none.
void pad4(std::vector<std::uint8_t>& out, std::size_t base = 0) {
  while ((out.size() - base) % 4 != 0) out.push_back(0);
}

// Keeps the type number beside the bytes so that value_type and value_bytes can give both back
// unchanged.
PropertyValue raw_value(std::uint32_t type, std::span<const std::uint8_t> bytes) {
  PropertyValue value;
  value.kind = PropertyValue::Kind::Raw;
  value.raw.type = type;
  value.raw.bytes = split_into_chunks(bytes);
  return value;
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
std::uint64_t round4(std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; }

}  // namespace

// The property-set text decoder, an overload beside the codec-wide decoder of
// a CodePage: VBA text decoding with code page 1200 as UTF-16LE.
std::string decode_code_page_text(std::span<const std::uint8_t> bytes, std::uint16_t code_page) {
  // The byte-order marks of UTF-8, UTF-16LE and UTF-16BE. Marked text goes to decode_vba_text even
  // under code page 1200, so only unmarked UTF-16LE takes the direct path below.
  const bool marked = (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ||
                      (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)));
  if (code_page != kUtf16CodePage || marked) return decode_vba_text(bytes, code_page);
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The CodePage argument selects the codec-wide overload, so this is not a recursive call.
  return decode_code_page_text(CodePage::of(TextEncoding::Utf16Le), view).text;
}

// Decodes what follows the type number and returns the value with the number of bytes it takes up.
// For types with a length prefix that number comes from the declared length and can exceed the
// span, so a caller that reads on must first compare its new position with the span's size, as the
// vector loop in parse_property_value does.
std::pair<PropertyValue, std::uint64_t> parse_typed_value(std::uint32_t type, std::span<const std::uint8_t> bytes) {
  using Kind = PropertyValue::Kind;
  PropertyValue value;
  // Sets the kind and returns nothing when n bytes are present. Otherwise it returns a raw value
  // that consumes all the bytes, and the case must return it at once: the reads after the call
  // rely on the n bytes being there.
  auto fixed = [&](Kind kind, std::size_t n) -> std::optional<std::pair<PropertyValue, std::uint64_t>> {
    if (bytes.size() < n) return std::pair{raw_value(type, bytes), bytes.size()};
    value.kind = kind;
    return std::nullopt;
  };
  switch (type) {
    case 0: value.kind = Kind::Empty; return {value, 0};
    case 1: value.kind = Kind::Null; return {value, 0};
    case 2:
      if (auto r = fixed(Kind::I2, 2)) return *r;
      // The cast through the 16-bit signed type extends the sign, so FF FF becomes -1 and not
      // 65535.
      value.integer = static_cast<std::int16_t>(le(bytes, 0, 2));
      return {value, 2};
    case 3:
    case 10:
      if (auto r = fixed(Kind::I4, 4)) return *r;
      value.integer = static_cast<std::int32_t>(le(bytes, 0, 4));
      return {value, 4};
    case 4:
      if (auto r = fixed(Kind::R4, 4)) return *r;
      value.real = std::bit_cast<float>(static_cast<std::uint32_t>(le(bytes, 0, 4)));
      return {value, 4};
    case 5:
    case 7:
      if (auto r = fixed(Kind::R8, 8)) return *r;
      value.real = std::bit_cast<double>(le(bytes, 0, 8));
      return {value, 8};
    case 11:
      if (auto r = fixed(Kind::Bool, 2)) return *r;
      // Any nonzero word counts as true and is held as 1; value_bytes writes true as 0xFFFF.
      value.integer = le(bytes, 0, 2) != 0 ? 1 : 0;
      return {value, 2};
    case 18:
      if (auto r = fixed(Kind::UI2, 2)) return *r;
      value.unsigned_value = le(bytes, 0, 2);
      return {value, 2};
    case 19:
      if (auto r = fixed(Kind::UI4, 4)) return *r;
      value.unsigned_value = le(bytes, 0, 4);
      return {value, 4};
    case 20:
      if (auto r = fixed(Kind::I8, 8)) return *r;
      value.integer = static_cast<std::int64_t>(le(bytes, 0, 8));
      return {value, 8};
    case 21:
      if (auto r = fixed(Kind::UI8, 8)) return *r;
      value.unsigned_value = le(bytes, 0, 8);
      return {value, 8};
    case 64:
      if (auto r = fixed(Kind::FileTime, 8)) return *r;
      value.unsigned_value = le(bytes, 0, 8);
      return {value, 8};
    case 72:
      if (auto r = fixed(Kind::Clsid, 16)) return *r;
      std::memcpy(value.clsid.data(), bytes.data(), 16);
      return {value, 16};
    case 30: {
      if (bytes.size() < 4) return {raw_value(type, bytes), bytes.size()};
      const std::uint64_t declared = le(bytes, 0, 4);
      // The declared length is cut to what is present: 10 declared with 6 bytes left stores 6,
      // while the consumed count returned below stays 14.
      const auto stored = bytes.subspan(4, static_cast<std::size_t>(std::min<std::uint64_t>(declared, bytes.size() - 4)));
      auto text_bytes = stored;
      // Only the text loses its final zero. The stored bytes keep it, so an unchanged string can
      // be written exactly as it was read.
      if (!text_bytes.empty() && text_bytes.back() == 0) text_bytes = text_bytes.first(text_bytes.size() - 1);
      value.kind = Kind::CodePageString;
      // A provisional decoding, since the section's code page is not known at this point;
      // decode_property_strings repeats it from bytes_as_read. Equal text and text_as_read are
      // part of how value_bytes recognises an unedited string.
      value.code_page_string.text = decode_vba_text(text_bytes, 1252);
      value.code_page_string.text_as_read = value.code_page_string.text;
      value.code_page_string.bytes_as_read = split_into_chunks(stored);
      return {value, declared + 4};
    }
    case 31: {
      if (bytes.size() < 4) return {raw_value(type, bytes), bytes.size()};
      const std::uint64_t declared = le(bytes, 0, 4);
      // The prefix counts 16-bit units, hence the doubling. The mask on the next line drops an odd
      // last byte, so 7 available bytes give three whole units.
      const std::uint64_t byte_count = std::min<std::uint64_t>(declared * 2, bytes.size() - 4);
      auto units = bytes.subspan(4, static_cast<std::size_t>(byte_count & ~std::uint64_t{1}));
      // The text ends at the first zero unit. Stepping by two and testing both bytes keeps the
      // zero high byte of a unit such as 41 00 from ending it.
      for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        if (units[i] == 0 && units[i + 1] == 0) {
          units = units.first(i);
          break;
        }
      }
      value.kind = Kind::UnicodeString;
      value.text = decode_utf16le_units(units, true);
      return {value, declared * 2 + 4};
    }
    case 65: {
      // With fewer than four bytes the length counts as 0, and the start of the subspan is clamped
      // below so that it stays within the span; the blob is then empty.
      const std::uint64_t declared = bytes.size() >= 4 ? le(bytes, 0, 4) : 0;
      const std::size_t available = bytes.size() >= 4 ? bytes.size() - 4 : 0;
      value.kind = Kind::Blob;
      value.blob = split_into_chunks(bytes.subspan(std::min<std::size_t>(4, bytes.size()),
                                                   static_cast<std::size_t>(std::min<std::uint64_t>(declared, available))));
      return {value, declared + 4};
    }
    case 71: {
      // The declared size covers the 4-byte format as well as the data, so a size of 10 means 6
      // data bytes.
      const std::uint64_t declared = bytes.size() >= 4 ? le(bytes, 0, 4) : 0;
      const std::uint64_t limited = std::min<std::uint64_t>(declared, bytes.size() >= 4 ? bytes.size() - 4 : 0);
      value.kind = Kind::ClipboardData;
      value.clipboard.format = bytes.size() >= 8 ? static_cast<std::uint32_t>(le(bytes, 4, 4)) : 0;
      // At least 4 limited bytes implies a span of at least 8, which the subspan starting at 8
      // depends on.
      if (limited >= 4) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(limited - 4, bytes.size() >= 8 ? bytes.size() - 8 : 0));
        value.clipboard.data = split_into_chunks(bytes.subspan(8, n));
      }
      return {value, declared + 4};
    }
    // An unknown type has no known length, so it takes the whole rest of the span; inside a vector
    // this makes it the last element.
    default: return {raw_value(type, bytes), bytes.size()};
  }
}

// Expects the span to start at the 4-byte type number. A span of three bytes or fewer, including
// an empty one, gives a raw value of type 0 without bytes.
PropertyValue parse_property_value(std::span<const std::uint8_t> span) {
  if (span.size() <= 3) return raw_value(0, {});
  const auto type = static_cast<std::uint32_t>(le(span, 0, 4));
  // Bit 0x1000 marks a vector and the low 12 bits name its element type: 0x101E is a vector of
  // type 30. For a single value the consumed count is ignored, so any padding after it is dropped.
  if ((type & 0x1000) == 0) return parse_typed_value(type, span.subspan(4)).first;
  PropertyValue value;
  value.kind = PropertyValue::Kind::Vector;
  value.vector.element_type = static_cast<std::uint16_t>(type & 0x0FFF);
  // The count is capped, and elements are read only while they start inside
  // the span: a few bytes never make a million values.
  const std::uint64_t count = std::min<std::uint64_t>(span.size() >= 8 ? le(span, 4, 4) : 0, kMaxCount);
  // Elements start after the type and the count, four bytes each.
  std::uint64_t at = 8;
  for (std::uint64_t i = 0; i < count && at < span.size(); ++i) {
    auto [parsed, consumed] = parse_typed_value(value.vector.element_type, span.subspan(static_cast<std::size_t>(at)));
    value.vector.elements.push_back(std::move(parsed));
    // Elements are padded to four bytes: a string with 5 stored bytes consumes 9, and the next
    // element starts 12 further on. The minimum of 1 moves the position on even past an element
    // that consumes nothing, such as type 0.
    at += std::max<std::uint64_t>(round4(consumed), 1);
  }
  return value;
}

// The dictionary has no type number and starts directly with its count. Reading stops at the first
// entry that does not fit and keeps those before it; a span too short for the count gives an empty
// dictionary.
PropertyValue parse_property_dictionary(std::span<const std::uint8_t> span) {
  PropertyValue value;
  value.kind = PropertyValue::Kind::Dictionary;
  if (span.size() <= 3) return value;
  const std::uint64_t count = std::min<std::uint64_t>(le(span, 0, 4), kMaxCount);
  std::uint64_t at = 4;
  for (std::uint64_t i = 0; i < count; ++i) {
    // The size is tested first because size() - 8 is unsigned and would wrap for a shorter span.
    if (span.size() < 8 || at > span.size() - 8) break;
    const auto id = static_cast<std::uint32_t>(le(span, static_cast<std::size_t>(at), 4));
    const std::uint64_t length = le(span, static_cast<std::size_t>(at + 4), 4);
    // The check above guarantees at + 8 <= size(), so this subtraction cannot wrap.
    if (length > span.size() - at - 8) break;
    const auto name_bytes = span.subspan(static_cast<std::size_t>(at + 8), static_cast<std::size_t>(length));
    // Names are taken as UTF-8 whatever the section's code page is. All trailing zeros are
    // stripped next, and write_property_dictionary puts a single one back.
    std::string name = vorn::utf8_repair(std::string_view(reinterpret_cast<const char*>(name_bytes.data()), name_bytes.size()));
    while (!name.empty() && name.back() == '\0') name.pop_back();
    value.dictionary.entries.emplace_back(id, std::move(name));
    // The next entry starts on a 4-byte boundary of the span: a 5-byte name in an entry at 4 ends
    // at 17, so the next is read at 20. The result may lie past the end, which the check at the
    // top of the loop catches.
    at = round4(at + 8 + length);
  }
  return value;
}

// Accepts four integer kinds, because the page number may be stored as any of them. A number
// outside the range tested for its kind gives none, such as 70000 in a UI4, and so does any other
// kind; parse_property_set then falls back to 1252.
std::optional<std::uint16_t> property_code_page(const PropertyValue& value) {
  using Kind = PropertyValue::Kind;
  switch (value.kind) {
    case Kind::I2:
      if (value.integer >= 0 && value.integer <= 32767) return static_cast<std::uint16_t>(value.integer);
      return std::nullopt;
    case Kind::UI2: return static_cast<std::uint16_t>(value.unsigned_value);
    case Kind::I4:
      if (value.integer >= 0 && value.integer < 65536) return static_cast<std::uint16_t>(value.integer);
      return std::nullopt;
    case Kind::UI4:
      if (value.unsigned_value < 65536) return static_cast<std::uint16_t>(value.unsigned_value);
      return std::nullopt;
    default: return std::nullopt;
  }
}

// Replaces the text of code-page strings, also those inside vectors, and leaves other kinds alone.
// It overwrites the current text from the stored bytes, so it must run before anyone edits the
// value.
void decode_property_strings(PropertyValue& value, std::uint16_t code_page) {
  if (value.kind == PropertyValue::Kind::Vector) {
    for (PropertyValue& element : value.vector.elements) decode_property_strings(element, code_page);
    return;
  }
  if (value.kind != PropertyValue::Kind::CodePageString) return;
  PropertyCodePageString& s = value.code_page_string;
  // Decoding starts from the stored bytes because the present text was made with 1252, whatever
  // the real page is.
  std::vector<std::uint8_t> bytes = collect_entry_refs(s.bytes_as_read);
  if (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
  s.text = decode_code_page_text(bytes, code_page);
  // Setting the as-read copies to the same text and page marks the string as unedited, so
  // value_bytes returns the original bytes.
  s.text_as_read = s.text;
  s.code_page = s.code_page_as_read = code_page;
}

// Returns none when the header, a table or an offset does not fit the stream. A damaged single
// value does not fail the parse; it becomes a raw, shortened or empty value instead.
std::optional<PropertySetStream> parse_property_set(std::span<const std::uint8_t> bytes) {
  // The fixed header is 28 bytes long: mark, version, system identifier, 16-byte class id and
  // section count.
  if (bytes.size() < 28 || le(bytes, 0, 2) != 0xFFFE) return std::nullopt;
  PropertySetStream stream;
  stream.version = static_cast<std::uint16_t>(le(bytes, 2, 2));
  stream.system_identifier = static_cast<std::uint32_t>(le(bytes, 4, 4));
  std::memcpy(stream.clsid.data(), bytes.data() + 8, 16);
  const std::uint64_t sections = le(bytes, 24, 4);
  // Each table entry takes 20 bytes, a 16-byte format id and a 4-byte offset, so two sections need
  // at least 68 bytes.
  if (sections > 64 || 28 + sections * 20 > bytes.size()) return std::nullopt;
  for (std::uint64_t s = 0; s < sections; ++s) {
    PropertySection section;
    const std::size_t entry = 28 + static_cast<std::size_t>(s) * 20;
    std::memcpy(section.fmtid.data(), bytes.data() + entry, 16);
    const std::uint64_t offset = le(bytes, entry + 16, 4);
    if (offset + 4 > bytes.size()) return std::nullopt;
    // The section's size field counts from the section's own start and is cut to the end of the
    // stream. The test below then ensures the 8 bytes of size and count that are read next.
    const std::uint64_t end = std::min<std::uint64_t>(bytes.size(), offset + le(bytes, static_cast<std::size_t>(offset), 4));
    if (end < offset + 8) return std::nullopt;
    const auto data = bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(end - offset));
    const std::uint64_t count = le(data, 4, 4);
    // Each property has an 8-byte table entry of id and offset, so three properties need a section
    // of at least 32 bytes.
    if (count > kMaxCount || 8 + count * 8 > data.size()) return std::nullopt;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> pairs;
    pairs.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t j = 0; j < count; ++j) {
      const std::size_t at = 8 + static_cast<std::size_t>(j) * 8;
      pairs.emplace_back(static_cast<std::uint32_t>(le(data, at, 4)), le(data, at + 4, 4));
    }
    // The table gives no value sizes, so each value is taken to run up to the next higher offset.
    // Offsets 48 and 24 in a 64-byte section give the slices 24 to 48 and 48 to 64.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (std::size_t j = 0; j < pairs.size(); ++j) {
      const std::uint64_t from = pairs[j].second;
      const std::uint64_t to = j + 1 < pairs.size() ? pairs[j + 1].second : data.size();
      // The offsets are sorted, so this fails only when one lies beyond the end of the section.
      if (to < from || to > data.size()) return std::nullopt;
      const auto span = data.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
      section.properties.emplace_back(pairs[j].first,
                                      pairs[j].first == 0 ? parse_property_dictionary(span) : parse_property_value(span));
    }
    // Ordered by id from here on; the stable sort keeps properties with the same id in offset
    // order, so the first of several with id 1 decides the code page.
    std::stable_sort(section.properties.begin(), section.properties.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Strings wait for this step because the code page may be stored after them. 1252 applies when
    // property 1 is absent or holds no usable number.
    std::uint16_t code_page = 1252;
    for (const auto& [id, value] : section.properties) {
      if (id == 1) {
        code_page = property_code_page(value).value_or(1252);
        break;
      }
    }
    for (auto& property : section.properties) decode_property_strings(property.second, code_page);
    stream.sections.push_back(std::move(section));
  }
  return stream;
}

// Mirrors parse_property_dictionary. Padding is counted from the dictionary's own start, which
// fits the section because write_property_set places it on a 4-byte boundary.
std::vector<std::uint8_t> write_property_dictionary(const PropertyDictionary& dictionary) {
  std::vector<std::uint8_t> out;
  put(out, dictionary.entries.size(), 4);
  for (const auto& [id, name] : dictionary.entries) {
    put(out, id, 4);
    // The length includes the terminating zero: "abc" is written with length 4.
    put(out, name.size() + 1, 4);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    // Each entry is padded, as the reader starts the next one on a 4-byte boundary.
    pad4(out);
  }
  return out;
}

namespace {

// The bytes of a value after its type; vectors write their elements without types.
std::vector<std::uint8_t> value_bytes(const PropertyValue& value) {
  using Kind = PropertyValue::Kind;
  std::vector<std::uint8_t> out;
  switch (value.kind) {
    case Kind::Empty:
    case Kind::Null: break;
    case Kind::I2: put(out, static_cast<std::uint64_t>(value.integer), 2); break;
    case Kind::I4: put(out, static_cast<std::uint64_t>(value.integer), 4); break;
    case Kind::R4: put(out, std::bit_cast<std::uint32_t>(static_cast<float>(value.real)), 4); break;
    case Kind::R8: put(out, std::bit_cast<std::uint64_t>(value.real), 8); break;
    case Kind::Bool: put(out, value.integer != 0 ? 0xFFFF : 0, 2); break;
    case Kind::UI2: put(out, value.unsigned_value, 2); break;
    case Kind::UI4: put(out, value.unsigned_value, 4); break;
    case Kind::I8: put(out, static_cast<std::uint64_t>(value.integer), 8); break;
    case Kind::UI8:
    case Kind::FileTime: put(out, value.unsigned_value, 8); break;
    case Kind::CodePageString: {
      const PropertyCodePageString& s = value.code_page_string;
      std::vector<std::uint8_t> bytes;
      // An unedited string is written from its original bytes, so decoding and encoding again
      // cannot alter it. A change to either the text or the code page leads to a new encoding.
      if (s.text == s.text_as_read && s.code_page == s.code_page_as_read) {
        bytes = collect_entry_refs(s.bytes_as_read);
      } else {
        bytes = encode_property_text(s.text, s.code_page);
        bytes.push_back(0);
      }
      // Guarantees a final zero, also for bytes that were read without one. An empty string is
      // thus written as length 1 and one zero byte.
      if (bytes.empty() || bytes.back() != 0) bytes.push_back(0);
      put(out, bytes.size(), 4);
      out.insert(out.end(), bytes.begin(), bytes.end());
      break;
    }
    case Kind::UnicodeString: {
      const std::vector<std::uint8_t> units = encode_property_text(value.text, kUtf16CodePage);
      // Counts 16-bit units including the terminator: "ab" gives a count of 3, followed by 6
      // bytes.
      put(out, units.size() / 2 + 1, 4);
      out.insert(out.end(), units.begin(), units.end());
      put(out, 0, 2);
      break;
    }
    case Kind::Blob: {
      const std::vector<std::uint8_t> bytes = collect_entry_refs(value.blob);
      put(out, bytes.size(), 4);
      out.insert(out.end(), bytes.begin(), bytes.end());
      break;
    }
    case Kind::ClipboardData: {
      const std::vector<std::uint8_t> bytes = collect_entry_refs(value.clipboard.data);
      // The size includes the 4-byte format, as parse_typed_value expects: 6 data bytes give 10.
      put(out, bytes.size() + 4, 4);
      put(out, value.clipboard.format, 4);
      out.insert(out.end(), bytes.begin(), bytes.end());
      break;
    }
    case Kind::Clsid: out.insert(out.end(), value.clsid.begin(), value.clsid.end()); break;
    case Kind::Dictionary: out = write_property_dictionary(value.dictionary); break;
    case Kind::Vector:
      put(out, value.vector.elements.size(), 4);
      for (const PropertyValue& element : value.vector.elements) {
        // Elements carry no type of their own, so each one's kind must match the vector's
        // element_type or it will be read back differently. The padding matches the rounded step
        // in parse_property_value.
        const std::vector<std::uint8_t> bytes = value_bytes(element);
        out.insert(out.end(), bytes.begin(), bytes.end());
        pad4(out);
      }
      break;
    case Kind::Raw: out = collect_entry_refs(value.raw.bytes); break;
  }
  return out;
}

// The numbers must agree with the cases of parse_typed_value and with the layouts in value_bytes;
// a new kind needs all three.
std::uint32_t value_type(const PropertyValue& value) {
  using Kind = PropertyValue::Kind;
  switch (value.kind) {
    case Kind::Empty: return 0;
    case Kind::Null: return 1;
    case Kind::I2: return 2;
    case Kind::I4: return 3;
    case Kind::R4: return 4;
    case Kind::R8: return 5;
    case Kind::Bool: return 11;
    case Kind::UI2: return 18;
    case Kind::UI4: return 19;
    case Kind::I8: return 20;
    case Kind::UI8: return 21;
    case Kind::CodePageString: return 30;
    case Kind::UnicodeString: return 31;
    case Kind::FileTime: return 64;
    case Kind::Blob: return 65;
    case Kind::ClipboardData: return 71;
    case Kind::Clsid: return 72;
    case Kind::Dictionary: return 0;
    // Restores the vector flag that parse_property_value removed: element type 0x1E gives 0x101E.
    case Kind::Vector: return value.vector.element_type + 0x1000u;
    case Kind::Raw: return value.raw.type;
  }
  return 0;
}

}  // namespace

// Returns the type number and the content apart and without final padding, which
// write_property_set adds.
std::pair<std::uint32_t, std::vector<std::uint8_t>> write_property_value(const PropertyValue& value) {
  return {value_type(value), value_bytes(value)};
}

std::vector<std::uint8_t> write_property_set(const PropertySetStream& stream) {
  std::vector<std::uint8_t> out;
  put(out, 0xFFFE, 2);
  put(out, stream.version, 2);
  put(out, stream.system_identifier, 4);
  out.insert(out.end(), stream.clsid.begin(), stream.clsid.end());
  put(out, stream.sections.size(), 4);
  std::vector<std::vector<std::uint8_t>> bodies;
  for (const PropertySection& section : stream.sections) {
    std::vector<std::uint8_t> body;
    // Holds the place of the section size, which is filled in once the body is complete.
    put(body, 0, 4);
    put(body, section.properties.size(), 4);
    // The table is reserved as zeros because each offset is known only when its value is placed.
    const std::size_t table = body.size();
    body.resize(table + 8 * section.properties.size(), 0);
    for (std::size_t j = 0; j < section.properties.size(); ++j) {
      const auto& [id, value] = section.properties[j];
      // Aligns the start of each value. Offsets count from the start of the section: with two
      // properties the table ends at 24, and the first value goes there.
      pad4(body);
      const std::size_t at = body.size();
      for (int i = 0; i < 4; ++i) {
        body[table + 8 * j + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(id >> (8 * i));
        body[table + 8 * j + 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(at >> (8 * i));
      }
      // A dictionary under id 0 is written without a type number because the reader picks its
      // parser by the id alone.
      if (id == 0 && value.kind == PropertyValue::Kind::Dictionary) {
        const std::vector<std::uint8_t> bytes = write_property_dictionary(value.dictionary);
        body.insert(body.end(), bytes.begin(), bytes.end());
      } else {
        const auto [type, bytes] = write_property_value(value);
        put(body, type, 4);
        body.insert(body.end(), bytes.begin(), bytes.end());
      }
    }
    // Padding comes before the size is stored, so the size includes it and the next section also
    // starts on a 4-byte boundary.
    pad4(body);
    for (int i = 0; i < 4; ++i) body[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(body.size() >> (8 * i));
    bodies.push_back(std::move(body));
  }
  // The first body follows the header and the section table, at 48 for a single section. The
  // running offset holds only while the bodies are appended below in this same order.
  std::uint64_t offset = 28 + 20 * stream.sections.size();
  for (std::size_t s = 0; s < stream.sections.size(); ++s) {
    out.insert(out.end(), stream.sections[s].fmtid.begin(), stream.sections[s].fmtid.end());
    put(out, offset, 4);
    offset += bodies[s].size();
  }
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace kestrand
