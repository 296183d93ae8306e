/*
 * Converts loft options to a flat list of group-coded items and parses such a list back. The
 * parser finds single values by the first item with their code, so their order does not matter,
 * while the repeated codes 91 and 310 are collected in list order. One missing required item,
 * wrong type or value out of range rejects the whole record. An embedded entity travels as encoded
 * bytes, which the parser keeps only after the caller's codec has decoded them. The writer checks
 * no ranges, so validity has to be settled before it is called.
 */
#include "support/loft_options.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kestrand {
namespace {

// The most entity bytes the writer puts in one 310 item; the parser takes pieces of other sizes
// too.
constexpr std::size_t kPieceSize = 127;

const DataItem* first_with_code(const std::vector<DataItem>& items, std::int32_t code) {
  for (const DataItem& item : items) {
    if (item.code == code) return &item;
  }
  return nullptr;
}

std::optional<double> real_of(const DataItem* item) {
  if (item == nullptr) return std::nullopt;
  // Only a double is accepted: an integer stored under the code of a real gives no value, and the
  // parse fails.
  if (const auto* v = std::get_if<double>(&item->value)) return *v;
  return std::nullopt;
}

bool finite_not_negative(double value) { return std::isfinite(value) && value >= 0.0; }

}  // namespace

bool loft_options_valid(const LoftOptions& o) {
  if (o.mode < 0 || o.mode > 6) return false;
  if ((o.start_switch != 0 && o.start_switch != 1) || (o.end_switch != 0 && o.end_switch != 1)) return false;
  // The first two reals may be negative; the other two and both weights may not.
  if (!std::isfinite(o.reals[0]) || !std::isfinite(o.reals[1])) return false;
  if (!finite_not_negative(o.reals[2]) || !finite_not_negative(o.reals[3])) return false;
  if (!finite_not_negative(o.start_weight) || !finite_not_negative(o.end_weight)) return false;
  // The same limit bounds the number of indices and the value of each one; indices count from 1.
  if (o.indices.size() > kMaxLoftIndices) return false;
  for (const std::uint64_t index : o.indices) {
    if (index < 1 || index > kMaxLoftIndices) return false;
  }
  return true;
}

std::optional<bool> xrecord_value_as_flag(const DataItem& item) {
  if (const auto* b = std::get_if<bool>(&item.value)) return *b;
  // A stored bool is taken as it is, since data_item_integer does not read one. An integer must be
  // 0 or 1, so 2 gives no value instead of true.
  const std::optional<std::int64_t> number = data_item_integer(item);
  if (!number || (*number != 0 && *number != 1)) return std::nullopt;
  return *number == 1;
}

std::vector<DataItem> loft_options_items(const LoftOptions& o) {
  std::vector<DataItem> items;
  // Rounded up: 127 bytes make one piece, 128 make two, and an empty entity makes none.
  const std::size_t pieces = o.entity ? (o.entity->bytes.size() + kPieceSize - 1) / kPieceSize : 0;
  items.reserve(15 + o.indices.size() + (o.entity ? 2 + pieces : 0));
  items.push_back({90, std::int32_t{1}});
  items.push_back({70, static_cast<std::int16_t>(o.mode)});
  // The reals take codes 40 to 43, which leaves 44 and 45 for the weights.
  for (std::int32_t i = 0; i < 4; ++i) items.push_back({40 + i, o.reals[i]});
  items.push_back({71, static_cast<std::int16_t>(o.start_switch)});
  items.push_back({72, static_cast<std::int16_t>(o.end_switch)});
  items.push_back({44, o.start_weight});
  items.push_back({45, o.end_weight});
  for (std::int32_t i = 0; i < 4; ++i) items.push_back({290 + i, o.flags[i]});
  for (const std::uint64_t index : o.indices) {
    items.push_back({91, static_cast<std::int32_t>(static_cast<std::uint32_t>(index))});
  }
  if (o.entity) {
    // The entity is kept as its encoded record (version class 5, AC1032, checked to decode when read),
    // so its bytes and bit count go out unchanged instead of being encoded again.
    items.push_back({92, o.entity->type_code});
    items.push_back({93, static_cast<std::int32_t>(o.entity->bit_count)});
    const std::vector<std::uint8_t>& bytes = o.entity->bytes;
    for (std::size_t at = 0; at < bytes.size(); at += kPieceSize) {
      const std::size_t end = std::min(bytes.size(), at + kPieceSize);
      items.push_back({310, std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                      bytes.begin() + static_cast<std::ptrdiff_t>(end))});
    }
  }
  return items;
}

std::optional<LoftOptions> parse_loft_options_record(const std::vector<DataItem>& items, const LoftCurveCodec& codec) {
  const DataItem* version = first_with_code(items, 90);
  // A value that is not an integer gives an empty optional, which also compares unequal to 1 and
  // is refused here.
  if (version == nullptr || data_item_integer(*version) != 1) return std::nullopt;
  LoftOptions o;
  const DataItem* mode = first_with_code(items, 70);
  const std::optional<std::int64_t> mode_value = mode ? data_item_integer(*mode) : std::nullopt;
  if (!mode_value) return std::nullopt;
  for (std::int32_t i = 0; i < 4; ++i) {
    const std::optional<double> real = real_of(first_with_code(items, 40 + i));
    if (!real) return std::nullopt;
    o.reals[i] = *real;
  }
  // A missing switch reads as 1 and a missing weight as 0.5. An item that is present with the
  // wrong type still fails the parse instead of taking the default.
  std::int64_t switches[2] = {1, 1};
  for (std::int32_t i = 0; i < 2; ++i) {
    if (const DataItem* item = first_with_code(items, 71 + i)) {
      const std::optional<std::int64_t> value = data_item_integer(*item);
      if (!value) return std::nullopt;
      switches[i] = *value;
    }
  }
  double weights[2] = {0.5, 0.5};
  for (std::int32_t i = 0; i < 2; ++i) {
    if (const DataItem* item = first_with_code(items, 44 + i)) {
      const std::optional<double> value = real_of(item);
      if (!value) return std::nullopt;
      weights[i] = *value;
    }
  }
  for (std::int32_t i = 0; i < 4; ++i) {
    const DataItem* item = first_with_code(items, 290 + i);
    if (item == nullptr) {
      // Codes 290 to 292 are required; only 293 may be missing, and it then reads as true.
      if (i < 3) return std::nullopt;
      o.flags[i] = true;
      continue;
    }
    const std::optional<bool> flag = xrecord_value_as_flag(*item);
    if (!flag) return std::nullopt;
    o.flags[i] = *flag;
  }
  // Range checks before narrowing, so a wide value never wraps into range.
  if (*mode_value < 0 || *mode_value > 6) return std::nullopt;
  for (const std::int64_t value : switches) {
    if (value != 0 && value != 1) return std::nullopt;
  }
  o.mode = static_cast<std::int32_t>(*mode_value);
  o.start_switch = static_cast<std::int32_t>(switches[0]);
  o.end_switch = static_cast<std::int32_t>(switches[1]);
  o.start_weight = weights[0];
  o.end_weight = weights[1];
  for (const DataItem& item : items) {
    if (item.code != 91) continue;
    const std::optional<std::int64_t> index = data_item_integer(item);
    if (!index || *index < 1 || *index > static_cast<std::int64_t>(kMaxLoftIndices)) return std::nullopt;
    // Tested before the push, so an overlong list is refused at the limit instead of growing
    // further.
    if (o.indices.size() == kMaxLoftIndices) return std::nullopt;
    o.indices.push_back(static_cast<std::uint64_t>(*index));
  }
  // Catches what the steps above let through: reals and weights that are not finite, or negative
  // where that is not allowed.
  if (!loft_options_valid(o)) return std::nullopt;
  const DataItem* type = first_with_code(items, 92);
  // Without a 92 item the options have no entity, and any 93 or 310 items are ignored.
  if (type == nullptr) return o;
  const DataItem* bits = first_with_code(items, 93);
  const std::optional<std::int64_t> bit_count = bits ? data_item_integer(*bits) : std::nullopt;
  // The limit is applied before the reserve below, so a huge count in the record cannot set the
  // size of the allocation.
  if (!bit_count || *bit_count < 1 || static_cast<std::uint64_t>(*bit_count) > kMaxLoftEntityBits) return std::nullopt;
  // Whole bytes, rounded up: 9 bits take 2 bytes.
  const std::size_t expected = static_cast<std::size_t>((*bit_count + 7) / 8);
  EncodedEntityBits entity;
  entity.bit_count = static_cast<std::uint64_t>(*bit_count);
  entity.bytes.reserve(expected);
  for (const DataItem& item : items) {
    if (item.code != 310) continue;
    const auto* piece = std::get_if<std::vector<std::uint8_t>>(&item.value);
    // The bytes collected so far never exceed the expected size, so this unsigned subtraction
    // cannot wrap.
    if (piece == nullptr || piece->size() > expected - entity.bytes.size()) return std::nullopt;
    entity.bytes.insert(entity.bytes.end(), piece->begin(), piece->end());
  }
  if (entity.bytes.size() != expected) return std::nullopt;
  const std::optional<std::int64_t> type_code = data_item_integer(*type);
  if (!type_code || *type_code < INT32_MIN || *type_code > INT32_MAX) return std::nullopt;
  entity.type_code = static_cast<std::int32_t>(*type_code);
  // Decoding serves only as a test here: its result is dropped and the original bytes are kept.
  if (!codec.decode || !codec.decode(entity.type_code, entity.bit_count, entity.bytes)) return std::nullopt;
  o.entity = std::move(entity);
  return o;
}

std::optional<std::int64_t> data_item_integer(const DataItem& item) {
  // The stored type decides, not the group code. Bools, doubles, handles and byte lists give no
  // value, which callers use as their type check.
  if (const auto* v = std::get_if<std::int16_t>(&item.value)) return *v;
  if (const auto* v = std::get_if<std::int32_t>(&item.value)) return *v;
  if (const auto* v = std::get_if<std::uint8_t>(&item.value)) return *v;
  return std::nullopt;
}

}  // namespace kestrand
