// The viewer state's start values and the operations on one open document.
#include "vorn/ui/viewer_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include "vorn/base/utf8.h"
#include "vorn/doc/extents.h"
#include "vorn/render/build.h"
#include "log_p.h"

namespace vorn::ui {

// Turns loaded drawings into open documents and carries out the operations on them: layers,
// fitting, search and closing. One background job loads at a time; request_open() queues further
// paths, and poll_opening_job() has to be called repeatedly to collect the result and start the
// next path. sheet_scene() builds a scene on first use, and layer changes drop the scenes so that
// the next call rebuilds them. Search hits refer to the current drawing, so adding a document or
// closing the current one clears them.
ViewerApp::ViewerApp() : language(ui_language()) {}

ViewerDocument make_document(OpenedSheets opened) {
  ViewerDocument document;
  document.path = std::move(opened.path);
  document.drawing = std::move(opened.drawing);
  document.notes = std::move(opened.notes);
  // Sheet 0 is the model, marked by having no layout name. It also keeps the sheet list from being
  // empty, which current_sheet_index() relies on.
  document.sheets.push_back(SheetEntry{});
  for (std::string& name : opened.layouts) {
    SheetEntry sheet;
    // Copied before the next line moves the name away.
    sheet.label = name;
    sheet.layout = std::move(name);
    document.sheets.push_back(std::move(sheet));
  }
  return document;
}

std::size_t current_sheet_index(const ViewerDocument& document) {
  return std::min(document.current_sheet, document.sheets.size() - 1);
}

const render::Scene& sheet_scene(ViewerDocument& document) {
  SheetEntry& sheet = document.sheets[current_sheet_index(document)];
  if (!sheet.scene) {
    // A view height of 1600 gives a tolerance of 1600 / 800 * 0.5 = 1 drawing unit. It is fixed
    // when the scene is built; a cached scene keeps it after zooming.
    double tolerance = document.view_height / 800.0 * 0.5;
    // The negated comparison also catches NaN, which "tolerance <= 1e-6" would let through.
    if (!(tolerance > 1e-6)) tolerance = 1e-6;
    render::SceneOptions options;
    options.chord_tolerance = tolerance;
    options.vertex_budget = 1'000'000;
    // Items must carry their lineweights (with this off the builder zeroes them and the canvas's
    // Lineweights switch could never widen a line); the canvas widens lines only while it is on.
    options.show_lineweights = true;
    options.show_transparency = true;
    options.image_folder = document.path.parent_path().string();
    const doc::Space space = sheet.layout ? doc::Space::paper(*sheet.layout) : doc::Space::model();
    sheet.scene = render::build_scene(*document.drawing, space, options, render::kModeScreen);
    sheet.buffers.reset();
  }
  // Once set, the flag stays on when another, complete sheet is shown; only drop_scenes() clears
  // it.
  document.scene_incomplete = document.scene_incomplete || sheet.scene->truncated;
  return *sheet.scene;
}

// Unlike current_sheet_index(), an index out of range gives null here instead of the last sheet,
// as does a layout name the drawing lacks.
const doc::ObjectStore* sheet_store(const ViewerDocument& document) {
  if (document.current_sheet >= document.sheets.size()) return nullptr;
  const SheetEntry& sheet = document.sheets[document.current_sheet];
  if (!sheet.layout) return &document.drawing->model;
  for (const doc::Layout& layout : document.drawing->layouts)
    if (layout.name == *sheet.layout) return &layout.store;
  return nullptr;
}

namespace {

void drop_scenes(ViewerDocument& document) {
  for (SheetEntry& sheet : document.sheets) {
    sheet.scene.reset();
    sheet.buffers.reset();
  }
  document.scene_incomplete = false;
}

// Applies the change to the first layer with this name; an unknown name changes no layer.
template <typename Change>
void change_layer(ViewerDocument& document, const std::string& name, Change change) {
  std::vector<doc::Layer>& layers = document.drawing->layers.items_mut();  // drops the name index
  for (doc::Layer& layer : layers) {
    if (layer.name != name) continue;
    change(layer);
    break;
  }
}

}  // namespace

void set_layer_visible(ViewerDocument& document, const std::string& name, bool visible) {
  change_layer(document, name, [&](doc::Layer& layer) { layer.on = visible; });
  if (visible)
    document.hidden_layers.erase(name);
  else
    document.hidden_layers.insert(name);
  drop_scenes(document);
}

void set_layer_frozen(ViewerDocument& document, const std::string& name, bool frozen) {
  change_layer(document, name, [&](doc::Layer& layer) { layer.frozen = frozen; });
  if (frozen)
    document.frozen_layers.insert(name);
  else
    document.frozen_layers.erase(name);
  drop_scenes(document);
}

// Walks all layers rather than the two name sets, so layers that were already off or frozen in the
// file are shown too.
void show_all_layers(ViewerDocument& document) {
  for (doc::Layer& layer : document.drawing->layers.items_mut()) {
    layer.on = true;
    layer.frozen = false;
  }
  document.hidden_layers.clear();
  document.frozen_layers.clear();
  drop_scenes(document);
}

double clamp_view_height(double height) {
  // std::clamp would return NaN unchanged, so it is handled first.
  if (std::isnan(height)) return kMinViewHeight;
  return std::clamp(height, kMinViewHeight, kMaxViewHeight);
}

namespace {

// Avoids overflow for huge coordinates. With opposite signs hi - lo may overflow (-1.5e308 and
// 1.5e308), so the halves are added; with equal signs the difference cannot.
double midpoint(double lo, double hi) {
  if ((lo < 0.0) != (hi < 0.0)) return lo * 0.5 + hi * 0.5;
  return lo + (hi - lo) * 0.5;
}

// At least 1e-9, so a single point or flat line still gives a usable size; an overflowing
// difference of finite bounds becomes the largest double.
double span(double lo, double hi) {
  const double s = hi - lo;
  if (std::isinf(s) && std::isfinite(lo) && std::isfinite(hi)) return std::numeric_limits<double>::max();
  return std::isnan(s) ? 1e-9 : std::max(s, 1e-9);
}

}  // namespace

void fit_view(ViewerDocument& document, double aspect) {
  const SheetEntry& sheet = document.sheets[current_sheet_index(document)];
  const std::optional<std::string_view> layout =
      sheet.layout ? std::optional<std::string_view>(*sheet.layout) : std::nullopt;
  geom::Extents box = doc::space_extents(*document.drawing, layout);
  // An inverted box or one with NaN fails this test and is replaced by the unit square.
  if (!(box.max_x >= box.min_x && box.max_y >= box.min_y)) box = geom::Extents{0.0, 0.0, 1.0, 1.0};
  document.view_center = {midpoint(box.min_x, box.max_x), midpoint(box.min_y, box.max_y)};
  if (!(aspect > 0.0 && aspect < std::numeric_limits<double>::infinity())) aspect = 1.0;
  const double h = span(box.min_y, box.max_y);
  const double w = span(box.min_x, box.max_x);
  // The larger need wins, plus 5 percent. A box 200 wide and 50 high at aspect 2 needs max(50,
  // 100) * 1.05 = 105.
  document.view_height = std::max(std::max(h, w / aspect) * 1.05, 1e-9);
}

std::string path_title(const std::filesystem::path& path) {
  // The last component that is a name, ignoring trailing separators and "." parts.
  std::filesystem::path name;
  for (const std::filesystem::path& part : path) {
    const std::string s = part.native();
    if (s.empty() || s == ".") continue;
    name = part;
  }
  const std::string last = name.native();
  // These names say nothing on their own, so the whole path becomes the title.
  if (last.empty() || last == ".." || last == "/") return utf8_repair(path.native());
  return utf8_repair(last);
}

std::string document_title(const ViewerDocument& document) { return path_title(document.path); }

void add_document(ViewerApp& app, ViewerDocument document) {
  // Logged before the document is moved from below.
  if (viewer_log().should_log(spdlog::level::info))
    viewer_log().info("opened {} read-only ({} spaces, {} notes)", utf8_repair(document.path.native()),
                      document.sheets.size(), document.notes.size());
  app.documents.push_back(std::make_unique<ViewerDocument>(std::move(document)));
  app.current_document = app.documents.size() - 1;
  app.fit_requested = true;
  app.highlight.reset();
  app.search_results.clear();
  app.search_results.shrink_to_fit();
  app.selected_hit.reset();
  stop_measuring(app.measuring);
  app.status_line.clear();
}

namespace {

void remove_document(ViewerApp& app, std::size_t index) {
  if (index >= app.documents.size()) return;
  app.documents.erase(app.documents.begin() + static_cast<std::ptrdiff_t>(index));
  // Closing the last of three tabs while it is current moves index 2 to 1. The empty case is
  // separate because size() - 1 would wrap around.
  app.current_document = app.documents.empty() ? 0 : std::min(app.current_document, app.documents.size() - 1);
  app.fit_requested = true;
}

}  // namespace

void close_current_document(ViewerApp& app) {
  if (app.documents.empty()) return;
  remove_document(app, std::min(app.current_document, app.documents.size() - 1));
  app.highlight.reset();
  std::vector<SearchHit>().swap(app.search_results);  // released, not only emptied
  app.selected_hit.reset();
  stop_measuring(app.measuring);
}

void close_document_tab(ViewerApp& app, std::size_t index) { remove_document(app, index); }

void request_open(ViewerApp& app, std::filesystem::path path) {
  if (app.opening_job) {
    app.pending_paths.push_back(std::move(path));
    return;
  }
  start_opening(app, std::move(path));
}

void start_opening(ViewerApp& app, std::filesystem::path path) {
  try {
    // The path is copied, not moved, because the fallback below still needs it. Callers make sure
    // no job is running, since emplace would destroy it.
    app.opening_job.emplace(path);
  } catch (const std::system_error&) {
    // No thread could be started: the drawing opens on this thread instead.
    app.status_line = std::string(tr(app.language, 34)) + " " + utf8_repair(path.native());
    JobOutcome outcome = open_job_inline(path);
    if (auto* sheets = std::get_if<OpenedSheets>(&outcome)) {
      add_document(app, make_document(std::move(*sheets)));
    } else {
      const std::string text = std::get<JobError>(outcome).to_string();
      viewer_log().warn("{}", text);
      app.status_line = std::string(tr(app.language, 30)) + ": " + text;
    }
  }
}

bool poll_opening_job(ViewerApp& app) {
  if (!app.opening_job) return false;
  std::optional<JobOutcome> outcome = app.opening_job->take_outcome();
  if (!outcome) return true;
  // Copied before the reset destroys the job; the cancel message needs it.
  const std::filesystem::path path = app.opening_job->path();
  app.opening_job.reset();
  if (auto* sheets = std::get_if<OpenedSheets>(&*outcome)) {
    add_document(app, make_document(std::move(*sheets)));
  } else if (const JobError& error = std::get<JobError>(*outcome); error.kind == JobError::Kind::Message) {
    viewer_log().warn("{}", error.message);
    app.status_line = std::string(tr(app.language, 30)) + ": " + error.message;
  } else {
    // The queue was emptied by the cancel; paths that arrived since then stay.
    app.status_line = std::string(tr(app.language, 39)) + ": " + utf8_repair(path.native());
  }
  if (!app.pending_paths.empty()) {
    std::filesystem::path next = std::move(app.pending_paths.front());
    app.pending_paths.pop_front();
    start_opening(app, std::move(next));
  }
  return app.opening_job.has_value();
}

// Only requests the stop: the job stays until poll_opening_job() collects its outcome.
void cancel_opening(ViewerApp& app) {
  if (app.opening_job) app.opening_job->cancel();
  app.pending_paths.clear();
}

void close_print_dialog(PrintJob& job) {
  job.open = false;
  job.message.reset();
}

void press_escape(ViewerApp& app) {
  if (app.opening_job) cancel_opening(app);
  close_print_dialog(app.print_job);
  app.show_about = app.show_attribution = app.show_notes = false;
  if (app.measuring.measure_mode != kMeasureNone) stop_measuring(app.measuring);
}

std::size_t run_search(ViewerApp& app) {
  app.search_results.clear();
  app.selected_hit.reset();
  app.highlight.reset();
  const ViewerDocument* document = app.current();
  if (document == nullptr) return 0;
  app.search_results = search_texts(*document->drawing, app.search_query, app.match_case, app.whole_word);
  return app.search_results.size();
}

void go_to_hit(ViewerApp& app, std::size_t index) {
  ViewerDocument* document = app.current();
  if (document == nullptr || index >= app.search_results.size()) return;
  const SearchHit& hit = app.search_results[index];
  if (hit.sheet_index < document->sheets.size() && hit.sheet_index != document->current_sheet)
    document->current_sheet = hit.sheet_index;
  document->view_center = hit.position;
  const double h = document->view_height;
  // Only ever zooms in: 5000 becomes 1000, 20 stays, and an unusable height becomes 1.
  document->view_height = (h > 0.0 && std::isfinite(h)) ? std::min(h, 1000.0) : 1.0;
  app.selected_hit = index;
  app.highlight = hit.handle;
  // A fit still pending would override the position just set.
  app.fit_requested = false;
}

}  // namespace vorn::ui
