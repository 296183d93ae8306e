// The step every DWG layout starts with: every record of the document encoded
// by the object writer, the objects timing line, and the header record
// prepared from what was written.
#pragma once

#include <string_view>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

struct EncodedRecords {
  ObjectWriterOutput objects;
  HeaderVariables header;
};

// `format` names the layout in the timing line ("ac15", "ac18" or "ac21").
CadResult<EncodedRecords> encode_document_records(const CadDocument& document, std::string_view format);

// The code page the document's texts are written in, from its $DWGCODEPAGE.
CodePage document_code_page(const CadDocument& document);

}  // namespace kestrand
