/*
 * Builds table cells with different style overrides, passes them to normalize_table_cell_for_dwg
 * and inspects what comes back. Without an active override the result refers to the caller's own
 * cell, which must then outlive it. With one, the result holds an adjusted cell and the given one
 * stays as it was. The adjustment uses the override's masks to pick which formatting reaches the
 * contents and which border flags are set, and it gives untyped contents a value type.
 */
#include "entities/table_cell_normalise.h"

#include <gtest/gtest.h>

namespace kestrand {
namespace {

// Leaves value_type at 0, which the normaliser reads as not yet typed. A test that wants a typed
// content has to set the field afterwards.
CellContent content_with(const char* text, std::uint8_t block, std::uint32_t flags = 0) {
  CellContent content;
  content.value.text = text;
  content.has_block_reference = block;
  content.format_override_flags = flags;
  return content;
}

TEST(NormalizeTableCell, InactiveOverrideGivesTheCellItself) {
  TableCell cell;
  cell.contents.push_back(content_with("", 0));  // untyped, but untouched without an active override
  NormalizedTableCell none = normalize_table_cell_for_dwg(cell);
  EXPECT_FALSE(none.is_adjusted());
  // Comparing addresses proves that the cell was not copied; comparing values would not.
  EXPECT_EQ(&none.cell(), &cell);

  cell.style_override = CellStyleOverride{};
  // The mask is set but apply_flag keeps its default, so a mask alone does not make the override
  // active.
  cell.style_override->content_mask = 0xE0;
  NormalizedTableCell off = normalize_table_cell_for_dwg(cell);
  EXPECT_EQ(&off.cell(), &cell);
  EXPECT_EQ(cell.contents[0].value_type, 0u);
}

TEST(NormalizeTableCell, ActiveOverrideWithoutContentsRewritesTheMasks) {
  TableCell cell;
  cell.text = "kept";
  cell.style_override = CellStyleOverride{};
  cell.style_override->apply_flag = 2;  // bit 0 clear: the cell mask joins
  cell.style_override->content_mask = 0x20;
  // Joined with the content mask this gives 0x80460. Dropping 0x80000 and then clearing bits 0x20
  // to 0x80 leaves the 0x400 expected below.
  cell.style_override->cell_mask = 0x80000 | 0x440 | 0x20;
  const NormalizedTableCell result = normalize_table_cell_for_dwg(cell);
  ASSERT_TRUE(result.is_adjusted());
  const CellStyleOverride& style = *result.cell().style_override;
  EXPECT_EQ(style.cell_mask, 0x400u);  // bit 0x80000 lies outside the kept bits
  EXPECT_EQ(style.content_mask, 0u);
  EXPECT_EQ(style.apply_flag, 0);
  EXPECT_EQ(result.cell().text, "kept");
  // Cell mask 0x440 marks the first border with 0x08 and 0x12.
  EXPECT_EQ(style.borders[0].flags, 0x08 | 0x12);
  EXPECT_EQ(style.border_presence, 1);
  EXPECT_EQ(style.borders[1].flags, 0);
  // The given cell is unchanged.
  EXPECT_EQ(cell.style_override->apply_flag, 2);
  EXPECT_EQ(cell.style_override->borders[0].flags, 0);
}

TEST(NormalizeTableCell, ContentsTakeTypesAndTheOverride) {
  TableCell cell;
  cell.contents = {content_with("", 0, 0x100), content_with("abc", 0), content_with("", 1),
                   content_with("typed", 0, 0)};
  cell.contents[3].value_type = 2;
  CellStyleOverride style;
  style.apply_flag = 1;  // bit 0 set: only the content mask
  style.content_mask = 0xE0;
  // These bits still mark borders 2 and 3, although bit 0 of apply_flag keeps the cell mask out of
  // the combined mask.
  style.cell_mask = 0x2000 | 0x100;
  style.text_height = 3.5;
  style.text_style = "Notes";
  style.text_style_handle = 0x4A;
  style.content_color = CadColor::index(3);
  cell.style_override = style;

  const NormalizedTableCell result = normalize_table_cell_for_dwg(cell);
  ASSERT_TRUE(result.is_adjusted());
  const auto& contents = result.cell().contents;
  struct Expected {
    std::uint32_t type;
    std::uint32_t flags;
  };
  // An untyped content becomes type 4 and gains flags 0x03 when it has text or a block reference;
  // with neither it becomes 512 without those flags. A type that is already set stays. Each
  // content also gains the mask bits 0xE0 on top of its own flags, so the first ends with 0x1E0.
  const Expected expected[] = {{512, 0x100 | 0xE0}, {4, 0x03 | 0xE0}, {4, 0x03 | 0xE0}, {2, 0xE0}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(contents[i].value_type, expected[i].type) << i;
    EXPECT_EQ(contents[i].format_override_flags, expected[i].flags) << i;
    EXPECT_EQ(contents[i].text_height, 3.5);
    EXPECT_EQ(contents[i].text_style, "Notes");
    EXPECT_EQ(contents[i].text_style_handle, 0x4Au);
    EXPECT_EQ(contents[i].content_color, CadColor::index(3));
  }
  const CellStyleOverride& out = *result.cell().style_override;
  EXPECT_EQ(out.cell_mask, 0u);  // m is the content mask alone, and its bits 0x20-0x80 are cleared
  EXPECT_EQ(out.borders[2].flags, 0x08);
  EXPECT_EQ(out.borders[3].flags, 0x12);
  EXPECT_EQ(out.border_presence, 4 | 8);
}

TEST(NormalizeTableCell, MaskBitsActAlone) {
  struct Case {
    std::uint32_t mask;
    bool height;
    bool style;
    bool color;
  };
  const Case cases[] = {{0x80, true, false, false}, {0x40, false, true, false}, {0x20, false, false, true}};
  for (const Case& c : cases) {
    TableCell cell;
    cell.contents.push_back(content_with("x", 0));
    // Presetting the type keeps the 0x03 flags of untyped contents out, so the flags at the end
    // equal the mask alone.
    cell.contents[0].value_type = 4;
    cell.contents[0].text_style = "Old";
    cell.style_override = CellStyleOverride{};
    cell.style_override->apply_flag = 1;
    cell.style_override->content_mask = c.mask;
    cell.style_override->text_height = 9.0;
    cell.style_override->text_style = "New";
    cell.style_override->content_color = CadColor::rgb(1, 2, 3);
    const NormalizedTableCell result = normalize_table_cell_for_dwg(cell);
    const CellContent& out = result.cell().contents[0];
    // Comparing two booleans checks both directions: a selected field must take the override's
    // value, and an unselected one must not.
    EXPECT_EQ(out.text_height == 9.0, c.height);
    EXPECT_EQ(out.text_style == "New", c.style);
    EXPECT_EQ(out.content_color == CadColor::rgb(1, 2, 3), c.color);
    EXPECT_EQ(out.format_override_flags, c.mask);
  }
}

TEST(NormalizeTableCell, Bit200SetsTheBackgroundColourUnlessBlocked) {
  for (const std::uint8_t blocked : {0, 1}) {
    TableCell cell;
    cell.style_override = CellStyleOverride{};
    cell.style_override->apply_flag = 2;
    // The bit has two effects: it marks the last border whether or not background_flag is set, and
    // it resets the background colour to by-block when that flag is 0.
    cell.style_override->cell_mask = 0x200;
    cell.style_override->background_color = CadColor::index(5);
    cell.style_override->background_flag = blocked;
    const NormalizedTableCell result = normalize_table_cell_for_dwg(cell);
    const CellStyleOverride& out = *result.cell().style_override;
    EXPECT_EQ(out.background_color, blocked ? CadColor::index(5) : CadColor::by_block());
    EXPECT_EQ(out.borders[3].flags, 0x08);
    EXPECT_EQ(out.border_presence, 8);
  }
}

}  // namespace
}  // namespace kestrand
