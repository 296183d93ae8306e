// The first pass over OBJECTS records: files what the header pass and the
// driver need from ten object types, within fixed caps.
#include "dxf/blocks/blocks_p.h"
#include "dxf/entities/record_helpers_p.h"
#include "dxf/entities/annotation_pass_p.h"
#include "vorn/base/text.h"
#include "vorn/io/objects_context.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

using Tags = std::span<const dxf::DxfTag>;

// The first group 5 wins. A record without one gets the default key, so such records share one key
// wherever their handle is used below.
HandleKey record_handle(Tags tags) {
  for (const auto& t : tags)
    if (t.code == 5) return HandleKey(t.text());
  return {};
}

bool is_marker(const dxf::DxfTag& t, std::string_view name) { return t.code == 100 && t.stored_text() == name; }

void collect_layout(ObjectsContext& ctx, Tags tags) {
  // Either list at its cap ends the collection for both, before anything of the record is read.
  if (ctx.layout_views.size() >= kMaxObjectsListEntries || ctx.layout_ucs.size() >= kMaxObjectsListEntries) return;
  // Group codes repeat between the subclasses of a LAYOUT: in the plot settings before the marker,
  // group 1 is the page setup name, not the layout name. Without the marker the whole record is
  // searched.
  Tags sub = tags;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (is_marker(tags[i], "AcDbLayout")) {
      sub = tags.subspan(i);
      break;
    }
  }
  const dxf::DxfTag* name_tag = first_tag(sub, 1);
  if (!name_tag) return;
  const std::string name = name_tag->text();

  Tags view = xdata_braced_list(own_app_xdata(tags), "PSVIEW");
  const dxf::DxfTag* x = first_tag(view, 1010);
  const dxf::DxfTag* y = first_tag(view, 1020);
  const dxf::DxfTag* size = first_tag(view, 1040);
  // A view needs all three numbers; a partial one is dropped, yet the UCS below is still read.
  if (x && y && size) ctx.layout_views.push_back({name, x->as_real(), y->as_real(), size->as_real()});

  // Origin, X axis and Y axis must all be present. The handle in group 345 is optional and leaves
  // `ucs_handle` empty when missing.
  if (has_tag_with_code(sub, 13) && has_tag_with_code(sub, 16) &&
      has_tag_with_code(sub, 17)) {
    LayoutUcs ucs{name, read_tag_point(sub, 13), read_tag_point(sub, 16),
                  read_tag_point(sub, 17), std::nullopt};
    if (const dxf::DxfTag* h = first_tag(sub, 345)) ucs.ucs_handle = h->text();
    ctx.layout_ucs.push_back(std::move(ucs));
  }
}

// Pairs each group 3 name with the next group 350 or 360. Other groups in between do not break the
// pair, a second name before any handle replaces the first, and a handle with no name waiting is
// skipped.
void collect_dictionary(ObjectsContext& ctx, const HandleKey& handle, Tags tags) {
  std::optional<std::string> pending;
  for (const auto& t : tags) {
    if (t.code == 3) {
      pending = t.text();
    } else if ((t.code == 350 || t.code == 360) && pending) {
      if (ctx.entry_names.size() < kMaxObjectsListEntries) {
        HandleKey entry(t.text());
        // The pair is stored before the next line moves `entry` away. A handle listed as "A" and
        // later as "B" gives two pairs here but one name, "B", in `entry_names`.
        if (ctx.dictionary_entries.size() < kMaxObjectsListEntries) ctx.dictionary_entries.emplace_back(handle, entry);
        ctx.entry_names[std::move(entry)] = std::move(*pending);
      }
      pending.reset();
    }
  }
}

}  // namespace

TagList copy_tags(std::span<const dxf::DxfTag> tags) { return TagList(tags.begin(), tags.end()); }

// Only ASCII letters are folded; other characters must match exactly.
bool has_name_ignoring_case(std::span<const doc::AnnoScale> scales, std::string_view name) {
  for (const auto& s : scales)
    if (equals_ignoring_ascii_case(s.name, name)) return true;
  return false;
}

// Called once per record, adding to what earlier records left in `ctx`. Type names are compared
// exactly, and a type not listed here changes nothing.
void collect_object_record(ObjectsContext& ctx, std::string_view type, std::span<const dxf::DxfTag> tags) {
  const HandleKey handle = record_handle(tags);
  if (type == "SCALE") {
    if (ctx.scales.size() >= kMaxScales) return;
    if (auto scale = read_scale_object(tags)) {
      // The names are kept apart from the list, so a file of many SCALE records
      // of names already listed costs one lookup each, not a scan of the list.
      if (ctx.scale_names.size() != ctx.scales.size()) {
        // Each scale accepted below adds one name to the set, so differing sizes mean that the set
        // does not mirror the list and must be rebuilt before it can judge duplicates.
        ctx.scale_names.clear();
        for (const auto& s : ctx.scales) ctx.scale_names.insert(ascii_lowercase(s.name));
      }
      // The first SCALE of a name wins: after "Half", a record named "HALF" fails the insert and
      // is dropped.
      if (ctx.scale_names.insert(ascii_lowercase(scale->name)).second) ctx.scales.push_back(std::move(*scale));
    }
  } else if (type == "GROUP" || type == "TABLESTYLE" || type == "MLEADERSTYLE") {
    auto& list = type == "GROUP" ? ctx.group_objects
                 : type == "TABLESTYLE" ? ctx.table_style_objects
                                        : ctx.mleader_style_objects;
    // The tags are copied, so the stored record does not depend on the span passed in.
    if (list.size() < kMaxObjectsListEntries) list.push_back({handle, copy_tags(tags)});
  } else if (type == "LAYOUT") {
    collect_layout(ctx, tags);
  } else if (type == "XRECORD") {
    if (ctx.xrecords.size() >= kMaxObjectsListEntries) return;
    // A repeated handle replaces the earlier tags but keeps its first place in `xrecord_order`,
    // which therefore lists each handle once.
    auto [it, inserted] = ctx.xrecords.insert_or_assign(handle, copy_tags(tags));
    if (inserted) ctx.xrecord_order.push_back(handle);
  } else if (type == "DIMASSOC") {
    if (ctx.dimassoc_objects.size() < kMaxObjectsListEntries) ctx.dimassoc_objects.push_back(copy_tags(tags));
  } else if (type == "DICTIONARY") {
    collect_dictionary(ctx, handle, tags);
  } else if (type == "SORTENTSTABLE") {
    if (ctx.sort_tables.size() >= kMaxObjectsListEntries) return;
    if (auto table = read_sortents_table(tags)) ctx.sort_tables.push_back(std::move(*table));
  } else if (type == "WIPEOUTVARIABLES") {
    const dxf::DxfTag* t = first_tag(tags, 70);
    // A missing group 70 becomes -1 and so fails the range test. The last record decides: one with
    // an unusable value also clears what an earlier record set.
    const std::int64_t v = t ? t->as_int() : -1;
    if (v >= 0 && v <= 2) ctx.wipeout_frame = v;
    else ctx.wipeout_frame.reset();
  }
}

// Searches the entry names of all dictionaries together, with exact case, and joins the text
// groups of the XRECORD behind the first match. If that handle has no collected XRECORD the result
// is none; no other entry of the same name is tried.
std::optional<std::string> dictionary_entry_text(const ObjectsContext& objects, std::string_view name) {
  const HandleKey* entry = nullptr;
  for (const auto& [handle, entry_name] : objects.entry_names) {
    if (entry_name == name) {
      entry = &handle;
      break;
    }
  }
  if (!entry) return std::nullopt;
  auto it = objects.xrecords.find(*entry);
  if (it == objects.xrecords.end()) return std::nullopt;
  std::string text;
  for (const auto& t : it->second) {
    if (t.code != 1 && t.code != 3) continue;
    // Tested before appending, so the result can exceed the limit by the text of one tag, and what
    // follows is cut off without notice.
    if (text.size() > kPayloadTextLimit) break;
    if (t.value.has_stored_text()) text += t.stored_text();
    else text += t.text();
  }
  return text;
}

std::optional<std::string> own_entry_text(const ObjectsContext& objects, std::string_view suffix) {
  std::string name = "VORN_";
  name += suffix;
  // An XRECORD without text groups gives an empty string, which still counts as found and keeps
  // the second prefix from being tried.
  if (auto t = dictionary_entry_text(objects, name)) return t;
  name = "TOLVERIN_";
  name += suffix;
  return dictionary_entry_text(objects, name);
}

// Group 330 also lists reactors inside braces, so those are skipped. With 102 "{ACAD_REACTORS",
// 330 "1F", 102 "}", 330 "1A" the owner is "1A". The search ends at the first subclass marker,
// because a 330 after it is subclass data.
std::optional<HandleKey> owner_handle(std::span<const dxf::DxfTag> tags) {
  bool in_group = false;
  for (const auto& t : tags) {
    if (t.code == 100) return std::nullopt;
    if (t.code == 102) {
      in_group = trim_unicode_space(t.stored_text()).starts_with("{");
    } else if (t.code == 330 && !in_group) {
      return HandleKey(t.text());
    }
  }
  return std::nullopt;
}

}  // namespace vorn::io
