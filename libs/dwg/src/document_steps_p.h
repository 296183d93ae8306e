// The steps that bring a codec document read from DWG into the shape the DXF
// writer expresses best, between the read and the write of a conversion.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kestrand/core/cad_error.h"
#include "kestrand/document/cad_document.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader.h"

namespace vorn::dwg {

// Where a class number of the DWG file leads in the written CLASSES section:
// usable when the number occurs once and its new number fits 16 bits.
struct ClassNumber {
  bool usable = false;
  std::int32_t output = 0;
};
using ClassNumberMap = std::unordered_map<std::int32_t, ClassNumber>;

// Proxy objects get the new number of their class; those whose class is
// missing or ambiguous are removed, counted and named (at most six notices in
// all), in handle order. Only the object map is touched, never the classes.
void remap_proxy_object_classes(kestrand::ObjectMap& objects, const ClassNumberMap& map, std::uint64_t& left_out,
                                std::vector<std::string>& notices);

// Proxy records get the class numbers of the written CLASSES section; those
// whose class can't be told are left out. Returns the notices, in order.
std::vector<std::string> convert_proxy_records(kestrand::CadDocument& document);

// Objects of other applications' classes kept as raw DWG records become
// proxy objects with their data bits, string bits and references; records
// that can't be read again stay as they are.
void repack_application_objects(kestrand::CadDocument& document);

// "DWG proxy text: " and the codec error's text.
std::string format_proxy_text_error(const kestrand::CadError& error);
// The string-stream bits of an application entity's kept record (none before
// AC1021 or without a record), or the reason they can't be read.
using ProxyStringData = std::variant<kestrand::BinaryChunks, std::string>;
ProxyStringData rebuild_proxy_string_data(const kestrand::UnknownEntity& entity);
// The bits after an application entity's common data and the references
// after its common handles, from its kept record (none without a record), or
// the reason they can't be read.
struct EntityOwnData {
  kestrand::BinaryChunks data;
  std::vector<kestrand::ProxyObjectReference> references;
};
using EntityOwnDataResult = std::variant<EntityOwnData, std::string>;
EntityOwnDataResult capture_entity_own_data(const kestrand::UnknownEntity& entity);

// The header's current dimension and text style names follow their handles.
void sync_header_style_names(kestrand::CadDocument& document);
// Merged cell ranges of ACAD_TABLE entities become spans on their cells.
void apply_table_merges(kestrand::CadDocument& document);
// Cell text heights from the cells' content formats.
void apply_table_cell_text_heights(kestrand::CadDocument& document);
// Table-style suppression switches from the flag word (AC1024 on).
void fill_table_style_suppression_flags(kestrand::CadDocument& document);
// SORTENTSTABLE objects get the groups the writer writes as they stand, sort
// handles unchanged.
void build_sortents_groups(kestrand::CadDocument& document);
// Open cubic splines kept by their fit points get the control points and
// knots of the curve through those points (chord-length knots; the stored end
// tangents, or a zero second derivative at an end without one).
void fill_fit_spline_control_points(kestrand::CadDocument& document);
// DGN line-style components that no definition reaches are removed; the
// notice says how many.
std::optional<std::string> purge_orphan_line_style_components(kestrand::CadDocument& document);

}  // namespace vorn::dwg
