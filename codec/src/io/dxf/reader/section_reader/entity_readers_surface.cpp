// The seven surface entities: the frame every kind shares (subclass tracking,
// isolines, the ACIS text, proxy graphics) and the kinds SURFACE,
// PLANESURFACE, NURBSURFACE, EXTRUDEDSURFACE and REVOLVEDSURFACE; lofts and
// sweeps have a file of their own.
#include <array>
#include <string>
#include <utility>
#include <variant>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "io/dxf/reader/section_reader/entity_surface_parts.h"
#include "support/acis_model.h"
#include "tables/name_key.h"

namespace kestrand {
namespace {

using namespace surface_reading;

// Reads a surface entity by routing each group pair according to the subclass marker last seen,
// since the same code means different things in different subclasses. read_surface_entity makes a
// Surface whose data variant fits the type name, then picks the matching pair reader from
// KindPairs. That reader writes through a reference or pointer into the Surface, with simple
// values stored at once and points, matrices and profiles gathered on the way. After the last
// pair, finish_kind has the reader store what it gathered, so apply must not be called after
// finish.
class NurbPairs {
 public:
  explicit NurbPairs(NurbsSurfaceData& data) : data_(data) {}
  bool apply(const DxfPair& pair) {
    switch (pair.code) {
      // The accumulator's own answer is returned here, so a component it does not accept is passed
      // on rather than swallowed. The unit digit of the code picks the point: 12, 22 and 32 fill
      // points_[2].
      case 10: case 20: case 30: return points_[0].accept(pair);
      case 11: case 21: case 31: return points_[1].accept(pair);
      case 12: case 22: case 32: return points_[2].accept(pair);
      case 13: case 23: case 33: return points_[3].accept(pair);
      case 170: data_.option = int16_or_zero(pair); return true;
      case 290: data_.flag = flag_of(pair); return true;
      default: return false;
    }
  }
  void finish() {
    // All four points are written, and one without a finished value becomes the zero vector.
    for (std::size_t i = 0; i < points_.size(); ++i) data_.points[i] = points_[i].finish().value_or(Vector3{});
  }

 private:
  NurbsSurfaceData& data_;
  std::array<PointAccumulator, 4> points_;
};

class ExtrudedPairs {
 public:
  explicit ExtrudedPairs(ExtrudedSurfaceData& data) : data_(data), options_(data.sweep_options) {}
  bool apply(const DxfPair& pair) {
    // The sweep options get the first look at each pair, so a code they take never reaches the
    // switch below.
    if (options_.apply(pair)) return true;
    switch (pair.code) {
      case 10: case 20: case 30: sweep_vector_.accept(pair); return true;
      case 40: transform_.add(pair); return true;
      case 70:
        // Code 70 has two uses. The profile is asked first, and only a 70 it declines becomes the
        // alignment option.
        if (!profile_.apply(pair)) data_.sweep_options.alignment_option = int16_or_zero(pair);
        return true;
      case 90: case 1: case 3: case 310: return profile_.apply(pair);
      default: return false;
    }
  }
  void finish(DwgVersion version) {
    // The profile can be built only now, when its text or bytes have all been gathered.
    data_.profile = finish_embedded_group(profile_.group(), version);
    data_.sweep_vector = sweep_vector_.finish().value_or(Vector3{});
    data_.transform = transform_.finish();
    options_.finish();
  }

 private:
  ExtrudedSurfaceData& data_;
  SweepOptionPairs options_;
  ProfileGroups profile_;
  PointAccumulator sweep_vector_;
  MatrixValues transform_;
};

// Pair reader of revolved surfaces. The matrix values come under 42 here, because 40 holds the
// revolve angle, whereas ExtrudedPairs collects its matrix from 40.
class RevolvedPairs {
 public:
  explicit RevolvedPairs(RevolvedSurfaceData& data) : data_(data) {}
  bool apply(const DxfPair& pair) {
    switch (pair.code) {
      case 10: case 20: case 30: axis_point_.accept(pair); return true;
      case 11: case 21: case 31: axis_vector_.accept(pair); return true;
      case 40: data_.revolve_angle = real_or(pair); return true;
      case 41: data_.start_angle = real_or(pair); return true;
      case 42: transform_.add(pair); return true;
      case 43: data_.draft_angle = real_or(pair); return true;
      case 44: data_.start_taper = real_or(pair); return true;
      case 45: data_.end_taper = real_or(pair); return true;
      case 46: data_.twist_angle = real_or(pair); return true;
      // These codes all belong to the embedded profile, and profile_ decides whether the pair is
      // taken.
      case 70: case 90: case 1: case 3: case 310: return profile_.apply(pair);
      case 290: data_.solid = flag_of(pair); return true;
      case 291: data_.close_to_axis = flag_of(pair); return true;
      default: return false;
    }
  }
  void finish(DwgVersion version) {
    const EmbeddedGroup& group = profile_.group();
    // Either ACIS text or binary bytes is enough to make this a real embedded profile.
    if (!group.sat_text.empty() || !group.bytes.empty()) {
      data_.profile = finish_embedded_group(group, version);
    } else {
      // A profile written as two bare 90 values keeps them for the writer.
      data_.profile_value_1 = group.type_code;
      data_.profile_value_2 = group.bit_size;
    }
    data_.axis_point = axis_point_.finish().value_or(Vector3{});
    // A missing axis direction falls back to the unit Z vector rather than to zero, which would
    // name no direction. The axis point does fall back to the origin.
    data_.axis_vector = axis_vector_.finish().value_or(Vector3{0.0, 0.0, 1.0});
    data_.transform = transform_.finish();
  }

 private:
  RevolvedSurfaceData& data_;
  ProfileGroups profile_;
  PointAccumulator axis_point_;
  PointAccumulator axis_vector_;
  MatrixValues transform_;
};

// PLANESURFACE reads its class number (90); SURFACE reads nothing of its own.
struct PlainPairs {
  // Null stands for a surface without data of its own; apply then declines each pair.
  PlainSurfaceData* plane = nullptr;
  bool apply(const DxfPair& pair) const {
    if (plane == nullptr || pair.code != 90) return false;
    plane->class_id = int32_or_zero(pair);
    return true;
  }
};

// The kind's own pair reader, chosen by the record's data.
using KindPairs = std::variant<PlainPairs, NurbPairs, ExtrudedPairs, RevolvedPairs, LoftPairs, SweepPairs>;

// Maps the active alternative of surface.data to its reader. The case numbers are positions in
// that variant, so reordering its alternatives means changing this switch too. The readers are
// built in place because their constructors are explicit, and each refers to the alternative
// itself, which must therefore stay active while the reader is in use.
KindPairs kind_pairs_of(Surface& surface) {
  switch (surface.data.index()) {
    case 1: return PlainPairs{&std::get<1>(surface.data)};
    case 2: return KindPairs(std::in_place_type<ExtrudedPairs>, std::get<2>(surface.data));
    case 3: return KindPairs(std::in_place_type<LoftPairs>, std::get<3>(surface.data));
    case 4: return KindPairs(std::in_place_type<RevolvedPairs>, std::get<4>(surface.data));
    case 5: return KindPairs(std::in_place_type<SweepPairs>, std::get<5>(surface.data));
    case 6: return KindPairs(std::in_place_type<NurbPairs>, std::get<6>(surface.data));
    default: return PlainPairs{};
  }
}

// Lets the chosen reader store its gathered values, through whichever finish signature it has.
// PlainPairs has none because it writes directly.
void finish_kind(KindPairs& pairs, const CadEntityCommon& common, DwgVersion version) {
  std::visit(
      [&](auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, NurbPairs>) {
          kind.finish();
        } else if constexpr (std::is_same_v<T, LoftPairs>) {
          // Lofts also need the entity's extended data, which is one reason this runs after the
          // whole entity has been read.
          kind.finish(common.extended_data, version);
        } else if constexpr (!std::is_same_v<T, PlainPairs>) {
          kind.finish(version);
        }
      },
      pairs);
}

enum class SurfaceSubclass : std::uint8_t { Entity, Surface, ModelerGeometry, Kind };

// Matches the marker exactly. Names not listed, such as those of the individual surface kinds,
// select Kind.
SurfaceSubclass subclass_of(std::string_view marker) {
  if (marker == "AcDbEntity") return SurfaceSubclass::Entity;
  if (marker == "AcDbSurface") return SurfaceSubclass::Surface;
  if (marker == "AcDbModelerGeometry") return SurfaceSubclass::ModelerGeometry;
  return SurfaceSubclass::Kind;
}

}  // namespace

// Passes the name through name_key before looking it up. An unlisted name, SURFACE included, gives
// Generic and not an error.
SurfaceKind surface_kind_from_type_name(std::string_view type_name) {
  static constexpr std::array<std::pair<std::string_view, SurfaceKind>, 6> kNames{{
      {"PLANESURFACE", SurfaceKind::Plane},
      {"EXTRUDEDSURFACE", SurfaceKind::Extruded},
      {"LOFTEDSURFACE", SurfaceKind::Lofted},
      {"REVOLVEDSURFACE", SurfaceKind::Revolved},
      {"SWEPTSURFACE", SurfaceKind::Swept},
      {"NURBSURFACE", SurfaceKind::Nurb},
  }};
  const std::string upper = name_key(type_name);
  for (const auto& [name, kind] : kNames) {
    if (upper == name) return kind;
  }
  return SurfaceKind::Generic;
}

CadResult<Surface> read_surface_entity(DxfPairStream& stream, std::string_view type_name, DwgVersion dwg_version) {
  Surface surface = Surface::default_of_kind(static_cast<std::uint8_t>(surface_kind_from_type_name(type_name)));
  // The reader points into surface, so surface.data must not be given another alternative before
  // finish_kind has run.
  KindPairs kind_pairs = kind_pairs_of(surface);
  // Pairs that come before the first 100 go to the kind's reader.
  SurfaceSubclass subclass = SurfaceSubclass::Kind;
  std::string sat;
  std::int16_t modeler_version = 1;
  ProxyGraphicsPairs proxy;
  KESTRAND_TRY(read_entity_pairs(stream, surface.common, [&](const DxfPair& pair) {
    // Tested before the routing, so a marker is recognised in whichever subclass is current.
    if (pair.code == 100) {
      subclass = subclass_of(pair.text);
      return true;
    }
    switch (subclass) {
      case SurfaceSubclass::Entity: return proxy.take(pair);
      case SurfaceSubclass::Surface:
        // Both codes are claimed even if the value cannot be read. The cast wraps a negative
        // number: -1 becomes 65535.
        if (pair.code == 71) surface.u_isolines = static_cast<std::uint16_t>(int16_or_zero(pair));
        if (pair.code == 72) surface.v_isolines = static_cast<std::uint16_t>(int16_or_zero(pair));
        return pair.code == 71 || pair.code == 72;
      case SurfaceSubclass::ModelerGeometry:
        if (pair.code == 1 || pair.code == 3) {
          sat += pair.text;
          sat.push_back('\n');
          return true;
        }
        if (pair.code == 70) {
          // Inside the modeler geometry 70 is the format version; under the kind's own marker the
          // same code goes to the profile or the alignment option.
          modeler_version = pair_as_int16(pair).value_or(1);
          return true;
        }
        return false;
      case SurfaceSubclass::Kind: break;
    }
    return std::visit([&](auto& kind) { return kind.apply(pair); }, kind_pairs);
  }));
  // Decoding waits until the loop is over, because the version that decides on it may follow the
  // text.
  if (modeler_version == 1 && !sat.empty()) sat = decode_dxf_acis_text(sat, false);
  surface.acis.sat_text = sat_text_body(sat);
  // The model gets 1 or 2 and nothing else; a 70 of 5 is stored as 1.
  surface.acis.version = modeler_version == 2 ? 2 : 1;
  finish_kind(kind_pairs, surface.common, dwg_version);
  proxy.finish(surface.common);
  return surface;
}

}  // namespace kestrand
