// The surface bodies: modeler data, an optional second ACIS block, isoline
// counts and the construction data of each surface kind.
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/modeler_fields_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/surface_records.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;

namespace {

// The second ACIS block is only believed when the isoline counts after it
// look like isoline counts.
void read_second_acis(ModelerData& modeler, MergedReader& reader) {
  // A block that the modeler data already holds is never replaced, and a failed reader is not read
  // further.
  if (modeler.trailing_acis || reader.any_failed()) return;
  const std::int64_t before = reader.main().bit_position();
  auto block = DwgObjectReader::read_acis_data(reader, 0, 0);
  if (!block) return;
  // The probe is a copy, so looking at the two counts does not move the real reader; read_surface
  // reads them again as fields.
  MergedReader probe = reader;
  const auto u = static_cast<std::uint16_t>(probe.read_bit_short());
  const auto v = static_cast<std::uint16_t>(probe.read_bit_short());
  // The casts to unsigned make negative counts fail as well: -1 becomes 65535, which is above 512.
  if (u <= 512 && v <= 512 && !probe.any_failed()) {
    modeler.trailing_acis = std::move(block);
  } else {
    // Going back to the saved position lets read_surface take the isoline counts from where the
    // rejected block seemed to start.
    reader.seek_main_bits(before);
  }
}

// A profile curve; the ACIS blocks of polyline profiles spend `copy_budget`
// when given.
std::optional<SurfaceProfile> read_profile_within(MergedReader& reader, DwgVersionClass version_class,
                                                  DwgVersion version, modeler_fields::AcisCopyBudget* copy_budget) {
  const std::int32_t type_code = reader.read_bit_long();
  if (type_code == 15 || type_code == 16) {
    // A polyline profile is kept as ACIS data; an empty one as empty SAT.
    SurfaceProfile profile;
    profile.type_code = type_code;
    AcisData data;
    // A set flag means that no block follows, and the default data stays. A block that can't be
    // read gives the same default data, so these two type codes always yield a profile.
    if (!flag(reader)) {
      if (auto block = modeler_fields::read_acis_data_within(reader, 0, 0, copy_budget)) data = std::move(*block);
    }
    profile.value = std::move(data);
    return profile;
  }
  // For the other type codes the count is the length in bits of an embedded entity record. The
  // type is narrowed to 16 bits for that reader, while the profile keeps the full code.
  const std::int32_t bits = reader.read_checked_count();
  auto record = read_embedded_bits(reader, static_cast<std::int16_t>(type_code), static_cast<std::uint64_t>(bits),
                                   version_class, version);
  if (!record) return std::nullopt;
  return SurfaceProfile{type_code, std::move(*record)};
}

// Loft profiles: a signed 16-bit count; profiles that read as nothing are left out.
std::vector<SurfaceProfile> read_profile_list(MergedReader& reader, std::int32_t count, DwgVersionClass version_class,
                                              DwgVersion version, modeler_fields::AcisCopyBudget& copy_budget) {
  std::vector<SurfaceProfile> profiles;
  // A dropped profile still uses up one of the count, so the list can be shorter than the count:
  // three stored profiles with one unreadable give two. A failed reader ends the loop early.
  for (std::int32_t i = 0; i < count && !reader.any_failed(); ++i) {
    if (auto profile = read_profile_within(reader, version_class, version, &copy_budget)) {
      profiles.push_back(std::move(*profile));
    }
  }
  return profiles;
}

}  // namespace

ColumnMajorMatrix DwgObjectReader::read_matrix16(MergedReader& reader) {
  ColumnMajorMatrix matrix{};
  // The values arrive row by row and are stored column by column. The second value (k = 1) goes to
  // index 4, the fifth (k = 4) to index 1 and the eighth (k = 7) to index 13.
  for (std::size_t k = 0; k < 16; ++k) matrix[(k % 4) * 4 + k / 4] = reader.read_bit_double();
  return matrix;
}

SweepOptions DwgObjectReader::read_sweep_options(MergedReader& reader) {
  SweepOptions options;
  options.draft_angle = reader.read_bit_double();
  options.draft_start_distance = reader.read_bit_double();
  options.draft_end_distance = reader.read_bit_double();
  options.twist_angle = reader.read_bit_double();
  options.scale_factor = reader.read_bit_double();
  options.align_angle = reader.read_bit_double();
  options.solid = flag(reader);
  options.alignment_option = reader.read_bit_short();
  options.option_71 = reader.read_bit_short();
  options.align_start = flag(reader);
  options.bank = flag(reader);
  options.base_point_set = flag(reader);
  options.reference_vector = bd3(reader);
  options.sweep_transform_computed = flag(reader);
  options.path_transform_computed = flag(reader);
  // Both matrices are read whatever the two computed flags say; the flags are only recorded.
  options.sweep_entity_transform = read_matrix16(reader);
  options.path_entity_transform = read_matrix16(reader);
  return options;
}

std::optional<SurfaceProfile> DwgObjectReader::read_surface_profile(MergedReader& reader,
                                                                    DwgVersionClass version_class,
                                                                    DwgVersion version) {
  // A single profile is read without a copy budget; only the loft lists in read_surface share one.
  return read_profile_within(reader, version_class, version, nullptr);
}

SurfaceRecord DwgObjectReader::read_surface(MergedReader& reader, DwgVersionClass version_class, DwgVersion version,
                                            bool data_store, std::uint8_t kind) {
  SurfaceRecord out;
  out.modeler = *read_modeler_common(reader, version_class, version, data_store, false, false, false, 0);
  // This must run before the isoline counts are read, because it decides whether they start after
  // a second block or right here.
  read_second_acis(out.modeler, reader);
  out.u_isolines = static_cast<std::uint16_t>(reader.read_bit_short());
  out.v_isolines = static_cast<std::uint16_t>(reader.read_bit_short());
  // Each call reads the next profile in the stream, so the order of the calls below is part of the
  // layout.
  const auto profile = [&] { return read_surface_profile(reader, version_class, version); };

  // Each kind number is also the index of its alternative in SurfaceKindRecord. The records are
  // emplaced by index because kinds 0 and 1 share one type, which rules out choosing by type.
  switch (kind) {
    case 2: {
      ExtrudedSurfaceRecord data;
      data.sweep_options = read_sweep_options(reader);
      data.sweep_vector = bd3(reader);
      data.transform = read_matrix16(reader);
      data.profile = profile();
      out.kind_data.emplace<2>(std::move(data));
      break;
    }
    case 3: {
      LoftedSurfaceRecord data;
      data.transform = read_matrix16(reader);
      // Both counts are stored well ahead of the profiles they describe, so they are held until
      // the angles, magnitudes and flags have been read.
      const std::int32_t sections = reader.checked_array_count(reader.read_bit_short());
      const std::int32_t guides = reader.checked_array_count(reader.read_bit_short());
      data.path_present = flag(reader);
      data.start_draft_angle = reader.read_bit_double();
      data.end_draft_angle = reader.read_bit_double();
      data.start_draft_magnitude = reader.read_bit_double();
      data.end_draft_magnitude = reader.read_bit_double();
      // The order of this list is the stored order of the flags; moving an entry would swap values
      // without any read failing.
      for (bool* value : {&data.arc_length_parameterization, &data.no_twist, &data.align_direction,
                          &data.simple_surfaces, &data.closed_surfaces, &data.solid, &data.ruled_surface,
                          &data.virtual_guide}) {
        *value = flag(reader);
      }
      data.plane_normal_lofting = reader.read_bit_long();
      // One copy budget for the loft's lists, where refused blocks can repeat.
      modeler_fields::AcisCopyBudget copy_budget = modeler_fields::acis_copy_budget(reader);
      // The guides get whatever budget the cross sections leave. The path further down is read
      // through the single-profile route and does not draw on it.
      data.cross_sections = read_profile_list(reader, sections, version_class, version, copy_budget);
      data.guides = read_profile_list(reader, guides, version_class, version, copy_budget);
      if (data.path_present) data.path = profile();
      out.kind_data.emplace<3>(std::move(data));
      break;
    }
    case 4: {
      RevolvedSurfaceRecord data;
      data.draft_angle = reader.read_bit_double();
      data.start_draft_distance = reader.read_bit_double();
      data.end_draft_distance = reader.read_bit_double();
      data.twist_angle = reader.read_bit_double();
      data.solid = flag(reader);
      data.close_to_axis = flag(reader);
      data.axis_point = bd3(reader);
      data.axis_vector = bd3(reader);
      data.revolve_angle = reader.read_bit_double();
      data.start_angle = reader.read_bit_double();
      data.transform = read_matrix16(reader);
      data.profile = profile();
      out.kind_data.emplace<4>(std::move(data));
      break;
    }
    case 5: {
      SweptSurfaceRecord data;
      data.sweep_options = read_sweep_options(reader);
      // These two matrices are read in addition to the pair inside the sweep options, and the
      // record keeps both pairs.
      data.sweep_entity_transform = read_matrix16(reader);
      data.path_entity_transform = read_matrix16(reader);
      // The swept entity comes before its path. Either can stay empty if its embedded record
      // yields nothing.
      data.sweep_entity = profile();
      data.path_entity = profile();
      out.kind_data.emplace<5>(std::move(data));
      break;
    }
    case 6: {
      NurbsSurfaceData data;
      // Before AC1027 nothing is read for this kind, and the data keeps its defaults.
      if (version_at_least(version, DwgVersion::AC1027)) {
        data.option = reader.read_bit_short();
        data.flag = flag(reader);
        for (Vector3& point : data.points) point = bd3(reader);
      }
      out.kind_data.emplace<6>(data);
      break;
    }
    case 1: out.kind_data.emplace<1>(); break;
    // Kind 0 and any number outside 1 to 6 end here: no construction data is read and the result
    // is a plain surface.
    default: out.kind_data.emplace<0>(); break;
  }
  return out;
}

}  // namespace kestrand
