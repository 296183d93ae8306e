// Round-trip records of lofted surfaces: the handles of the drawing entities a
// loft was built from ("QUORVANE_LOFT_REFERENCES_V1") and the DWG-encoded
// copies of those curves held by the surface ("QUORVANE_LOFT_CURVES_V1"), kept
// as XRECORDs in the surface's extension dictionary across DXF and DWG files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "kestrand/document/cad_document.h"
#include "kestrand/entities/modeler_entities.h"

namespace kestrand {

class DictionaryUseIndex;

inline constexpr const char* kLoftReferencesKey = "QUORVANE_LOFT_REFERENCES_V1";
inline constexpr const char* kLoftCurvesKey = "QUORVANE_LOFT_CURVES_V1";

// One curve as the DWG embedded-entity codec writes it.
struct EncodedLoftCurve {
  std::vector<std::uint8_t> bytes;
  std::uint64_t bit_length = 0;
  std::int32_t type_code = 0;
};

// The DWG embedded-entity codec (version class 5, AC1032) as this module uses it.
struct LoftCurveCodec {
  std::function<std::optional<EncodedLoftCurve>(const CadEntity&)> encode;
  std::function<std::optional<CadEntity>(std::int32_t type_code, std::uint64_t bit_length,
                                         const std::vector<std::uint8_t>& bytes)>
      decode;
};

// The DWG embedded-entity codec provides one: dwg_loft_curve_codec
// (io/dwg/embedded_entity.h).

struct LoftReferences {
  std::uint64_t surface = 0;
  std::vector<std::uint64_t> cross_sections;
  std::vector<std::uint64_t> guides;
  std::optional<std::uint64_t> path;
};

struct LoftCurves {
  std::vector<LoftCurve> cross_sections;
  std::vector<LoftCurve> guides;
  std::optional<LoftCurve> path;
};

// The DWG type code of a loft curve kind (POINT 27, LINE 19, ...), or none for
// a kind that cannot be a loft curve.
std::optional<std::int32_t> loft_curve_type_code(const CadEntity& entity);
std::optional<LoftCurve> clone_entity_by_handle(const CadDocument& document, std::uint64_t handle);

// Entries of the two records.
std::vector<DataItem> loft_references_items(const LoftReferences& references);
// None when a curve cannot be encoded.
std::optional<std::vector<DataItem>> loft_curves_items(const LoftCurves& curves, const LoftCurveCodec& codec);
std::optional<LoftCurves> decode_loft_embedded_entities(const std::vector<DataItem>& items,
                                                        const LoftCurveCodec& codec);
std::optional<LoftReferences> loft_references_from_items(const std::vector<DataItem>& items);

// The handles a lofted surface without handles of its own gets back from its
// references record; none for any other entity or a record that does not read.
std::optional<LoftReferences> loft_references_from_xrecord(const CadDocument& document, const CadEntity& entity);
// The surface handle and the curve copies to encode of a lofted surface that
// holds a curve copy, or whose dictionary still names a curves record (then
// with no curves); none for any other entity.
std::optional<std::pair<std::uint64_t, LoftCurves>> loft_curves_xrecord_filter(const CadDocument& document,
                                                                              const CadEntity& entity);
// The curves a lofted surface without curve copies gets back from its curves
// record; none for any other entity or a record that does not decode.
std::optional<std::pair<std::uint64_t, LoftCurves>> loft_curves_from_xrecord(const CadDocument& document,
                                                                            const CadEntity& entity,
                                                                            const LoftCurveCodec& codec);

bool needs_loft_roundtrip_records(const CadDocument& document);
// Writes both records for every lofted surface (on the copy being exported),
// removes stale ones and gives surfaces the curve copies they lack. A curves
// record that the codec cannot decode is kept unchanged rather than dropped.
// `uses`, when given, is the caller's index of dictionary uses on this
// document, kept up to date here; else one is made for the call.
void build_loft_roundtrip_records(CadDocument& document, const LoftCurveCodec& codec,
                                  DictionaryUseIndex* uses = nullptr);
// Gives every lofted surface the handles and curves its records hold, where it lacks them.
void restore_loft_roundtrip_records(CadDocument& document, const LoftCurveCodec& codec);

// Every handle an XRECORD refers to, ascending, without repeats.
std::vector<std::uint64_t> xrecord_referenced_handles(const XRecord& record);
// Derives the record's reference list again from its handle entries of groups
// 330 to 369, in entry order: 330-339 soft pointer, 340-349 hard pointer,
// 350-359 soft owner, 360-369 hard owner; a position that already had a kind
// keeps it.
void rebuild_xrecord_references(XRecord& record);

}  // namespace kestrand
