// The class list of a document read from DXF, rebuilt after the DXF's own
// CLASSES section so that proxy records keep pointing at their classes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "kestrand/document/cad_document.h"

namespace vorn::dwg {

struct ProxyRecordsRemoved {
  std::uint64_t objects = 0;
  std::uint64_t entities = 0;
};

// Takes out the proxy entities and objects whose application class lies
// outside the listed classes (numbers 500 to 499 + their count) and renumbers
// the document's classes: the listed ones first, then the document's others
// whose names are not listed. Without proxy records nothing changes and the
// counts are 0; none, with nothing changed, when the classes would pass the
// 16-bit class numbers.
// One step over the document's classes: moves the cursor past classes whose
// DXF record name, fully Unicode upper-cased, is already in `taken`, records
// the name of the class it stops at and returns a copy of that class; none
// when the classes are used up.
std::optional<kestrand::DxfClass> next_unlisted_class(std::span<const kestrand::DxfClass>& cursor,
                                                      std::unordered_set<std::string>& taken);

std::optional<ProxyRecordsRemoved> rebuild_proxy_classes(kestrand::CadDocument& document,
                                                         std::vector<kestrand::DxfClass> listed);

}  // namespace vorn::dwg
