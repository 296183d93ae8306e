// Bit-double runs, handle pairs, MLINESTYLE element linetypes and class gathering.
#include "io/dwg/dwg_list_helpers.h"

#include <utility>

#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "kestrand/io/dwg/version_class.h"
#include "vorn/base/text.h"

namespace kestrand {

std::vector<double> read_bd_list(MergedReader& reader, std::int32_t start, std::int32_t end) {
  std::vector<double> values;
  if (start >= end) return values;
  // A BD takes at least two main bits: storage follows what the main data
  // holds, and no value is made once a stream has run out.
  values.reserve(object_reading::main_room(reader, static_cast<std::int64_t>(end) - start, 2));
  for (std::int64_t i = start; i < end && !reader.any_failed(); ++i) values.push_back(reader.read_bit_double());
  return values;
}

std::vector<std::pair<std::uint64_t, double>> read_handle_pairs(MergedReader& reader,
                                                                const std::vector<double>& values) {
  std::vector<std::pair<std::uint64_t, double>> pairs;
  pairs.reserve(values.size());
  for (const double value : values) pairs.emplace_back(reader.read_handle_reference(), value);
  return pairs;
}

std::vector<MLineStyleElementLinetype> mline_style_element_linetypes(
    const std::vector<MLineStyleElementReference>& elements, const std::vector<std::string>& linetype_names,
    const std::unordered_map<std::uint64_t, std::string>& names_by_handle, DwgVersion version) {
  const bool handles_are_references = version_at_least(version, DwgVersion::AC1032);
  std::vector<MLineStyleElementLinetype> out;
  out.reserve(elements.size());
  for (const MLineStyleElementReference& element : elements) {
    std::string name = "BYLAYER";
    if (handles_are_references) {
      const auto it = names_by_handle.find(element.linetype);
      if (it != names_by_handle.end()) name = it->second;
    } else if (element.linetype == 0x7FFF) {
      name = "ByLayer";
    } else if (element.linetype < linetype_names.size()) {
      name = linetype_names[static_cast<std::size_t>(element.linetype)];
    }
    out.push_back({std::move(name), element.offset, element.color});
  }
  return out;
}

std::vector<DxfClass> gather_class_records(const std::vector<std::string_view>& names,
                                           const ClassCollection& classes) {
  // Each record goes out as the collection stores it; only the key that
  // spots a second use is upper-cased.
  std::vector<DxfClass> out;
  std::unordered_set<std::string> seen;
  for (const std::string_view name : names) {
    const DxfClass* found = find_class(classes, name);
    if (found == nullptr || !seen.insert(vorn::ascii_uppercase(found->dxf_name)).second) continue;
    out.push_back(*found);
  }
  return out;
}

}  // namespace kestrand
