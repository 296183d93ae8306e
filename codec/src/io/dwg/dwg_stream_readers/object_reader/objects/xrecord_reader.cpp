// XRECORD bodies: the packed block of group-coded items, split into typed
// items, and the object handles that follow in the handle stream.
#include <cstring>

#include "core/code_page.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"

namespace kestrand {

namespace {

// Names how an item's bytes are laid out in the block, not what the item means. None marks a code
// whose size is unknown.
enum class ItemKind { Handle, Text, Short, Long, Binary, Point, Real, Int64, Byte, Boolean, None };

// Both ends are included.
bool in(int code, int low, int high) { return code >= low && code <= high; }

// The value class of a block group code, tested in a fixed order.
ItemKind classify(std::int16_t code) {
  const int c = code;
  // This test has to come before the text one: 5 also lies in 0 to 9 and would otherwise be read
  // as a length and characters instead of eight bytes.
  if (c < 0 || c == 5 || c == 105 || in(c, 320, 369) || in(c, 390, 399) || in(c, 480, 481) || c == 1005) {
    return ItemKind::Handle;
  }
  if (in(c, 0, 9) || in(c, 100, 102) || in(c, 300, 309) || in(c, 410, 419) || in(c, 430, 439) ||
      in(c, 470, 479)) {
    return ItemKind::Text;
  }
  if (c == 1070) return ItemKind::Short;
  if (c == 1071) return ItemKind::Long;
  if (c == 999 || in(c, 1000, 1003)) return ItemKind::Text;
  if (c == 1004) return ItemKind::Binary;
  if (in(c, 10, 37) || in(c, 110, 139) || in(c, 210, 269) || in(c, 1010, 1039) || in(c, 1043, 1069)) {
    return ItemKind::Point;
  }
  if (in(c, 38, 59) || in(c, 140, 149) || in(c, 460, 469) || in(c, 1040, 1042)) return ItemKind::Real;
  if (in(c, 150, 169)) return ItemKind::Int64;
  if (in(c, 60, 79) || in(c, 170, 179) || in(c, 270, 279) || in(c, 370, 389) || in(c, 400, 409)) {
    return ItemKind::Short;
  }
  if (in(c, 80, 99) || in(c, 420, 429) || in(c, 440, 459)) return ItemKind::Long;
  if (in(c, 280, 289)) return ItemKind::Byte;
  if (in(c, 290, 299)) return ItemKind::Boolean;
  if (in(c, 310, 319)) return ItemKind::Binary;
  // Codes in the gaps, such as 180 to 209 or 1072 and above, end here.
  return ItemKind::None;
}

// Little-endian reads inside the block; the caller checks the bounds first.
class BlockCursor {
 public:
  explicit BlockCursor(const std::vector<std::uint8_t>& block) : block_(block) {}
  // Relies on the position never passing the end; the unsigned difference would otherwise wrap to
  // a huge number and defeat the callers' bounds tests.
  std::size_t left() const { return block_.size() - at_; }
  template <typename T>
  T take() {
    T value;
    std::uint8_t raw[sizeof(T)];
    // Goes through a byte array because items follow each other without padding, so a number may
    // start at an odd offset.
    for (std::size_t i = 0; i < sizeof(T); ++i) raw[i] = block_[at_ + i];
    std::memcpy(&value, raw, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  // The span points into the block and copies nothing, so it must not outlive it.
  std::span<const std::uint8_t> take_span(std::size_t n) {
    std::span<const std::uint8_t> bytes(block_.data() + at_, n);
    at_ += n;
    return bytes;
  }

 private:
  const std::vector<std::uint8_t>& block_;
  std::size_t at_ = 0;
};

// Splits the block; returns whether every byte belonged to a complete item.
bool split_items(const std::vector<std::uint8_t>& block, bool unicode, std::vector<DataItem>& items) {
  BlockCursor cursor(block);
  while (cursor.left() >= 2) {
    const auto code = cursor.take<std::int16_t>();
    DataItem item;
    item.code = code;
    // Measured after the code was taken, so it covers the value alone.
    const std::size_t left = cursor.left();
    switch (classify(code)) {
      case ItemKind::Handle:
        if (left < 8) return false;
        item.value = HandleValue{cursor.take<std::uint64_t>()};
        break;
      case ItemKind::Text: {
        if (left < 2) return false;
        const auto length = cursor.take<std::uint16_t>();
        if (unicode) {
          // The length counts 16-bit units: a length of 3 needs 6 bytes.
          if (cursor.left() < 2 * std::size_t{length}) return false;
          item.value = decode_utf16le_units(cursor.take_span(2 * std::size_t{length}), true);
        } else {
          // The code page byte is not part of the length: a length of 3 needs 4 bytes, one for the
          // page and three for the text.
          if (cursor.left() < 1 + std::size_t{length}) return false;
          const auto page = cursor.take<std::uint8_t>();
          item.value = decode_dwg_text_bytes(code_page_from_number(page), cursor.take_span(length));
        }
        break;
      }
      case ItemKind::Short:
        if (left < 2) return false;
        item.value = cursor.take<std::int16_t>();
        break;
      case ItemKind::Long:
        if (left < 4) return false;
        item.value = cursor.take<std::int32_t>();
        break;
      case ItemKind::Binary: {
        if (left < 1) return false;
        const auto length = cursor.take<std::uint8_t>();
        // The length is a single byte, so one item holds at most 255 bytes.
        if (cursor.left() < length) return false;
        const auto bytes = cursor.take_span(length);
        item.value = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        break;
      }
      case ItemKind::Point: {
        if (left < 24) return false;
        const double x = cursor.take<double>();
        const double y = cursor.take<double>();
        const double z = cursor.take<double>();
        item.value = Vector3{x, y, z};
        break;
      }
      case ItemKind::Real:
        if (left < 8) return false;
        item.value = cursor.take<double>();
        break;
      case ItemKind::Int64:
        if (left < 8) return false;
        item.value = cursor.take<std::int64_t>();
        break;
      case ItemKind::Byte:
        if (left < 1) return false;
        item.value = cursor.take<std::uint8_t>();
        break;
      case ItemKind::Boolean:
        if (left < 1) return false;
        item.value = cursor.take<std::uint8_t>() != 0;
        break;
      case ItemKind::None: return false;
    }
    items.push_back(std::move(item));
  }
  // A single leftover byte cannot form a code and makes the block incomplete.
  return cursor.left() == 0;
}

// The text and handle streams may be absent, so each pointer is tested before its state is asked
// for.
bool streams_healthy(MergedReader& r) {
  return !r.main().failed() && !(r.text() && r.text()->failed()) && !(r.handle() && r.handle()->failed());
}

}  // namespace

// Reads the raw block, splits it into items, then collects the trailing handles and puts them into
// the items that refer to objects.
void DwgObjectReader::read_xrecord(XrecordBody& out, MergedReader& r) {
  out = {};
  const std::int64_t count = r.checked_count_per_item(r.read_bit_long(), 8);
  out.data_byte_count = static_cast<std::int32_t>(count);
  out.data = r.read_bytes(static_cast<std::uint64_t>(count));
  // A failed split only clears this flag. The block was already taken whole by its byte count, so
  // the reader stands at the next field either way and the raw bytes remain in the body.
  out.parsed_completely = split_items(out.data, version_at_least(r.version(), DwgVersion::AC1021), out.items);
  if (version_at_least(r.version(), DwgVersion::AC1015)) out.cloning = r.read_bit_short();

  BitReader& source = r.handle_source();
  // No count is stored for these handles: the list ends at a null handle, a failed stream or fewer
  // than 8 bits left.
  while (streams_healthy(r) && source.bits_remaining() >= 8) {
    // The reference code gives the kind (relative codes have none); the value
    // is resolved against the record's own handle like any other reference.
    const MergedReader::CodedHandle reference = r.read_coded_handle_reference();
    if (reference.value == 0) break;
    out.object_handles.push_back({reference.value, reference_kind(reference.code)});
  }

  std::size_t next = 0;
  // Handles are dealt out in order to the items with codes 330 to 369. With items 330, 40 and 350
  // and two handles, 330 gets the first and 350 the second. Items beyond the last handle keep the
  // value from the block, surplus handles stay only in the list, and handle items with codes such
  // as 320 or 390 are not changed.
  for (DataItem& item : out.items) {
    if (next == out.object_handles.size()) break;
    if (item.code >= 330 && item.code <= 369) item.value = HandleValue{out.object_handles[next++].value};
  }
}

}  // namespace kestrand
