// Kept-group edits of dynamic block evaluation.
#include "vorn/doc/group_edits.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "style_text_p.h"

namespace vorn::doc {

namespace st = style_text;

// Filters lists of coded groups in place and builds a new record for a grip location. The
// functions don't call each other. The brace flag of the first belongs to the caller, so a braced
// run may start in one list and end in the next.
void strip_identity_groups(std::vector<RawGroup>& groups, bool& inside_braces) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    RawGroup& group = groups[i];
    bool keep = false;
    if (group.code == 102) {
      inside_braces = !group.text.empty() && group.text[0] == '{';
    } else if (!inside_braces) {
      keep = group.code != 5 && group.code != 330;
    }
    if (keep) {
      // The check avoids moving a group onto itself, which could leave its text empty.
      if (kept != i) groups[kept] = std::move(group);
      ++kept;
    }
  }
  groups.resize(kept);
}

void drop_records_with_ids(std::vector<std::vector<RawGroup>>& records, std::span<const std::int32_t> ids) {
  if (ids.empty()) return;
  std::erase_if(records, [&](const std::vector<RawGroup>& record) {
    // Only a record led by code 1071 can match; the rest stay, as do those whose id doesn't parse.
    if (record.empty() || record.front().code != 1071) return false;
    std::optional<std::int32_t> id = parse_int32(trim_unicode_space(record.front().text));
    return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
  });
}

std::pair<std::int32_t, std::vector<RawGroup>> grip_location_record(std::int32_t id, double x, double y,
                                                                    double z) {
  std::vector<RawGroup> groups;
  // A location within 1e-9 of zero on each axis yields the id with no groups.
  if (std::fabs(x) < 1e-9 && std::fabs(y) < 1e-9 && std::fabs(z) < 1e-9) return {id, std::move(groups)};
  groups.reserve(5);
  groups.push_back(RawGroup{std::to_string(id), 1071});
  groups.push_back(RawGroup{"GRIPLOC", 300});
  groups.push_back(RawGroup{st::plain_number(x), 11});
  groups.push_back(RawGroup{st::plain_number(y), 21});
  groups.push_back(RawGroup{st::plain_number(z), 31});
  return {id, std::move(groups)};
}

}  // namespace vorn::doc
