// Sections and records of a tag list: boundaries only, no copies of tags.
#include "vorn/dxf/sections.h"

#include <mutex>
#include <set>

namespace vorn::dxf {
namespace {

// The record type of a group-0 tag as a view. The readers give group 0 a
// stored text, which the view points into; a tag built with another kind of
// value has its text formatted once and kept for the life of the program, so
// the view stays valid.
std::string_view record_type_name(const DxfTag& tag) {
  if (tag.value.has_stored_text()) return tag.value.stored_text();
  static std::mutex mutex;
  static std::set<std::string, std::less<>> formatted;
  std::string text = tag.text();
  const std::lock_guard lock(mutex);
  return *formatted.insert(std::move(text)).first;
}

}  // namespace

std::vector<DxfSection> index_sections(std::span<const DxfTag> tags) {
  std::vector<DxfSection> sections;
  const std::size_t n = tags.size();
  std::size_t i = 0;
  while (i < n) {
    if (!is_dxf_keyword(tags[i], "SECTION")) {
      ++i;
      continue;
    }
    DxfSection section;
    if (i + 1 < n && tags[i + 1].code == 2 && tags[i + 1].value.has_stored_text())
      section.name = trim_text_end(tags[i + 1].value.stored_text());
    const std::size_t begin = std::min(i + 2, n);
    std::size_t end = begin;
    while (end < n && !is_dxf_keyword(tags[end], "ENDSEC") && !is_dxf_keyword(tags[end], "EOF")) ++end;
    section.tags = tags.subspan(begin, end - begin);
    sections.push_back(section);
    i = end + 1;
  }
  return sections;
}

std::vector<std::size_t> record_starts(std::span<const DxfTag> tags) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 0) starts.push_back(i);
  return starts;
}

std::vector<DxfRecordView> split_records(std::span<const DxfTag> tags, std::span<const std::size_t> starts) {
  std::vector<DxfRecordView> records;
  records.reserve(starts.size());
  const std::size_t n = tags.size();
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t s = starts[k];
    const std::size_t e = k + 1 < starts.size() ? starts[k + 1] : n;
    DxfRecordView record;
    if (s < n) record.type_name = record_type_name(tags[s]);
    if (s + 1 <= e && e <= n) record.tags = tags.subspan(s + 1, e - (s + 1));
    records.push_back(record);
  }
  return records;
}

}  // namespace vorn::dxf
