// Stand-in for the object dispatcher and its context until they are merged
// (see placeholder_read_object.cpp).
#pragma once

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "document/dwg_version.h"
#include "io/dxf/reader/section_reader.h"

namespace kestrand {

// What the OBJECTS loop hands over for one object: the 0 pair that opened it,
// the section reader whose stream holds its pairs, the document's format
// version and the document whose object map and side tables it fills.
struct ObjectReadContext {
  const DxfPair& type_pair;
  DxfSectionReader& reader;
  DwgVersion version;
  CadDocument& document;
};

CadResult<void> placeholder_read_object(ObjectReadContext& context);

}  // namespace kestrand
