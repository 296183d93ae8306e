// Solid-history records: the history root and the node of each primitive or
// operation, chosen by the record's upper-cased class name.
#include <algorithm>
#include <string_view>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/modeler_fields_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dynamic_block_elements.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "support/acis_sab.h"

namespace kestrand {

using object_reading::read_flag;
using object_reading::read_vector;

namespace {

struct NamedNode {
  std::string_view name;
  std::uint8_t kind;  // 0: the history root
};

constexpr NamedNode kNodes[] = {
    {"ACSH_HISTORY_CLASS", 0}, {"ACSH_BOX_CLASS", 1},       {"ACSH_WEDGE_CLASS", 2},
    {"ACSH_SPHERE_CLASS", 3},  {"ACSH_CYLINDER_CLASS", 4},  {"ACSH_CONE_CLASS", 5},
    {"ACSH_PYRAMID_CLASS", 6}, {"ACSH_TORUS_CLASS", 7},     {"ACSH_BOOLEAN_CLASS", 8},
    {"ACSH_BREP_CLASS", 9},    {"ACSH_FILLET_CLASS", 10},   {"ACSH_CHAMFER_CLASS", 11},
    {"ACSH_SWEEP_CLASS", 12},  {"ACSH_EXTRUSION_CLASS", 13}, {"ACSH_LOFT_CLASS", 14},
    {"ACSH_REVOLVE_CLASS", 15},
};

// Sixteen values read row by row, kept column by column.
std::array<double, 16> read_matrix(MergedReader& r) {
  std::array<double, 16> m{};
  for (std::size_t k = 0; k < 16; ++k) m[(k % 4) * 4 + k / 4] = r.read_bit_double();
  return m;
}

// An option word read as a BS and kept as a byte.
std::uint8_t read_option_byte(MergedReader& r) {
  switch (r.read_2bits()) {
    case 0: {
      const std::int16_t value = r.read_raw_short();
      return value <= 0 ? 0 : value >= 255 ? 255 : static_cast<std::uint8_t>(value);
    }
    case 1: return r.read_raw_char();
    case 2: return 0;
    default: return 255;
  }
}

template <typename T, typename Read>
std::vector<T> read_counted(MergedReader& r, Read read) {
  const std::int32_t count = r.read_checked_count();
  std::vector<T> items;
  // Every item of these lists takes at least two main bits.
  items.reserve(object_reading::main_room(r, count, 2));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) items.push_back(read());
  return items;
}

// What the rejected inline body profiles of one node may copy in all. Profiles
// that carry the SAB tag but whose data runs past the record can follow one
// another; without a bound each would copy the rest of the record, quadratic
// in its size. Past the budget such profiles are read in the embedded form.
// The budget and its size are the ACIS block reader's own.
using InlineSabBudget = modeler_fields::AcisCopyBudget;

InlineSabBudget inline_sab_budget(const MergedReader& r) { return modeler_fields::acis_copy_budget(r); }

// A body profile (REGION, 3DSOLID, BODY) stored inline as binary ACIS data:
// a clear bit, a spare bit, format version 2 and the SAB bytes. Nothing, and
// the stream back where the form began, when the data is not such a block.
std::optional<SurfaceProfile> read_inline_sab_profile(MergedReader& r, std::int32_t type_code,
                                                      InlineSabBudget& budget) {
  const std::int64_t start = r.main().bit_position();
  const auto reject = [&r, start]() -> std::optional<SurfaceProfile> {
    r.seek_main_bits(start);
    return std::nullopt;
  };
  if (r.any_failed() || read_flag(r)) return reject();
  read_flag(r);
  if (r.read_bit_short() != 2 || r.any_failed() || r.main_bits_remaining() < 128) return reject();
  const std::int64_t data_start = r.main().bit_position();
  // The tag is looked at before the rest of the record is copied: a list of
  // profiles that are not inline would otherwise copy the remainder once per
  // profile, quadratic in the record's size.
  {
    constexpr std::uint64_t kTagBytes = 15;
    if (!modeler_fields::has_sab_header(r.read_bytes(std::min(kTagBytes, r.main_bytes_remaining())))) return reject();
    r.seek_main_bits(data_start);
  }
  if (budget.left == 0) return reject();
  modeler_fields::SabWindowRead read = modeler_fields::read_sab_window(r.main(), data_start, r.main_bytes_remaining());
  const std::vector<std::uint8_t>& bytes = read.bytes;
  if (!read.end_position || *read.end_position == 0 || *read.end_position > bytes.size()) {
    budget.spend(read.copied);
    return reject();
  }
  const std::size_t end_position = *read.end_position;
  r.seek_main_bits(data_start + 8 * static_cast<std::int64_t>(end_position));

  AcisData acis;
  acis.sab_data.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end_position));
  acis.version = 2;
  acis.is_binary = true;
  if (type_code == 37) {
    Region region;
    region.acis = std::move(acis);
    return SurfaceProfile{type_code, EmbeddedEntity(CadEntity(std::move(region)))};
  }
  return SurfaceProfile{type_code, std::move(acis)};
}

// A profile curve: nothing for type code 0; polylines as ACIS data, bodies
// inline as binary ACIS data when stored so, anything else as entity bits.
std::optional<SurfaceProfile> read_history_profile(MergedReader& r, DwgVersionClass c, DwgVersion v,
                                                   InlineSabBudget& budget) {
  const std::int64_t start = r.main().bit_position();
  const std::int32_t type_code = r.read_bit_long();
  if (type_code == 0) return std::nullopt;
  if (type_code >= 37 && type_code <= 39) {
    if (auto profile = read_inline_sab_profile(r, type_code, budget)) return profile;
  }
  // The surface profile reader reads the type code itself.
  r.seek_main_bits(start);
  return DwgObjectReader::read_surface_profile(r, c, v);
}

HistorySweepBase read_history_sweep_base(MergedReader& r, DwgVersionClass c, DwgVersion v, InlineSabBudget& budget) {
  HistorySweepBase base;
  base.word90 = r.read_bit_long();
  base.word91 = r.read_bit_long();
  base.direction = read_vector(r);
  base.draft_angle = r.read_bit_double();
  base.start_draft_distance = r.read_bit_double();
  base.end_draft_distance = r.read_bit_double();
  base.twist_angle = r.read_bit_double();
  base.scale_factor = r.read_bit_double();
  base.align_angle = r.read_bit_double();
  base.solid = read_flag(r);
  base.alignment_option = read_option_byte(r);
  base.second_option = read_option_byte(r);
  base.align_start = read_flag(r);
  base.bank = read_flag(r);
  base.base_point_set = read_flag(r);
  // The twist reference comes before the two transform flags, as in a swept
  // surface's options: read after the first flag, the sample sweeps' zero
  // vector came out as (1, 1, 1), where their DXF twins give (0, 0, 0).
  base.twist_reference = read_vector(r);
  base.sweep_transform_computed = read_flag(r);
  base.path_transform_computed = read_flag(r);
  base.sweep_transform = read_matrix(r);
  base.path_transform = read_matrix(r);
  base.sweep_profile = read_history_profile(r, c, v, budget);
  base.path_profile = read_history_profile(r, c, v, budget);
  return base;
}

std::vector<SurfaceProfile> read_profile_list(MergedReader& r, DwgVersionClass c, DwgVersion v,
                                              InlineSabBudget& budget) {
  const std::int32_t count = r.read_checked_count();
  std::vector<SurfaceProfile> profiles;
  profiles.reserve(object_reading::main_room(r, count, 2));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
    // A profile that reads as nothing is left out.
    if (auto profile = read_history_profile(r, c, v, budget)) profiles.push_back(std::move(*profile));
  }
  return profiles;
}

template <typename Body>
Body read_words(MergedReader& r) {
  Body body;
  body.word90 = r.read_bit_long();
  body.word91 = r.read_bit_long();
  return body;
}

ShNodeRecord read_node(MergedReader& r, std::uint8_t kind, DwgVersionClass c, DwgVersion v) {
  ShNodeRecord node;
  node.node_kind = kind;
  InlineSabBudget budget = inline_sab_budget(r);
  ShNodeHeader& h = node.header;
  h.expression = read_eval_expr(r);
  h.word1 = r.read_bit_long();
  h.word2 = r.read_bit_long();
  h.transform = read_matrix(r);
  h.color = r.read_color_with_names().color;
  h.step_id = r.read_bit_long();
  h.material = r.read_handle_reference();
  switch (kind) {
    case 1:
    case 2: {
      auto body = read_words<ShBoxBody>(r);
      for (double& d : body.dimensions) d = r.read_bit_double();
      node.body = body;
      break;
    }
    case 3: {
      auto body = read_words<ShSphereBody>(r);
      body.radius = r.read_bit_double();
      node.body = body;
      break;
    }
    case 4:
    case 5: {
      auto body = read_words<ShCylinderBody>(r);
      for (double& d : body.dimensions) d = r.read_bit_double();
      node.body = body;
      break;
    }
    case 6: {
      auto body = read_words<ShPyramidBody>(r);
      body.value40 = r.read_bit_double();
      body.value92 = r.read_bit_long();
      body.value41 = r.read_bit_double();
      body.value42 = r.read_bit_double();
      node.body = body;
      break;
    }
    case 7: {
      auto body = read_words<ShTorusBody>(r);
      for (double& d : body.radii) d = r.read_bit_double();
      node.body = body;
      break;
    }
    case 8: {
      auto body = read_words<ShBooleanBody>(r);
      body.operation = r.read_raw_char();
      body.first_operand = r.read_bit_long();
      body.second_operand = r.read_bit_long();
      node.body = body;
      break;
    }
    case 9: node.body = ShBrepBody{DwgObjectReader::read_history_modeler_payload(r, c, v)}; break;
    case 10: {
      auto body = read_words<ShFilletBody>(r);
      body.value92 = r.read_bit_long();
      body.items94 = read_counted<std::int32_t>(r, [&r] { return r.read_bit_long(); });
      body.values41 = read_counted<double>(r, [&r] { return r.read_bit_double(); });
      body.values42 = read_counted<double>(r, [&r] { return r.read_bit_double(); });
      body.values43 = read_counted<double>(r, [&r] { return r.read_bit_double(); });
      node.body = std::move(body);
      break;
    }
    case 11: {
      auto body = read_words<ShChamferBody>(r);
      body.value92 = r.read_bit_long();
      body.value41 = r.read_bit_double();
      body.value42 = r.read_bit_double();
      body.items94 = read_counted<std::int32_t>(r, [&r] { return r.read_bit_long(); });
      body.value95 = r.read_bit_long();
      node.body = std::move(body);
      break;
    }
    case 12:
    case 13: node.body = read_history_sweep_base(r, c, v, budget); break;
    case 14: {
      ShLoftBody body;
      body.cross_sections = read_profile_list(r, c, v, budget);
      body.guides = read_profile_list(r, c, v, budget);
      body.path = read_history_profile(r, c, v, budget);
      for (double& d : body.draft) d = r.read_bit_double();
      for (bool& flag : body.flags) flag = read_flag(r);
      body.lofting_type = r.read_bit_long();
      node.body = std::move(body);
      break;
    }
    default: {
      auto body = read_words<ShRevolveBody>(r);
      body.axis_point = read_vector(r);
      body.axis_direction = read_vector(r);
      body.revolve_angle = r.read_bit_double();
      body.start_angle = r.read_bit_double();
      body.draft_angle = r.read_bit_double();
      body.start_draft_distance = r.read_bit_double();
      body.end_draft_distance = r.read_bit_double();
      body.twist_angle = r.read_bit_double();
      body.solid = read_flag(r);
      body.close_to_axis = read_flag(r);
      body.profile = read_history_profile(r, c, v, budget);
      node.body = std::move(body);
      break;
    }
  }
  return node;
}

}  // namespace

void DwgObjectReader::read_solid_history_object(std::optional<SolidHistoryRecord>& out, MergedReader& r,
                                                std::string_view class_name, DwgVersionClass version_class,
                                                DwgVersion version) {
  out.reset();
  const NamedNode* match = nullptr;
  for (const NamedNode& node : kNodes) {
    if (node.name == class_name) match = &node;
  }
  if (!match) return;
  if (match->kind == 0) {
    ShHistoryRoot root;
    root.word1 = r.read_bit_long();
    root.word2 = r.read_bit_long();
    root.handle = r.read_handle_reference();
    root.node_id = r.read_bit_long();
    root.first_flag = read_flag(r);
    root.second_flag = read_flag(r);
    out = root;
    return;
  }
  out = read_node(r, match->kind, version_class, version);
}

}  // namespace kestrand
