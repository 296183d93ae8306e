// DIMSTYLE records: the variables of a dimension style come from the record's
// own groups, the standard "DSTYLE" list, the program's "DIMVARS" list and its
// true colours, in rising precedence, and are applied to the standard style so
// that every variable the file leaves out keeps its standard value.
#include "dxf/entities/dim_overrides_p.h"
#include "dxf/tables/tables_p.h"
#include "vorn/base/text.h"
#include "vorn/doc/dim_style_json.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// The "AnnotativeData" list: its first 1070 is a version, the next decides.
bool annotative_style(Tags record) {
  const Tags list = xdata_braced_list(xdata_of_application(record, "AcadAnnotative"), "AnnotativeData");
  bool seen_version = false;
  for (const auto& t : list) {
    if (t.code != 1070) continue;
    if (!seen_version) {
      seen_version = true;
      continue;
    }
    return t.as_int() != 0;
  }
  return false;
}

void merge(doc::DimOverrides& into, doc::DimOverrides&& from) {
  for (auto& [field, value] : from) into.insert_or_assign(field, std::move(value));
}

}  // namespace

void read_dim_style_record(Tags record, doc::Drawing& drawing, const ImportReferences& refs,
                           std::map<std::string, std::size_t>& dim_style_index) {
  const dxf::DxfTag* name_tag = first_tag(record, 2);
  if (name_tag == nullptr) return;
  std::string name = name_tag->text();
  if (name.empty() || drawing.dim_styles.size() >= kMaxTableEntries) return;

  const DimHandleMaps maps = DimHandleMaps::of(refs);
  doc::DimOverrides values;
  // The record's own groups, up to its extended data. The first 70 is the
  // table entry's flags; a later one is DIMTFILLCLR.
  bool flags_seen = false;
  for (const auto& t : record) {
    if (t.code >= 1000) break;
    if (t.code == 70 && !flags_seen) {
      flags_seen = true;
      continue;
    }
    const auto row = dim_field_by_code(t.code);
    if (!row) continue;
    const auto value = convert_dim_value(row->kind, t, maps);
    auto typed = value ? doc::dim_override_from_json(*value) : std::nullopt;
    if (typed) values.insert_or_assign(std::string(row->field), std::move(*typed));
  }
  merge(values, read_dstyle_overrides(xdata_braced_list(xdata_of_application(record, "ACAD"), "DSTYLE"), maps));
  merge(values, read_dstyle_overrides(xdata_braced_list(own_app_xdata(record), "DIMVARS"), maps));
  merge(values, read_true_color_overrides(record));

  doc::DimStyle style = doc::DimStyle::standard();
  style.name = name;
  style.annotative = annotative_style(record);
  // Values the style refuses keep their standard value.
  (void)doc::apply_dim_overrides(style, values);

  const std::string key = ascii_lowercase(name);
  auto& styles = drawing.dim_styles.items_mut();
  if (const auto found = dim_style_index.find(key); found != dim_style_index.end() && found->second < styles.size()) {
    styles[found->second] = std::move(style);
    return;
  }
  dim_style_index[key] = styles.size();
  styles.push_back(std::move(style));
}

}  // namespace vorn::io
