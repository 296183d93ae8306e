// Colour-book names of entities as DWG DBCOLOR objects: every entity (and
// attribute of an INSERT) whose colour-book name has no matching DBCOLOR
// reference gets one, found among the document's objects or newly made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cad_color.h"
#include "core/cad_error.h"
#include "document/cad_document.h"
#include "document/export_view.h"

namespace kestrand {

// One entity or attribute whose colour-book name still needs a DBCOLOR.
struct NamedColorNeed {
  bool attribute = false;
  // The attribute's position in its INSERT's list (0 for entities).
  std::uint64_t index = 0;
  // The entity's handle; for an attribute, its INSERT's.
  std::uint64_t owner = 0;
  CadColor color;
  std::string name;
};

// Appends a need unless the common data has no colour-book name or already
// references a DBCOLOR of that name (ignoring ASCII case) and colour.
void collect_named_color_need(const CadDocument& document, std::vector<NamedColorNeed>& needs, std::uint64_t owner,
                              bool attribute, std::uint64_t index, const CadEntityCommon& common);

// Points every such entity at a DBCOLOR with its book name, colour name and
// colour, making the objects that are missing. Below AC1018, where DWG has no
// DBCOLOR objects, any need refuses the write and leaves the view as it was.
CadResult<void> assign_named_color_objects(ExportView& view);

}  // namespace kestrand
