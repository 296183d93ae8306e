// Scene building of a generated model space of about 1,000,000 vertices
// (lines, polylines, arcs, texts, block references and hatches), on one
// thread and on every core.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <cstdio>

#include "vorn/doc/drawing.h"
#include "vorn/render/build.h"

namespace {

using namespace vorn;

// Measures how long build_scene takes on a generated drawing, first limited to one thread and then
// to the default concurrency. The drawing is a 200 by 200 grid of cells that mix entity kinds, and
// it is built once and shared by both runs. Each run sets its thread limit, rebuilds the scene on
// every pass and reports sizes taken from the last one.
doc::Drawing make_drawing() {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::Block block;
  block.name = "Mark";
  {
    doc::Line l;
    l.start = {-1, 0, 0};
    l.end = {1, 0, 0};
    block.store.insert(doc::Entity{doc::EntityKind{l}, {}, doc::Handle{0x10}});
    doc::Line m;
    m.start = {0, -1, 0};
    m.end = {0, 1, 0};
    block.store.insert(doc::Entity{doc::EntityKind{m}, {}, doc::Handle{0x11}});
  }
  // The block is moved away here, so its two crossing lines must already be in its store.
  drawing.blocks.insert(std::move(block));
  std::uint64_t handle = 0x100;
  auto add = [&](doc::EntityKind kind) {
    drawing.model.insert(doc::Entity{std::move(kind), {}, doc::Handle{handle++}});
  };
  for (int i = 0; i < 40'000; ++i) {
    // Cells are 10 units apart, 200 to a row: i = 401 falls at x = 10, y = 20.
    const double x = (i % 200) * 10.0;
    const double y = (i / 200) * 10.0;
    doc::Line line;
    line.start = {x, y, 0};
    line.end = {x + 8, y + 3, 0};
    add(line);  // 2 vertices
    doc::LwPolyline poly;
    for (int k = 0; k < 8; ++k) poly.vertices.push_back({x + k, y + (k % 2), 0, 0, 0});
    add(poly);  // 8 vertices
    doc::Arc arc;
    arc.center = {x + 5, y + 5, 0};
    arc.radius = 2.0;
    arc.start_angle = 0.0;
    arc.end_angle = 3.0;
    add(arc);  // about 8 vertices at the tolerance below
    if (i % 4 == 0) {
      doc::Text text;
      text.text = "A1";
      text.insertion = {x, y + 6, 0};
      text.height = 1.0;
      add(text);
      doc::Insert insert;
      // Must match the block's name above; the name is the only link between the two.
      insert.block_name = "Mark";
      insert.insertion = {x + 2, y + 2, 0};
      add(insert);  // 4 vertices
    }
    if (i % 8 == 0) {
      doc::Hatch hatch;
      hatch.solid = true;
      doc::BoundaryLoop loop;
      loop.vertices = {{x, y, 0, 0, 0}, {x + 4, y, 0, 0, 0}, {x + 4, y + 4, 0, 0, 0}, {x, y + 4, 0, 0, 0}};
      hatch.loops.push_back(loop);
      add(hatch);  // 6 fill points
    }
  }
  return drawing;
}

const doc::Drawing& drawing() {
  static const doc::Drawing d = make_drawing();
  return d;
}

void BM_BuildModelSpace(benchmark::State& state) {
  const auto threads = static_cast<std::size_t>(state.range(0));
  // The limit lasts as long as this object, so it has to stay in scope for the whole loop; it is
  // lifted on return, before the next run sets its own.
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
  render::SceneOptions options = render::SceneOptions::svg_plot(true);
  // If a chord may stray 0.05 from an arc of radius 2, it can span about 0.448 radians, so the
  // 3-radian arcs need 7 chords, or 8 vertices.
  options.chord_tolerance = 0.05;
  options.vertex_budget = 64'000'000;
  std::size_t vertices = 0;
  std::size_t items = 0;
  for (auto _ : state) {
    render::Scene scene = render::build_scene(drawing(), doc::Space::model(), options, render::kModeScreen);
    vertices = scene.points.size() + scene.fill_points.size();
    items = scene.items.size();
    // Keeps the compiler from discarding the result. The scene dies at the end of each pass, so
    // freeing it is timed as well.
    benchmark::DoNotOptimize(scene.items.data());
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  state.counters["items"] = static_cast<double>(items);
  // Pool points (16 bytes each) plus the fixed-size items, per vertex.
  state.counters["bytes_per_vertex"] =
      vertices == 0 ? 0.0
                    : (static_cast<double>(vertices) * sizeof(render::Vec2) +
                       static_cast<double>(items) * sizeof(render::SceneItem)) /
                          static_cast<double>(vertices);
  // 40,000 cells with three entities each, 10,000 texts, 10,000 inserts and 5,000 hatches make
  // 145,000 records.
  state.counters["records"] = static_cast<double>(drawing().model.size());
}

BENCHMARK(BM_BuildModelSpace)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// On a machine with one core this repeats the run above.
BENCHMARK(BM_BuildModelSpace)->Arg(static_cast<int>(tbb::info::default_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
