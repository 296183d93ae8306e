// Sections and records of a tag list: views into the one tag vector, no copies.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/dxf/tag.h"

namespace vorn::dxf {

struct DxfSection {
  // The text of the group-2 tag after "SECTION", trailing white space removed;
  // empty when that tag is missing, has another code or a numeric value.
  std::string_view name;
  // The body: the tags after the name tag up to the closing "ENDSEC" or "EOF".
  std::span<const DxfTag> tags;
};

struct DxfRecordView {
  // DxfTag::text of the record's group-0 tag, untrimmed: a view into the tag
  // storage, so splitting a section allocates nothing per record.
  std::string_view type_name;
  // The tags after the group-0 tag up to the next group-0 tag.
  std::span<const DxfTag> tags;
};

// Every SECTION ... ENDSEC/EOF run of the tags, in file order.
std::vector<DxfSection> index_sections(std::span<const DxfTag> tags);
// Positions of every tag with group code 0, ascending.
std::vector<std::size_t> record_starts(std::span<const DxfTag> tags);
// One record per start, each running to the next start or the end of the tags.
std::vector<DxfRecordView> split_records(std::span<const DxfTag> tags, std::span<const std::size_t> starts);

}  // namespace vorn::dxf
