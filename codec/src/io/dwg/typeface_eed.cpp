/*
 * Writes and parses the extended-data byte streams that hold a text style's font name and flags, a
 * layer's transparency and description, an annotative flag and a block's true name. Font and
 * annotative lookups go through a local item walker that hands payload slices to a callback; the
 * layer description and block name take their strings from `read_eed`, and transparency is picked
 * straight from the bytes. `unicode` selects the layout of string items, so it has to match the
 * stream being read. No state is kept between calls.
 */
#include "io/dwg/typeface_eed.h"

#include <algorithm>

#include "io/dwg/dwg_stream_readers/bit_reader.h"
#include "support/eed_codec.h"
#include "vorn/base/utf8.h"

namespace kestrand {

// Emits a string item (code 0), then a long item (code 71, 0x47), little-endian throughout.
// Unicode "A" with flags 34 gives 00 01 00 41 00 47 22 00 00 00.
std::vector<std::uint8_t> build_typeface_eed(bool unicode, std::string_view family_name, std::int32_t flags) {
  std::vector<std::uint8_t> out;
  out.push_back(0x00);
  if (unicode) {
    const std::u16string units = vorn::utf8_to_u16(family_name, 0xFFFF);
    out.reserve(out.size() + 2 + units.size() * 2 + 5);
    out.push_back(static_cast<std::uint8_t>(units.size() & 0xFF));
    out.push_back(static_cast<std::uint8_t>(units.size() >> 8));
    for (char16_t unit : units) {
      out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
      out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
  } else {
    // The length goes into a single byte, so name bytes past the 255th are dropped.
    const std::size_t n = std::min<std::size_t>(family_name.size(), 255);
    out.reserve(out.size() + 3 + n + 5);
    out.push_back(static_cast<std::uint8_t>(n));
    // The walker steps over these two bytes as part of its three-byte string header.
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), family_name.begin(), family_name.begin() + static_cast<std::ptrdiff_t>(n));
  }
  out.push_back(0x47);
  // Unsigned bits keep a negative value's two's complement form: -1 is written as four FF bytes.
  const auto bits = static_cast<std::uint32_t>(flags);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
  return out;
}

namespace {

// Walks the raw items: calls `item(code, payload)` for each; false when an
// item code is not one DWG extended data has or an item runs past the end.
template <class Visit>
bool walk_eed_items(std::span<const std::uint8_t> data, bool unicode, Visit&& item) {
  // Items ahead of a malformed one have already been visited when this returns false, so callers
  // check the result before using what they gathered.
  std::size_t at = 0;
  const std::size_t size = data.size();
  // `at` never passes `size`, so the subtraction cannot wrap.
  const auto fits = [&](std::size_t n) { return n <= size - at; };
  while (at < size) {
    const std::uint8_t code = data[at++];
    std::size_t skip = 0;
    std::size_t header = 0;
    switch (code) {
      case 0:
        if (unicode) {
          if (!fits(2)) return false;
          header = 2;
          // The stored count is in UTF-16 units: a count of 3 means a 6-byte payload.
          skip = 2 * (data[at] | (static_cast<std::size_t>(data[at + 1]) << 8));
        } else {
          if (!fits(3)) return false;
          header = 3;
          skip = data[at];
        }
        break;
      case 2: skip = 1; break;
      case 3:
      case 5:
      case 40:
      case 41:
      case 42: skip = 8; break;
      case 4:
        if (!fits(1)) return false;
        header = 1;
        skip = data[at];
        break;
      case 10:
      case 11:
      case 12:
      case 13: skip = 24; break;
      case 70: skip = 2; break;
      case 71: skip = 4; break;
      // Without a known length there is no way to find where the next item starts.
      default: return false;
    }
    at += header;
    if (!fits(skip)) return false;
    item(code, data.subspan(at, skip));
    at += skip;
  }
  return true;
}

// Takes at most eight bytes and does not extend the sign: FF FF gives 65535, not -1.
std::int64_t little_endian(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return static_cast<std::int64_t>(value);
}

}  // namespace

std::optional<std::pair<std::string, std::int32_t>> parse_text_style_font_eed(std::span<const std::uint8_t> data,
                                                                       bool unicode) {
  // The first string wins, while a later long replaces an earlier one; with no long the flags stay
  // 34.
  std::optional<std::string> name;
  std::int32_t flags = 34;
  const bool whole = walk_eed_items(data, unicode, [&](std::uint8_t code, std::span<const std::uint8_t> payload) {
    if (code == 0 && !name) {
      name = unicode ? decode_utf16le_units(payload, true)
                     : vorn::utf8_repair(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
    } else if (code == 71) {
      // Narrowing to 32 bits brings the sign back: FF FF FF FF reads as 4294967295 and becomes -1.
      flags = static_cast<std::int32_t>(static_cast<std::uint32_t>(little_endian(payload)));
    }
  });
  if (!whole || !name) return std::nullopt;
  return std::pair<std::string, std::int32_t>(std::move(*name), flags);
}

// Empty both for a malformed stream and for one without a code 70 item; with several, the last
// decides.
std::optional<bool> annotative_flag_from_eed(std::span<const std::uint8_t> data, bool unicode) {
  std::optional<bool> flag;
  const bool whole = walk_eed_items(data, unicode, [&](std::uint8_t code, std::span<const std::uint8_t> payload) {
    if (code == 70) flag = little_endian(payload) != 0;
  });
  if (!whole) return std::nullopt;
  return flag;
}

// Handles without a readable flag leave their entry in `out` untouched; others overwrite it.
void collect_annotative_flags(const std::unordered_map<std::uint64_t, std::vector<EedGroup>>& eed,
                              std::uint64_t application, bool unicode,
                              std::unordered_map<std::uint64_t, bool>& out) {
  for (const auto& [handle, groups] : eed) {
    const EedGroup* group = first_eed_group(groups, application);
    if (group == nullptr) continue;
    if (const auto flag = annotative_flag_from_eed(group->bytes, unicode)) out.insert_or_assign(handle, *flag);
  }
}

namespace {

// The string items of a group in stored order; none when it does not decode.
std::optional<std::vector<std::string>> eed_group_strings(const EedGroup* group, bool unicode) {
  if (group == nullptr) return std::nullopt;
  std::optional<std::vector<ExtendedDataItem>> items = read_eed(group->bytes, unicode);
  if (!items) return std::nullopt;
  std::vector<std::string> strings;
  for (ExtendedDataItem& item : *items) {
    if (item.kind == ExtendedDataItem::Kind::String) strings.push_back(std::move(item.text));
  }
  return strings;
}

}  // namespace

// The result points into `groups`, so it is valid only while that vector is alive and unmodified.
const EedGroup* first_eed_group(const std::vector<EedGroup>& groups, std::uint64_t application) {
  const auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const EedGroup& group) { return group.application == application; });
  return it == groups.end() ? nullptr : &*it;
}

// Returns the method and level, and expects the long as the group's very first item. Bytes 71, 7F
// 00 00 02 make 0x0200007F: method 2, and 7F complemented is 80, giving {2, 128}.
std::pair<std::uint8_t, std::uint8_t> layer_transparency_from_eed(const EedGroup* group) {
  constexpr std::pair<std::uint8_t, std::uint8_t> kOpaque{2, 0};
  if (group == nullptr || group->bytes.size() < 5 || group->bytes[0] != 71) return kOpaque;
  const std::uint32_t value = static_cast<std::uint32_t>(group->bytes[1]) |
                              (static_cast<std::uint32_t>(group->bytes[2]) << 8) |
                              (static_cast<std::uint32_t>(group->bytes[3]) << 16) |
                              (static_cast<std::uint32_t>(group->bytes[4]) << 24);
  if (value == 0) return kOpaque;
  const std::uint32_t method = value >> 24;
  if (method == 1) return {1, 0};
  // The layer record holds the transparency level as one byte, so only the
  // complemented low byte of the long is kept.
  if (method == 2 || method == 3) return {2, static_cast<std::uint8_t>(~value & 0xFFu)};
  return kOpaque;
}

// The description is the second string; a group with fewer than two gives an empty one.
std::string layer_description_from_eed(const EedGroup* group, bool unicode) {
  std::optional<std::vector<std::string>> strings = eed_group_strings(group, unicode);
  if (!strings || strings->size() < 2) return {};
  return std::move((*strings)[1]);
}

// Skips empty strings and those starting with '*': from "", "*U3", "Door" it returns "Door".
std::optional<std::string> dynamic_block_true_name(const EedGroup* group, bool unicode) {
  std::optional<std::vector<std::string>> strings = eed_group_strings(group, unicode);
  if (!strings) return std::nullopt;
  for (std::string& text : *strings) {
    if (!text.empty() && text[0] != '*') return std::move(text);
  }
  return std::nullopt;
}

}  // namespace kestrand
