// The multileader context data: leader roots with their lines, points and
// breaks, the text or block content and the content plane. Stored inside
// MULTILEADER entities and as stand-alone object context data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/line_weight.h"
#include "kestrand/core/vector3.h"

namespace kestrand {

// Start x, y, z, end x, y, z.
using MLeaderBreakPair = std::array<double, 6>;

// One segment index covers a whole list of pairs, so several gaps on the same segment need no
// repeated index.
struct MLeaderLineBreak {
  std::int32_t segment_index = 0;
  std::vector<MLeaderBreakPair> pairs;
  friend bool operator==(const MLeaderLineBreak&, const MLeaderLineBreak&) = default;
};

struct MLeaderLine {
  std::vector<Vector3> vertices;
  std::vector<MLeaderLineBreak> breaks;
  // Held apart from the vectors: nothing in this type ties it to breaks.size() or
  // first_break_pairs.size(), so code that edits the breaks has to set it too.
  std::int32_t break_count = 0;
  // This index and first_break_pairs stand outside the breaks vector, so a change to a line's
  // breaks has to consider both places.
  std::int32_t first_break_segment = 0;
  std::vector<MLeaderBreakPair> first_break_pairs;
  std::int32_t line_index = 0;
  // The style fields below are stored from AC1024 on.
  std::uint16_t leader_type = 1;  // 0, 1 or 2
  // The by-block default gives a line from a release before AC1024 a defined colour, although none
  // was stored.
  CadColor color = CadColor::by_block();
  // An empty optional means no handle was set; equality keeps that distinct from a handle whose
  // value is 0.
  std::optional<std::uint64_t> linetype;
  LineWeight line_weight = LineWeight::by_block();
  double arrowhead_size = 0.0;
  std::optional<std::uint64_t> arrowhead;
  std::int32_t flags = 0;
  // Doubles compare exactly and vectors in order: the same breaks listed in another order make two
  // lines unequal, and a NaN arrowhead_size makes a line unequal to itself.
  friend bool operator==(const MLeaderLine&, const MLeaderLine&) = default;
};

struct MLeaderRoot {
  // The flags stand beside the vectors instead of wrapping them in optionals. last_point and
  // dogleg_vector therefore exist even when their flag is false, and equality still compares them.
  bool has_last_point = false;
  bool has_dogleg = false;
  Vector3 last_point;
  Vector3 dogleg_vector;
  std::vector<MLeaderBreakPair> breaks;
  std::int32_t branch_index = 0;
  double dogleg_length = 0.0;
  std::vector<MLeaderLine> lines;
  bool attachment_direction = false;  // 271, from AC1024
  friend bool operator==(const MLeaderRoot&, const MLeaderRoot&) = default;
};

struct MLeaderTextContent {
  std::string label;
  Vector3 normal;
  std::optional<std::uint64_t> style;
  Vector3 location;
  Vector3 direction{1.0, 0.0, 0.0};
  double rotation = 0.0;
  double boundary_width = 0.0;
  double boundary_height = 0.0;
  double line_spacing_factor = 1.0;
  std::uint16_t line_spacing_style = 1;
  CadColor color = CadColor::by_layer();
  std::uint16_t attachment = 2;
  std::uint16_t flow_direction = 1;
  CadColor background_color = CadColor::by_layer();
  double background_scale = 1.5;
  std::int32_t background_transparency = 0;
  bool background_fill = false;
  bool background_mask_fill = false;
  std::uint16_t column_type = 0;
  bool height_automatic = false;
  double column_width = 0.0;
  double column_gutter = 0.0;
  bool column_flow_reversed = false;
  std::vector<double> column_sizes;
  bool word_break = false;
  bool further_flag = false;
  friend bool operator==(const MLeaderTextContent&, const MLeaderTextContent&) = default;
};

// The default transform has its ones at indices 0, 5, 10 and 15, so it is the identity whether the
// sixteen values are taken by rows or by columns.
struct MLeaderBlockContent {
  std::optional<std::uint64_t> block_record;
  Vector3 normal{0.0, 0.0, 1.0};
  Vector3 location;
  Vector3 scale{1.0, 1.0, 1.0};
  double rotation = 0.0;
  CadColor color = CadColor::by_block();
  // Sixteen doubles in reading order.
  std::array<double, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  friend bool operator==(const MLeaderBlockContent&, const MLeaderBlockContent&) = default;
};

struct MLeaderContextData {
  bool bit_coded_root_count = false;
  std::uint8_t root_flags = 0;
  // Roots own their lines and lines own their breaks by value, so copying the context copies the
  // whole tree and shares nothing with the source.
  std::vector<MLeaderRoot> roots;
  double content_scale = 0.0;
  Vector3 content_base_point;
  double text_height = 0.0;
  double arrowhead_size = 0.0;
  double landing_gap = 0.0;
  std::uint16_t left_attachment = 0;   // 174
  std::uint16_t right_attachment = 0;  // 175
  std::uint16_t text_align_type = 0;   // 176
  std::uint16_t attachment_type = 0;   // 177
  // This flag and has_block are independent, and the type lets both be set. The text and block
  // members always exist, so test the flag before using either; with the flag false they may hold
  // just defaults.
  bool has_text = false;
  MLeaderTextContent text;
  bool has_block = false;
  MLeaderBlockContent block;
  Vector3 plane_origin;
  Vector3 plane_x_axis;
  Vector3 plane_y_axis;
  bool plane_normal_reversed = false;
  // Starts at 9, not at 0 like the left and right attachments, so a default record is not all
  // zeros.
  std::uint16_t text_top_attachment = 9;     // 273
  std::uint16_t text_bottom_attachment = 9;  // 272
  // A further field of the record that the DWG reader never fills.
  std::optional<std::uint64_t> unfilled;
  friend bool operator==(const MLeaderContextData&, const MLeaderContextData&) = default;
};

}  // namespace kestrand
