/*
 * Tests the choice lists of the viewer (measuring, printer, paper, plot area, plot style), the
 * ordering of sheets and the widget spacing without opening a window. The choice functions draw
 * through the ChoiceUi interface; FakeUi stands in for it, records what is drawn and reports one
 * preset label as clicked. A test therefore runs one call as one frame, then checks both the
 * recorded entries and the state the call changed. State is often carried from one frame to the
 * next within a test, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <map>

#include "vorn/plot/paper_sizes.h"
#include "vorn/ui/measure_menu.h"
#include "vorn/ui/print_choices.h"
#include "vorn/ui/sheet_order.h"
#include "vorn/ui/widget_spacing.h"

namespace vorn::ui {
namespace {

// Records the entries of one frame and reports a click on one label.
class FakeUi : public ChoiceUi {
 public:
  explicit FakeUi(std::string click = {}) : click_(std::move(click)) {}
  // Separators are recorded here too, as "---", so an index into this list counts them.
  std::vector<std::string> labels;
  std::vector<std::string> selected;
  int separators = 0;
  int closes = 0;

  bool button(std::string_view label) override {
    labels.emplace_back(label);
    // The whole label is compared, so a click string must repeat the drawn text exactly, including
    // translation and dimensions. A misspelt one clicks nothing and shows up as unchanged state.
    return label == click_;
  }
  bool selectable(std::string_view label, bool is_selected) override {
    labels.emplace_back(label);
    // The flag is recorded as passed in, before the click is reported. An entry newly chosen in
    // this frame is therefore missing here and appears only when the list is drawn again.
    if (is_selected) selected.emplace_back(label);
    return label == click_;
  }
  void separator() override {
    labels.emplace_back("---");
    ++separators;
  }
  void close_menu() override { ++closes; }

 private:
  std::string click_;
};

TEST(MeasureMenu, ChoosingAnEntryRestartsMeasuring) {
  MeasuringState state;
  state.measure_mode = kMeasureDistance;
  // Points, a result and a status text are all set beforehand, so that clearing each of them can
  // be seen.
  state.measure_points = {{1, 2}};
  state.measurement = Measurement{5.0, kMeasureDistance};
  std::string status = "hello";
  FakeUi ui("Area");
  measure_menu(ui, 1, state, status);
  EXPECT_EQ(ui.labels, (std::vector<std::string>{"Distance", "Area", "Angle", "Radius"}));
  EXPECT_EQ(state.measure_mode, kMeasureArea);
  EXPECT_TRUE(state.measure_points.empty());
  EXPECT_FALSE(state.measurement);
  EXPECT_TRUE(status.empty());
  // The menu must close exactly once for a click; the frame without a click further down must not
  // close it at all.
  EXPECT_EQ(ui.closes, 1);
  // Choosing the running mode again restarts it with no points.
  state.measure_points = {{3, 4}};
  FakeUi again("Area");
  measure_menu(again, 1, state, status);
  EXPECT_EQ(state.measure_mode, kMeasureArea);
  EXPECT_TRUE(state.measure_points.empty());
  FakeUi spanish;
  measure_menu(spanish, 2, state, status);
  EXPECT_EQ(spanish.labels, (std::vector<std::string>{"Distancia", "Área", "Ángulo", "Radio"}));
  EXPECT_EQ(spanish.closes, 0);
}

// Each entry, in each UI language, starts its own mode from any running one;
// the other entries are still drawn in the frame of the click.
TEST(MeasureMenu, EveryEntrySetsItsOwnModeInEveryLanguage) {
  struct Case {
    std::uint8_t language;
    const char* label;
    MeasureMode mode;
  };
  const Case cases[] = {
      {0, "Расстояние", kMeasureDistance}, {0, "Площадь", kMeasureArea},     {0, "Угол", kMeasureAngle},
      {0, "Радиус", kMeasureRadius},       {1, "Distance", kMeasureDistance}, {1, "Area", kMeasureArea},
      {1, "Angle", kMeasureAngle},         {1, "Radius", kMeasureRadius},     {2, "Distancia", kMeasureDistance},
      {2, "Área", kMeasureArea},           {2, "Ángulo", kMeasureAngle},      {2, "Radio", kMeasureRadius},
  };
  for (const Case& c : cases) {
    // The running modes include none at all and, for Distance and Radius, the very mode being
    // chosen. With twelve entries this makes 36 frames, each starting from fresh state.
    for (const MeasureMode running : {kMeasureNone, kMeasureDistance, kMeasureRadius}) {
      SCOPED_TRACE(std::string(c.label) + " from mode " + std::to_string(running));
      MeasuringState state;
      state.measure_mode = running;
      state.measure_points = {{1, 2}, {3, 4}};
      state.measurement = Measurement{2.0, kMeasureArea};
      std::string status = "Nothing to measure here";
      FakeUi ui(c.label);
      measure_menu(ui, c.language, state, status);
      // Returning right after the click would leave fewer labels: choosing the first entry would
      // record only one.
      EXPECT_EQ(ui.labels.size(), 4u);
      // The menu does not mark the running mode as selected.
      EXPECT_TRUE(ui.selected.empty());
      EXPECT_EQ(state.measure_mode, c.mode);
      EXPECT_TRUE(state.measure_points.empty());
      EXPECT_FALSE(state.measurement.has_value());
      EXPECT_TRUE(status.empty());
      EXPECT_EQ(ui.closes, 1);
    }
  }
}

TEST(SheetOrder, TabOrderThenNameBytes) {
  std::vector<std::pair<std::uint32_t, std::string>> sheets{{2, "x"}, {0, "y"}, {1, "z"}};
  sort_sheets(sheets);
  EXPECT_EQ(sheets[0].first, 0u);
  EXPECT_EQ(sheets[2].first, 2u);
  // All but one share tab order 1, so the name's bytes decide: "Layout10" precedes "Layout2"
  // because '1' is below '2', capitals precede small letters, and 0xC3 follows ASCII only if bytes
  // compare as unsigned. The order 0x80000000 must come last; read as a signed 32-bit number it
  // would be negative and come first.
  std::vector<std::pair<std::uint32_t, std::string>> names{{1, "B"},        {1, "A"},       {1, "a"},
                                                           {1, "Z"},        {1, "\xC3\x89"}, {1, "Layout10"},
                                                           {1, "Layout2"}, {1, "Layout1"}, {0x80000000u, "top"}};
  sort_sheets(names);
  std::vector<std::string> order;
  for (const auto& [t, n] : names) order.push_back(n);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "Layout1", "Layout10", "Layout2", "Z", "a", "\xC3\x89", "top"}));
  doc::Layout a("same", 3);
  doc::Layout b("same", 3);
  std::vector<const doc::Layout*> layouts{&a, &b};
  sort_sheets(layouts);
  // Equal tab order and equal name leave the two in the order they were given.
  EXPECT_EQ(layouts[0], &a);
  // Stable also past the sizes a plain sort handles by insertion.
  std::vector<doc::Layout> many;
  // Two names and three tab orders spread the 64 layouts over six groups of 10 or 11 equal sheets,
  // enough ties to expose an unstable sort.
  for (int i = 0; i < 64; ++i) many.emplace_back(i % 2 ? "same" : "other", i % 3);
  std::vector<const doc::Layout*> stored;
  // The pointers are taken only once the vector is complete, since growing it could move the
  // layouts and leave earlier pointers dangling.
  for (const doc::Layout& l : many) stored.push_back(&l);
  std::vector<const doc::Layout*> sorted = stored;
  sort_sheets(sorted);
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    ASSERT_NE(compare_sheets(*sorted[i - 1], *sorted[i]), std::strong_ordering::greater);
    if (compare_sheets(*sorted[i - 1], *sorted[i]) == 0) {
      // All pointers lead into one vector, so a lower address means an earlier place in the
      // original order.
      EXPECT_LT(sorted[i - 1], sorted[i]) << i;
    }
  }
  doc::Layout negative("n", -1);
  // A negative tab order sorts after 3, in keeping with the large unsigned value above.
  EXPECT_EQ(compare_sheets(negative, a), std::strong_ordering::greater);
}

TEST(PrintChoices, DeviceAndTwoSided) {
  bool to_printer = false;
  FakeUi device("System printer");
  device_choices(device, to_printer, 1);
  EXPECT_TRUE(to_printer);
  EXPECT_EQ(device.labels, (std::vector<std::string>{"PDF (file)", "System printer"}));
  // The selection is the one from before the click, although to_printer has already changed.
  EXPECT_EQ(device.selected, (std::vector<std::string>{"PDF (file)"}));
  FakeUi device_again("System printer");
  device_choices(device_again, to_printer, 1);
  EXPECT_TRUE(to_printer);
  EXPECT_EQ(device_again.selected, (std::vector<std::string>{"System printer"}));
  FakeUi pdf("PDF (file)");
  device_choices(pdf, to_printer, 1);
  EXPECT_FALSE(to_printer);
  std::uint8_t mode = kDuplexPrinterDefault;
  FakeUi single("Single-sided");
  duplex_choices(single, mode, 1);
  EXPECT_EQ(mode, kDuplexSingle);
  EXPECT_EQ(single.labels, (std::vector<std::string>{"Printer default", "Single-sided", "Both sides (long edge)",
                                                      "Both sides (short edge)"}));
  EXPECT_EQ(single.selected, (std::vector<std::string>{"Printer default"}));
  // The mode carries over between picks, so each one starts from a different value: short edge
  // from single-sided, then long edge from short edge.
  for (const auto& [label, value] : {std::pair{"Both sides (short edge)", kDuplexShortEdge},
                                     std::pair{"Both sides (long edge)", kDuplexLongEdge}}) {
    FakeUi pick(label);
    duplex_choices(pick, mode, 1);
    EXPECT_EQ(mode, value) << label;
  }
  FakeUi back("Printer default");
  duplex_choices(back, mode, 1);
  EXPECT_EQ(mode, kDuplexPrinterDefault);
}

TEST(PrintChoices, Printers) {
  std::optional<std::string> chosen;
  FakeUi empty;
  printer_choices(empty, chosen, {}, 1);
  EXPECT_EQ(empty.labels, (std::vector<std::string>{"Default printer"}));
  // No chosen queue stands for the default printer, and that entry is selected even when no queues
  // are listed.
  EXPECT_EQ(empty.selected, empty.labels);
  const std::vector<PrinterEntry> printers{{"Office", "Second floor", true}, {"Lab", "", false}};
  FakeUi list("Lab");
  printer_choices(list, chosen, printers, 1);
  // Index 0 is "Default printer". A queue's label joins its name, its description after a dash and
  // the default mark in parentheses; "Lab" has neither addition and shows its bare name.
  EXPECT_EQ(list.labels[1], "Office \u2014 Second floor (Default printer)");
  EXPECT_EQ(list.labels[2], "Lab");
  EXPECT_EQ(chosen, "Lab");
  chosen = "Gone";
  FakeUi none;
  printer_choices(none, chosen, printers, 1);
  // A chosen queue that is no longer listed selects nothing; the list does not fall back to
  // marking "Default printer".
  EXPECT_TRUE(none.selected.empty());
  // A queue is shown chosen only under its exact name.
  chosen = "lab";
  FakeUi other_case;
  printer_choices(other_case, chosen, printers, 1);
  EXPECT_TRUE(other_case.selected.empty());
  FakeUi back("Default printer");
  printer_choices(back, chosen, printers, 1);
  // Choosing the default entry empties the optional instead of storing the label as a queue name.
  EXPECT_FALSE(chosen.has_value());
}

TEST(PrintChoices, PrinterShownText) {
  // The default queue stands second, so a function that merely took the first one would fail.
  const std::vector<PrinterEntry> printers{{"Lab", "", false}, {"Office", "Second floor", true}};
  // No queue chosen: the default queue's name, though "Default printer" is the selected item.
  EXPECT_EQ(printer_shown_text(std::nullopt, printers, 1), "Office");
  EXPECT_EQ(printer_shown_text(std::string("Lab"), printers, 1), "Lab");
  // With no queue marked as default there is no name to show, and the translated general text
  // takes its place.
  EXPECT_EQ(printer_shown_text(std::nullopt, std::vector<PrinterEntry>{{"Lab", "", false}}, 1), "Default printer");
  EXPECT_EQ(printer_shown_text(std::nullopt, {}, 2), "Impresora predeterminada");
}

TEST(PrintChoices, Paper) {
  // The built-in entries are plot::paper_sizes in its order.
  const std::vector<plot::PaperSize> sizes = plot::paper_sizes();
  ASSERT_FALSE(sizes.empty());
  std::vector<std::string> builtin;
  for (const plot::PaperSize& size : sizes) builtin.push_back(size.name);
  const std::string ansi_a = "ANSI A (8.50 x 11.00 Inches)";
  const std::string iso_a4 = "ISO A4 (210.00 x 297.00 MM)";
  const std::string iso_a3 = "ISO A3 (297.00 x 420.00 MM)";
  PaperFields paper;
  bool stale = false;
  FakeUi none(ansi_a);
  paper_choices(none, {}, paper, stale);
  EXPECT_EQ(none.labels, builtin);  // no .pc3 file: no separator, the built-in sizes from the top
  EXPECT_EQ(none.separators, 0);
  EXPECT_EQ(paper.name, ansi_a);
  // The inches of the name are stored as millimetres: 8.5 × 25.4 = 215.9 and 11 × 25.4 = 279.4.
  // The margins of 6.35 are a quarter of an inch.
  EXPECT_DOUBLE_EQ(paper.width_mm, 215.9);
  EXPECT_DOUBLE_EQ(paper.height_mm, 279.4);
  EXPECT_EQ(paper.margins, (std::array<double, 4>{6.35, 6.35, 6.35, 6.35}));
  EXPECT_TRUE(stale);
  stale = false;
  FakeUi again(ansi_a);
  // These values differ from the built-in entry's, so choosing the current paper again would
  // visibly overwrite them if it did anything.
  paper.margins = {1, 1, 1, 1};
  paper.width_mm = 1;
  paper_choices(again, {}, paper, stale);
  EXPECT_FALSE(stale);
  EXPECT_EQ(paper.margins[0], 1);
  EXPECT_EQ(paper.width_mm, 1);
  EXPECT_EQ(again.selected, (std::vector<std::string>{ansi_a}));
  // Between them these cover distinct margins, a name equal to a built-in one, a name differing
  // from a built-in one only in case, and a size that needs rounding.
  const std::vector<plot::Pc3Paper> pc3{{"A4", 210, 297, {1, 2, 3, 4}},
                                        {iso_a3, 297, 420, {0, 0, 0, 0}},
                                        {"iso a4 (210.00 x 297.00 mm)", 210, 297, {0, 0, 0, 0}},
                                        {"Letter", 215.9, 279.4, {0, 0, 0, 0}}};
  FakeUi with("A4 \u2014 210\u00D7297");
  stale = false;
  paper_choices(with, pc3, paper, stale);
  EXPECT_EQ(paper.name, "A4");
  EXPECT_EQ(paper.width_mm, 210.0);
  EXPECT_EQ(paper.height_mm, 297.0);
  EXPECT_EQ(paper.margins, (std::array<double, 4>{1, 2, 3, 4}));
  EXPECT_TRUE(stale);
  EXPECT_EQ(with.separators, 1);
  // The four .pc3 sizes take indices 0 to 3 and the separator index 4; a sixth label shows that
  // built-in sizes still follow.
  ASSERT_GT(with.labels.size(), 5u);
  EXPECT_EQ(with.labels[3], "Letter \u2014 216\u00D7279");  // whole millimetres, rounded
  EXPECT_EQ(with.labels[4], "---");
  // The .pc3 size named like a built-in one hides it; a case-only difference does not.
  EXPECT_EQ(std::count(with.labels.begin(), with.labels.end(), iso_a3), 0);
  EXPECT_EQ(std::count(with.labels.begin(), with.labels.end(), iso_a4), 1);
  FakeUi iso(iso_a4);
  paper_choices(iso, {}, paper, stale);
  // The built-in ISO size brings its own margins of 5, replacing those of the .pc3 paper chosen
  // before.
  EXPECT_EQ(paper.margins, (std::array<double, 4>{5, 5, 5, 5}));
}

// The millimetres of a .pc3 label are the whole numbers nearest to the sizes,
// also for sizes beyond the range of a 64-bit integer.
TEST(PrintChoices, Pc3LabelsRoundTheMillimetres) {
  const std::pair<plot::Pc3Paper, std::string> cases[] = {
      {{"A4", 210, 297, {}}, "A4 \u2014 210\u00D7297"},
      {{"Odd", 209.5, 296.49, {}}, "Odd \u2014 210\u00D7296"},
      {{"Wide", 1e20, 2.5e19, {}}, "Wide \u2014 100000000000000000000\u00D725000000000000000000"},
      // Halves round away from zero (printing alone would round 0.5 and 2.5 to even).
      {{"Half", 0.5, 2.5, {}}, "Half \u2014 1\u00D73"},
      {{"Fine", 1e15 + 0.5, 4503599627370495.5, {}}, "Fine \u2014 1000000000000001\u00D74503599627370496"},
      // The largest size below 2^63 and 2^63 itself, the first one past the 64-bit range.
      {{"Edge", 9223372036854774784.0, 9223372036854775808.0, {}},
       "Edge \u2014 9223372036854774784\u00D79223372036854775808"},
  };
  for (const auto& [paper, label] : cases) EXPECT_EQ(pc3_paper_label(paper), label) << paper.name;
}

TEST(PrintChoices, PlotArea) {
  const doc::Drawing drawing;
  PlotArea area = PlotArea::Extents;
  std::optional<PlotRect> window;
  bool fit = false;
  bool stale = false;
  FakeUi layout_ui;
  // With false as the second argument the list holds the single entry "Layout"; the calls below
  // pass true and can choose the other kinds.
  plot_area_choices(layout_ui, false, area, window, fit, std::nullopt, drawing, 1, stale);
  EXPECT_EQ(layout_ui.labels, (std::vector<std::string>{"Layout"}));
  FakeUi win("Window");
  plot_area_choices(win, true, area, window, fit, std::nullopt, drawing, 1, stale);
  EXPECT_EQ(area, PlotArea::Window);
  // This drawing has nothing in model space to take extents from, and the window becomes 0,0 to
  // 12,9.
  EXPECT_EQ(window, (PlotRect{0, 0, 12, 9}));
  EXPECT_TRUE(stale);
  FakeUi ext("Extents");
  plot_area_choices(ext, true, area, window, fit, std::nullopt, drawing, 1, stale);
  // Choosing "Extents" has kept the window. The edit marks it, so that going back to "Window" can
  // be seen to reuse it and not compute a new one.
  window->x_max = 50;
  FakeUi win_again("Window");
  plot_area_choices(win_again, true, area, window, fit, std::nullopt, drawing, 1, stale);
  EXPECT_EQ(window->x_max, 50);
  // On a model space with content, "Window" without a window takes its extents.
  doc::Drawing lined = doc::Drawing::new_default();
  doc::Line line;
  line.start = {1, 2, 0};
  line.end = {7, 5, 0};
  lined.model.insert(doc::Entity{doc::EntityKind{line}, doc::EntityCommon{}, doc::Handle{0x40}});
  std::optional<PlotRect> unset;
  PlotArea from_extents = PlotArea::Extents;
  FakeUi win_lined("Window");
  plot_area_choices(win_lined, true, from_extents, unset, fit, std::nullopt, lined, 1, stale);
  EXPECT_EQ(unset, (PlotRect{1, 2, 7, 5}));
  // Extents of one point are not empty (the maximum is not below the minimum): the window is that point.
  doc::Drawing dotted = doc::Drawing::new_default();
  doc::Line dot;
  dot.start = dot.end = {3, 4, 0};
  dotted.model.insert(doc::Entity{doc::EntityKind{dot}, doc::EntityCommon{}, doc::Handle{0x41}});
  std::optional<PlotRect> at_dot;
  PlotArea dot_area = PlotArea::Extents;
  FakeUi win_dot("Window");
  plot_area_choices(win_dot, true, dot_area, at_dot, fit, std::nullopt, dotted, 1, stale);
  EXPECT_EQ(at_dot, (PlotRect{3, 4, 3, 4}));
  FakeUi display("Display");
  plot_area_choices(display, true, area, window, fit, PlotRect{1, 2, 3, 4}, drawing, 1, stale);
  // "Display" copies the passed view rectangle into the window and switches on fitting to the
  // paper.
  EXPECT_EQ(window, (PlotRect{1, 2, 3, 4}));
  EXPECT_TRUE(fit);
  // A click on the current kind changes nothing, not even the preview.
  stale = false;
  fit = false;
  FakeUi display_again("Display");
  // A rectangle other than the stored one is passed, so copying it again by mistake would show.
  plot_area_choices(display_again, true, area, window, fit, PlotRect{5, 6, 7, 8}, drawing, 1, stale);
  EXPECT_EQ(display_again.selected, (std::vector<std::string>{"Display"}));
  EXPECT_EQ(window, (PlotRect{1, 2, 3, 4}));
  EXPECT_FALSE(fit);
  EXPECT_FALSE(stale);
  // "Display" before model space was ever shown leaves no window; "Limits"
  // changes only the kind and the preview.
  FakeUi limits("Limits");
  plot_area_choices(limits, true, area, window, fit, std::nullopt, drawing, 1, stale);
  EXPECT_EQ(area, PlotArea::Limits);
  EXPECT_EQ(window, (PlotRect{1, 2, 3, 4}));
  EXPECT_FALSE(fit);
  EXPECT_TRUE(stale);
  FakeUi unseen("Display");
  plot_area_choices(unseen, true, area, window, fit, std::nullopt, drawing, 1, stale);
  EXPECT_EQ(area, PlotArea::Display);
  // The window left over from the earlier choice is removed too, so an old rectangle is not
  // plotted as the display.
  EXPECT_FALSE(window.has_value());
  EXPECT_TRUE(fit);
}

TEST(PrintChoices, PlotStyles) {
  const std::vector<std::string> names{"Monochrome.ctb", "acad.ctb", "\xC3\x89tage.ctb"};
  // The spelling differs from the listed file in case only. The entry still counts as selected,
  // and clicking it keeps the name as it was written.
  std::string table = "monochrome.ctb";
  auto loaded = std::make_shared<const doc::PlotStyleTable>();
  bool stale = false;
  FakeUi same("Monochrome.ctb");
  plot_style_choices(same, table, table, loaded, names, 1, stale);
  EXPECT_EQ(same.labels, (std::vector<std::string>{"None", "Monochrome.ctb", "acad.ctb", "\xC3\x89tage.ctb"}));
  EXPECT_EQ(same.selected, (std::vector<std::string>{"Monochrome.ctb"}));
  EXPECT_EQ(table, "monochrome.ctb");
  EXPECT_FALSE(stale);
  EXPECT_TRUE(loaded);
  // Non-ASCII letters must match exactly.
  FakeUi accented;
  // The two UTF-8 sequences are é and the listed É, which ASCII case folding does not bring
  // together.
  plot_style_choices(accented, "\xC3\xA9tage.ctb", table, loaded, names, 1, stale);
  EXPECT_TRUE(accented.selected.empty());
  FakeUi none("None");
  plot_style_choices(none, table, table, loaded, names, 1, stale);
  EXPECT_TRUE(table.empty());
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(stale);
  // A table loaded from a file leaves the table name empty but is shown by
  // its file name: "None" is not selected, and choosing it drops the table.
  loaded = std::make_shared<const doc::PlotStyleTable>();
  stale = false;
  FakeUi file("None");
  // The shown name and the table name are separate arguments: the first decides the selection, the
  // second is what a choice changes.
  plot_style_choices(file, "site.ctb", table, loaded, names, 1, stale);
  EXPECT_TRUE(file.selected.empty());
  EXPECT_TRUE(table.empty());
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(stale);
  // With nothing shown, "None" is selected and choosing it changes nothing.
  loaded = std::make_shared<const doc::PlotStyleTable>();
  stale = false;
  FakeUi nothing("None");
  plot_style_choices(nothing, "", table, loaded, names, 1, stale);
  EXPECT_EQ(nothing.selected, (std::vector<std::string>{"None"}));
  EXPECT_TRUE(loaded);
  EXPECT_FALSE(stale);
  FakeUi other("acad.ctb");
  plot_style_choices(other, "", table, loaded, names, 1, stale);
  EXPECT_EQ(table, "acad.ctb");
  // The loaded table belongs to the previous choice, so picking another name drops it.
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(stale);
}

TEST(WidgetSpacing, SetsOnlyItemSpacing) {
  struct Pair {
    float x = 8;
    float y = 3;
  };
  // These local types only imitate the toolkit's style, so set_viewer_spacing must accept any type
  // with a matching ItemSpacing. The starting 8 and 3 differ from the expected 6 and 4, which
  // makes both writes visible.
  struct Style {
    Pair ItemSpacing;
    Pair FramePadding{4, 3};
  } style;
  set_viewer_spacing(style);
  EXPECT_EQ(style.ItemSpacing.x, 6.0f);
  EXPECT_EQ(style.ItemSpacing.y, 4.0f);
  EXPECT_EQ(style.FramePadding.x, 4.0f);
}

}  // namespace
}  // namespace vorn::ui
