#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <tuple>

#include "headless_imgui.h"
#include "vorn/base/file.h"
#include "vorn/image_codecs/png.h"
#include "vorn/ui/editor.h"
#include "window/frame_p.h"
#include "window/portal_dialog_p.h"
#include "vorn/ui/layers.h"
#include "vorn/ui/measure.h"
#include "vorn/ui/print_job.h"
#include "vorn/ui/search.h"
#include "vorn/ui/sheet_order.h"
#include "vorn/ui/startup.h"
#include "vorn/ui/texts.h"
#include "vorn/ui/viewer_state.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::ui {
namespace {

using doc::Entity;
using doc::Handle;

doc::EntityCommon on_layer(std::string layer) {
  doc::EntityCommon common;
  common.layer = std::move(layer);
  return common;
}

doc::Text text_at(std::string value, double x, double y) {
  doc::Text t;
  t.text = std::move(value);
  t.insertion = {x, y, 0.0};
  return t;
}

// A document of a drawing built in memory; model space first, then layouts.
ViewerDocument document_of(doc::Drawing drawing, const std::filesystem::path& path = "plan.dxf") {
  OpenedSheets opened;
  opened.path = path;
  opened.drawing = std::make_shared<doc::Drawing>(std::move(drawing));
  std::vector<const doc::Layout*> layouts;
  for (const doc::Layout& layout : opened.drawing->layouts) layouts.push_back(&layout);
  sort_sheets(layouts);
  for (const doc::Layout* layout : layouts) opened.layouts.push_back(layout->name);
  return make_document(std::move(opened));
}

// ---------------------------------------------------------------- texts

TEST(Texts, EveryKeyHasATextInEveryLanguage) {
  for (Language language : {Language::Russian, Language::English, Language::Spanish})
    for (int key = 0; key < kTextKeyCount; ++key) {
      const std::string_view text = tr(language, static_cast<std::uint8_t>(key));
      EXPECT_FALSE(text.empty()) << key;
      EXPECT_LE(text.size(), 255u) << key;
    }
  EXPECT_EQ(tr(Language::Russian, 0), "Vorn Viewer");
  EXPECT_EQ(tr(Language::Russian, 22), "замечаний");
  EXPECT_EQ(tr(Language::Spanish, 94), "páginas");
  EXPECT_EQ(tr(Language::Russian, 113), "Как в драйвере");
  EXPECT_EQ(tr(Language::Spanish, 64), "unidades² del dibujo");
  EXPECT_EQ(tr(Language::English, 16), "Open a drawing (File ▸ Open, or drop a .dwg/.dxf file here)");
  // The language as its stored byte: 0 Russian, 1 English, 2 Spanish.
  EXPECT_EQ(tr(std::uint8_t{0}, 22), "замечаний");
  EXPECT_EQ(tr(std::uint8_t{1}, 22), "notes");
  EXPECT_EQ(tr(std::uint8_t{2}, 94), "páginas");
  for (int key = 0; key < kTextKeyCount; ++key)
    for (Language language : {Language::Russian, Language::English, Language::Spanish})
      EXPECT_EQ(tr(static_cast<std::uint8_t>(language), static_cast<std::uint8_t>(key)),
                tr(language, static_cast<std::uint8_t>(key)));
  // Words with two keys read the same in every language.
  for (auto [a, b] : {std::pair{13, 70}, {32, 78}, {38, 96}, {65, 95}, {66, 102}})
    for (Language language : {Language::Russian, Language::English, Language::Spanish})
      EXPECT_EQ(tr(language, static_cast<std::uint8_t>(a)), tr(language, static_cast<std::uint8_t>(b)));
}

// The English text of every key, and the telling rows of the Russian and Spanish columns. Keys 26 and 27
// (the licence and rights lines) have a wording of their own.
TEST(Texts, EnglishTextsAndTellingTranslations) {
  const std::pair<int, std::string_view> english[] = {
      {0, "Vorn Viewer"},
      {1, "Open…"},
      {2, "Fit"},
      {3, "Zoom in"},
      {4, "Zoom out"},
      {5, "Lineweights"},
      {6, "About Vorn Viewer"},
      {7, "Third-party components"},
      {8, "Close"},
      {9, "Quit"},
      {10, "File"},
      {11, "View"},
      {12, "Help"},
      {13, "Model"},
      {14, "Read-only"},
      {15, "No drawing open"},
      {16, "Open a drawing (File ▸ Open, or drop a .dwg/.dxf file here)"},
      {17, "Coordinates"},
      {18, "Zoom"},
      {19, "Space"},
      {20, "Untitled"},
      {21, "Drawing notes"},
      {22, "notes"},
      {23, "The drawing is shown partially: its display budget was reached."},
      {24, "Raster images are not shown yet (W1)."},
      {25, "Vorn Viewer — open design and drafting drawings for viewing and printing."},
      {28, "Version"},
      {29, "Read-only viewer"},
      {30, "Could not open the drawing"},
      {31, "Could not open"},
      {32, "Layout"},
      {33, "Recent"},
      {34, "Opening…"},
      {35, "reading the file"},
      {36, "decoding the drawing"},
      {37, "preparing the sheets"},
      {38, "Cancel"},
      {39, "Opening cancelled"},
      {40, "Open in Vorn Editor"},
      {41, "Layers"},
      {42, "Filter layers"},
      {43, "Show all"},
      {44, "Layer visible (session only)"},
      {45, "Layer frozen (session only)"},
      {46, "Objects"},
      {47, "Find text"},
      {48, "Text to find"},
      {49, "Match case"},
      {50, "Whole word"},
      {51, "Nothing found"},
      {52, "Found"},
      {53, "Go to"},
      {54, "Measure"},
      {55, "Distance"},
      {56, "Area"},
      {57, "Angle"},
      {58, "Radius"},
      {59, "Click points; Enter finishes the area, Esc cancels"},
      {60, "Measurement"},
      {61, "Vorn Editor was not found"},
      {62, "The viewer cannot edit drawings; open the file in Vorn Editor."},
      {63, "drawing units"},
      {64, "sq. drawing units"},
      {65, "Print…"},
      {66, "Print"},
      {67, "What to print"},
      {68, "Current sheet"},
      {69, "All sheets (one PDF)"},
      {70, "Model"},
      {71, "Device"},
      {72, "PDF (file)"},
      {73, "Paper size"},
      {74, "Orientation"},
      {75, "Portrait"},
      {76, "Landscape"},
      {77, "Plot area"},
      {78, "Layout"},
      {79, "Extents"},
      {80, "Limits"},
      {81, "Window"},
      {82, "Display"},
      {83, "Fit to paper"},
      {84, "Scale"},
      {85, "Paper units per drawing unit, or a ratio such as 1:50"},
      {86, "Center the plot"},
      {87, "X offset (mm)"},
      {88, "Y offset (mm)"},
      {89, "Plot transparency"},
      {90, "Plot style table"},
      {91, "Preview"},
      {92, "The sheet as it will print"},
      {93, "Page"},
      {94, "pages"},
      {95, "Print…"},
      {96, "Cancel"},
      {97, "Plotted to"},
      {98, "Could not print"},
      {99, "This drawing has no sheets"},
      {100, "Sheet"},
      {101, "Plot window"},
      {102, "Print"},
      {103, "None"},
      {104, "Printing writes into the PDF file you choose; the drawing is not changed."},
      {105, "Printing sends the job to the printer you choose; the drawing is not changed."},
      {106, "Curve accuracy (mm)"},
      {107, "How far a curve may depart from its true shape on paper; printing allows at most 0.1 mm"},
      {108, "System printer"},
      {109, "Printer"},
      {110, "Default printer"},
      {111, "Copies"},
      {112, "Two-sided"},
      {113, "Printer default"},
      {114, "Single-sided"},
      {115, "Both sides (long edge)"},
      {116, "Both sides (short edge)"},
      {117, "Monochrome"},
      {118, "Sent to the printer"},
      {119, "No system printers found"},
      {120, "Printing to a printer isn't available on this system"},
      {121, "The CUPS scheduler doesn't answer (is cupsd running?)"},
      {122, "Refresh"},
      {123, "File…"},
      {124, "Formats from .pc3…"},
      {125, "The .pc3 file has no readable paper sizes; the standard list is shown"},
      {126, "Could not read the file"},
      {127, "Table warnings"},
  };
  for (const auto& [key, text] : english) EXPECT_EQ(tr(Language::English, static_cast<std::uint8_t>(key)), text) << key;
  const std::tuple<int, std::string_view, std::string_view> telling[] = {
      {0, "Vorn Viewer", "Vorn Viewer"},
      {22, "замечаний", "notas"},
      {46, "Объектов", "Objetos"},
      {94, "страниц", "páginas"},
      {29, "Просмотр без права правки", "Visor de solo lectura"},
      {107, "Допустимое отклонение кривой от истинной формы на бумаге; печать допускает не более 0,1 мм", "Cuánto puede desviarse una curva de su forma real en el papel; la impresión admite como máximo 0,1 mm"},
      {113, "Как в драйвере", "Según el controlador"},
      {64, "кв. ед. чертежа", "unidades² del dibujo"},
  };
  for (const auto& [key, russian, spanish] : telling) {
    EXPECT_EQ(tr(Language::Russian, static_cast<std::uint8_t>(key)), russian) << key;
    EXPECT_EQ(tr(Language::Spanish, static_cast<std::uint8_t>(key)), spanish) << key;
  }
}

TEST(Texts, LanguageFromLocale) {
  const std::vector<std::pair<std::string, std::optional<Language>>> cases = {
      {"ru_RU.UTF-8", Language::Russian}, {"EN-us", Language::English},  {" es ", Language::Spanish},
      {"es_ES@euro", Language::Spanish},  {"ru.UTF-8_x", Language::Russian}, {"de_DE", std::nullopt},
      {"pt_BR", std::nullopt},            {"C", std::nullopt},             {"POSIX", std::nullopt},
      {"C.UTF-8", std::nullopt},          {"", std::nullopt},              {"rus_RU", std::nullopt},
      {"_ru", std::nullopt},              {"ру", std::nullopt},              {"rw_RW", std::nullopt},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(language_from_locale(value), expected) << value;
}

std::map<std::string, std::string> g_env;
std::optional<std::string> fake_env(const char* name) {
  const auto it = g_env.find(name);
  if (it == g_env.end()) return std::nullopt;
  return it->second;
}

TEST(Texts, UiLanguageFromTheEnvironment) {
  const std::vector<std::pair<std::map<std::string, std::string>, Language>> cases = {
      {{{"VORN_LOCALE", "es"}, {"LANG", "ru_RU.UTF-8"}}, Language::Spanish},
      {{{"VORN_LOCALE", "de_DE"}, {"LANG", "ru_RU.UTF-8"}}, Language::Russian},
      {{{"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}}, Language::English},
      {{{"LC_ALL", ""}, {"LANG", "es_ES"}}, Language::English},
      {{{"LC_MESSAGES", "es_MX.UTF-8"}, {"LANG", "ru_RU"}}, Language::Spanish},
      {{{"LC_ALL", "es_ES"}, {"LC_MESSAGES", "ru_RU"}}, Language::Spanish},
      {{{"LC_ALL", "ru_RU\xff"}, {"LANG", "es_ES"}}, Language::Spanish},
      {{}, Language::English},
  };
  for (const auto& [env, expected] : cases) {
    g_env = env;
    EXPECT_EQ(ui_language(fake_env), expected);
  }
}

// ---------------------------------------------------------------- measuring

TEST(Measuring, DistanceAreaAngle) {
  MeasuringState m;
  std::string status;
  start_measuring(m, kMeasureDistance, status);
  EXPECT_FALSE(measure_geometry(m, {0, 0}));
  const auto d = measure_geometry(m, {3, 4});
  ASSERT_TRUE(d);
  EXPECT_DOUBLE_EQ(d->value, 5.0);
  EXPECT_EQ(m.measure_mode, kMeasureNone);
  EXPECT_EQ(measurement_text(*d, Language::English), "5.000 drawing units");
  EXPECT_EQ(measurement_text(*d, Language::Russian), "5,000 ед. чертежа");

  start_measuring(m, kMeasureArea, status);
  const std::vector<std::pair<geom::Vec2, double>> clicks = {{{0, 0}, 0.0}, {{1, 0}, 0.0}, {{1, 1}, 0.5}, {{0, 1}, 1.0}};
  for (const auto& [p, area] : clicks) {
    measure_click(m, nullptr, p, 0.1, Language::English, status);
    ASSERT_TRUE(m.measurement);
    EXPECT_DOUBLE_EQ(m.measurement->value, area);
    EXPECT_EQ(m.measurement->kind, kMeasureArea);  // the running value reads as an area
  }
  const auto finished = measured_area_text(m);
  ASSERT_TRUE(finished);
  EXPECT_EQ(measurement_text(*finished, Language::English), "1.00 sq. drawing units");
  EXPECT_EQ(m.measure_mode, kMeasureNone);
  EXPECT_DOUBLE_EQ(polygon_area({{0, 1}, {1, 1}, {1, 0}, {0, 0}}), 1.0);
  // Away from the origin the closing edge counts too: a right triangle with legs of 2.
  EXPECT_DOUBLE_EQ(polygon_area({{2, 1}, {4, 1}, {4, 3}}), 2.0);
  // An idle tool takes no point.
  MeasuringState idle;
  EXPECT_FALSE(measure_geometry(idle, {1, 1}));
  EXPECT_TRUE(idle.measure_points.empty());

  start_measuring(m, kMeasureArea, status);
  measure_geometry(m, {2, 2});
  EXPECT_DOUBLE_EQ(measured_area_text(m)->value, 0.0);

  const std::vector<std::pair<std::vector<geom::Vec2>, double>> angles = {
      {{{1, 0}, {0, 0}, {0, 1}}, 90.0}, {{{1, 0}, {0, 0}, {-1, 0}}, 180.0}, {{{1, 0}, {0, 0}, {0, 0}}, 0.0},
      // Clockwise the angle is unsigned too; the legs start at the second point.
      {{{0, 1}, {0, 0}, {1, 0}}, 90.0}, {{{3, 5}, {2, 3}, {4, 3}}, 63.43494882292201}};
  for (const auto& [points, degrees] : angles) {
    start_measuring(m, kMeasureAngle, status);
    std::optional<Measurement> result;
    for (const geom::Vec2& p : points) result = measure_geometry(m, p);
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->value, degrees, 1e-9);
  }
  EXPECT_EQ(measurement_text({90.0, kMeasureAngle}, Language::English), "90.0°");
  start_measuring(m, kMeasureDistance, status);
  measure_geometry(m, {1, 1});
  EXPECT_FALSE(measured_area_text(m));  // Enter while measuring a distance does nothing
  EXPECT_EQ(m.measure_points.size(), 1u);
}

TEST(Measuring, RadiusPicksTheNearestCircleOrArc) {
  doc::ObjectStore store;
  store.insert(Entity{doc::Circle{{0, 0, 0}, 10.0}, {}, Handle{1}});
  store.insert(Entity{doc::Circle{{0, 0, 0}, 10.5}, {}, Handle{2}});
  store.insert(Entity{doc::Arc{{100, 0, 0}, 5.0, 0.0, 0.5}, {}, Handle{3}});
  store.insert(Entity{doc::Circle{{0, -200, 0}, 4.0}, {}, Handle{4}});
  store.insert(Entity{doc::Circle{{0, -200, 0}, 6.0}, {}, Handle{5}});
  EXPECT_EQ(pick_radius(store, {10.3, 0}, 1.0), 10.5);
  EXPECT_EQ(pick_radius(store, {0, -195}, 1.0), 4.0);  // equally near: the first stored wins
  EXPECT_EQ(pick_radius(store, {95, 0}, 0.1), 5.0);  // the missing part of the arc still counts
  EXPECT_FALSE(pick_radius(store, {100, 0}, 4.0));    // the centre is 5 units from the edge
  MeasuringState m;
  std::string status;
  start_measuring(m, kMeasureRadius, status);
  measure_click(m, &store, {50, 50}, 0.1, Language::English, status);
  EXPECT_EQ(status, "Click points; Enter finishes the area, Esc cancels");
  EXPECT_EQ(m.measure_mode, kMeasureRadius);
  EXPECT_TRUE(m.measure_points.empty());  // a radius click adds no point
  // Adding a point directly keeps it in every active mode, radius too, with no result.
  EXPECT_FALSE(measure_geometry(m, {1, 2}));
  EXPECT_EQ(m.measure_points, (std::vector<geom::Vec2>{{1, 2}}));
  EXPECT_EQ(m.measure_mode, kMeasureRadius);
  start_measuring(m, kMeasureRadius, status);
  measure_click(m, &store, {105, 0}, 0.1, Language::English, status);
  ASSERT_TRUE(m.measurement);
  EXPECT_EQ(measurement_text(*m.measurement, Language::English), "R 5.000; D 10.000 drawing units");
  EXPECT_EQ(m.measure_mode, kMeasureNone);  // one result ends the tool
  // Only circles and arcs of a positive finite radius take part: a degenerate one under the click is passed over.
  doc::ObjectStore degenerate;
  degenerate.insert(Entity{doc::Circle{{7, 7, 0}, 0.0}, {}, Handle{1}});
  degenerate.insert(Entity{doc::Arc{{7, 7, 0}, -0.05, 0.0, 1.0}, {}, Handle{2}});
  degenerate.insert(Entity{doc::Circle{{7, 7, 0}, std::numeric_limits<double>::infinity()}, {}, Handle{3}});
  degenerate.insert(Entity{doc::Circle{{7, 7, 0}, std::nan("")}, {}, Handle{4}});
  EXPECT_FALSE(pick_radius(degenerate, {7, 7}, 0.1));
  EXPECT_EQ(format_measure_number(-3.0, 4, Language::Russian), "-3,0000");
  EXPECT_EQ(format_measure_number(12.5, 4, Language::Spanish), "12.5000");
}

// ---------------------------------------------------------------- documents and layers

doc::Drawing layered_drawing() {
  doc::Drawing d;
  d.layers.push_back(doc::Layer::named("Walls"));
  d.layers.push_back(doc::Layer::named("Двери"));
  doc::Layer off = doc::Layer::named("Off");
  off.on = false;
  d.layers.push_back(off);
  d.layers.push_back(doc::Layer::named("Empty"));
  d.model.insert(Entity{doc::Line{}, on_layer("Walls"), Handle{1}});
  d.model.insert(Entity{doc::Line{}, on_layer("walls"), Handle{2}});  // another name: counted nowhere
  d.model.insert(Entity{doc::Line{}, on_layer("Двери"), Handle{3}});
  doc::Block block;
  block.name = "B";
  block.store.insert(Entity{doc::Line{}, on_layer("Walls"), Handle{4}});
  d.blocks.insert(std::move(block));
  d.layouts.push_back(doc::Layout("B", 2));
  d.layouts.push_back(doc::Layout("Z", 1));
  d.layouts.push_back(doc::Layout("A", 1));
  d.layouts.items_mut()[1].store.insert(Entity{doc::Line{}, on_layer("Двери"), Handle{5}});
  return d;
}

TEST(ViewerDocument, SheetsLayersAndFit) {
  ViewerDocument document = document_of(layered_drawing());
  ASSERT_EQ(document.sheets.size(), 4u);
  EXPECT_FALSE(document.sheets[0].layout);
  EXPECT_EQ(*document.sheets[1].label, "A");
  EXPECT_EQ(*document.sheets[2].label, "Z");
  EXPECT_EQ(*document.sheets[3].label, "B");

  const std::vector<LayerRow> rows = layer_rows(document);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].object_count, 2u);  // model space and the block definition, once each
  EXPECT_EQ(rows[1].object_count, 2u);  // model space and a layout's paper space
  EXPECT_FALSE(rows[2].visible);
  EXPECT_EQ(rows[3].object_count, 0u);

  set_layer_visible(document, "Off", true);
  set_layer_frozen(document, "Walls", true);
  set_layer_visible(document, "Walls", false);
  set_layer_visible(document, "Walls", false);
  EXPECT_EQ(document.hidden_layers, (std::set<std::string>{"Walls"}));
  set_layer_visible(document, "walls", false);  // matches no layer, still remembered
  EXPECT_EQ(document.hidden_layers.size(), 2u);
  // Switching it on again takes the name out of the set.
  set_layer_visible(document, "Walls", true);
  EXPECT_EQ(document.hidden_layers, (std::set<std::string>{"walls"}));
  EXPECT_TRUE(document.drawing->layers[0].on);
  EXPECT_TRUE(document.drawing->layers[2].on);
  EXPECT_TRUE(document.drawing->layers[0].frozen);
  show_all_layers(document);
  EXPECT_TRUE(document.hidden_layers.empty() && document.frozen_layers.empty());
  for (const doc::Layer& layer : document.drawing->layers) EXPECT_TRUE(layer.on && !layer.frozen);
  // Names match byte for byte: "walls" switches no layer "Walls".
  set_layer_visible(document, "walls", false);
  set_layer_frozen(document, "WALLS", true);
  EXPECT_TRUE(document.drawing->layers[0].on);
  EXPECT_FALSE(document.drawing->layers[0].frozen);
  show_all_layers(document);

  // The rows' flags join the drawing's own with the session's name sets.
  ViewerDocument session = document_of(layered_drawing());
  session.hidden_layers.insert("Walls");
  session.frozen_layers.insert("Empty");
  session.drawing->layers.items_mut()[1].color = color::Color::true_color(12, 34, 56);
  const std::vector<LayerRow> flagged = layer_rows(session);
  // Each row shows its own layer's colour.
  EXPECT_EQ(flagged[1].color, color::Color::true_color(12, 34, 56));
  EXPECT_EQ(flagged[0].color, session.drawing->layers[0].color);
  EXPECT_NE(flagged[0].color, flagged[1].color);
  EXPECT_FALSE(flagged[0].visible);
  EXPECT_FALSE(flagged[0].frozen);
  EXPECT_TRUE(flagged[3].visible);
  EXPECT_TRUE(flagged[3].frozen);
  for (const LayerRow& row : layer_rows(document)) EXPECT_TRUE(row.visible && !row.frozen) << row.name;

  ViewerApp app;
  EXPECT_TRUE(filtered_layer_rows(app).empty());  // no current document
  add_document(app, std::move(document));
  app.layer_filter = "wALL";
  ASSERT_EQ(filtered_layer_rows(app).size(), 1u);
  EXPECT_EQ(filtered_layer_rows(app)[0].name, "Walls");
  app.layer_filter = "  ДВЕ ";
  const auto filtered = filtered_layer_rows(app);
  ASSERT_EQ(filtered.size(), 1u);
  EXPECT_EQ(filtered[0].name, "Двери");
  app.layer_filter = "   ";
  EXPECT_EQ(filtered_layer_rows(app).size(), 4u);

  // Counts are not bounded by a small width: 300 lines on one layer are 300.
  doc::Drawing crowded;
  crowded.layers.push_back(doc::Layer::named("Crowd"));
  for (std::uint64_t i = 0; i < 300; ++i) crowded.model.insert(Entity{doc::Line{}, on_layer("Crowd"), Handle{i + 1}});
  EXPECT_EQ(layer_rows(document_of(std::move(crowded)))[0].object_count, 300u);

  EXPECT_EQ(color_description(color::Color::index(7)), "Index(7)");
  EXPECT_EQ(color_description(color::Color::by_layer()), "ByLayer");
  EXPECT_EQ(color_description(color::Color::by_block()), "ByBlock");
  EXPECT_EQ(color_description(color::Color::true_color(255, 0, 0)), "True(Rgb(255, 0, 0))");
}

// The largest distance of a circle's chords from the circle of radius r about the origin.
double chord_deviation(const render::Scene& scene, double r) {
  double worst = 0.0;
  for (const render::SceneItem& item : scene.items) {
    const auto points = scene.item_points(item);
    for (std::size_t i = 1; i < points.size(); ++i)
      worst = std::max(worst, r - ((points[i - 1] + points[i]) / 2.0).length());
  }
  return worst;
}

// What a new window and a newly opened drawing start from.
TEST(ViewerDocument, StartValues) {
  const ViewerDocument document = document_of(layered_drawing());
  EXPECT_EQ(document.current_sheet, 0u);
  EXPECT_EQ(document.view_center, (geom::Vec2{0.0, 0.0}));
  EXPECT_EQ(document.view_height, 1.0);
  EXPECT_TRUE(document.hidden_layers.empty() && document.frozen_layers.empty());
  EXPECT_FALSE(document.scene_incomplete);
  EXPECT_FALSE(document.display_window);
  EXPECT_FALSE(document.sheets[0].label || document.sheets[0].layout || document.sheets[0].scene);
  // The opened drawing's notices become the document's notes.
  OpenedSheets noted;
  noted.path = "noted.dxf";
  noted.drawing = std::make_shared<doc::Drawing>();
  noted.notes = {"3 dynamic block reference(s) evaluated to their current state"};
  EXPECT_EQ(make_document(std::move(noted)).notes,
            std::vector<std::string>{"3 dynamic block reference(s) evaluated to their current state"});

  const ViewerApp app;
  EXPECT_TRUE(app.documents.empty());
  EXPECT_EQ(app.current_document, 0u);
  EXPECT_FALSE(app.opening_job);
  EXPECT_TRUE(app.pending_paths.empty() && app.status_line.empty() && app.window_title.empty());
  EXPECT_TRUE(app.layer_filter.empty() && app.search_query.empty() && app.search_results.empty());
  EXPECT_FALSE(app.selected_hit || app.highlight || app.cursor_position);
  EXPECT_TRUE(app.match_case);
  EXPECT_FALSE(app.whole_word);
  EXPECT_EQ(app.zoom_percent, 100.0);
  EXPECT_EQ(app.measuring.measure_mode, kMeasureNone);
  EXPECT_TRUE(app.measuring.measure_points.empty());
  EXPECT_FALSE(app.measuring.measurement);
  EXPECT_FALSE(app.show_lineweights || app.show_layers || app.show_search || app.show_about ||
               app.show_attribution || app.show_notes || app.visuals_applied);
  EXPECT_TRUE(app.fit_requested);
  EXPECT_EQ(app.language, ui_language());
  const auto rgb = [](Rgba c) { return std::tuple(c.r, c.g, c.b, c.a); };
  const std::pair<Rgba, std::tuple<int, int, int, int>> colours[] = {
      {app.colors.canvas_background, {27, 27, 27, 255}}, {app.colors.panel_fill, {37, 37, 40, 255}},
      {app.colors.text, {230, 230, 230, 255}},           {app.colors.weak_text, {154, 154, 154, 255}},
      {app.colors.accent, {77, 157, 224, 255}},          {app.colors.grid, {44, 44, 44, 255}},
      {app.colors.paper, {245, 245, 242, 255}},          {app.colors.paper_outline, {128, 128, 128, 255}},
      {app.colors.canvas_border, {58, 58, 61, 255}}};
  for (const auto& [colour, want] : colours) {
    const auto [r, g, b, a] = rgb(colour);
    EXPECT_EQ(std::tuple(int{r}, int{g}, int{b}, int{a}), want);
  }
}

TEST(ViewerDocument, SceneCacheToleranceAndBudget) {
  // Scene building never flattens a circle finer than a millionth of its radius: radius 1 shows 1e-6.
  struct Case { double view_height, tolerance, radius; };
  const Case cases[] = {{1000.0, 0.625, 100.0}, {0.001, 1e-6, 1.0}, {0.0, 1e-6, 1.0}, {NAN, 1e-6, 1.0}};
  for (const Case& c : cases) {
    doc::Drawing d;
    doc::Circle circle;
    circle.radius = c.radius;
    d.model.insert(Entity{circle, on_layer("0"), Handle{1}});
    ViewerDocument document = document_of(std::move(d));
    document.view_height = c.view_height;
    const double deviation = chord_deviation(sheet_scene(document), c.radius);
    EXPECT_LE(deviation, c.tolerance * (1.0 + 1e-6)) << c.view_height;
    EXPECT_GT(deviation, c.tolerance / 4.0) << c.view_height;
  }

  // A sheet past the end is the last one; a scene over the budget marks the document until a layer switch.
  doc::Drawing big = layered_drawing();
  doc::LwPolyline many;
  many.vertices.resize(1'000'001);
  for (std::size_t i = 0; i < many.vertices.size(); ++i) many.vertices[i].x = static_cast<double>(i);
  big.model.insert(Entity{many, on_layer("Walls"), Handle{9}});
  big.layers.push_back(doc::Layer::named("A"));
  big.layers.push_back(doc::Layer::named("A"));
  ViewerDocument document = document_of(std::move(big));
  EXPECT_TRUE(sheet_scene(document).truncated);
  EXPECT_TRUE(document.scene_incomplete);
  document.current_sheet = 99;
  EXPECT_FALSE(sheet_scene(document).truncated);
  EXPECT_TRUE(document.sheets.back().scene);
  EXPECT_TRUE(document.scene_incomplete);  // a complete sheet keeps the mark
  set_layer_visible(document, "A", false);
  EXPECT_FALSE(document.scene_incomplete);
  for (const SheetEntry& sheet : document.sheets) EXPECT_FALSE(sheet.scene);
  // Of two layers named A only the first in table order is switched.
  const auto& layers = document.drawing->layers;
  EXPECT_FALSE(layers[layers.size() - 2].on);
  EXPECT_TRUE(layers[layers.size() - 1].on);

  // The screen scene keeps each line's own lineweight (the canvas widens lines from it) and its transparency.
  doc::Drawing styled;
  doc::EntityCommon common = on_layer("0");
  common.lineweight = doc::Lineweight::value(50);
  common.transparency = doc::Transparency::percentage(40);
  doc::Line line;
  line.end = {10, 0, 0};
  styled.model.insert(Entity{line, common, Handle{1}});
  // A layer that does not plot is still shown on the screen.
  doc::Layer unplotted = doc::Layer::named("Notes");
  unplotted.plot = false;
  styled.layers.push_back(unplotted);
  styled.model.insert(Entity{line, on_layer("Notes"), Handle{2}});
  ViewerDocument shown = document_of(std::move(styled));
  const render::Scene& scene = sheet_scene(shown);
  ASSERT_EQ(scene.items.size(), 2u);
  EXPECT_FLOAT_EQ(scene.items[0].lineweight, 0.5f);
  EXPECT_EQ(scene.items[0].transparency, 40);
}

// The screen scene holds up to 1,000,000 vertices: 1,000 open polylines of 1,000 vertices fill it exactly,
// and one more point is refused and marks the document.
TEST(ViewerDocument, TheScreenBudgetIsOneMillionVertices) {
  for (const bool extra_point : {false, true}) {
    doc::Drawing d;
    doc::LwPolyline run;
    run.vertices.resize(1'000);
    for (std::size_t i = 0; i < run.vertices.size(); ++i) run.vertices[i].x = static_cast<double>(i);
    for (std::uint64_t i = 0; i < 1'000; ++i) d.model.insert(Entity{run, on_layer("0"), Handle{i + 1}});
    if (extra_point) d.model.insert(Entity{doc::Point{}, on_layer("0"), Handle{600'000}});
    ViewerDocument document = document_of(std::move(d));
    EXPECT_EQ(sheet_scene(document).truncated, extra_point);
    EXPECT_EQ(document.scene_incomplete, extra_point);
  }
}

std::filesystem::path scratch(const std::string& name);

// A scratch folder holding an executable shell script named `program`, for the
// file dialogs to find on PATH in place of the real dialog program.
std::filesystem::path dialog_stand_in(const std::string& folder, const char* program, const char* script) {
  const std::filesystem::path dir = scratch(folder);
  const std::filesystem::path path = dir / program;
  std::ofstream(path) << script;
  ::chmod(path.c_str(), 0755);
  return dir;
}

// A raster image stored with a relative file name is found in the drawing's folder.
TEST(ViewerDocument, RasterImagesAreLookedUpBesideTheDrawing) {
  const std::filesystem::path dir = scratch("raster");
  auto pixel = image_codecs::Image::create(1, 1, image_codecs::ColorModel::Rgba, image_codecs::SampleType::U8,
                                           std::vector<std::uint8_t>{255, 0, 0, 255});
  ASSERT_TRUE(pixel.ok());
  auto png = image_codecs::encode_png(*pixel);
  ASSERT_TRUE(png.ok());
  std::ofstream(dir / "pic.png", std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                                        static_cast<std::streamsize>(png->size()));
  doc::Drawing d;
  doc::Image image;
  image.image = "pic.png";
  d.model.insert(Entity{image, on_layer("0"), Handle{1}});
  ViewerDocument document = document_of(std::move(d), dir / "plan.dxf");
  const render::Scene& scene = sheet_scene(document);
  EXPECT_EQ(scene.images.size(), 1u);
  std::filesystem::remove_all(dir);
}

TEST(ViewerDocument, FitViewAndTitles) {
  doc::Drawing empty;
  ViewerDocument document = document_of(std::move(empty));
  fit_view(document, 2.0);
  EXPECT_DOUBLE_EQ(document.view_center.x, 0.5);
  EXPECT_DOUBLE_EQ(document.view_height, 1.05);
  fit_view(document, 0.5);
  EXPECT_DOUBLE_EQ(document.view_height, 2.1);
  for (double bad : {0.0, -1.0, static_cast<double>(INFINITY), static_cast<double>(NAN)}) {
    fit_view(document, bad);
    EXPECT_DOUBLE_EQ(document.view_height, 1.05);
  }
  doc::Drawing lines;
  doc::Line line;
  line.start = {-10, -5, 0};
  line.end = {30, 15, 0};
  lines.model.insert(Entity{line, {}, Handle{1}});
  ViewerDocument boxed = document_of(std::move(lines));
  fit_view(boxed, 2.0);
  EXPECT_DOUBLE_EQ(boxed.view_center.x, 10.0);
  EXPECT_DOUBLE_EQ(boxed.view_center.y, 5.0);
  EXPECT_DOUBLE_EQ(boxed.view_height, 21.0);
  // The width over the aspect decides when it is the larger: max(20, 40 / 1) × 1.05.
  fit_view(boxed, 1.0);
  EXPECT_DOUBLE_EQ(boxed.view_height, 42.0);

  // Extents of a single point are used as they are (max equals min): centred on the point, both spans
  // floored at 1e-9.
  // Far from the origin the midpoint is taken without overflow, and a span that overflows although both ends
  // are finite counts as the largest finite number.
  const double big = std::numeric_limits<double>::max();
  struct Fit {
    doc::Point3 start, end;
    double aspect, center_x, center_y, view_height;
  };
  const Fit fits[] = {
      {{5, 7, 0}, {5, 7, 0}, 2.0, 5.0, 7.0, 1e-9 * 1.05},
      {{1e308, 1e308, 0}, {1.7e308, 1.7e308, 0}, 1.0, 1.35e308, 1.35e308, 0.7e308 * 1.05},
      {{-1e308, 0, 0}, {1e308, 1, 0}, 4.0, 0.0, 0.5, big / 4.0 * 1.05},
  };
  for (const Fit& f : fits) {
    doc::Drawing far;
    doc::Line edge;
    edge.start = f.start;
    edge.end = f.end;
    far.model.insert(Entity{edge, {}, Handle{1}});
    ViewerDocument fitted = document_of(std::move(far));
    fit_view(fitted, f.aspect);
    EXPECT_DOUBLE_EQ(fitted.view_center.x, f.center_x) << f.start.x;
    EXPECT_DOUBLE_EQ(fitted.view_center.y, f.center_y) << f.start.x;
    EXPECT_DOUBLE_EQ(fitted.view_height, f.view_height) << f.start.x;
  }

  const std::vector<std::pair<std::string, std::string>> titles = {
      {"/data/plan.dxf", "plan.dxf"}, {"/data/plans/", "plans"}, {"/data/plans/.", "plans"},
      {"/", "/"},                     {"plans/..", "plans/.."},
      // Bytes that are not UTF-8 show as U+FFFD, in a name and in a whole path alike.
      {"/data/pl\xE4n.dxf", "pl\xEF\xBF\xBDn.dxf"}, {"pl\xE4ns/..", "pl\xEF\xBF\xBDns/.."}};
  for (const auto& [path, title] : titles) EXPECT_EQ(path_title(path), title) << path;
}

TEST(ViewerApp, TabsAndKeyboardClose) {
  ViewerApp app;
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) add_document(app, document_of(doc::Drawing{}, name));
  app.current_document = 1;
  app.search_results.push_back(SearchHit{});
  app.measuring.measure_mode = kMeasureArea;
  app.measuring.measure_points = {{1, 2}};
  app.measuring.measurement = Measurement{0.5, kMeasureArea};
  app.selected_hit = 0;
  app.highlight = doc::Handle{5};
  close_document_tab(app, 0);  // the one after the current becomes current; hits stay
  EXPECT_EQ(app.selected_hit, std::optional<std::size_t>(0));
  EXPECT_EQ(app.highlight, doc::Handle{5});
  EXPECT_EQ(document_title(*app.current()), "c.dxf");
  EXPECT_EQ(app.search_results.size(), 1u);
  EXPECT_EQ(app.measuring.measure_mode, kMeasureArea);
  EXPECT_EQ(app.measuring.measure_points.size(), 1u);
  EXPECT_TRUE(app.measuring.measurement);
  // Ctrl+W ends the tool and clears the shown result.
  close_current_document(app);
  EXPECT_EQ(document_title(*app.current()), "b.dxf");
  EXPECT_TRUE(app.search_results.empty());
  EXPECT_EQ(app.search_results.capacity(), 0u);  // the hits' memory is given back
  EXPECT_EQ(app.measuring.measure_mode, kMeasureNone);
  EXPECT_TRUE(app.measuring.measure_points.empty());
  EXPECT_FALSE(app.measuring.measurement);
  // So does a drawing added as a new tab.
  app.measuring.measure_mode = kMeasureDistance;
  app.measuring.measure_points = {{3, 4}};
  app.measuring.measurement = Measurement{5.0, kMeasureDistance};
  app.search_results.push_back(SearchHit{});
  app.selected_hit = 0;
  app.highlight = doc::Handle{7};
  app.status_line = "Opening";
  app.fit_requested = false;
  add_document(app, document_of(doc::Drawing{}, "d.dxf"));
  EXPECT_EQ(app.current_document, app.documents.size() - 1);
  EXPECT_TRUE(app.fit_requested);
  EXPECT_TRUE(app.search_results.empty());
  EXPECT_FALSE(app.selected_hit);
  EXPECT_FALSE(app.highlight);
  EXPECT_TRUE(app.status_line.empty());
  EXPECT_EQ(app.measuring.measure_mode, kMeasureNone);
  EXPECT_TRUE(app.measuring.measure_points.empty());
  EXPECT_FALSE(app.measuring.measurement);
  app.current_document = 0;
  close_current_document(app);
  close_current_document(app);
  EXPECT_TRUE(app.documents.empty());
  EXPECT_EQ(app.current_document, 0u);
  EXPECT_EQ(app.current(), nullptr);
}

// Ctrl+W on the last of three tabs while it is current: the second becomes
// current and is fitted, and the hit, its selection and highlight go.
TEST(ViewerApp, KeyboardCloseOfTheLastTabFitsThePreviousOne) {
  ViewerApp app;
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) add_document(app, document_of(doc::Drawing{}, name));
  ASSERT_EQ(app.current_document, 2u);
  app.fit_requested = false;
  app.search_results.push_back(SearchHit{});
  app.selected_hit = 0;
  app.highlight = doc::Handle{9};
  close_current_document(app);
  ASSERT_EQ(app.documents.size(), 2u);
  EXPECT_EQ(app.current_document, 1u);
  EXPECT_EQ(document_title(*app.current()), "b.dxf");
  EXPECT_TRUE(app.fit_requested);
  EXPECT_TRUE(app.search_results.empty());
  EXPECT_FALSE(app.selected_hit);
  EXPECT_FALSE(app.highlight);
}

// A tab closed after the current one leaves the current index where it is.
TEST(ViewerApp, ClosingATabAfterTheCurrentKeepsTheCurrentOne) {
  ViewerApp app;
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) add_document(app, document_of(doc::Drawing{}, name));
  app.current_document = 0;
  close_document_tab(app, 2);
  ASSERT_EQ(app.documents.size(), 2u);
  EXPECT_EQ(app.current_document, 0u);
  EXPECT_EQ(document_title(*app.current()), "a.dxf");
  close_document_tab(app, 1);
  EXPECT_EQ(app.current_document, 0u);
  EXPECT_EQ(document_title(*app.current()), "a.dxf");
}

// Escape stops only a running tool: with none running, the result on show stays.
TEST(ViewerApp, EscapeKeepsAFinishedMeasurement) {
  ViewerApp app;
  MeasuringState& m = app.measuring;
  std::string status;
  start_measuring(m, kMeasureDistance, status);
  measure_geometry(m, {0, 0});
  m.measurement = measure_geometry(m, {6, 8});
  ASSERT_EQ(m.measure_mode, kMeasureNone);
  press_escape(app);
  ASSERT_TRUE(m.measurement);
  EXPECT_DOUBLE_EQ(m.measurement->value, 10.0);
}

// A sheet index past the document's sheets names no sheet: no space to measure on, the
// current sheet stays when going to such a hit, and fitting uses the last sheet.
TEST(ViewerDocument, ASheetIndexPastTheSheets) {
  ViewerDocument document = document_of(layered_drawing());
  ASSERT_EQ(document.sheets.size(), 4u);
  for (const std::size_t past : {std::size_t{4}, std::size_t{9}}) {
    document.current_sheet = past;
    EXPECT_EQ(sheet_store(document), nullptr) << past;
    EXPECT_EQ(current_sheet_index(document), 3u) << past;
  }
  doc::Drawing lines;
  doc::Line line;
  line.start = {0, 0, 0};
  line.end = {10, 4, 0};
  lines.model.insert(Entity{line, {}, Handle{1}});
  lines.layouts.push_back(doc::Layout("Sheet", 1));
  ViewerDocument fitted = document_of(std::move(lines));
  ASSERT_EQ(fitted.sheets.size(), 2u);
  fitted.current_sheet = 5;
  // The layout sheet is empty: the fallback box of 0..1 gives a height of 1.05.
  fit_view(fitted, 1.0);
  EXPECT_DOUBLE_EQ(fitted.view_height, 1.05);
  EXPECT_DOUBLE_EQ(fitted.view_center.x, 0.5);

  ViewerApp app;
  add_document(app, document_of(layered_drawing()));
  app.current()->current_sheet = 2;
  SearchHit hit;
  hit.sheet_index = 4;
  hit.position = {3, 4};
  app.search_results = {hit};
  go_to_hit(app, 0);
  EXPECT_EQ(app.current()->current_sheet, 2u);
  EXPECT_EQ(app.current()->view_center, (geom::Vec2{3, 4}));
}

// ---------------------------------------------------------------- search

TEST(Search, WholeWordCaseAndExcerpts) {
  struct Case {
    std::string text, query;
    bool match_case, whole_word;
    std::optional<std::size_t> at;
  };
  const std::vector<Case> cases = {
      {"the door.", "door", true, true, 4},   {"doorway", "door", true, true, std::nullopt},
      {"indoor", "door", true, true, std::nullopt}, {"door_1", "door", true, true, std::nullopt},
      {"door2", "door", true, true, std::nullopt},  {"a-5", "-5", true, true, std::nullopt},
      {"a -5", "-5", true, true, 2},          {"aaa aa", "aa", true, true, 4},
      // A rejected occurrence is searched on from its second character: the
      // counted one can overlap it.
      {"ba a a", "a a", true, true, 3},
      {"The DOOR", "door", true, false, std::nullopt}, {"The DOOR", "door", false, false, 4},
      {"ДВЕРЬ 1", "дверь", false, true, 0},    {"x", "   ", false, false, std::nullopt},
      // Folding uses the full lower-case mapping: a closing capital sigma folds to
      // final sigma, and U+0130 to i with a combining dot above (two characters),
      // so the match start counts characters of the folded text.
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", false, false, 0},
      {"\u0130x", "ix", false, false, std::nullopt},
      {"\u0130x", "i\u0307x", false, false, 0},
      {"\u0130\u0130 abc", "abc", false, false, 5},
      // A character beyond the first plane (two UTF-16 units) before the match still folds.
      {"\U0001F600 DOOR", "door", false, false, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_match(c.text, c.query, c.match_case, c.whole_word), c.at) << c.text << " / " << c.query;
  const std::string a24(24, 'a'), a25(25, 'a');
  EXPECT_EQ(hit_excerpt(a24 + "X", 24, 1), a24 + "X");
  EXPECT_EQ(hit_excerpt(a25 + "X", 25, 1), "…" + a24 + "X");
  EXPECT_EQ(hit_excerpt("X" + a25, 0, 1), "X" + a24 + "…");
  EXPECT_EQ(hit_excerpt("a\nX", 2, 1), "a X");
  // Folding can put the match start past the end of the stored text: thirty U+0130 fold to sixty
  // characters, so "x" is found at 61 of the folded text while the stored one has 32. The cut then
  // starts from the stored text's end: the 24 characters before it, a leading "…" and none after.
  {
    std::string dotted;
    for (int i = 0; i < 30; ++i) dotted += "\u0130";
    doc::Drawing folded;
    folded.model.insert(Entity{text_at(dotted + " x", 0, 0), {}, Handle{1}});
    const auto hits = search_texts(folded, "x", false, false);
    ASSERT_EQ(hits.size(), 1u);
    std::string tail;
    for (int i = 0; i < 22; ++i) tail += "\u0130";
    EXPECT_EQ(hits[0].excerpt, "\u2026" + tail + " x");
    EXPECT_EQ(hit_excerpt(dotted + " x", 61, 1), "\u2026" + tail + " x");
  }
  EXPECT_EQ(column_letters(3), "C");
  EXPECT_EQ(column_letters(26), "Z");
  EXPECT_EQ(column_letters(28), "AB");

  // A text holding the query twice is cut around the first one.
  {
    doc::Drawing twice;
    twice.model.insert(Entity{text_at("door" + std::string(30, 'x') + " door", 0, 0), {}, Handle{1}});
    const auto hits = search_texts(twice, "door", true, false);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].excerpt, "door" + std::string(24, 'x') + "…");
    EXPECT_EQ(hits[0].text, "door" + std::string(30, 'x') + " door");  // the whole text, for the tooltip
  }
  // The excerpt runs 24 characters past the match, whose length is the trimmed query's in characters.
  const std::string x30(30, 'x'), x24(24, 'x');
  const std::pair<std::string, std::string> queries[] = {{"дверь", "дверь"}, {"  door ", "door"}, {"\u00A0door", "door"}};
  for (const auto& [query, word] : queries) {
    doc::Drawing d;
    d.model.insert(Entity{text_at(word + x30, 0, 0), {}, Handle{1}});
    const auto hits = search_texts(d, query, true, false);
    ASSERT_EQ(hits.size(), 1u) << query;
    EXPECT_EQ(hits[0].excerpt, word + x24 + "…") << query;
  }
}

TEST(Search, CandidatesOfEveryKindAndGoingToAHit) {
  doc::Drawing d;
  d.model.insert(Entity{text_at("kitchen door", 1, 2), {}, Handle{1}});
  doc::MText mtext;
  mtext.content = "A\\PB";
  mtext.insertion = {3, 4, 0};
  d.model.insert(Entity{mtext, {}, Handle{2}});
  doc::AttDef attdef;
  attdef.tag = "ROOM";
  attdef.text = "room 12";
  d.model.insert(Entity{attdef, {}, Handle{3}});
  doc::Table table;
  table.rows.resize(3);
  table.rows[2].resize(28);
  table.rows[2][27].text = "cell text";
  d.model.insert(Entity{table, {}, Handle{4}});
  doc::Block block;
  block.name = "Hidden";
  block.store.insert(Entity{text_at("kitchen in block", 0, 0), {}, Handle{5}});
  d.blocks.insert(std::move(block));
  doc::Insert insert;
  insert.block_name = "Hidden";
  doc::AttributeRecord attribute;
  attribute.tag = "NAME";
  attribute.text = "kitchen sink";
  attribute.insertion = {7, 8, 0};
  insert.attributes.push_back(attribute);
  d.model.insert(Entity{insert, {}, Handle{7}});
  d.layouts.push_back(doc::Layout("Sheet", 1));
  doc::Layout& sheet = d.layouts.items_mut().back();
  sheet.store.insert(Entity{text_at("kitchen plan", 500, 600), {}, Handle{6}});

  ASSERT_EQ(search_texts(d, "A B", true, false).size(), 1u);
  EXPECT_EQ(search_texts(d, "A B", true, false)[0].position, (geom::Vec2{3, 4}));
  // Only a capital P breaks a paragraph; "\\p" stays in the text as it is.
  doc::MText lower;
  lower.content = "C\\pD";
  d.model.insert(Entity{lower, {}, Handle{8}});
  EXPECT_TRUE(search_texts(d, "C D", true, false).empty());
  EXPECT_EQ(search_texts(d, "C\\pD", true, false).size(), 1u);
  // A break at the very end of the text is a blank too.
  doc::MText closing;
  closing.content = "pantry\\P";
  d.model.insert(Entity{closing, {}, Handle{9}});
  const auto pantry = search_texts(d, "pantry", true, false);
  ASSERT_EQ(pantry.size(), 1u);
  EXPECT_EQ(pantry[0].text, "pantry ");
  const auto rooms = search_texts(d, "room", false, false);
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(*rooms[0].detail, "ROOM");
  EXPECT_EQ(*rooms[1].detail, "ROOM (tag)");
  const auto cells = search_texts(d, "cell", true, false);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(*cells[0].detail, "AB3");

  ViewerApp app;
  add_document(app, document_of(std::move(d)));
  app.search_query = "kitchen";
  // Block definitions are not searched; the attributes of a reference are.
  ASSERT_EQ(run_search(app), 3u);
  EXPECT_EQ(app.search_results[1].kind, "ATTRIB");
  EXPECT_EQ(*app.search_results[1].detail, "NAME");
  EXPECT_EQ(app.search_results[1].handle, Handle{7});
  EXPECT_EQ(app.search_results[1].position.x, 7.0);
  app.current()->view_height = 5000.0;
  go_to_hit(app, 2);
  EXPECT_EQ(app.current()->current_sheet, 1u);
  EXPECT_EQ(app.current()->view_center.x, 500.0);
  EXPECT_EQ(app.current()->view_height, 1000.0);
  EXPECT_EQ(app.highlight, Handle{6});
  EXPECT_FALSE(app.fit_requested);
  go_to_hit(app, 2);
  EXPECT_EQ(app.current()->view_height, 1000.0);
  // The layout's own records are the space measured on that sheet.
  EXPECT_EQ(sheet_store(*app.current()), &app.current()->drawing->layouts.begin()->store);
  // Going to a hit never zooms out, and a height that is no positive number becomes 1.
  app.current()->view_height = 5.0;
  go_to_hit(app, 0);
  EXPECT_EQ(app.current()->current_sheet, 0u);
  EXPECT_EQ(app.current()->view_height, 5.0);
  EXPECT_EQ(sheet_store(*app.current()), &app.current()->drawing->model);
  app.current()->view_height = std::nan("");
  go_to_hit(app, 0);
  EXPECT_EQ(app.current()->view_height, 1.0);
  // An index past the last hit (the list holds three) moves nothing and keeps the selection.
  app.current()->view_height = 5.0;
  go_to_hit(app, 2);
  go_to_hit(app, 3);
  EXPECT_EQ(app.current()->current_sheet, 1u);
  EXPECT_EQ(app.current()->view_center.x, 500.0);
  EXPECT_EQ(app.current()->view_height, 5.0);
  EXPECT_EQ(app.selected_hit, std::optional<std::size_t>(2));
  EXPECT_EQ(app.highlight, Handle{6});
  go_to_hit(app, 0);
  // A new run drops the highlight and honours the whole-word switch.
  ASSERT_TRUE(app.highlight);
  app.search_query = "kitch";
  EXPECT_EQ(run_search(app), 3u);
  EXPECT_FALSE(app.highlight);
  EXPECT_FALSE(app.selected_hit);
  app.whole_word = true;
  EXPECT_EQ(run_search(app), 0u);
}

// Dimensions, multileaders and tolerances give a candidate each (a multileader
// only with text content); a text holding the query twice gives one hit, at
// the first; a line feed shows as a blank; layouts come in tab order, a tie
// by name, whatever their order in the list.
TEST(Search, DimensionsLeadersTolerancesAndLayoutOrder) {
  doc::Drawing d;
  doc::Dimension dimension;
  dimension.text = "pipe <>";
  dimension.text_midpoint = {3, 4, 0};
  d.model.insert(Entity{dimension, {}, Handle{1}});
  doc::MultiLeader leader;
  doc::MTextData content;
  content.content = "pipe\\Pruns";
  content.insertion = {5, 6, 0};
  leader.content = content;
  d.model.insert(Entity{leader, {}, Handle{2}});
  d.model.insert(Entity{doc::MultiLeader{}, {}, Handle{3}});
  doc::Tolerance tolerance;
  tolerance.text = "{\\Fgdt;j}pipe";
  tolerance.insertion = {7, 8, 0};
  d.model.insert(Entity{tolerance, {}, Handle{4}});
  d.model.insert(Entity{text_at("pipe to pipe\nend", 0, 0), {}, Handle{5}});
  const std::tuple<const char*, int, std::uint64_t> layouts[] = {
      {"Second", 2, 20}, {"First B", 1, 11}, {"First A", 1, 10}};
  for (const auto& [name, tab, handle] : layouts) {
    d.layouts.push_back(doc::Layout(name, tab));
    d.layouts.items_mut().back().store.insert(Entity{text_at("pipe", 0, 0), {}, Handle{handle}});
  }
  const auto hits = search_texts(d, "pipe", true, false);
  ASSERT_EQ(hits.size(), 7u);
  EXPECT_EQ(hits[0].kind, "DIMENSION");
  EXPECT_EQ(hits[0].position.x, 3.0);
  EXPECT_EQ(hits[1].kind, "MLEADER");
  EXPECT_EQ(hits[1].text, "pipe runs");
  EXPECT_EQ(hits[1].position.y, 6.0);
  EXPECT_EQ(hits[2].kind, "TOLERANCE");
  EXPECT_EQ(hits[2].position.x, 7.0);
  EXPECT_EQ(hits[3].kind, "TEXT");
  EXPECT_EQ(hits[3].excerpt, "pipe to pipe end");
  const std::pair<const char*, std::size_t> sheets[] = {{"First A", 1}, {"First B", 2}, {"Second", 3}};
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(hits[4 + i].space);
    EXPECT_EQ(*hits[4 + i].space, sheets[i].first);
    EXPECT_EQ(hits[4 + i].sheet_index, sheets[i].second);
  }
}

// ---------------------------------------------------------------- editor

struct ScopedEnv {
  std::string name;
  std::optional<std::string> old;
  ScopedEnv(std::string n, const std::optional<std::string>& value) : name(std::move(n)) {
    if (const char* v = std::getenv(name.c_str())) old = v;
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  ~ScopedEnv() {
    if (old) {
      setenv(name.c_str(), old->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
};

std::filesystem::path scratch(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vorn-ui-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / name);
  return dir / name;
}

// True when a program named vorn is installed where the search looks before PATH.
bool installed_editor() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  for (const std::filesystem::path& p : {std::filesystem::path("/usr/bin/vorn"), std::filesystem::path("/usr/local/bin/vorn"),
                                         std::filesystem::path("/opt/vorn/bin/vorn"), self.parent_path() / "vorn"})
    if (std::filesystem::exists(p)) return true;
  return false;
}

TEST(Editor, FindsTheProgramByVariableFixedFoldersAndPath) {
  const std::filesystem::path dir = scratch("editor");
  const std::filesystem::path editor = dir / "vorn";
  std::ofstream(editor) << "not a program\n";
  ::chmod(editor.c_str(), 0644);
  {
    ScopedEnv own("VORN_VORN", editor.string());
    EXPECT_EQ(find_editor("vorn"), editor);
    // Not executable: chosen, and its start fails with the system's permission error.
    const auto started = start_editor(editor, "/tmp/a drawing.dxf");
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().message.find(editor.string() + ": "), std::string::npos);
    EXPECT_NE(started.error().message.find("(os error 13)"), std::string::npos);
  }
  {
    // The variable's name: "VORN_", the program name in ASCII capitals with every "-" as "_".
    ScopedEnv own("VORN_VORN_VIEW_2", editor.string());
    EXPECT_EQ(find_editor("vorn-view-2"), editor);
  }
  if (installed_editor()) GTEST_SKIP() << "a program named vorn is installed on this machine";
  // Absolute PATH entries in order; an empty entry, a set but empty PATH and a
  // relative entry are passed over, so the "vorn" in the current folder (the
  // scratch folder here) is never started.
  const std::filesystem::path listed = dir / "listed";
  const std::filesystem::path empty = dir / "empty";
  std::filesystem::create_directories(listed);
  std::filesystem::create_directories(empty);
  std::filesystem::create_directories(dir / "sub");
  std::ofstream(listed / "vorn") << "x\n";
  std::ofstream(dir / "sub" / "vorn") << "x\n";
  struct Case {
    const char* what;
    std::optional<std::string> path;
    std::optional<std::filesystem::path> want;
  };
  const Case cases[] = {
      {"a listed folder before the trailing empty entry", listed.string() + ":", listed / "vorn"},
      {"the trailing empty entry after folders without it", empty.string() + ":", std::nullopt},
      {"an empty entry in the middle", empty.string() + "::" + listed.string(), listed / "vorn"},
      {"a set but empty PATH", std::string(), std::nullopt},
      {"a relative entry", "sub", std::nullopt},
      {"an unset PATH adds nothing", std::nullopt, std::nullopt},
  };
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (const Case& c : cases) {
    ScopedEnv own("VORN_VORN", dir.string());  // a directory is passed over
    ScopedEnv path("PATH", c.path);
    EXPECT_EQ(find_editor("vorn"), c.want) << c.what;
  }
  {
    ScopedEnv own("VORN_VORN", (dir / "missing").string());  // a missing file is passed over
    ScopedEnv path("PATH", listed.string());
    EXPECT_EQ(find_editor("vorn"), listed / "vorn");
  }
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

// A "vorn" beside the viewer's own executable comes before the PATH folders,
// and the variable comes before it.
TEST(Editor, TheViewersOwnFolderComesBeforePath) {
  if (installed_editor()) GTEST_SKIP() << "a program named vorn is installed on this machine";
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  ASSERT_FALSE(ec);
  const std::filesystem::path beside = self.parent_path() / "vorn";
  const std::filesystem::path dir = scratch("editor-beside");
  std::ofstream(dir / "vorn") << "x\n";
  std::ofstream(beside) << "x\n";
  const struct Cleanup {
    std::filesystem::path file;
    ~Cleanup() { std::filesystem::remove(file); }
  } cleanup{beside};
  ScopedEnv path("PATH", dir.string());
  {
    ScopedEnv own("VORN_VORN", std::nullopt);
    EXPECT_EQ(find_editor("vorn"), beside);
  }
  ScopedEnv own("VORN_VORN", (dir / "vorn").string());
  EXPECT_EQ(find_editor("vorn"), dir / "vorn");
  std::filesystem::remove_all(dir);
}

// The toolbar entry reports the outcome in the status line: the editor's path
// when it starts (with the drawing's path as its one argument), else UI text
// 61 and the message.
TEST(Editor, MenuEntryStartsTheEditorOrSaysItIsMissing) {
  const std::filesystem::path dir = scratch("editor-entry");
  const std::filesystem::path seen = dir / "seen";
  const std::filesystem::path editor = dir / "vorn";
  std::ofstream(editor) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << seen.string() << ".part\"\nmv \""
                        << seen.string() << ".part\" \"" << seen.string() << "\"\n";
  ::chmod(editor.c_str(), 0755);
  ViewerApp app;
  editor_menu_entry(app);  // no document: nothing happens
  EXPECT_TRUE(app.status_line.empty());
  add_document(app, document_of(doc::Drawing{}, "/tmp/a plan \xE9.dxf"));
  if (installed_editor()) GTEST_SKIP() << "a program named vorn is installed on this machine";
  {
    ScopedEnv own("VORN_VORN", std::nullopt);
    ScopedEnv path("PATH", (dir / "none").string());
    editor_menu_entry(app);
    EXPECT_EQ(app.status_line,
              "Vorn Editor was not found: Vorn Editor was not found (install it or set VORN_VORN)");
  }
  {
    ScopedEnv own("VORN_VORN", editor.string());
    editor_menu_entry(app);
    EXPECT_EQ(app.status_line, "Open in Vorn Editor " + editor.string());
    for (int i = 0; i < 500 && !std::filesystem::exists(seen); ++i) ::usleep(10000);
    std::ifstream in(seen);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "1|/tmp/a plan \xE9.dxf");
  }
  std::filesystem::remove_all(dir);
}

TEST(FileDialog, WithoutASessionBusThePortalIsNotUsed) {
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnv display("DISPLAY", std::nullopt);
  PortalRequest request;
  request.title = "Open";
  request.filters.push_back({"Vorn drawings", {"*.dxf", "*.dwg", "*.dwt"}});
  EXPECT_FALSE(portal_file_dialog(request));
}

// Without the desktop portal the zenity dialog is asked: a stand-in that
// prints its arguments one a line shows what it was asked for.
TEST(FileDialog, ZenityIsAskedToSaveOnlyForASave) {
  const std::filesystem::path dir = dialog_stand_in("zenity", "zenity", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n");
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnv path("PATH", dir.string());
  const auto asked = [](FilePurpose purpose) {
    std::vector<std::string> args;
    if (const auto answer = ask_for_files(purpose, false, "plan.pdf"))
      for (const std::filesystem::path& p : *answer) args.push_back(p.string());
    return args;
  };
  const auto has = [](const std::vector<std::string>& args, const char* arg) {
    return std::find(args.begin(), args.end(), arg) != args.end();
  };
  const std::vector<std::string> save = asked(FilePurpose::SavePdf);
  EXPECT_TRUE(has(save, "--file-selection"));
  EXPECT_TRUE(has(save, "--save"));
  EXPECT_TRUE(has(save, "--filename=plan.pdf"));
  EXPECT_FALSE(has(save, "--multiple"));
  const std::vector<std::string> open = asked(FilePurpose::OpenDrawings);
  EXPECT_TRUE(has(open, "--multiple"));
  EXPECT_FALSE(has(open, "--save"));
  // The drawing filter first, then every file.
  const auto drawings = std::find(open.begin(), open.end(), "--file-filter=Vorn drawings | *.dxf *.dwg *.dwt");
  const auto all = std::find(open.begin(), open.end(), "--file-filter=All files | *");
  EXPECT_NE(drawings, open.end());
  EXPECT_NE(all, open.end());
  EXPECT_LT(drawings, all);
  std::filesystem::remove_all(dir);
}


// Without zenity the kdialog dialog is asked; for drawings it offers the
// drawing filter first and every file second, and takes several files.
TEST(FileDialog, KdialogOffersDrawingsThenAllFiles) {
  const std::filesystem::path dir = dialog_stand_in("kdialog", "kdialog", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n");
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnv path("PATH", dir.string());
  std::vector<std::string> args;
  if (const auto answer = ask_for_files(FilePurpose::OpenDrawings, false))
    for (const std::filesystem::path& p : *answer) args.push_back(p.string());
  const std::vector<std::string> expected = {"--getopenfilename", "--multiple", "--separate-output", ".",
                                             "Vorn drawings (*.dxf *.dwg *.dwt)", "All files (*)"};
  EXPECT_EQ(args, expected);
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- printing

TEST(PrintJob, ScaleNamesAndOverwriteGuard) {
  const std::vector<std::pair<double, std::string>> scales = {
      {1.0, "1:1"},     {1.0000000001, "1:1"}, {0.0, "1:1"},       {-2.0, "1:1"},        {INFINITY, "1:1"},
      {2.0, "2:1"},     {100.0, "100:1"},      {150.0, "150.000000"}, {0.02, "1:50"},   {0.001, "1:1000"},
      {0.0005, "0.000500"}, {0.3, "0.300000"}, {1.0005, "1.000500"}};
  for (const auto& [scale, text] : scales) EXPECT_EQ(format_scale(scale), text) << scale;

  EXPECT_EQ(sanitize_file_name("a/b:c\td"), "a_b_c_d");
  // Controls up to U+009F and the nine reserved characters go; other text stays.
  EXPECT_EQ(sanitize_file_name("План\x7f<>|?*\"\\\u0085\u00a0x"), "План_________\u00a0x");
  EXPECT_EQ(sanitize_file_name(std::string(100, 'x')).size(), 80u);
  EXPECT_EQ(sanitize_file_name("a\x1F\u009F\u00A0b"), "a__\u00A0b");  // the last controls of each range
  PrintJob job;
  job.target = PrintTarget::Current;
  plot::PlotSettings settings;
  settings.sheet = "   ";
  job.settings = settings;
  EXPECT_EQ(default_output_name(job, "/d/my.plan.dxf"), "my.plan-Layout.pdf");
  EXPECT_EQ(default_output_name(job, "/d/ my plan .dxf"), "my plan-Layout.pdf");  // the stem is trimmed
  job.settings->sheet = "Sheet/1";
  EXPECT_EQ(default_output_name(job, "/d/.hidden"), ".hidden-Sheet_1.pdf");
  job.target = PrintTarget::All;
  EXPECT_EQ(default_output_name(job, "/"), "Drawing-sheets.pdf");
  EXPECT_EQ(default_output_name(job, "plans/.."), "Drawing-sheets.pdf");
  job.target = PrintTarget::Model;
  EXPECT_EQ(default_output_name(job, "x.dxf"), "x-Model.pdf");
  job.target = PrintTarget::Current;
  job.settings.reset();
  EXPECT_EQ(default_output_name(job, "x.dxf"), "x-Layout.pdf");

  const std::filesystem::path dir = scratch("guard");
  const std::filesystem::path drawing = dir / "plan.dxf";
  std::ofstream(drawing) << "0\nEOF\n";
  std::filesystem::create_hard_link(drawing, dir / "hard.pdf");
  std::filesystem::create_symlink(drawing, dir / "soft.pdf");
  // A doubled or trailing "/" and a "." part name the drawing all the same.
  for (const std::filesystem::path& p :
       {drawing, std::filesystem::path(dir.string() + "//plan.dxf"), std::filesystem::path(drawing.string() + "/"),
        dir / "." / "plan.dxf", dir / "hard.pdf", dir / "soft.pdf"})
    EXPECT_TRUE(output_overwrites_drawing(p, drawing)) << p;
  EXPECT_FALSE(output_overwrites_drawing(dir / "new.pdf", drawing));
  // ".." is not taken away by text: behind a link to another folder it leads there.
  std::filesystem::create_directories(dir / "other" / "deep");
  std::filesystem::create_directory_symlink(dir / "other" / "deep", dir / "jump");
  EXPECT_FALSE(output_overwrites_drawing(dir / "jump" / ".." / "plan.dxf", drawing));
  std::filesystem::remove_all(dir);
}

TEST(PrintJob, SavedPlotIsWrittenInPlaceAndFailuresNameTheSystemError) {
  doc::Drawing d;
  doc::Line line;
  line.end = {10.0, 5.0, 0.0};
  d.model.insert(Entity{line, on_layer("0"), Handle{0x20}});
  const std::filesystem::path dir = scratch("save");
  ViewerDocument document = document_of(std::move(d), dir / "plan.dxf");
  std::ofstream(document.path) << "0\nEOF\n";
  PrintJob job;
  auto services = std::make_shared<PrintServices>();
  services->list_printers = [] { return std::vector<print::PrinterQueue>{}; };
  services->query_printers = [] { return false; };
  job.services = services;
  job.refresh_from_document(document);
  ASSERT_TRUE(job.settings);

  const std::filesystem::path missing = dir / "missing" / "out.pdf";
  auto refused = save_plot_to_path(job, document, missing);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "cannot write `" + missing.string() + "`: " + os_error_text(ENOENT));
  EXPECT_TRUE(job.open);
  // A device that takes no bytes: the failed write names its system error.
  if (std::filesystem::exists("/dev/full")) {
    auto full = save_plot_to_path(job, document, "/dev/full");
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().message, "cannot write `/dev/full`: " + os_error_text(ENOSPC));
  }

  // An existing output is truncated in place: its mode stays, and a symbolic
  // link is written through, not replaced.
  const std::filesystem::path kept = dir / "kept.pdf", link = dir / "link.pdf";
  std::ofstream(kept) << std::string(100000, 'x');
  ::chmod(kept.c_str(), 0600);
  std::filesystem::create_symlink(kept, link);
  ASSERT_TRUE(save_plot_to_path(job, document, link));
  EXPECT_FALSE(job.open);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::ifstream in(kept, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written.rfind("%PDF", 0), 0u);
  EXPECT_EQ(written.find(std::string(64, 'x')), std::string::npos);  // nothing of the old content is left
  struct stat info {};
  ASSERT_EQ(::stat(kept.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::filesystem::remove_all(dir);
}

// The dialog's save step: a failure stays in the dialog as "Could not print: "
// and the error, the dialog kept open; a saved plot closes it and gives the
// status line "Plotted to" and the path.
TEST(PrintDialog, SavingReportsFailuresInTheDialogAndSuccessInTheStatusLine) {
  doc::Drawing d;
  doc::Line line;
  line.end = {10.0, 5.0, 0.0};
  d.model.insert(Entity{line, on_layer("0"), Handle{0x20}});
  const std::filesystem::path dir = scratch("dialog-save");
  ViewerDocument document = document_of(std::move(d), dir / "plan.dxf");
  std::ofstream(document.path) << "0\nEOF\n";
  PrintJob job;
  auto services = std::make_shared<PrintServices>();
  services->list_printers = [] { return std::vector<print::PrinterQueue>{}; };
  services->query_printers = [] { return false; };
  job.services = services;
  job.refresh_from_document(document);
  ASSERT_TRUE(job.open);

  EXPECT_EQ(save_pdf_to(job, document, Language::English, document.path), std::nullopt);
  EXPECT_EQ(job.message, "Could not print: the print output would overwrite the drawing; choose another file");
  EXPECT_TRUE(job.open);

  const std::filesystem::path out = dir / "plan.pdf";
  EXPECT_EQ(save_pdf_to(job, document, Language::English, out), "Plotted to " + out.string());
  EXPECT_FALSE(job.open);
  EXPECT_FALSE(job.message);
  EXPECT_TRUE(std::filesystem::exists(out));
  std::filesystem::remove_all(dir);
}

// The printer hand-off: the title is the suggested file name without any
// trailing ".pdf", the job's options go along, a PNG page setup still gives a
// PDF, and failures come back unchanged with the job left as it was.
TEST(PrintJob, PrinterHandOffTitleOptionsAndFailures) {
  doc::Drawing d;
  doc::Layout sheet("Plan.pdf", 1);
  sheet.page_setup.device = "Vorn PNG";
  d.layouts.push_back(sheet);
  d.layouts.push_back(doc::Layout("Other", 2));
  d.model.insert(Entity{doc::Line{{0, 0, 0}, {10, 5, 0}}, on_layer("0"), Handle{0x20}});
  ViewerDocument document = document_of(std::move(d), "/d/house.dxf");
  document.current_sheet = 1;
  PrintJob job;
  auto services = std::make_shared<PrintServices>();
  services->list_printers = [] { return std::vector<print::PrinterQueue>{}; };
  services->query_printers = [] { return false; };
  std::vector<print::PrintOptions> sent;
  std::vector<std::string> heads;
  Result<std::string> answer = make_error("the print spooler refused the job: busy");
  services->submit = [&](std::span<const std::uint8_t> pdf, const print::PrintOptions& options) -> Result<std::string> {
    sent.push_back(options);
    heads.emplace_back(pdf.begin(), pdf.begin() + std::min<std::size_t>(pdf.size(), 5));
    return answer;
  };
  job.services = services;
  job.refresh_from_document(document);
  ASSERT_TRUE(job.settings);
  ASSERT_EQ(job.settings->format, plot::PlotFormat::Png);
  job.copies = 3;
  job.monochrome = true;
  job.duplex = 1;
  job.message = "kept";

  const auto refused = send_to_printer(job, document);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "the print spooler refused the job: busy");
  EXPECT_TRUE(job.open);
  EXPECT_EQ(job.message, std::optional<std::string>("kept"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(default_output_name(job, document.path), "house-Plan.pdf.pdf");
  EXPECT_EQ(sent[0].title, "house-Plan");  // both ".pdf" endings go
  EXPECT_FALSE(sent[0].queue);             // no printer chosen: the system default
  EXPECT_EQ(sent[0].copies, 3u);
  EXPECT_TRUE(sent[0].monochrome);
  EXPECT_EQ(sent[0].sides, 1);
  EXPECT_EQ(heads[0], "%PDF-");  // the PNG device of the page setup does not matter

  answer = std::string("request id is lab-7 (1 file(s))");
  job.printer = "lab";
  const auto done = send_to_printer(job, document);
  ASSERT_TRUE(done);
  EXPECT_EQ(done.value(), "request id is lab-7 (1 file(s))");
  EXPECT_EQ(sent.back().queue, std::optional<std::string>("lab"));
  EXPECT_FALSE(job.open);
  EXPECT_FALSE(job.message);

  // All sheets: one PDF of the layouts; without layout sheets nothing is sent.
  job.set_target(document, PrintTarget::All);
  ASSERT_EQ(job.sheet_settings.size(), 2u);
  const auto all = plot_to_pdf(job, document);
  ASSERT_TRUE(all);
  EXPECT_EQ(std::string(all.value().begin(), all.value().begin() + 5), "%PDF-");
  job.sheet_settings.clear();
  job.open = true;
  EXPECT_EQ(send_to_printer(job, document).error().message, "this drawing has no layout sheets");
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_TRUE(job.open);
}

TEST(PrintJob, RefreshTargetsPrintersAndFiles) {
  doc::Drawing d;
  d.layouts.push_back(doc::Layout("Sheet", 1));
  d.layouts.push_back(doc::Layout("Other", 2));
  ViewerDocument document = document_of(std::move(d));
  PrintJob job;
  auto services = std::make_shared<PrintServices>();
  std::vector<print::PrinterQueue> queues;
  bool tool_runs = true;
  services->list_printers = [&] { return queues; };
  services->query_printers = [&] { return tool_runs; };
  job.services = services;

  job.refresh_from_document(document);
  EXPECT_TRUE(job.open);
  EXPECT_EQ(job.target, PrintTarget::Model);
  EXPECT_EQ(job.sheet_settings.size(), 2u);
  EXPECT_EQ(job.printer_status, 119);
  tool_runs = false;
  job.printer = "Office";
  refresh_printers(job);
  EXPECT_EQ(job.printer_status, 121);
  EXPECT_FALSE(job.printer);  // no printer listed: none stays chosen

  document.current_sheet = 1;
  job.refresh_from_document(document);
  EXPECT_EQ(job.target, PrintTarget::Current);
  ASSERT_TRUE(job.settings);
  EXPECT_EQ(job.settings->sheet, std::optional<std::string>("Sheet"));
  job.message = "kept";
  job.set_target(document, PrintTarget::Current);
  EXPECT_EQ(job.message, std::optional<std::string>("kept"));
  job.preview_dirty = false;
  job.set_target(document, PrintTarget::All);
  EXPECT_FALSE(job.message);
  EXPECT_TRUE(job.preview_dirty);
  EXPECT_TRUE(job.settings);
  // Back to the model: its own settings, without a sheet name.
  job.set_target(document, PrintTarget::Model);
  ASSERT_TRUE(job.settings);
  EXPECT_FALSE(job.settings->sheet);
  // A current sheet past the list prints the model.
  document.current_sheet = 99;
  job.refresh_from_document(document);
  EXPECT_EQ(job.target, PrintTarget::Model);
  ASSERT_TRUE(job.settings);
  EXPECT_FALSE(job.settings->sheet);
  document.current_sheet = 1;

  queues = {{"Office", "", false}, {"lab", "", true}, {"None", "", false}};
  job.printer = "LAB";
  refresh_printers(job);
  EXPECT_EQ(job.printer, std::optional<std::string>("LAB"));
  EXPECT_EQ(job.printer_status, 255);  // a listed printer: no note
  EXPECT_EQ(job.printers.size(), 3u);
  // The page setup's device picks a listed queue in any ASCII case, by its
  // listed name; a device that names no queue leaves the choice as it was.
  for (const auto& [device, printer, to_printer] :
       {std::tuple{" OFFICE ", std::optional<std::string>("Office"), true},
        std::tuple{"DWG To PDF.pc3", std::optional<std::string>("lab"), false},
        // "none" names no device, even with a queue of that name.
        std::tuple{" none", std::optional<std::string>("lab"), false}}) {
    document.drawing->layouts.items_mut()[0].page_setup.device = device;
    job.printer = "lab";
    job.to_printer = false;
    job.refresh_from_document(document);
    EXPECT_EQ(job.printer, printer) << device;
    EXPECT_EQ(job.to_printer, to_printer) << device;
  }
  job.to_printer = false;
  queues = {{"Office", "", false}};
  refresh_printers(job);
  EXPECT_FALSE(job.printer);

  plot::Pc3PaperList empty;
  empty.warnings = {"one", "two"};
  EXPECT_EQ(job.use_pc3_papers("x.pc3", empty).error().message, "one; two");
  plot::Pc3PaperList papers;
  papers.papers.push_back(plot::Pc3Paper{"Roll", 300.0, 900.0, {1, 2, 3, 4}});
  papers.papers.push_back(plot::Pc3Paper{" Wide ", 500.0, 900.0, {1, 2, 3, 4}});
  papers.default_paper = "  roll ";
  papers.warnings = {"a paper without a size was left out"};
  job.set_target(document, PrintTarget::Current);
  job.preview_dirty = false;
  ASSERT_TRUE(job.use_pc3_papers("/x/plotter.pc3", papers));
  EXPECT_TRUE(job.preview_dirty);  // the default paper changed the settings
  EXPECT_EQ(job.settings->paper_name, "Roll");
  EXPECT_EQ(job.settings->paper_width_mm, 300.0);
  EXPECT_EQ(job.settings->margins_mm, (std::array<double, 4>{1, 2, 3, 4}));
  EXPECT_EQ(job.pc3_file_name, std::optional<std::string>("plotter.pc3"));
  EXPECT_EQ(job.pc3_warnings, std::vector<std::string>{"a paper without a size was left out"});
  // A list paper whose own name carries blanks is not trimmed to match.
  job.pc3_papers->default_paper = "wide";
  job.apply_pc3_default_paper();
  EXPECT_EQ(job.settings->paper_name, "Roll");
  // Switching back to the current sheet rebuilds its settings, without a
  // plot-style table loaded before.
  // A table loaded from a file replaces the page setup's table name; its
  // warnings and file name come with it, and the preview is marked.
  job.settings->plot_style_name = "acad.ctb";
  job.preview_dirty = false;
  ASSERT_TRUE(job.use_plot_style_table("/x/mono.ctb", std::make_shared<const doc::PlotStyleTable>(), {"w"}));
  EXPECT_EQ(job.settings->plot_style_name, "");
  EXPECT_EQ(job.style_warnings, std::vector<std::string>{"w"});
  EXPECT_TRUE(job.preview_dirty);
  job.set_target(document, PrintTarget::All);
  EXPECT_TRUE(job.settings->plot_style_table);
  job.set_target(document, PrintTarget::Current);
  EXPECT_FALSE(job.settings->plot_style_table);
  EXPECT_EQ(job.style_file_name, std::optional<std::string>("mono.ctb"));
  // A refresh forgets the loaded file's name; raster images of every plot are looked up beside the drawing.
  doc::Drawing placed_drawing;
  placed_drawing.layouts.push_back(doc::Layout("Sheet", 1));
  const ViewerDocument placed = document_of(std::move(placed_drawing), "/drawings/site/plan.dxf");
  job.scale_text = "1:7";
  job.preview = PrintPreview{};
  job.message = "Saved";
  job.refresh_from_document(placed);
  EXPECT_FALSE(job.message);
  EXPECT_FALSE(job.style_file_name);
  EXPECT_FALSE(job.preview);  // the earlier drawing's preview is not shown for this one
  ASSERT_TRUE(job.settings);
  EXPECT_EQ(job.scale_text, format_scale(job.settings->scale));
  ASSERT_TRUE(job.settings);
  EXPECT_EQ(job.settings->image_folder, "/drawings/site");
  ASSERT_EQ(job.sheet_settings.size(), 1u);
  EXPECT_EQ(job.sheet_settings[0].image_folder, "/drawings/site");
  job.set_target(placed, PrintTarget::Current);
  ASSERT_TRUE(job.settings);
  EXPECT_EQ(job.settings->image_folder, "/drawings/site");
  // A path that ends in no name is shown whole.
  EXPECT_EQ(display_name("/x/.."), "/x/..");
  EXPECT_EQ(display_name("/x/mono.ctb"), "mono.ctb");

  const std::filesystem::path dir = scratch("styles");
  const std::filesystem::path big = dir / "big.ctb";
  std::ofstream(big) << std::string(4194305, 'x');
  EXPECT_EQ(load_plot_style_file(big).error().message,
            "`" + big.string() + "` is larger than the 4194304-byte limit");
  EXPECT_NE(load_plot_style_file(dir / "missing.ctb").error().message.find("cannot read `"), std::string::npos);
  // Exactly at the limit the file reaches the table reader.
  std::filesystem::resize_file(big, 4194304);
  const auto at_limit = load_plot_style_file(big);
  EXPECT_TRUE(at_limit || at_limit.error().message.find("-byte limit") == std::string::npos);
  std::filesystem::remove_all(dir);

  PrintJob none;
  none.target = PrintTarget::All;
  EXPECT_EQ(plot_to_pdf(none, document).error().message, "this drawing has no layout sheets");
  none.target = PrintTarget::Current;
  EXPECT_EQ(plot_to_pdf(none, document).error().message, "nothing to plot");
  EXPECT_EQ(none.use_plot_style_table("a.ctb", nullptr, {}).error().message, "nothing to plot");
}

TEST(PrintDialog, ScaleTexts) {
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"1:50", 0.02},     {" 1 : 50 ", 0.02},  {"1/4", 0.25},       {"2", 2.0},         {"2x", 2.0},
      {"2X", 2.0},        {"0.5xx", 0.5},      {".5", 0.5},         {"2e3", 2000.0},    {"2 x", std::nullopt},
      {"x", std::nullopt}, {"", std::nullopt}, {"big", std::nullopt}, {"1:0", std::nullopt},
      {"0:5", std::nullopt}, {"-1:5", std::nullopt}, {"1:2:3", std::nullopt}, {"inf", std::nullopt},
      {"0", std::nullopt}};
  for (const auto& [text, value] : cases) {
    const std::optional<double> parsed = parse_scale(text);
    ASSERT_EQ(parsed.has_value(), value.has_value()) << "'" << text << "'";
    if (value) {
      EXPECT_DOUBLE_EQ(*parsed, *value) << "'" << text << "'";
    }
  }
}

TEST(PrintDialog, PreviewIsRenderedOnlyWhenItsSettingsOrResolutionChange) {
  plot::PlotSettings a0;
  a0.paper_width_mm = 841.0;
  a0.paper_height_mm = 1189.0;
  EXPECT_DOUBLE_EQ(preview_dpi(a0), 50.0);
  a0.paper_width_mm = a0.paper_height_mm = 50.0;
  EXPECT_DOUBLE_EQ(preview_dpi(a0), 300.0);
  // A width that is not a number yields the height; with no number at all the paper counts as 1 mm.
  a0.paper_width_mm = std::nan("");
  a0.paper_height_mm = 1189.0;
  EXPECT_DOUBLE_EQ(preview_dpi(a0), 50.0);
  a0.paper_height_mm = std::nan("");
  EXPECT_DOUBLE_EQ(preview_dpi(a0), 300.0);
  a0.paper_width_mm = 210.0;
  a0.paper_height_mm = 297.0;
  EXPECT_NEAR(preview_dpi(a0), 59.86, 0.01);

  PrintJob job;
  job.target = PrintTarget::Model;
  job.settings = a0;
  double dpi = 0.0;
  ASSERT_EQ(preview_to_render(job, dpi), &*job.settings);
  EXPECT_FALSE(job.preview_dirty);
  EXPECT_EQ(preview_to_render(job, dpi), nullptr);  // not marked: nothing to do
  job.preview = PrintPreview{};
  job.preview->settings = *job.settings;
  job.preview->dpi = dpi;
  // Marked, but the settings (the table by content) equal the cached ones.
  auto table = std::make_shared<doc::PlotStyleTable>();
  table->name = "mono.ctb";
  job.settings->plot_style_table = table;
  job.preview->settings.plot_style_table = std::make_shared<doc::PlotStyleTable>(*table);
  job.preview_dirty = true;
  EXPECT_EQ(preview_to_render(job, dpi), nullptr);
  EXPECT_TRUE(job.preview);
  // A table of other content, or another resolution, is rendered anew.
  auto other = std::make_shared<doc::PlotStyleTable>(*table);
  other->name = "other.ctb";
  job.preview->settings.plot_style_table = other;
  job.preview_dirty = true;
  EXPECT_EQ(preview_to_render(job, dpi), &*job.settings);
  job.preview->settings.plot_style_table = std::make_shared<doc::PlotStyleTable>(*table);
  job.preview->dpi = dpi + 1.0;
  job.preview_dirty = true;
  EXPECT_EQ(preview_to_render(job, dpi), &*job.settings);
  job.preview->dpi = dpi;
  // For all sheets the first sheet's settings are previewed.
  job.target = PrintTarget::All;
  job.sheet_settings = {*job.settings};
  job.sheet_settings[0].paper_width_mm = job.sheet_settings[0].paper_height_mm = 50.0;
  job.preview_dirty = true;
  EXPECT_EQ(preview_to_render(job, dpi), &job.sheet_settings.front());
  EXPECT_DOUBLE_EQ(dpi, 300.0);
  job.target = PrintTarget::Model;
  job.preview->dpi = dpi = preview_dpi(*job.settings);
  job.settings->landscape = !job.settings->landscape;
  job.preview_dirty = true;
  EXPECT_EQ(preview_to_render(job, dpi), &*job.settings);
  // Nothing to show: the cached preview is dropped.
  job.settings.reset();
  job.preview_dirty = true;
  EXPECT_EQ(preview_to_render(job, dpi), nullptr);
  EXPECT_FALSE(job.preview);
}

// A cached preview is reused only when every setting that shapes the plot is
// equal: a change to any one of them renders the preview anew.
TEST(PrintDialog, EachSettingOnItsOwnMakesThePreviewDiffer) {
  const plot::PlotSettings base;
  EXPECT_TRUE(same_plot_settings(base, base));
  using Change = void (*)(plot::PlotSettings&);
  const std::pair<const char*, Change> changes[] = {
      {"window", [](plot::PlotSettings& s) { s.window = plot::PlotRect{0, 0, 1, 1}; }},
      {"device", [](plot::PlotSettings& s) { s.device_name = "Office"; }},
      {"paper", [](plot::PlotSettings& s) { s.paper_name = "ISO A4"; }},
      {"style name", [](plot::PlotSettings& s) { s.plot_style_name = "Thin"; }},
      {"sheet", [](plot::PlotSettings& s) { s.sheet = std::string("Layout1"); }},
      {"paper width", [](plot::PlotSettings& s) { s.paper_width_mm = 210.0; }},
      {"paper height", [](plot::PlotSettings& s) { s.paper_height_mm = 297.0; }},
      {"margins", [](plot::PlotSettings& s) { s.margins_mm[2] = 5.0; }},
      {"scale", [](plot::PlotSettings& s) { s.scale = 0.5; }},
      {"offset x", [](plot::PlotSettings& s) { s.offset_mm[0] = 10.0; }},
      {"offset y", [](plot::PlotSettings& s) { s.offset_mm[1] = -10.0; }},
      {"table", [](plot::PlotSettings& s) { s.plot_style_table = std::make_shared<doc::PlotStyleTable>(); }},
      {"image folder", [](plot::PlotSettings& s) { s.image_folder = "/d"; }},
      {"raster dpi", [](plot::PlotSettings& s) { s.raster_dpi = 150.0; }},
      {"curve accuracy", [](plot::PlotSettings& s) { s.curve_accuracy_mm = 0.1; }},
      {"landscape", [](plot::PlotSettings& s) { s.landscape = !s.landscape; }},
      {"fit", [](plot::PlotSettings& s) { s.fit_to_paper = !s.fit_to_paper; }},
      {"center", [](plot::PlotSettings& s) { s.center = !s.center; }},
      {"lineweights", [](plot::PlotSettings& s) { s.plot_lineweights = !s.plot_lineweights; }},
      {"transparency", [](plot::PlotSettings& s) { s.plot_transparency = !s.plot_transparency; }},
      {"format", [](plot::PlotSettings& s) { s.format = plot::PlotFormat::Png; }},
      {"area extents", [](plot::PlotSettings& s) { s.area = plot::PlotArea::Extents; }},
      {"area window", [](plot::PlotSettings& s) { s.area = plot::PlotArea::Window; }},
  };
  for (const auto& [what, change] : changes) {
    plot::PlotSettings changed = base;
    change(changed);
    EXPECT_FALSE(same_plot_settings(base, changed)) << what;
    EXPECT_FALSE(same_plot_settings(changed, base)) << what;
  }
  // Through the job: a new area with everything else equal is rendered.
  PrintJob job;
  job.target = PrintTarget::Model;
  job.settings = base;
  double dpi = 0.0;
  ASSERT_EQ(preview_to_render(job, dpi), &*job.settings);
  job.preview = PrintPreview{};
  job.preview->settings = base;
  job.preview->dpi = dpi;
  job.settings->area = plot::PlotArea::Extents;
  job.preview_dirty = true;
  EXPECT_EQ(preview_to_render(job, dpi), &*job.settings);
}

TEST(Startup, FindAndPrintDialogLoadTheDrawingsFirst) {
  const std::filesystem::path dir = scratch("startup");
  const std::filesystem::path good = dir / "good.dxf";
  std::ofstream(good) << "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n1\n20\n2\n40\n1\n1\nfind me\n0\nENDSEC\n0\nEOF\n";
  WindowRun run;
  run.files = {good, dir / "missing.dxf", good};
  run.find_text = "find";
  ViewerApp app = create_viewer_app(run);
  EXPECT_EQ(app.documents.size(), 1u);
  EXPECT_NE(app.status_line.find("Could not open the drawing: "), std::string::npos);
  EXPECT_TRUE(app.show_search);
  EXPECT_EQ(app.search_results.size(), 1u);
  // The search runs with the options at their start values: case is matched.
  run.find_text = "FIND";
  EXPECT_TRUE(create_viewer_app(run).search_results.empty());

  WindowRun dialog;
  dialog.files = {good, good};
  dialog.open_print_dialog = true;
  dialog.plot_style_file = dir / "missing.ctb";
  dialog.pc3_file = dir / "missing.pc3";
  dialog.print_target = PrintTarget::Model;
  dialog.printer_name = "DEFAULT";
  ::testing::internal::CaptureStderr();
  ViewerApp printing = create_viewer_app(dialog);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(told.rfind("vorn-viewer: cannot read `" + (dir / "missing.ctb").string() + "`: ", 0), 0u) << told;
  // The .pc3 file's failure is told on its own line after it.
  EXPECT_NE(told.find("\nvorn-viewer: cannot read `" + (dir / "missing.pc3").string() + "`: "), std::string::npos)
      << told;
  // The dialog is set up for the last drawing that opened.
  EXPECT_EQ(printing.current_document, 1u);
  EXPECT_TRUE(printing.print_job.open);
  EXPECT_EQ(printing.print_job.target, PrintTarget::Model);
  EXPECT_TRUE(printing.print_job.to_printer);
  EXPECT_FALSE(printing.print_job.printer);
  // Preselecting a printer clears the dialog's message and keeps the name as typed.
  printing.print_job.message = "Saved";
  preselect_printer(printing, "Office");
  EXPECT_FALSE(printing.print_job.message);
  EXPECT_EQ(printing.print_job.printer, std::optional<std::string>("Office"));
  // A target other than the current sheet is set on the job: all sheets, which the refresh never picks.
  WindowRun every;
  every.files = {good};
  every.open_print_dialog = true;
  every.print_target = PrintTarget::All;
  EXPECT_EQ(create_viewer_app(every).print_job.target, PrintTarget::All);

  // Without a drawing that opened the dialog stays closed and nothing is preselected, but a
  // plot-style file that cannot be read is still reported.
  dialog.files = {dir / "missing.dxf"};
  ::testing::internal::CaptureStderr();
  ViewerApp nothing = create_viewer_app(dialog);
  EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("vorn-viewer: ", 0), 0u);
  EXPECT_FALSE(nothing.print_job.open);
  EXPECT_FALSE(nothing.print_job.to_printer);
  // A table that reads well has nothing to go into without a drawing: that too is told.
  const unsigned char table[] = {
      0x50, 0x49, 0x41, 0x46, 0x49, 0x4C, 0x45, 0x56, 0x45, 0x52, 0x53, 0x49, 0x4F, 0x4E, 0x5F, 0x32, 0x2E, 0x30, 0x2C,
      0x43, 0x54, 0x42, 0x56, 0x45, 0x52, 0x31, 0x2C, 0x63, 0x6F, 0x6D, 0x70, 0x72, 0x65, 0x73, 0x73, 0x0D, 0x0A, 0x70,
      0x6D, 0x7A, 0x6C, 0x69, 0x62, 0x63, 0x6F, 0x64, 0x65, 0x63, 0x89, 0x11, 0xCA, 0x75, 0x21, 0x00, 0x00, 0x00, 0x27,
      0x00, 0x00, 0x00, 0x78, 0x9C, 0x2B, 0xC8, 0xC9, 0x2F, 0x89, 0x2F, 0x2E, 0xA9, 0xCC, 0x49, 0xAD, 0xE6, 0x52, 0x30,
      0x00, 0x62, 0x85, 0xE2, 0xE4, 0xA2, 0xD4, 0xD4, 0x3C, 0x5B, 0x53, 0x03, 0x2E, 0x85, 0x5A, 0xAE, 0x5A, 0x2E, 0x00,
      0xC3, 0x98, 0x0A, 0x44};  // a one-style table in its compressed container
  std::ofstream(dir / "mono.ctb", std::ios::binary).write(reinterpret_cast<const char*>(table), sizeof table);
  ASSERT_TRUE(load_plot_style_file(dir / "mono.ctb"));
  dialog.plot_style_file = dir / "mono.ctb";
  dialog.pc3_file.reset();
  ::testing::internal::CaptureStderr();
  create_viewer_app(dialog);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vorn-viewer: nothing to plot\n");

  WindowRun background;
  background.files = {good, good, good};
  // Without the Print dialog the window reads no plot-style or .pc3 file.
  background.pc3_file = dir / "missing.pc3";
  background.plot_style_file = dir / "missing.ctb";
  ::testing::internal::CaptureStderr();
  ViewerApp queued = create_viewer_app(background);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(queued.opening_job);
  EXPECT_EQ(queued.pending_paths.size(), 2u);
  cancel_opening(queued);
  EXPECT_TRUE(queued.pending_paths.empty());
  std::filesystem::remove_all(dir);
}


// ---------------------------------------------------------------- bars without a window

// One frame of the toolkit without a window or renderer: the font atlas is
// built in memory and the draw data is read back as vertices.
class HeadlessFrame {
 public:
  HeadlessFrame() {
    test_support::create_headless_imgui_context(1280, 800);
  }
  ~HeadlessFrame() { ImGui::DestroyContext(); }
  void begin() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1280, 200));
    ImGui::Begin("headless-bar");
  }
  // Ends the frame; the colours of every vertex drawn.
  std::vector<ImU32> end() {
    ImGui::End();
    ImGui::Render();
    std::vector<ImU32> colours;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i)
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) colours.push_back(v.col);
    return colours;
  }
};

// A dialog that ends with a failure status was cancelled: what it printed is
// no choice. A program in a PATH entry that is not absolute is not run: the
// built-in browser opens instead.
TEST(FileDialog, ACancelledDialogChoosesNothingAndRelativePathEntriesAreSkipped) {
  const std::filesystem::path dir = dialog_stand_in("zenity-cancel", "zenity", "#!/bin/sh\necho /tmp/a.dxf\nexit 1\n");
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  {
    ScopedEnv path("PATH", dir.string());
    const auto answer = ask_for_files(FilePurpose::OpenDrawings, false);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->empty());
    EXPECT_FALSE(file_browser_open());
  }
  {
    ScopedEnv path("PATH", std::filesystem::relative(dir).string());
    ASSERT_FALSE(std::filesystem::relative(dir).is_absolute());
    EXPECT_EQ(ask_for_files(FilePurpose::OpenDrawings, false), std::nullopt);
    EXPECT_TRUE(file_browser_open());
    // The browser answers and closes.
    HeadlessFrame frame;
    choose_in_file_browser(dir / "b.dxf");
    ImGui::NewFrame();
    const auto chosen = file_browser_frame(Language::English);
    ImGui::Render();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->second, (std::vector<std::filesystem::path>{dir / "b.dxf"}));
    EXPECT_FALSE(file_browser_open());
  }
  std::filesystem::remove_all(dir);
}

// What each shortcut does: Ctrl+F shows the search panel (a second press
// keeps it), Ctrl+Shift+L toggles the layers panel, F1 shows About, Home asks
// for a fit; Ctrl+W and Ctrl+P need a document; Enter finishes an area only.
TEST(Shortcuts, EachShortcutsEffectOnTheViewer) {
  ViewerApp app;
  auto services = std::make_shared<PrintServices>();
  services->list_printers = [] { return std::vector<print::PrinterQueue>{}; };
  services->query_printers = [] { return false; };
  app.print_job.services = services;
  app.fit_requested = false;
  for (int i = 0; i < 2; ++i) {
    apply_shortcut(app, Shortcut::ShowSearch, true);
    EXPECT_TRUE(app.show_search);
    apply_shortcut(app, Shortcut::About, true);
    EXPECT_TRUE(app.show_about);
  }
  apply_shortcut(app, Shortcut::ToggleLayers, true);
  EXPECT_TRUE(app.show_layers);
  apply_shortcut(app, Shortcut::ToggleLayers, true);
  EXPECT_FALSE(app.show_layers);
  apply_shortcut(app, Shortcut::Fit, true);
  EXPECT_TRUE(app.fit_requested);
  apply_shortcut(app, Shortcut::CloseDocument, true);  // no document: nothing
  apply_shortcut(app, Shortcut::Print, true);
  EXPECT_FALSE(app.print_job.open);

  for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) add_document(app, document_of(doc::Drawing{}, name));
  apply_shortcut(app, Shortcut::Print, true);
  EXPECT_TRUE(app.print_job.open);
  app.highlight = Handle{7};
  app.fit_requested = false;
  apply_shortcut(app, Shortcut::CloseDocument, true);
  ASSERT_EQ(app.documents.size(), 2u);
  EXPECT_EQ(app.current_document, 1u);
  EXPECT_TRUE(app.fit_requested);
  EXPECT_FALSE(app.highlight);

  struct Case {
    MeasureMode mode;
    std::optional<double> area;
  };
  for (const Case c : {Case{kMeasureArea, 6.0}, Case{kMeasureDistance, std::nullopt}, Case{kMeasureNone, std::nullopt}}) {
    SCOPED_TRACE(int(c.mode));
    app.measuring.measure_mode = c.mode;
    app.measuring.measure_points = {{0, 0}, {4, 0}, {0, 3}};
    app.measuring.measurement.reset();
    apply_shortcut(app, Shortcut::FinishArea, true);
    if (c.area) {
      ASSERT_TRUE(app.measuring.measurement);
      EXPECT_EQ(app.measuring.measurement->value, *c.area);
      EXPECT_EQ(app.measuring.measurement->kind, kMeasureArea);
    } else {
      EXPECT_FALSE(app.measuring.measurement);
    }
  }
}

// The Print dialog stays open over a document; once no document is left it is
// closed in the same frame and its own status text dropped.
TEST(PrintDialogFrame, ClosedWhenNoDocumentIsLeft) {
  HeadlessFrame frame;
  ViewerApp app;
  auto services = std::make_shared<PrintServices>();
  services->list_printers = [] { return std::vector<print::PrinterQueue>{}; };
  services->query_printers = [] { return false; };
  app.print_job.services = services;
  add_document(app, document_of(doc::Drawing{}));
  app.print_job.refresh_from_document(*app.current());
  frame.begin();
  print_dialog_frame(app, true);
  frame.end();
  EXPECT_TRUE(app.print_job.open);
  app.print_job.message = "an earlier error";
  close_current_document(app);
  frame.begin();
  print_dialog_frame(app, true);
  frame.end();
  EXPECT_FALSE(app.print_job.open);
  EXPECT_FALSE(app.print_job.message);
}

// What the built-in browser answers goes where it was asked for: drawings to
// the opening queue in order, a plot-style file and a .pc3 file to the Print
// dialog as files of their kinds, a PDF path to the save whose text lands in
// the status line.
TEST(FileChoice, EachPurposeGoesWhereItWasAskedFor) {
  ViewerApp app;
  const std::filesystem::path dir = scratch("file-choice");
  take_file_choice(app, FilePurpose::OpenPlotStyle, {dir / "pens.ctb"});
  ASSERT_TRUE(app.print_job.pending_file);
  EXPECT_EQ(app.print_job.pending_file->kind, 0);
  EXPECT_EQ(app.print_job.pending_file->path, dir / "pens.ctb");
  take_file_choice(app, FilePurpose::OpenPc3, {dir / "plotter.pc3"});
  ASSERT_TRUE(app.print_job.pending_file);
  EXPECT_EQ(app.print_job.pending_file->kind, 1);
  EXPECT_EQ(app.print_job.pending_file->path, dir / "plotter.pc3");
  app.print_job.pending_file.reset();
  take_file_choice(app, FilePurpose::OpenPc3, {});
  EXPECT_FALSE(app.print_job.pending_file);

  take_file_choice(app, FilePurpose::OpenDrawings, {dir / "missing" / "a.dxf", dir / "missing" / "b.dxf"});
  ASSERT_TRUE(app.opening_job);
  EXPECT_EQ(app.opening_job->path(), dir / "missing" / "a.dxf");
  EXPECT_EQ(app.pending_paths, (std::deque<std::filesystem::path>{dir / "missing" / "b.dxf"}));
  cancel_opening(app);

  doc::Drawing d;
  doc::Line line;
  line.end = {10.0, 5.0, 0.0};
  d.model.insert(Entity{line, on_layer("0"), Handle{0x20}});
  add_document(app, document_of(std::move(d), dir / "plan.dxf"));
  auto services = std::make_shared<PrintServices>();
  services->list_printers = [] { return std::vector<print::PrinterQueue>{}; };
  services->query_printers = [] { return false; };
  app.print_job.services = services;
  app.print_job.refresh_from_document(*app.current());
  app.language = Language::English;
  take_file_choice(app, FilePurpose::SavePdf, {dir / "out.pdf"});
  EXPECT_EQ(app.status_line, "Plotted to " + (dir / "out.pdf").string());
  EXPECT_TRUE(std::filesystem::exists(dir / "out.pdf"));
  std::filesystem::remove_all(dir);
}

// The window's title: the program's name alone, or the current document's
// file name, a blank, an em dash, a blank and the program's name.
TEST(WindowTitle, NamesTheCurrentDocument) {
  ViewerApp app;
  app.language = Language::English;
  EXPECT_EQ(window_title(app), "Vorn Viewer");
  add_document(app, document_of(doc::Drawing{}, "/plans/site plan.dxf"));
  add_document(app, document_of(doc::Drawing{}, "b.dwg"));
  EXPECT_EQ(window_title(app), "b.dwg \u2014 Vorn Viewer");
  app.current_document = 0;
  EXPECT_EQ(window_title(app), "site plan.dxf \u2014 Vorn Viewer");
}

TEST(Toolbar, TheProgramNameIsAStrongLabel) {
  HeadlessFrame frame;
  ViewerApp app;
  apply_viewer_visuals(app.colors);
  frame.begin();
  toolbar(app, true);
  const std::vector<ImU32> colours = frame.end();
  ASSERT_NE(to_u32(app.colors.text), kStrong);
  EXPECT_NE(std::find(colours.begin(), colours.end(), kStrong), colours.end());
}

// The style takes the viewer's colours once; the selection and pressed fills
// are the accent scaled byte by byte (0.45 and 0.35, rounded half up).
TEST(Visuals, ColoursAndScaledAccent) {
  HeadlessFrame frame;
  ViewerApp app;
  apply_viewer_visuals(app.colors);
  const ImGuiStyle& style = ImGui::GetStyle();
  const auto bytes = [](const ImVec4& c) {
    return Rgba{static_cast<std::uint8_t>(c.x * 255.0f + 0.5f), static_cast<std::uint8_t>(c.y * 255.0f + 0.5f),
                static_cast<std::uint8_t>(c.z * 255.0f + 0.5f), static_cast<std::uint8_t>(c.w * 255.0f + 0.5f)};
  };
  const struct {
    ImGuiCol slot;
    Rgba expected;
  } cases[] = {
      {ImGuiCol_Text, app.colors.text},
      {ImGuiCol_WindowBg, app.colors.panel_fill},
      {ImGuiCol_FrameBg, app.colors.canvas_background},
      {ImGuiCol_FrameBgHovered, app.colors.canvas_border},
      {ImGuiCol_TextSelectedBg, Rgba{35, 71, 101, 115}},
      {ImGuiCol_Header, Rgba{35, 71, 101, 115}},
      {ImGuiCol_FrameBgActive, Rgba{27, 55, 78, 89}},
      // Popups are windows; selectables and menu items are widgets, hovered and pressed.
      {ImGuiCol_PopupBg, app.colors.panel_fill},
      {ImGuiCol_HeaderHovered, app.colors.canvas_border},
      {ImGuiCol_HeaderActive, Rgba{27, 55, 78, 89}},
  };
  for (const auto& c : cases) {
    const Rgba got = bytes(style.Colors[c.slot]);
    EXPECT_TRUE(got.r == c.expected.r && got.g == c.expected.g && got.b == c.expected.b && got.a == c.expected.a)
        << ImGui::GetStyleColorName(c.slot) << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
        << int(got.a);
  }
  // Buttons keep the toolkit's own fills.
  ImGuiStyle dark;
  ImGui::StyleColorsDark(&dark);
  EXPECT_EQ(bytes(style.Colors[ImGuiCol_Button]).b, bytes(dark.Colors[ImGuiCol_Button]).b);
}

// The viewer's look puts widgets 6 points apart side by side and 4 apart in
// rows, and the gaps hold after a switch to the light theme; the other spacing
// values stay the toolkit's.
TEST(Visuals, WidgetSpacingHoldsInTheLightTheme) {
  HeadlessFrame frame;
  ViewerApp app;
  apply_viewer_visuals(app.colors);
  ImGui::StyleColorsLight();
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImGuiStyle toolkit;
  EXPECT_EQ(style.FramePadding.x, toolkit.FramePadding.x);
  EXPECT_EQ(style.FramePadding.y, toolkit.FramePadding.y);
  EXPECT_EQ(style.WindowPadding.x, toolkit.WindowPadding.x);
  EXPECT_EQ(style.ItemInnerSpacing.x, toolkit.ItemInnerSpacing.x);
  EXPECT_EQ(style.IndentSpacing, toolkit.IndentSpacing);

  frame.begin();
  ImGui::Button("first");
  const ImVec2 first_max = ImGui::GetItemRectMax();
  ImGui::SameLine();
  ImGui::Button("beside");
  const ImVec2 beside_min = ImGui::GetItemRectMin();
  ImGui::Button("below");
  const ImVec2 below_min = ImGui::GetItemRectMin();
  frame.end();
  EXPECT_FLOAT_EQ(beside_min.x - first_max.x, 6.0f);
  EXPECT_FLOAT_EQ(below_min.y - first_max.y, 4.0f);
}

// Presses the item of `label` (a toolkit label with its id) in the headless
// bar through the toolkit's remote activation: the next frame drawn reports
// it clicked.
void press(const std::string& label) {
  ImGuiWindow* bar = ImGui::FindWindowByName("headless-bar");
  ASSERT_NE(bar, nullptr);
  ImGui::ActivateItem(bar->GetID(label.c_str()));
}

// The print dialog's own close button (the cross in its title bar) closes it.
TEST(PrintDialog, TheTitleBarCloseButtonClosesTheDialog) {
  HeadlessFrame frame;
  ViewerDocument document = document_of(doc::Drawing{});
  PrintJob job;
  auto services = std::make_shared<PrintServices>();
  services->list_printers = [] { return std::vector<print::PrinterQueue>{}; };
  services->query_printers = [] { return false; };
  job.services = services;
  job.refresh_from_document(document);
  ASSERT_TRUE(job.open);
  const auto draw = [&] {
    frame.begin();
    EXPECT_EQ(print_dialog(job, document, Language::English, true), std::nullopt);
    frame.end();
  };
  draw();
  draw();
  EXPECT_TRUE(job.open) << "drawing the dialog leaves it open";
  ImGuiWindow* dialog = ImGui::FindWindowByName(label(Language::English, 102, "print-dialog").c_str());
  ASSERT_NE(dialog, nullptr);
  ImGui::ActivateItem(dialog->GetID("#CLOSE"));
  draw();
  draw();
  EXPECT_FALSE(job.open);
}

TEST(Toolbar, ZoomButtonsScaleTheViewHeightWithinItsLimits) {
  HeadlessFrame frame;
  ViewerApp app;
  const auto draw = [&] {
    frame.begin();
    toolbar(app, true);
    frame.end();
  };
  draw();
  press(label(app.language, 3, "zoomin"));
  draw();  // without a document the button is disabled and does nothing
  EXPECT_TRUE(app.documents.empty());

  add_document(app, document_of(doc::Drawing{}));
  const struct {
    const char* id;
    std::uint8_t key;
    double from;
    double to;
  } cases[] = {
      {"zoomin", 3, 1.0, 0.8}, {"zoomout", 4, 1.0, 1.25}, {"zoomin", 3, 1.2e-9, 1e-9}, {"zoomout", 4, 1e18, 1e18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    app.current()->view_height = c.from;
    app.fit_requested = true;
    draw();
    press(label(app.language, c.key, c.id));
    draw();
    EXPECT_DOUBLE_EQ(app.current()->view_height, c.to);
    EXPECT_FALSE(app.fit_requested);
  }
}

// The switches of the toolbar: buttons that need a document do nothing
// without one; Layers and Find text toggle their panels; Fit asks for a fit;
// the Lineweights box and About work with no document.
TEST(Toolbar, ButtonsSetTheirSwitches) {
  HeadlessFrame frame;
  ViewerApp app;
  const auto draw = [&] {
    frame.begin();
    toolbar(app, true);
    frame.end();
  };
  const auto click = [&](std::uint8_t key, const char* id) {
    press(label(app.language, key, id));
    draw();
  };
  draw();
  app.fit_requested = false;
  for (const auto& [key, id] : {std::pair<std::uint8_t, const char*>{41, "layers"}, {47, "find"}, {2, "fit"}}) {
    click(key, id);
  }
  EXPECT_FALSE(app.show_layers);
  EXPECT_FALSE(app.show_search);
  EXPECT_FALSE(app.fit_requested);
  const bool lineweights = app.show_lineweights;
  click(5, "lw");
  EXPECT_NE(app.show_lineweights, lineweights);
  click(6, "about");
  EXPECT_TRUE(app.show_about);
  click(6, "about");  // it opens the window, it does not toggle it
  EXPECT_TRUE(app.show_about);

  add_document(app, document_of(doc::Drawing{}));
  draw();
  const struct {
    std::uint8_t key;
    const char* id;
    bool ViewerApp::*flag;
  } toggles[] = {{41, "layers", &ViewerApp::show_layers}, {47, "find", &ViewerApp::show_search}};
  for (const auto& t : toggles) {
    SCOPED_TRACE(t.id);
    click(t.key, t.id);
    EXPECT_TRUE(app.*t.flag);
    click(t.key, t.id);
    EXPECT_FALSE(app.*t.flag);
  }
  app.fit_requested = false;
  click(2, "fit");
  EXPECT_TRUE(app.fit_requested);
}

TEST(TabRows, ClosingATabKeepsTheIndexAndASheetClickFits) {
  HeadlessFrame frame;
  ViewerApp app;
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) add_document(app, document_of(doc::Drawing{}, name));
  app.current_document = 1;
  const auto draw = [&] {
    frame.begin();
    document_tabs(app);
    if (ViewerDocument* document = app.current()) sheet_tabs(app, *document);
    frame.end();
  };
  draw();
  app.fit_requested = false;
  press("×##close0");  // A closes: the index stays 1, so C becomes current
  draw();
  ASSERT_EQ(app.documents.size(), 2u);
  EXPECT_EQ(document_title(*app.current()), "c.dxf");
  EXPECT_TRUE(app.fit_requested);
  press("×##close1");  // C closes: B is current again
  draw();
  ASSERT_EQ(app.documents.size(), 1u);
  EXPECT_EQ(document_title(*app.current()), "b.dxf");

  // A click on a document's name switches to it and clears the highlight.
  add_document(app, document_of(doc::Drawing{}, "d.dxf"));
  draw();
  app.highlight = doc::Handle{5};
  app.fit_requested = false;
  press(document_title(*app.documents[0]) + "##doc0");
  draw();
  EXPECT_EQ(app.current_document, 0u);
  EXPECT_TRUE(app.fit_requested);
  EXPECT_FALSE(app.highlight);

  // The sheet row: the current sheet clicked again fits it; another one becomes current.
  doc::Drawing sheets;
  sheets.layouts.push_back(doc::Layout("Plan", 1));
  add_document(app, document_of(std::move(sheets), "e.dxf"));
  draw();
  app.fit_requested = false;
  press(std::string(tr(app.language, 13)) + "##sheet0");
  draw();
  EXPECT_EQ(app.current()->current_sheet, 0u);
  EXPECT_TRUE(app.fit_requested);
  app.fit_requested = false;
  press("Plan##sheet1");
  draw();
  EXPECT_EQ(app.current()->current_sheet, 1u);
  EXPECT_TRUE(app.fit_requested);
}

// A document tab that fits in what is left of the row stays on it: only the
// name shown counts, not the hidden "##doc" suffix that keeps tab ids apart.
TEST(TabRows, ATabThatFitsStaysOnTheRow) {
  struct Row {
    float left_of_second = 0;  // where the second tab starts on the first row
    float right = 0;           // the row's right end
    bool second_wrapped = false;
  };
  const auto draw_two = [](const std::string& second_name) {
    HeadlessFrame frame;
    ViewerApp app;
    add_document(app, document_of(doc::Drawing{}, "a.dxf"));
    add_document(app, document_of(doc::Drawing{}, second_name));
    frame.begin();
    const float top = ImGui::GetCursorScreenPos().y;
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    document_tabs(app);
    const ImRect close = ImGui::GetCurrentContext()->LastItemData.Rect;  // the second tab's close button
    const float tab = ImGui::CalcTextSize(document_title(*app.documents[1]).c_str(), nullptr, true).x;
    Row row{close.Min.x - ImGui::GetStyle().ItemSpacing.x - tab, right,
            close.Min.y >= top + ImGui::GetTextLineHeightWithSpacing()};
    frame.end();
    return row;
  };
  const Row short_row = draw_two("b");
  ASSERT_FALSE(short_row.second_wrapped);
  const float room = short_row.right - short_row.left_of_second;
  // The longest name whose tab, with the 40 the close button needs, still fits.
  std::string name = "i";
  bool suffix_matters = false;
  {
    HeadlessFrame frame;  // measures with the font the tabs are drawn in
    frame.begin();
    while (ImGui::CalcTextSize((name + "i").c_str()).x + 40.0f <= room) name += "i";
    suffix_matters = ImGui::CalcTextSize((name + "##doc1").c_str()).x + 40.0f > room;
    frame.end();
  }
  ASSERT_TRUE(suffix_matters) << "the case does not tell the shown name from the full id";
  EXPECT_FALSE(draw_two(name).second_wrapped);
  EXPECT_TRUE(draw_two(name + "iiiiiiiiii").second_wrapped);
}

// With two documents the sheet row stands below the document row; the panel
// grows to hold both rows, and one row keeps its height of 28.
TEST(TabPanel, HoldsTheSheetRowBelowTheDocumentRow) {
  HeadlessFrame frame;
  ViewerApp app;
  add_document(app, document_of(doc::Drawing{}, "a.dxf"));
  const auto draw = [&] {
    frame.begin();
    // The panel's padding and flags as the frame gives them.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 3));
    const float height = tab_panel(app, ImVec2(0, 30), 1280, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    frame.end();
    return height;
  };
  const auto rows_fit = [] {
    const ImGuiWindow* tabs = ImGui::FindWindowByName("viewer-tabs");
    return tabs != nullptr && tabs->ContentSize.y + 2 * 3.0f <= tabs->Size.y;
  };
  draw();
  EXPECT_EQ(draw(), 28.0f);
  EXPECT_TRUE(rows_fit());
  add_document(app, document_of(doc::Drawing{}, "b.dxf"));
  draw();
  EXPECT_GT(draw(), 28.0f);
  EXPECT_TRUE(rows_fit());
  close_current_document(app);
  draw();
  EXPECT_EQ(draw(), 28.0f);
}

// The status bar's texts, read back from what the toolkit drew.
std::string status_text(HeadlessFrame& frame, ViewerApp& app) {
  frame.begin();
  ImGui::LogToBuffer();
  status_bar(app);
  std::string drawn = GImGui->LogBuffer.c_str();
  ImGui::LogFinish();
  frame.end();
  return drawn;
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(StatusBar, CoordinatesZoomSpaceNotesAndMeasuring) {
  HeadlessFrame frame;
  ViewerApp app;
  app.zoom_percent = 99.6;
  std::string drawn = status_text(frame, app);
  EXPECT_TRUE(holds(drawn, "Coordinates: —")) << drawn;
  EXPECT_TRUE(holds(drawn, "Zoom: 100%")) << drawn;
  EXPECT_TRUE(holds(drawn, "Read-only")) << drawn;  // also without a document
  EXPECT_FALSE(holds(drawn, "Space")) << drawn;

  app.cursor_position = geom::Vec2{12.5, -3.0};
  EXPECT_TRUE(holds(status_text(frame, app), "Coordinates: 12.5000, -3.0000"));
  app.language = Language::Russian;
  EXPECT_TRUE(holds(status_text(frame, app), "12,5000, -3,0000"));
  app.language = Language::English;

  add_document(app, document_of(doc::Drawing{}));
  drawn = status_text(frame, app);
  EXPECT_TRUE(holds(drawn, "Space: Model")) << drawn;
  EXPECT_FALSE(holds(drawn, "notes")) << drawn;
  app.current()->notes = {"one", "two", "three"};
  app.current()->current_sheet = 7;  // out of range: the model's name
  app.measuring.measure_mode = kMeasureDistance;
  app.measuring.measurement = Measurement{5.0, kMeasureDistance};
  app.status_line = "Plotted";
  drawn = status_text(frame, app);
  EXPECT_TRUE(holds(drawn, "Space: Model")) << drawn;
  EXPECT_TRUE(holds(drawn, "notes: 3")) << drawn;
  EXPECT_TRUE(holds(drawn, std::string(tr(app.language, 59)))) << drawn;
  EXPECT_TRUE(holds(drawn, "Measurement: Distance = " + measurement_text(*app.measuring.measurement, app.language)))
      << drawn;
  EXPECT_TRUE(holds(drawn, "Plotted")) << drawn;
}

// "Open…" asks for drawings (here in the built-in browser): what is chosen
// there comes back for opening. "Print…" opens the Print dialog for the
// current document. The Measure menu is offered only with a document.
TEST(Toolbar, OpenPrintAndTheMeasureMenu) {
  HeadlessFrame frame;
  ViewerApp app;
  auto services = std::make_shared<PrintServices>();
  services->list_printers = [] { return std::vector<print::PrinterQueue>{}; };
  services->query_printers = [] { return false; };
  app.print_job.services = services;
  const auto draw = [&] {
    frame.begin();
    ImGui::LogToBuffer();
    toolbar(app, true);
    std::string drawn = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    frame.end();
    return drawn;
  };
  std::string drawn = draw();
  EXPECT_FALSE(holds(drawn, std::string(tr(app.language, 54)))) << drawn;
  ASSERT_FALSE(file_browser_open());
  press(label(app.language, 1, "open"));
  draw();
  ASSERT_TRUE(file_browser_open());
  const std::filesystem::path chosen = std::filesystem::path(testing::TempDir()) / "chosen.dxf";
  choose_in_file_browser(chosen);
  ImGui::NewFrame();
  const auto answer = file_browser_frame(app.language);
  ImGui::Render();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->first, FilePurpose::OpenDrawings);
  EXPECT_EQ(answer->second, (std::vector<std::filesystem::path>{chosen}));
  EXPECT_FALSE(file_browser_open());

  add_document(app, document_of(doc::Drawing{}));
  drawn = draw();
  EXPECT_TRUE(holds(drawn, std::string(tr(app.language, 54)))) << drawn;
  ASSERT_FALSE(app.print_job.open);
  press(label(app.language, 65, "print"));
  draw();
  EXPECT_TRUE(app.print_job.open);
}

// The current sheet of a layout is named by its layout; the notes button
// opens the notes window.
TEST(StatusBar, LayoutSpaceAndTheNotesButton) {
  HeadlessFrame frame;
  ViewerApp app;
  doc::Drawing drawing;
  drawing.layouts.push_back(doc::Layout("Plan", 1));
  add_document(app, document_of(std::move(drawing)));
  app.current()->current_sheet = 1;
  app.current()->notes = {"one"};
  const std::string drawn = status_text(frame, app);
  EXPECT_TRUE(holds(drawn, "Space: Plan")) << drawn;
  EXPECT_TRUE(holds(drawn, "notes: 1")) << drawn;
  press("notes: 1##notes");
  status_text(frame, app);
  EXPECT_TRUE(app.show_notes);
}

// Each hit line of the search panel reads: the space (the layout's name, or
// "Model" for model space), " · ", the detail when the hit has one or else the
// kind, ": " and the excerpt; the count line comes first.
TEST(SearchPanel, HitLinesNameTheSpaceTheDetailOrKindAndTheExcerpt) {
  HeadlessFrame frame;
  ViewerApp app;
  add_document(app, document_of(doc::Drawing{}));
  app.search_query = "door";
  SearchHit model;
  model.text = model.excerpt = "the door";
  model.kind = "TEXT";
  SearchHit layout;
  layout.text = layout.excerpt = "door 2";
  layout.space = "Plan";
  layout.detail = "ROOM";
  layout.kind = "ATTRIB";
  layout.sheet_index = 1;
  app.search_results = {model, layout};
  for (const Language language : {Language::English, Language::Russian}) {
    frame.begin();
    ImGui::LogToBuffer();
    search_panel(app, language);
    const std::string drawn = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    frame.end();
    const std::string model_line = std::string(tr(language, 13)) + " · TEXT: the door";
    EXPECT_TRUE(holds(drawn, std::string(tr(language, 52)) + ": 2")) << drawn;
    EXPECT_TRUE(holds(drawn, model_line)) << drawn;
    EXPECT_TRUE(holds(drawn, "Plan · ROOM: door 2")) << drawn;
    EXPECT_LT(drawn.find(model_line), drawn.find("Plan · ROOM")) << drawn;
  }
  EXPECT_EQ(tr(Language::English, 13), "Model");
}

// The colours of the bar's texts, each shown alone: the measuring prompt and
// the opening job in the accent colour, the measurement and the status line in
// amber, and "Read-only" in the weak text colour at the row's right end.
TEST(StatusBar, TextColoursAndTheReadOnlyLabelAtTheRightEnd) {
  const ImU32 amber = IM_COL32(224, 176, 96, 255);
  struct Case {
    const char* what;
    std::function<void(ViewerApp&)> set;
    bool accent, amber;
  };
  const std::vector<Case> cases = {
      {"nothing", [](ViewerApp&) {}, false, false},
      {"prompt", [](ViewerApp& app) { app.measuring.measure_mode = kMeasureDistance; }, true, false},
      {"measurement", [](ViewerApp& app) { app.measuring.measurement = Measurement{5.0, kMeasureDistance}; }, false,
       true},
      {"status line", [](ViewerApp& app) { app.status_line = "Plotted"; }, false, true},
      {"opening", [](ViewerApp& app) { app.opening_job.emplace(std::filesystem::path(testing::TempDir()) / "none" / "x.dxf"); },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessFrame frame;
    ViewerApp app;
    c.set(app);
    frame.begin();
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    status_bar(app);
    const ImDrawList* list = ImGui::GetWindowDrawList();
    float weak_right = -1e9f;
    for (const ImDrawVert& v : list->VtxBuffer)
      if (v.col == to_u32(app.colors.weak_text)) weak_right = std::max(weak_right, v.pos.x);
    const std::vector<ImU32> colours = frame.end();
    const auto has = [&](ImU32 colour) { return std::find(colours.begin(), colours.end(), colour) != colours.end(); };
    EXPECT_EQ(has(to_u32(app.colors.accent)), c.accent);
    EXPECT_EQ(has(amber), c.amber);
    EXPECT_NEAR(weak_right, right, 3.0f);
    if (app.opening_job) cancel_opening(app);
  }
}

// While a drawing opens the bar names it with its stage and the seconds since
// it started, then the Cancel button, which asks the job to stop and empties
// the queue.
TEST(StatusBar, OpeningJobWithItsStageAndCancel) {
  HeadlessFrame frame;
  ViewerApp app;
  const std::filesystem::path missing = std::filesystem::temp_directory_path() / "vorn-no-such-dir" / "x.dxf";
  app.opening_job.emplace(missing);
  app.pending_paths = {"b.dxf", "c.dxf"};
  const std::string drawn = status_text(frame, app);
  const std::string head = "Opening\u2026 " + missing.string() + " \u2014 reading the file (";
  const std::size_t at = drawn.find(head);
  ASSERT_NE(at, std::string::npos) << drawn;
  const std::size_t close = drawn.find(" s)", at + head.size());
  ASSERT_NE(close, std::string::npos) << drawn;
  const std::string seconds = drawn.substr(at + head.size(), close - at - head.size());
  ASSERT_GE(seconds.size(), 3u) << seconds;
  EXPECT_EQ(seconds[seconds.size() - 2], '.') << seconds;  // one decimal
  EXPECT_TRUE(holds(drawn, "Cancel")) << drawn;
  press(label(app.language, 38, "cancel-open"));
  status_text(frame, app);
  EXPECT_TRUE(app.pending_paths.empty());
}

// The layers panel opens with its heading, set apart from the rows' labels.
TEST(LayersPanel, TheHeadingIsAStrongLabel) {
  HeadlessFrame frame;
  ViewerApp app;
  apply_viewer_visuals(app.colors);
  frame.begin();
  layers_panel(app, app.language);
  const std::vector<ImU32> colours = frame.end();
  EXPECT_NE(std::find(colours.begin(), colours.end(), kStrong), colours.end());
}

// The total under the filter line sums the counts of the listed rows only;
// with no drawing it is 0.
TEST(LayersPanel, TheTotalCountsOnlyTheListedLayers) {
  HeadlessFrame frame;
  ViewerApp app;
  app.language = Language::English;
  const auto drawn = [&] {
    frame.begin();
    ImGui::LogToBuffer();
    layers_panel(app, app.language);
    std::string text = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    frame.end();
    return text;
  };
  drawn();  // the first frame lays the windows out
  EXPECT_TRUE(holds(drawn(), "Objects: 0")) << drawn();
  add_document(app, document_of(layered_drawing()));
  EXPECT_TRUE(holds(drawn(), "Objects: 4")) << drawn();  // "walls" belongs to no layer record
  app.layer_filter = " двери";
  const std::string filtered = drawn();
  EXPECT_TRUE(holds(filtered, "Objects: 2")) << filtered;
  EXPECT_FALSE(holds(filtered, "Walls")) << filtered;
}

// The two check boxes of a row and the "Show all" button act on the current
// document through the toolkit's remote activation; without a document they
// do nothing.
TEST(LayersPanel, RowTogglesAndShowAllActOnTheCurrentDocument) {
  HeadlessFrame frame;
  ViewerApp app;
  const auto draw = [&] {
    frame.begin();
    layers_panel(app, app.language);
    frame.end();
  };
  // Activates the check box `id` of row `row` in the panel's scroll area.
  const auto press_row = [&](int row, const char* id) {
    ImGuiWindow* rows = nullptr;
    for (ImGuiWindow* w : GImGui->Windows)
      if (std::string_view(w->Name).find("/viewer-layers_") != std::string_view::npos) rows = w;
    ASSERT_NE(rows, nullptr);
    rows->IDStack.push_back(rows->GetIDNoKeepAlive(row));
    const ImGuiID item = rows->GetIDNoKeepAlive(id);
    rows->IDStack.pop_back();
    ImGui::ActivateItem(item);
  };
  const std::string show_all = label(app.language, 43, "show-all");
  draw();
  press(show_all);
  draw();  // no document: nothing to act on
  EXPECT_TRUE(app.documents.empty());

  add_document(app, document_of(layered_drawing()));  // Walls, Двери, Off (off), Empty
  draw();
  press_row(0, "##on");
  draw();
  EXPECT_EQ(app.current()->hidden_layers, (std::set<std::string>{"Walls"}));
  press_row(3, "##frozen");
  draw();
  EXPECT_EQ(app.current()->frozen_layers, (std::set<std::string>{"Empty"}));
  EXPECT_EQ(app.current()->hidden_layers, (std::set<std::string>{"Walls"}));
  press_row(2, "##on");  // the layer off in the file is turned on for the session
  draw();
  EXPECT_FALSE(layer_rows(*app.current())[0].visible);
  EXPECT_TRUE(layer_rows(*app.current())[2].visible);
  press(show_all);
  draw();
  EXPECT_TRUE(app.current()->hidden_layers.empty());
  EXPECT_TRUE(app.current()->frozen_layers.empty());
  for (const LayerRow& row : layer_rows(*app.current())) EXPECT_TRUE(row.visible && !row.frozen) << row.name;
}

// So does the search panel.
TEST(SearchPanel, TheHeadingIsAStrongLabel) {
  HeadlessFrame frame;
  ViewerApp app;
  apply_viewer_visuals(app.colors);
  frame.begin();
  search_panel(app, app.language);
  const std::vector<ImU32> colours = frame.end();
  EXPECT_NE(std::find(colours.begin(), colours.end(), kStrong), colours.end());
}

// The options line under the query holds, side by side, the "Match case" and
// "Whole word" check boxes and the "Find text" button: the button ends where
// the three captions, laid out with the toolkit's own metrics, end.
TEST(SearchPanel, TheOptionsLineShowsItsCaptions) {
  HeadlessFrame frame;
  ViewerApp app;
  app.language = Language::English;
  apply_viewer_visuals(app.colors);
  frame.begin();
  const float start = ImGui::GetCursorScreenPos().x;
  search_panel(app, app.language);
  const float end = ImGui::GetItemRectMax().x;
  const ImGuiStyle& style = ImGui::GetStyle();
  const auto checkbox = [&](const char* caption) {
    return ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize(caption).x;
  };
  const float expected = checkbox("Match case") + style.ItemSpacing.x + checkbox("Whole word") +
                         style.ItemSpacing.x + ImGui::CalcTextSize("Find text").x + 2 * style.FramePadding.x;
  EXPECT_NEAR(end - start, expected, 0.5f);
  frame.end();
}

// A query with no hits shows "Nothing found" and no count; a blank query
// shows neither.
TEST(SearchPanel, AQueryWithoutHitsSaysNothingFound) {
  HeadlessFrame frame;
  ViewerApp app;
  app.language = Language::English;
  const auto drawn = [&] {
    frame.begin();
    ImGui::LogToBuffer();
    search_panel(app, app.language);
    std::string text = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    frame.end();
    return text;
  };
  app.search_query = " \u3000 ";
  drawn();  // the first frame lays the windows out
  std::string text = drawn();
  EXPECT_FALSE(holds(text, "Nothing found")) << text;
  EXPECT_FALSE(holds(text, "Found")) << text;
  app.search_query = "door";
  text = drawn();
  EXPECT_TRUE(holds(text, "Nothing found")) << text;
  EXPECT_FALSE(holds(text, "Found:")) << text;
}

// A click on "Find text" or a change of either check box runs the search and
// puts the count of hits in the status line; a hit line names its layout and
// detail, and a click on it goes to the hit.
TEST(SearchPanel, RunsCountsAndGoesToAHit) {
  HeadlessFrame frame;
  ViewerApp app;
  app.language = Language::English;
  doc::Drawing drawing;
  drawing.model.insert(Entity{text_at("doorway", 0, 0), on_layer("0"), Handle{0x21}});
  drawing.model.insert(Entity{text_at("the door", 5, 5), on_layer("0"), Handle{0x22}});
  add_document(app, document_of(std::move(drawing)));
  app.search_query = "door";
  app.whole_word = false;
  const auto drawn = [&] {
    frame.begin();
    ImGui::LogToBuffer();
    search_panel(app, app.language);
    std::string text = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    frame.end();
    return text;
  };
  drawn();
  press(label(app.language, 47, "find-button"));
  drawn();
  EXPECT_EQ(app.status_line, "Found: 2");
  press(label(app.language, 50, "word"));  // whole words only: "doorway" drops out
  drawn();
  EXPECT_TRUE(app.whole_word);
  EXPECT_EQ(app.status_line, "Found: 1");
  app.status_line.clear();
  press(label(app.language, 49, "case"));
  drawn();
  EXPECT_EQ(app.status_line, "Found: 1");

  SearchHit hit;
  hit.text = hit.excerpt = "door tag";
  hit.space = "Plan";
  hit.detail = "TAG";
  hit.kind = "ATTRIB";
  hit.handle = Handle{0x22};
  app.search_results = {hit};
  app.selected_hit.reset();
  const std::string text = drawn();
  EXPECT_TRUE(holds(text, "Plan · TAG: door tag")) << text;
  ImGuiWindow* list = nullptr;
  for (ImGuiWindow* w : GImGui->Windows)
    if (std::string_view(w->Name).find("/viewer-search_") != std::string_view::npos) list = w;
  ASSERT_NE(list, nullptr);
  // The first line's selectable: "##hit" under the row number 0 in the list.
  const int row = 0;
  ImGui::ActivateItem(ImHashStr("##hit", 0, ImHashData(&row, sizeof row, list->IDStack.back())));
  drawn();
  EXPECT_EQ(app.selected_hit, std::optional<std::size_t>(0));
  EXPECT_EQ(app.highlight, std::optional<Handle>(Handle{0x22}));
}

// A hit line shows its whole excerpt, also one that holds "##": it draws as
// many glyphs as the same line with "__" in its place.
TEST(SearchPanel, HitLinesShowTextWithDoubleHashes) {
  HeadlessFrame frame;
  ViewerApp app;
  app.search_query = "ab";
  SearchHit hit;
  hit.kind = "TEXT";
  const auto drawn = [&](const std::string& excerpt) {
    hit.text = hit.excerpt = excerpt;
    app.search_results = {hit};
    frame.begin();
    search_panel(app, app.language);
    return frame.end().size();
  };
  drawn("ab__cd tail");  // the first frame lays the windows out
  const std::size_t plain = drawn("ab__cd tail");
  EXPECT_EQ(drawn("ab##cd tail"), plain);
  EXPECT_GT(plain, drawn("ab"));
}

// A hit list has no limit: a frame lays out only the lines in view, so a
// longer list costs no more per frame, and the lines in view are still drawn.
TEST(SearchPanel, ALongHitListLaysOutOnlyTheLinesInView) {
  HeadlessFrame frame;
  ViewerApp app;
  app.search_query = "ab";
  SearchHit hit;
  hit.kind = "TEXT";
  hit.text = hit.excerpt = "ab line";
  const auto drawn = [&](std::size_t count) {
    app.search_results.assign(count, hit);
    frame.begin();
    const auto started = std::chrono::steady_clock::now();
    search_panel(app, app.language);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return std::pair{frame.end().size(), seconds};
  };
  drawn(100000);  // the first frame lays the windows out
  // The two counts have as many digits, so the "Found" lines draw alike.
  const std::size_t shorter = drawn(100000).first;
  const auto [longer, seconds] = drawn(300000);
  EXPECT_GT(shorter, 0u);
  EXPECT_EQ(longer, shorter);
  EXPECT_LT(seconds, 0.1);
}

TEST(WidgetSpacing, KeptInTheLightThemeToo) {
  HeadlessFrame frame;
  ViewerApp app;
  apply_viewer_visuals(app.colors);
  ImGui::StyleColorsLight();  // a later change of theme
  frame.begin();
  ImGui::Button("a");
  const ImVec2 first = ImGui::GetItemRectMax();
  ImGui::SameLine();
  ImGui::Button("b");
  EXPECT_FLOAT_EQ(ImGui::GetItemRectMin().x - first.x, 6.0f);
  ImGui::Button("c");
  const float row = ImGui::GetItemRectMax().y;
  ImGui::Button("d");
  EXPECT_FLOAT_EQ(ImGui::GetItemRectMin().y - row, 4.0f);
  // The space inside buttons, indentation and margins stay the toolkit's own.
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImGuiStyle defaults;
  const std::pair<const char*, std::pair<ImVec2, ImVec2>> kept[] = {
      {"FramePadding", {style.FramePadding, defaults.FramePadding}},
      {"ItemInnerSpacing", {style.ItemInnerSpacing, defaults.ItemInnerSpacing}},
      {"WindowPadding", {style.WindowPadding, defaults.WindowPadding}},
      {"CellPadding", {style.CellPadding, defaults.CellPadding}},
      {"TouchExtraPadding", {style.TouchExtraPadding, defaults.TouchExtraPadding}},
  };
  for (const auto& [name, values] : kept) {
    EXPECT_FLOAT_EQ(values.first.x, values.second.x) << name;
    EXPECT_FLOAT_EQ(values.first.y, values.second.y) << name;
  }
  EXPECT_FLOAT_EQ(style.IndentSpacing, defaults.IndentSpacing);
  frame.end();
}

// ---------------------------------------------------------------- About windows

// One frame of the two windows as the frame update draws them, with the button
// of UI text `key` and id `id` in the About window pressed through the
// toolkit's remote activation.
void about_frame(ViewerApp& app, std::uint8_t key = 0, const char* id = nullptr) {
  if (id != nullptr) {
    ImGuiWindow* about = ImGui::FindWindowByName(label(app.language, 6, "about-window").c_str());
    ASSERT_NE(about, nullptr);
    ImGui::ActivateItem(about->GetID(label(app.language, key, id).c_str()));
  }
  ImGui::NewFrame();
  about_window(app);
  attribution_window(app);
  ImGui::Render();
}

bool window_shown(const std::string& name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
  return w != nullptr && w->Active;
}

TEST(AboutWindow, CloseClearsOnlyItsOwnFlag) {
  for (const bool components_open : {false, true}) {
    SCOPED_TRACE(components_open);
    HeadlessFrame frame;
    ViewerApp app;
    app.show_about = true;
    app.show_attribution = components_open;
    about_frame(app);
    EXPECT_TRUE(app.show_about);
    about_frame(app, 8, "about-close");
    EXPECT_FALSE(app.show_about);
    EXPECT_EQ(app.show_attribution, components_open);
    about_frame(app);
    EXPECT_FALSE(window_shown(label(app.language, 6, "about-window")));
  }
}

// The components window's own Close button clears its flag and leaves the
// About window open.
TEST(AttributionWindow, CloseButtonClosesIt) {
  HeadlessFrame frame;
  ViewerApp app;
  app.show_about = app.show_attribution = true;
  about_frame(app);
  ImGuiWindow* components = ImGui::FindWindowByName(label(app.language, 7, "components-window").c_str());
  ASSERT_NE(components, nullptr);
  ImGui::ActivateItem(components->GetID(label(app.language, 8, "components-close").c_str()));
  about_frame(app);
  EXPECT_FALSE(app.show_attribution);
  EXPECT_TRUE(app.show_about);
}

TEST(AboutWindow, ComponentsButtonShowsBothWindows) {
  HeadlessFrame frame;
  ViewerApp app;
  app.show_about = true;
  about_frame(app);
  EXPECT_FALSE(app.show_attribution);
  about_frame(app, 7, "about-components");
  EXPECT_TRUE(app.show_attribution);
  EXPECT_TRUE(app.show_about);
  about_frame(app);
  EXPECT_TRUE(window_shown(label(app.language, 6, "about-window")));
  EXPECT_TRUE(window_shown(label(app.language, 7, "components-window")));
  // Without its flag neither window is drawn.
  app.show_about = app.show_attribution = false;
  about_frame(app);
  EXPECT_FALSE(window_shown(label(app.language, 6, "about-window")));
  EXPECT_FALSE(window_shown(label(app.language, 7, "components-window")));
}

// The text one window logs in a frame: the end of the top-level window ends
// the log and hands it to the toolkit's in-memory clipboard.
template <typename Draw>
std::string logged_window_text(Draw&& draw) {
  ImGui::SetClipboardText("");
  ImGui::NewFrame();
  ImGui::LogToClipboard();
  draw();
  ImGui::LogFinish();
  ImGui::Render();
  return std::string(ImGui::GetClipboardText());
}

// Top to bottom: the name (a line of its own under the window's title, which
// names the program too), the subtitle, the version the command line reports,
// the description, the two buttons, then the rights and licence lines.
TEST(AboutWindow, ContentsInTheirOrderWithTheVersion) {
  HeadlessFrame frame;
  ViewerApp app;
  app.language = Language::English;
  app.show_about = true;
  logged_window_text([&] { about_window(app); });
  const std::string text = logged_window_text([&] { about_window(app); });
  const std::string parts[] = {"\n" + std::string(tr(app.language, 0)) + "\n", std::string(tr(app.language, 29)),
                               std::string(tr(app.language, 28)) + " 0.21.0",
                               std::string(tr(app.language, 25)), std::string(tr(app.language, 7)),
                               std::string(tr(app.language, 8)),  std::string(tr(app.language, 27)),
                               std::string(tr(app.language, 26))};
  std::size_t at = 0;
  for (const std::string& part : parts) {
    const std::size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << " after " << at << " in\n" << text;
    at = found + part.size();
  }
}

// The query field of the search panel has the label "Text to find" beside it,
// besides the same words as its hint while it is empty.
TEST(SearchPanel, TheQueryFieldHasItsLabel) {
  HeadlessFrame frame;
  ViewerApp app;
  app.language = Language::English;
  logged_window_text([&] { search_panel(app, app.language); });
  const std::string text = logged_window_text([&] { search_panel(app, app.language); });
  std::size_t count = 0;
  for (std::size_t at = text.find("Text to find"); at != std::string::npos; at = text.find("Text to find", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 2u) << text;
}

// The components window names the notice's size in bytes; the notice holds
// letters outside ASCII, so a count of characters would differ.
TEST(AttributionWindow, SizeLabelCountsTheNoticeInBytes) {
  HeadlessFrame frame;
  ViewerApp app;
  app.show_attribution = true;
  const std::string_view notice = attribution_notice();
  std::size_t characters = 0;
  for (const char c : notice) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  ASSERT_LT(characters, notice.size());
  logged_window_text([&] { attribution_window(app); });
  const std::string text = logged_window_text([&] { attribution_window(app); });
  EXPECT_TRUE(holds(text, "ATTRIBUTION.md \u00b7 " + std::to_string(notice.size()) + " bytes")) << text;
  EXPECT_TRUE(holds(text, "# Third-party assets in Vorn Viewer")) << text;
  EXPECT_TRUE(app.show_attribution);
}

// The icon fills its 72-point square with the blue rounded square; the
// near-white triangle and dot lie inside the triangle's corners; the accent arc
// runs over the top of the centre, from 27 to 117 degrees.
TEST(AboutWindow, IconShapesLieWhereTheirPointsSay) {
  HeadlessFrame frame;
  ViewerApp app;
  frame.begin();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const int first = list.VtxBuffer.Size;
  draw_viewer_icon(&list, ImVec2(10.0f, 20.0f), app.colors);
  const std::vector<ImDrawVert> icon(list.VtxBuffer.begin() + first, list.VtxBuffer.end());
  frame.end();
  struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool any = false;
  };
  const auto box_of = [&](ImU32 colour) {
    Box b;
    for (const ImDrawVert& v : icon) {
      if (v.col != colour) continue;
      b.any = true;
      b.x0 = std::min(b.x0, v.pos.x), b.x1 = std::max(b.x1, v.pos.x);
      b.y0 = std::min(b.y0, v.pos.y), b.y1 = std::max(b.y1, v.pos.y);
    }
    return b;
  };
  const Box square = box_of(IM_COL32(31, 157, 196, 255));
  ASSERT_TRUE(square.any);
  EXPECT_NEAR(square.x0, 10.0f, 1.0f);
  EXPECT_NEAR(square.x1, 82.0f, 1.0f);
  EXPECT_NEAR(square.y0, 20.0f, 1.0f);
  EXPECT_NEAR(square.y1, 92.0f, 1.0f);
  // Triangle corners (28, 40.16), (28, 73.28), (66.16, 73.28), stroke 2.5 wide.
  const Box white = box_of(IM_COL32(244, 251, 255, 255));
  ASSERT_TRUE(white.any);
  EXPECT_NEAR(white.x0, 28.0f, 2.5f);
  EXPECT_NEAR(white.x1, 66.16f, 2.5f);
  EXPECT_NEAR(white.y0, 40.16f, 2.5f);
  EXPECT_NEAR(white.y1, 73.28f, 2.5f);
  // Centre (46, 56), radius 21.6: x from 46 + 21.6 cos 117 to 46 + 21.6 cos 27,
  // y from 56 - 21.6 (the top) to 56 - 21.6 sin 27.
  const Box arc = box_of(to_u32(app.colors.accent));
  ASSERT_TRUE(arc.any);
  EXPECT_NEAR(arc.x0, 46.0f + 21.6f * std::cos(117.0f * 3.14159265f / 180.0f), 1.5f);
  EXPECT_NEAR(arc.x1, 46.0f + 21.6f * std::cos(27.0f * 3.14159265f / 180.0f), 1.5f);
  EXPECT_NEAR(arc.y0, 56.0f - 21.6f, 1.5f);
  EXPECT_NEAR(arc.y1, 56.0f - 21.6f * std::sin(27.0f * 3.14159265f / 180.0f), 1.5f);
}

// ---------------------------------------------------------------- Print dialog: device section

// The Print dialog drawn for one frame and the text it logged.
class DeviceSection {
 public:
  DeviceSection() {
    auto services = std::make_shared<PrintServices>();
    services->list_printers = [] { return std::vector<print::PrinterQueue>{}; };
    services->query_printers = [] { return true; };
    job.services = services;
    job.refresh_from_document(document);
  }
  std::string draw() {
    ImGui::SetClipboardText("");
    ImGui::NewFrame();
    ImGui::LogToClipboard();
    EXPECT_EQ(print_dialog(job, document, Language::English, true), std::nullopt);
    ImGui::LogFinish();
    ImGui::Render();
    return std::string(ImGui::GetClipboardText());
  }
  // The id of an item of the device grid (inside the dialog's column table).
  ImGuiID grid_item(const std::string& item) const {
    const ImGuiWindow* dialog = ImGui::FindWindowByName(label(Language::English, 102, "print-dialog").c_str());
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr) return 0;
    const ImGuiID columns = ImHashStr("print-columns", 0, dialog->ID);
    const ImGuiID grid = ImHashStr("viewer-print-device-grid", 0, columns);
    EXPECT_NE(ImGui::TableFindByID(grid), nullptr);
    return ImHashStr(item.c_str(), 0, grid);
  }
  // Picks `caption` in the device combo box: one frame opens it, the next
  // chooses the item.
  void choose_device(const std::string& caption) {
    ImGui::ActivateItem(grid_item("##viewer-print-device"));
    draw();
    ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
    ASSERT_NE(popup, nullptr);
    ImGui::ActivateItem(popup->GetID(caption.c_str()));
    draw();
  }

  HeadlessFrame frame;
  ViewerDocument document = document_of(doc::Drawing{});
  PrintJob job;
};

// "PDF (file)" shows the Device row alone; "System printer" with an empty
// list from a scheduler that answers adds the orange note, Refresh, and a
// Printer box offering only "Default printer", then Copies, Two-sided and
// Monochrome.
TEST(PrintDeviceSection, RowsShownForEachDevice) {
  DeviceSection section;
  section.draw();
  const std::string pdf = section.draw();
  EXPECT_TRUE(holds(pdf, "Device")) << pdf;
  EXPECT_TRUE(holds(pdf, "PDF (file)")) << pdf;
  for (const char* absent : {"Copies", "Two-sided", "Monochrome", "Refresh", "Default printer"})
    EXPECT_FALSE(holds(pdf, absent)) << absent << " in\n" << pdf;

  section.job.to_printer = true;
  refresh_printers(section.job);
  ASSERT_EQ(section.job.printer_status, 119);
  const std::string printer = section.draw();
  for (const char* shown : {"System printer", "No system printers found", "Refresh", "Printer", "Default printer",
                            "Copies", "Two-sided", "Printer default", "Monochrome"})
    EXPECT_TRUE(holds(printer, shown)) << shown << " in\n" << printer;
}

// A change of device, either way, and a change of monochrome clear the
// dialog's status line.
TEST(PrintDeviceSection, DeviceAndMonochromeChangesClearTheStatusLine) {
  DeviceSection section;
  PrintJob& job = section.job;
  section.draw();
  section.draw();
  for (const bool to_printer : {true, false}) {
    SCOPED_TRACE(to_printer);
    job.message = "an earlier error";
    section.choose_device(to_printer ? "System printer" : "PDF (file)");
    EXPECT_EQ(job.to_printer, to_printer);
    EXPECT_FALSE(job.message.has_value());
  }
  // Choosing the device already set keeps the status line.
  job.message = "an earlier error";
  section.choose_device("PDF (file)");
  EXPECT_FALSE(job.to_printer);
  EXPECT_EQ(job.message, "an earlier error");

  job.to_printer = true;
  section.draw();
  ImGui::ActivateItem(section.grid_item(label(Language::English, 117, "mono")));
  section.draw();
  EXPECT_TRUE(job.monochrome);
  EXPECT_FALSE(job.message.has_value());
}

// The whole Print dialog over a drawing with a line in model space and the
// given layouts, drawn with the toolkit's log running so that its texts can
// be read back.
class DialogFrame {
 public:
  explicit DialogFrame(std::vector<std::string> layouts = {}, std::size_t current_sheet = 0) {
    doc::Drawing drawing;
    doc::Line line;
    line.end = {10.0, 5.0, 0.0};
    drawing.model.insert(Entity{line, on_layer("0"), Handle{0x20}});
    std::int16_t order = 1;
    for (const std::string& name : layouts) drawing.layouts.push_back(doc::Layout(name, order++));
    document = document_of(std::move(drawing), scratch("dialog") / "plan.dxf");
    document.current_sheet = current_sheet;
    auto services = std::make_shared<PrintServices>();
    services->list_printers = [] { return std::vector<print::PrinterQueue>{}; };
    services->query_printers = [] { return true; };
    job.services = services;
    job.refresh_from_document(document);
  }
  std::string draw(bool builtin_dialogs = true) {
    ImGui::SetClipboardText("");
    ImGui::NewFrame();
    ImGui::LogToClipboard();
    returned = print_dialog(job, document, Language::English, builtin_dialogs);
    ImGui::LogFinish();
    ImGui::Render();
    return std::string(ImGui::GetClipboardText());
  }
  // Presses an item of the dialog's own rows (the target row, the buttons).
  void press(const std::string& item) {
    ImGuiWindow* dialog = ImGui::FindWindowByName(label(Language::English, 102, "print-dialog").c_str());
    ASSERT_NE(dialog, nullptr);
    ImGui::ActivateItem(dialog->GetID(item.c_str()));
  }
  // Presses an item of the paper grid (inside the dialog's column table).
  void press_in_paper_grid(const std::string& item) {
    const ImGuiWindow* dialog = ImGui::FindWindowByName(label(Language::English, 102, "print-dialog").c_str());
    ASSERT_NE(dialog, nullptr);
    const ImGuiID columns = ImHashStr("print-columns", 0, dialog->ID);
    const ImGuiID grid = ImHashStr("viewer-print-paper-grid", 0, columns);
    ASSERT_NE(ImGui::TableFindByID(grid), nullptr);
    ImGui::ActivateItem(ImHashStr(item.c_str(), 0, grid));
  }

  HeadlessFrame frame;
  ViewerDocument document;
  PrintJob job;
  std::optional<std::string> returned;
};

// The first target button stands for model space on the model sheet and for
// the current sheet on a layout; all sheets list each sheet with its paper
// (a sheet without a name as "Model") and, for more than one, the page count.
TEST(PrintDialog, TargetsAndTheSheetList) {
  {
    DialogFrame dialog({"Plan", "Site"});
    dialog.draw();
    std::string text = dialog.draw();
    EXPECT_TRUE(holds(text, "All sheets (one PDF) (2)")) << text;
    EXPECT_FALSE(holds(text, "Current sheet")) << text;
    dialog.press("All sheets (one PDF) (2)##t-all");
    dialog.draw();
    ASSERT_EQ(dialog.job.target, PrintTarget::All);
    ASSERT_EQ(dialog.job.sheet_settings.size(), 2u);
    dialog.job.sheet_settings[1].sheet.reset();
    text = dialog.draw();
    EXPECT_TRUE(holds(text, "\u2022 Plan \u2014 " + dialog.job.sheet_settings[0].paper_name)) << text;
    EXPECT_TRUE(holds(text, "\u2022 Model \u2014 " + dialog.job.sheet_settings[1].paper_name)) << text;
    EXPECT_TRUE(holds(text, "Page: 2 pages")) << text;
    dialog.press(label(Language::English, 70, "t-first"));
    dialog.draw();
    EXPECT_EQ(dialog.job.target, PrintTarget::Model);
  }
  {
    DialogFrame dialog({"Plan"}, 1);
    dialog.draw();
    const std::string text = dialog.draw();
    EXPECT_TRUE(holds(text, "Current sheet")) << text;
    EXPECT_EQ(dialog.job.target, PrintTarget::Current);
    dialog.press("All sheets (one PDF) (1)##t-all");
    dialog.draw();
    ASSERT_EQ(dialog.job.target, PrintTarget::All);
    const std::string one = dialog.draw();
    EXPECT_TRUE(holds(one, "\u2022 Plan \u2014 ")) << one;
    EXPECT_FALSE(holds(one, "Page: ")) << one;
  }
}

// The sheet line names the paper as it lies; the two-sided box shows the
// mode's text; the plot-style box shows "None" for a blank name or "none" in
// any case.
TEST(PrintDialog, SheetLineTwoSidedAndStyleTexts) {
  DialogFrame dialog;
  dialog.draw();
  ASSERT_TRUE(dialog.job.settings);
  plot::PlotSettings& s = *dialog.job.settings;
  s.paper_width_mm = 210.0;
  s.paper_height_mm = 297.0;
  s.landscape = false;
  std::string text = dialog.draw();
  EXPECT_TRUE(holds(text, "Sheet: 210.0 \u00d7 297.0 mm")) << text;
  s.landscape = true;
  text = dialog.draw();
  EXPECT_TRUE(holds(text, "Sheet: 297.0 \u00d7 210.0 mm")) << text;

  for (const auto& [name, shown] : std::vector<std::pair<std::string, std::string>>{
           {"NONE", "None"}, {" \t", "None"}, {"mono.ctb", "mono.ctb"}}) {
    s.plot_style_name = name;
    text = dialog.draw();
    EXPECT_TRUE(holds(text, shown)) << name << " in\n" << text;
    if (name == "NONE") {
      EXPECT_FALSE(holds(text, "NONE")) << text;
    }
  }

  dialog.job.to_printer = true;
  for (const auto& [duplex, shown] : std::vector<std::pair<std::uint8_t, std::string>>{
           {255, "Printer default"}, {0, "Single-sided"}, {1, "Both sides (long edge)"}, {2, "Both sides (short edge)"}}) {
    dialog.job.duplex = duplex;
    text = dialog.draw();
    EXPECT_TRUE(holds(text, shown)) << int(duplex) << " in\n" << text;
  }
}

// Print… stays inert for a printer when no printer is listed; Cancel closes
// the dialog and clears its status line; the "×" of a loaded table drops it
// and its name.
TEST(PrintDialog, InertPrintCancelAndTheStyleCross) {
  DialogFrame dialog;
  dialog.job.to_printer = true;
  dialog.draw();
  dialog.draw();
  dialog.job.message = "an earlier error";
  dialog.press(label(Language::English, 95, "print-go"));
  dialog.draw();
  EXPECT_EQ(dialog.returned, std::nullopt);
  EXPECT_TRUE(dialog.job.open);
  EXPECT_EQ(dialog.job.message, "an earlier error");
  dialog.press(label(Language::English, 96, "print-cancel"));
  dialog.draw();
  EXPECT_FALSE(dialog.job.open);
  EXPECT_FALSE(dialog.job.message);

  dialog.job.refresh_from_document(dialog.document);
  dialog.job.to_printer = false;
  dialog.job.style_file_name = "pens.ctb";
  dialog.job.settings->plot_style_name = "pens.ctb";
  dialog.job.settings->plot_style_table = std::make_shared<doc::PlotStyleTable>();
  dialog.draw();
  dialog.draw();
  dialog.press_in_paper_grid("\u00d7##style-none");
  dialog.draw();
  EXPECT_FALSE(dialog.job.settings->plot_style_table);
  EXPECT_EQ(dialog.job.settings->plot_style_name, "");
}

// Each change in the paper grid renders the preview anew from the changed
// settings.
TEST(PrintDialog, PaperGridChangesRefreshThePreview) {
  DialogFrame dialog;
  dialog.draw();
  dialog.draw();
  ASSERT_TRUE(dialog.job.preview) << dialog.job.message.value_or("");
  struct Case {
    const char* what;
    std::string item;
    std::function<bool(const plot::PlotSettings&)> value;
  };
  const std::vector<Case> cases = {
      {"fit", label(Language::English, 83, "fit"), [](const plot::PlotSettings& s) { return s.fit_to_paper; }},
      {"center", label(Language::English, 86, "center"), [](const plot::PlotSettings& s) { return s.center; }},
      {"transparency", label(Language::English, 89, "transparency"),
       [](const plot::PlotSettings& s) { return s.plot_transparency; }},
      {"lineweights", label(Language::English, 5, "plot-lw"),
       [](const plot::PlotSettings& s) { return s.plot_lineweights; }},
      {"landscape", label(Language::English, 76, "landscape"), [](const plot::PlotSettings& s) { return s.landscape; }},
      {"portrait", label(Language::English, 75, "portrait"), [](const plot::PlotSettings& s) { return s.landscape; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.what == std::string("landscape")) dialog.job.settings->landscape = false;
    if (c.what == std::string("portrait")) dialog.job.settings->landscape = true;
    dialog.job.preview_dirty = true;
    dialog.draw();
    const bool before = c.value(*dialog.job.settings);
    ASSERT_EQ(c.value(dialog.job.preview->settings), before);
    dialog.press_in_paper_grid(c.item);
    dialog.draw();
    EXPECT_NE(c.value(*dialog.job.settings), before);
    ASSERT_TRUE(dialog.job.preview);
    EXPECT_EQ(c.value(dialog.job.preview->settings), c.value(*dialog.job.settings));
  }
}

// A print sent to a printer answers with the hand-off's text for the status
// line; a plot that cannot be made stops before any dialog opens or any job is
// sent, with the reason in the dialog.
TEST(PrintDialog, APrintSentOrStoppedBeforeItStarts) {
  {
    DialogFrame dialog;
    dialog.job.services->submit = [](std::span<const std::uint8_t>, const print::PrintOptions&) {
      return Result<std::string>(std::string("request office-42"));
    };
    dialog.job.to_printer = true;
    dialog.job.printers = {print::PrinterQueue{"office", "", true}};
    dialog.draw();
    dialog.draw();
    dialog.press(label(Language::English, 95, "print-go"));
    dialog.draw();
    EXPECT_EQ(dialog.returned, std::optional<std::string>("Sent to the printer: request office-42"));
  }
  for (const bool to_printer : {false, true}) {
    SCOPED_TRACE(to_printer);
    DialogFrame dialog;
    bool sent = false;
    dialog.job.services->submit = [&sent](std::span<const std::uint8_t>, const print::PrintOptions&) {
      sent = true;
      return Result<std::string>(std::string("sent"));
    };
    dialog.job.to_printer = to_printer;
    dialog.job.printers = {print::PrinterQueue{"office", "", true}};
    dialog.draw();
    dialog.draw();
    // An offset beyond 100000 mm cannot be plotted.
    dialog.job.settings->center = false;
    dialog.job.settings->offset_mm[0] = 200000.0;
    ASSERT_FALSE(plot_to_pdf(dialog.job, dialog.document).ok());
    dialog.press(label(Language::English, 95, "print-go"));
    dialog.draw();
    EXPECT_EQ(dialog.returned, std::nullopt);
    ASSERT_TRUE(dialog.job.message);
    EXPECT_TRUE(dialog.job.message->starts_with("Could not print: ")) << *dialog.job.message;
    EXPECT_TRUE(dialog.job.open);
    EXPECT_FALSE(file_browser_open());
    EXPECT_FALSE(sent);
  }
}

// A save dialog that is cancelled leaves the dialog open with its status line.
TEST(PrintDialog, ACancelledSaveChangesNothing) {
  const std::filesystem::path dir = dialog_stand_in("zenity-save-cancel", "zenity", "#!/bin/sh\nexit 1\n");
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnv path("PATH", dir.string());
  DialogFrame dialog;
  dialog.draw(false);
  dialog.draw(false);
  ASSERT_FALSE(dialog.job.message) << *dialog.job.message;
  dialog.press(label(Language::English, 95, "print-go"));
  dialog.draw(false);
  EXPECT_EQ(dialog.returned, std::nullopt);
  EXPECT_TRUE(dialog.job.open);
  EXPECT_FALSE(dialog.job.message);
  EXPECT_FALSE(file_browser_open());
  std::filesystem::remove_all(dir);
}

// A plot-style file chosen in the grid is read as a plot-style table after the
// window is drawn.
TEST(PrintDialog, AChosenPlotStyleFileIsLoadedAsATable) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path ctb = testdata::find_sample(root, "ctbtest.ctb");
  ASSERT_TRUE(std::filesystem::exists(ctb)) << ctb;
  DialogFrame dialog;
  dialog.draw();
  dialog.job.pending_file = PendingFile{0, ctb};
  dialog.draw();
  EXPECT_FALSE(dialog.job.message) << *dialog.job.message;
  EXPECT_EQ(dialog.job.style_file_name, std::optional<std::string>("ctbtest.ctb"));
  EXPECT_TRUE(dialog.job.settings->plot_style_table);
}

// ---------------------------------------------------------------- Drawing notes

// The notes window lists the current document's notes, one bulleted line
// each, in a scroll area as high as its lines up to 420 points; its close
// button clears the flag, and without the flag nothing is drawn.
TEST(NotesWindow, ListsTheNotesAndClosesByItsButton) {
  HeadlessFrame frame;
  ViewerApp app;
  app.language = Language::English;
  const std::string title = label(app.language, 21, "notes-window");
  const auto drawn = [&] {
    // The end of a top-level window ends the log and hands it to the
    // clipboard (the toolkit's own in-memory one here).
    ImGui::SetClipboardText("");
    ImGui::NewFrame();
    ImGui::LogToClipboard();
    notes_window(app);
    ImGui::LogFinish();
    ImGui::Render();
    return std::string(ImGui::GetClipboardText());
  };
  const auto list_height = [&] {
    for (ImGuiWindow* w : GImGui->Windows)
      if (std::string_view(w->Name).find("/viewer-notes_") != std::string_view::npos) return w->Size.y;
    return -1.0f;
  };
  drawn();
  EXPECT_FALSE(window_shown(title));
  app.show_notes = true;
  drawn();
  EXPECT_TRUE(window_shown(title));  // without a document the body is empty
  EXPECT_FLOAT_EQ(list_height(), 1.0f);

  add_document(app, document_of(doc::Drawing{}));
  app.current()->notes = {"first note", "second note"};
  drawn();
  const std::string text = drawn();
  EXPECT_TRUE(holds(text, "\u2022 first note")) << text;
  EXPECT_TRUE(holds(text, "\u2022 second note")) << text;
  EXPECT_LT(text.find("first note"), text.find("second note")) << text;
  EXPECT_FLOAT_EQ(list_height(), 2 * ImGui::GetTextLineHeightWithSpacing());
  app.current()->notes.assign(500, "many");
  drawn();
  EXPECT_FLOAT_EQ(list_height(), 420.0f);

  ImGuiWindow* notes = ImGui::FindWindowByName(title.c_str());
  ASSERT_NE(notes, nullptr);
  ImGui::ActivateItem(notes->GetID("#CLOSE"));
  drawn();
  EXPECT_FALSE(app.show_notes);
  drawn();
  EXPECT_FALSE(window_shown(title));
}

}  // namespace
}  // namespace vorn::ui
