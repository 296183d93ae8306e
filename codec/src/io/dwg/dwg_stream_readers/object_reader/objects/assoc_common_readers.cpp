// The base parts of associative-framework bodies: actions, dependencies,
// action parameters (plain, compound, single-dependency), parameter-based
// action bodies, value parameters and typed values.
#include "io/dwg/dwg_stream_readers/object_reader/objects/assoc_field_reader_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/assoc_readers_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand::assoc_reading {

using assoc_fields::assoc_value_class;
using assoc_fields::ValueClass;

// Reads the records that associative bodies share and returns them by value. Handle lists and
// typed values are decoded directly, while the other functions wrap the stream in an
// AssocFieldReader and let an assoc_fields visit function walk the record. The wrapper refers to
// the caller's MergedReader, so each call carries on where the last one stopped and calls must
// follow the stored order.
std::vector<std::uint64_t> read_handle_list(MergedReader& r, std::int32_t count) {
  const std::int32_t n = r.checked_array_count(count);
  std::vector<std::uint64_t> handles;
  handles.reserve(object_reading::handle_list_room(r, n));
  // A stream that fails part way ends the loop, so the list can be shorter than the count.
  for (std::int32_t i = 0; i < n && !r.any_failed(); ++i) handles.push_back(r.read_handle_reference());
  return handles;
}

// The group code comes first and its class picks the type of the value after it.
// AssocFieldReader::typed_value calls this too, so typed values inside field descriptions are read
// the same way.
AssocTypedValue read_assoc_typed_value(MergedReader& r) {
  AssocTypedValue out;
  out.group_code = r.read_bit_short();
  switch (assoc_value_class(out.group_code)) {
    case ValueClass::None:
    // Neither class has a value in the stream; the code is kept and the value stays as
    // constructed.
    case ValueClass::KeepCode: break;
    case ValueClass::Handle: out.value = r.read_handle_reference(); break;
    case ValueClass::Text: out.value = r.read_text(); break;
    case ValueClass::Short: out.value = r.read_bit_short(); break;
    case ValueClass::Long: out.value = r.read_bit_long(); break;
    case ValueClass::Real: out.value = r.read_bit_double(); break;
    case ValueClass::Byte: out.value = r.read_raw_char(); break;
    // The width of the value is not known for such a code, so nothing more is read and the code
    // becomes 0.
    case ValueClass::Unknown: out.group_code = 0; break;
  }
  return out;
}

std::vector<AssocValueParam> read_assoc_value_params(MergedReader& r, std::int32_t count) {
  // No release is passed on: a description that asks for version() here sees Unknown.
  AssocFieldReader s(r, DwgVersion::Unknown);
  std::vector<AssocValueParam> params;
  assoc_fields::value_param_items(s, params, r.checked_array_count(count));
  return params;
}

AssocActionData read_assoc_action_data(MergedReader& r) {
  AssocFieldReader s(r, DwgVersion::Unknown);
  AssocActionData out;
  assoc_fields::visit_action_data(s, out);
  return out;
}

AssocDependencyData read_assoc_dependency_data(MergedReader& r) {
  AssocFieldReader s(r, DwgVersion::Unknown);
  AssocDependencyData out;
  assoc_fields::visit_dependency_data(s, out);
  return out;
}

AssocActionParamData read_assoc_action_param(MergedReader& r, DwgVersion version) {
  AssocFieldReader s(r, version);
  AssocActionParamData out;
  assoc_fields::visit_action_param(s, out);
  return out;
}

AssocActionParamData read_assoc_compound_param(MergedReader& r, DwgVersion version, bool with_dependency) {
  AssocFieldReader s(r, version);
  AssocActionParamData out;
  assoc_fields::visit_compound_param(s, out, with_dependency);
  return out;
}

AssocSingleDependencyParam read_assoc_single_dependency_param(MergedReader& r, DwgVersion version) {
  AssocFieldReader s(r, version);
  AssocSingleDependencyParam out;
  assoc_fields::visit_single_dependency_param(s, out);
  return out;
}

ParamBasedBodyData read_param_based_body_data(MergedReader& r, DwgVersion version) {
  AssocFieldReader s(r, version);
  ParamBasedBodyData out;
  assoc_fields::visit_param_based_body(s, out);
  return out;
}

}  // namespace kestrand::assoc_reading
