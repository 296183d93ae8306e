// Completion of a document after a DXF read.
#include "io/dxf/reader/document_completion.h"

#include <algorithm>
#include <string_view>

#include "io/dwg/embedded_entity.h"
#include "io/dwg/post_read_fixups.h"
#include "io/dwg/version_info.h"
#include "support/legacy_viewport_xdata.h"
#include "support/roundtrip_records.h"
#include "support/table_style_roundtrip.h"
#include "support/visual_style_roundtrip.h"
#include "vorn/base/numbers.h"

namespace kestrand {

namespace {

// Calls f(kind, table) for the ten symbol tables in snapshot order.
template <class Document, class F>
void for_each_symbol_table(Document& document, F&& f) {
  // Calls go out one table at a time with the table's own type, so callers pass generic lambdas.
  // The kind strings are also the keys of the snapshot and the names that
  // rehandle_colliding_defaults compares, so a changed spelling here must be changed there too.
  f("layers", document.layers);
  f("line_types", document.line_types);
  f("text_styles", document.text_styles);
  f("dim_styles", document.dim_styles);
  f("app_ids", document.app_ids);
  f("views", document.views);
  f("vports", document.vports);
  f("ucss", document.ucss);
  f("vx_table", document.vx_table);
  f("block_records", document.block_records);
}

bool is_block_frame(const CadEntity& entity) { return entity.is<Block>() || entity.is<BlockEnd>(); }

// Folds A to Z and leaves other bytes as they are. "*Paper_Space0" becomes "*paper_space0", the
// form that collect_unused_paper_space_records expects.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// How often each handle of the snapshot's default records is used. Only
// those handles are ever asked about, so only they are counted: the map stays
// as small as the snapshot however many records the drawing has.
std::unordered_map<std::uint64_t, std::uint64_t> count_handle_uses(const CadDocument& document,
                                                                   const DefaultRecordSnapshot& snapshot) {
  std::unordered_map<std::uint64_t, std::uint64_t> uses;
  // These start values form an empty range: if the snapshot held nothing but zero handles, the
  // test in `use` would turn every handle away.
  std::uint64_t lowest = UINT64_MAX;
  std::uint64_t highest = 0;
  for (const auto& [key, handle] : snapshot) {
    if (handle == 0) continue;
    // Entering the handle with a count of zero is what marks it as one to watch, since `use`
    // raises existing entries and adds none.
    uses.emplace(handle, 0);
    lowest = std::min(lowest, handle);
    highest = std::max(highest, handle);
  }
  // Most handles of a drawing lie outside the few default ones: the range
  // test spares them the lookup.
  const auto use = [&](std::uint64_t handle) {
    if (handle < lowest || handle > highest) return;
    if (const auto found = uses.find(handle); found != uses.end()) ++found->second;
  };
  for_each_symbol_table(document, [&](std::string_view, const auto& table) {
    for (const auto& entry : table.entries()) use(entry.second.handle);
  });
  // A block record can stand for three uses: its own handle, counted with the tables above, and
  // the handles of its BLOCK and ENDBLK.
  for (const auto& entry : document.block_records.entries()) {
    use(entry.second.block_entity);
    use(entry.second.end_block_entity);
  }
  for (const SharedEntity& entity : document.entities) {
    // BLOCK and ENDBLK were counted through their block records. Counting them here again would
    // give a single frame two uses and make it look like a collision.
    if (entity && !is_block_frame(*entity)) use(entity->common().handle);
  }
  for (const auto& [handle, object] : document.objects) {
    (void)object;
    use(handle);
  }
  return uses;
}

// A reference that the file has pointed at another record no longer equals the old handle and is
// left alone.
void follow_handle(std::uint64_t& field, std::uint64_t old_handle, std::uint64_t new_handle) {
  if (field == old_handle) field = new_handle;
}

// The entities a re-handled block record lists, and its BLOCK and ENDBLK,
// were given the record's old handle as their owner: they take the new one.
void follow_block_record_owners(CadDocument& document, const std::string& name, std::uint64_t old_handle,
                                std::uint64_t new_handle) {
  const BlockRecord* record = document.block_records.get(name);
  if (record == nullptr) return;
  // The list is copied, so the loop below walks its own vector while entity_mut works on the
  // document.
  std::vector<std::uint64_t> members = record->entity_handles;
  members.push_back(record->block_entity);
  members.push_back(record->end_block_entity);
  for (const std::uint64_t handle : members) {
    const CadEntity* entity = document.entity(handle);
    // Members that are missing, or that name another owner, are passed over before mutable access
    // is asked for.
    if (entity == nullptr || entity->common().owner_handle != old_handle) continue;
    document.entity_mut(handle)->common_mut().owner_handle = new_handle;
  }
}

// Step 2: default records of the new document whose handles the file uses
// for something else get fresh handles; the header's references follow.
void rehandle_colliding_defaults(CadDocument& document, const DefaultRecordSnapshot& snapshot) {
  if (snapshot.empty()) return;
  // The uses are counted once, before a handle changes, so the verdict on one record does not
  // depend on the repair of another.
  const auto uses = count_handle_uses(document, snapshot);
  struct Colliding {
    std::string kind;
    std::string name;
    std::uint64_t handle;
  };
  std::vector<Colliding> colliding;
  // Collisions are gathered by kind, name and old handle first and repaired in a second pass, so
  // the tables are not changed while they are being walked.
  for_each_symbol_table(document, [&](std::string_view kind, const auto& table) {
    for (const auto& entry : table.entries()) {
      const std::string kind_text(kind);
      if (is_default_record_colliding(snapshot, uses, kind_text, entry.second.name, entry.second.handle)) {
        colliding.push_back({kind_text, entry.second.name, entry.second.handle});
      }
    }
  });
  if (colliding.empty()) return;
  // Fresh handles come after every handle in use: the seed is raised past
  // them first (the linking that follows raises it the same way, so a read
  // without collisions leaves this pass over every entity to it).
  document.compute_handle_seed();
  HeaderVariables& header = document.header;
  for (const Colliding& record : colliding) {
    // Taking the larger of the two counters and then moving both past it keeps them in step. With
    // handseed 0x50 and next_handle 0x4E, the record gets 0x50 and both counters become 0x51,
    // which is what the next colliding record gets.
    const std::uint64_t fresh = std::max(header.handseed, document.next_handle);
    header.handseed = fresh + 1;
    document.next_handle = fresh + 1;
    for_each_symbol_table(document, [&](std::string_view kind, auto& table) {
      // The kind is tested as well as the name because different tables can hold the same name,
      // such as "Standard" for a text style and a dimension style.
      if (kind != record.kind) return;
      if (auto* stored = table.get_mut(record.name)) stored->handle = fresh;
    });
    // The references below are found by the old handle, which the stored record no longer holds at
    // this point; the copy in `record` still does.
    const std::uint64_t old = record.handle;
    if (record.kind == "layers") {
      follow_handle(header.clayer_handle, old, fresh);
    } else if (record.kind == "line_types") {
      for (std::uint64_t* field :
           {&header.celtype_handle, &header.dimltype_handle, &header.dimltex1_handle, &header.dimltex2_handle,
            &header.bylayer_linetype_handle, &header.byblock_linetype_handle, &header.continuous_linetype_handle}) {
        follow_handle(*field, old, fresh);
      }
    } else if (record.kind == "text_styles") {
      follow_handle(header.textstyle_handle, old, fresh);
      follow_handle(header.dimtxsty_handle, old, fresh);
      // Dimension styles refer to their text style by handle, so they have to follow along with
      // the header.
      for (auto& entry : document.dim_styles.entries_mut()) follow_handle(entry.second.dimtxsty, old, fresh);
    } else if (record.kind == "dim_styles") {
      follow_handle(header.dimstyle_handle, old, fresh);
    } else if (record.kind == "block_records") {
      follow_handle(header.model_space_block_handle, old, fresh);
      follow_handle(header.paper_space_block_handle, old, fresh);
      follow_block_record_owners(document, record.name, old, fresh);
    }
  }
}

// Step 4: dimension and multileader styles whose text style names nothing
// take the text style of their own name, when there is one.
void repair_text_style_references(CadDocument& document) {
  // The handles that existing text styles own. A non-zero reference outside this set names
  // nothing; a zero reference counts as unset and is not repaired.
  std::unordered_set<std::uint64_t> styles;
  for (const auto& entry : document.text_styles.entries()) styles.insert(entry.second.handle);
  std::vector<std::string> dim_names;
  for (const auto& entry : document.dim_styles.entries()) {
    if (entry.second.dimtxsty != 0 && styles.count(entry.second.dimtxsty) == 0) dim_names.push_back(entry.second.name);
  }
  for (const std::string& name : dim_names) {
    // The lookup goes by the dimension style's own name. A style "Notes" whose dimtxsty is 0x3F,
    // with no text style of that handle, takes the handle of the text style "Notes"; if there is
    // none, it keeps 0x3F.
    const TextStyleRecord* style = document.text_styles.get(name);
    if (style == nullptr) continue;
    if (DimStyleRecord* dim = document.dim_styles.get_mut(name)) dim->dimtxsty = style->handle;
  }
  std::vector<std::pair<std::uint64_t, std::string>> leader_styles;
  for (const auto& [handle, object] : document.objects) {
    const MLeaderStyle* style = object.as<MLeaderStyle>();
    if (style == nullptr || !style->text_style || *style->text_style == 0) continue;
    if (styles.count(*style->text_style) == 0) leader_styles.emplace_back(handle, style->name);
  }
  // The same repair for multileader styles, which are objects and are therefore found again by
  // handle, not by name.
  for (const auto& [handle, name] : leader_styles) {
    const TextStyleRecord* text_style = document.text_styles.get(name);
    if (text_style == nullptr) continue;
    if (MLeaderStyle* style = document.objects.find_mut_as<MLeaderStyle>(handle)) style->text_style = text_style->handle;
  }
}

// Step 5: layouts whose block record is unknown are bound to unused
// *Paper_Space records (the model layout to model space).
void bind_unbound_layouts(CadDocument& document) {
  // Known block records by handle, with lower-cased names so that the later match on
  // "*paper_space" does not depend on case.
  std::unordered_map<std::uint64_t, std::string> names;
  for (const auto& entry : document.block_records.entries()) names[entry.second.handle] = ascii_lower(entry.second.name);
  std::unordered_set<std::uint64_t> bound;
  struct Unbound {
    std::int16_t tab_order;
    std::uint64_t handle;
    bool is_model;
  };
  std::vector<Unbound> unbound;
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    const Layout* layout = document.objects.find_as<Layout>(handle);
    if (layout == nullptr) continue;
    // A layout that points at a known record claims it, which takes that record out of the choice
    // for the unbound layouts.
    if (names.count(layout->block_record) != 0) {
      bound.insert(layout->block_record);
    } else {
      unbound.push_back({layout->tab_order, handle, ascii_lower(layout->name) == "model"});
    }
  }
  if (unbound.empty()) return;
  // The lowest tab order chooses first and the handle breaks ties, so the same drawing gives the
  // same binding on each read.
  std::sort(unbound.begin(), unbound.end(), [](const Unbound& a, const Unbound& b) {
    return std::tie(a.tab_order, a.handle, a.is_model) < std::tie(b.tab_order, b.handle, b.is_model);
  });
  // With free records *Paper_Space, *Paper_Space0 and *Paper_Space2 and unbound paper layouts at
  // tab orders 1 and 2, the first takes *Paper_Space and the second *Paper_Space0.
  const auto candidates = collect_unused_paper_space_records(names, bound);
  std::size_t next_candidate = 0;
  // Writes the link in both directions, layout to record and record to layout, and marks the
  // record as bound so that a later layout cannot take it.
  const auto bind = [&](std::uint64_t layout_handle, std::uint64_t record_handle) {
    bound.insert(record_handle);
    if (Layout* layout = document.objects.find_mut_as<Layout>(layout_handle)) layout->block_record = record_handle;
    if (BlockRecord* record = document.block_record_by_handle(record_handle)) record->layout = layout_handle;
  };
  for (const Unbound& layout : unbound) {
    if (layout.is_model) {
      // The model layout does not draw on the paper space candidates. If the header's model space
      // record is unknown or already bound, the layout stays unbound.
      const std::uint64_t model = document.header.model_space_block_handle;
      if (names.count(model) != 0 && bound.count(model) == 0) bind(layout.handle, model);
      continue;
    }
    while (next_candidate < candidates.size() && bound.count(std::get<2>(candidates[next_candidate])) != 0) ++next_candidate;
    // When the candidates run out, the loop goes on instead of stopping, because a model layout
    // may still follow in the sorted list.
    if (next_candidate >= candidates.size()) continue;
    bind(layout.handle, std::get<2>(candidates[next_candidate++]));
  }
}

void apply_legacy_viewports(CadDocument& document) {
  // The handles are collected first, so that document.entities is not being walked while
  // entity_mut is called.
  std::vector<std::uint64_t> handles;
  for (const SharedEntity& entity : document.entities) {
    if (entity && entity->is<Viewport>()) handles.push_back(entity->common().handle);
  }
  for (const std::uint64_t handle : handles) {
    CadEntity* entity = document.entity_mut(handle);
    if (entity == nullptr) continue;
    if (Viewport* viewport = entity->get_if<Viewport>()) apply_legacy_viewport_xdata_dxf(*viewport, document.layers);
  }
}

// Takes the diagnostics by value and moves their entries into the report. The counts of entities,
// objects and table records describe the document as it stands at the call.
ReadReport build_read_report(const CadDocument& document, const SectionLoopTotals& totals, bool recover,
                             ReadDiagnostics diagnostics) {
  ReadReport report;
  report.version_name = std::string(dwg_version_name(document.version));
  report.issues = std::move(diagnostics.entries);
  report.object_sections = totals.sections_read;
  // Listed is the sum of processed and skipped: 120 records read with 3 errors give 123, 120 and
  // 3. The errors also include sections that failed as a whole, and the sum stops at the largest
  // value instead of wrapping.
  report.records_listed = vorn::saturating_add(totals.errors, totals.records_read);
  report.records_processed = totals.records_read;
  report.records_skipped = totals.errors;
  report.entities = count_document_entities(document);
  report.objects = document.objects.size();
  report.table_records = count_table_records(document);
  // Taken from the notifications and not from totals.errors, because the two differ: a stream that
  // ends early in recover mode is notified without raising the total.
  report.error_notifications = document.notifications.error_count();
  report.failsafe = recover ? 1 : 0;
  // Stays 0 when the section loop stopped without meeting the EOF pair, as it may in recover mode.
  report.structure_read = totals.eof_seen ? 1 : 0;
  report.objects_decoded = totals.some_section_counted ? 1 : 0;
  report.source_format = 1;
  report.maintenance_version = document.maintenance_version;
  return report;
}

}  // namespace

DefaultRecordSnapshot snapshot_default_records(const CadDocument& document) {
  DefaultRecordSnapshot snapshot;
  for_each_symbol_table(document, [&](std::string_view kind, const auto& table) {
    for (const auto& entry : table.entries()) {
      // Records without a handle are left out, as they cannot clash with anything.
      if (entry.second.handle != 0) snapshot[{std::string(kind), entry.second.name}] = entry.second.handle;
    }
  });
  return snapshot;
}

bool is_default_record_colliding(const DefaultRecordSnapshot& snapshot,
                                 const std::unordered_map<std::uint64_t, std::uint64_t>& use_counts,
                                 const std::string& table_kind, const std::string& record_name, std::uint64_t handle) {
  if (handle == 0) return false;
  const auto found = snapshot.find({table_kind, record_name});
  // The record has to be the untouched default: same table, same name and the handle it had before
  // the read. One that now carries a different handle is not treated as a collision.
  if (found == snapshot.end() || found->second != handle) return false;
  const auto uses = use_counts.find(handle);
  // The default record itself accounts for one use, so a collision needs a second. A default layer
  // with handle 0x10 and a line from the file that is also 0x10 give a count of 2.
  return uses != use_counts.end() && uses->second > 1;
}

std::vector<std::tuple<bool, std::uint64_t, std::uint64_t>> collect_unused_paper_space_records(
    const std::unordered_map<std::uint64_t, std::string>& names, const std::unordered_set<std::uint64_t>& bound) {
  constexpr std::string_view kPaperSpace = "*paper_space";
  std::vector<std::tuple<bool, std::uint64_t, std::uint64_t>> candidates;
  for (const auto& [handle, name] : names) {
    if (bound.count(handle) != 0) continue;
    const std::string_view text(name);
    // The comparison is exact, so the caller must pass lower-cased names.
    if (text.substr(0, kPaperSpace.size()) != kPaperSpace) continue;
    const std::string_view rest = text.substr(kPaperSpace.size());
    if (rest.empty()) {
      candidates.emplace_back(false, 0, handle);
    } else if (const auto number = vorn::parse_uint64(rest)) {
      candidates.emplace_back(true, *number, handle);
    }
  }
  // The names come from an unordered map, so the sort is what fixes the order. Numbers compare as
  // numbers, which puts "*paper_space2" ahead of "*paper_space10".
  std::sort(candidates.begin(), candidates.end());
  return candidates;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> collect_surface_history_links(const CadDocument& document) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> links;
  for (const SharedEntity& entity : document.entities) {
    if (!entity || is_block_frame(*entity)) continue;
    const Surface* surface = entity->get_if<Surface>();
    // A surface that already has a non-zero history handle keeps it; the round-trip record is
    // consulted for the others.
    if (surface == nullptr || (surface->history_handle && *surface->history_handle != 0)) continue;
    if (const auto link = surface_history_roundtrip_handles(document, *entity)) links.push_back(*link);
  }
  return links;
}

ReadOutcome complete_dxf_document(CadDocument document, const DefaultRecordSnapshot& snapshot,
                                  const SectionLoopTotals& totals, DxfReadRequest& request,
                                  ReadDiagnostics diagnostics) {
  // Handles are settled first because the later steps compare them: text style references are
  // checked against the final text style handles, and layouts against the final block record
  // handles.
  rehandle_colliding_defaults(document, snapshot);
  link_tables_after_dxf_read(document);
  repair_text_style_references(document);
  bind_unbound_layouts(document);
  document.ensure_layouts();
  if (document.version == DwgVersion::AC1009) apply_legacy_viewports(document);
  // An $ACADVER the reader does not know is skipped: a later release is not
  // up to AC1015, and releases before AC1009 hold neither HATCH nor MTEXT.
  if (document.version != DwgVersion::Unknown &&
      static_cast<std::uint8_t>(document.version) <= static_cast<std::uint8_t>(DwgVersion::AC1015)) {
    apply_gradient_hatch_xdata(document);
    apply_mtext_roundtrip_xdata(document);
  }
  // Built before the round-trip restores below, so its counts describe the document without their
  // effect.
  ReadReport report = build_read_report(document, totals, request.recover, std::move(diagnostics));
  document.r12_raw_data = std::move(request.carried_data);
  restore_visual_style_roundtrip(document);
  restore_table_style_roundtrip(document);
  // The links are collected in full from the const document before the first surface is changed.
  for (const auto& [surface_handle, history] : collect_surface_history_links(document)) {
    CadEntity* entity = document.entity_mut(surface_handle);
    if (entity == nullptr) continue;
    if (Surface* surface = entity->get_if<Surface>()) surface->history_handle = history;
  }
  restore_loft_roundtrip_data(document, dwg_loft_curve_codec());
  return ReadOutcome{std::move(document), std::move(report)};
}

}  // namespace kestrand
