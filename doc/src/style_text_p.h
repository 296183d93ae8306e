// Number texts of the style, default and library code of the document model;
// the text services themselves come from the base library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace vorn::doc::style_text {

// Decimal reals of the style and library texts: also "inf", "infinity" and
// "nan" in any case.
inline constexpr RealSyntax kRealWithWords{.words = true};

// Trim, then cut to 255 characters.
std::string trim_and_cut(std::string_view text, std::size_t max_chars = 255);

// Shortest decimal text that reads back as the same value, never in exponent
// form; a whole value has no decimal point ("1", "0", "2.5").
std::string plain_number(double value);
// Shortest decimal text in the JSON writer's manner: "2.5", "1.0", "1e21".
std::string json_real_text(double value);
// Fixed-point text with exactly `decimals` digits after the point.
std::string fixed_text(double value, int decimals);

// Rounds half away from zero and saturates to the 64-bit range; none when the
// value is not finite.
std::optional<std::int64_t> round_saturating(double value);

}  // namespace vorn::doc::style_text
