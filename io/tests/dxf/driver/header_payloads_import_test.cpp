// The program's JSON data in dictionary-named XRECORDs, read through the whole
// DXF import.
#include <gtest/gtest.h>

#include <string>

#include "vorn/io/open.h"

namespace vorn::io {
namespace {

// A drawing with a TEXT (2A) in model space and a dictionary whose entries
// name XRECORDs holding the given texts, split into group 3 pieces of at most
// 7 characters followed by a group 1 piece (the split must not matter).
doc::Drawing import_with_entries(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string objects = "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n";
  // Kept apart from the dictionary while both grow in one loop: the first record's group 0 ends
  // the dictionary, so every entry has to be written before it.
  std::string records;
  // Counts up from D0, which keeps the records clear of the dictionary's own handle C and the
  // TEXT's 2A.
  int handle = 0xD0;
  for (const auto& [name, text] : entries) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", handle++);
    // The entry points to its record by this handle, so the same hex text must go into both
    // strings.
    objects += "3\n" + name + "\n350\n" + hex + "\n";
    records += std::string("0\nXRECORD\n5\n") + hex + "\n330\nC\n100\nAcDbXrecord\n";
    std::size_t at = 0;
    // Strictly greater, so that the group 1 piece gets the last 1 to 7 characters: 16 characters
    // split into 7, 7 and 2, and 14 into 7 and 7. An empty text still gives one group 1.
    while (text.size() - at > 7) {
      records += "3\n" + text.substr(at, 7) + "\n";
      at += 7;
    }
    records += "1\n" + text.substr(at) + "\n";
  }
  const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n5\n2A\n8\n0\n10\n0\n20\n0\n40\n1\n1\nA\n0\nENDSEC\n" +
                          objects + records + "0\nENDSEC\n0\nEOF\n";
  std::vector<std::uint8_t> bytes(dxf.begin(), dxf.end());
  auto r = import_dxf(bytes);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a Drawing. After a failed import the caller gets an empty drawing.
  EXPECT_TRUE(r.ok());
  return r.ok() ? std::move(r).value() : doc::Drawing{};
}

TEST(HeaderPayloadsImport, PayloadsReachTheDrawing) {
  // The annotation payload names the TEXT by the hex string "2A", the constraint by the number 42;
  // both are the same handle.
  const doc::Drawing d = import_with_entries({
      {"VORN_ANNOTATION",
       R"({"version": 1, "cannoscale": "1:50", "objects": [{"handle": "2A", "scales": [["1:50", 1, 50]]}]})"},
      {"VORN_PLOTSTYLES", R"({"version": 1, "tables": [{"name": "Pens.stb", "kind": "named"}]})"},
      {"VORN_CONSTRAINTS", R"({"version": 1, "constraints": [[7, "horizontal", [{"handle": 42}]]],
          "parametric": {"parameters": [["width", "2*d1"]], "settings": {"infer": true}}})"},
  });
  // Asserted, because the next line dereferences the pointer.
  ASSERT_NE(d.header.get("CANNOSCALE"), nullptr);
  EXPECT_EQ(*d.header.get("CANNOSCALE")->as_text_ptr(), "1:50");
  const doc::Entity* text = d.model.find(doc::Handle{0x2A});
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->common.annotation_scales().size(), 1u);
  EXPECT_EQ(text->common.annotation_scales()[0], (doc::AnnoScale{"1:50", 1, 50}));
  ASSERT_EQ(d.plot_style_tables.size(), 1u);
  EXPECT_EQ(d.plot_style_tables[0].name, "Pens.stb");
  // The payload lists no styles for this table, so "Normal" is supplied by the import.
  EXPECT_EQ(d.plot_style_tables[0].styles.at(0).name, "Normal");
  ASSERT_EQ(d.constraints.size(), 1u);
  EXPECT_EQ(d.constraints[0].kind, doc::ConstraintKind::Horizontal);
  EXPECT_EQ(d.parametric.parameters, (std::vector<doc::Parameter>{{"width", "2*d1", ""}}));
  EXPECT_TRUE(d.parametric.settings.infer);
}

TEST(HeaderPayloadsImport, LegacyNamesOnlyWhenTheCurrentOneIsAbsent) {
  const std::string legacy = R"({"version": 1, "tables": [{"name": "Legacy", "kind": "named"}]})";
  // With no VORN_PLOTSTYLES entry in the dictionary, the legacy name is read.
  const doc::Drawing only_legacy = import_with_entries({{"TOLVERIN_PLOTSTYLES", legacy}});
  ASSERT_EQ(only_legacy.plot_style_tables.size(), 1u);
  EXPECT_EQ(only_legacy.plot_style_tables[0].name, "Legacy");

  // A malformed current payload does not fall back to the legacy one.
  const doc::Drawing both = import_with_entries({
      {"VORN_PLOTSTYLES", R"({"version": 1, "tables": [{"name": 5}]})"},
      {"TOLVERIN_PLOTSTYLES", legacy},
      {"VORN_CONSTRAINTS", R"({"version": 2})"},
      {"TOLVERIN_CONSTRAINTS", R"({"version": 1, "constraints": [[1, "fix", []]]})"},
      {"VORN_ANNOTATION", R"({"version": 1, "cannoscale": "1:2"} trailing)"},
      {"TOLVERIN_ANNOTATION", R"({"version": 1, "cannoscale": "1:3"})"},
  });
  // Each current payload fails in its own way: a number as the table name, version 2, and text
  // after the closing brace. The legacy payloads beside them carry content that would show up here
  // if they were read.
  EXPECT_TRUE(both.plot_style_tables.empty());
  EXPECT_TRUE(both.constraints.empty());
  // The refused version 2 payload also leaves the parametric data at its defaults.
  EXPECT_EQ(both.parametric, doc::Parametric{});
  const doc::HeaderValue* scale = both.header.get("CANNOSCALE");
  // CANNOSCALE may be missing or hold a value from elsewhere, so the check rules out only the
  // legacy payload's 1:3. The null test has to come first, as the right side dereferences the
  // pointer.
  EXPECT_TRUE(scale == nullptr || *scale->as_text_ptr() != "1:3");
}

}  // namespace
}  // namespace vorn::io
