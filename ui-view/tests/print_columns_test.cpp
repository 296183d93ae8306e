#include <gtest/gtest.h>

#include <algorithm>

#include "vorn/plot/paper_sizes.h"
#include "vorn/ui/print_columns.h"

namespace vorn::ui {
namespace {

// Seven points per character, counted in code points as drawn.
float seven_per_character(std::string_view text) {
  float n = 0.0f;
  for (const unsigned char c : text)
    if ((c & 0xC0) != 0x80) n += 1.0f;
  return 7.0f * n;
}

PrintColumnTexts standard_papers() {
  PrintColumnTexts texts;
  for (const plot::PaperSize& p : plot::paper_sizes()) texts.choices.emplace_back(p.name);
  return texts;
}

// In each language every label, check box, button and value of the grids fits
// its cell, and the label column is no wider than its longest entry.
TEST(PrintColumns, EveryTextFitsInEachLanguage) {
  const WidgetMetrics m;
  const PrintColumnTexts texts = standard_papers();
  const auto w = seven_per_character;
  const auto check = [&](std::string_view s) { return m.frame_height + m.inner_spacing_x + w(s); };
  const auto button = [&](std::string_view s) { return w(s) + 2.0f * m.frame_padding_x; };
  for (const Language lang : {Language::Russian, Language::English, Language::Spanish}) {
    SCOPED_TRACE(static_cast<int>(lang));
    const PrintColumns c = print_columns(lang, texts, w, m);
    float longest_first_cell = button(tr(lang, 122));
    for (const std::string& label : print_grid_labels(lang)) {
      EXPECT_LE(w(label), c.label) << label;
      longest_first_cell = std::max(longest_first_cell, w(label));
    }
    for (const std::string& box : print_grid_check_boxes(lang)) {
      EXPECT_LE(check(box), c.label) << box;
      longest_first_cell = std::max(longest_first_cell, check(box));
    }
    EXPECT_FLOAT_EQ(c.label, longest_first_cell);
    std::vector<std::string> values = print_fixed_choices(lang);
    values.insert(values.end(), texts.choices.begin(), texts.choices.end());
    for (const std::string& v : values) EXPECT_LE(m.frame_padding_x + w(v) + m.frame_height, c.combo) << v;
    EXPECT_LE(check(tr(lang, 75)) + m.item_spacing_x + check(tr(lang, 76)), c.control);
    EXPECT_LE(button(tr(lang, 124)), c.control);
    EXPECT_LE(c.combo + 2.0f * m.item_spacing_x + button(tr(lang, 123)) + button("\u00D7"), c.control);
    EXPECT_GE(c.settings, c.label + m.grid_gap + c.control);
    EXPECT_GE(c.preview, std::max(kPreviewWidth, w(tr(lang, 92))));
  }
  // The columns follow the language: Russian and Spanish labels run longer.
  const PrintColumns ru = print_columns(Language::Russian, texts, w, m);
  const PrintColumns en = print_columns(Language::English, texts, w, m);
  const PrintColumns es = print_columns(Language::Spanish, texts, w, m);
  EXPECT_GT(ru.label, en.label);
  EXPECT_GT(es.label, en.label);
}

// The bounds and the texts that depend on what the dialog shows.
TEST(PrintColumns, WidthsFollowTheShownValues) {
  const WidgetMetrics m;
  const auto w = seven_per_character;
  const PrintColumns plain = print_columns(Language::English, {}, w, m);
  EXPECT_FLOAT_EQ(plain.combo, kMinComboWidth);  // short values keep the narrowest combo box
  EXPECT_GE(plain.settings + m.column_gap + plain.preview, kMinColumnsWidth - 0.01f);

  struct Case {
    const char* what;
    PrintColumnTexts texts;
    float PrintColumns::*grows;
  };
  const std::string long_name(200, 'x');
  std::vector<Case> cases;
  cases.push_back({"a long paper name", {}, &PrintColumns::combo});
  cases.back().texts.choices = {"ANSI A (8.50 x 11.00 Inches) with a long tail"};
  cases.push_back({"a long plot-style file name", {}, &PrintColumns::control});
  cases.back().texts.control_lines = {long_name};
  cases.push_back({"a .pc3 file beside its button", {}, &PrintColumns::control});
  cases.back().texts.pc3_file = long_name;
  cases.push_back({"the plot window's corners", {}, &PrintColumns::control});
  cases.back().texts.plot_window_row = true;
  cases.push_back({"the all-sheets list", {}, &PrintColumns::settings});
  cases.back().texts.settings_lines = {"• " + long_name + " — ISO A4 (210.00 x 297.00 MM)"};
  cases.push_back({"the preview's size line", {}, &PrintColumns::preview});
  cases.back().texts.preview_lines = {long_name};
  for (const Case& k : cases) {
    const PrintColumns c = print_columns(Language::English, k.texts, w, m);
    EXPECT_GT(c.*k.grows, plain.*k.grows) << k.what;
    EXPECT_GE(c.settings, c.label + m.grid_gap + c.control) << k.what;
    // Whichever column needs more room, both take it.
    EXPECT_FLOAT_EQ(c.settings, c.preview) << k.what;
  }
  // A value longer than the widest combo box is cut there.
  PrintColumnTexts huge;
  huge.choices = {std::string(500, 'x')};
  EXPECT_FLOAT_EQ(print_columns(Language::English, huge, w, m).combo, kMaxComboWidth);
}

// Exact widths, with every text drawn zero wide except the one a case makes wide: the default widget
// measures give a check box 21 + 4 points before its text, a button 4 points on each side of it, a combo
// box its arrow (21) and the same padding.
TEST(PrintColumns, EachWidthComesFromItsOwnTexts) {
  const WidgetMetrics m;
  // Nothing wide: the label cell holds a bare check box (25), the second cell the plot-style row
  // (240 + 6 + 8 + 6 + 8 = 268), and the two columns share the least width: (620 - 8) / 2 = 306.
  const auto none = [](std::string_view) { return 0.0f; };
  const PrintColumns bare = print_columns(Language::English, {}, none, m);
  EXPECT_FLOAT_EQ(bare.label, 25.0f);
  EXPECT_FLOAT_EQ(bare.combo, 240.0f);
  EXPECT_FLOAT_EQ(bare.control, 268.0f);
  EXPECT_FLOAT_EQ(bare.settings, 306.0f);
  EXPECT_FLOAT_EQ(bare.preview, 306.0f);
  PrintColumnTexts corners;
  corners.plot_window_row = true;
  // Four corners of a name, a gap and a 70-point box, with three gaps between them: 4 × 76 + 18.
  EXPECT_FLOAT_EQ(print_columns(Language::English, corners, none, m).control, 322.0f);

  struct Case {
    std::string wide;
    float width;
    float PrintColumns::*column;
    float expected;
  };
  const Case cases[] = {
      {std::string(tr(Language::English, 122)), 300.0f, &PrintColumns::label, 308.0f},  // the Refresh button
      {std::string(tr(Language::English, 90)), 300.0f, &PrintColumns::label, 300.0f},   // "Plot style table"
      {std::string(tr(Language::English, 89)), 300.0f, &PrintColumns::label, 325.0f},   // "Plot transparency"
      {std::string(tr(Language::English, 92)), 700.0f, &PrintColumns::preview, 700.0f}, // the preview's heading
      {"Roll 900", 400.0f, &PrintColumns::combo, 429.0f},                                // a listed paper
  };
  for (const Case& c : cases) {
    const auto width = [&](std::string_view text) { return text == c.wide ? c.width : 0.0f; };
    PrintColumnTexts texts;
    texts.choices = {"Roll 900"};
    const PrintColumns columns = print_columns(Language::English, texts, width, m);
    EXPECT_FLOAT_EQ(columns.*c.column, c.expected) << c.wide;
  }
}

}  // namespace
}  // namespace vorn::ui
