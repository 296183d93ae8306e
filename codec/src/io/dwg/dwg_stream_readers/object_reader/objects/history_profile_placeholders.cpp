/*
 * Reads a profile by its type code: 0 gives nothing, the ACIS codes record an error on the main
 * stream, and other codes pass a counted run of bits to read_embedded_bits. The modeler payload
 * function reads no bits, so its caller learns of the failure from the reader's error state, not
 * from the empty result.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/history_profile_placeholders.h"

namespace kestrand {

std::optional<HistoryProfile> placeholder_read_history_profile(MergedReader& r, DwgVersionClass /*version_class*/,
                                                               DwgVersion version) {
  HistoryProfile profile;
  profile.type_code = r.read_bit_long();
  if (profile.type_code == 0) return std::nullopt;
  if (profile.type_code == 15 || profile.type_code == 16 ||
      (profile.type_code >= 37 && profile.type_code <= 39)) {
    // The returned profile keeps its type code but has no embedded record.
    r.main().record_error("DWG history profiles with ACIS data are not decoded yet");
    return profile;
  }
  const std::int32_t bits = r.read_checked_count();
  profile.embedded = read_embedded_bits(r, static_cast<std::int16_t>(profile.type_code),
                                        static_cast<std::uint64_t>(bits), version);
  return profile;
}

HistoryModelerData placeholder_read_history_modeler_payload(MergedReader& r, DwgVersionClass /*version_class*/,
                                                            DwgVersion /*version*/) {
  r.main().record_error("DWG history modeler data is not decoded yet");
  return {};
}

}  // namespace kestrand
