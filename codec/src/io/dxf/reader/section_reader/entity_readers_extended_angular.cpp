// BLOCKANGULARCONSTRAINTPARAMETERENTITY: a chain of subclass sections (the
// evaluation expression, block element, block parameter, two-point
// parameter, constraint parameter and the angular constraint entity part),
// each code read by the marker in force.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "io/dxf/reader/section_reader/entity_extended.h"
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "objects/dynamic_block_records.h"
#include "support/class_names.h"

namespace kestrand {
namespace {

// The section in force decides what a code means. Code 98 belongs to the expression under EvalExpr
// and to the element under BlockElement, and 1011 is the end point in one section and the first
// angular point in another.
enum class AngularSection : std::uint8_t {
  None,
  EvalExpr,
  BlockElement,
  BlockParameter,
  TwoPointParameter,
  ConstraintParameter,
  AngularEntity
};

// Any other marker gives None, in which no pair is claimed. The pairs under AcDbEntity therefore
// reach the common entity handling.
AngularSection angular_section_of(std::string_view marker) {
  if (marker == "AcDbEvalExpr") return AngularSection::EvalExpr;
  if (marker == "AcDbBlockElement") return AngularSection::BlockElement;
  if (marker == "AcDbBlockParameter") return AngularSection::BlockParameter;
  if (marker == "AcDbBlock2PtParameter") return AngularSection::TwoPointParameter;
  if (marker == "AcDbBlockConstraintParameter") return AngularSection::ConstraintParameter;
  if (marker == "AcDbBlockAngularConstraintParameterEntity") return AngularSection::AngularEntity;
  return AngularSection::None;
}

std::int32_t angular_long(const DxfPair& pair) { return pair_as_int32(pair).value_or(0); }
double angular_real(const DxfPair& pair) { return pair_as_real(pair).value_or(0.0); }
// Any non-zero short counts as set, and a value that cannot be read counts as not set.
bool angular_flag(const DxfPair& pair) { return pair_as_int16(pair).value_or(0) != 0; }

// Sorts the pairs of one record into the body. It holds the body by reference, so the body must
// outlive it. Call apply for the pairs in stream order, then finish once, because the points stay
// in accumulators until then.
class AngularPairs {
 public:
  explicit AngularPairs(AngularConstraintBody& body) : body_(body) {}

  // Returns true when the pair is used up and false when the common entity handling should have
  // it.
  bool apply(const DxfPair& pair) {
    if (pair.code == 100) {
      // Changes the section and nothing else. The id slot, the waiting x and the accumulators
      // carry on if a section comes twice.
      section_ = angular_section_of(pair.text);
      return true;
    }
    switch (section_) {
      case AngularSection::EvalExpr: return apply_expression(pair);
      case AngularSection::BlockElement: return apply_element(pair);
      case AngularSection::BlockParameter:
        if (pair.code == 280) body_.parameter.flag280 = angular_flag(pair);
        if (pair.code == 281) body_.parameter.flag281 = angular_flag(pair);
        return pair.code == 280 || pair.code == 281;
      case AngularSection::TwoPointParameter: return apply_two_point(pair);
      case AngularSection::ConstraintParameter:
        if (pair.code != 330) return false;
        body_.handle330 = parse_hex_u64(pair.text);
        return true;
      case AngularSection::AngularEntity: return apply_angular(pair);
      case AngularSection::None: return false;
    }
    return false;
  }

  // Moves the four points into the body. One that never arrived becomes a default vector, so the
  // body does not show that it was missing.
  void finish() {
    body_.parameter.base_point = base_point_.finish().value_or(Vector3{});
    body_.parameter.end_point = end_point_.finish().value_or(Vector3{});
    body_.point1011 = angular_first_.finish().value_or(Vector3{});
    body_.point1012 = angular_second_.finish().value_or(Vector3{});
  }

 private:
  bool apply_expression(const DxfPair& pair) {
    EvalExpr& expr = body_.parameter.element.expr;
    // Several codes write expr.value, each with its own type. The last of them in the record wins.
    switch (pair.code) {
      case 70: expr.value_type = pair_as_int16(pair).value_or(0); return true;
      case 1: expr.value = pair.text; return true;
      // The x has to wait for its y: 10 with 1.5 and then 20 with 2.5 give the value (1.5, 2.5). A
      // 20 pair with no 10 before it uses x 0.0.
      case 10: pending_x_ = angular_real(pair); return true;
      case 20: expr.value = Point2Value{pending_x_, angular_real(pair)}; return true;
      case 40: expr.value = angular_real(pair); return true;
      case 90:
        // Code 90 has two meanings, told apart by the value type that the 70 pair has set so far.
        // After 70 with 90, a 90 pair of 7 is the value; after 70 with 40, the same pair is the
        // expression id.
        if (expr.value_type == 90) {
          expr.value = angular_long(pair);
        } else {
          expr.expr_id = angular_long(pair);
        }
        return true;
      case 91: expr.value = HandleValue{parse_hex_u64(pair.text)}; return true;
      case 98: expr.group98 = angular_long(pair); return true;
      case 99: expr.group99 = angular_long(pair); return true;
      default: return false;
    }
  }

  bool apply_element(const DxfPair& pair) {
    BlockElement& element = body_.parameter.element;
    switch (pair.code) {
      case 300: element.name = pair.text; return true;
      case 98: element.group98 = angular_long(pair); return true;
      case 99: element.group99 = angular_long(pair); return true;
      case 1071: element.group1071 = angular_long(pair); return true;
      default: return false;
    }
  }

  bool apply_two_point(const DxfPair& pair) {
    TwoPointParameter& parameter = body_.parameter;
    switch (pair.code) {
      case 1010: case 1020: case 1030: return base_point_.accept(pair);
      case 1011: case 1021: case 1031: return end_point_.accept(pair);
      case 91:
        // Four slots; later values are ignored.
        if (next_id_slot_ < parameter.ids91.size()) parameter.ids91[next_id_slot_++] = angular_long(pair);
        return true;
      // Codes 92 to 95 pick list 0 to 3 and append an entry with an empty name; 301 to 304 then
      // name the newest entry of the same list. A 93 pair of 5 followed by 302 with ABC leaves the
      // entry ABC, 5 in list 1.
      case 92: case 93: case 94: case 95:
        parameter.connections[static_cast<std::size_t>(pair.code - 92)].push_back({std::string(), angular_long(pair)});
        return true;
      case 301: case 302: case 303: case 304: {
        ConnectionList& list = parameter.connections[static_cast<std::size_t>(pair.code - 301)];
        // A name with no entry before it has nowhere to go and is dropped. A second name in a row
        // replaces the first.
        if (!list.empty()) list.back().name = pair.text;
        return true;
      }
      case 177: parameter.value177 = pair_as_int16(pair).value_or(0); return true;
      default: return false;
    }
  }

  // Codes 1011, 1021 and 1031 also occur in the two-point section. They get an accumulator of
  // their own here, so the end point read earlier is not disturbed.
  bool apply_angular(const DxfPair& pair) {
    switch (pair.code) {
      case 1011: case 1021: case 1031: return angular_first_.accept(pair);
      case 1012: case 1022: case 1032: return angular_second_.accept(pair);
      case 96: body_.value_set.flags = angular_long(pair); return true;
      case 128: body_.value_set.minimum = angular_real(pair); return true;
      case 129: body_.value_set.maximum = angular_real(pair); return true;
      case 130: body_.value_set.increment = angular_real(pair); return true;
      // This code may repeat, and each value is appended in the order read.
      case 131: body_.value_set.values.push_back(angular_real(pair)); return true;
      case 140: body_.value140 = angular_real(pair); return true;
      case 280: body_.flag280 = angular_flag(pair); return true;
      case 305: body_.text305 = pair.text; return true;
      case 306: body_.text306 = pair.text; return true;
      case 307: body_.value_set.label = pair.text; return true;
      default: return false;
    }
  }

  AngularConstraintBody& body_;
  AngularSection section_ = AngularSection::None;
  double pending_x_ = 0.0;
  std::size_t next_id_slot_ = 0;
  PointAccumulator base_point_;
  PointAccumulator end_point_;
  PointAccumulator angular_first_;
  PointAccumulator angular_second_;
};

}  // namespace

// Reads the whole chain into a local body and hands it over as shared constant data, so copies of
// the entity share one body.
CadResult<DynamicBlockEntity> read_angular_constraint_entity(DxfPairStream& stream, CadEntityCommon& common) {
  AngularConstraintBody body;
  AngularPairs pairs(body);
  // Pairs outside the table go to the common entity pairs.
  KESTRAND_TRY(read_entity_pairs(stream, common, [&](const DxfPair& pair) { return pairs.apply(pair); }));
  // Must come before the body is moved out below, since pairs still writes to the local one.
  pairs.finish();
  DynamicBlockEntity entity;
  // The fixed upper-case name is used, whatever the case of the name in the drawing.
  entity.name = "BLOCKANGULARCONSTRAINTPARAMETERENTITY";
  entity.inner_tag = static_cast<std::uint64_t>(kAngularConstraintParameterEntityKind);
  entity.angular_constraint = std::make_shared<const AngularConstraintBody>(std::move(body));
  return entity;
}

}  // namespace kestrand
