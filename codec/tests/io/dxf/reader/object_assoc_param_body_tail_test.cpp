// A parameter-based action body without value parameters keeps its closing
// integer and handle, and the writer gives them back.
#include <gtest/gtest.h>

#include <string>

#include "io/dxf/writer/assoc_writer.h"
#include "objects/assoc_records.h"
#include "reader_object_test_support.h"
#include "../writer/writer_test_support.h"

namespace kestrand {
namespace {

// A center-mark body whose parameter-based part is `body`.
ParamBasedBodyData center_mark_params(const std::string& body) {
  // The text goes on with the center-mark part and a second object, so pairs that the parameter
  // part leaves unread have something behind them to run into.
  const std::string text = "0\nACDBCENTERMARKACTIONBODY\n5\n10\n100\nAcDbAssocParamBasedActionBody\n" + body +
                           "100\nAcDbSmartCenterActionBody\n90\n6\n0\nDICTIONARYVAR\n5\nFFF\n";
  const auto run = testing::read_objects(text);
  EXPECT_EQ(run.error, "");
  const auto* object = testing::object_at<AssociativeObject>(run, 0x10);
  // Gives default data when no record was read. Its zero fields would satisfy a case that expects
  // 0 and 0, so the check of the run's error above matters for that case.
  if (object == nullptr || object->record == nullptr) return {};
  const auto* center = std::get_if<AssocSmartCenterActionBody>(&object->record->value);
  return center ? center->params : ParamBasedBodyData{};
}

TEST(ReaderAssocParamBodyTail, ClosingIntegerAndHandleOnlyWithoutValueParameters) {
  struct Case {
    const char* body;
    std::int32_t fourth_int;
    std::uint64_t trailing_handle;
  };
  // The fifth 90 is the value-parameter count. With 0 the next 90 and 330 are the tail, 7 and
  // 0x1A; a count of -3 is treated like 0, giving 8 and 0x2B. With 1, the parameter uses the pairs
  // from its own 90 to the 330 of 0, and the 9 and 3C after it are not stored.
  const Case cases[] = {
      {"90\n0\n90\n0\n90\n0\n90\n0\n90\n0\n90\n7\n330\n1A\n", 7, 0x1A},
      {"90\n0\n90\n0\n90\n0\n90\n0\n90\n-3\n90\n8\n330\n2B\n", 8, 0x2B},
      // One value parameter: the pairs after it are not the body's.
      {"90\n0\n90\n0\n90\n0\n90\n0\n90\n1\n90\n0\n1\na\n90\n0\n90\n0\n330\n0\n90\n9\n330\n3C\n", 0, 0},
  };
  for (const Case& c : cases) {
    const ParamBasedBodyData params = center_mark_params(c.body);
    EXPECT_EQ(params.fourth_int, c.fourth_int) << c.body;
    EXPECT_EQ(params.trailing_handle, c.trailing_handle) << c.body;
  }
}

TEST(ReaderAssocParamBodyTail, WriterWritesTheStoredTail) {
  // Starts from a body read from text, so the expected groups below are the same pairs that went
  // in, with the marker first and the tail directly after the value-parameter count of 0.
  const ParamBasedBodyData params = center_mark_params("90\n1\n90\n0\n90\n0\n90\n0\n90\n0\n90\n7\n330\n1A\n");
  writer_test::Fixture fixture;
  write_assoc_param_based_action_body(fixture.writer, params);
  const std::vector<std::string> expected = {"100|AcDbAssocParamBasedActionBody", "90|1", "90|0", "90|0", "90|0",
                                             "90|0", "90|7", "330|1A"};
  EXPECT_EQ(fixture.groups(), expected);
}

}  // namespace
}  // namespace kestrand
