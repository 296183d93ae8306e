// The checked JSON parser: one linear pass, duplicate keys and nesting depth.
#include <gtest/gtest.h>

#include <string>

#include "vorn/doc/json_read.h"

namespace vorn::doc {
namespace {

using Status = JsonParseOutcome::Status;

TEST(JsonParseChecked, OutcomesOfSmallTexts) {
  struct Case {
    const char* text;
    Status status;
  };
  const Case cases[] = {
      {R"({"a": [1, 2.5, "x", null, true, {"b": 0}]})", Status::ok},
      {"  7  ", Status::ok},
      {R"({"a": 1} x)", Status::malformed},
      {R"({"a": 1)", Status::malformed},
      {"1e999", Status::malformed},
      {"", Status::malformed},
      {R"({"a": 1, "a": 2})", Status::duplicate},
      {R"([{"k": {"v": 1, "v": 1}}])", Status::duplicate},
      {R"([{"k": 1}, {"k": 2}])", Status::ok},
      {"[[[1]]]", Status::ok},
      {"[[[[1]]]]", Status::too_deep},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json_parse_checked(c.text, 3).status, c.status) << c.text;
  }
  EXPECT_EQ(json_parse_checked(R"({"x": {"dup": 1, "dup": 2}})", 8).duplicate_key, "dup");
  // Discarding: a repeated key keeps a discarded value, the rest is parsed.
  const JsonParseOutcome kept =
      json_parse_checked(R"({"a": 1, "a": {"x": [2]}, "b": 3, "a": 4})", 8, RepeatedKeys::discard);
  ASSERT_EQ(kept.status, Status::ok);
  EXPECT_TRUE(kept.value.at("a").is_discarded());
  EXPECT_EQ(kept.value.at("b"), 3);
  EXPECT_EQ(json_parse_checked(R"({"a": 1, "a": [[[[1]]]]})", 3, RepeatedKeys::discard).status, Status::too_deep);
}

TEST(JsonParseChecked, BuildsTheSameTreeAsTheLibraryParser) {
  const std::string text = R"({"list": [{"a": 1, "b": [true, false]}, {"a": -2, "c": "t"}], "n": 1.5, "u": 18446744073709551615})";
  const JsonParseOutcome outcome = json_parse_checked(text, 16);
  ASSERT_EQ(outcome.status, Status::ok);
  EXPECT_EQ(outcome.value, Json::parse(text));
}

// A list of many small objects: the parse must stay linear in the text (the
// callback form of the library parser rescans the list after every object).
TEST(JsonParseChecked, LongListsOfObjectsParseInLinearTime) {
  std::string text = "[";
  constexpr int kItems = 200'000;
  for (int i = 0; i < kItems; ++i) {
    if (i > 0) text += ',';
    text += R"({"name": "L", "on": true})";
  }
  text += ']';
  const JsonParseOutcome outcome = json_parse_checked(text, 4);
  ASSERT_EQ(outcome.status, Status::ok);
  EXPECT_EQ(outcome.value.size(), static_cast<std::size_t>(kItems));
  // The same for the unlimited form.
  EXPECT_TRUE(json_parse(text).ok());
}

TEST(JsonParseChecked, DeepNestingFailsWithoutRecursion) {
  const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
  EXPECT_EQ(json_parse_checked(deep, 256).status, Status::too_deep);
}

}  // namespace
}  // namespace vorn::doc
