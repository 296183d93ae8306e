// Dynamic-block grip records of the DWG object writer, read back through
// the codec's DWG reader: the grip fields, then a flip grip's integer and
// vector; an expression without a value writes its type code only.
#include <gtest/gtest.h>

#include <memory>

#include "io/dwg/object_writer_record_split.h"
#include "objects/dynamic_block_records.h"

namespace kestrand {
namespace {

BlockGrip sample_grip(std::int32_t seed) {
  BlockGrip grip;
  grip.element.name = "Grip" + std::to_string(seed);
  grip.element.expr.group98 = 33;
  grip.element.expr.group99 = 29;
  grip.element.expr.value_type = 0;
  grip.element.expr.expr_id = seed;
  grip.element.group98 = 25;
  grip.element.group99 = 29;
  grip.element.group1071 = seed + 1;
  grip.id91 = seed + 2;
  grip.id92 = seed + 3;
  grip.location = {1.5 * seed, -2.0, 0.25};
  grip.flag280 = true;
  grip.value93 = seed + 4;
  return grip;
}

TEST(ObjectWriterBlockGrips, FlipAndLookupGripsComeBack) {
  FlipGrip flip;
  flip.grip = sample_grip(7);
  flip.flip_word = 3;
  flip.grip_vector = {0.0, 1.0, 0.0};
  LookupGrip lookup;
  static_cast<BlockGrip&>(lookup) = sample_grip(11);
  struct Case {
    const char* name;
    DynamicBlockBody body;
  };
  const Case cases[] = {{"BLOCKFLIPGRIP", flip}, {"BLOCKLOOKUPGRIP", lookup}};
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    std::vector<std::uint64_t> handles;
    for (const Case& c : cases) {
      BlockEvaluationObject object;
      object.dxf_name = c.name;
      DynamicBlockData typed;
      typed.record = c.body;
      object.typed.record = std::make_shared<const DynamicBlockData>(std::move(typed));
      handles.push_back(insert_test_object(document, CadObject(object)));
    }
    const ReadBack back = read_back_with_no_failure(document, target);
    for (std::size_t i = 0; i < handles.size(); ++i) {
      SCOPED_TRACE(cases[i].name);
      const BlockEvaluationObject* read = back.document.objects.find_as<BlockEvaluationObject>(handles[i]);
      ASSERT_NE(read, nullptr);
      ASSERT_NE(read->typed.record, nullptr);
      const DynamicBlockBody* body = std::get_if<DynamicBlockBody>(&read->typed.record->record);
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(*body, cases[i].body);
    }
  }
}

}  // namespace
}  // namespace kestrand
