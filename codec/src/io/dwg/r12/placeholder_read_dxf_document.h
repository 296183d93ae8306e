// The codec's DXF section reader as the AC1009 reader calls it. It is built
// elsewhere; until it is merged this stand-in refuses every read, so that no
// AC1009 drawing is ever reported as read while its entities are missing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

struct DxfReadRequest {
  std::optional<std::string> code_page_name;
  bool recover = false;
  std::optional<std::vector<std::uint8_t>> carried_data;
  std::unique_ptr<DxfPairStream> stream;
  std::uint64_t entity_capacity = 0;
};

CadResult<CadDocument> placeholder_read_dxf_document(DxfReadRequest request);

}  // namespace kestrand
