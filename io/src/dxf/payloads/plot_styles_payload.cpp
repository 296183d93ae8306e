// Plot-styles payload: decoding, acceptance and the tables it gives.
#include "dxf/payloads/plot_styles_payload_p.h"

#include <utility>

#include "dxf/payloads/payload_json_p.h"
#include "vorn/doc/style_json.h"

namespace vorn::io {

// The version is looked for before the tables are read, so a payload with neither fails on
// "version". A payload without "tables" still decodes and gives an empty list.
Result<PlotStylesPayload> plot_styles_payload_from_json(std::string_view text) {
  // A member no record knows is skipped even when repeated; a field given
  // twice fails when it is read.
  auto json = VORN_TRY(parse_payload_json(text, RepeatedKeys::discard));
  auto fields = VORN_TRY(record_fields(json, {"version", "tables"}));
  PlotStylesPayload payload;
  if (!fields[0]) return doc::json_missing_field("version");
  payload.version = VORN_TRY(doc::json_read_u32(*fields[0]));
  if (const Json* tables = fields[1]) {
    if (!tables->is_array()) return doc::json_invalid_type(*tables, "a sequence");
    payload.tables.reserve(tables->size());
    for (const Json& table : *tables) payload.tables.push_back(VORN_TRY(doc::plot_style_table_from_json(table)));
  }
  return payload;
}

// The name is tested after sanitising, since a name that had text before may have none afterwards.
// Each table is moved out of the argument, which is spent once the loop ends.
std::vector<doc::PlotStyleTable> keep_named_plot_style_tables(std::vector<doc::PlotStyleTable> tables) {
  std::vector<doc::PlotStyleTable> out;
  out.reserve(tables.size());
  for (doc::PlotStyleTable& table : tables) {
    doc::PlotStyleTable clean = doc::sanitize_plot_style_table(std::move(table));
    if (!clean.name.empty()) out.push_back(std::move(clean));
  }
  return out;
}

std::optional<std::vector<doc::PlotStyleTable>> parse_plot_styles_payload(std::string_view text) {
  // Tested before parsing, so an oversized text costs no decoding.
  if (text.size() > kPlotStylesPayloadLimit) return std::nullopt;
  auto payload = plot_styles_payload_from_json(text);
  if (!payload.ok()) return std::nullopt;
  PlotStylesPayload& p = payload.value();
  // The count is taken before nameless tables are dropped: 1001 tables are refused even if only 10
  // of them have a name.
  if (p.version != 1 || p.tables.size() > kMaxPayloadPlotStyleTables) return std::nullopt;
  return keep_named_plot_style_tables(std::move(p.tables));
}

}  // namespace vorn::io
