// The records of associative-framework objects: networks, actions and their
// bodies, dependencies, action parameters, variables, persistent sub-entity
// managers and dimension associations. The type code comes from the stored
// class name; most bodies are written from the field descriptions the DWG
// reader reads them with, the rest by hand in the reader's order.
#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include "io/dwg/dwg_stream_writers/object_writer/assoc_field_writer.h"
#include "io/dwg/dwg_stream_writers/object_writer/modeler_writer.h"
#include "io/dwg/pers_subent_ids.h"

namespace kestrand {

namespace {

using namespace assoc_fields;

// The class of the stored name, else of "ACDB" and its canonical name.
std::int16_t assoc_type_code(const CadDocument& document, const std::string& name) {
  if (const DxfClass* found = find_class(document.classes, name)) return found->class_number;
  if (const DxfClass* found = find_class(document.classes, "ACDB" + canonical_class_name(name))) {
    return found->class_number;
  }
  return 500;
}

// From AC1027 the sub-entity id is compact: a flag, its kind number and, for
// edge ids, their three index values; before it the id's class name. Either
// form then holds the integers of the ASM-based and simple ids.
void write_pers_subent_id(AssocFieldWriter& s, const PersSubentId& id) {
  const std::string name = pers_subent_id_class_name(id);
  if (!from_ac1027(s.version())) {
    s.t(name);
    for (std::uint32_t i = 0; i < pers_subent_id_trailing_values(name); ++i) {
      s.bl(i < id.indices.size() ? id.indices[i] : 0);
    }
  } else {
    constexpr std::pair<std::string_view, std::int32_t> kKinds[] = {
        {"AcDbAssocSingleEdgePersSubentId", 1}, {"AcDbAssocEdgePersSubentId", 3},
        {"AcDbAssocAsmBasedEntityPersSubentId", 5}};
    std::int32_t kind = static_cast<std::int32_t>(id.kind.value_or(0));
    if (id.class_name) {
      for (const auto& [known, number] : kKinds) {
        if (*id.class_name == known) kind = number;
      }
    }
    s.b(id.compact);
    s.bl(kind);
    std::string_view kind_name;
    for (const auto& [known, number] : kKinds) {
      if (number == kind) kind_name = known;
    }
    const PersSubentKind parsed = parse_pers_subent_id_kind(kind_name);
    const std::size_t edge_values = parsed.edge_based ? parsed.extra_values : 0;
    const std::size_t values = edge_values + pers_subent_id_trailing_values(kind_name);
    for (std::size_t i = 0; i < values; ++i) s.bl(i < id.indices.size() ? id.indices[i] : 0);
  }
  s.b(id.last_flag);
}

void write_geom_dependency(AssocFieldWriter& s, const AssocGeomDependency& dependency) {
  visit_dependency_data(s, dependency.dependency);
  s.bs(dependency.geometry_version);
  s.b(dependency.geometry_flag);
  write_pers_subent_id(s, dependency.subent);
}

// The reader takes at most six references for the whole record; a point
// whose bit is set but which holds none is one empty reference.
void write_dim_assoc(AssocFieldWriter& s, const DimAssocData& record) {
  constexpr int kMaxReferences = 6;
  s.bl(record.mask);
  s.b(record.trans_space);
  s.rc(record.rotated_type);
  s.h(4, record.dimension);
  int total = 0;
  const OsnapPointRef empty;
  for (std::size_t point = 0; point < 4; ++point) {
    if ((record.mask & (1 << point)) == 0 || total >= kMaxReferences) continue;
    const std::vector<OsnapPointRef>& refs = record.points[point];
    const std::size_t n = std::max<std::size_t>(
        1, std::min<std::size_t>(refs.size(), static_cast<std::size_t>(kMaxReferences - total)));
    for (std::size_t i = 0; i < n; ++i) {
      visit_dim_assoc_point_ref(s, refs.empty() ? empty : refs[i]);
      s.b(i + 1 < n);
    }
    total += static_cast<int>(n);
  }
}

// The middle block is always written, so the reader always finds it.
void write_surface_body(AssocFieldWriter& s, const AssocSurfaceActionBody& body) {
  s.bl(body.version);
  visit_param_based_body(s, body.params);
  s.bl(body.middle_first);
  s.h(5, body.middle_handle);
  s.b(body.middle_flag1);
  s.bl(body.middle_second);
  s.b(body.middle_flag2);
  s.bs(body.middle_short);
  s.bl(body.middle_third);
  const std::uint8_t kind = body.kind;
  if (kind == 4 || kind == 9 || kind == 12 || kind == 13) return;
  s.bl(body.tail_integer);
  const AssocSurfaceTail& tail = body.tail;
  switch (kind) {
    case 1: s.rc(tail.byte); break;
    case 5:
    case 6: s.b(tail.flags[0]); break;
    case 7:
      s.b(tail.flags[0]);
      s.b(tail.flags[1]);
      s.bd(tail.real);
      break;
    case 8:
      s.b(tail.flags[0]);
      s.b(tail.flags[1]);
      s.b(tail.flags[2]);
      s.bs(tail.shorts[0]);
      s.b(tail.flags[3]);
      s.b(tail.flags[4]);
      s.bs(tail.shorts[1]);
      break;
    case 10:
      s.bs(tail.shorts[0]);
      s.rd2({tail.reals[0], tail.reals[1]});
      s.rd2({tail.reals[2], tail.reals[3]});
      break;
    default: break;
  }
}

// The curve values go out flat, each as its own kind, with no count.
void write_edge_param(AssocFieldWriter& s, const AssocEdgeActionParam& param) {
  visit_single_dependency_param(s, param.param);
  s.h(3, param.edge);
  s.b(param.edge_flag);
  s.bl(param.type_code);
  for (const AssocCurveValue& value : param.curve) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>) {
            s.b(v);
          } else if constexpr (std::is_same_v<T, std::int32_t>) {
            s.bl(v);
          } else if constexpr (std::is_same_v<T, double>) {
            s.bd(v);
          } else {
            s.p3(v);
          }
        },
        value);
  }
}

// The body in the form of a 3DSOLID record with no wires; the reader takes
// the body handle after SAB data only, so it follows such data alone.
void write_asm_body_param(DwgObjectWriter& writer, AssocFieldWriter& s, const AssocAsmBodyActionParam& param) {
  visit_single_dependency_param(s, param.param);
  const std::uint16_t form =
      write_modeler_geometry(writer, param.modeler.point, acis_data_of(param.modeler), {}, {}, false);
  if (form >= 2) s.h(4, param.body);
}

void write_assoc_body(DwgObjectWriter& writer, const AssocRecord& record) {
  AssocFieldWriter s(writer);
  std::visit(
      [&](const auto& body) {
        using T = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<T, AssocDependencyData>) {
          visit_dependency_data(s, body);
        } else if constexpr (std::is_same_v<T, AssocValueDependency>) {
          visit_value_dependency(s, body);
        } else if constexpr (std::is_same_v<T, AssocGeomDependency>) {
          write_geom_dependency(s, body);
        } else if constexpr (std::is_same_v<T, AssocSurfaceActionBody>) {
          write_surface_body(s, body);
        } else if constexpr (std::is_same_v<T, AssocActionData>) {
          visit_action_data(s, body);
        } else if constexpr (std::is_same_v<T, AssocNetwork>) {
          visit_network(s, body);
        } else if constexpr (std::is_same_v<T, AssocAnnotationBody>) {
          visit_dim_action_body(s, body);
        } else if constexpr (std::is_same_v<T, AssocPersSubentManager>) {
          visit_assoc_pers_subent_manager(s, body);
        } else if constexpr (std::is_same_v<T, AssocEdgeActionParam>) {
          write_edge_param(s, body);
        } else if constexpr (std::is_same_v<T, ConstraintGroup>) {
          write_constraint_group_body(writer, body);
        } else if constexpr (std::is_same_v<T, AssocVariable>) {
          visit_variable(s, body);
        } else if constexpr (std::is_same_v<T, AssocActionParam>) {
          visit_action_param(s, body.param);
        } else if constexpr (std::is_same_v<T, AssocCompoundActionParam>) {
          visit_compound_param(s, body.param, false);
        } else if constexpr (std::is_same_v<T, AssocOsnapPointRefActionParam>) {
          visit_osnap_point_ref_param(s, body);
        } else if constexpr (std::is_same_v<T, AssocPointRefActionParam>) {
          visit_compound_param(s, body.param, true);
        } else if constexpr (std::is_same_v<T, AssocObjectActionParam>) {
          visit_single_dependency_param(s, body.param);
        } else if constexpr (std::is_same_v<T, AssocPathActionParam>) {
          visit_path_param(s, body);
        } else if constexpr (std::is_same_v<T, AssocDimDependencyBody>) {
          visit_dim_dependency_body(s, body);
        } else if constexpr (std::is_same_v<T, AssocAsmBodyActionParam>) {
          write_asm_body_param(writer, s, body);
        } else if constexpr (std::is_same_v<T, AssocFaceActionParam>) {
          visit_face_param(s, body);
        } else if constexpr (std::is_same_v<T, AssocVertexActionParam>) {
          visit_vertex_param(s, body);
        } else if constexpr (std::is_same_v<T, AssocArrayCommonParameters>) {
          visit_array_parameters(s, body);
        } else if constexpr (std::is_same_v<T, AssocArrayActionBody>) {
          visit_array_action_body(s, body);
        } else if constexpr (std::is_same_v<T, AssocArrayModifyActionBody>) {
          visit_array_modify_action_body(s, body);
        } else if constexpr (std::is_same_v<T, DimAssocData>) {
          write_dim_assoc(s, body);
        } else if constexpr (std::is_same_v<T, PersSubentManagerData>) {
          visit_pers_subent_mgr(s, body);
        } else if constexpr (std::is_same_v<T, AssocViewRepActionBody>) {
          visit_view_rep_action_body(s, body);
        } else if constexpr (std::is_same_v<T, AssocViewActionParam>) {
          visit_view_param(s, body);
        } else if constexpr (std::is_same_v<T, AssocViewRepHatchManager>) {
          visit_view_rep_hatch_manager(s, body);
        } else if constexpr (std::is_same_v<T, AssocViewRepHatchActionParam>) {
          visit_view_rep_hatch_param(s, body);
        } else if constexpr (std::is_same_v<T, AssocViewLabelActionParam>) {
          visit_view_label_param(s, body);
        } else if constexpr (std::is_same_v<T, AssocSmartCenterActionBody>) {
          visit_smart_center_body(s, body);
        }
      },
      record.value);
}

}  // namespace

void write_assoc_typed_value(DwgObjectWriter& writer, const AssocTypedValue& value) {
  // The class each member of the value is read as, and the code written for
  // it when the stored code selects another.
  constexpr ValueClass kClasses[] = {ValueClass::None,  ValueClass::Real, ValueClass::Long,  ValueClass::Short,
                                     ValueClass::Byte,  ValueClass::Text, ValueClass::Handle};
  constexpr std::int16_t kDefaultCodes[] = {0, 40, 90, 70, 280, 1, 330};
  const std::size_t member = value.value.index();
  const ValueClass stored = assoc_value_class(value.group_code);
  const bool keeps_code = stored == kClasses[member] || (member == 0 && stored == ValueClass::KeepCode);
  BitWriter& m = writer.main();
  m.write_bit_short(keeps_code ? value.group_code : kDefaultCodes[member]);
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, double>) {
          m.write_bit_double(v);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          m.write_bit_long(v);
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
          m.write_bit_short(v);
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
          m.write_raw_char(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          writer.text().write_variable_text(v);
        } else if constexpr (std::is_same_v<T, std::uint64_t>) {
          writer.handles().write_handle_reference(5, v);
        }
      },
      value.value);
}

// Every body has a writer. The body of an ASMBODY parameter goes out up to
// AC1024 only: from AC1027 the reader takes the inline modeler data of these
// records in another form than the 3DSOLID one the writer has.
bool assoc_object_is_writable(const DwgObjectWriter& writer, const AssociativeObject& object) {
  if (!object.record || std::holds_alternative<std::monostate>(object.record->value)) return false;
  return !std::holds_alternative<AssocAsmBodyActionParam>(object.record->value) ||
         !version_at_least(writer.version, DwgVersion::AC1027);
}

void write_assoc_object(DwgObjectWriter& writer, const AssociativeObject& object) {
  if (!assoc_object_is_writable(writer, object)) return;
  const ObjectCommonRx& common = object.common;
  // Only the view-representation body names its owner relative to itself.
  const bool relative_owner = std::holds_alternative<AssocViewRepActionBody>(object.record->value);
  write_common_object_data(writer, assoc_type_code(*writer.document, object.name), common.handle, common.owner,
                           common.reactors, common.reactors.size(), common.extension_dictionary.has_value(),
                           common.extension_dictionary, {}, relative_owner);
  write_assoc_body(writer, *object.record);
  finish_object_record(writer, common.handle);
}

}  // namespace kestrand
