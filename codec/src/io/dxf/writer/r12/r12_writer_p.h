// The release 12 (AC1009) ASCII DXF writer's shared state and sub-writers: the
// per-write context with its five name mappers, the name rules, the common
// groups of every record, and the record writers of each entity family.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/cad_document.h"
#include "io/dxf/writer/group_writer.h"

namespace kestrand {

// -- Names ----------------------------------------------------------------------

// One name space of the output: source names (ASCII upper-cased) to the R12
// names given to them, and every R12 name handed out (upper-cased).
struct R12NameMapper {
  std::unordered_map<std::string, std::string> mapped;
  std::unordered_set<std::string> used;
  // Per upper-cased lead and base, the suffix number to try next: names are
  // never given back, so every lower number stays taken.
  std::unordered_map<std::string, std::uint64_t> next_suffix;
};

// Letters, digits, "$", "-" and "_" kept; every other character (a multi-byte
// one included) becomes one "_"; never empty; at most 31 bytes.
std::string sanitize_r12_name(std::string_view name);
// The R12 name of a source name: the one given before (letter case ignored),
// else a new sanitised name made unique with a "_n" suffix.
std::string unique_r12_name(R12NameMapper& mapper, std::string_view name);
// The R12 name of an anonymous block ("*" and the sanitised rest), made
// unique in the same way as other names.
std::string unique_r12_anonymous_name(R12NameMapper& mapper, std::string_view name);
// The R12 name given to a source name, or none.
std::optional<std::string> mapped_r12_name(const R12NameMapper& mapper, std::string_view name);

bool is_r12_bylayer_or_byblock(std::string_view name);
bool is_r12_model_space_name(std::string_view name);
bool is_r12_paper_space_name(std::string_view name);

// -- Context --------------------------------------------------------------------

struct R12WriterContext {
  R12WriterContext(TextWriter& group_writer, const CadDocument& source) : writer(group_writer), document(source) {}

  TextWriter& writer;
  const CadDocument& document;
  R12NameMapper layer_names;
  R12NameMapper linetype_names;
  R12NameMapper style_names;
  R12NameMapper block_names;
  R12NameMapper dimstyle_names;
  // Hatch handle -> the anonymous block that holds its pieces (filled by the
  // BLOCKS writer, read by the entity writer).
  std::unordered_map<std::uint64_t, std::string> hatch_blocks;
  // The length given to rays and construction lines.
  double unbounded_length = 1000000.0;
};

// The first error the group writer recorded, as a result.
inline CadResult<void> r12_status(const TextWriter& writer) {
  if (writer.failed()) return *writer.error();
  return {};
}

// -- Sections -------------------------------------------------------------------

// Registers the names of every table in the order the output relies on.
void register_r12_names(R12WriterContext& context);
// The ray length from the drawing extents.
double r12_unbounded_length(const Vector3& extmin, const Vector3& extmax);
CadResult<void> write_r12_header_section(R12WriterContext& context);
CadResult<void> write_r12_tables_section(R12WriterContext& context);
CadResult<void> write_r12_style_table(R12WriterContext& context);
CadResult<void> write_r12_empty_table(R12WriterContext& context, std::string_view table_name);
CadResult<void> write_r12_appid_table(R12WriterContext& context);
CadResult<void> write_r12_dimstyle_table(R12WriterContext& context);
CadResult<void> write_r12_blocks_section(R12WriterContext& context);
CadResult<void> write_r12_block_header(TextWriter& writer, std::string_view name, std::int16_t flags,
                                       const Vector3& base_point);

// -- Common groups --------------------------------------------------------------

std::string r12_layer_name(const R12WriterContext& context, std::string_view name);
std::string r12_text_style_name(const R12WriterContext& context, std::string_view name);
void write_r12_common_groups(R12WriterContext& context, const CadEntityCommon& common, bool in_paper_space);
void write_r12_extrusion(TextWriter& writer, const Vector3& normal);
void write_r12_vertex(R12WriterContext& context, std::string_view owner_layer, bool in_paper_space,
                      const Vector3& point);
void write_r12_seqend(R12WriterContext& context, std::string_view owner_layer, bool in_paper_space);

// -- Entities -------------------------------------------------------------------

CadResult<void> write_r12_entity(R12WriterContext& context, const CadEntity& entity, bool in_paper_space,
                                 unsigned depth);
// POINT, LINE, CIRCLE, ARC, SOLID/TRACE and 3DFACE; false for any other kind.
bool write_r12_simple_entity(R12WriterContext& context, const CadEntity& entity, bool in_paper_space);

void write_r12_polyline_header(R12WriterContext& context, const CadEntityCommon& common, bool in_paper_space,
                               std::int16_t flags, double elevation);
void write_r12_polyline_from_points(R12WriterContext& context, const CadEntityCommon& common, bool in_paper_space,
                                    const std::vector<Vector3>& points, std::int16_t flags, const Vector3& normal);
// The polyline and mesh kinds, ELLIPSE, SPLINE and HELIX; false for any other kind.
bool write_r12_polyline_entity(R12WriterContext& context, const CadEntity& entity, bool in_paper_space);

void write_r12_text(R12WriterContext& context, const Text& text, bool in_paper_space);
void write_r12_attdef(R12WriterContext& context, const AttDef& attdef, bool in_paper_space);
void write_r12_attrib(R12WriterContext& context, const Attrib& attrib, bool in_paper_space);
void write_r12_attribute_text_props(R12WriterContext& context, const Vector3& insertion_point,
                                    const Vector3& alignment_point, std::string_view style_name, double rotation,
                                    double width_factor, double oblique, std::int16_t generation_flags,
                                    std::uint8_t horizontal_alignment, std::uint8_t vertical_alignment);
void write_r12_insert(R12WriterContext& context, const Insert& insert, bool in_paper_space);
// True when a DIMENSION record was written (the arc-length kind has none).
bool write_r12_dimension(R12WriterContext& context, const Dimension& dimension, bool in_paper_space);

}  // namespace kestrand
