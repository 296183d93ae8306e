// The CLASS records kept with the retained objects and proxy records, and the
// whole-file pieces kept beside them: the ACDSDATA section, $ACADVER and the
// registered application names.
#include <unordered_set>

#include "dxf/retention/retention_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// The first group-1 text before the extended data, trimmed and upper-cased.
std::string class_name_of(RecordTags tags) {
  for (const dxf::DxfTag& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 1) return ascii_uppercase(trim_unicode_space(t.text()));
  }
  return {};
}

std::string upper_trimmed(std::string_view text) { return ascii_uppercase(trim_unicode_space(text)); }

// Unmodelled entities of every store, nested records included.
template <typename Visit>
void for_each_unmodelled(const doc::Entity& entity, Visit& visit, int depth = 0) {
  const auto* record = entity.get_if<doc::Unsupported>();
  if (record == nullptr) return;
  visit(*record);
  if (depth >= 16) return;
  for (const doc::Entity& child : record->children) for_each_unmodelled(child, visit, depth + 1);
}

}  // namespace

std::optional<std::int64_t> proxy_record_class_id(std::span<const doc::RawGroup> groups) {
  bool inside_braces = false;
  for (const doc::RawGroup& g : groups) {
    if (g.code > 999) return std::nullopt;
    if (g.code == 102) {
      const std::string_view t = trim_unicode_space(g.text);
      inside_braces = !t.empty() && t.front() == '{';
      continue;
    }
    if (g.code == 91 && !inside_braces) return dxf::parse_dxf_exact_int(trim_unicode_space(g.text));
  }
  return std::nullopt;
}

std::vector<std::string> collect_class_names(std::span<const SectionRecord> classes, std::size_t limit) {
  std::vector<std::string> names;
  for (const SectionRecord& r : classes) {
    if (names.size() >= limit) break;
    if (r.type_name == "CLASS") names.push_back(class_name_of(r.tags));
  }
  return names;
}

std::vector<std::string> collect_app_ids(std::span<const SectionRecord> tables, std::size_t limit) {
  std::vector<std::string> names;
  for (const SectionRecord& r : tables) {
    if (names.size() >= limit) break;
    if (r.type_name != "APPID") continue;
    for (const dxf::DxfTag& t : r.tags) {
      if (t.code >= 1000) break;
      if (t.code == 2) {
        names.emplace_back(trim_unicode_space(t.text()));
        break;
      }
    }
  }
  return names;
}

std::optional<std::string> header_acad_version(std::span<const dxf::DxfSection> sections) {
  for (const dxf::DxfSection& s : sections) {
    if (!equals_ignoring_ascii_case(s.name, "HEADER")) continue;
    for (std::size_t i = 0; i < s.tags.size(); ++i) {
      if (s.tags[i].code != 9 ||
          !equals_ignoring_ascii_case(trim_unicode_space(s.tags[i].text()), "$ACADVER"))
        continue;
      if (i + 1 >= s.tags.size() || s.tags[i + 1].code == 9) return std::nullopt;
      std::string value(trim_unicode_space(s.tags[i + 1].text()));
      if (value.empty()) return std::nullopt;
      return value;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<doc::RawGroup> acdsdata_groups(std::span<const dxf::DxfSection> sections) {
  for (const dxf::DxfSection& s : sections) {
    if (!equals_ignoring_ascii_case(s.name, "ACDSDATA")) continue;
    return raw_groups_of(s.tags.first(std::min(s.tags.size(), kMaxAcdsdataTags)));
  }
  return {};
}

RetainedClasses retain_classes(const doc::Drawing& drawing, std::span<const SectionRecord> classes,
                               std::span<const doc::RetainedObject> objects) {
  // Class names in use: types of the kept objects and of the unmodelled entities.
  std::unordered_set<std::string> used;
  for (const doc::RetainedObject& o : objects) used.insert(upper_trimmed(o.type_name));
  auto add_type = [&](const doc::Unsupported& r) { used.insert(upper_trimmed(r.type_name)); };
  for_each_drawing_entity(drawing, [&](const doc::Entity& e) { for_each_unmodelled(e, add_type); });

  std::vector<std::string> names = collect_class_names(classes, kMaxRetainedClasses);

  // Proxy records name their class by number (500 + position).
  bool proxy_seen = false;
  const auto use_class_number = [&](std::span<const doc::RawGroup> groups) {
    proxy_seen = true;
    const auto id = proxy_record_class_id(groups);
    if (!id || *id < 500) return;
    const auto position = static_cast<std::uint64_t>(*id) - 500;
    if (position < names.size()) used.insert(names[position]);
  };
  for (const doc::RetainedObject& o : objects)
    if (is_proxy_class_name(o.type_name)) use_class_number(o.groups);
  auto add_proxy = [&](const doc::Unsupported& r) {
    if (is_proxy_class_name(r.type_name)) use_class_number(r.groups);
  };
  for_each_drawing_entity(drawing, [&](const doc::Entity& e) { for_each_unmodelled(e, add_proxy); });

  RetainedClasses out;
  if (proxy_seen) {
    std::size_t class_records = 0;
    for (const SectionRecord& r : classes) class_records += r.type_name == "CLASS" ? 1 : 0;
    out.all_classes = class_records <= kMaxRetainedClasses;
    out.class_names = names;
  }
  for (const SectionRecord& r : classes) {
    if (out.classes.size() >= kMaxRetainedClasses) break;
    if (r.type_name != "CLASS") continue;
    if (out.all_classes || used.count(class_name_of(r.tags)) != 0) out.classes.push_back(raw_groups_of(r.tags));
  }
  return out;
}

}  // namespace vorn::io
