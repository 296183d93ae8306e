/*
 * Writes a whole CAD document as DXF, either into memory or through a sink. A request for release
 * 12 goes straight to a separate writer. Any other request first has its version settled, then
 * passes through an `ExportView`, which the repair steps change only if they find something to
 * mend, and then goes out section by section. The repairs run in two phases: a read-only scan
 * lists what is wrong, and a second pass applies the list, so a sound drawing is never opened for
 * change. Handles link the stages: those taken by repairs come before the writer's own range is
 * worked out, and all of them should stay below the seed in the header.
 */
#include "io/dxf/writer/document_writer.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "document/builder_helpers.h"
#include "document/export_view.h"
#include "io/dwg/embedded_entity.h"
#include "io/dxf/writer/section_writer.h"
#include "objects/cad_object.h"
#include "support/dictionary_names.h"
#include "support/roundtrip_records.h"
#include "support/table_style_roundtrip.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// An undecoded constraint group cannot be written: its payload would be lost.
// Undecoded objects are those kept as read with their DWG payload only (no DXF groups).
std::optional<CadError> refuse_undecoded_constraint_group(const CadDocument& document) {
  for (const auto& [handle, object] : document.objects) {
    const PreservedRecord* kept = object.as<PreservedRecord>();
    // A record that still has its DXF groups can be written back from them, so only one without
    // `dxf_pairs` can cause a refusal. The first such constraint group found stops the whole
    // export before anything is written.
    if (kept == nullptr || kept->dxf_pairs) continue;
    if (canonical_class_name(kept->record_name) != "ASSOC2DCONSTRAINTGROUP") continue;
    return CadError::not_implemented("Cannot export undecoded constraint group " + kept->record_name +
                                     " at handle " + alternate_upper_hex(handle) +
                                     " to DXF; save as the source DWG version to preserve its payload");
  }
  return std::nullopt;
}

CadResult<DxfWriteOutput> write_sections(const CadDocument& document, DwgVersion version, bool binary,
                                         std::uint64_t handle_limit_floor, DxfOutputSink* sink) {
  // Releases before AC1021 store text in the drawing's code page, later ones in UTF-8, so the code
  // page stays empty for them. Binary output also arrives here without one, since `write_document`
  // has already raised an older binary request to AC1024.
  std::optional<CodePage> code_page;
  if (static_cast<std::uint8_t>(version) < static_cast<std::uint8_t>(DwgVersion::AC1021)) {
    code_page = code_page_from_name(document.header.dwgcodepage);
  }
  std::unique_ptr<DxfGroupWriter> writer;
  if (binary) {
    writer = std::make_unique<BinaryWriter>(code_page);
  } else {
    writer = std::make_unique<TextWriter>(code_page);
  }
  if (sink != nullptr) {
    writer->stream_to(sink);
  } else {
    // Only an in-memory write reserves space, as a streamed one does not keep the whole text. The
    // guess is 512 bytes per entity over a 32768-byte base: 1000 entities reserve 544768 bytes.
    // Block begin and end markers are not counted.
    std::size_t records = 0;
    for (const SharedEntity& entity : document.entities) {
      if (entity && entity->kind() != EntityKind::Block && entity->kind() != EntityKind::BlockEnd) ++records;
    }
    writer->reserve(32768 + 512 * records);
  }
  // The binary signature is raw bytes, not a group, so it is appended directly and has to come
  // before the first group is written.
  if (binary) writer->output().append(kBinaryDxfHead);

  // An explicit request for release 12 never gets here. AC1009 arrives only when the request was
  // 255 and the document itself is of that release, and it is then laid out as AC1012.
  const DwgVersion held = version == DwgVersion::AC1009 ? DwgVersion::AC1012 : version;
  const std::uint64_t first = next_free_handle(document);
  // The header goes out first and must already state a seed above handles that later sections have
  // yet to take, so their number is counted in advance. With a first free handle of 256 and 20
  // counted, the limit is 277. On a second attempt the floor lifts the limit to what the first
  // attempt really used.
  const std::uint64_t limit =
      std::max(first + count_write_allocated_handles(document, held) + 1, handle_limit_floor);
  SectionWriterContext context(*writer, first, limit);
  context.version = held;
  prepare_dxf_export(context, document);

  // The lambda lets any section stop the chain with a plain return while the result is still
  // checked in one place. The status is read after the flush, so a failure raised by the last
  // bytes is not lost.
  const auto run = [&]() -> CadResult<void> {
    if (auto r = write_header_section(context, document); !r.ok()) return r;
    if (auto r = write_classes_section(context, document); !r.ok()) return r;
    if (auto r = write_tables_section(context, document); !r.ok()) return r;
    if (auto r = write_blocks_section(context, document); !r.ok()) return r;
    if (auto r = write_entities_section(context, document); !r.ok()) return r;
    if (auto r = write_objects_section(context, document); !r.ok()) return r;
    if (auto r = write_acdsdata_section(context); !r.ok()) return r;
    context.writer.write_eof();
    context.writer.flush();
    return context.status();
  };
  if (auto result = run(); !result.ok()) return result.error();

  // No handle written may reach $HANDSEED: when the writer handed out more
  // handles than reserved, the document is written again with a raised seed
  // (a streamed write starts its sink again).
  if (context.next_handle > context.handle_limit) {
    const std::string note =
        "The handle seed was raised to " + alternate_upper_hex(context.next_handle) + " to stay above every handle written.";
    if (sink == nullptr || sink->restart()) {
      // The second attempt builds a new writer and context, so nothing of the first one's bytes or
      // diagnostics is kept. Its limit is at least the handle the first attempt reached, and it
      // recurses again only if it outgrows even that. The note goes in front of the new attempt's
      // own diagnostics.
      auto again = write_sections(document, version, binary, context.next_handle, sink);
      if (again.ok()) again->diagnostics.insert(again->diagnostics.begin(), note);
      return again;
    }
    context.diagnostics.push_back("Handles up to " + alternate_upper_hex(context.next_handle) +
                                  " were written above the handle seed: the output could not be started again.");
  }
  DxfWriteOutput output;
  output.bytes = writer->take_output();
  output.diagnostics = std::move(context.diagnostics);
  return output;
}

CadResult<DxfWriteOutput> write_document(const DxfWriteRequest& request, DxfOutputSink* sink) {
  // The caller owns the document and must keep it alive for the whole call, since it is held here
  // by reference only.
  VORN_VERIFY(request.document != nullptr);
  const CadDocument& document = *request.document;
  // This tests the requested version, not the resolved one, so 255 on a release 12 drawing takes
  // the general path below instead.
  if (request.version == static_cast<std::uint8_t>(DwgVersion::AC1009)) {
    if (request.binary) {
      return CadError::unsupported_version("binary DXF R12 (AC1009); write R12 as ASCII DXF");
    }
    // Release 12 output goes to its own writer, in the drawing's code page.
    TextWriter writer(code_page_from_name(document.header.dwgcodepage));
    std::size_t records = 0;
    for (const SharedEntity& entity : document.entities) {
      if (entity && entity->kind() != EntityKind::Block && entity->kind() != EntityKind::BlockEnd) ++records;
    }
    writer.reserve(32768 + 512 * records);
    if (sink != nullptr) writer.stream_to(sink);
    if (auto written = write_r12_dxf(document, writer); !written.ok()) return std::move(written).error();
    writer.flush();
    // `write_r12_dxf` can succeed while the writer holds an error from its output, so the writer
    // is asked again after the flush.
    if (writer.failed()) return *writer.error();
    DxfWriteOutput output;
    output.bytes = writer.take_output();
    return output;
  }
  if (auto refusal = refuse_undecoded_constraint_group(document)) return *refusal;
  // The value 255 has to be resolved before the clamp that follows, or it would be taken for a
  // version past the latest and become AC1032 whatever the document's release.
  DwgVersion version = request.version == 255 ? document.version : static_cast<DwgVersion>(request.version);
  // A version byte past AC1032 (other than 255) names no release: it is written as the latest.
  if (static_cast<std::uint8_t>(version) > static_cast<std::uint8_t>(DwgVersion::AC1032)) version = DwgVersion::AC1032;
  // Binary output below AC1021 is raised to AC1024 instead of being refused: a binary request for
  // AC1015 gives an AC1024 file, while the same request as text stays AC1015.
  if (request.binary && static_cast<std::uint8_t>(version) < static_cast<std::uint8_t>(DwgVersion::AC1021)) {
    version = DwgVersion::AC1024;
  }
  // The codec's round-trip records go into a copy; the later steps mend the
  // working document in that copy, or in one made for them. A document that
  // needs none of it is written as it is.
  std::optional<CadDocument> prepared = build_roundtrip_xrecords(document, dwg_loft_curve_codec());
  ExportView view = prepared ? ExportView(std::in_place, std::move(*prepared)) : ExportView(document);
  prepared.reset();
  // A DXF TABLESTYLE holds only its three row styles: its named cell styles
  // go out in the CELLSTYLEMAP under its extension dictionary.
  if (cell_style_maps_needed(view.get())) build_cell_style_maps(view.mut());
  // The view has to be mended before `write_sections` runs, because handles taken for new block
  // records must be in the document when the first free handle is looked up.
  ensure_table_blocks(view);
  prepare_tables_for_export(view);
  sync_active_vport_from_header(view);
  return write_sections(view.get(), version, request.binary, 0, sink);
}

// What `ensure_table_blocks` finds to mend, gathered before anything changes.
struct TableBlockRepairs {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> table_styles;       // table, style
  std::vector<std::pair<std::uint64_t, std::uint64_t>> underlay_reactors;  // definition, underlay
  std::vector<std::pair<std::uint64_t, std::uint64_t>> mline_styles;       // mline, style
  std::vector<std::pair<std::uint64_t, std::string>> table_blocks;         // table, block name
  std::vector<std::pair<std::uint64_t, std::uint64_t>> hatch_reactors;     // boundary entity, hatch
  std::vector<std::uint64_t> plain_hatches;                                // hatches to make non-associative
  std::optional<std::uint64_t> layouts_dictionary;                         // to rebuild
  std::unordered_map<std::uint64_t, std::string> layouts;                  // handle, name

  // `layouts` is not tested here: the scan fills it from the drawing's layouts whether or not they
  // need mending, and counting it would force changes on a drawing that is in order.
  bool empty() const {
    return table_styles.empty() && underlay_reactors.empty() && mline_styles.empty() && table_blocks.empty() &&
           hatch_reactors.empty() && plain_hatches.empty() && !layouts_dictionary;
  }
};

// Which handles the reactor lists of owners name, as (owner, handle) pairs:
// an owner's list is read into the set the first time it is asked about, so
// many records naming one owner cost a look-up each instead of a scan of a
// list that grows with them.
class ReactorPairs {
 public:
  bool lists(std::uint64_t owner, const std::vector<std::uint64_t>& list, std::uint64_t handle) {
    // The list is read only on the first call for an owner. If the caller appends to that list
    // later, it must also call `add`, or this keeps answering from the old contents.
    if (m_owners.insert(owner).second) {
      for (const std::uint64_t reactor : list) m_pairs.insert({owner, reactor});
    }
    return m_pairs.contains({owner, handle});
  }
  // Notes a handle the owner's list has just taken.
  void add(std::uint64_t owner, std::uint64_t handle) { m_pairs.insert({owner, handle}); }

 private:
  struct PairHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const noexcept {
      // The owner is multiplied before the xor because a plain xor would hash (5, 9) and (9, 5)
      // alike and turn every pair of equal handles into zero.
      return std::hash<std::uint64_t>{}(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
    }
  };
  // Kept apart from the pairs because an owner with an empty list adds no pair, yet must still
  // count as read.
  std::unordered_set<std::uint64_t> m_owners;
  std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, PairHash> m_pairs;
};

// The first entry of the dictionary whose name matches (ASCII case folded).
std::optional<std::uint64_t> dictionary_entry(const CadDocument& document, std::uint64_t dictionary,
                                              std::string_view name) {
  const Dictionary* found = document.objects.find_as<Dictionary>(dictionary);
  // A handle that is zero, unknown or of another kind gives no entry, so callers can chain lookups
  // without testing each dictionary first.
  if (found == nullptr) return std::nullopt;
  return lookup_handle_by_name(*found, name);
}

// Lookups the scan needs, each built once on first use: multiline styles by
// ASCII-upper-cased name (the lowest handle wins) and block records by handle.
class RepairLookups {
 public:
  explicit RepairLookups(const CadDocument& document) : m_document(document) {}

  // Returns 0 when no style has the name, which callers treat as no handle. The map is filled in
  // whatever order the objects come, so the lowest handle is enforced on each collision to keep
  // the result independent of that order.
  std::uint64_t mline_style_named(std::string_view name) {
    if (!m_styles) {
      m_styles.emplace();
      for (const auto& [handle, object] : m_document.objects) {
        const MLineStyle* style = object.as<MLineStyle>();
        if (style == nullptr) continue;
        auto [it, added] = m_styles->emplace(vorn::ascii_uppercase(style->name), handle);
        if (!added && handle < it->second) it->second = handle;
      }
    }
    const auto found = m_styles->find(vorn::ascii_uppercase(name));
    return found == m_styles->end() ? 0 : found->second;
  }

  const BlockRecord* block_record_with_handle(std::uint64_t handle) {
    if (!m_records) {
      m_records.emplace();
      // The stored pointers lead into the document's own records, so this object may be used only
      // while the document stays unchanged, as it does during the scan. If two records share a
      // handle, the first one met is kept.
      for (const auto& [key, record] : m_document.block_records) m_records->emplace(record.handle, &record);
    }
    const auto found = m_records->find(handle);
    return found == m_records->end() ? nullptr : found->second;
  }

 private:
  const CadDocument& m_document;
  std::optional<std::unordered_map<std::string, std::uint64_t>> m_styles;
  std::optional<std::unordered_map<std::uint64_t, const BlockRecord*>> m_records;
};

TableBlockRepairs find_table_block_repairs(const CadDocument& document) {
  TableBlockRepairs out;
  RepairLookups lookups(document);
  ReactorPairs boundary_reactors;
  ReactorPairs definition_reactors;
  for (const SharedEntity& shared : document.entities) {
    if (!shared) continue;
    const CadEntity& entity = *shared;
    const std::uint64_t handle = entity.common().handle;
    if (const Hatch* hatch = entity.get_if<Hatch>(); hatch != nullptr && hatch->associative) {
      std::vector<std::uint64_t> sources;
      for (const HatchBoundaryPath& path : hatch->boundary_paths) {
        sources.insert(sources.end(), path.boundary_handles.begin(), path.boundary_handles.end());
      }
      // One missing source is enough to give up the whole association. If the paths name A1, A2
      // and A3 and only A3 is gone, the hatch is listed as plain and no reactor is noted for A1 or
      // A2.
      const bool broken = sources.empty() || document.entity_index.empty() ||
                          std::any_of(sources.begin(), sources.end(),
                                      [&](std::uint64_t source) { return document.entity(source) == nullptr; });
      if (broken) {
        out.plain_hatches.push_back(handle);
      } else {
        for (const std::uint64_t source : sources) {
          // The source is known to exist, as `broken` is false. The scan does not add what it
          // finds, so a source named by two paths can be listed twice for the same hatch; the pass
          // that applies the repairs drops the second.
          if (!boundary_reactors.lists(source, document.entity(source)->common().reactors, handle)) {
            out.hatch_reactors.emplace_back(source, handle);
          }
        }
      }
    } else if (const MLine* mline = entity.get_if<MLine>()) {
      if (mline->style_handle.value_or(0) != 0) continue;
      std::uint64_t style = lookups.mline_style_named(mline->mline_style_name);
      // The drawing's current multiline style stands in for a name that matches no style.
      if (style == 0) style = lookups.mline_style_named(document.header.cmlstyle);
      if (style != 0) out.mline_styles.emplace_back(handle, style);
    } else if (const TableEntity* table = entity.get_if<TableEntity>()) {
      // The style is found through the named objects dictionary: first the drawing's current table
      // style, then "Standard" if that name has no entry. If the result is not a table style
      // object, the table is left as it was.
      if (table->table_style_handle.value_or(0) == 0) {
        const auto styles = dictionary_entry(document, document.header.named_objects_dictionary_handle, "ACAD_TABLESTYLE");
        if (styles && document.objects.find_as<Dictionary>(*styles) != nullptr) {
          auto style = dictionary_entry(document, *styles, document.header.ctablestyle);
          if (!style) style = dictionary_entry(document, *styles, "Standard");
          if (style && document.objects.find_as<CadTableStyle>(*style) != nullptr) out.table_styles.emplace_back(handle, *style);
        }
      }
      const std::uint64_t record_handle = table->block_record_handle.value_or(0);
      const BlockRecord* record = record_handle != 0 ? lookups.block_record_with_handle(record_handle) : nullptr;
      // The handle is tried before the name, so when the two lead to different records the one
      // found by handle wins and its name replaces the table's.
      if (record == nullptr) record = document.block_records.get(table->block_name);
      const bool in_order = record != nullptr && record_handle != 0 && record_handle == record->handle &&
                            table->block_name == record->name && record->block_entity != 0 &&
                            record->end_block_entity != 0;
      // With no record at all the table's own name is passed on, possibly empty; an empty name is
      // the signal to make up a "*T" name later.
      if (!in_order) out.table_blocks.emplace_back(handle, record != nullptr ? record->name : table->block_name);
    } else if (const Underlay* underlay = entity.get_if<Underlay>()) {
      const UnderlayDefinition* definition = document.objects.find_as<UnderlayDefinition>(underlay->definition_handle);
      if (definition != nullptr &&
          !definition_reactors.lists(underlay->definition_handle, definition->common.reactors, handle)) {
        out.underlay_reactors.emplace_back(underlay->definition_handle, handle);
      }
    }
  }

  // The layouts dictionary must list exactly the LAYOUT objects.
  std::uint64_t layouts = document.header.layouts_dictionary_handle;
  // The entry in the named objects dictionary overrides the handle in the header, which serves
  // only when there is no such entry.
  if (const auto entry = dictionary_entry(document, document.header.named_objects_dictionary_handle, "ACAD_LAYOUT")) {
    layouts = *entry;
  }
  collect_layout_names(document.objects, out.layouts);
  if (const Dictionary* dictionary = document.objects.find_as<Dictionary>(layouts)) {
    std::size_t matches = 0;
    for (const DictionaryEntry& entry : dictionary->entries) {
      const Layout* layout = document.objects.find_as<Layout>(entry.handle);
      if (layout != nullptr && layout->name == entry.name) ++matches;
    }
    // Both counts are needed. Three entries of which two match two layouts fail the first test,
    // because of the stray entry; two good entries beside three layouts fail the second, because
    // one layout is unlisted.
    const bool listed = matches == dictionary->entries.size() && matches == out.layouts.size();
    if (!listed) out.layouts_dictionary = layouts;
  }
  return out;
}

// The entity of that handle as the kind a repair expects, or null: a handle
// the repairs found may belong to another record (files repeat handles).
template <class T>
T* repair_target(CadDocument& document, std::uint64_t handle) {
  CadEntity* entity = document.entity_mut(handle);
  return entity != nullptr ? entity->get_if<T>() : nullptr;
}

}  // namespace

// Applies what the scan found, and returns before `view.mut()` when there is nothing to do. The
// repairs hold handles instead of pointers because `view.mut()` may give a different document from
// the one scanned, so each record is looked up again here.
void ensure_table_blocks(ExportView& view) {
  TableBlockRepairs repairs = find_table_block_repairs(view.get());
  if (repairs.empty()) return;
  CadDocument& document = view.mut();
  for (const auto& [table, style] : repairs.table_styles) {
    if (TableEntity* t = repair_target<TableEntity>(document, table)) t->table_style_handle = style;
  }
  ReactorPairs definition_reactors;
  for (const auto& [definition, underlay] : repairs.underlay_reactors) {
    UnderlayDefinition* d = document.objects.find_mut_as<UnderlayDefinition>(definition);
    if (d != nullptr && !definition_reactors.lists(definition, d->common.reactors, underlay)) {
      d->common.reactors.push_back(underlay);
      definition_reactors.add(definition, underlay);
    }
  }
  for (const auto& [mline, style] : repairs.mline_styles) {
    if (MLine* m = repair_target<MLine>(document, mline)) m->style_handle = style;
  }
  // The loop below is the only place here that takes new handles, so the seed is brought up to
  // date just before it and only when it will run.
  if (!repairs.table_blocks.empty()) document.compute_handle_seed();
  // Names are only added here, so every "*T" number below the last one given
  // stays taken and the search for the next free one starts after it.
  std::uint64_t next_number = 1;
  for (auto& [table, name] : repairs.table_blocks) {
    if (name.empty()) {
      // If "*T1" and "*T2" exist, the first unnamed table gets "*T3" and the next search begins at
      // 4, so many unnamed tables do not each start again from 1.
      for (std::uint64_t n = next_number;; ++n) {
        std::string candidate = "*T" + std::to_string(n);
        if (!document.block_records.contains(candidate)) {
          name = std::move(candidate);
          next_number = n + 1;
          break;
        }
      }
    }
    BlockRecord record;
    if (const BlockRecord* found = document.block_records.get(name)) {
      // The record is edited as a copy and then put back. Only handles that are zero are filled,
      // so references to the existing ones stay good. A second table with the same block name
      // comes through here too and shares the record made for the first.
      record = *found;
      for (std::uint64_t* handle : {&record.handle, &record.block_entity, &record.end_block_entity}) {
        if (*handle == 0) *handle = document.take_handle();
      }
      if (record.name.size() >= 2 && record.name.starts_with("*T")) record.is_anonymous = true;
      document.block_records.insert(record);
    } else {
      record = BlockRecord::named(name);
      record.handle = document.take_handle();
      record.block_entity = document.take_handle();
      record.end_block_entity = document.take_handle();
      record.is_anonymous = name.starts_with("*");
      record.explodable = true;
      record.scalable = false;
      record.insert_units = 0;
      const bool added = document.block_records.add(record).ok();
      VORN_VERIFY(added && "new table block name is unique");
    }
    if (TableEntity* t = repair_target<TableEntity>(document, table)) {
      t->block_record_handle = record.handle;
      t->block_name = record.name;
    }
  }
  ReactorPairs boundary_reactors;
  for (const auto& [source, hatch] : repairs.hatch_reactors) {
    CadEntity* entity = document.entity_mut(source);
    if (entity == nullptr) continue;
    std::vector<std::uint64_t>& reactors = entity->common_mut().reactors.vector_mut();
    // The check is repeated although the scan made it, because the list of repairs may hold the
    // same pair twice. Calling `add` after the append is what makes the second one show as
    // present.
    if (!boundary_reactors.lists(source, reactors, hatch)) {
      reactors.push_back(hatch);
      boundary_reactors.add(source, hatch);
    }
  }
  for (const std::uint64_t handle : repairs.plain_hatches) {
    if (Hatch* h = repair_target<Hatch>(document, handle)) {
      h->associative = false;
      // The boundary handles are cleared along with the flag, so the hatch keeps no reference to
      // entities that do not exist.
      for (HatchBoundaryPath& path : h->boundary_paths) path.boundary_handles.clear();
    }
  }
  if (repairs.layouts_dictionary) {
    const std::uint64_t dictionary_handle = *repairs.layouts_dictionary;
    Dictionary* dictionary = document.objects.find_mut_as<Dictionary>(dictionary_handle);
    std::vector<std::pair<std::uint64_t, std::string>> layouts(repairs.layouts.begin(), repairs.layouts.end());
    // The layouts come from an unordered map, so sorting by handle gives the same output each
    // time. It also settles repeated names: with 1F and 2A both called "A", 1F gets the entry. The
    // dictionary needs no null check, as its handle is noted only where the scan found one.
    std::sort(layouts.begin(), layouts.end());
    dictionary->entries.clear();
    // The views point at the names inside `layouts`, which must not change while this set is in
    // use.
    std::unordered_set<std::string_view> listed;
    listed.reserve(layouts.size());
    for (const auto& [handle, name] : layouts) {
      if (listed.insert(name).second) dictionary->entries.push_back({name, handle});
    }
    // This covers every layout, including one left without an entry because its name was taken, so
    // they all name the dictionary as owner.
    for (const auto& [handle, name] : layouts) {
      if (Layout* layout = document.objects.find_mut_as<Layout>(handle)) layout->common.owner = dictionary_handle;
    }
  }
}

// Copies the header's elevation to active viewports whose own elevation is zero. With 12.5 in the
// header and two active viewports at 0 and 3, the first becomes 12.5 and the second stays at 3.
void sync_active_vport_from_header(ExportView& view) {
  const double elevation = view.get().header.elevation;
  if (elevation == 0.0) return;
  const auto is_active = [](const std::string& name) { return equals_ignoring_ascii_case(name, "*Active"); };
  const auto& entries = view.get().vports.entries();
  // The search is done on the read-only view first, so that a drawing with nothing to fill in is
  // not opened for change.
  const bool any = std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
    return is_active(entry.second.name) && entry.second.elevation == 0.0;
  });
  if (!any) return;
  for (auto& [key, record] : view.mut().vports.entries_mut()) {
    if (is_active(record.name) && record.elevation == 0.0) record.elevation = elevation;
  }
}

CadResult<DxfWriteOutput> write_dxf_document(const DxfWriteRequest& request) { return write_document(request, nullptr); }

CadResult<std::vector<std::string>> write_dxf_document(const DxfWriteRequest& request, DxfOutputSink& sink) {
  CadResult<DxfWriteOutput> written = write_document(request, &sink);
  if (!written.ok()) return std::move(written).error();
  // The bytes have gone to the sink, so only the diagnostics are handed back.
  return std::move(written->diagnostics);
}

}  // namespace kestrand
