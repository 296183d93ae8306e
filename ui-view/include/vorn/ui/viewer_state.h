// The viewer window's state between frames: the open drawings (tabs) with their
// sheets, cached scenes, view and session layer switches, the opening job and
// its queue, the panels' and tools' fields, and the operations on one document.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/doc/handle.h"
#include "vorn/geom/vec.h"
#include "vorn/render/scene.h"
#include "vorn/ui/measure.h"
#include "vorn/ui/opening_job.h"
#include "vorn/ui/print_job.h"
#include "vorn/ui/search.h"
#include "vorn/ui/texts.h"

namespace vorn::ui {

class SceneBuffers;

inline constexpr double kMinViewHeight = 1e-9;
inline constexpr double kMaxViewHeight = 1e18;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// The window's nine fixed colours.
struct ViewerColors {
  Rgba canvas_background{27, 27, 27, 255};
  Rgba panel_fill{37, 37, 40, 255};
  Rgba text{230, 230, 230, 255};
  Rgba weak_text{154, 154, 154, 255};
  Rgba accent{77, 157, 224, 255};
  Rgba grid{44, 44, 44, 255};
  Rgba paper{245, 245, 242, 255};
  Rgba paper_outline{128, 128, 128, 255};
  Rgba canvas_border{58, 58, 61, 255};
};

// One sheet: model space (no layout) or a paper-space layout, with its scene
// once shown. The GPU copy of the scene lives and dies with it.
struct SheetEntry {
  std::optional<render::Scene> scene;
  std::shared_ptr<SceneBuffers> buffers;
  std::optional<std::string> label;
  std::optional<std::string> layout;
};

struct ViewerDocument {
  std::shared_ptr<doc::Drawing> drawing;
  std::filesystem::path path;
  std::vector<SheetEntry> sheets;  // model first, then the layouts in sheet order
  std::vector<std::string> notes;
  std::size_t current_sheet = 0;
  geom::Vec2 view_center{0.0, 0.0};
  double view_height = 1.0;
  std::optional<std::array<double, 4>> display_window;  // model area last shown
  std::set<std::string> hidden_layers;
  std::set<std::string> frozen_layers;
  bool scene_incomplete = false;
};

struct ViewerApp {
  ViewerApp();

  std::vector<std::unique_ptr<ViewerDocument>> documents;
  std::size_t current_document = 0;
  std::optional<OpeningJob> opening_job;
  std::deque<std::filesystem::path> pending_paths;
  PrintJob print_job;
  std::string status_line;
  std::string window_title;
  std::string layer_filter;
  std::string search_query;
  std::vector<SearchHit> search_results;
  std::optional<std::size_t> selected_hit;
  std::optional<doc::Handle> highlight;
  bool match_case = true;  // set: case-sensitive
  bool whole_word = false;
  std::optional<geom::Vec2> cursor_position;
  double zoom_percent = 100.0;
  MeasuringState measuring;
  ViewerColors colors;
  bool show_lineweights = false;
  bool show_layers = false;
  bool show_search = false;
  bool show_about = false;
  bool show_attribution = false;
  bool show_notes = false;
  bool fit_requested = true;
  bool visuals_applied = false;
  Language language = Language::English;

  // The tab shown, or null when no drawing is open.
  ViewerDocument* current() {
    return current_document < documents.size() ? documents[current_document].get() : nullptr;
  }
  const ViewerDocument* current() const {
    return current_document < documents.size() ? documents[current_document].get() : nullptr;
  }
};

// A document from an opened drawing: model space, then the layouts in sheet order.
ViewerDocument make_document(OpenedSheets opened);

// The sheet index actually used: past the end means the last sheet.
std::size_t current_sheet_index(const ViewerDocument& document);
// The current sheet's scene, built on first use for the current view.
const render::Scene& sheet_scene(ViewerDocument& document);
// The object store of the current sheet, or null for a layout the drawing lacks.
const doc::ObjectStore* sheet_store(const ViewerDocument& document);

void set_layer_visible(ViewerDocument& document, const std::string& name, bool visible);
void set_layer_frozen(ViewerDocument& document, const std::string& name, bool frozen);
void show_all_layers(ViewerDocument& document);

// Fits the current sheet's extents with a 5 % margin; an empty sheet fits the unit square.
void fit_view(ViewerDocument& document, double aspect);
// The view height zoomed by a factor and kept within 1e-9..1e18.
double clamp_view_height(double height);

// The file name of the path (invalid UTF-8 replaced), or the whole path when it has none.
std::string document_title(const ViewerDocument& document);
std::string path_title(const std::filesystem::path& path);

// Adds the document as the current tab; clears the search hits, highlight,
// measuring and status line, and asks for a fit.
void add_document(ViewerApp& app, ViewerDocument document);
// Ctrl+W: removes the current tab and clears hits, highlight and measuring.
void close_current_document(ViewerApp& app);
// A tab's close button: removes that tab only.
void close_document_tab(ViewerApp& app, std::size_t index);

// Starts a job for the path, or queues it behind the running one.
void request_open(ViewerApp& app, std::filesystem::path path);
// Starts a job for the path (a job still present is dropped first); when no
// thread can be started the drawing is opened on the calling thread.
void start_opening(ViewerApp& app, std::filesystem::path path);
// Takes a finished job's outcome into the state and starts the next queued
// path; true when a job exists after the call.
bool poll_opening_job(ViewerApp& app);
// Escape or the Cancel button: asks the job to stop and empties the queue.
void cancel_opening(ViewerApp& app);

// Closes the Print dialog: its flag cleared and its status text dropped.
void close_print_dialog(PrintJob& job);
// The frame's Escape key: a running opening job is cancelled, the Print dialog
// closed, the About, components and notes windows hidden, and measuring stopped.
void press_escape(ViewerApp& app);

// Empties the hits, selection and highlight, then searches the current drawing;
// gives the number of hits.
std::size_t run_search(ViewerApp& app);
// Shows the hit: its sheet, its position at the centre, zoomed in to at most
// 1000 units of height.
void go_to_hit(ViewerApp& app, std::size_t index);

}  // namespace vorn::ui
