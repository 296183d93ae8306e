// Annotation payload: decoding and acceptance.
#include "dxf/payloads/anno_payload_p.h"

#include <utility>

#include "dxf/payloads/payload_json_p.h"

namespace vorn::io {
namespace {

// A null pointer stands for an absent member and is reported under its name; a member that is
// there goes to the reader, which decides whether its type fits.
Result<std::string> required_string(const Json* value, std::string_view name) {
  if (!value) return doc::json_missing_field(name);
  return doc::json_read_string(*value);
}

Result<double> required_real(const Json* value, std::string_view name) {
  if (!value) return doc::json_missing_field(name);
  return doc::json_read_f64(*value);
}

Result<doc::AnnoScale> scale_from_json(const Json& value) {
  // The order of the names fixes the indices of f and also the order of the array form: ["1:50",
  // 1, 50] reads as name "1:50", 1 paper unit and 50 drawing units. Reordering the list would
  // change what existing array texts mean.
  auto f = VORN_TRY(record_fields(value, {"name", "paperUnits", "drawingUnits"}));
  doc::AnnoScale scale;
  scale.name = VORN_TRY(required_string(f[0], "name"));
  scale.paper_units = VORN_TRY(required_real(f[1], "paperUnits"));
  scale.drawing_units = VORN_TRY(required_real(f[2], "drawingUnits"));
  return scale;
}

Result<doc::AnnoOffset> offset_from_json(const Json& value) {
  auto f = VORN_TRY(record_fields(value, {"scale", "offset"}));
  doc::AnnoOffset offset;
  offset.scale = VORN_TRY(required_string(f[0], "scale"));
  // The pointer has to be tested before it is dereferenced for the point reader.
  if (!f[1]) return doc::json_missing_field("offset");
  offset.offset = VORN_TRY(vec2_from_json(*f[1]));
  return offset;
}

Result<AnnoObject> object_from_json(const Json& value) {
  auto f = VORN_TRY(record_fields(value, {"handle", "scales", "offsets"}));
  AnnoObject object;
  object.handle = VORN_TRY(required_string(f[0], "handle"));
  if (!f[1]) return doc::json_missing_field("scales");
  object.scales = VORN_TRY(list_from_json<doc::AnnoScale>(*f[1], scale_from_json));
  // Only an absent member is skipped here, leaving the list empty; a JSON null is handed to the
  // list reader like any other value.
  if (f[2]) object.offsets = VORN_TRY(list_from_json<doc::AnnoOffset>(*f[2], offset_from_json));
  return object;
}

Result<AnnoViewport> viewport_from_json(const Json& value) {
  auto f = VORN_TRY(record_fields(value, {"handle", "scale"}));
  AnnoViewport viewport;
  viewport.handle = VORN_TRY(required_string(f[0], "handle"));
  viewport.scale = VORN_TRY(required_string(f[1], "scale"));
  return viewport;
}

}  // namespace

// Decodes only: any version number and any list length come through here, and parse_anno_payload
// decides on them afterwards. The first member that fails ends the decoding with its error.
Result<AnnoPayload> AnnoPayload::from_json(std::string_view text) {
  // Only a key the payload knows may not be given twice; unknown ones are skipped.
  auto json = VORN_TRY(parse_payload_json(text, RepeatedKeys::discard));
  auto f = VORN_TRY(
      record_fields(json, {"version", "cannoscale", "annoallvisible", "blocks", "objects", "viewports"}));
  AnnoPayload payload;
  if (!f[0]) return doc::json_missing_field("version");
  payload.version = VORN_TRY(doc::json_read_u32(*f[0]));
  // A null counts as absent for this member and the next, while the three lists below are tested
  // for absence alone.
  if (f[1] && !f[1]->is_null()) payload.cannoscale = VORN_TRY(doc::json_read_string(*f[1]));
  if (f[2] && !f[2]->is_null()) payload.annoallvisible = VORN_TRY(doc::json_read_i64(*f[2]));
  if (f[3]) payload.blocks = VORN_TRY(list_from_json<std::string>(*f[3], doc::json_read_string));
  if (f[4]) payload.objects = VORN_TRY(list_from_json<AnnoObject>(*f[4], object_from_json));
  if (f[5]) payload.viewports = VORN_TRY(list_from_json<AnnoViewport>(*f[5], viewport_from_json));
  return payload;
}

std::optional<AnnoPayload> parse_anno_payload(std::string_view text) {
  // The size is tested before parsing, so an oversized text costs no decoding. A text of exactly
  // the limit is still read.
  if (text.size() > kAnnoPayloadLimit) return std::nullopt;
  auto payload = AnnoPayload::from_json(text);
  if (!payload.ok()) return std::nullopt;
  AnnoPayload& p = payload.value();
  // The entry limit covers the three outer lists; the scales and offsets within an object are not
  // counted.
  if (p.version != 1 || p.blocks.size() > kMaxAnnoPayloadEntries || p.objects.size() > kMaxAnnoPayloadEntries ||
      p.viewports.size() > kMaxAnnoPayloadEntries)
    return std::nullopt;
  // Since p is a reference, a plain return would copy the lists; the move hands them over.
  return std::move(p);
}

}  // namespace vorn::io
