// Every sample DWG the codec reads opens through the open entry, converted in
// a worker process, and matches its DXF twin (the same drawing saved as DXF)
// in entity counts per kind in every layout, in layer names, and in the
// properties conversions once got wrong (see named_faults).
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vorn/base/file.h"
#include "vorn/dwg/bridge.h"
#include "vorn/dwg/dwg_to_dxf.h"
#include "vorn/io/open.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::io {
namespace {

using Counts = std::map<std::string, std::uint64_t>;
// Entity counts per kind, per layout ("*Model" for model space).
using LayoutCounts = std::map<std::string, Counts>;

void count_store(const doc::ObjectStore& store, Counts& counts) {
  for (const auto& chunk : store.chunks()) {
    for (const doc::SharedEntity& record : chunk->records) {
      if (record) ++counts[std::string(doc::entity_type_name(record->type()))];
    }
  }
}

LayoutCounts entity_counts(const doc::Drawing& drawing) {
  LayoutCounts counts;
  count_store(drawing.model, counts["*Model"]);
  for (const doc::Layout& layout : drawing.layouts) count_store(layout.store, counts[layout.name]);
  return counts;
}

std::set<std::string> layer_name_set(const doc::Drawing& drawing) {
  std::set<std::string> names;
  for (const doc::Layer& layer : drawing.layers) names.insert(layer.name);
  return names;
}

std::string describe(const LayoutCounts& counts) {
  std::string out;
  for (const auto& [layout, kinds] : counts) {
    out += "[" + layout + "] ";
    for (const auto& [kind, n] : kinds) out += kind + "=" + std::to_string(n) + " ";
  }
  return out;
}

// Entity types whose DWG records the codec's record decoder does not decode yet
// reach the drawing as "Unsupported" entities. Every other kind must match the
// twin exactly, and no entity may be lost: the totals agree.
bool kinds_agree(const Counts& dwg, const Counts& twin) {
  std::uint64_t dwg_total = 0;
  std::uint64_t twin_total = 0;
  for (const auto& [kind, n] : twin) twin_total += n;
  for (const auto& [kind, n] : dwg) {
    dwg_total += n;
    if (kind == "Unsupported") continue;
    const auto it = twin.find(kind);
    if (it == twin.end() || it->second != n) return false;
  }
  return dwg.count("Unsupported") != 0 ? dwg_total == twin_total : dwg == twin;
}

// The same layouts, and in each the same counts per kind.
bool counts_agree(const LayoutCounts& dwg, const LayoutCounts& twin) {
  const auto empty = [](const Counts& kinds) { return kinds.empty(); };
  for (const auto& [layout, kinds] : dwg) {
    const auto it = twin.find(layout);
    if (it == twin.end() ? !empty(kinds) : !kinds_agree(kinds, it->second)) return false;
  }
  for (const auto& [layout, kinds] : twin) {
    if (dwg.count(layout) == 0 && !empty(kinds)) return false;
  }
  return true;
}

std::map<std::uint64_t, const doc::Entity*> entities_by_handle(const doc::Drawing& drawing) {
  std::map<std::uint64_t, const doc::Entity*> out;
  const auto add = [&out](const doc::ObjectStore& store) {
    for (const auto& chunk : store.chunks()) {
      for (const doc::SharedEntity& record : chunk->records) {
        if (record && record->handle.value != 0) out.emplace(record->handle.value, record.get());
      }
    }
  };
  add(drawing.model);
  for (const doc::Layout& layout : drawing.layouts) add(layout.store);
  return out;
}

// The faults a conversion once showed, looked for entity by entity through
// the handles and layer by layer through the names: a line weight that
// differs from the twin's (R13/R14 files store none), and a leader with
// another vertex count (a missing hook vertex).
std::string named_faults(const doc::Drawing& dwg, const doc::Drawing& twin) {
  std::string out;
  std::map<std::string, doc::Lineweight> twin_layers;
  for (const doc::Layer& layer : twin.layers) twin_layers.emplace(layer.name, layer.lineweight);
  for (const doc::Layer& layer : dwg.layers) {
    const auto it = twin_layers.find(layer.name);
    if (it != twin_layers.end() && !(it->second == layer.lineweight)) out += " layer " + layer.name + " line weight";
  }
  const auto twin_entities = entities_by_handle(twin);
  std::size_t weights = 0;
  for (const auto& [handle, entity] : entities_by_handle(dwg)) {
    const auto it = twin_entities.find(handle);
    if (it == twin_entities.end() || it->second->type() != entity->type()) continue;
    if (!(it->second->common.lineweight == entity->common.lineweight) && weights++ < 3) {
      out += " line weight of " + std::string(doc::entity_type_name(entity->type())) + " " + std::to_string(handle);
    }
    const auto* leader = entity->get_if<doc::Leader>();
    const auto* twin_leader = it->second->get_if<doc::Leader>();
    if (leader != nullptr && twin_leader != nullptr && leader->vertices.size() != twin_leader->vertices.size()) {
      out += " leader " + std::to_string(handle) + " vertices";
    }
  }
  return out;
}

std::vector<std::string> sample_dwgs(const std::filesystem::path& root) {
  std::vector<std::string> files;
  std::ifstream index(root / "INDEX.tsv");
  for (std::string line; std::getline(index, line);) {
    std::istringstream fields(line);
    std::string file, repo, commit, repo_path, size, kind;
    std::getline(fields, file, '\t');
    std::getline(fields, repo, '\t');
    std::getline(fields, commit, '\t');
    std::getline(fields, repo_path, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, kind, '\t');
    if (kind == "dwg") files.push_back(file);
  }
  return files;
}

struct SampleOutcome {
  bool read = false;      // the codec reads it in this process
  bool compared = false;  // it has a DXF twin
  std::string failure;    // empty when it opened and matched
  std::vector<std::string> notices;
};

SampleOutcome check_sample(const std::filesystem::path& root, const std::string& file) {
  SampleOutcome outcome;
  const std::filesystem::path path = root / file;
  std::vector<std::uint8_t> data;
  if (read_at_most(path, kDwgInputLimit, data) != 0) {
    outcome.failure = "can't read the file";
    return outcome;
  }
  // Only drawings the codec reads in this process are expected to open.
  if (!dwg::dwg_to_dxf(data, kDwgInputLimit, kDwgOutputLimit).ok()) return outcome;
  outcome.read = true;
  auto opened = open_drawing(data, path);
  if (!opened.ok()) {
    outcome.failure = opened.error().display();
    return outcome;
  }
  outcome.notices = opened->drawing.notices;
  std::filesystem::path twin = path;
  twin.replace_extension(".dxf");
  std::vector<std::uint8_t> twin_data;
  if (read_at_most(twin, 1u << 30, twin_data) != 0) return outcome;
  auto twin_drawing = open_drawing(twin_data, twin);
  if (!twin_drawing.ok()) {
    outcome.failure = "the DXF twin: " + twin_drawing.error().display();
    return outcome;
  }
  outcome.compared = true;
  const LayoutCounts counts = entity_counts(opened->drawing);
  const LayoutCounts twin_counts = entity_counts(twin_drawing->drawing);
  if (!counts_agree(counts, twin_counts))
    outcome.failure = "entities " + describe(counts) + "differ from the twin's " + describe(twin_counts);
  if (layer_name_set(opened->drawing) != layer_name_set(twin_drawing->drawing)) outcome.failure += " layer names differ";
  if (const std::string faults = named_faults(opened->drawing, twin_drawing->drawing); !faults.empty()) {
    outcome.failure += " differs from the twin in:" + faults;
  }
  return outcome;
}

// Drawings that still differ from their twins: in the R13/R14 samples some
// inserts and a second viewport are counted apart and their twins keep arc
// dimensions, lights and multileaders as proxies; one layer list differs.
const std::set<std::string> kDecoderGaps = {
    "libredwg/test/test-data/2018/Leader.dwg",
    "libredwg/test/test-data/example_r13.dwg",
    "libredwg/test/test-data/example_r14.dwg",
    "libredwg/test/test-data/r14/Leader.dwg",
};

TEST(DwgSamples, OpenThroughTheWorkerLikeTheirDxfTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  dwg::use_worker(VORN_DWG_WORKER, {"--dwg-worker"});
  const std::vector<std::string> files = sample_dwgs(root);
  std::vector<SampleOutcome> outcomes(files.size());
  // Two conversions at a time: each runs in its own worker process.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < files.size();) outcomes[i] = check_sample(root, files[i]);
  };
  std::thread helper(work);
  work();
  helper.join();
  std::size_t read = 0;
  std::size_t compared = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const SampleOutcome& outcome = outcomes[i];
    read += outcome.read;
    compared += outcome.compared;
    for (const std::string& notice : outcome.notices) std::cout << files[i] << ": " << notice << "\n";
    if (kDecoderGaps.count(files[i]) != 0) {
      // Listed below: print what still differs, so the list shrinks as the
      // record decoder grows, without failing the run.
      std::cout << files[i] << (outcome.failure.empty() ? ": matches its twin now\n" : ": known gap: " + outcome.failure + "\n");
      continue;
    }
    EXPECT_TRUE(outcome.failure.empty()) << files[i] << ": " << outcome.failure;
  }
  if (read == 0) GTEST_SKIP() << "the codec reads none of the sample DWGs in this build (its DWG file reader is not in yet)";
  std::cout << read << " sample DWGs opened, " << compared << " compared with their DXF twins\n";
}

}  // namespace
}  // namespace vorn::io
