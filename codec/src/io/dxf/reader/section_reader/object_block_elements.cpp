// Base records of the dynamic-block bodies (see the header).
#include "io/dxf/reader/section_reader/object_block_elements.h"

#include <algorithm>
#include <string>

namespace kestrand {
namespace {

constexpr std::string_view kEvalExpr = "AcDbEvalExpr";
constexpr std::string_view kBlockElement = "AcDbBlockElement";
constexpr std::string_view kBlockGrip = "AcDbBlockGrip";
constexpr std::string_view kBlockAction = "AcDbBlockAction";
constexpr std::string_view kBlockParameter = "AcDbBlockParameter";
constexpr std::string_view kBlock1Pt = "AcDbBlock1PtParameter";
constexpr std::string_view kBlock2Pt = "AcDbBlock2PtParameter";

// An expression without a value keeps this type code; the writer then writes
// no value groups.
constexpr std::int16_t kNoEvalValue = -9999;

}  // namespace

EvalExpr read_eval_expr(const PairsBySubclass& pairs) {
  EvalExpr expr;
  expr.leading_id = -1;
  expr.value_type = kNoEvalValue;
  const std::vector<std::string_view> types = pairs.values(kEvalExpr, 70);
  const std::optional<std::int16_t> type = types.empty() ? std::nullopt : collected_int16(types.front());
  if (type) {
    expr.value_type = *type;
    switch (*type) {
      case 10:
      case 11:
        expr.value = Point2Value{pairs.last_double(kEvalExpr, *type), pairs.last_double(kEvalExpr, *type + 10)};
        break;
      case 1: expr.value = pairs.last_string(kEvalExpr, 1); break;
      case 40: expr.value = pairs.last_double(kEvalExpr, pairs.has(kEvalExpr, 140) ? 140 : 40); break;
      case 70:
        expr.value = types.size() < 2 ? std::int16_t{0} : collected_int16(types[1]).value_or(0);
        break;
      case 90: expr.value = pairs.last_int32(kEvalExpr, 90); break;
      case 91: expr.value = HandleValue{pairs.last_handle(kEvalExpr, 91)}; break;
      default: break;
    }
  }
  expr.group98 = pairs.last_int32(kEvalExpr, 98);
  expr.group99 = pairs.last_int32(kEvalExpr, 99);
  const std::vector<std::string_view> ids = pairs.values(kEvalExpr, 90);
  expr.expr_id = ids.empty() ? 0 : collected_int32(ids.front()).value_or(0);
  return expr;
}

BlockElement read_block_element(const PairsBySubclass& pairs) {
  BlockElement element;
  element.expr = read_eval_expr(pairs);
  element.name = pairs.last_string(kBlockElement, 300);
  element.group98 = pairs.last_int32(kBlockElement, 98);
  element.group99 = pairs.last_int32(kBlockElement, 99);
  element.group1071 = pairs.last_int32(kBlockElement, 1071);
  return element;
}

ConnectionList read_connection_list(const PairsBySubclass& pairs, std::string_view marker, std::int32_t id_code,
                                    std::int32_t name_code) {
  const std::vector<std::string_view> ids = pairs.values(marker, id_code);
  const std::vector<std::string_view> names = pairs.values(marker, name_code);
  ConnectionList out(std::max(ids.size(), names.size()));
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i < ids.size()) out[i].id = collected_int32(ids[i]).value_or(0);
    if (i < names.size()) out[i].name = std::string(names[i]);
  }
  return out;
}

BlockGrip read_block_grip(const PairsBySubclass& pairs) {
  BlockGrip grip;
  grip.element = read_block_element(pairs);
  grip.id91 = pairs.last_int32(kBlockGrip, 91);
  grip.id92 = pairs.last_int32(kBlockGrip, 92);
  grip.location = pairs.point3(kBlockGrip, 1010);
  grip.flag280 = last_flag(pairs, kBlockGrip, 280);
  grip.value93 = pairs.last_int32(kBlockGrip, 93);
  return grip;
}

BlockAction read_block_action(const PairsBySubclass& pairs) {
  BlockAction action;
  action.element = read_block_element(pairs);
  action.location = pairs.point3(kBlockAction, 1010);
  action.handles = collect_handle_values(pairs.values(kBlockAction, 330));
  action.ids = collect_int32_values(pairs.values(kBlockAction, 91));
  return action;
}

OnePointParameter read_block_1pt_parameter(const PairsBySubclass& pairs) {
  OnePointParameter p;
  p.element = read_block_element(pairs);
  p.flag280 = last_flag(pairs, kBlockParameter, 280);
  p.flag281 = last_flag(pairs, kBlockParameter, 281);
  p.point = pairs.point3(kBlock1Pt, 1010);
  p.connections[0] = read_connection_list(pairs, kBlock1Pt, 91, 301);
  p.connections[1] = read_connection_list(pairs, kBlock1Pt, 92, 302);
  p.value93 = pairs.last_int32(kBlock1Pt, 93);
  return p;
}

TwoPointParameter read_block_2pt_parameter(const PairsBySubclass& pairs) {
  TwoPointParameter p;
  const std::vector<std::string_view> ids = pairs.values(kBlock2Pt, 91);
  for (std::size_t i = 0; i < p.ids91.size() && i < ids.size(); ++i) p.ids91[i] = collected_int32(ids[i]).value_or(0);
  p.element = read_block_element(pairs);
  p.flag280 = last_flag(pairs, kBlockParameter, 280);
  p.flag281 = last_flag(pairs, kBlockParameter, 281);
  p.base_point = pairs.point3(kBlock2Pt, 1010);
  p.end_point = pairs.point3(kBlock2Pt, 1011);
  for (std::int32_t i = 0; i < 4; ++i) {
    p.connections[static_cast<std::size_t>(i)] = read_connection_list(pairs, kBlock2Pt, 92 + i, 301 + i);
  }
  p.value177 = static_cast<std::int16_t>(static_cast<std::uint16_t>(pairs.last_int32(kBlock2Pt, 177)));
  return p;
}

ValueSet read_value_set(const PairsBySubclass& pairs, std::string_view marker, std::int32_t integer_code,
                        std::int32_t first_real_code, std::int32_t text_code) {
  ValueSet set;
  set.label = pairs.last_string(marker, text_code);
  set.flags = pairs.last_int32(marker, integer_code);
  set.minimum = pairs.last_double(marker, first_real_code);
  set.maximum = pairs.last_double(marker, first_real_code + 1);
  set.increment = pairs.last_double(marker, first_real_code + 2);
  set.values = collect_double_values(pairs.values(marker, first_real_code + 3));
  return set;
}

}  // namespace kestrand
