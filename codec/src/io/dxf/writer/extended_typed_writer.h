// The groups of class-based objects written from their decoded records.
#pragma once

#include "document/dwg_version.h"
#include "io/dxf/writer/group_writer.h"
#include "objects/typed_records.h"

namespace kestrand {

// True for the kinds written from their decoded record (all but the kinds
// written as their head alone and the data table, which is written from its
// own record).
bool typed_extended_kind(const ExtendedObjectBody& body);
// The groups after the head and the first subclass marker; false, with
// nothing written, for a kind `typed_extended_kind` refuses.
bool write_typed_extended_body(DxfGroupWriter& writer, DwgVersion target, const ExtendedObjectBody& body);
// The groups of an ACDBVIEWREP after its head and subclass marker.
void write_view_rep(DxfGroupWriter& writer, const ViewRep& view_rep);

}  // namespace kestrand
