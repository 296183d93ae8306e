// The parts of a modelled record that the model leaves out: its links to kept
// objects, the extended data of applications the program does not read, and
// a few properties (material, shadow mode, colour-book colour, MTEXT
// background fill).
#include "dxf/retention/retention_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

bool is_dropped_application(std::string_view app, std::string_view type_name) {
  if (app.empty() || app == "VORN" || app == "TOLVERIN") return true;
  if (app == "ACAD" && (type_name == "DIMSTYLE" || type_name == "DIMENSION")) return true;
  return app == "ACADANNOTATIVE" || app == "ACCMTRANSPARENCY" || app == "ACAECLAYERSTANDARD";
}

// Every tag after the 1001 tag has a code of 1000 or more and the braces balance.
bool well_formed_group(RecordTags group) {
  int depth = 0;
  for (const dxf::DxfTag& t : group.subspan(1)) {
    if (t.code < 1000) return false;
    if (t.code != 1002) continue;
    const std::string text = t.text();
    const std::string_view v = trim_unicode_space(text);
    if (v == "{") {
      ++depth;
    } else if (v == "}") {
      if (depth == 0) return false;
      --depth;
    }
  }
  return depth == 0;
}

void carry_xdata(std::vector<doc::RawGroup>& out, std::string_view type_name, RecordTags tags) {
  std::size_t i = 0;
  while (i < tags.size() && tags[i].code != 1001) ++i;
  while (i < tags.size()) {
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 1001) ++end;
    const RecordTags group = tags.subspan(i, end - i);
    i = end;
    const std::string app = ascii_uppercase(trim_unicode_space(group.front().text()));
    if (is_dropped_application(app, type_name)) continue;
    if (out.size() + group.size() > kMaxCarriedXdataTags) continue;
    if (group.size() >= 2 && !well_formed_group(group)) continue;
    for (const dxf::DxfTag& t : group) out.push_back({t.text(), t.code});
  }
}

// The tags of the AcDbEntity subclass (entity-like records) or the whole
// record of a LAYER before its extended data; empty otherwise.
RecordTags property_range(std::string_view type_name, RecordTags tags, bool entity_like) {
  if (!entity_like) {
    if (type_name != "LAYER") return {};
    std::size_t end = 0;
    while (end < tags.size() && tags[end].code < 1000) ++end;
    return tags.first(end);
  }
  // The marker is looked for in the whole record, extended data included.
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 100) continue;
    const std::string text = tags[i].text();
    if (trim_unicode_space(text) != "AcDbEntity") continue;
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 100 && tags[end].code < 1000) ++end;
    return tags.subspan(i + 1, end - i - 1);
  }
  return {};
}

}  // namespace

bool record_may_carry_extras(std::string_view type_name, RecordTags tags) {
  const bool mtext = type_name == "MTEXT";
  bool color_value = false;
  bool color_name = false;
  for (const dxf::DxfTag& t : tags) {
    switch (t.code) {
      case 102:
      case 1001:
      case 284:
      case 347:
        return true;
      case 420:
        color_value = true;
        break;
      case 430:
        color_name = true;
        break;
      case 45:
      case 63:
      case 90:
      case 441:
        if (mtext) return true;
        break;
      default:
        break;
    }
  }
  return color_value && color_name;
}

RecordExtras collect_record_extras(std::string_view type_name, RecordTags tags, bool entity_like,
                                   bool skip_properties, const std::unordered_set<HandleKey>& retained_handles) {
  RecordExtras extras;
  // Reactors and the extension dictionary sit in 102 groups; most records have none.
  if (has_link_groups(tags)) {
    const RecordLinks links = scan_record_links(tags);
    if (links.extension_dictionary && retained_handles.count(*links.extension_dictionary) != 0)
      extras.extension_dictionary = nonzero_handle(*links.extension_dictionary);
    for (const HandleKey& reactor : links.reactors) {
      if (retained_handles.count(reactor) == 0) continue;
      if (auto value = nonzero_handle(reactor)) extras.reactors.push_back(*value);
    }
  }

  carry_xdata(extras.xdata, type_name, tags);
  if (skip_properties) return extras;

  const RecordTags range = property_range(type_name, tags, entity_like);
  const dxf::DxfTag* color_value = nullptr;
  const dxf::DxfTag* color_name = nullptr;
  for (const dxf::DxfTag& t : range) {
    if (t.code == 420 && !color_value) color_value = &t;
    if (t.code == 430 && !color_name) color_name = &t;
  }
  extras.extra_properties = collect_code284_347_groups(range);
  if (color_value && color_name) {
    std::string name = color_name->text();
    if (!trim_unicode_space(name).empty()) extras.color_book.emplace(color_value->text(), std::move(name));
  }
  if (entity_like && type_name == "MTEXT") extend_code45_63_90_441_groups(tags, extras.extra_properties);
  return extras;
}

}  // namespace vorn::io
