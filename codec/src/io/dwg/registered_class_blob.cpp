/*
 * Packs a registered-class record into one flat byte run and unpacks it again. The layout is a
 * tag, a byte of 1, two names, the binary data with its flag and bit count, then a counted list of
 * typed items. The writer and the parser walk these fields in the same order with the same widths,
 * so a change to one needs the matching change in the other. The parser gives no partial result:
 * the first field that does not fit makes it return nullopt. A separate conversion turns the
 * parsed items into DXF groups.
 */
#include "io/dwg/registered_class_blob.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

// The explicit length keeps the closing NUL in the tag. Built from the literal alone, the view
// would stop at 25 characters, and the parser's fixed offset of 26 for the next byte would no
// longer match.
constexpr std::string_view kTag("KESTRAND-REGISTERED-CLASS\0", 26);
constexpr std::uint64_t kMaxItems = 1000000;

// Writes the low n bytes of the value, lowest byte first, whatever the byte order of the machine:
// 0x0102 with n = 2 becomes 02 01. Higher bytes are dropped silently, so callers clamp or cast
// first.
void put(std::vector<std::uint8_t>& out, std::uint64_t value, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_bytes(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size) {
  // The clamped size is used for both the prefix and the copy, so the four-byte length always
  // matches the bytes that follow it.
  const std::size_t n = std::min<std::size_t>(size, 0xFFFFFFFFu);
  put(out, n, 4);
  out.insert(out.end(), data, data + n);
}

void put_text(std::vector<std::uint8_t>& out, const std::string& text) {
  put_bytes(out, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Reads back what the put functions write. It keeps a reference to the vector, which must outlive
// it, and pos_ must never pass the end, since the remaining size is an unsigned subtraction.
class Cursor {
 public:
  explicit Cursor(const std::vector<std::uint8_t>& data) : data_(data) {}
  bool has(std::uint64_t n) const { return data_.size() - pos_ >= n; }
  bool at_end() const { return pos_ == data_.size(); }
  // Does no bounds check of its own, so has(n) must hold before the call. It goes from the highest
  // byte down: 02 01 gives 0x01 first, then 0x0102.
  std::uint64_t number(int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += static_cast<std::size_t>(n);
    return v;
  }
  std::optional<std::vector<std::uint8_t>> bytes() {
    if (!has(4)) return std::nullopt;
    const std::uint64_t n = number(4);
    // The length comes from the data, so it is compared with what is left before anything is
    // allocated or copied. A zero length passes and gives an empty vector.
    if (!has(n)) return std::nullopt;
    std::vector<std::uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                  data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += static_cast<std::size_t>(n);
    return out;
  }
  std::optional<std::string> text() {
    std::optional<std::vector<std::uint8_t>> raw = bytes();
    if (!raw) return std::nullopt;
    std::string out(raw->begin(), raw->end());
    if (!vorn::utf8_is_valid(out)) return std::nullopt;
    return out;
  }

 private:
  const std::vector<std::uint8_t>& data_;
  std::size_t pos_ = 0;
};

}  // namespace

BinaryChunks build_registered_class_blob(const std::string& dxf_name, const std::string& class_name,
                                         const std::vector<RegisteredClassItem>& items, const BinaryChunks& binary_data) {
  std::vector<std::uint8_t> out(kTag.begin(), kTag.end());
  out.push_back(1);
  put_text(out, dxf_name);
  put_text(out, class_name);
  out.push_back(binary_data.flag);
  put(out, std::min<std::uint64_t>(binary_data.total_bits, 0xFFFFFFFFu), 4);
  const std::vector<std::uint8_t> binary = join_binary_chunks(binary_data);
  put_bytes(out, binary.data(), binary.size());
  put(out, std::min<std::uint64_t>(items.size(), 0xFFFFFFFFu), 4);
  for (const RegisteredClassItem& item : items) {
    put_text(out, item.subclass_marker);
    put(out, static_cast<std::uint32_t>(item.group_code), 4);
    // The kind byte is the position of the alternative in RegisteredValue. Reordering the variant,
    // or inserting a type before its end, would change the meaning of blobs already written and
    // break the parser's switch.
    out.push_back(static_cast<std::uint8_t>(item.value.index()));
    std::visit(
        [&out](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::string>) {
            put_text(out, value);
          } else if constexpr (std::is_same_v<T, bool>) {
            out.push_back(value ? 1 : 0);
          } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            out.push_back(value);
          } else if constexpr (std::is_same_v<T, std::int16_t>) {
            // Negative numbers travel as their two's complement bits: -2 is written as FE FF, and
            // the parser's cast to a signed 16-bit integer restores -2.
            put(out, static_cast<std::uint16_t>(value), 2);
          } else if constexpr (std::is_same_v<T, std::int32_t>) {
            put(out, static_cast<std::uint32_t>(value), 4);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            put(out, static_cast<std::uint64_t>(value), 8);
          } else if constexpr (std::is_same_v<T, double>) {
            // Copies the bit pattern rather than the numeric value, so fractions and negative zero
            // come back exactly.
            put(out, std::bit_cast<std::uint64_t>(value), 8);
          } else if constexpr (std::is_same_v<T, RegisteredHandle>) {
            put(out, value.value, 8);
          } else {
            put_bytes(out, value.data(), value.size());
          }
        },
        item.value);
  }
  // The bit count is worked out in 64 bits because eight times the size can exceed 32 bits; it is
  // then capped to fit the chunk header.
  const std::uint64_t bits = std::uint64_t{out.size()} * 8;
  return split_binary_chunks(out, bits > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bits), 0);
}

std::optional<RegisteredClassBlob> parse_registered_class_blob(const BinaryChunks& proxy_data) {
  const std::vector<std::uint8_t> data = join_binary_chunks(proxy_data);
  // The size test comes first: it covers the 26 tag bytes compared here and the byte at index 26.
  if (data.size() < 27 || std::memcmp(data.data(), kTag.data(), kTag.size()) != 0 || data[26] != 1) {
    return std::nullopt;
  }
  Cursor in(data);
  in.number(26);
  in.number(1);
  RegisteredClassBlob blob;
  std::optional<std::string> dxf_name = in.text();
  if (!dxf_name) return std::nullopt;
  std::optional<std::string> class_name = in.text();
  if (!class_name) return std::nullopt;
  blob.dxf_name = std::move(*dxf_name);
  blob.class_name = std::move(*class_name);
  // Nine bytes are the flag (1), the bit count (4) and the length prefix (4) that bytes() reads
  // next.
  if (!in.has(9)) return std::nullopt;
  const auto flag = static_cast<std::uint8_t>(in.number(1));
  const std::uint64_t bits = in.number(4);
  std::optional<std::vector<std::uint8_t>> binary = in.bytes();
  // With flag 0 the bit count must fill the bytes exactly; with flag 1 it may be smaller. Three
  // bytes allow only 24 bits under flag 0, but 20 is accepted under flag 1.
  if (!binary || bits > binary->size() * 8 || flag > 1 || (flag == 0 && bits != binary->size() * 8)) {
    return std::nullopt;
  }
  blob.binary_data = split_binary_chunks(*binary, static_cast<std::uint32_t>(bits), flag);
  if (!in.has(4)) return std::nullopt;
  const std::uint64_t count = in.number(4);
  // An excessive count is refused, not cut down, before the loop starts.
  if (count > kMaxItems) return std::nullopt;
  for (std::uint64_t i = 0; i < count; ++i) {
    RegisteredClassItem item;
    std::optional<std::string> marker = in.text();
    // Five bytes are the group code (4) and the kind (1).
    if (!marker || !in.has(5)) return std::nullopt;
    item.subclass_marker = std::move(*marker);
    item.group_code = static_cast<std::int32_t>(in.number(4));
    const auto kind = static_cast<std::uint8_t>(in.number(1));
    // Payload sizes indexed by kind. Text (0) and binary (8) have no fixed size; they carry a
    // length prefix and are checked by text() and bytes(). The table has nine entries, so the kind
    // must be tested before it is used as an index.
    static constexpr int kFixed[] = {0, 1, 1, 2, 4, 8, 8, 8, 0};
    if (kind > 8) return std::nullopt;
    if (kind >= 1 && kind <= 7 && !in.has(static_cast<std::uint64_t>(kFixed[kind]))) return std::nullopt;
    switch (kind) {
      case 0: {
        std::optional<std::string> text = in.text();
        if (!text) return std::nullopt;
        item.value = std::move(*text);
        break;
      }
      case 1: item.value = in.number(1) != 0; break;
      case 2: item.value = static_cast<std::uint8_t>(in.number(1)); break;
      case 3: item.value = static_cast<std::int16_t>(in.number(2)); break;
      case 4: item.value = static_cast<std::int32_t>(in.number(4)); break;
      case 5: item.value = static_cast<std::int64_t>(in.number(8)); break;
      case 6: item.value = std::bit_cast<double>(in.number(8)); break;
      case 7: item.value = RegisteredHandle{in.number(8)}; break;
      default: {
        std::optional<std::vector<std::uint8_t>> bytes = in.bytes();
        if (!bytes) return std::nullopt;
        item.value = std::move(*bytes);
        break;
      }
    }
    blob.items.push_back(std::move(item));
  }
  // Bytes left over after the last item mean the data does not follow this layout, so the whole
  // blob is refused.
  if (!in.at_end()) return std::nullopt;
  return blob;
}

std::vector<DataItem> data_items_of(const std::vector<RegisteredClassItem>& items) {
  std::vector<DataItem> out;
  out.reserve(items.size());
  // Starts empty, so leading items without a marker get no 100 group. Markers "", "A", "A", "B"
  // give a 100 group before the second and the fourth item, six entries in all.
  std::string marker;
  for (const RegisteredClassItem& item : items) {
    // An empty marker after a named one still gets its 100 group: the items
    // came from a record whose 100 group was empty, and it must read back so.
    if (item.subclass_marker != marker) {
      marker = item.subclass_marker;
      out.push_back(DataItem{100, marker});
    }
    DataItem data;
    data.code = item.group_code;
    std::visit(
        [&data](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, RegisteredHandle>) data.value = HandleValue{value.value};
          else data.value = value;
        },
        item.value);
    out.push_back(std::move(data));
  }
  return out;
}

}  // namespace kestrand
