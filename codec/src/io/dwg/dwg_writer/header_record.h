// The header record the DWG header section is written from: a copy of the
// document's header whose record references are mended against the document
// as written, with the handle seed above every written handle and the extents
// the object writer measured.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/vector3.h"
#include "document/cad_document.h"

namespace kestrand {

using DrawingExtents = std::pair<Vector3, Vector3>;

// `written_handles` are the handles of the records the object writer wrote.
HeaderVariables prepare_header_record(const CadDocument& document, std::span<const std::uint64_t> written_handles,
                                      const std::optional<DrawingExtents>& extents);

}  // namespace kestrand
