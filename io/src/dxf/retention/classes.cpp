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

}  // namespace

// Finds the first group 91 outside a 102 group. With 102 "{X", 91 "7", 102 "}", 91 "501" the 7 is
// passed over and the result is 501.
std::optional<std::int64_t> proxy_record_class_id(std::span<const doc::RawGroup> groups) {
  bool inside_braces = false;
  for (const doc::RawGroup& g : groups) {
    // Codes from 1000 up are extended data, where the record's own groups have ended.
    if (g.code > 999) return std::nullopt;
    if (g.code == 102) {
      const std::string_view t = trim_unicode_space(g.text);
      // A text that does not begin with '{' closes the group, so braces are a simple on and off
      // switch and do not nest.
      inside_braces = !t.empty() && t.front() == '{';
      continue;
    }
    // The first such group decides: if its text is not an integer, no later 91 is tried.
    if (g.code == 91 && !inside_braces) return dxf::parse_dxf_exact_int(trim_unicode_space(g.text));
  }
  return std::nullopt;
}

std::optional<std::string> header_acad_version(std::span<const dxf::DxfSection> sections) {
  for (const dxf::DxfSection& s : sections) {
    if (!equals_ignoring_ascii_case(s.name, "HEADER")) continue;
    for (std::size_t i = 0; i < s.tags.size(); ++i) {
      if (s.tags[i].code != 9 ||
          !equals_ignoring_ascii_case(trim_unicode_space(s.tags[i].text()), "$ACADVER"))
        continue;
      // Code 9 starts the next header variable, so a 9 straight after $ACADVER means the variable
      // has no value. The bounds test comes first because $ACADVER may be the last tag.
      if (i + 1 >= s.tags.size() || s.tags[i + 1].code == 9) return std::nullopt;
      std::string value(trim_unicode_space(s.tags[i + 1].text()));
      if (value.empty()) return std::nullopt;
      return value;
    }
    // Only the first HEADER section is searched; a later one is not consulted.
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<doc::RawGroup> acdsdata_groups(std::span<const dxf::DxfSection> sections) {
  for (const dxf::DxfSection& s : sections) {
    if (!equals_ignoring_ascii_case(s.name, "ACDSDATA")) continue;
    // The first section of that name is taken, and kMaxAcdsdataTags is passed as the bound on the
    // copy.
    return copy_leading_groups(s.tags, kMaxAcdsdataTags);
  }
  return {};
}

RetainedClasses retain_classes(const doc::Drawing& drawing, std::span<const SectionRecord> classes,
                               std::span<const doc::KeptObject> objects) {
  // Walks all entities of the drawing. A caller that already holds the EntityFacts can use the
  // other overload and spare that walk.
  return retain_classes(scan_drawing_entities(drawing), classes, objects);
}

void add_object_type_names(std::span<const doc::KeptObject> objects, std::unordered_set<std::string>& names) {
  for (const doc::KeptObject& o : objects) names.insert(upper_trimmed(o.type_name));
}

UsedClasses collect_used_classes(const EntityFacts& entities, std::span<const std::string> names,
                                 std::span<const doc::KeptObject> objects) {
  // Class names in use: types of the kept objects and of the unmodelled entities.
  UsedClasses out{entities.unmodelled_types, entities.proxy_seen};
  add_object_type_names(objects, out.names);

  // Proxy records name their class by number (500 + position).
  const auto use_class_id = [&](std::optional<std::int64_t> id) {
    // Class number 503 means position 3, so it marks names[3]. Numbers below 500 are refused
    // before the subtraction, and a position past the end of the names marks nothing.
    if (!id || *id < 500) return;
    const auto position = static_cast<std::uint64_t>(*id) - 500;
    if (position < names.size()) out.names.insert(names[position]);
  };
  for (const doc::KeptObject& o : objects) {
    if (!is_proxy_class_name(o.type_name)) continue;
    // Set even when the record gives no usable class number, so retain_classes still takes its
    // proxy path.
    out.proxy_seen = true;
    use_class_id(proxy_record_class_id(o.groups));
  }
  for (std::int64_t id : entities.proxy_class_ids) use_class_id(id);
  return out;
}

RetainedClasses retain_classes(const EntityFacts& entities, std::span<const SectionRecord> classes,
                               std::span<const doc::KeptObject> objects) {
  std::vector<std::string> names = collect_class_names(classes, kMaxRetainedClasses);
  const UsedClasses used_classes = collect_used_classes(entities, names, objects);
  const std::unordered_set<std::string>& used = used_classes.names;
  const bool proxy_seen = used_classes.proxy_seen;

  RetainedClasses out;
  // Proxy records refer to classes by position, and leaving out one CLASS record would shift those
  // after it. So all are kept if they fit the limit; beyond it only the used ones are. The name
  // list is handed on in both cases.
  if (proxy_seen) {
    std::size_t class_records = 0;
    for (const SectionRecord& r : classes) class_records += r.type_name == "CLASS" ? 1 : 0;
    out.all_classes = class_records <= kMaxRetainedClasses;
    out.class_names = names;
  }
  for (const SectionRecord& r : classes) {
    // Counts the records kept, not those looked at, so unused classes do not use up the limit.
    if (out.classes.size() >= kMaxRetainedClasses) break;
    if (r.type_name != "CLASS") continue;
    if (out.all_classes || used.count(class_name_of(r.tags)) != 0) out.classes.push_back(copy_record_groups(r.tags));
  }
  return out;
}

}  // namespace vorn::io
