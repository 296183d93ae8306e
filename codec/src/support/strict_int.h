// The strict signed 32-bit decimal parse: an optional sign and digits only,
// with the reason of a failure.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

namespace kestrand {

enum class IntParseFailure : std::uint8_t { Empty, InvalidDigit, PositiveOverflow, NegativeOverflow };

// A signed 32-bit decimal: an optional sign and digits only (no blanks, the
// text is not trimmed).
std::variant<std::int32_t, IntParseFailure> parse_int32_strict(std::string_view text);

}  // namespace kestrand
