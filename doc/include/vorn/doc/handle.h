// Handle: the unsigned 64-bit number that names every record of a drawing,
// with its hexadecimal text form.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::doc {

struct Handle {
  std::uint64_t value = 0;

  constexpr bool is_null() const { return value == 0; }
  friend constexpr auto operator<=>(const Handle&, const Handle&) = default;
};

// "Handle(26)": the debug form (the number in decimal).
std::string debug_string(Handle handle);
// The multi-line debug form: "Handle(\n    26,\n)".
std::string debug_string_pretty(Handle handle);
// Upper-case hexadecimal without leading zeros ("1F"; "0" for handle 0).
std::string hex_text(Handle handle);

// Reads a handle text: Unicode white space trimmed, then one or more ASCII hex
// digits (no sign, prefix or separator) whose value fits in 64 bits; leading
// zeros are allowed in any number. Nothing for anything else. "0" gives 0.
std::optional<std::uint64_t> parse_hex_handle(std::string_view text);

}  // namespace vorn::doc

template <>
struct std::hash<vorn::doc::Handle> {
  std::size_t operator()(vorn::doc::Handle h) const noexcept { return std::hash<std::uint64_t>{}(h.value); }
};
