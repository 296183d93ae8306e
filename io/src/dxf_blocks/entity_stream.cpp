// The entity stream of a block or of the ENTITIES section: every record goes
// to the entity reader, POLYLINE and INSERT sequences are joined, and every
// entity gets a handle that no other entity of the file carries.
#include "dxf_blocks/blocks_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

constexpr std::uint64_t kTopRange = 0xFFFFFFFF00000000ull;

// Stops at the largest value, where a plain increment would wrap to 0.
void add_one(std::uint64_t& counter) {
  if (counter != UINT64_MAX) ++counter;
}

// Compares by subtraction, which cannot overflow, before adding.
std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Records that only structure a file: the entity reader never sees them.
bool is_structural_type(std::string_view type) {
  return type == "BLOCK" || type == "ENDBLK" || type == "SECTION" || type == "ENDSEC" || type == "EOF" ||
         type == "TABLE" || type == "ENDTAB";
}

// None both when group 5 is missing and when its text does not parse as hexadecimal; such an
// entity is given a fresh handle.
std::optional<std::uint64_t> own_handle(Tags tags) {
  const dxf::DxfTag* t = first_tag(tags, 5);
  if (!t) return std::nullopt;
  return doc::parse_hex_handle(t->text());
}

void advance_seed(doc::Drawing& drawing, doc::Handle h) { drawing.advance_handle_seed(h); }

}  // namespace

// Asks the drawing's allocator until it offers a handle that is neither reserved nor used, and
// enters it in `used` before returning. Two equal offers in a row mean the allocator is stuck, and
// a search from 1 upwards takes over.
doc::Handle assign_fresh_entity_handle(doc::Drawing& drawing, std::unordered_set<std::uint64_t>& used,
                                       const std::unordered_set<std::uint64_t>& reserved) {
  std::optional<std::uint64_t> previous;
  while (true) {
    const doc::Handle h = drawing.allocate_handle();
    advance_seed(drawing, h);
    if (previous && *previous == h.value) break;  // the allocator has no fresh handles left
    previous = h.value;
    // A reserved handle is skipped without entering `used`, so the entity that carries it in the
    // file can still claim it.
    if (!reserved.empty() && reserved.contains(h.value)) continue;
    if (used.insert(h.value).second) return h;
  }
  // Linear search over the first handles.
  const std::uint64_t limit = saturating_sum(saturating_sum(used.size(), reserved.size()), 1);
  // One more candidate than there are taken handles is enough: with 3 used and 2 reserved, at
  // least one of 1 to 6 is free. The test against 0 ends the loop if the counter wraps at the
  // largest value.
  for (std::uint64_t candidate = 1; candidate <= limit && candidate != 0; ++candidate) {
    if (reserved.contains(candidate)) continue;
    if (used.insert(candidate).second) return doc::Handle{candidate};
  }
  const doc::Handle h = drawing.allocate_handle();
  advance_seed(drawing, h);
  return h;
}

std::vector<ReadEntity> read_block_entities(std::span<const dxf::DxfRecordView> records, doc::Drawing& drawing,
                                            ImportReferences& refs, BlockPassState& state, std::uint64_t& unread,
                                            std::uint64_t& entity_point_budget, HandleRegistry& handles,
                                            const std::unordered_set<std::uint64_t>& entities_handles,
                                            bool top_level) {
  std::vector<ReadEntity> out;
  out.reserve(records.size());
  EntityBudgets budgets{state.table_cells, refs.boundary_point_budget, entity_point_budget,
                        &refs.hatches_over_boundary_budget};

  std::size_t p = 0;
  while (p < records.size()) {
    const dxf::DxfRecordView& record = records[p];
    // Advanced before the record is handled, because the sequence readers continue from `p` and
    // move it past the records they take.
    ++p;
    const std::string_view type = record.type_name;
    const Tags tags = record.tags;

    // Stray sequence records (their POLYLINE or INSERT took the others).
    if (type == "VERTEX" || type == "ATTRIB") {
      add_one(unread);
      continue;
    }
    if (type == "SEQEND") continue;

    // 1. Owner, paper-space flag, own handle.
    ReadEntity read;
    if (auto owner = owner_handle_text(tags)) read.owner = handle_key(*owner);
    if (const dxf::DxfTag* t = first_tag(tags, 67)) read.paper_space = t->as_int() == 1;
    const std::optional<std::uint64_t> handle = own_handle(tags);

    // 2. Paper-view viewports.
    if (type == "VIEWPORT" && has_paperview_marker(tags) && handle) {
      refs.paperview_viewports.push_back(doc::Handle{*handle});
    }

    // 3. The entity.
    std::optional<ReadEntityResult> result;
    std::vector<doc::EntityKind> further;
    if (type == "POLYLINE") {
      if (auto sequence = read_polyline_sequence(records, p, tags, budgets)) {
        result = ReadEntityResult{std::move(sequence->common), std::move(sequence->kind)};
        // The first part travels on as the ordinary result; the others wait in `further` until its
        // common data is complete.
        further = std::move(sequence->further);
      } else {
        add_one(unread);
      }
    } else if (!is_structural_type(type)) {
      result = read_entity(type, tags, budgets);
    }

    // 4. Underlay links.
    if (type == "PDFUNDERLAY" && handle) {
      const dxf::DxfTag* def = first_tag(tags, 340);
      // Trimmed and upper-cased, so " 2a" and "2A" name the same definition. A record without
      // group 340 is linked to an empty text.
      state.underlay_links[doc::Handle{*handle}] =
          ascii_uppercase(trim_unicode_space(def ? def->text() : std::string{}));
    }

    // 5. Plot style.
    if (result) {
      if (auto name = resolve_entity_plot_style(tags, refs.plot_style_names)) result->common.plot_style = *name;
    }

    // 6. Sequences and strays.
    if (type == "INSERT") {
      // The sequence is read even when the INSERT itself gave no entity; otherwise its ATTRIB
      // records would come round as strays and be counted as unread.
      if (const dxf::DxfTag* t = first_tag(tags, 66); t && t->as_int() == 1) {
        const std::string layer = result ? result->common.layer : std::string{};
        auto attributes = read_insert_sequence(records, p, layer);
        if (result) {
          if (auto* insert = std::get_if<doc::Insert>(&result->kind)) insert->attributes = std::move(attributes);
        }
      }
    }

    // 7. No entity.
    if (!result) {
      // Only a HATCH is counted here. A failed POLYLINE was already counted in step 3, and other
      // types without an entity are passed over uncounted.
      if (type == "HATCH") add_one(unread);
      continue;
    }

    // 8. The handle.
    doc::Handle decided;
    if (!handle) {
      decided = assign_fresh_entity_handle(drawing, handles.taken, entities_handles);
    } else {
      const std::uint64_t h = *handle;
      // Raised before the duplicate check, so fresh handles start beyond the ones met so far: with
      // the seed at 0x50, handle 0x80 moves it to 0x81. Handles from kTopRange up leave it alone,
      // since one of them would use up nearly the whole range.
      if (h < kTopRange && h >= drawing.handle_seed) drawing.handle_seed = h + 1;
      // Inside a block, a handle that the ENTITIES set also holds is given up, so the top-level
      // entity keeps its own.
      if (!top_level && entities_handles.contains(h)) {
        decided = assign_fresh_entity_handle(drawing, handles.taken, entities_handles);
      } else if (handles.taken.insert(h).second) {
        decided = doc::Handle{h};
      } else {
        decided = assign_fresh_entity_handle(drawing, handles.taken, entities_handles);
      }
    }

    // 9. Completion.
    read.entity.kind = std::move(result->kind);
    read.entity.common = std::move(result->common);
    read.entity.handle = decided;
    // Needs the decided handle, which may differ from the one in the record, so it cannot run
    // before step 8.
    complete_entity(type, tags, decided, read.entity, refs, state.completion, budgets);

    // 10. The entity and the further faces of a polyface mesh.
    if (further.empty()) {
      out.push_back(std::move(read));
      continue;
    }
    // Copied after completion and before `read` is moved into the list, so the parts below share
    // the finished common data, owner and space of the first.
    const doc::EntityCommon common = read.entity.common;
    const std::string owner = read.owner;
    const bool paper = read.paper_space;
    out.push_back(std::move(read));
    for (doc::EntityKind& kind : further) {
      ReadEntity part;
      part.owner = owner;
      part.paper_space = paper;
      part.entity.common = common;
      part.entity.kind = std::move(kind);
      // A part has no record of its own and hence no handle in the file, so it always gets a fresh
      // one.
      part.entity.handle = assign_fresh_entity_handle(drawing, handles.taken, entities_handles);
      out.push_back(std::move(part));
    }
  }
  return out;
}

std::vector<ReadEntity> read_block_entities(std::span<const dxf::DxfRecordView> records, doc::Drawing& drawing,
                                            ImportReferences& refs, std::uint64_t& unread,
                                            std::uint64_t& entity_point_budget, HandleRegistry& handles,
                                            const std::unordered_set<std::uint64_t>& entities_handles,
                                            bool top_level) {
  // Starts from a new state on each call and drops it on return, including the underlay links. A
  // caller that needs those, or one state across several blocks, uses the overload above.
  BlockPassState state;
  return read_block_entities(records, drawing, refs, state, unread, entity_point_budget, handles, entities_handles,
                             top_level);
}

}  // namespace vorn::io
