// Constructors and small member routines of the entity records.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <utility>

#include "entities/cad_entity.h"
#include "entities/polyface_faces.h"

namespace kestrand {

// The special members of the common data and of the large records, generated
// here once for the whole codec.
KESTRAND_DEFINE_SPECIAL_MEMBERS(CadEntityCommon);
KESTRAND_DEFINE_SPECIAL_MEMBERS(MText);
KESTRAND_DEFINE_SPECIAL_MEMBERS(Hatch);
KESTRAND_DEFINE_SPECIAL_MEMBERS(MultiLeader);
KESTRAND_DEFINE_SPECIAL_MEMBERS(Viewport);
KESTRAND_DEFINE_SPECIAL_MEMBERS(TableCell);
KESTRAND_DEFINE_SPECIAL_MEMBERS(TableEntity);
KESTRAND_DEFINE_SPECIAL_MEMBERS(Surface);
KESTRAND_DEFINE_SPECIAL_MEMBERS(ExtendedEntity);

// Every entity carries the common data, a million entities a million copies:
// keep it at its packed size.
static_assert(sizeof(CadEntityCommon) <= 120, "the common entity data grew");

// The slots fill in a fixed order, full, face, then edge. Each call writes the first one still
// unset, so the order of calls decides which handle lands where. With all three set, a further
// handle is dropped without notice.
void CadEntityCommon::add_visual_style_handle(std::uint64_t value) {
  if (!full_visual_style()) {
    set_full_visual_style(value);
  } else if (!face_visual_style()) {
    set_face_visual_style(value);
  } else if (!edge_visual_style()) {
    set_edge_visual_style(value);
  }
}

const CommonExtras& CadEntityCommon::no_extras() {
  // One function-local object serves all callers, so the returned reference stays valid until the
  // program exits, and its construction on first use is thread-safe.
  static const CommonExtras none;
  return none;
}

namespace {

// The direction divided by its length; a direction already of unit length
// (within a few rounding steps) is kept as it is, so that reading a written
// direction again does not move its last digits.
Vector3 unit_direction(const Vector3& direction) {
  const double squared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
  // The margin of 4 epsilons is about 8.9e-16. (0.6, 0.8, 0) sums to 1 within rounding and comes
  // back untouched, while (3, 4, 0) gives 25 and is normalized. A NaN sum fails the comparison and
  // goes to normalized_or_self as well.
  if (std::abs(squared - 1.0) <= 4.0 * std::numeric_limits<double>::epsilon()) return direction;
  return direction.normalized_or_self();
}

}  // namespace

// The length of the given direction is not kept: (0, 0, 5) and (0, 0, 1) make the same ray. The
// base point is stored as it is.
Ray Ray::make(const Vector3& base_point, const Vector3& direction) {
  Ray ray;
  ray.base_point = base_point;
  ray.direction = unit_direction(direction);
  return ray;
}

XLine XLine::make(const Vector3& base_point, const Vector3& direction) {
  XLine xline;
  xline.base_point = base_point;
  xline.direction = unit_direction(direction);
  return xline;
}

// Takes the string by value and moves it in, so a temporary is handed over without a copy. make
// has only a view and must copy it first, as the record owns its name.
UnknownEntity UnknownEntity::from_class_name(std::string name) {
  UnknownEntity entity;
  entity.dxf_name = std::move(name);
  return entity;
}

UnknownEntity UnknownEntity::make(std::string_view type_name) { return from_class_name(std::string(type_name)); }

Leader new_leader() { return Leader{}; }

// The left and right text attachments are held in the record and again in its context; both places
// are set to the same values here so that they start out equal.
MultiLeader new_multileader() {
  MultiLeader leader;
  leader.text_left_attachment = 2;
  leader.text_right_attachment = 2;
  leader.text_attachment_point = 2;
  // This has to be a reference: the writes below must land in the leader that is returned.
  MultiLeaderContext& context = leader.context;
  context.text_left_attachment = 2;
  context.text_right_attachment = 2;
  context.text_attachment = 2;
  context.flow_direction = 1;
  context.word_break = true;
  return leader;
}

// A BLOCK of that name and base point (`new` is a keyword in C++, so it is called make).
Block Block::make(std::string name, const Vector3& base_point) {
  Block block;
  block.name = std::move(name);
  block.base_point = base_point;
  return block;
}

MText MText::from_owned_text(std::string text, const Vector3& insertion_point) {
  MText mtext;
  mtext.text = std::move(text);
  mtext.insertion_point = insertion_point;
  return mtext;
}

// The view is copied, so the source text may go away once this returns.
MText MText::make(std::string_view text, const Vector3& insertion_point) {
  return from_owned_text(std::string(text), insertion_point);
}

Attrib Attrib::make(std::string tag, std::string text) {
  Attrib attrib;
  attrib.tag = std::move(tag);
  attrib.text = std::move(text);
  return attrib;
}

// Members other than these three keep their defaults; new_insert relies on that and passes an
// empty attribute list.
Insert Insert::make(std::string block_name, std::vector<Attrib> attributes, const Vector3& insertion_point) {
  Insert insert;
  insert.block_name = std::move(block_name);
  insert.attributes = std::move(attributes);
  insert.insertion_point = insertion_point;
  return insert;
}

namespace {

// A flag word from stored booleans: each set flag adds its bit value.
std::int16_t pack_entity_bool_flags(std::initializer_list<std::pair<bool, std::int16_t>> flags) {
  std::int16_t word = 0;
  for (const auto& [set, bit] : flags) {
    // The OR promotes both operands to int, hence the cast back to 16 bits. A closed polygon mesh,
    // for example, gets 1 | 16 = 17.
    if (set) word = static_cast<std::int16_t>(word | bit);
  }
  return word;
}

}  // namespace

// Bit 2 (curve-fit vertices) is never set: the record keeps no such flag.
std::int16_t Polyline3D::dxf_flags() const {
  return pack_entity_bool_flags({{closed, 1},
                                 {spline_fit, 4},
                                 {polyline_3d, 8},
                                 {polygon_mesh, 16},
                                 {closed_n, 32},
                                 {polyface_mesh, 64},
                                 {plinegen, 128}});
}

// The magnitude of an entry names a vertex; its sign belongs to the edge from that corner to the
// next, negative meaning hidden. In the reversed order an edge starts at its other corner, so the
// signs cannot travel with their indices and are dealt out anew.
void reverse_polyface_face(std::array<std::int16_t, 4>& face) {
  auto signed_as = [](std::int16_t sign_of, std::int16_t value) {
    const auto magnitude = static_cast<std::int16_t>(std::abs(value));
    return sign_of < 0 ? static_cast<std::int16_t>(-magnitude) : magnitude;
  };
  const auto [i1, i2, i3, i4] = face;
  // A fourth entry of 0, or one that repeats the third vertex, means a triangle. Magnitudes are
  // compared because the two entries may differ in sign alone.
  const bool quad = i4 != 0 && std::abs(i4) != std::abs(i3);
  if (quad) {
    // (1, -2, 3, 4) becomes (4, -3, 2, 1): the hidden edge between 2 and 3 now starts at 3, so 3
    // carries the minus.
    face = {signed_as(i3, i4), signed_as(i2, i3), signed_as(i1, i2), signed_as(i4, i1)};
  } else {
    // The closing edge runs from the third corner to the first, so its sign comes from i3: (1, -2,
    // 3, 0) becomes (-3, 2, 1, 0). The fourth slot ends as 0 even if it repeated the third vertex.
    face = {signed_as(i2, i3), signed_as(i1, i2), signed_as(i3, i1), 0};
  }
}

// The face reversal of polyface meshes is one routine, shared with the DWG code.
void PolyfaceFaceRecord::reverse_winding() { reverse_polyface_face(vertex_indices); }

// ---- Dimension ------------------------------------------------------------

CadEntityCommon& Dimension::common() {
  // The lambda names its reference return type because a plain auto result would be a copy. This
  // works for any alternative that has a member called common; the three accessors below follow
  // the same pattern.
  return std::visit([](auto& kind) -> CadEntityCommon& { return kind.common; }, value);
}
const CadEntityCommon& Dimension::common() const {
  return std::visit([](const auto& kind) -> const CadEntityCommon& { return kind.common; }, value);
}
DimensionData& Dimension::data() {
  return std::visit([](auto& kind) -> DimensionData& { return kind.data; }, value);
}
const DimensionData& Dimension::data() const {
  return std::visit([](const auto& kind) -> const DimensionData& { return kind.data; }, value);
}

namespace {

// The auto& result follows the constness of Kind, so both definition_point overloads share this
// one table of which member counts as the definition point.
template <class Kind>
auto& definition_point_of(Kind& kind) {
  using K = std::remove_const_t<Kind>;
  // The branches must be if constexpr: with a plain if, each kind would need all of the members
  // named here to compile.
  if constexpr (std::is_same_v<K, DimensionAligned> || std::is_same_v<K, DimensionLinear>) {
    return kind.dimension_line_point;
  } else if constexpr (std::is_same_v<K, DimensionRadius>) {
    return kind.chord_point;
  } else if constexpr (std::is_same_v<K, DimensionDiameter>) {
    return kind.far_chord_point;
  } else if constexpr (std::is_same_v<K, DimensionAngular2Line>) {
    return kind.second_line_end;
  } else if constexpr (std::is_same_v<K, DimensionAngular3Point> || std::is_same_v<K, ArcDimension>) {
    return kind.arc_point;
  } else if constexpr (std::is_same_v<K, DimensionOrdinate>) {
    return kind.origin;
  } else {
    // A kind added to the variant without a branch of its own stops the build here instead of
    // silently using center.
    static_assert(std::is_same_v<K, LargeRadialDimension>);
    return kind.center;
  }
}

}  // namespace

// This refers to the kind's own point, not to data.definition_point: writing through it leaves
// that field as it was.
Vector3& Dimension::definition_point() {
  return std::visit([](auto& kind) -> Vector3& { return definition_point_of(kind); }, value);
}
const Vector3& Dimension::definition_point() const {
  return std::visit([](const auto& kind) -> const Vector3& { return definition_point_of(kind); }, value);
}

const char* Dimension::type_name() const {
  // Indexed by the active alternative, so the names must stay in the order of the variant's
  // alternatives, as must kTypes in dxf_type_flags.
  static constexpr const char* kNames[] = {
      "DIMENSION_ALIGNED",        "DIMENSION_LINEAR",   "DIMENSION_RADIUS", "DIMENSION_DIAMETER",
      "DIMENSION_ANGULAR_2LINE",  "DIMENSION_ANGULAR_3POINT", "DIMENSION_ORDINATE", "ARC_DIMENSION",
      "LARGE_RADIAL_DIMENSION",
  };
  return kNames[value.index()];
}

Dimension Dimension::default_of_type(std::uint8_t dimension_type) {
  Dimension dimension;
  switch (dimension_type) {
    case 0: dimension.value.emplace<DimensionLinear>(); break;
    case 2: dimension.value.emplace<DimensionAngular2Line>(); break;
    case 3: dimension.value.emplace<DimensionDiameter>(); break;
    case 4: dimension.value.emplace<DimensionRadius>(); break;
    case 5: dimension.value.emplace<DimensionAngular3Point>(); break;
    case 6: dimension.value.emplace<DimensionOrdinate>(); break;
    // Type 1 arrives here, and so does any number without a case, such as 7. The number itself is
    // still stored unchanged below.
    default: dimension.value.emplace<DimensionAligned>(); break;
  }
  // Must follow the switch: emplace destroys the previous alternative together with its data.
  dimension.data().dimension_type = dimension_type;
  return dimension;
}

Dimension Dimension::new_diameter(const Vector3& p1, const Vector3& p2) {
  Dimension dimension = default_of_type(3);
  // Type 3 emplaced DimensionDiameter, so this get cannot throw. The number passed above and the
  // kind named here have to change together, here and in the three functions below.
  auto& diameter = std::get<DimensionDiameter>(dimension.value);
  diameter.chord_point = p1;
  diameter.far_chord_point = p2;
  diameter.leader_length = 0.0;
  // p2 is also far_chord_point, which definition_point() returns for this kind, so both places
  // start out equal.
  diameter.data.definition_point = p2;
  diameter.data.measurement = p1.distance(p2);
  return dimension;
}

Dimension Dimension::new_aligned(const Vector3& a, const Vector3& b) {
  Dimension dimension = default_of_type(1);
  auto& aligned = std::get<DimensionAligned>(dimension.value);
  aligned.first_point = a;
  aligned.second_point = b;
  aligned.data.measurement = a.distance(b);
  return dimension;
}

Dimension Dimension::new_linear(const Vector3& a, const Vector3& b) {
  Dimension dimension = default_of_type(0);
  auto& linear = std::get<DimensionLinear>(dimension.value);
  linear.first_point = a;
  linear.second_point = b;
  linear.rotation = 0.0;
  linear.oblique_angle = 0.0;
  linear.data.measurement = a.distance(b);
  return dimension;
}

// The order of the arguments matters: p1 is the center and p2 the point on the curve, which
// definition_point() then returns.
Dimension Dimension::new_radius(const Vector3& p1, const Vector3& p2) {
  Dimension dimension = default_of_type(4);
  auto& radius = std::get<DimensionRadius>(dimension.value);
  radius.center = p1;
  radius.chord_point = p2;
  radius.leader_length = 0.0;
  radius.data.measurement = p1.distance(p2);
  return dimension;
}

// ---- Frames ---------------------------------------------------------------

RasterImage new_image(std::string_view file_path, const Vector3& insertion_point, double width, double height) {
  RasterImage image;
  // The corners lie half a pixel outside the first and last pixel centers: a 640 by 480 image gets
  // (-0.5, -0.5) to (639.5, 479.5).
  image.clip_boundary = {{-0.5, -0.5}, {width - 0.5, height - 0.5}};
  image.file_path = std::string(file_path);
  image.insertion_point = insertion_point;
  image.width = width;
  image.height = height;
  return image;
}

Underlay Underlay::default_of_kind(std::uint8_t kind) {
  Underlay underlay;
  underlay.kind = kind;
  return underlay;
}

SectionLine SectionLine::new_default() { return SectionLine{}; }

// Copies the ends and the label from the vertex list into the line's own fields, so it has to run
// again after the vertices change. Without vertices those fields stay as they are; with a single
// vertex both ends are equal.
void refresh_section_symbol_ends(SectionLine& line) {
  if (line.vertices.empty()) return;
  const SectionLineVertex& first = line.vertices.front();
  const SectionLineVertex& last = line.vertices.back();
  line.start_point = {first.position.x, first.position.y};
  line.end_point = {last.position.x, last.position.y};
  line.start_offset_y = first.offset.y;
  line.end_offset_y = last.offset.y;
  // The first vertex label that is not empty wins. Clearing first keeps an old label from
  // surviving when no vertex has one.
  line.label.clear();
  for (const auto& vertex : line.vertices) {
    if (!vertex.label.empty()) {
      line.label = vertex.label;
      break;
    }
  }
}

// ---- Surfaces -------------------------------------------------------------

Surface Surface::default_of_kind(std::uint8_t kind) {
  Surface surface;
  // emplace takes its index as a template argument, so a kind known only at run time needs a
  // switch.
  switch (kind) {
    case 1: surface.data.emplace<1>(); break;
    case 2: surface.data.emplace<2>(); break;
    case 3: surface.data.emplace<3>(); break;
    case 4: surface.data.emplace<4>(); break;
    case 5: surface.data.emplace<5>(); break;
    case 6: surface.data.emplace<6>(); break;
    // kind is rewritten before it is stored, so that surface_kind and the active alternative of
    // data agree: 9 gives kind 0 with alternative 0.
    default: kind = 0; surface.data.emplace<0>(); break;
  }
  surface.surface_kind = kind;
  return surface;
}

const char* Surface::dxf_name() const {
  static constexpr const char* kNames[] = {"SURFACE",         "PLANESURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE",
                                           "REVOLVEDSURFACE", "SWEPTSURFACE", "NURBSURFACE"};
  // The bound keeps the index inside the seven names; any larger kind reads as SURFACE.
  return surface_kind < 7 ? kNames[surface_kind] : kNames[0];
}

// ---- Tables ---------------------------------------------------------------

TableEntity TableEntity::make(const Vector3& insertion_point, std::size_t row_count, std::size_t column_count) {
  TableEntity table;
  table.insertion_point = insertion_point;
  table.columns.resize(column_count);
  table.rows.resize(row_count);
  // A new table's rows are 0.25 high; its columns keep the record's 2.5.
  for (auto& row : table.rows) {
    row.size = 0.25;
    // Each row gets one cell per column, which keeps the grid rectangular: 2 rows and 3 columns
    // make 6 cells.
    row.cells.resize(column_count);
  }
  return table;
}

// ---- Extended entities ----------------------------------------------------

std::uint64_t ExtendedEntity::tag_word() const {
  // A dynamic block entity reports the word it carries; for the others the word is 73 plus the
  // index of the payload, so index 2 gives 75.
  if (const auto* dynamic = std::get_if<DynamicBlockEntity>(&payload)) return dynamic->inner_tag;
  return 73 + payload.index();
}

ExtendedEntity::Kind ExtendedEntity::kind_of_tag_word(std::uint64_t word) {
  // The lower bound is tested first, since the unsigned subtraction would wrap for words below 73.
  // The range 73 to 87 maps to kinds 0 to 14.
  if (word >= 73 && word - 73 <= 14) return static_cast<Kind>(word - 73);
  // Words past 87 name no kind; they are taken as kind 13 like the words below 73.
  return Kind::DynamicBlockEntity;
}

}  // namespace kestrand

namespace kestrand {

// ---- Flag words ----------------------------------------------------------------

std::uint16_t Spline::dxf_flags() const {
  // Bits 0 to 10 are rebuilt below; the higher ones pass through from the stored word.
  unsigned value = spline_flags & ~0x7FFu;
  value |= (closed ? 1u : 0u) | (periodic ? 2u : 0u) | (rational ? 4u : 0u) | (planar ? 8u : 0u) |
           (linear ? 16u : 0u) | (flag_bit512 ? 512u : 0u);
  const bool fit = is_fit_point_spline();
  unsigned parameterization = 0;
  switch (knot_parameterization) {
    case 0: parameterization = 32; break;
    case 1: parameterization = 64; break;
    case 2: parameterization = 128; break;
    case 15: parameterization = 256; break;
    default: break;
  }
  if (parameterization == 0) {
    // With no bit for this parameterization, the stored bits 32 to 256 (mask 0x1E0) are kept.
    value |= spline_flags & 0x1E0u;
  } else if (knot_parameterization == 0 && !fit) {
    // Without fit points, bit 32 is written only if the stored word had one of the four bits, so a
    // spline read without them is written without them. A stored 64 with the field now 0 gives 32.
    if ((spline_flags & 0x1E0u) != 0) value |= 32u;
  } else {
    value |= parameterization;
  }
  if (fit) value |= 1024u;
  return static_cast<std::uint16_t>(value);
}

void Spline::set_dxf_flags(std::uint16_t value) {
  // The raw word is kept because dxf_flags takes from it the bits that have no field.
  spline_flags = value;
  closed = (value & 1u) != 0;
  periodic = (value & 2u) != 0;
  rational = (value & 4u) != 0;
  planar = (value & 8u) != 0;
  linear = (value & 16u) != 0;
  flag_bit512 = (value & 512u) != 0;
  // The lowest of the four bits wins; if none is set, knot_parameterization keeps its earlier
  // value.
  if (value & 32u) {
    knot_parameterization = 0;
  } else if (value & 64u) {
    knot_parameterization = 1;
  } else if (value & 128u) {
    knot_parameterization = 2;
  } else if (value & 256u) {
    knot_parameterization = 15;
  }
  // Rebuilt from nothing, so earlier method flags are lost. 1024 | 512 | 1 gives 13 + 2 = 15.
  method_flags = 0;
  if (value & 1024u) method_flags = (value & 1u) ? 13u : 9u;
  if (value & 512u) method_flags += 2u;
}

namespace {

// Reader and setter must use the same bit values, or flags would not survive a round trip.
template <class R>
std::int16_t attribute_flags_of(const R& record) {
  return static_cast<std::int16_t>((record.invisible ? 1 : 0) | (record.constant ? 2 : 0) | (record.verify ? 4 : 0) |
                                   (record.preset ? 8 : 0) | (record.flag_bit4 ? 16 : 0) |
                                   (record.flag_bit7 ? 128 : 0));
}

template <class R>
void set_attribute_flags_of(R& record, std::int16_t value) {
  // Bits outside these six are dropped: 97 (1 + 32 + 64) reads back as 1.
  record.invisible = (value & 1) != 0;
  record.constant = (value & 2) != 0;
  record.verify = (value & 4) != 0;
  record.preset = (value & 8) != 0;
  record.flag_bit4 = (value & 16) != 0;
  record.flag_bit7 = (value & 128) != 0;
}

}  // namespace

std::int16_t AttDef::attribute_flags() const { return attribute_flags_of(*this); }
void AttDef::set_attribute_flags(std::int16_t value) { set_attribute_flags_of(*this, value); }
std::int16_t Attrib::attribute_flags() const { return attribute_flags_of(*this); }
void Attrib::set_attribute_flags(std::int16_t value) { set_attribute_flags_of(*this, value); }

std::int16_t Dimension::dxf_type_flags() const {
  static constexpr std::int16_t kTypes[] = {1, 0, 4, 3, 2, 5, 6, 8, 4};
  // The local value hides the member of the same name, hence this->.
  std::int16_t value = kTypes[this->value.index()];
  // An ordinate dimension of x type gives 6 + 64 = 70, or 198 with user-placed text.
  if (const auto* ordinate = std::get_if<DimensionOrdinate>(&this->value); ordinate && ordinate->x_type) value |= 64;
  if (data().user_text_position) value |= 128;
  return value;
}

std::uint8_t Dimension::dwg_flags_for_output() const {
  const DimensionData& d = data();
  // Bit 0 is the inverse of user_text_position, and its stored state is ignored: 3 becomes 2 when
  // the user placed the text, and 2 becomes 3 when not.
  return static_cast<std::uint8_t>((d.dwg_flags & ~1u) | (d.user_text_position ? 0u : 1u));
}

}  // namespace kestrand
