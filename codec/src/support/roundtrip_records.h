// The codec's own round-trip records in extension dictionaries and their
// restore after a read: the solid history of a SURFACE
// ("QUORVANE_SURFACE_HISTORY_V1") and, through the loft module, the loft data
// of lofted surfaces.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "document/cad_document.h"
#include "support/loft_roundtrip.h"

namespace kestrand {

inline constexpr const char* kLoftOptionsKey = "QUORVANE_LOFT_OPTIONS_V1";
inline constexpr const char* kSurfaceHistoryKey = "QUORVANE_SURFACE_HISTORY_V1";

// True when the handle is not 0 and names a solid-history object
// ("AcDbShHistory") owned by the owner; the handle comes back unchanged.
std::pair<bool, std::uint64_t> lookup_object_entry(const CadDocument& document, std::uint64_t owner,
                                                   std::uint64_t handle);

// For a SURFACE without a history reference: (surface, history) when its
// "QUORVANE_SURFACE_HISTORY_V1" record has version 1 and names a history the
// surface owns.
std::optional<std::pair<std::uint64_t, std::uint64_t>> surface_history_roundtrip_handles(const CadDocument& document,
                                                                                           const CadEntity& entity);

// The restore after a read: loft data of lofted surfaces, then the history
// references of surfaces, from their round-trip records.
void restore_loft_roundtrip_data(CadDocument& document, const LoftCurveCodec& codec);

}  // namespace kestrand
