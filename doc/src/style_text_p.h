// Small text helpers shared by the style, default and library code of the
// document model: Unicode white-space trimming, ASCII case folding, strict
// decimal parsing and shortest number texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::doc::style_text {

// True for the Unicode White_Space characters.
bool is_unicode_space(char32_t c);

// Removes leading and trailing Unicode white space (UTF-8 input; invalid
// bytes are never white space).
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);

char ascii_lower(char c);
char ascii_upper(char c);
std::string to_ascii_lower(std::string_view text);
std::string to_ascii_upper(std::string_view text);
// Same length and equal ignoring ASCII case.
bool iequals(std::string_view a, std::string_view b);
bool istarts_with(std::string_view text, std::string_view prefix);

// An optional single sign, then one or more ASCII digits and nothing else,
// within the range of the type.
std::optional<std::int64_t> parse_i64(std::string_view text);
std::optional<std::int32_t> parse_i32(std::string_view text);
// Decimal floating-point syntax with optional sign and exponent; also "inf",
// "infinity" and "nan" in any case. The whole text must be consumed.
std::optional<double> parse_f64(std::string_view text);

// The length of the UTF-8 character starting at text[i] (1 for a stray byte).
std::size_t utf8_char_length(std::string_view text, std::size_t i);
// Decodes the character at text[i]; a stray byte decodes as U+FFFD.
char32_t utf8_decode(std::string_view text, std::size_t i, std::size_t* length);
// Keeps at most `max_chars` characters (not bytes).
std::string truncate_chars(std::string_view text, std::size_t max_chars);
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
