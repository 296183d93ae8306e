// Decoders of the table payloads: cell styles of a table style, the cell
// styles a table entity gives its table style, and a table's extras.
#include "dxf/payloads/table_payloads_p.h"

#include <array>
#include <span>

#include "dxf/payloads/payload_json_p.h"
#include "vorn/doc/style_json.h"

namespace vorn::io {
namespace {

using doc::Json;

// An entry of "cells", "aligns" or "heights": an array of exactly n elements.
Result<void> check_entry(const Json& value, std::size_t n, std::string_view expected) {
  // The type must be tested before the size, because an object with n members also has size n and
  // would pass the second test.
  if (!value.is_array()) return doc::json_invalid_type(value, expected);
  if (value.size() != n) return doc::json_invalid_length(value.size(), expected);
  return {};
}

Result<std::vector<doc::CellStyle>> cell_styles_from_json(const Json& value) {
  return list_from_json<doc::CellStyle>(value, [](const Json& v) { return doc::cell_style_from_json(v); });
}

Result<TableExtraCell> extra_cell_from_json(const Json& value) {
  // A failure returns from here, so the indexes 0 to 3 below are in range.
  VORN_TRY(check_entry(value, 4, "a tuple of 4 elements"));
  TableExtraCell cell;
  cell.row = VORN_TRY(doc::json_read_u64(value[0]));
  cell.column = VORN_TRY(doc::json_read_u64(value[1]));
  cell.style = VORN_TRY(doc::json_read_string(value[2]));
  // Null leaves the text unset, which stays distinct from an empty string: [0, 1, "a", null] has
  // no second text, while [0, 1, "a", ""] has an empty one.
  if (!value[3].is_null()) cell.text = VORN_TRY(doc::json_read_string(value[3]));
  return cell;
}

Result<TableExtraAlign> extra_align_from_json(const Json& value) {
  VORN_TRY(check_entry(value, 3, "a tuple of 3 elements"));
  TableExtraAlign align;
  align.row = VORN_TRY(doc::json_read_u64(value[0]));
  align.column = VORN_TRY(doc::json_read_u64(value[1]));
  // Only the number is read here; whether it names a known alignment is not tested.
  align.alignment = VORN_TRY(doc::json_read_u8(value[2]));
  return align;
}

Result<TableExtraHeight> extra_height_from_json(const Json& value) {
  VORN_TRY(check_entry(value, 3, "a tuple of 3 elements"));
  TableExtraHeight height;
  height.row = VORN_TRY(doc::json_read_u64(value[0]));
  height.column = VORN_TRY(doc::json_read_u64(value[1]));
  height.height = VORN_TRY(doc::json_read_f64(value[2]));
  return height;
}

// The order is part of the meaning: direction_by_name casts an index in this array straight to
// doc::TableBreakDirection, so the names must stay in step with the values of that enum.
constexpr std::array<std::string_view, 3> kDirectionNames = {"right", "left", "down"};
// Must agree with the positions doc::TableBreak::field_from_name gives and with f[0] to f[7] in
// table_break_from_json. A new member needs a change in all three.
constexpr std::size_t kBreakFieldCount = 8;
// The index of a name here is the slot table_extra_from_json reads, so "cells" at 2 arrives in
// f[2]. Moving a name without moving its read would hand a value to the wrong reader.
constexpr std::array<std::string_view, 7> kExtraFields = {"v",       "rows",   "cells", "aligns",
                                                          "heights", "breaks", "link"};

// Names are compared exactly: "down" matches at index 2 and gives the enum value 2, while "Down"
// is an unknown variant.
Result<doc::TableBreakDirection> direction_by_name(std::string_view name) {
  for (std::size_t i = 0; i < kDirectionNames.size(); ++i) {
    if (name == kDirectionNames[i]) return static_cast<doc::TableBreakDirection>(i);
  }
  return doc::json_unknown_variant(name, {"right", "left", "down"});
}

// A break direction as its name ("right" 0, "left" 1, "down" 2).
Result<doc::TableBreakDirection> break_direction_name_from_json(const Json& value) {
  // get_ref needs a value that already is a string; break_direction_from_json tests that before it
  // calls this.
  return direction_by_name(value.get_ref<const std::string&>());
}

// A break direction as the one member of an object, {"down": null}.
Result<doc::TableBreakDirection> break_direction_key_from_json(const Json& value) {
  // This test also makes begin() usable below: {} has no first member, and an object with two
  // members would leave the choice open.
  if (value.size() != 1) return doc::json_invalid_value(value, "map with a single key");
  const auto only = value.begin();
  if (!only.value().is_null()) return doc::json_invalid_type(only.value(), "unit variant");
  return direction_by_name(only.key());
}

// The "offsets" of a break: one (x, y) per fragment after the first.
Result<std::vector<geom::Vec2>> break_offsets_element_from_json(const Json& value) {
  return list_from_json<geom::Vec2>(value, vec2_from_json);
}

// The payload texts are parsed with repeated members discarded: a member the
// record does not know is skipped even when given twice, and a field given
// twice fails when the record reads it (a discarded value has no JSON type).
Result<Json> parse_table_payload(std::string_view text) {
  // The three payload decoders below all parse through here, so they treat repeated members alike.
  return parse_payload_json(text, RepeatedKeys::discard);
}

}  // namespace

std::optional<std::size_t> TableExtra::field_from_name(std::string_view name) {
  for (std::size_t f = 0; f < kExtraFields.size(); ++f)
    if (name == kExtraFields[f]) return f;
  return std::nullopt;
}

// The two accepted forms meet again in direction_by_name, so "left" and {"left": null} give the
// same direction and the same failure for an unknown name.
Result<doc::TableBreakDirection> break_direction_from_json(const Json& value) {
  if (value.is_string()) return break_direction_name_from_json(value);
  if (value.is_object()) return break_direction_key_from_json(value);
  return doc::json_invalid_type(value, "enum BreakDirection");
}

Result<std::optional<doc::TableBreak>> table_break_from_json(const Json& value) {
  // Null is a success without a break, not a failure. An empty object is different: it gives a
  // break made of the defaults below.
  if (value.is_null()) return std::optional<doc::TableBreak>{};
  auto f = VORN_TRY(record_fields(value, kBreakFieldCount, doc::TableBreak::field_from_name));
  doc::TableBreak b;
  // The defaults of the payload are set one by one, so a member left out gets these values
  // whatever doc::TableBreak itself starts with.
  b.enabled = false;
  b.direction = doc::TableBreakDirection::Right;
  b.repeat_top = true;
  b.repeat_bottom = false;
  b.height = 0.0;
  b.spacing = 0.5;
  // A slot is null when its member was absent, and the default then stays. A member that is
  // present but cannot be read fails the whole break instead of falling back to its default.
  if (f[0]) b.enabled = VORN_TRY(doc::json_read_bool(*f[0]));
  if (f[1]) b.direction = VORN_TRY(break_direction_from_json(*f[1]));
  if (f[2]) b.repeat_top = VORN_TRY(doc::json_read_bool(*f[2]));
  if (f[3]) b.repeat_bottom = VORN_TRY(doc::json_read_bool(*f[3]));
  if (f[4]) b.height = VORN_TRY(doc::json_read_f64(*f[4]));
  // "heights" in f[5] is a list and separate from the single "height" in f[4]; neither is derived
  // from the other.
  if (f[5]) b.heights = VORN_TRY(list_from_json<double>(*f[5], [](const Json& v) { return doc::json_read_f64(v); }));
  if (f[6]) b.spacing = VORN_TRY(doc::json_read_f64(*f[6]));
  if (f[7]) b.offsets = VORN_TRY(break_offsets_element_from_json(*f[7]));
  return std::optional<doc::TableBreak>{std::move(b)};
}

// Follows the same pattern as table_break_from_json: null gives no link, while {} gives a link
// with the default path and start row.
Result<std::optional<doc::DataLink>> data_link_from_json(const Json& value) {
  if (value.is_null()) return std::optional<doc::DataLink>{};
  auto f = VORN_TRY(record_fields(value, {"path", "startRow"}));
  doc::DataLink link;
  if (f[0]) link.path = VORN_TRY(doc::json_read_string(*f[0]));
  if (f[1]) link.start_row = VORN_TRY(doc::json_read_u64(*f[1]));
  return std::optional<doc::DataLink>{std::move(link)};
}

Result<CellStylesPayload> cell_styles_payload_from_json(std::string_view text) {
  auto json = VORN_TRY(parse_table_payload(text));
  auto f = VORN_TRY(record_fields(json, {"v", "styles"}));
  // Both members are required, and both are looked for before either is read. A text without "v"
  // therefore fails on that member even when its "styles" are malformed too.
  if (!f[0]) return doc::json_missing_field("v");
  if (!f[1]) return doc::json_missing_field("styles");
  CellStylesPayload payload;
  payload.v = VORN_TRY(doc::json_read_u32(*f[0]));
  payload.styles = VORN_TRY(cell_styles_from_json(*f[1]));
  return payload;
}

Result<TableCellsPayload> table_cells_payload_from_json(std::string_view text) {
  auto json = VORN_TRY(parse_table_payload(text));
  auto f = VORN_TRY(record_fields(json, {"v", "style", "styles"}));
  // All three members are required, so an empty style list has to be written as "styles": [];
  // leaving it out is a failure.
  if (!f[0]) return doc::json_missing_field("v");
  if (!f[1]) return doc::json_missing_field("style");
  if (!f[2]) return doc::json_missing_field("styles");
  TableCellsPayload payload;
  payload.v = VORN_TRY(doc::json_read_u32(*f[0]));
  payload.style = VORN_TRY(doc::json_read_string(*f[1]));
  payload.styles = VORN_TRY(cell_styles_from_json(*f[2]));
  return payload;
}

Result<TableExtra> table_extra_from_json(std::string_view text) {
  auto json = VORN_TRY(parse_table_payload(text));
  auto f = VORN_TRY(record_fields(json, kExtraFields.size(), TableExtra::field_from_name));
  // Only "v" is required here: {"v": 1} decodes to a record with empty lists, no breaks and no
  // link.
  if (!f[0]) return doc::json_missing_field("v");
  TableExtra extra;
  extra.v = VORN_TRY(doc::json_read_u32(*f[0]));
  if (f[1]) extra.rows = VORN_TRY(list_from_json<std::string>(*f[1], [](const Json& v) { return doc::json_read_string(v); }));
  if (f[2]) extra.cells = VORN_TRY(list_from_json<TableExtraCell>(*f[2], extra_cell_from_json));
  if (f[3]) extra.aligns = VORN_TRY(list_from_json<TableExtraAlign>(*f[3], extra_align_from_json));
  if (f[4]) extra.heights = VORN_TRY(list_from_json<TableExtraHeight>(*f[4], extra_height_from_json));
  // An explicit null gives the same result as a missing member, since both leave the optional
  // empty.
  if (f[5]) extra.breaks = VORN_TRY(table_break_from_json(*f[5]));
  if (f[6]) extra.link = VORN_TRY(data_link_from_json(*f[6]));
  return extra;
}

}  // namespace vorn::io
