// Associative-framework objects, chosen by canonical class name: networks,
// actions and their bodies, dependencies, action parameters, variables,
// persistent sub-entity managers, dimension associations and constraint
// groups. A class name this reader does not know reads nothing.
#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/assoc_field_reader_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/assoc_readers_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "io/dwg/pers_subent_ids.h"
#include "objects/cad_object.h"

namespace kestrand {

using namespace assoc_reading;
using object_reading::read_flag;
using object_reading::read_vector;

namespace {

// Finds the layout that belongs to a class name and reads it into an AssocRecord.
// read_assoc_object looks the name up in kClasses, and read_body switches on the entry's Body,
// either running a field description through an AssocFieldReader or calling a reader written out
// by hand, as for surface bodies and edge curves. Several names may share one layout, and a kind
// number then tells surface and dimension bodies apart. The readers advance one shared
// MergedReader, so stored order must be kept; a stream that runs out leaves a partly filled
// record, and the failure shows only on the stream.
enum class Body : std::uint8_t {
  DimAssoc, Action, Network, PersSubentMgr, Variable, Dependency, ActionParam, GeomDependency, ValueDependency,
  EdgeParam, PathParam, FaceParam, ArrayActionBody, DimBody, PersSubentManager, ConstraintGroup, ObjectParam,
  DimDependencyBody, VertexParam, ViewRepActionBody, AsmBodyParam, ViewParam, CompoundParam, PointRefParam,
  ArrayParameters, SmartCenterBody, ViewRepHatchManager, SurfaceBody, ViewLabelParam, ArrayModifyActionBody,
  ViewRepHatchParam, OsnapPointRefParam,
};

// The kind is passed on only for DimBody and SurfaceBody rows. It is 0 by default, which is also a
// real kind for the first row of each of those two groups.
struct NamedBody {
  std::string_view name;
  Body body;
  std::uint8_t kind = 0;  // surface or dimension body kind
};

// The surface kinds are matched by number in read_surface_body, so renumbering a row here means
// changing the cases there as well.
constexpr NamedBody kClasses[] = {
    {"DIMASSOC", Body::DimAssoc},
    {"ASSOCACTION", Body::Action},
    {"ASSOCNETWORK", Body::Network},
    {"PERSUBENTMGR", Body::PersSubentMgr},
    {"ASSOCVARIABLE", Body::Variable},
    {"ASSOCDEPENDENCY", Body::Dependency},
    {"ASSOCACTIONPARAM", Body::ActionParam},
    {"ASSOCGEOMDEPENDENCY", Body::GeomDependency},
    {"ASSOCVALUEDEPENDENCY", Body::ValueDependency},
    {"ASSOCEDGEACTIONPARAM", Body::EdgeParam},
    {"ASSOCPATHACTIONPARAM", Body::PathParam},
    {"ASSOCFACEACTIONPARAM", Body::FaceParam},
    {"ASSOCARRAYACTIONBODY", Body::ArrayActionBody},
    {"ASSOCRESTOREENTITYSTATEACTIONBODY", Body::DimBody, 0},
    {"ASSOCMLEADERACTIONBODY", Body::DimBody, 1},
    {"ASSOCALIGNEDDIMACTIONBODY", Body::DimBody, 2},
    {"ASSOC3POINTANGULARDIMACTIONBODY", Body::DimBody, 3},
    {"ASSOCORDINATEDIMACTIONBODY", Body::DimBody, 4},
    {"ASSOCROTATEDDIMACTIONBODY", Body::DimBody, 5},
    {"ASSOCPERSSUBENTMANAGER", Body::PersSubentManager},
    {"ASSOC2DCONSTRAINTGROUP", Body::ConstraintGroup},
    {"ASSOCOBJECTACTIONPARAM", Body::ObjectParam},
    {"ASSOCDIMDEPENDENCYBODY", Body::DimDependencyBody},
    {"ASSOCVERTEXACTIONPARAM", Body::VertexParam},
    {"ASSOCVIEWREPACTIONBODY", Body::ViewRepActionBody},
    {"ASSOCASMBODYACTIONPARAM", Body::AsmBodyParam},
    {"ASSOCVIEWREPACTIONPARAM", Body::ViewParam},
    {"ASSOCVIEWSYMBOLACTIONPARAM", Body::ViewParam},
    {"ASSOCVIEWBORDERACTIONPARAM", Body::ViewParam},
    {"ASSOCVIEWSTYLEACTIONPARAM", Body::ViewParam},
    {"ASSOCCOMPOUNDACTIONPARAM", Body::CompoundParam},
    {"ASSOCPOINTREFACTIONPARAM", Body::PointRefParam},
    {"ASSOCARRAYPATHPARAMETERS", Body::ArrayParameters},
    {"ASSOCARRAYPOLARPARAMETERS", Body::ArrayParameters},
    {"ASSOCARRAYRECTANGULARPARAMETERS", Body::ArrayParameters},
    {"ASSOCARRAYMODIFYPARAMETERS", Body::ArrayParameters},
    {"ACDBCENTERMARKACTIONBODY", Body::SmartCenterBody},
    {"ACDBCENTERLINEACTIONBODY", Body::SmartCenterBody},
    {"ASSOCVIEWREPHATCHMANAGER", Body::ViewRepHatchManager},
    {"ASSOCPLANESURFACEACTIONBODY", Body::SurfaceBody, 0},
    {"ASSOCEXTENDSURFACEACTIONBODY", Body::SurfaceBody, 1},
    {"ASSOCEXTRUDEDSURFACEACTIONBODY", Body::SurfaceBody, 2},
    {"ASSOCLOFTEDSURFACEACTIONBODY", Body::SurfaceBody, 3},
    {"ASSOCNETWORKSURFACEACTIONBODY", Body::SurfaceBody, 4},
    {"ASSOCOFFSETSURFACEACTIONBODY", Body::SurfaceBody, 5},
    {"ASSOCREVOLVEDSURFACEACTIONBODY", Body::SurfaceBody, 6},
    {"ASSOCTRIMSURFACEACTIONBODY", Body::SurfaceBody, 7},
    {"ASSOCBLENDSURFACEACTIONBODY", Body::SurfaceBody, 8},
    {"ASSOCPATCHSURFACEACTIONBODY", Body::SurfaceBody, 9},
    {"ASSOCFILLETSURFACEACTIONBODY", Body::SurfaceBody, 10},
    {"ASSOCSWEPTSURFACEACTIONBODY", Body::SurfaceBody, 11},
    {"ASSOCEDGECHAMFERACTIONBODY", Body::SurfaceBody, 12},
    {"ASSOCEDGEFILLETACTIONBODY", Body::SurfaceBody, 13},
    {"ASSOCVIEWLABELACTIONPARAM", Body::ViewLabelParam},
    {"ASSOCARRAYMODIFYACTIONBODY", Body::ArrayModifyActionBody},
    {"ASSOCVIEWREPHATCHACTIONPARAM", Body::ViewRepHatchParam},
    {"ASSOCOSNAPPOINTREFACTIONPARAM", Body::OsnapPointRefParam},
};

// Compares whole names, case included, so the caller must pass the canonical form. The result
// points into the constant table and stays valid; it is null for a name that has no row.
const NamedBody* find_assoc_class(std::string_view canonical) {
  for (const NamedBody& entry : kClasses) {
    if (entry.name == canonical) return &entry;
  }
  return nullptr;
}

// A record read through its field description.
template <class T, class Visit>
T read_fields(MergedReader& r, DwgVersion version, Visit visit) {
  AssocFieldReader s(r, version);
  T out{};
  visit(s, out);
  return out;
}

// Whether the record's text stream could still supply a text.
bool text_available(MergedReader& r) {
  // The null test has to come first, as the other tests use the stream. read_geom_dependency
  // chooses between its two id layouts by this answer.
  const BitReader* text = r.text();
  return text != nullptr && !text->failed() && text->text_cursor() >= 0 && text->text_cursor() < text->text_end();
}

// ----- dependencies, ids and managers ------------------------------------------

// A BL from the main data when its code and value both fit before the main
// data ends (where the texts start); otherwise none and nothing read. Not
// BitReader::try_read_bit_long, which gives 0 once its code is read: an id
// index that does not fit must stay absent, so the edge id keeps only the
// indices that fit.
std::optional<std::int32_t> try_bit_long(MergedReader& r) {
  if (r.any_failed()) return std::nullopt;
  BitReader& main = r.main();
  const std::uint64_t remaining = r.main_bits_remaining();
  if (remaining < 2) return std::nullopt;
  // The code and its value are taken together or not at all: peek at the code
  // and leave both unread when its value does not fit.
  const std::int64_t start = main.bit_position();
  const std::uint8_t code = main.read_2bits();
  // Puts the position back before the code, both for a refusal and for read_bit_long, which reads
  // the code again.
  main.seek_bits(start);
  // Code 0 is followed by 32 bits, code 1 by 8, and the others by none. With 9 bits left, code 1
  // does not fit, since 7 bits remain after the code, but code 2 does.
  const std::uint64_t value_bits = code == 0 ? 32 : code == 1 ? 8 : 0;
  // The subtraction cannot wrap, because fewer than two remaining bits have already returned.
  if (remaining - 2 < value_bits) return std::nullopt;
  return main.read_bit_long();
}

// The integers an id of the class stores before its last flag, those that fit.
void read_trailing_id_values(PersSubentId& id, MergedReader& r) {
  // The number of values depends on the class name, so an id without one has none to read.
  if (!id.class_name) return;
  const std::uint32_t count = pers_subent_id_trailing_values(*id.class_name);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::optional<std::int32_t> value = try_bit_long(r);
    // The first value that does not fit ends the list; the ones already added stay.
    if (!value) return;
    id.indices.push_back(*value);
  }
}

// The sub-entity id comes in two forms, a numeric one with a flag and a kind number, or one that
// starts with a class name as text. Either form goes on with the trailing values of its class and
// one last flag.
AssocGeomDependency read_geom_dependency(MergedReader& r, DwgVersion version) {
  AssocGeomDependency out;
  out.dependency = read_assoc_dependency_data(r);
  out.geometry_version = static_cast<std::uint16_t>(r.read_bit_short());
  out.geometry_flag = read_flag(r);
  PersSubentId& id = out.subent;
  // The numeric form is taken only from AC1027 on, when no text can be had and more than 11 main
  // bits remain; otherwise the id is read by name.
  if (from_ac1027(version) && !text_available(r) && r.main_bits_remaining() > 11) {
    id.compact = read_flag(r);
    const std::optional<std::int32_t> kind = try_bit_long(r);
    constexpr std::string_view kNames[] = {"AcDbAssocSingleEdgePersSubentId", "AcDbAssocEdgePersSubentId",
                                           "AcDbAssocAsmBasedEntityPersSubentId"};
    // With another kind, or none that fits, the class name stays unset, and
    // read_trailing_id_values then reads nothing.
    if (kind && (*kind == 1 || *kind == 3 || *kind == 5)) {
      id.kind = static_cast<std::uint32_t>(*kind);
      // Integer division turns the odd kinds into table positions: 1 gives 0, 3 gives 1 and 5
      // gives 2.
      id.class_name = std::string(kNames[*kind / 2]);
      const PersSubentKind parsed = parse_pers_subent_id_kind(*id.class_name);
      if (parsed.edge_based) {
        for (std::uint32_t i = 0; i < parsed.extra_values; ++i) {
          const std::optional<std::int32_t> index = try_bit_long(r);
          // An index that does not fit ends the list without consuming bits, so the reads below
          // start at the same position.
          if (!index) break;
          id.indices.push_back(*index);
        }
      }
    }
    // These values go into the same list, after the edge indices read above.
    read_trailing_id_values(id, r);
    // With no main bit left the flag is false and nothing is read, which keeps a short record from
    // failing the stream here.
    id.last_flag = r.main_bits_remaining() > 0 && read_flag(r);
  } else {
    // The name comes from the text stream if the record has one, and from the main data otherwise.
    BitReader& source = r.text() != nullptr ? *r.text() : r.main();
    id.class_name = source.try_read_variable_text();
    if (id.class_name) id.kind = pers_subent_id_kind_name(*id.class_name);
    read_trailing_id_values(id, r);
    // The name is not read from the main data when a text stream exists, so the health of all
    // streams is tested as well as the bits left.
    id.last_flag = !r.any_failed() && r.main_bits_remaining() > 0 && read_flag(r);
  }
  return out;
}

// The flag after the described fields is a continuation mark: read_dim_assoc reads another
// reference for the same point while it is set.
OsnapPointRef read_point_ref(MergedReader& r) {
  AssocFieldReader s(r, DwgVersion::Unknown);
  OsnapPointRef ref;
  assoc_fields::visit_dim_assoc_point_ref(s, ref);
  ref.has_last = read_flag(r);
  return ref;
}

DimAssocData read_dim_assoc(MergedReader& r) {
  constexpr int kMaxReferences = 6;
  DimAssocData out;
  out.mask = r.read_bit_long();
  out.trans_space = read_flag(r);
  out.rotated_type = r.read_raw_char();
  out.dimension = r.read_handle_reference();
  int total = 0;
  for (int point = 0; point < 4; ++point) {
    // Each of the low four mask bits stands for one point. A mask of 5 reads references for points
    // 0 and 2 and leaves the lists of 1 and 3 empty.
    if ((out.mask & (1 << point)) == 0) continue;
    bool more = true;
    // The limit of six is shared by all four points and bounds a chain whose flag never clears. If
    // point 0 uses all six, later points in the mask read nothing.
    while (more && total < kMaxReferences) {
      out.points[static_cast<std::size_t>(point)].push_back(read_point_ref(r));
      more = out.points[static_cast<std::size_t>(point)].back().has_last;
      ++total;
    }
  }
  return out;
}

// ----- networks, variables and action bodies -----------------------------------

AssocSurfaceActionBody read_surface_body(MergedReader& r, DwgVersion version, std::uint8_t kind) {
  AssocSurfaceActionBody out;
  out.kind = kind;
  out.version = r.read_bit_long();
  out.params = read_param_based_body_data(r, version);
  // The middle part is optional and is taken as present while at least 8 main bits remain.
  // middle_present records the choice, since the defaults alone could not show it.
  if (!r.any_failed() && r.main_bits_remaining() >= 8) {
    out.middle_present = true;
    out.middle_first = r.read_bit_long();
    out.middle_handle = r.read_handle_reference();
    out.middle_flag1 = read_flag(r);
    out.middle_second = r.read_bit_long();
    out.middle_flag2 = read_flag(r);
    out.middle_short = r.read_bit_short();
    out.middle_third = r.read_bit_long();
  }
  // These kinds have neither the integer nor a tail, so both keep their defaults.
  if (kind == 4 || kind == 9 || kind == 12 || kind == 13) return out;
  // The integer is tied to the middle part, but the tail below is read for its kinds either way.
  if (out.middle_present) out.tail_integer = r.read_bit_long();
  AssocSurfaceTail& tail = out.tail;
  switch (kind) {
    case 1: tail.byte = r.read_raw_char(); break;
    case 5:
    // Revolved bodies end with a flag too, as the sample drawings store them.
    case 6: tail.flags[0] = read_flag(r); break;
    case 7:
      tail.flags[0] = read_flag(r);
      tail.flags[1] = read_flag(r);
      tail.real = r.read_bit_double();
      break;
    // The shorts lie among the flags: three flags, a short, two flags, a short. Grouping the reads
    // by type would misplace the values.
    case 8:
      tail.flags[0] = read_flag(r);
      tail.flags[1] = read_flag(r);
      tail.flags[2] = read_flag(r);
      tail.shorts[0] = r.read_bit_short();
      tail.flags[3] = read_flag(r);
      tail.flags[4] = read_flag(r);
      tail.shorts[1] = r.read_bit_short();
      break;
    case 10: {
      tail.shorts[0] = r.read_bit_short();
      const auto first = r.read_2rd();
      const auto second = r.read_2rd();
      tail.reals = {first[0], first[1], second[0], second[1]};
      break;
    }
    // Kinds 0, 2, 3 and 11 have no tail fields.
    default: break;
  }
  return out;
}

// ----- action parameters --------------------------------------------------------

void read_edge_geometry(MergedReader& r, std::int32_t type_code, std::vector<AssocCurveValue>& values, int depth,
                        std::uint32_t& dropped);

// Reads through a composite curve nested past the depth kept, so the fields
// after it come from their place. The open composites wait on an explicit
// list: each costs at least four bits, so the record bounds it.
void skip_nested_composite(MergedReader& r) {
  // Each entry is the number of children still to read in one open composite, the innermost last.
  // A composite of two whose first child is a composite of one leaf goes from [2] to [1, 1], [1,
  // 0], [1] and [0], and is then popped.
  std::vector<std::int32_t> pending{r.checked_array_count(r.read_bit_long())};
  std::vector<AssocCurveValue> scratch;
  std::uint32_t unused = 0;
  while (!pending.empty() && !r.any_failed()) {
    if (pending.back() == 0) {
      pending.pop_back();
      continue;
    }
    // The child is counted off before it is read, because pushing a nested composite makes back()
    // mean the new one.
    --pending.back();
    const std::int32_t type = r.read_bit_long();
    if (type == 47) {
      pending.push_back(r.checked_array_count(r.read_bit_long()));
    } else {
      // Values are only read past, so the list is emptied for each leaf and holds one curve at
      // most.
      scratch.clear();
      // The type is not 47 here, so this call cannot recurse or lead back into this function.
      read_edge_geometry(r, type, scratch, 0, unused);
    }
  }
}

// Appends the geometry of one curve to a flat list in stream order. The type code of the outermost
// curve is not in the list, as the caller keeps it; a composite adds the code of each child ahead
// of its values. An unknown type reads nothing and adds nothing.
void read_edge_geometry(MergedReader& r, std::int32_t type_code, std::vector<AssocCurveValue>& values, int depth,
                        std::uint32_t& dropped) {
  const auto points = [&](int n) {
    for (int i = 0; i < n; ++i) values.emplace_back(read_vector(r));
  };
  const auto reals = [&](int n) {
    for (int i = 0; i < n; ++i) values.emplace_back(r.read_bit_double());
  };
  switch (type_code) {
    case 11:
    case 17:
      // Centre, normal and reference axis; then radius, start and end angle
      // of an arc, or both radii and the two angles of an elliptic arc: three
      // and four reals, as the sample drawings store them.
      points(3);
      reals(type_code == 11 ? 3 : 4);
      break;
    case 19:
    case 23: points(2); break;
    case 42: {
      values.emplace_back(read_flag(r));
      values.emplace_back(read_flag(r));
      values.emplace_back(r.read_bit_long());
      values.emplace_back(r.read_bit_double());
      // Each group has a count and two more longs ahead of its items. The first two groups hold
      // reals and the third holds vectors.
      for (int group = 0; group < 3; ++group) {
        const std::int32_t raw = r.read_bit_long();
        // The list keeps the count as stored while the loop runs on the checked one, so after a
        // failed stream fewer items may follow than the count says.
        values.emplace_back(raw);
        values.emplace_back(r.read_bit_long());
        values.emplace_back(r.read_bit_long());
        const std::int32_t count = r.checked_array_count(raw);
        // The count passes its check with one record bit per value, but a
        // value takes 32 bytes here: once a stream has run out no further
        // value is made, so a hostile count costs no more than the data read.
        for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
          if (group < 2) {
            values.emplace_back(r.read_bit_double());
          } else {
            values.emplace_back(read_vector(r));
          }
        }
      }
      break;
    }
    case 47: {
      // The outermost curve has depth 0, so eight nested levels are kept and a composite at depth
      // 8 is skipped. The enclosing call has already added its type code 47, with no count or
      // children after it. Composites inside the skipped one do not add to the dropped count.
      if (depth > 7) {
        ++dropped;
        skip_nested_composite(r);
        break;
      }
      const std::int32_t raw = r.read_bit_long();
      values.emplace_back(raw);
      const std::int32_t count = r.checked_array_count(raw);
      for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
        const std::int32_t type = r.read_bit_long();
        values.emplace_back(type);
        read_edge_geometry(r, type, values, depth + 1, dropped);
      }
      break;
    }
    default: break;
  }
}

// A composite, type 47, gives 0 just as an unknown code does, so the type code is needed to tell
// them apart. Type 27 has a kind although read_edge_geometry reads no values for it.
std::uint8_t curve_kind(std::int32_t type_code) {
  switch (type_code) {
    case 11: return 1;
    case 17: return 2;
    case 19: return 3;
    case 23: return 4;
    case 42: return 5;
    case 27: return 6;
    default: return 0;
  }
}

// The type code stored ahead of the geometry decides how much is read. The curve kind is only
// derived from it and does not steer the reading.
AssocEdgeActionParam read_edge_param(MergedReader& r, DwgVersion version) {
  AssocEdgeActionParam out;
  out.param = read_assoc_single_dependency_param(r, version);
  out.edge = r.read_handle_reference();
  out.edge_flag = read_flag(r);
  out.type_code = r.read_bit_long();
  out.curve_kind = curve_kind(out.type_code);
  read_edge_geometry(r, out.type_code, out.curve, 0, out.dropped_nested_curves);
  return out;
}

// PERSUBENTMGR: five BL, then BL values to the end of the main data.
PersSubentManagerData read_pers_subent_manager_record(MergedReader& r) {
  AssocFieldReader s(r, DwgVersion::Unknown);
  PersSubentManagerData out;
  assoc_fields::visit_pers_subent_mgr(s, out);
  return out;
}

AssocArrayActionBody read_assoc_array_action_body(MergedReader& r, DwgVersion version) {
  AssocFieldReader s(r, version);
  AssocArrayActionBody out;
  assoc_fields::visit_array_action_body(s, out);
  return out;
}

// The array parameters of the path, polar, rectangular and modify arrays;
// nothing in them depends on the release.
AssocArrayCommonParameters read_assoc_array_parameters(MergedReader& r) {
  AssocFieldReader s(r, DwgVersion::Unknown);
  AssocArrayCommonParameters out;
  assoc_fields::visit_array_parameters(s, out);
  return out;
}

// The dimension-style action bodies; the kind comes from the class name. The
// release test is by version, not by class: the sample drawings keep the
// parameter-based part through AC1024 and a version handle in every release.
AssocAnnotationBody read_assoc_dim_action_body(MergedReader& r, DwgVersion version, std::uint8_t kind) {
  AssocFieldReader s(r, version);
  AssocAnnotationBody out;
  // Set before the description runs, so the visit already finds the kind in the record.
  out.kind = kind;
  assoc_fields::visit_dim_action_body(s, out);
  return out;
}

// Picks the reader by the entry's Body, and the record type assigned to value depends on the case.
// The switch has no default, so a new Body without a case would return a record whose value is as
// constructed.
AssocRecord read_body(const NamedBody& entry, MergedReader& r, DwgVersionClass c, DwgVersion v) {
  using namespace assoc_fields;
  AssocRecord out;
  auto& value = out.value;
  // Runs one visit on a new field reader that carries the release. The stream is captured by
  // reference, so the caller's position moves on with it.
  const auto read = [&r, v]<class T>(T&& visit) {
    AssocFieldReader s(r, v);
    return visit(s);
  };
  switch (entry.body) {
    case Body::DimAssoc: value = read_dim_assoc(r); break;
    case Body::Action: value = read_assoc_action_data(r); break;
    case Body::Network:
      value = read([](AssocFieldReader& s) { AssocNetwork b; visit_network(s, b); return b; });
      break;
    case Body::PersSubentMgr: value = read_pers_subent_manager_record(r); break;
    case Body::Variable:
      value = read([](AssocFieldReader& s) { AssocVariable b; visit_variable(s, b); return b; });
      break;
    case Body::Dependency: value = read_assoc_dependency_data(r); break;
    // Plain, compound and point reference parameters share one data type, so each is wrapped in a
    // type that tells which class it came from.
    case Body::ActionParam: value = AssocActionParam{read_assoc_action_param(r, v)}; break;
    case Body::GeomDependency: value = read_geom_dependency(r, v); break;
    case Body::ValueDependency:
      value = read([](AssocFieldReader& s) { AssocValueDependency b; visit_value_dependency(s, b); return b; });
      break;
    case Body::EdgeParam: value = read_edge_param(r, v); break;
    case Body::PathParam:
      value = read([](AssocFieldReader& s) { AssocPathActionParam b; visit_path_param(s, b); return b; });
      break;
    case Body::FaceParam:
      value = read([](AssocFieldReader& s) { AssocFaceActionParam b; visit_face_param(s, b); return b; });
      break;
    case Body::ArrayActionBody: value = read_assoc_array_action_body(r, v); break;
    case Body::DimBody: value = read_assoc_dim_action_body(r, v, entry.kind); break;
    case Body::PersSubentManager:
      value = read([](AssocFieldReader& s) {
        AssocPersSubentManager b;
        visit_assoc_pers_subent_manager(s, b);
        return b;
      });
      break;
    case Body::ConstraintGroup: value = read_constraint_group(r, v); break;
    case Body::ObjectParam: value = AssocObjectActionParam{read_assoc_single_dependency_param(r, v)}; break;
    case Body::DimDependencyBody:
      value = read([](AssocFieldReader& s) { AssocDimDependencyBody b; visit_dim_dependency_body(s, b); return b; });
      break;
    case Body::VertexParam:
      value = read([](AssocFieldReader& s) { AssocVertexActionParam b; visit_vertex_param(s, b); return b; });
      break;
    case Body::ViewRepActionBody:
      value = read([](AssocFieldReader& s) { AssocViewRepActionBody b; visit_view_rep_action_body(s, b); return b; });
      break;
    case Body::AsmBodyParam: {
      AssocAsmBodyActionParam param;
      param.param = read_assoc_single_dependency_param(r, v);
      // The geometry is read before the handle because its version decides whether a handle
      // follows. This is the one case that needs the version class.
      param.modeler = DwgObjectReader::read_modeler_geometry(r, c, v, false);
      if (param.modeler.version >= 2) param.body = r.read_handle_reference();
      value = std::move(param);
      break;
    }
    case Body::ViewParam:
      value = read([](AssocFieldReader& s) { AssocViewActionParam b; visit_view_param(s, b); return b; });
      break;
    case Body::CompoundParam: value = AssocCompoundActionParam{read_assoc_compound_param(r, v, false)}; break;
    // Same reader as the compound parameter, but with the dependency part switched on.
    case Body::PointRefParam: value = AssocPointRefActionParam{read_assoc_compound_param(r, v, true)}; break;
    case Body::ArrayParameters: value = read_assoc_array_parameters(r); break;
    case Body::SmartCenterBody:
      value = read([](AssocFieldReader& s) { AssocSmartCenterActionBody b; visit_smart_center_body(s, b); return b; });
      break;
    case Body::ViewRepHatchManager:
      value = read([](AssocFieldReader& s) {
        AssocViewRepHatchManager b;
        visit_view_rep_hatch_manager(s, b);
        return b;
      });
      break;
    case Body::SurfaceBody: value = read_surface_body(r, v, entry.kind); break;
    case Body::ViewLabelParam:
      value = read([](AssocFieldReader& s) { AssocViewLabelActionParam b; visit_view_label_param(s, b); return b; });
      break;
    case Body::ArrayModifyActionBody:
      value = read([](AssocFieldReader& s) {
        AssocArrayModifyActionBody b;
        visit_array_modify_action_body(s, b);
        return b;
      });
      break;
    case Body::ViewRepHatchParam:
      value = read([](AssocFieldReader& s) {
        AssocViewRepHatchActionParam b;
        visit_view_rep_hatch_param(s, b);
        return b;
      });
      break;
    case Body::OsnapPointRefParam:
      value = read([](AssocFieldReader& s) {
        AssocOsnapPointRefActionParam b;
        visit_osnap_point_ref_param(s, b);
        return b;
      });
      break;
  }
  return out;
}

}  // namespace

void DwgObjectReader::read_assoc_object(std::optional<AssocRecord>& out, MergedReader& r, std::string_view class_name,
                                        DwgVersionClass version_class, DwgVersion version) {
  // Emptied first, so a name that is turned away leaves no record from an earlier object, and the
  // stream is not touched.
  out.reset();
  const std::string canonical = canonical_class_name(class_name);
  // The limits are the lengths of the shortest and longest names in kClasses, DIMASSOC with 8 and
  // ASSOCRESTOREENTITYSTATEACTIONBODY with 33. A row outside them would never be found unless they
  // are widened.
  if (canonical.size() < 8 || canonical.size() > 33) return;
  const NamedBody* entry = find_assoc_class(canonical);
  if (entry == nullptr) return;
  // The record is set even when the stream ran out part way, so a filled result does not show that
  // the read was complete.
  out = read_body(*entry, r, version_class, version);
}

}  // namespace kestrand
