// The writer's name tests, handle helpers and the export pre-pass that fills
// the context before the first section is written.
#include <algorithm>

#include "io/dxf/writer/section_writer.h"
#include "kestrand/entities/owned_record_handles.h"

namespace kestrand {
namespace {

// Changes the letters a to z and nothing else, whatever the locale, so bytes of multibyte
// characters pass through untouched.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

// Keeps top one above the highest handle seen: with top at 1, handle 47 makes it 48, and a later
// 12 changes nothing. UINT64_MAX is ignored because adding 1 would wrap to 0.
void raise(std::uint64_t& top, std::uint64_t handle) {
  if (handle != UINT64_MAX && handle + 1 > top) top = handle + 1;
}

}  // namespace

// Letters outside ASCII match only byte for byte, so two names that differ in the case of an
// accented letter count as different.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

bool is_model_space_name(std::string_view name) { return equals_ignoring_ascii_case(name, "*Model_Space"); }
// A prefix test, so numbered layouts such as "*Paper_Space0" match too. is_active_paper_space_name
// accepts just the bare name.
bool is_paper_space_name(std::string_view name) { return starts_with_ignoring_case(name, "*Paper_Space"); }
bool is_active_paper_space_name(std::string_view name) { return equals_ignoring_ascii_case(name, "*Paper_Space"); }

// Keeps ASCII letters, in upper case, and digits: "AcDb_Block-2" becomes "ACDBBLOCK2". The output
// is cleared first, so a caller can reuse one buffer, but text must not be a view into it.
void normalize_alnum_upper(std::string_view text, std::string& output) {
  output.clear();
  output.reserve(text.size());
  for (char c : text) {
    const char u = ascii_upper(c);
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) output.push_back(u);
  }
}

// Works on the normalized name, so case, underscores and blanks make no difference, and a version
// suffix after the name is accepted as well.
bool is_purge_preventer_name(std::string_view name) {
  std::string normalized;
  normalize_alnum_upper(name, normalized);
  return normalized.starts_with("ACDBDYNAMICBLOCKPURGEPREVENTER");
}

// Each matching byte grows into the two characters of the MTEXT paragraph code, so the result can
// outgrow the reserved size.
std::string replace_byte_with_paragraph(std::string_view text, char byte) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == byte) {
      out += "\\P";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string replace_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly followed by LF is replaced, and the extra increment consumes the LF. A
    // lone CR or LF is copied, and the bounds test covers a CR at the very end.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\P";
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Treats each CR and each LF as a break of its own, so a CR LF pair yields two paragraph codes.
// Text with such pairs gives a single code per pair through replace_crlf.
std::string replace_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      out += "\\P";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A resumable scan: position moves past the handle returned, so a caller starts at 0 and passes
// the same list and variable until the result is empty. A null list ends at once.
std::optional<std::uint64_t> next_handle_in_set(const std::vector<std::uint64_t>* handles, std::size_t& position,
                                                const std::unordered_set<std::uint64_t>& set) {
  if (handles == nullptr) return std::nullopt;
  while (position < handles->size()) {
    const std::uint64_t handle = (*handles)[position++];
    // An empty set means no filter. Zero is tested separately because prepare_dxf_export adds
    // record handles without checking them, so the set itself may contain 0.
    if (handle != 0 && (set.empty() || set.count(handle) != 0)) return handle;
  }
  return std::nullopt;
}

std::vector<std::uint64_t> collect_exported_reactors(const std::vector<std::uint64_t>* handles,
                                                     const SectionWriterContext& context) {
  std::vector<std::uint64_t> out;
  std::size_t position = 0;
  while (const auto handle = next_handle_in_set(handles, position, context.exported_handles)) out.push_back(*handle);
  return out;
}

// An object without a list in the map is passed on as null, which gives an empty result. The
// filter is that of next_handle_in_set.
std::vector<std::uint64_t> collect_reactor_handles(
    std::uint64_t handle, const std::unordered_map<std::uint64_t, std::vector<std::uint64_t>>& reactor_lists,
    const SectionWriterContext& context) {
  const auto found = reactor_lists.find(handle);
  return collect_exported_reactors(found == reactor_lists.end() ? nullptr : &found->second, context);
}

std::vector<std::uint64_t> collect_exported_handles(const std::vector<std::uint64_t>& handles,
                                                           const SectionWriterContext& context) {
  // With no export set the list comes back unchanged, zeros included, unlike the reactor helpers,
  // which drop zeros in either case.
  if (context.exported_handles.empty()) return handles;
  std::vector<std::uint64_t> out;
  for (std::uint64_t handle : handles) {
    if (context.exported_handles.count(handle) != 0) out.push_back(handle);
  }
  return out;
}

// Here an empty set matches nothing and the result is empty; it does not mean "no filter" as in
// next_handle_in_set. Order and duplicates of the input are kept.
std::vector<std::uint64_t> collect_handles_in_set(const std::vector<std::uint64_t>& handles,
                                                  const std::unordered_set<std::uint64_t>& set) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t handle : handles) {
    if (set.count(handle) != 0) out.push_back(handle);
  }
  return out;
}

// The strict variant: it drops zeros, and with an empty export set it drops everything, where
// collect_exported_handles would return the whole list. Swapping the two changes the output
// whenever the set has not been filled.
std::vector<std::uint64_t> filter_exported_handles(const std::vector<std::uint64_t>& handles,
                                                   const SectionWriterContext& context) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t handle : handles) {
    if (handle != 0 && context.exported_handles.count(handle) != 0) out.push_back(handle);
  }
  return out;
}

// Returns the first handle above all those gathered here, not the highest one in use. Every source
// goes through raise, so the order of the steps does not matter, but a source left out could make
// a new handle repeat an existing one.
std::uint64_t next_free_handle(const CadDocument& document) {
  // The handle seed counts too, so reserved handles never fall below it; the
  // range never starts at 0, which means "no handle".
  std::uint64_t top = std::max<std::uint64_t>(1, document.next_handle);
  // BLOCK and ENDBLK entities of the list count as well: they are written
  // with their handles, and a reserved handle must never repeat one.
  for (const SharedEntity& entity : document.entities) {
    if (entity) raise(top, entity->common().handle);
  }
  for (const auto& [handle, object] : document.objects) raise(top, handle);
  // Each table's own handle as well as its records': the TABLE records are
  // written with theirs.
  const auto tables = [&top](const auto& table) {
    raise(top, table.handle);
    for (const auto& entry : table.entries()) raise(top, entry.second.handle);
  };
  tables(document.layers);
  tables(document.line_types);
  tables(document.text_styles);
  tables(document.block_records);
  tables(document.dim_styles);
  tables(document.app_ids);
  tables(document.views);
  tables(document.vports);
  tables(document.ucss);
  // VX records too, so reserved handles never collide with theirs.
  tables(document.vx_table);
  for (const auto& entry : document.block_records.entries()) {
    // The record's lists are read as well as the entities themselves, so a handle named here
    // without a matching entity is still kept out of the new range.
    for (const std::uint64_t handle : entry.second.entity_handles) raise(top, handle);
    raise(top, entry.second.block_entity);
    raise(top, entry.second.end_block_entity);
  }
  // Not only attributes: every vertex, face and SEQEND an entity owns keeps its
  // handle in the output, so the reserved range must lie above those too.
  for (const SharedEntity& entity : document.entities) {
    if (entity) for_each_owned_record_handle(*entity, [&top](std::uint64_t handle) { raise(top, handle); });
  }
  return top;
}

// Counts the handles the writer will have to make up while writing. Each case has to agree with
// what the writer of that entity kind hands out, since a count that is too low makes the reserved
// range too short.
std::uint64_t count_write_allocated_handles(const CadDocument& document, DwgVersion version) {
  // Counts the records whose handle is 0; the second argument says where a record type keeps its
  // handle.
  const auto without_handle = [](const auto& records, auto handle_of) {
    return static_cast<std::uint64_t>(
        std::count_if(records.begin(), records.end(), [&](const auto& r) { return handle_of(r) == 0; }));
  };
  std::uint64_t count = 0;
  for (const SharedEntity& entity : document.entities) {
    if (!entity) continue;
    switch (entity->kind()) {
      // All vertices count here, as none is tested for a stored handle, and one more is added for
      // the SEQEND: 3 vertices need 4 handles.
      case EntityKind::Polyline: count += entity->get_if<Polyline>()->vertices.size() + 1; break;
      case EntityKind::Polyline2D: {
        // From AC1015 a plain 2D polyline becomes an LWPOLYLINE, which has
        // no vertex or SEQEND records.
        const Polyline2D& polyline = *entity->get_if<Polyline2D>();
        // Bits 1 and 128 are the flags a plain polyline may carry: 129 & ~129 is 0, so it stays
        // light, while 4 leaves a bit over and makes it heavy. A curve type or a flagged vertex
        // does the same. Before AC1015 every one is heavy.
        const bool heavy = version < DwgVersion::AC1015 || (polyline.flags & ~(1 | 128)) != 0 ||
                           polyline.curve_type != 0 ||
                           std::any_of(polyline.vertices.begin(), polyline.vertices.end(),
                                       [](const Vertex2D& v) { return v.flags != 0; });
        if (heavy) count += polyline.vertices.size() + 1;
        break;
      }
      case EntityKind::Polyline3D:
        // Vertices with a stored handle keep it, but the SEQEND always takes a new one: 4
        // vertices, one of them without a handle, need 1 + 1 = 2.
        count += without_handle(entity->get_if<Polyline3D>()->vertices, [](const Vertex3D& v) { return v.handle; }) + 1;
        break;
      case EntityKind::PolyfaceMesh: {
        const PolyfaceMesh& mesh = *entity->get_if<PolyfaceMesh>();
        count += without_handle(mesh.vertices, [](const PolyfaceVertex& v) { return v.common.handle; });
        count += without_handle(mesh.faces, [](const PolyfaceFaceRecord& f) { return f.common.handle; });
        // A SEQEND handle of 0 is none: the writer hands it a new one.
        if (mesh.seqend_handle.value_or(0) == 0) ++count;
        break;
      }
      case EntityKind::PolygonMesh:
        count += without_handle(entity->get_if<PolygonMesh>()->vertices,
                                [](const MeshVertex& v) { return v.common.handle; }) + 1;
        break;
      case EntityKind::Insert: {
        const Insert& insert = *entity->get_if<Insert>();
        // No attributes means no SEQEND either, so such an insert adds nothing.
        if (!insert.attributes.empty()) {
          count += without_handle(insert.attributes, [](const Attrib& a) { return a.common.handle; }) + 1;
        }
        break;
      }
      default: break;
    }
  }
  // Every sort entry gets a new sort handle.
  for (const auto& [handle, object] : document.objects) {
    if (const SortEntsTable* table = object.as<SortEntsTable>()) count += table->entries.size();
  }
  for (const auto& entry : document.layers.entries()) {
    if (entry.second.handle == 0) ++count;
  }
  return count;
}

// The handle set is built in a local and moved into the context near the end, so the export filter
// must not be relied on before this returns. The context's next_handle and handle_limit must be
// set beforehand, because a handle may be taken from that range here.
void prepare_dxf_export(SectionWriterContext& context, const CadDocument& document) {
  // A source version of 255 stands for "not set", and the document's own version is used instead.
  context.source_version = document.source_version != 255 ? document.source_version
                                                          : static_cast<std::uint8_t>(document.version);
  context.source_maintenance_version = document.maintenance_version;

  std::unordered_set<std::uint64_t> exported;
  exported.reserve(document.entities.size() + document.objects.size() + 64);

  // Objects, except undecoded ones and purge preventers, which the OBJECTS writer skips.
  for (const auto& [handle, object] : document.objects) {
    // An object skipped here stays out of the export set, so filtered references to it are dropped
    // too. The conditions must stay in step with those of the OBJECTS writer, or references would
    // point at records that are not in the output.
    if (const CustomObject* custom = object.as<CustomObject>()) {
      if (custom->items.empty() && custom->raw_data.empty() && custom->references.empty()) continue;
      if (is_purge_preventer_name(custom->class_name)) continue;
    } else if (const PreservedRecord* preserved = object.as<PreservedRecord>()) {
      if (!preserved->dxf_pairs) continue;
      if (is_purge_preventer_name(preserved->record_name)) continue;
    } else if (const BlockEvaluationObject* evaluation = object.as<BlockEvaluationObject>()) {
      // The type name the OBJECTS writer writes it under.
      const std::string& name = !evaluation->dxf_name.empty() ? evaluation->dxf_name : evaluation->class_name;
      // The dxf_name wins over the class name when it is not empty, and the test has to look at
      // the same name that gets written.
      if (is_purge_preventer_name(name)) continue;
    } else if (const AssociativeObject* associative = object.as<AssociativeObject>()) {
      if (is_purge_preventer_name(associative->name)) continue;
    }
    exported.insert(handle);
  }

  context.block_record_names.clear();
  for (const auto& entry : document.block_records.entries()) {
    const BlockRecord& record = entry.second;
    exported.insert(record.handle);
    context.block_record_names[record.handle] = record.name;
    if (is_model_space_name(record.name)) context.model_space_record = record.handle;
    exported.insert(record.entity_handles.begin(), record.entity_handles.end());
  }
  // The index adds entities that no block record lists. Duplicates do no harm in a set.
  for (const auto& [handle, position] : document.entity_index) exported.insert(handle);

  for (const SharedEntity& entity : document.entities) {
    if (!entity) continue;
    if (const Insert* insert = entity->get_if<Insert>()) {
      // Attributes are held inside their insert, so their handles are added from there.
      for (const Attrib& attrib : insert->attributes) exported.insert(attrib.common.handle);
    }
  }

  // Lofted surfaces: the curves they refer to are copied, and one application
  // id is reserved for the loft-reference extended data when the document lacks it.
  context.loft_references.clear();
  for (const SharedEntity& entity : document.entities) {
    const Surface* surface = entity ? entity->get_if<Surface>() : nullptr;
    const LoftedSurfaceData* loft = surface ? std::get_if<LoftedSurfaceData>(&surface->data) : nullptr;
    if (loft == nullptr) continue;
    const bool has_references = !loft->cross_section_handles.empty() || !loft->guide_handles.empty() ||
                                loft->path_handle.has_value();
    // The last condition makes this happen once, however many lofted surfaces there are. A surface
    // without references reserves nothing.
    if (has_references && !document.app_ids.contains(kLoftReferencesApp) && !context.loft_appid_handle) {
      context.loft_appid_handle = context.next_handle;
      ++context.next_handle;
      // The limit moves up together with next_handle, so this extra handle does not use up one
      // that was counted for the entities.
      ++context.handle_limit;
      exported.insert(*context.loft_appid_handle);
    }
    std::vector<std::uint64_t> references = loft->cross_section_handles;
    references.insert(references.end(), loft->guide_handles.begin(), loft->guide_handles.end());
    if (loft->path_handle) references.push_back(*loft->path_handle);
    for (std::uint64_t handle : references) {
      const auto found = document.entity_index.find(handle);
      // A reference to an unknown handle or to an empty entity slot is passed over without an
      // error.
      if (found == document.entity_index.end() || !document.entities[found->second]) continue;
      const CadEntity& curve = *document.entities[found->second];
      // Only these curve kinds and regions are kept; a reference to any other kind gets no entry.
      // A curve shared by several surfaces ends up with one entry, since the handle is the key.
      switch (curve.kind()) {
        case EntityKind::Point:
        case EntityKind::Line:
        case EntityKind::Circle:
        case EntityKind::Arc:
        case EntityKind::Ellipse:
        case EntityKind::LwPolyline:
        case EntityKind::Spline:
        case EntityKind::Ray:
        case EntityKind::XLine:
        case EntityKind::Region: context.loft_references.insert_or_assign(handle, curve); break;
        default: break;
      }
    }
  }

  const auto records = [&exported](const auto& table) {
    for (const auto& entry : table.entries()) exported.insert(entry.second.handle);
  };
  records(document.layers);
  records(document.line_types);
  records(document.text_styles);
  records(document.dim_styles);
  records(document.app_ids);
  records(document.views);
  records(document.vports);
  records(document.ucss);
  context.text_style_names.clear();
  for (const auto& entry : document.text_styles.entries()) {
    context.text_style_names[entry.second.handle] = entry.second.name;
  }
  // The tables' own handles go in beside those of their records, so that references to a table
  // pass the filter. Block records were added earlier, along with their names.
  for (std::uint64_t handle : {document.layers.handle, document.line_types.handle, document.text_styles.handle,
                               document.block_records.handle, document.dim_styles.handle, document.app_ids.handle,
                               document.views.handle, document.vports.handle, document.ucss.handle}) {
    exported.insert(handle);
  }

  // Root dictionary: the owner-less DICTIONARY with the most entries, the higher handle on a tie.
  std::uint64_t root = 0;
  std::size_t root_entries = 0;
  bool found = false;
  for (const auto& [handle, object] : document.objects) {
    const Dictionary* dictionary = object.as<Dictionary>();
    if (dictionary == nullptr || dictionary->common.owner != 0) continue;
    const std::size_t entries = dictionary->entries.size();
    // The tie rule makes the result independent of the order in which the objects are visited: of
    // handles 12 and 30 with 5 entries each, 30 wins. If no dictionary qualifies, the root stays
    // 0.
    if (!found || entries > root_entries || (entries == root_entries && handle > root)) {
      root = handle;
      root_entries = entries;
      found = true;
    }
  }
  context.root_dictionary = root;

  // The default entry of the first dictionary-with-default (in handle order) that has an entry "Normal".
  context.normal_plot_style = 0;
  // Sorted keys matter here because the loop stops at the first match; another order could pick a
  // different style in a document with several such dictionaries.
  for (std::uint64_t handle : document.objects.sorted_keys()) {
    const DictionaryWithDefault* dictionary = document.objects.find_as<DictionaryWithDefault>(handle);
    if (dictionary == nullptr) continue;
    const bool has_normal = std::any_of(dictionary->entries.begin(), dictionary->entries.end(),
                                        [](const DictionaryEntry& entry) { return entry.name == "Normal"; });
    if (has_normal) {
      context.normal_plot_style = dictionary->default_entry;
      break;
    }
  }

  context.exported_handles = std::move(exported);
  // When the document lacks the line type, the handle in the context keeps the value it had
  // before.
  if (const LineTypeRecord* record = document.line_types.get("ByLayer")) context.bylayer_linetype = record->handle;
  if (const LineTypeRecord* record = document.line_types.get("ByBlock")) context.byblock_linetype = record->handle;
}

}  // namespace kestrand
