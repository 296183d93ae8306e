// The table payloads: cell styles of a table style, the cell styles a table
// gives its style, and a table's extras.
#include "dxf/payloads/table_payloads_p.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::io {
namespace {

// Only "v" is required. Lists left out come back empty, and breaks and link come back without a
// value.
TEST(TableExtraPayload, VersionAloneIsComplete) {
  auto extra = table_extra_from_json(R"({"v": 1})");
  // GoogleTest evaluates the streamed message only when the check fails, so error() is not called
  // on a good result.
  ASSERT_TRUE(extra.ok()) << extra.error().message;
  EXPECT_EQ(extra->v, 1u);
  EXPECT_TRUE(extra->rows.empty());
  EXPECT_TRUE(extra->cells.empty());
  EXPECT_TRUE(extra->aligns.empty());
  EXPECT_TRUE(extra->heights.empty());
  EXPECT_FALSE(extra->breaks);
  EXPECT_FALSE(extra->link);
}

// Sets every member at once, with an unknown nested one at the end that must be skipped. Version 2
// is taken as well: the decoder stores the number without judging it.
TEST(TableExtraPayload, ReadsEveryMember) {
  auto extra = table_extra_from_json(R"({
    "v": 2, "rows": ["Title", "Header"],
    "cells": [[0, 1, "Header", null], [2, 0, "Data", "note"]],
    "aligns": [[0, 0, 12]], "heights": [[0, 0, 2]],
    "breaks": {"enabled": true, "direction": {"down": null}, "repeatTop": false, "repeatBottom": true, "height": 7.5,
               "heights": [1.5], "spacing": 0.25, "offsets": [{"x": 1, "y": 2}, [3, 4]]},
    "link": {"path": "data.xlsx", "startRow": 18446744073709551615},
    "unknown": {"deep": [1, 2, 3]}})");
  ASSERT_TRUE(extra.ok()) << extra.error().message;
  EXPECT_EQ(extra->v, 2u);
  EXPECT_EQ(extra->rows, (std::vector<std::string>{"Title", "Header"}));
  ASSERT_EQ(extra->cells.size(), 2u);
  // A cell entry is an array of exactly four elements, and the last must be present even when it
  // is null, which gives no value.
  EXPECT_EQ(extra->cells[0], (TableExtraCell{0, 1, "Header", std::nullopt}));
  EXPECT_EQ(extra->cells[1], (TableExtraCell{2, 0, "Data", std::string("note")}));
  EXPECT_EQ(extra->aligns[0].alignment, 12);
  EXPECT_EQ(extra->heights[0].height, 2.0);
  ASSERT_TRUE(extra->breaks);
  EXPECT_TRUE(extra->breaks->enabled);
  EXPECT_EQ(extra->breaks->direction, doc::TableBreakDirection::Down);
  // Both repeat flags are the opposite of their defaults (top true, bottom false), so a flag that
  // was ignored would fail here.
  EXPECT_FALSE(extra->breaks->repeat_top);
  EXPECT_TRUE(extra->breaks->repeat_bottom);
  EXPECT_EQ(extra->breaks->height, 7.5);
  EXPECT_EQ(extra->breaks->heights, std::vector<double>{1.5});
  EXPECT_EQ(extra->breaks->spacing, 0.25);
  // An offset may be written as an object with x and y or as a pair, and one list may mix the two.
  EXPECT_EQ(extra->breaks->offsets, (std::vector<geom::Vec2>{{1, 2}, {3, 4}}));
  ASSERT_TRUE(extra->link);
  EXPECT_EQ(extra->link->path, "data.xlsx");
  // The largest unsigned 64-bit number. It would lose its last digits on the way through a double,
  // so it must be read as an integer.
  EXPECT_EQ(extra->link->start_row, 18446744073709551615ull);
}

TEST(TableExtraPayload, NullBreaksAndLinkGiveNone) {
  auto extra = table_extra_from_json(R"({"v": 1, "breaks": null, "link": null})");
  ASSERT_TRUE(extra.ok()) << extra.error().message;
  EXPECT_FALSE(extra->breaks);
  EXPECT_FALSE(extra->link);
  // An empty object is not the same as null: it gives a link that exists with default fields.
  auto empty_link = table_extra_from_json(R"({"v": 1, "link": {}})");
  ASSERT_TRUE(empty_link.ok()) << empty_link.error().message;
  ASSERT_TRUE(empty_link->link);
  EXPECT_EQ(empty_link->link->path, "");
  EXPECT_EQ(empty_link->link->start_row, 0u);
}

// The order is v, rows, cells, aligns, heights, breaks, link. Null is allowed in the place of
// breaks just as it is by name.
TEST(TableExtraPayload, ArrayFormFillsMembersInOrder) {
  auto extra = table_extra_from_json(R"([1, ["Data"], [], [], [], null, {"path": "p"}])");
  ASSERT_TRUE(extra.ok()) << extra.error().message;
  EXPECT_EQ(extra->rows, std::vector<std::string>{"Data"});
  EXPECT_FALSE(extra->breaks);
  ASSERT_TRUE(extra->link);
  EXPECT_EQ(extra->link->path, "p");
}

// A fault at any depth fails the whole payload instead of dropping one entry. Integer fields
// refuse 0.0 although its value is whole, and arrays must not be longer than their record.
TEST(TableExtraPayload, FailingTexts) {
  const char* cases[] = {
      R"({"rows": []})",                                   // "v" missing
      R"({"v": 1, "cells": [[0, 1, "Header"]]})",          // entry too short
      R"({"v": 1, "cells": [[0, 1, "Header", null, 5]]})",  // entry too long
      R"({"v": 1, "cells": [[-1, 0, "x", null]]})",         // negative index
      R"({"v": 1, "cells": [[0.0, 1, "x", null]]})",        // fractional index
      R"({"v": 1, "aligns": [[0, 0, 5.5]]})",               // fractional alignment
      R"({"v": 1, "aligns": [[0, 0, 256]]})",               // alignment above 255
      R"({"v": 1, "rows": null})",                         // null where a list is required
      R"({"v": 1, "breaks": {"direction": "up"}})",        // unknown direction
      R"({"v": 1, "v": 1})",                               // repeated member
      R"({"v": 1}x)",                                      // text after the value
      R"([1, [], [], [], [], null, null, 7])",             // array longer than the record
      R"({"v": 1.5})",                                     // fractional version
  };
  for (const char* text : cases) EXPECT_FALSE(table_extra_from_json(text).ok()) << text;
}

// A break record in array form takes its members in declaration order:
// enabled, direction, repeatTop, repeatBottom, height, heights, spacing, offsets.
TEST(TableBreakPayload, ArrayFormInDeclarationOrder) {
  auto read = table_break_from_json(doc::Json::parse(R"([true, "left", false, true, 7.5, [1.5, 2.5], 0.25, [[1, 2]]])"));
  ASSERT_TRUE(read.ok()) << read.error().message;
  // The result has two layers: ok() tells whether decoding worked, has_value() whether there is a
  // break at all. Hence the double dereference below.
  ASSERT_TRUE(read->has_value());
  const doc::TableBreak& b = **read;
  EXPECT_TRUE(b.enabled);
  EXPECT_EQ(b.direction, doc::TableBreakDirection::Left);
  EXPECT_FALSE(b.repeat_top);
  EXPECT_TRUE(b.repeat_bottom);
  EXPECT_EQ(b.height, 7.5);
  EXPECT_EQ(b.heights, (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(b.spacing, 0.25);
  EXPECT_EQ(b.offsets, (std::vector<geom::Vec2>{{1, 2}}));
}

// Sets the decoders of the nested records against an empty object and null, without a table
// payload around them.
TEST(TableBreakPayload, DefaultsAndNull) {
  auto empty = table_break_from_json(doc::Json::object());
  ASSERT_TRUE(empty.ok());
  ASSERT_TRUE(empty->has_value());
  const doc::TableBreak& b = **empty;
  EXPECT_FALSE(b.enabled);
  EXPECT_EQ(b.direction, doc::TableBreakDirection::Right);
  // Two defaults are not the zero value of their type: the top rows repeat and the spacing is 0.5.
  EXPECT_TRUE(b.repeat_top);
  EXPECT_FALSE(b.repeat_bottom);
  EXPECT_EQ(b.height, 0.0);
  EXPECT_TRUE(b.heights.empty());
  EXPECT_EQ(b.spacing, 0.5);
  EXPECT_TRUE(b.offsets.empty());

  // Null is a successful read that holds no break, so ok() is true and has_value() is false.
  auto none = table_break_from_json(nullptr);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());

  auto link = data_link_from_json(doc::Json::object());
  ASSERT_TRUE(link.ok());
  ASSERT_TRUE(link->has_value());
  EXPECT_EQ((*link)->path, "");
  EXPECT_EQ((*link)->start_row, 0u);
}

// A direction is either a lower-case word or an object with that word as its one member and null
// as the value. Other cases of the word, a value other than null, a second member and plain
// numbers fail.
TEST(TableBreakPayload, Directions) {
  struct Case {
    const char* json;
    // No value means that decoding must fail.
    std::optional<doc::TableBreakDirection> expected;
  } cases[] = {
      {R"("right")", doc::TableBreakDirection::Right},
      {R"("left")", doc::TableBreakDirection::Left},
      {R"({"down": null})", doc::TableBreakDirection::Down},
      {R"("Down")", std::nullopt},
      {R"({"down": 1})", std::nullopt},
      {R"({"down": null, "left": null})", std::nullopt},
      {R"(2)", std::nullopt},
  };
  for (const Case& c : cases) {
    auto d = break_direction_from_json(doc::Json::parse(c.json));
    // ASSERT ends the test on a mismatch, so value() below is not called on a failed result.
    ASSERT_EQ(d.ok(), c.expected.has_value()) << c.json;
    if (c.expected) {
      EXPECT_EQ(d.value(), *c.expected) << c.json;
    }
  }
}

// Here the lists are required, unlike in the table extras, where a version alone is enough.
TEST(CellStylesPayload, RequiredMembers) {
  auto ok = cell_styles_payload_from_json(R"({"v": 1, "styles": []})");
  ASSERT_TRUE(ok.ok());
  EXPECT_TRUE(ok->styles.empty());
  EXPECT_FALSE(cell_styles_payload_from_json(R"({"styles": []})").ok());
  EXPECT_FALSE(cell_styles_payload_from_json(R"({"v": 1})").ok());

  // The two payloads lack one required member each: first "styles", then "style".
  EXPECT_FALSE(table_cells_payload_from_json(R"({"v": 1, "style": "Standard"})").ok());
  EXPECT_FALSE(table_cells_payload_from_json(R"({"v": 1, "styles": []})").ok());
  // In array form the order is version, style name, list of cell styles.
  auto cells = table_cells_payload_from_json(R"([1, "Standard", [{}]])");
  ASSERT_TRUE(cells.ok()) << cells.error().message;
  EXPECT_EQ(cells->style, "Standard");
  ASSERT_EQ(cells->styles.size(), 1u);
  // A cell style without members is the standard data style, not a zeroed one.
  EXPECT_EQ(cells->styles[0], doc::CellStyle::standard_data());
}

TEST(CellStylesPayload, CellStyleMembers) {
  // Five ways to write a cell style: a short array, a null fill with numbers, a fill with the
  // object form of a format, the word form of a format, and a nested border. Members left out keep
  // the values of the standard data style.
  auto payload = cell_styles_payload_from_json(R"({"v": 1, "styles": [
      ["Title", "Standard", 0.25],
      {"fill": null, "align": 12, "precision": 12},
      {"fill": {"kind": "index", "value": 3}, "format": {"percent": null}},
      {"format": "percent"},
      {"borders": {"left": {"visible": false}}}]})");
  ASSERT_TRUE(payload.ok()) << payload.error().message;
  ASSERT_EQ(payload->styles.size(), 5u);

  // The array fills the first three members and leaves the others at their defaults. Only the name
  // and the text height differ from the standard style, so the second element, "Standard", is what
  // that style already holds there.
  doc::CellStyle title = doc::CellStyle::standard_data();
  title.name = "Title";
  title.textHeight = 0.25;
  EXPECT_EQ(payload->styles[0], title);

  // Null clears the fill, whereas a null text colour is refused below.
  EXPECT_FALSE(payload->styles[1].fill);
  EXPECT_EQ(payload->styles[1].align, 12);
  EXPECT_EQ(payload->styles[1].precision, 12);

  EXPECT_EQ(payload->styles[2].fill, doc::Color::index(3));
  // {"percent": null} and the plain word "percent" give the same format.
  EXPECT_EQ(payload->styles[2].format, doc::CellFormat::Percent);

  // Comparing the whole style, not just the format, shows that the other members were left at
  // their defaults.
  doc::CellStyle percent = doc::CellStyle::standard_data();
  percent.format = doc::CellFormat::Percent;
  EXPECT_EQ(payload->styles[3], percent);

  // Only the left border's visibility was given, so the expected value is the default set of
  // borders with that one flag changed.
  doc::CellBorders borders;
  borders.left.visible = false;
  EXPECT_EQ(payload->styles[4].borders, borders);

  // The alignment must lie between 0 and 255, so 256 and -1 both fail here while 12 passes above.
  const char* failing[] = {
      R"({"v": 1, "styles": [{"textColor": null}]})",
      R"({"v": 1, "styles": [{"format": "currency"}]})",
      R"({"v": 1, "styles": [{"align": 256}]})",
      R"({"v": 1, "styles": [{"align": -1}]})",
      R"({"v": 1, "styles": [{"name": "A", "name": "B"}]})",
  };
  for (const char* text : failing) EXPECT_FALSE(cell_styles_payload_from_json(text).ok()) << text;
}

// A member a record does not know is skipped whatever its value, even when it
// is given twice; only a field of the record given twice fails the payload.
TEST(TablePayloads, RepeatedMembersFailOnlyWhenTheRecordKnowsThem) {
  // An unknown member is repeated at the top level with values of different types, and another one
  // inside the breaks record.
  auto extra = table_extra_from_json(
      R"({"v": 1, "note": 1, "note": [2], "breaks": {"spacing": 2, "x": 1, "x": 2}, "rows": ["Data"]})");
  ASSERT_TRUE(extra.ok()) << extra.error().message;
  EXPECT_EQ(extra->rows, std::vector<std::string>{"Data"});
  ASSERT_TRUE(extra->breaks);
  EXPECT_EQ(extra->breaks->spacing, 2.0);

  // The same rule two and three levels down: in the payload, in a style, in its colour and in one
  // of its borders.
  auto styles = cell_styles_payload_from_json(
      R"({"v": 1, "extra": 0, "extra": 0, "styles": [{"name": "Big", "tag": 1, "tag": 1,
          "textColor": {"kind": "index", "value": 3, "note": 0, "note": 0},
          "borders": {"top": {"visible": false, "w": 1, "w": 1}}}]})");
  ASSERT_TRUE(styles.ok()) << styles.error().message;
  ASSERT_EQ(styles->styles.size(), 1u);
  EXPECT_EQ(styles->styles[0].name, "Big");
  EXPECT_EQ(styles->styles[0].textColor, doc::Color::index(3));
  EXPECT_FALSE(styles->styles[0].borders.top.visible);

  auto cells = table_cells_payload_from_json(R"({"v": 1, "style": "S", "styles": [], "old": 1, "old": 2})");
  ASSERT_TRUE(cells.ok()) << cells.error().message;
  EXPECT_EQ(cells->style, "S");

  // Known members repeated in the extras, in the breaks, in a direction object and in the link.
  // Equal values make no difference: the repetition itself is the fault.
  const char* failing_extras[] = {
      R"({"v": 1, "rows": [], "rows": []})",
      R"({"v": 1, "breaks": {"spacing": 1, "spacing": 1}})",
      R"({"v": 1, "breaks": {"direction": {"down": null, "down": null}}})",
      R"({"v": 1, "link": {"path": "a", "path": "a"}})",
  };
  for (const char* text : failing_extras) EXPECT_FALSE(table_extra_from_json(text).ok()) << text;
  // The repeated member moves deeper from row to row, down to a lineweight inside a border inside
  // a style, so each nested decoder has to apply the rule itself.
  const char* failing_styles[] = {
      R"({"v": 1, "styles": [{"fill": null, "fill": null}]})",
      R"({"v": 1, "styles": [{"textColor": {"kind": "byLayer", "kind": "byLayer"}}]})",
      R"({"v": 1, "styles": [{"borders": {"top": {}, "top": {}}}]})",
      R"({"v": 1, "styles": [{"borders": {"top": {"lineweight": {"mm100": 5, "mm100": 5}}}}]})",
      R"({"v": 1, "styles": [{"format": {"text": null, "text": null}}]})",
  };
  for (const char* text : failing_styles) EXPECT_FALSE(cell_styles_payload_from_json(text).ok()) << text;
  EXPECT_FALSE(table_cells_payload_from_json(R"({"v": 1, "style": "S", "style": "S", "styles": []})").ok());
}

// The brackets are balanced and sit in an unknown member, so apart from its depth the text would
// be accepted. The test needs a plain failure: following 100,000 levels by recursion could exhaust
// the stack, even when the value is only being skipped.
TEST(TablePayloads, DeepNestingFailsWithoutCrashing) {
  std::string deep = R"({"v": 1, "x": )";
  for (int i = 0; i < 100'000; ++i) deep += '[';
  for (int i = 0; i < 100'000; ++i) deep += ']';
  deep += '}';
  EXPECT_FALSE(table_extra_from_json(deep).ok());
}

}  // namespace
}  // namespace vorn::io
