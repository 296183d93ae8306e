// Visual-style properties that AC1018 and AC1021 files have no place for
// (positions 28 to 57, and the operation codes of the first 63) kept as named
// values in the "ACAD_XREC_ROUNDTRIP" XRECORD of the style's extension
// dictionary, and put back when a file brings a style with the 24 properties
// of those releases.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "kestrand/document/cad_document.h"

namespace kestrand {

inline constexpr const char* kXrecRoundtripKey = "ACAD_XREC_ROUNDTRIP";

// The named values written for one property list: for each index from 28 to
// 57 (as far as the list reaches) its value (or colour number and RGB) and its
// operation code, then the operation codes of indices 0 to 62.
std::vector<DataItem> visual_style_roundtrip_items(const std::vector<VisualStyleProperty>& properties);

// For the document's version AC1018 or AC1021: every visual style with 58 or
// more properties gets the named values in its "ACAD_XREC_ROUNDTRIP" record,
// replacing the ones an earlier write left there; other values keep their
// places. Styles are visited in handle order.
void build_visual_style_roundtrip_records(CadDocument& document);

// A visual style with exactly 24 properties and an "ACAD_XREC_ROUNDTRIP"
// record (name compared byte for byte): its handle and a copy of the values.
std::optional<std::pair<std::uint64_t, std::vector<DataItem>>> visual_style_roundtrip_values(
    const CadDocument& document, std::uint64_t handle, const CadObject& object);

// Gives each such style its full property list back from the named values.
void restore_visual_style_roundtrip(CadDocument& document);

}  // namespace kestrand
