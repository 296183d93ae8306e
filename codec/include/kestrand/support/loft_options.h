// The loft options of a solid-history loft node as the codec keeps them in its
// "QUORVANE_LOFT_OPTIONS_V1" round-trip record: the values the record is
// written with, the reader that gives them back and the limits it accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kestrand/objects/cad_object.h"
#include "kestrand/support/loft_roundtrip.h"

namespace kestrand {

inline constexpr std::size_t kMaxLoftIndices = 100000;
inline constexpr std::uint64_t kMaxLoftEntityBits = std::uint64_t{1} << 26;

// Mode 0 to 6, switches 0 or 1, every real finite, the third and fourth real
// and both weights not negative, every index 1 to 100000 and at most 100000
// of them.
bool loft_options_valid(const LoftOptions& options);

// An integer value of 0 or 1, or a boolean: its truth; anything else none.
std::optional<bool> xrecord_value_as_flag(const DataItem& item);

// The value of a 16-bit, 32-bit or 8-bit unsigned integer item; none for other kinds.
std::optional<std::int64_t> data_item_integer(const DataItem& item);

// The record's values: 90 = 1, 70, 40 to 43, 71, 72, 44, 45, 290 to 293, one
// 91 per index (its low 32 bits), then for an entity 92, 93 and its bytes as
// 310 pieces of at most 127 bytes.
std::vector<DataItem> loft_options_items(const LoftOptions& options);

// Reads the options back: every code is looked up by its first occurrence,
// the 91 and 310 values in list order. None for a missing or mistyped
// required value, a value out of range, entity bytes that do not match the
// bit count, or an entity the codec cannot decode.
std::optional<LoftOptions> parse_loft_options_record(const std::vector<DataItem>& items, const LoftCurveCodec& codec);

}  // namespace kestrand
