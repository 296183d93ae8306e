// The TABLECONTENT object record: the common object data with reactors and
// extension dictionary, then the linked table data the table-content writer
// also writes for ACAD_TABLE entities.
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/table_cell_style_writer.h"

namespace kestrand {

void write_table_content_record(DwgObjectWriter& writer, const TableContent& content) {
  // Only a decoded table content has a record: without it there is no cell
  // data to write, and references to the object are refused.
  if (!content.content) return;
  write_object_common(writer, class_type_code(*writer.document, "TABLECONTENT", 105), content.common);
  write_table_content(writer, *content.content, false, false);
  finish_object_record(writer, content.common.handle);
}

}  // namespace kestrand
