// The typed bodies of the render, lighting, section, view-representation,
// point-cloud, data-link, index and filter objects, read from a record's
// pairs filed by subclass marker. Each read takes the next value of its
// (marker, code) in file order; a missing or invalid value gives 0, 0.0, the
// empty text or handle 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/cad_error.h"
#include "io/dxf/reader/subclass_pairs.h"
#include "objects/cad_object.h"
#include "objects/extended_object_bodies.h"

namespace kestrand {

// The kind number of a body: its place in `ExtendedObjectBody`.
template <typename Body, std::size_t I = 0>
constexpr std::size_t render_body_kind() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, ExtendedObjectBody>, Body>) {
    return I;
  } else {
    return render_body_kind<Body, I + 1>();
  }
}

// Entries a record may build from its counts, over all its lists.
inline constexpr std::uint64_t kRenderRecordEntryBudget = 1000000;

// The pairs of one record with the values the bodies share: the document's
// version byte and the count clamp with its record-wide budget.
struct RenderBodyPairs {
  SubclassPairs& pairs;
  std::uint8_t version = 0;
  std::uint64_t entries = 0;
  bool capped = false;  // a count was cut to its limit or to the budget

  // A count read from the file, clamped to 0..limit and to what the record's
  // budget still allows; a cut sets `capped`.
  std::size_t count(std::int64_t read, std::size_t limit);
  // The same clamp to 0..limit for a count that builds no entries itself.
  std::size_t clamp(std::int64_t read, std::size_t limit);

  std::string text(std::string_view marker, std::int32_t code) { return pairs.get_string(marker, code); }
  double real(std::string_view marker, std::int32_t code) { return pairs.get_double(marker, code); }
  std::int16_t i16(std::string_view marker, std::int32_t code) { return pairs.get_int16(marker, code); }
  std::int32_t i32(std::string_view marker, std::int32_t code) { return pairs.get_int32(marker, code); }
  std::int64_t i64(std::string_view marker, std::int32_t code) { return pairs.get_int64(marker, code); }
  std::uint64_t handle(std::string_view marker, std::int32_t code) { return pairs.get_handle(marker, code); }
  bool flag(std::string_view marker, std::int32_t code) { return pairs.get_int32(marker, code) != 0; }
  Vector3 point(std::string_view marker, std::int32_t code) { return pairs.get_point3(marker, code); }
  CadColor color(std::string_view marker, std::int32_t code);
};

// Sun, sun study, light list, render settings, render entry, environment and
// global options, and the six backgrounds; none for another kind.
std::optional<ExtendedObjectBody> read_render_light_body(RenderBodyPairs& p, std::size_t kind);
// Section manager and settings, detail and section view styles.
std::optional<ExtendedObjectBody> read_section_style_body(RenderBodyPairs& p, std::size_t kind);
// Data link; the data table is read into its own record by
// `read_data_table_body`.
std::optional<ExtendedObjectBody> read_data_link_body(RenderBodyPairs& p, std::size_t kind);
CadResult<DataTable> read_data_table_body(RenderBodyPairs& p);
// The view-representation family.
std::optional<ExtendedObjectBody> read_view_rep_body(RenderBodyPairs& p, std::size_t kind);
// Point clouds, indexes, filters, the macro project, paths and the rest.
std::optional<ExtendedObjectBody> read_index_path_body(RenderBodyPairs& p, std::size_t kind);

}  // namespace kestrand
