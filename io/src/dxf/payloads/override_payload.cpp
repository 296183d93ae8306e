// The multileader overrides payload: finding its text in the own extended
// data, decoding it and applying it to the multileader being read.
#include "dxf/payloads/override_payload_p.h"

#include <cmath>

#include "dxf/payloads/payload_json_p.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/doc/color_json.h"

namespace vorn::io {
namespace {

// Compared with utf8_length, so the limit is in characters and a name with multi-byte characters
// may take more than 255 bytes.
constexpr std::size_t kMaxNameCharacters = 255;

// An optional member: absent and null both give none.
template <typename T>
Result<std::optional<T>> optional_member(const Json* value, Result<T> (*read)(const Json&)) {
  if (!value || value->is_null()) return std::optional<T>{};
  auto v = VORN_TRY(read(*value));
  return std::optional<T>{std::move(v)};
}

}  // namespace

Result<OverridePayload> OverridePayload::from_json(std::string_view text) {
  auto json = VORN_TRY(parse_payload_json(text));
  auto f = VORN_TRY(record_fields(json, {"v", "color", "linetype", "arrow", "frame", "scales", "gap"}));
  OverridePayload payload;
  if (!f[0]) return doc::json_missing_field("v");
  auto v = VORN_TRY(doc::json_read_u32(*f[0]));
  payload.v = v;
  auto color = VORN_TRY(optional_member<color::Color>(f[1], doc::color_from_json));
  payload.color = color;
  auto linetype = VORN_TRY(optional_member<std::string>(f[2], doc::json_read_string));
  payload.linetype = std::move(linetype);
  auto arrow = VORN_TRY(optional_member<std::string>(f[3], doc::json_read_string));
  payload.arrow = std::move(arrow);
  auto frame = VORN_TRY(optional_member<bool>(f[4], doc::json_read_bool));
  payload.frame = frame;
  // Not read through optional_member, so a null here is a wrong type. The numbers are kept as they
  // come; apply_override_payload does the filtering and the cut to kMaxOverrideScales.
  if (f[5]) {
    if (!f[5]->is_array()) return doc::json_invalid_type(*f[5], "a sequence");
    payload.scales.reserve(f[5]->size());
    for (const Json& item : *f[5]) {
      auto scale = VORN_TRY(doc::json_read_f64(item));
      payload.scales.push_back(scale);
    }
  }
  auto gap = VORN_TRY(optional_member<double>(f[6], doc::json_read_f64));
  payload.gap = gap;
  return payload;
}

std::optional<std::string> override_payload_text(std::span<const dxf::DxfTag> own_xdata) {
  // Leaves i on the first marker, or at the size when there is none. Later strings are payload
  // text even if one of them reads "MLEADER" again.
  std::size_t i = 0;
  while (i < own_xdata.size() &&
         !(own_xdata[i].code == 1000 && trim_unicode_space(own_xdata[i].text()) == "MLEADER")) {
    ++i;
  }
  if (i == own_xdata.size()) return std::nullopt;
  std::string text;
  for (++i; i < own_xdata.size(); ++i) {
    const dxf::DxfTag& t = own_xdata[i];
    // Tags with other codes are passed over without ending the text, so a payload split as {"v":1,
    // and "frame":true} over two 1000 strings is joined back into one JSON text.
    if (t.code != 1000) continue;
    if (t.value.has_stored_text()) text += t.stored_text();
    else text += t.text();
    // Tested after each piece, so joining stops at the first one that passes the limit. A text of
    // exactly kOverridePayloadLimit bytes is kept.
    if (text.size() > kOverridePayloadLimit) return std::nullopt;
  }
  return text;
}

bool apply_override_payload(const OverridePayload& payload, doc::MultiLeader& leader) {
  // Comes before the first write, so a result of false means the multileader has not been changed.
  if (payload.v != 1) return false;
  leader.color_override = payload.color;
  // Cleared first, so that an absent, blank or overlong name leaves no override rather than the
  // earlier one.
  leader.linetype_override.reset();
  if (payload.linetype && !trim_unicode_space(*payload.linetype).empty() &&
      utf8_length(*payload.linetype) <= kMaxNameCharacters) {
    leader.linetype_override = payload.linetype;
  }
  leader.arrow_override.reset();
  if (payload.arrow && utf8_length(*payload.arrow) <= kMaxNameCharacters) leader.arrow_override = payload.arrow;
  // The multileader keeps its text frame as a plain flag, so an absent "frame" clears it.
  leader.frame = payload.frame.value_or(false);
  leader.scales.clear();
  for (const double s : payload.scales) {
    // The limit counts the scales kept, not those read: [0.5, 0, -1, 2] keeps 0.5 and 2 and uses
    // two of the 256 places.
    if (leader.scales.size() >= kMaxOverrideScales) break;
    // A scale of 0 has no drawing-to-paper ratio, so only positive ones are kept.
    if (std::isfinite(s) && s > 0.0) leader.scales.push_back(s);
  }
  leader.gap.reset();
  // Unlike a scale, a gap may be 0. A gap of 0 or 2.5 is taken; a negative or non-finite one
  // leaves the override empty.
  if (payload.gap && (*payload.gap == 0.0 || (std::isfinite(*payload.gap) && *payload.gap > 0.0))) {
    leader.gap = *payload.gap;
  }
  return true;
}

void apply_multileader_overrides(std::span<const dxf::DxfTag> own_xdata, doc::MultiLeader& leader) {
  const auto text = override_payload_text(own_xdata);
  if (!text) return;
  auto payload = OverridePayload::from_json(*text);
  // Decoding has finished before the multileader is touched, so a wrong member late in the text
  // cannot leave half of the settings applied.
  if (!payload.ok()) return;
  apply_override_payload(payload.value(), leader);
}

}  // namespace vorn::io
