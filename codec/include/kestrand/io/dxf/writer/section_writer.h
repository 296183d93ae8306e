// The DXF section writer: the per-document state of one write and the writers of
// the sections, records and shared group blocks. Every section is written once
// over the DxfGroupWriter interface and serves text and binary DXF alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kestrand/document/cad_document.h"
#include "kestrand/io/dxf/writer/group_writer.h"

namespace kestrand {

// The state of one DXF write: target release, export filter, name maps and the
// well-known handles found by the pre-pass, the viewport numbers given to
// paper-space viewports and the handle counter for records the writer makes.
struct SectionWriterContext {
  SectionWriterContext(DxfGroupWriter& group_writer, std::uint64_t first_handle, std::uint64_t limit)
      : writer(group_writer), next_handle(first_handle), handle_limit(limit) {}

  DxfGroupWriter& writer;
  std::optional<std::uint64_t> loft_appid_handle;
  std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> acds_records;
  std::unordered_map<std::uint64_t, std::int16_t> viewport_ids;
  std::unordered_set<std::uint64_t> exported_handles;
  std::unordered_map<std::uint64_t, std::string> text_style_names;
  std::unordered_map<std::uint64_t, std::string> block_record_names;
  std::unordered_map<std::uint64_t, CadEntity> loft_references;
  std::uint64_t next_handle = 0;
  std::uint64_t handle_limit = 0;
  std::uint64_t bylayer_linetype = 0;
  std::uint64_t byblock_linetype = 0;
  std::uint64_t model_space_record = 0;
  std::uint64_t root_dictionary = 0;
  std::uint64_t normal_plot_style = 0;
  std::uint8_t source_version = 255;
  std::uint8_t source_maintenance_version = 0;
  bool paper_space = false;
  DwgVersion version = DwgVersion::AC1024;

  // Entities already written, by position in the entity list: an entity that two
  // block records list is written once.
  std::vector<bool> written_entities;
  // Notes about the write (kept groups left out, handles raised, entities unlisted).
  std::vector<std::string> diagnostics;

  bool at_least(DwgVersion v) const { return static_cast<std::uint8_t>(version) >= static_cast<std::uint8_t>(v); }
  bool passes_export_filter(std::uint64_t handle) const {
    return exported_handles.empty() || exported_handles.count(handle) != 0;
  }
  std::uint64_t take_handle() { return next_handle++; }
  // The handle a dependent record writes: its stored one, or a new one.
  std::uint64_t handle_or_new(std::uint64_t stored) { return stored != 0 ? stored : take_handle(); }
  // The first error recorded by the group writer, as the result of a section.
  CadResult<void> status() const {
    if (writer.failed()) return *writer.error();
    return {};
  }
};

// The application whose extended data carries the curves a lofted surface refers to.
inline constexpr std::string_view kLoftReferencesApp = "QUORVANE_LOFT_REFERENCES";

// -- Names and small helpers ---------------------------------------------------

bool is_model_space_name(std::string_view name);
bool is_paper_space_name(std::string_view name);
bool is_active_paper_space_name(std::string_view name);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
// The ASCII letters and digits of the text in order, letters upper-cased;
// everything else dropped. The output is cleared first.
void normalize_alnum_upper(std::string_view text, std::string& output);
bool is_purge_preventer_name(std::string_view name);
// Every CR LF pair becomes "\P".
std::string replace_crlf(std::string_view text);
// Every occurrence of the byte becomes "\P".
std::string replace_byte_with_paragraph(std::string_view text, char byte);
// Every CR and every LF becomes "\P" in one pass.
std::string replace_line_breaks(std::string_view text);
// One step over a handle list (none for no list): the next handle from
// `position` on that is not 0 and lies in `set` (any non-zero handle when the
// set is empty); `position` moves past it. None at the end of the list.
std::optional<std::uint64_t> next_handle_in_set(const std::vector<std::uint64_t>* handles, std::size_t& position,
                                                const std::unordered_set<std::uint64_t>& set);
// The non-zero handles of a list that the output contains (none for no list).
std::vector<std::uint64_t> collect_exported_reactors(const std::vector<std::uint64_t>* handles,
                                                     const SectionWriterContext& context);
// The reactors the document records for a record, without 0 and without the
// handles the output does not contain.
std::vector<std::uint64_t> collect_reactor_handles(
    std::uint64_t handle, const std::unordered_map<std::uint64_t, std::vector<std::uint64_t>>& reactor_lists,
    const SectionWriterContext& context);
// The block references the output contains; the whole list (zeros too) when
// every handle counts as written.
std::vector<std::uint64_t> collect_exported_handles(const std::vector<std::uint64_t>& handles,
                                                    const SectionWriterContext& context);
// The handles of a list that are members of `set`, in list order: an empty set
// gives an empty list, and 0 passes only when the set holds it.
std::vector<std::uint64_t> collect_handles_in_set(const std::vector<std::uint64_t>& handles,
                                                  const std::unordered_set<std::uint64_t>& set);
// The handles that are not 0 and are in the context's exported-handle set, in order.
std::vector<std::uint64_t> filter_exported_handles(const std::vector<std::uint64_t>& handles,
                                                   const SectionWriterContext& context);
// The custom properties whose name is not empty, in stored order.
std::vector<const std::pair<std::string, std::string>*> collect_named_custom_properties(
    const std::vector<std::pair<std::string, std::string>>& properties);
// The value a handle-keyed map of the document holds under the handle, or null.
template <typename Map>
const typename Map::mapped_type* lookup_record_by_handle(const Map& map, std::uint64_t handle) {
  const auto found = map.find(handle);
  return found == map.end() ? nullptr : &found->second;
}
// One above the largest handle the document uses (at least 1).
std::uint64_t next_free_handle(const CadDocument& document);
// An upper bound of the handles the writer hands out to records the document lacks.
std::uint64_t count_write_allocated_handles(const CadDocument& document, DwgVersion version);

// -- Pre-pass and common groups -------------------------------------------------

void prepare_dxf_export(SectionWriterContext& context, const CadDocument& document);
void write_xdata(SectionWriterContext& context, const ExtendedData& data);
void write_xdata_records(SectionWriterContext& context, const std::vector<ExtendedDataRecord>& records);
void write_common_entity_groups(SectionWriterContext& context, const CadEntityCommon& common, std::uint64_t owner);
void write_extended_object_header(DxfGroupWriter& writer, const ObjectCommonRx& common, std::string_view type_name,
                                  std::string_view subclass);
void write_extrusion(DxfGroupWriter& writer, const Vector3& normal);

// -- Entities -------------------------------------------------------------------

CadResult<void> write_entity(SectionWriterContext& context, const CadEntity& entity, std::uint64_t owner);
CadResult<void> write_entity_with_xdata(SectionWriterContext& context, const CadEntity& entity, std::uint64_t owner);
void assign_viewport_ids(SectionWriterContext& context, const std::vector<std::uint64_t>& handles,
                         const CadDocument& document);

// -- Sections ---------------------------------------------------------------------

CadResult<void> write_header_section(SectionWriterContext& context, const CadDocument& document);
CadResult<void> write_classes_section(SectionWriterContext& context, const CadDocument& document);
CadResult<void> write_tables_section(SectionWriterContext& context, const CadDocument& document);
CadResult<void> write_blocks_section(SectionWriterContext& context, const CadDocument& document);
CadResult<void> write_entities_section(SectionWriterContext& context, const CadDocument& document);
CadResult<void> write_objects_section(SectionWriterContext& context, const CadDocument& document);
CadResult<void> write_acdsdata_section(SectionWriterContext& context);
// The four built-in ACDSSCHEMA records numbered 2 to 5.
void write_acds_builtin_schemas(DxfGroupWriter& writer);
// The accepted values of $CELWEIGHT besides -1, -2 and -3.
bool is_valid_lineweight(std::int16_t value);
CadResult<void> write_summary_info(DxfGroupWriter& writer, const CadDocument& document);

// Writes the extended data the document keeps for a record that is not an
// entity, merged with extra application records.
void write_record_xdata(SectionWriterContext& context, const CadDocument& document, std::uint64_t handle,
                        const std::vector<ExtendedDataRecord>& extra);

}  // namespace kestrand
