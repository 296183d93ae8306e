// What the OBJECTS loop hands to the object readers for one object: the 0
// pair that opened it (its text is the type name), the section reader whose
// pair stream supplies the object's pairs, the drawing's format version and
// the document maps the readers fill.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/dxf_pair.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader.h"

namespace kestrand {

struct ObjectReadContext {
  const DxfPair& type_pair;
  DxfSectionReader& section_reader;
  DwgVersion format_version;
  NotificationList& notifications;
  ObjectMap& objects;
  // Handle -> copy of each visibility parameter read.
  std::unordered_map<std::uint64_t, VisibilityParameterRecord>& visibility_parameter_map;
  // Block representation data -> its block record.
  std::unordered_map<std::uint64_t, std::uint64_t>& block_representation_map;
  // Object context data -> its annotation scale.
  std::unordered_map<std::uint64_t, std::uint64_t>& context_scale_map;
  // FIELD handle -> its summary.
  std::unordered_map<std::uint64_t, FieldSummary>& field_index;
  // The settings of the drawing's section view style.
  std::optional<SectionViewStyleSummary>& section_view_style;

  DxfPairStream& stream() const { return section_reader.stream; }
  std::string_view type_name() const { return type_pair.text; }
};

// The context for one object of `document`, opened by `type_pair`.
inline ObjectReadContext make_object_read_context(const DxfPair& type_pair, DxfSectionReader& section_reader,
                                                  CadDocument& document) {
  return ObjectReadContext{type_pair,
                           section_reader,
                           document.version,
                           document.notifications,
                           document.objects,
                           document.object_side_table,
                           document.handle_links_b,
                           document.handle_links_a,
                           document.handle_lists,
                           document.section_view_style};
}

// Pushes the warning that an object of the context replaced the object
// stored under the same handle.
void note_replaced_object(ObjectReadContext& context, std::uint64_t handle);
// Pushes the warning that a count of the object was cut to its limit.
void note_capped_object(ObjectReadContext& context, std::uint64_t handle);

// Stores the object under its handle; an object already stored there is
// replaced and dropped.
// The replacement is noted with a warning.
inline void store_object(ObjectReadContext& context, std::uint64_t handle, CadObject object) {
  if (context.objects.contains(handle)) note_replaced_object(context, handle);
  context.objects.insert(handle, std::move(object));
}

// Reads one object of the OBJECTS section, chosen by the type name, into the
// object map. On success the stream stands at the 0 pair of the next object
// (or at its end); on an error nothing is stored.
CadResult<void> read_object(ObjectReadContext& context);

}  // namespace kestrand
