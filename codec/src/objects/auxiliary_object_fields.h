// The DWG fields of the small objects kept as one kind (break data, ID
// buffers, indexes, layer indexes and table geometry), in stream order, as
// one description for the DWG reader and the object writer (see
// core/record_fields.h). The other kinds carry no fields of their own but
// the cell style map, whose styles each side converts itself.
#pragma once

#include "core/record_fields.h"
#include "objects/cad_object.h"

namespace kestrand::record_fields {

template <class S, Is<MiscObject> R>
void visit_fields(S& s, R& o) {
  switch (o.kind) {
    case MiscObject::Kind::Index:
      s.bl(o.first_long);
      s.bl(o.second_long);
      return;
    case MiscObject::Kind::IdBuffer:
      s.rc(o.leading_byte);
      list_bl(s, o.handles, [&](auto& handle) { s.h(4, handle); });
      return;
    case MiscObject::Kind::BreakData:
      s.bs(o.header_short);
      list_bl(s, o.break_entries, [&](auto& entry) {
        s.bs(entry.kind_short);
        s.b(entry.flag);
        s.bl(entry.first_long);
        s.bs(entry.second_short);
        s.bl(entry.second_long);
        s.p3(entry.first_point);
        s.p3(entry.second_point);
        s.bs(entry.third_short);
      });
      s.h(4, o.first_handle);
      s.h(4, o.second_handle);
      return;
    case MiscObject::Kind::LayerIndex:
      s.bl(o.first_long);
      s.bl(o.second_long);
      list_bl(s, o.layer_entries, [&](auto& entry) {
        s.bl(entry.index_long);
        s.t(entry.text);
        s.h(5, entry.handle);
      });
      return;
    case MiscObject::Kind::TableGeometry:
      s.bl(o.first_long);
      s.bl(o.second_long);
      list_bl(s, o.cells, [&](auto& cell) {
        s.bl(cell.cell_long);
        s.bd(cell.first_double);
        s.bd(cell.second_double);
        s.h(4, cell.handle);
        list_bl(s, cell.geometry, [&](auto& entry) {
          s.p3(entry.first_point);
          s.p3(entry.second_point);
          s.bd(entry.double_1);
          s.bd(entry.double_2);
          s.bd(entry.double_3);
          s.bd(entry.double_4);
          s.bl(entry.entry_long);
        });
      });
      return;
    default: return;
  }
}

}  // namespace kestrand::record_fields
