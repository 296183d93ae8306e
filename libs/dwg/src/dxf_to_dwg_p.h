// The DXF-to-DWG conversion of the worker: the DXF text prepared and scanned,
// read into a codec document, brought into a shape the DWG writer accepts and
// written; records that can't be kept are counted by name.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrand/document/cad_document.h"
#include "vorn/base/result.h"

namespace vorn::dwg {

inline constexpr std::uint64_t kMaxDxfInputBytes = 1'073'741'824;
inline constexpr std::uint8_t kNoVersionFloor = 255;

using LeftOutTally = std::map<std::string, std::uint64_t>;

struct DxfToDwgOutput {
  std::vector<std::uint8_t> bytes;
  LeftOutTally left_out;
};

// What the scans of the DXF text found for the later steps.
struct DxfScans {
  // (FIELD handle, group-4 text) of a text raised to AC1021 or later.
  std::vector<std::pair<std::uint64_t, std::string>> field_formats;
  // The CLASS names of the CLASSES section; none when unreadable or binary.
  std::optional<std::vector<std::string>> class_names;
  // The complete CLASS records of the CLASSES section; none when unreadable
  // or binary.
  std::optional<std::vector<kestrand::DxfClass>> class_records;
};

// The text that is read: the input, or the input with its $ACADVER raised to
// the floor (decoded into UTF-8 for a non-ASCII text raised to AC1021 or
// later). Fails only with the size message.
Result<std::string> prepare_dxf_text(std::span<const std::uint8_t> input, std::uint8_t floor, bool& raised);

std::vector<std::pair<std::uint64_t, std::string>> scan_field_formats(std::string_view text);
std::optional<std::vector<std::string>> scan_class_names(std::string_view text);

// The steps that bring a document read from DXF into the shape the DWG writer
// takes for `target`, in place; the records taken out are counted in `tally`.
void prepare_document(kestrand::CadDocument& document, std::uint8_t target, const DxfScans& scans,
                      LeftOutTally& tally);

// Steps from setting the target version to the DWG write, on a document read
// from DXF.
Result<DxfToDwgOutput> convert_read_document(kestrand::CadDocument document, std::uint8_t target,
                                             const DxfScans& scans);

Result<DxfToDwgOutput> dxf_to_dwg(std::span<const std::uint8_t> input, std::uint8_t target, std::uint8_t floor);

// One notice per name: the name, a TAB and the count, in name order.
std::vector<std::string> census_to_notices(const LeftOutTally& tally);

// The version floor of a request: its DWG version code, or 255.
std::uint8_t parse_version_floor(std::optional<std::string_view> floor);

}  // namespace vorn::dwg
