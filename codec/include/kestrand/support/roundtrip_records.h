// The codec's own round-trip records in extension dictionaries and their
// restore after a read: the solid history of a SURFACE
// ("QUORVANE_SURFACE_HISTORY_V1") and, through the loft module, the loft data
// of lofted surfaces.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "kestrand/document/cad_document.h"
#include "kestrand/support/loft_options.h"
#include "kestrand/support/loft_roundtrip.h"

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

// A loft node's export entry: its options, or none to remove a stored record.
struct LoftOptionsEntry {
  std::uint64_t node = 0;
  std::optional<LoftOptions> options;
};

// For a solid-history loft node: its options when it has them, else a removal
// mark when its extension dictionary holds a "QUORVANE_LOFT_OPTIONS_V1" entry.
std::optional<LoftOptionsEntry> loft_options_export_entry(const CadDocument& document, std::uint64_t handle,
                                                          const CadObject& object);

// For a solid-history loft node: the options its "QUORVANE_LOFT_OPTIONS_V1"
// record holds, when the record reads back.
std::optional<std::pair<std::uint64_t, LoftOptions>> roundtrip_record_filter(const CadDocument& document,
                                                                             std::uint64_t handle,
                                                                             const CadObject& object,
                                                                             const LoftCurveCodec& codec);

// The export step run before a document is written: none when the document
// needs no round-trip record written, replaced or removed (no copy is made);
// otherwise a copy with the loft options of loft nodes, the loft data of
// lofted surfaces and the history references of surfaces in their records,
// and with the missing evaluation graphs of solid histories made. The input
// is never changed.
std::optional<CadDocument> build_roundtrip_xrecords(const CadDocument& document, const LoftCurveCodec& codec);

// The restore after a read: loft data of lofted surfaces, the history
// references of surfaces and the loft options of loft nodes, from their
// round-trip records.
void restore_loft_roundtrip_data(CadDocument& document, const LoftCurveCodec& codec);

}  // namespace kestrand
