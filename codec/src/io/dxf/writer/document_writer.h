// The whole-document DXF writer: one entry that writes a codec document as ASCII
// or binary DXF, section by section, into one output buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"

namespace kestrand {

struct DxfWriteRequest {
  const CadDocument* document = nullptr;
  // A DwgVersion value, or 255 for the document's own release.
  std::uint8_t version = 255;
  bool binary = false;
};

struct DxfWriteOutput {
  std::string bytes;
  // Notes about the write: kept groups left out of binary output, entities no
  // block record lists, a handle seed that had to be raised.
  std::vector<std::string> diagnostics;
};

CadResult<DxfWriteOutput> write_dxf_document(const DxfWriteRequest& request);

}  // namespace kestrand
