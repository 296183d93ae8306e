// The plot-style tables a drawing carries in its VORN_PLOTSTYLES header
// variable: {"version": 1, "tables": [PlotStyleTable...]}.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/doc/plot_style.h"

namespace vorn::io {

inline constexpr std::size_t kPlotStylesPayloadLimit = 67'108'864;
inline constexpr std::size_t kMaxPayloadPlotStyleTables = 1000;

struct PlotStylesPayload {
  std::uint32_t version = 0;                  // required
  std::vector<doc::PlotStyleTable> tables;    // not sanitised
};

// Decodes the whole payload text (one JSON value, object or array form); any
// fault fails the whole payload.
Result<PlotStylesPayload> plot_styles_payload_from_json(std::string_view text);

// Each table sanitised, in order; tables whose name is empty afterwards are
// left out.
std::vector<doc::PlotStyleTable> keep_named_plot_style_tables(std::vector<doc::PlotStyleTable> tables);

// The tables the drawing takes from a payload text: none for a text over
// 64 MiB, a text that does not decode, a version other than 1 or more than
// 1000 tables; otherwise keep_named_plot_style_tables of its tables (possibly
// empty, which still replaces the drawing's tables).
std::optional<std::vector<doc::PlotStyleTable>> parse_plot_styles_payload(std::string_view text);

}  // namespace vorn::io
