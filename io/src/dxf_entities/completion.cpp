// The completion step: runs once an entity's handle is known, resolves
// references by handle through the import's maps and registers the entity in
// the lists later passes work through.
#include <charconv>

#include "dxf_entities/dimensions_p.h"
#include "dxf_entities/kind_readers_p.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// An unsigned decimal with an optional "+", at most 999999.
std::optional<std::uint32_t> collection_position(std::string_view text) {
  // At most one sign is dropped, so "+12" gives 12, while "++12" and "-1" fail the digit test and
  // a lone "+" fails as empty.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // The limit is tested after each digit, so value never exceeds 9,999,999 before the return and
    // cannot overflow, however long the text is.
    if (value > 999'999) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Notes the folded block name, then looks in the program's own extended data for three 1000
// strings in a row: the marker, an owner and a position. For example "MLEADER_COLLECTION", "2F",
// "3" files this insert under owner 2F at position 3.
void complete_insert(Tags tags, doc::Handle handle, const doc::Insert& insert, ImportReferences& refs,
                     EntityImportState& state) {
  refs.referenced_block_names.insert(ascii_upper(insert.block_name));
  const Tags own = own_app_xdata(tags);
  for (std::size_t i = 0; i < own.size(); ++i) {
    if (own[i].code != 1000 || dxf::trim_text(own[i].stored_text()) != "MLEADER_COLLECTION") continue;
    // The first marker decides: if it is cut short, a later complete one is not tried. The bound
    // is tested first, so both reads stay inside the span.
    if (i + 2 >= own.size() || own[i + 1].code != 1000 || own[i + 2].code != 1000) return;
    const std::string_view owner = dxf::trim_text(own[i + 1].stored_text());
    const auto position = collection_position(dxf::trim_text(own[i + 2].stored_text()));
    if (owner.empty() || !position) return;
    state.mleader_collection_members.push_back({std::string(owner), handle, *position});
    return;
  }
}

// Rebuilds the frozen list with the names found through handles first and the names already on the
// viewport after them. Names that differ only in ASCII case are kept once, in the spelling met
// first.
void complete_viewport_layers(Tags tags, doc::Viewport& viewport, const ImportReferences& refs) {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    for (const auto& n : names) {
      if (equals_ignoring_ascii_case(n, name)) return;
    }
    names.push_back(name);
  };
  bool in_group = false;
  for (const auto& t : tags) {
    // Codes from 1000 up are extended data, where no layer handle of the viewport itself is
    // expected.
    if (t.code > 999) break;
    if (t.code == 102) {
      // A 102 text such as "{ACAD_REACTORS" opens a group and "}" closes it. Handles in between
      // belong to the group and must not be taken for frozen layers.
      in_group = t.stored_text().starts_with("{");
      continue;
    }
    if (in_group || (t.code != 331 && t.code != 341)) continue;
    const auto found = refs.layer_names.find(handle_key(t.text()));
    if (found != refs.layer_names.end()) add(found->second);
  }
  for (const auto& n : viewport.frozen_layers) add(n);
  viewport.frozen_layers = std::move(names);
}

// A table whose own extended data holds the string "TABLE" gets no style reference here. Any other
// is queued for one, with an empty key when it has no 342 group.
void complete_table(Tags tags, doc::Handle handle, ImportReferences& refs, EntityImportState& state) {
  state.table_block_names.insert(ascii_upper(first_text(tags, 2)));
  for (const auto& t : own_app_xdata(tags)) {
    if (t.code == 1000 && t.stored_text() == "TABLE") return;
  }
  const dxf::DxfTag* style = first_tag(tags, 342);
  refs.table_style_refs.emplace_back(handle, style ? handle_key(style->text()) : std::string{});
}

}  // namespace

// Both the stored kind and the record's type name must match before a branch runs, so an entity
// whose kind came from some other record type is left as it was read.
void complete_entity(std::string_view type_name, Tags tags, doc::Handle handle, doc::Entity& entity,
                     ImportReferences& refs, EntityImportState& state) {
  if (auto* insert = entity.get_if<doc::Insert>(); insert && type_name == "INSERT") {
    complete_insert(tags, handle, *insert, refs, state);
  } else if (auto* leader = entity.get_if<doc::MultiLeader>();
             leader && (type_name == "MULTILEADER" || type_name == "MLEADER")) {
    complete_multileader(tags, handle, *leader, refs);
  } else if (auto* viewport = entity.get_if<doc::Viewport>(); viewport && type_name == "VIEWPORT") {
    complete_viewport_layers(tags, *viewport, refs);
  } else if (entity.is<doc::Image>() && type_name == "IMAGE") {
    if (const dxf::DxfTag* def = first_tag(tags, 340)) {
      const std::string key = handle_key(def->text());
      bool replaced = false;
      // Completing the same handle twice overwrites its entry, which keeps one image definition
      // per handle.
      for (auto& [h, text] : refs.pending_images) {
        if (h == handle) {
          text = key;
          replaced = true;
        }
      }
      if (!replaced) refs.pending_images.emplace_back(handle, key);
    }
  } else if (auto* dimension = entity.get_if<doc::Dimension>(); dimension && type_name == "DIMENSION") {
    complete_dimension(tags, DimHandleMaps::of(refs), *dimension);
  } else if (entity.is<doc::Table>() && type_name == "ACAD_TABLE") {
    complete_table(tags, handle, refs, state);
  }
  // Proxy graphics of unmodelled entities are decoded into their nested
  // entities once the document model offers the decoder; until then the
  // record keeps its groups (and with them the graphics bytes) unchanged.
}

}  // namespace vorn::io
