// Helpers the import driver shares with the section readers: saturating
// counters and the count of records outside sections.
#include <algorithm>
#include <cmath>

#include "dxf/entities/record_helpers_p.h"
#include "dxf/driver/section_readers_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

std::string_view text_of(const dxf::DxfTag& t) { return t.value.has_stored_text() ? t.stored_text() : std::string_view{}; }

}  // namespace

void add_saturating(std::uint64_t& counter, std::uint64_t n) {
  counter = counter > UINT64_MAX - n ? UINT64_MAX : counter + n;
}

void add_unread_records(StrayCounts& unread_records, std::string_view label, std::uint64_t count) {
  if (count == 0) return;
  add_saturating(unread_records[std::string(label)], count);
}

std::uint64_t count_records_outside_sections(Tags tags) {
  std::uint64_t n = 0;
  bool inside = false;
  for (const auto& t : tags) {
    if (t.code != 0) continue;
    const std::string_view s = trim_unicode_space_end(text_of(t));
    if (s == "SECTION") inside = true;
    else if (s == "ENDSEC") inside = false;
    // The driver takes "eof" in any letter case as the end record, so it is
    // never a record out of place either.
    else if (s.size() == 3 && equals_ignoring_ascii_case(s, "EOF")) continue;
    else if (!inside) add_saturating(n, 1);
  }
  return n;
}

}  // namespace vorn::io
