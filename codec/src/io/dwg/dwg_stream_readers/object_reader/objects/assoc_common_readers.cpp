// The base parts of associative-framework bodies: actions, dependencies,
// action parameters (plain, compound, single-dependency), parameter-based
// action bodies, value parameters and typed values.
#include "io/dwg/dwg_stream_readers/object_reader/objects/assoc_readers_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand::assoc_reading {

using object_reading::read_flag;

namespace {

bool in(std::int32_t c, std::int32_t low, std::int32_t high) { return c >= low && c <= high; }

enum class ValueClass { None, KeepCode, Handle, Text, Short, Long, Real, Byte, Unknown };

// The value class of a group code; the tests run in this order.
ValueClass classify(std::int16_t code) {
  const std::int32_t c = code;
  if (c == 0) return ValueClass::None;
  if (c < 0 || c == 5 || c == 105 || in(c, 320, 369) || in(c, 390, 399)) return ValueClass::Handle;
  if (in(c, 0, 9) || in(c, 100, 102) || in(c, 300, 309) || in(c, 410, 419) || in(c, 430, 439) ||
      in(c, 470, 479) || c == 999 || in(c, 1000, 1009)) {
    return ValueClass::Text;
  }
  if (c == 1070) return ValueClass::Short;
  if (c == 1071) return ValueClass::Long;
  if (in(c, 10, 37) || in(c, 110, 139) || in(c, 210, 269) || in(c, 1010, 1039) || in(c, 1043, 1069)) {
    return ValueClass::KeepCode;
  }
  if (in(c, 38, 59) || in(c, 140, 149) || in(c, 460, 469) || in(c, 1040, 1042)) return ValueClass::Real;
  if (in(c, 60, 79) || in(c, 170, 179) || in(c, 270, 279) || in(c, 370, 389) || in(c, 400, 409)) {
    return ValueClass::Short;
  }
  if (in(c, 80, 99) || in(c, 420, 429) || in(c, 440, 459)) return ValueClass::Long;
  if (in(c, 280, 289)) return ValueClass::Byte;
  return ValueClass::Unknown;
}

}  // namespace

std::vector<std::uint64_t> read_handle_list(MergedReader& r, std::int32_t count) {
  const std::int32_t n = r.checked_array_count(count);
  std::vector<std::uint64_t> handles;
  handles.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) handles.push_back(r.read_handle_reference());
  return handles;
}

AssocTypedValue read_assoc_typed_value(MergedReader& r) {
  AssocTypedValue out;
  out.group_code = r.read_bit_short();
  switch (classify(out.group_code)) {
    case ValueClass::None:
    case ValueClass::KeepCode: break;
    case ValueClass::Handle: out.value = r.read_handle_reference(); break;
    case ValueClass::Text: out.value = r.read_text(); break;
    case ValueClass::Short: out.value = r.read_bit_short(); break;
    case ValueClass::Long: out.value = r.read_bit_long(); break;
    case ValueClass::Real: out.value = r.read_bit_double(); break;
    case ValueClass::Byte: out.value = r.read_raw_char(); break;
    case ValueClass::Unknown: out.group_code = 0; break;
  }
  return out;
}

std::vector<AssocValueParam> read_assoc_value_params(MergedReader& r, std::int32_t count) {
  const std::int32_t n = r.checked_array_count(count);
  std::vector<AssocValueParam> params;
  params.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n && !r.any_failed(); ++i) {
    AssocValueParam param;
    param.first_integer = r.read_bit_long();
    param.name = r.read_text();
    param.second_integer = r.read_bit_long();
    const std::int32_t values = r.read_checked_count();
    param.values.reserve(static_cast<std::size_t>(values));
    for (std::int32_t k = 0; k < values && !r.any_failed(); ++k) {
      AssocValueInput input;
      input.value = read_assoc_typed_value(r);
      input.input = r.read_handle_reference();
      param.values.push_back(std::move(input));
    }
    param.trailing_handle = r.read_handle_reference();
    params.push_back(std::move(param));
  }
  return params;
}

AssocActionData read_assoc_action_data(MergedReader& r) {
  AssocActionData out;
  out.class_version = r.read_bit_short();
  out.status = r.read_bit_long();
  out.owning_network = r.read_handle_reference();
  out.action_body = r.read_handle_reference();
  out.action_index = r.read_bit_long();
  out.max_dependency_index = r.read_bit_long();
  const std::int32_t count = r.read_checked_count();
  out.dependencies.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    AssocHandleRef ref;
    ref.owned = read_flag(r);
    ref.handle = r.read_handle_reference();
    out.dependencies.push_back(ref);
  }
  if (out.class_version >= 2) {
    r.read_bit_short();
    out.owned_parameters = read_handle_list(r, r.read_bit_long());
    r.read_bit_short();
    out.value_parameters = read_assoc_value_params(r, r.read_bit_long());
  }
  return out;
}

AssocDependencyData read_assoc_dependency_data(MergedReader& r) {
  AssocDependencyData out;
  out.class_version = r.read_bit_short();
  out.status = r.read_bit_long();
  for (bool& flag : out.flags) flag = read_flag(r);
  out.order = r.read_bit_long();
  out.depended_on = r.read_handle_reference();
  if (read_flag(r)) out.name = r.read_text();
  for (std::uint64_t& handle : out.handles) handle = r.read_handle_reference();
  out.last = r.read_bit_long();
  return out;
}

AssocActionParamData read_assoc_action_param(MergedReader& r, DwgVersion version) {
  AssocActionParamData out;
  out.class_version = r.read_bit_short();
  if (from_ac1027(version)) out.extra_integer = r.read_bit_long();
  out.name = r.read_text();
  return out;
}

AssocActionParamData read_assoc_compound_param(MergedReader& r, DwgVersion version, bool with_dependency) {
  AssocActionParamData out = read_assoc_action_param(r, version);
  out.compound_version = r.read_bit_short();
  out.compound_flags = r.read_bit_short();
  out.parameters = read_handle_list(r, r.read_bit_long());
  if (with_dependency) {
    out.dependency_present = true;
    out.dependency_version = r.read_bit_short();
    out.dependency_count = r.read_bit_long();
    out.dependency = r.read_handle_reference();
    if (out.dependency_count != 0) {
      out.second_handle = r.read_handle_reference();
      out.integer = r.read_bit_long();
      out.third_handle = r.read_handle_reference();
    }
  }
  return out;
}

AssocSingleDependencyParam read_assoc_single_dependency_param(MergedReader& r, DwgVersion version) {
  AssocSingleDependencyParam out;
  out.class_version = r.read_bit_short();
  if (from_ac1027(version)) out.extra_integer = r.read_bit_long();
  out.name = r.read_text();
  out.integer = r.read_bit_long();
  out.dependency = r.read_handle_reference();
  out.last = r.read_bit_long();
  return out;
}

ParamBasedBodyData read_param_based_body_data(MergedReader& r, DwgVersion version) {
  ParamBasedBodyData out;
  if (from_ac1027(version)) return out;
  out.first_integer = r.read_bit_long();
  out.second_integer = r.read_bit_long();
  out.parameters = read_handle_list(r, r.read_bit_long());
  // An integer always comes before the value-parameter count, and no handle
  // follows it: bodies with named values (extrusion height, taper angle)
  // store the count second.
  out.extra_integer = r.read_bit_long();
  out.value_parameter_count = r.read_checked_count();
  out.value_parameters = read_assoc_value_params(r, out.value_parameter_count);
  return out;
}

}  // namespace kestrand::assoc_reading
