// Stand-ins for the readers of surface profiles and modeler data of the
// entity readers, which the solid-history reader calls for B-rep nodes and
// for the profiles of sweeps, lofts and revolves. Until they land, a profile
// stored as an embedded entity is read in full; a profile or B-rep stored as
// ACIS data marks the record damaged (nothing after it would be read from the
// right place).
//
// Swapping in the real readers means changing the two types and the two
// functions below; the solid-history reader itself stays as it is.
#pragma once

#include <cstdint>
#include <optional>

#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/embedded_entity.h"

namespace kestrand {

struct HistoryProfile {
  std::int32_t type_code = 0;
  std::optional<EmbeddedRecord> embedded;
  friend bool operator==(const HistoryProfile& a, const HistoryProfile& b) {
    return a.type_code == b.type_code && a.embedded.has_value() == b.embedded.has_value();
  }
};

struct HistoryModelerData {
  friend bool operator==(const HistoryModelerData&, const HistoryModelerData&) = default;
};

// Nothing for type code 0.
std::optional<HistoryProfile> placeholder_read_history_profile(MergedReader& r, DwgVersionClass version_class,
                                                               DwgVersion version);
HistoryModelerData placeholder_read_history_modeler_payload(MergedReader& r, DwgVersionClass version_class,
                                                            DwgVersion version);

}  // namespace kestrand
