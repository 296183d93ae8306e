// Header variables kept in the program's own dictionary entries: the four
// dimension variables of VORN_DIMVARS, DIMASSOC and CMLEADERSTYLE.

#include "dxf/driver/header_pass_p.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/dxf/tag.h"

namespace vorn::io {

// Gives nothing when the trimmed text does not parse, which callers treat as "leave the variable
// alone".
std::optional<std::int64_t> read_decimal_integer(std::string_view text) { return parse_int64(trim_unicode_space(text)); }

// Reads "NAME=number" items split by semicolons. "DIMUPT=1;DIMALTTZ=99" sets DIMUPT and drops the
// second item, as 99 exceeds its maximum of 15.
void apply_dimvars(const ObjectsContext& objects, doc::HeaderVars& header) {
  const auto text = dictionary_entry_text(objects, "VORN_DIMVARS");
  if (!text) return;
  struct Key {
    std::string_view name;
    std::uint64_t max;
  };
  static constexpr Key kKeys[] = {{"DIMTXTDIRECTION", 1}, {"DIMUPT", 1}, {"DIMALTTD", 8}, {"DIMALTTZ", 15}};
  std::string_view rest = *text;
  while (true) {
    const std::size_t semi = rest.find(';');
    // With no semicolon left, semi is npos and the item is the whole remainder, so the last item
    // needs no terminator.
    const std::string_view item = rest.substr(0, semi);
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos) {
      const auto value = read_decimal_integer(item.substr(eq + 1));
      const std::string_view key = trim_unicode_space(item.substr(0, eq));
      if (value) {
        for (const Key& k : kKeys) {
          // The unsigned cast checks both ends at once: -1 becomes a huge number and fails the
          // maximum. Names must match in exact case.
          if (key == k.name && static_cast<std::uint64_t>(*value) <= k.max) {
            header.set(k.name, doc::HeaderValue::integer(*value));
          }
        }
      }
    }
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
}

// A number outside 0 to 2, or text that is no number, leaves the header value as it was.
void apply_dimassoc_entry(const ObjectsContext& objects, doc::HeaderVars& header) {
  const auto text = own_entry_text(objects, "DIMASSOC");
  if (!text) return;
  const auto value = read_decimal_integer(*text);
  if (value && *value >= 0 && *value <= 2) header.set("DIMASSOC", doc::HeaderValue::integer(*value));
}

// The entry and the variable have different names. Blank text is ignored; other text is stored as
// written, since trimming serves only the test.
void apply_mleader_style_entry(const ObjectsContext& objects, doc::HeaderVars& header) {
  const auto text = own_entry_text(objects, "MLEADERSTYLE");
  if (!text || trim_unicode_space(*text).empty()) return;
  header.set("CMLEADERSTYLE", doc::HeaderValue::text(*text));
}

}  // namespace vorn::io
