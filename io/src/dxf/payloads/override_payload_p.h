// The settings of a multileader that DXF groups cannot carry, kept as one JSON
// text in the multileader's own extended data after the string "MLEADER":
// leader colour, leader linetype, arrowhead block, text frame, scale values
// and landing gap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/color/color.h"
#include "vorn/doc/payloads.h"
#include "vorn/dxf/tag.h"

namespace vorn::io {

// The longest payload text that is decoded.
inline constexpr std::size_t kOverridePayloadLimit = 1'048'576;
// The most scale values a multileader keeps from its payload.
inline constexpr std::size_t kMaxOverrideScales = 256;

// The decoded text: {"v", "color", "linetype", "arrow", "frame", "scales",
// "gap"} or the array of those values in that order. Only "v" is required;
// null stands for an absent value (except in "scales").
struct OverridePayload {
  std::uint32_t v = 0;
  std::optional<color::Color> color;
  std::optional<std::string> linetype;
  std::optional<std::string> arrow;
  std::optional<bool> frame;
  std::vector<double> scales;
  std::optional<double> gap;

  // One JSON value (object or array) with only white space around it; a
  // repeated member, a wrong type or a missing "v" fails.
  static Result<OverridePayload> from_json(std::string_view text);
};

// The payload text of a record's own extended data: the 1000 strings after the
// first 1000 string whose trimmed text is exactly "MLEADER", joined; none
// without the marker or when the joined text is longer than the limit.
std::optional<std::string> override_payload_text(std::span<const dxf::DxfTag> own_xdata);

// Replaces the six overridden settings of the multileader with the payload's
// (absent values included). Only a version-1 payload is applied; the result
// says whether it was.
bool apply_override_payload(const OverridePayload& payload, doc::MultiLeader& leader);

// Finds, decodes and applies the payload of a multileader record's own
// extended data; the multileader is left as it is when any step fails.
void apply_multileader_overrides(std::span<const dxf::DxfTag> own_xdata, doc::MultiLeader& leader);

}  // namespace vorn::io
