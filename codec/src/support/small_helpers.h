// Small services several parts of the codec share: a strict decimal parse, a
// hexadecimal byte parse at a position, the plain INSERT constructor, the bit
// reader constructors of a header section, the once-only error note of a DWG
// stream, the four-point homogeneous transform and the keyword tokens of an
// ACIS transform record. None keeps state of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/matrix4.h"
#include "core/vector3.h"
#include "entities/insert_entities.h"
#include "io/code_page.h"
#include "io/dwg/dwg_stream_readers/bit_reader.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "support/acis_data.h"

namespace kestrand {

enum class IntParseFailure : std::uint8_t { Empty, InvalidDigit, PositiveOverflow, NegativeOverflow };

// A signed 32-bit decimal: an optional sign and digits only (no blanks, the
// text is not trimmed).
std::variant<std::int32_t, IntParseFailure> parse_int32_strict(std::string_view text);

// The one or two hexadecimal digits at byte position i (one at the end of a
// text of odd length; 0 for i at the end); one leading "+" is skipped. None
// for anything else, including a window that splits a multi-byte character.
std::optional<std::uint8_t> hex_byte_at(std::string_view text, std::size_t i);

// An INSERT of the block at the point: unit scale, no rotation, normal +Z, one
// column and one row, no attributes, default common data.
Insert new_insert(std::string block_name, const Vector3& point);

// A reader over a shared copy of the bytes with the given encodings; no end
// limit but the data's own.
BitReader make_bit_reader(std::span<const std::uint8_t> bytes, CodePage code_page, DwgVersionClass version_class,
                          DwgVersion version);
// A merged reader for AC1021 and later: its main stream is a reader over a
// copy of the bytes positioned at the bit offset; no separate text or handle
// stream. Earlier versions get a single stream as well.
MergedReader make_merged_reader(std::span<const std::uint8_t> bytes, DwgVersion version, std::uint64_t bit_offset,
                                CodePage code_page);

// Stores the text as the reader's first error unless it already has one.
void note_first_error(BitReader& reader, std::string text);

// Each point through the matrix with the homogeneous divide; a divisor whose
// magnitude is below 1e-10 counts as 1.
std::array<Vector3, 4> transform_four_points(const std::array<Vector3, 4>& points, const Matrix4& m);

// The rotation, reflection and shear keyword tokens of a transform record.
std::array<AcisToken, 3> acis_transform_keywords(std::string_view a, std::string_view b, std::string_view c);

}  // namespace kestrand
