/*
 * Converts between the byte form of an extended-data group and a list of typed items. Each item is
 * a one-byte code followed by a payload whose size the code or a length field gives. The public
 * readers share read_items and the public writers share write_items; they differ only in the
 * callback that turns layer handles into names or names into handles. Handles are stored high byte
 * first, while numbers and UTF-16 units are stored low byte first. Decoding is all or nothing: one
 * unknown code or short payload discards the items already read.
 */
#include "support/eed_codec.h"

#include <bit>
#include <cstring>
#include <functional>
#include <string>

#include "document/cad_document.h"
#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

using LayerName = std::function<std::string(std::uint64_t)>;
using LayerHandle = std::function<std::uint64_t(const std::string&)>;

// A forward cursor over borrowed bytes. Its reads do no bounds check of their own, so the caller
// must ask has() or at_end() first.
class ItemReader {
 public:
  explicit ItemReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // The subtraction cannot wrap as long as pos_ never passes the end, which holds when each read
  // follows a successful check. Writing it as pos_ + n could overflow for a large n.
  bool has(std::size_t n) const { return bytes_.size() - pos_ >= n; }
  bool at_end() const { return pos_ >= bytes_.size(); }
  std::uint8_t u8() { return bytes_[pos_++]; }
  std::uint16_t u16() {
    const std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  std::uint64_t big_endian64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | bytes_[pos_++];
    return v;
  }
  // Reads n bytes, at most 8, with the lowest byte first, by walking them from the last to the
  // first: 34 12 gives 0x1234.
  std::uint64_t little_endian(int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
    pos_ += static_cast<std::size_t>(n);
    return v;
  }
  double real() { return std::bit_cast<double>(little_endian(8)); }
  // Returns a view into the source bytes, not a copy, so what must outlive them has to be copied
  // out.
  std::span<const std::uint8_t> take(std::size_t n) {
    const auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Empty input gives an empty list, which is different from the none returned for malformed bytes.
// The layer callback may be empty.
std::optional<std::vector<ExtendedDataItem>> read_items(std::span<const std::uint8_t> bytes, bool unicode,
                                                        const LayerName& layer_name) {
  std::vector<ExtendedDataItem> items;
  ItemReader in(bytes);
  while (!in.at_end()) {
    const std::uint8_t code = in.u8();
    switch (code) {
      case 0:
        if (unicode) {
          if (!in.has(2)) return std::nullopt;
          const std::size_t n = in.u16();
          // The count is in UTF-16 units, so the payload is twice as many bytes.
          if (!in.has(2 * n)) return std::nullopt;
          // The whole payload is consumed before decoding, so stopping early at a terminator still
          // leaves the cursor on the next item.
          const auto units = in.take(2 * n);
          // UTF-16 with surrogate pairs joined; this form carries no escapes.
          std::string text;
          for (std::size_t i = 0; i < n; ++i) {
            char32_t c = units[2 * i] | (units[2 * i + 1] << 8);
            // Files store a terminator inside the count; a NUL kept in the text would cut its DXF line.
            if (c == 0) break;
            // A high surrogate needs a following unit inside the count; as the last unit it falls
            // to the branch below and becomes U+FFFD.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
              const char32_t low = units[2 * i + 2] | (units[2 * i + 3] << 8);
              if (low >= 0xDC00 && low <= 0xDFFF) {
                // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
                // increment skips the low half, which would otherwise be decoded again as a lone
                // surrogate.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
              } else {
                // Only the high half is replaced; the unit after it is decoded on its own in the
                // next turn.
                c = 0xFFFD;
              }
            } else if (c >= 0xD800 && c <= 0xDFFF) {
              c = 0xFFFD;
            }
            vorn::utf8_append(text, c);
          }
          items.push_back(ExtendedDataItem::string(std::move(text)));
        } else {
          // Three bytes of header: the text length, then the two bytes of the code-page number.
          if (!in.has(3)) return std::nullopt;
          const std::size_t n = in.u8();
          const std::uint8_t b0 = in.u8();
          const std::uint8_t b1 = in.u8();
          const std::uint16_t little = static_cast<std::uint16_t>(b0 | (b1 << 8));
          // Accepts the number in either byte order: a low-first value under 45 is taken as it is,
          // otherwise the bytes are read high first. 1E 00 gives 30 directly; 00 1E gives 7680 low
          // first, which is too large, and so becomes 30.
          const std::uint16_t number = little < 45 ? little : static_cast<std::uint16_t>((b0 << 8) | b1);
          if (!in.has(n)) return std::nullopt;
          const auto raw = in.take(n);
          std::string_view view(reinterpret_cast<const char*>(raw.data()), raw.size());
          view = view.substr(0, view.find('\0'));  // a stored terminator ends the text, as in the UTF-16 form
          const std::string decoded = decode_code_page_text(code_page_from_number(number), view).text;
          // Escapes are resolved after the code-page step, on the decoded text rather than on the
          // raw bytes.
          items.push_back(ExtendedDataItem::string(decode_text_escapes(decoded)));
        }
        break;
      case 2:
        if (!in.has(1)) return std::nullopt;
        // Any byte other than 1 reads as an opening brace.
        items.push_back(in.u8() == 1 ? ExtendedDataItem::close_brace() : ExtendedDataItem::open_brace());
        break;
      case 3: {
        if (!in.has(8)) return std::nullopt;
        const std::uint64_t handle = in.big_endian64();
        // The callback is tested first because calling an empty std::function throws.
        items.push_back(ExtendedDataItem::layer_name(layer_name ? layer_name(handle) : std::string()));
        break;
      }
      case 4: {
        if (!in.has(1)) return std::nullopt;
        const std::size_t n = in.u8();
        if (!in.has(n)) return std::nullopt;
        const auto raw = in.take(n);
        // Each chunk becomes its own item; neighbouring chunks are not joined.
        items.push_back(ExtendedDataItem::binary(std::vector<std::uint8_t>(raw.begin(), raw.end())));
        break;
      }
      case 5:
        if (!in.has(8)) return std::nullopt;
        items.push_back(ExtendedDataItem::handle_value(in.big_endian64()));
        break;
      case 10:
      case 11:
      case 12:
      case 13: {
        if (!in.has(24)) return std::nullopt;
        const double x = in.real();
        const double y = in.real();
        const double z = in.real();
        // Relies on the enumerator values: codes 10 to 13 map to kinds 5 to 8, and write_items
        // adds the 5 back. Reordering Kind would break both directions.
        items.push_back(ExtendedDataItem::point_of(static_cast<ExtendedDataItem::Kind>(code - 5), Vector3{x, y, z}));
        break;
      }
      case 40:
      case 41:
      case 42:
        if (!in.has(8)) return std::nullopt;
        // The same scheme with an offset of 31: codes 40 to 42 map to kinds 9 to 11.
        items.push_back(ExtendedDataItem::real_of(static_cast<ExtendedDataItem::Kind>(code - 31), in.real()));
        break;
      case 70:
        if (!in.has(2)) return std::nullopt;
        items.push_back(ExtendedDataItem::int16(static_cast<std::int16_t>(in.u16())));
        break;
      case 71:
        if (!in.has(4)) return std::nullopt;
        // Narrowing to 32 bits restores the sign: FF FF FF FF becomes -1.
        items.push_back(ExtendedDataItem::int32(static_cast<std::int32_t>(in.little_endian(4))));
        break;
      // The length of an unknown item cannot be told, so there is no way to skip to the next one.
      default: return std::nullopt;
    }
  }
  return items;
}

// Appends the n low bytes of the value, lowest first; higher bytes are dropped.
void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_be64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (int i = 7; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The text encoded in the code page, cut to at most 255 bytes at a character
// boundary of the source text.
std::vector<std::uint8_t> encoded_text(std::string_view text, CodePage code_page) {
  // The usual case: a text that fits is encoded just once.
  std::vector<std::uint8_t> bytes = encode_code_page_text(text, code_page);
  if (bytes.size() <= 255) return bytes;
  // Grow a prefix character by character until the next one would not fit.
  std::vector<std::uint8_t> best;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    std::size_t len = vorn::utf8_decode_at(text, i, c);
    // A byte that does not decode still advances by one, otherwise the loop would not end.
    if (len == 0) len = 1;
    // The whole prefix is encoded again each time, so the size tested is exactly that of the bytes
    // returned.
    std::vector<std::uint8_t> candidate = encode_code_page_text(text.substr(0, i + len), code_page);
    if (candidate.size() > 255) break;
    best = std::move(candidate);
    i += len;
  }
  return best;
}

// Mirrors read_items code by code, so a change to the layout of one item has to be made in both.
std::vector<std::uint8_t> write_items(bool unicode, const std::vector<ExtendedDataItem>& items, CodePage code_page,
                                      std::uint16_t code_page_number, const LayerHandle& layer_handle) {
  std::vector<std::uint8_t> out;
  for (const ExtendedDataItem& item : items) {
    switch (item.kind) {
      case ExtendedDataItem::Kind::String:
        out.push_back(0);
        if (unicode) {
          // The limit of 65,535 units keeps the count within its two-byte field.
          const std::u16string units = vorn::utf8_to_u16(item.text, 0xFFFF);
          put_le(out, units.size(), 2);
          for (const char16_t unit : units) put_le(out, unit, 2);
        } else {
          const std::vector<std::uint8_t> bytes = encoded_text(item.text, code_page);
          // encoded_text returns at most 255 bytes, so the cast loses nothing.
          out.push_back(static_cast<std::uint8_t>(bytes.size()));
          // The number goes out high byte first, the order read_items falls back to when the
          // low-first value is 45 or more.
          out.push_back(static_cast<std::uint8_t>(code_page_number >> 8));
          out.push_back(static_cast<std::uint8_t>(code_page_number));
          out.insert(out.end(), bytes.begin(), bytes.end());
        }
        break;
      case ExtendedDataItem::Kind::ControlString:
        out.push_back(2);
        // Any text other than a closing brace is written as an opening one.
        out.push_back(item.text == "}" ? 1 : 0);
        break;
      case ExtendedDataItem::Kind::LayerName:
        out.push_back(3);
        put_be64(out, layer_handle ? layer_handle(item.text) : 0);
        break;
      case ExtendedDataItem::Kind::Binary:
        // The length field is one byte, so longer data is split into several items: 600 bytes
        // become 255, 255 and 90. Empty data writes nothing at all.
        for (std::size_t at = 0; at < item.bytes.size(); at += 255) {
          const std::size_t n = std::min<std::size_t>(255, item.bytes.size() - at);
          out.push_back(4);
          out.push_back(static_cast<std::uint8_t>(n));
          out.insert(out.end(), item.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     item.bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
      case ExtendedDataItem::Kind::Handle:
        out.push_back(5);
        put_be64(out, item.handle);
        break;
      case ExtendedDataItem::Kind::Point:
      case ExtendedDataItem::Kind::WorldPosition:
      case ExtendedDataItem::Kind::WorldDisplacement:
      case ExtendedDataItem::Kind::WorldDirection:
        out.push_back(static_cast<std::uint8_t>(static_cast<int>(item.kind) + 5));
        put_le(out, std::bit_cast<std::uint64_t>(item.point.x), 8);
        put_le(out, std::bit_cast<std::uint64_t>(item.point.y), 8);
        put_le(out, std::bit_cast<std::uint64_t>(item.point.z), 8);
        break;
      case ExtendedDataItem::Kind::Real:
      case ExtendedDataItem::Kind::Distance:
      case ExtendedDataItem::Kind::ScaleFactor:
        out.push_back(static_cast<std::uint8_t>(static_cast<int>(item.kind) + 31));
        put_le(out, std::bit_cast<std::uint64_t>(item.real), 8);
        break;
      case ExtendedDataItem::Kind::Int16:
        out.push_back(70);
        // Keeps the low 16 bits, so -1 is stored as FF FF and reads back as -1.
        put_le(out, static_cast<std::uint16_t>(item.integer), 2);
        break;
      case ExtendedDataItem::Kind::Int32:
        out.push_back(71);
        put_le(out, static_cast<std::uint32_t>(item.integer), 4);
        break;
    }
  }
  return out;
}

}  // namespace

std::optional<std::vector<ExtendedDataItem>> read_eed(std::span<const std::uint8_t> bytes, bool unicode) {
  return read_items(bytes, unicode, nullptr);
}

std::optional<std::vector<ExtendedDataItem>> read_eed(std::span<const std::uint8_t> bytes, bool unicode,
                                                      const std::unordered_map<std::uint64_t, std::string>& layer_names) {
  // Capturing the map by reference is enough, as the callback is used only during this call.
  return read_items(bytes, unicode, [&layer_names](std::uint64_t handle) {
    const auto it = layer_names.find(handle);
    return it == layer_names.end() ? std::string() : it->second;
  });
}

// Walks the layer table for every layer item; the first layer with the handle gives the name, and
// no match gives an empty one.
std::optional<std::vector<ExtendedDataItem>> read_eed_in_writer(std::span<const std::uint8_t> bytes, bool unicode,
                                                                const CadDocument& document) {
  return read_items(bytes, unicode, [&document](std::uint64_t handle) {
    for (const auto& entry : document.layers.entries()) {
      if (entry.second.handle == handle) return entry.second.name;
    }
    return std::string();
  });
}

std::vector<std::uint8_t> write_eed(bool unicode, const std::vector<ExtendedDataItem>& items, CodePage code_page,
                                    std::uint16_t code_page_number) {
  return write_items(unicode, items, code_page, code_page_number, nullptr);
}

// A name without a layer in the document is written as handle 0, the same value write_eed uses.
std::vector<std::uint8_t> write_eed_twin(bool unicode, const std::vector<ExtendedDataItem>& items,
                                         CodePage code_page, std::uint16_t code_page_number,
                                         const CadDocument& document) {
  return write_items(unicode, items, code_page, code_page_number, [&document](const std::string& name) {
    const LayerRecord* layer = document.layers.get(name);
    return layer != nullptr ? layer->handle : std::uint64_t{0};
  });
}

}  // namespace kestrand
