// Reads arbitrary bytes twice, whole and with the ENTITIES bodies left as
// text, and stops the run when the two differ: the same error, or the same
// tags in the same order once the bodies' groups are put back after their
// section names; and every record's piece of text reads back as that record.
// A third read tokenizes the text in small parts on worker threads and must
// give the second read's tags, body groups and error; for half the inputs its
// sink has the workers sum up runs of body groups, taken later in file order.
#include <oneapi/tbb/task_arena.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/dxf/reader.h"

namespace {

constexpr std::uint64_t kFuzzTagLimit = 200'000;

void fail(const char* what) {
  std::fprintf(stderr, "deferring read differs from the whole read: %s\n", what);
  std::abort();
}

// One deferred body as handed over: its tags, the code-line offset of each
// record and the offset where it ends.
struct Body {
  std::vector<vorn::dxf::DxfTag> tags;
  std::vector<std::size_t> record_at;  // index in `tags` of each group-0 tag
  std::vector<std::uint64_t> offsets;
  std::uint64_t end = 0;
};

struct Collector final : vorn::dxf::DxfBodySink {
  std::vector<Body> bodies;
  bool open = false;
  void batch(std::span<const vorn::dxf::DxfRawGroup> groups) override {
    if (!open) bodies.emplace_back();
    open = true;
    Body& body = bodies.back();
    for (const auto& group : groups) {
      if (group.code == 0) {
        body.record_at.push_back(body.tags.size());
        body.offsets.push_back(group.offset);
      }
      body.tags.push_back(vorn::dxf::dxf_tag_of_line(group.code, group.value));
    }
  }
  void end_body(std::uint64_t end_offset) override {
    if (!open) bodies.emplace_back();
    open = false;
    bodies.back().end = end_offset;
  }
};

// A collector whose runs are copied on the workers and fed to the batch
// step when taken.
struct SummingCollector final : vorn::dxf::DxfBodySink {
  struct Run {
    std::vector<std::string> values;
    std::vector<vorn::dxf::DxfRawGroup> groups;  // values filled in when taken
  };
  Collector collector;
  std::vector<Run> runs;
  void batch(std::span<const vorn::dxf::DxfRawGroup> groups) override { collector.batch(groups); }
  void end_body(std::uint64_t end_offset) override { collector.end_body(end_offset); }
  bool sums_up_runs() const override { return true; }
  void prepare_runs(std::size_t slots) override { runs.resize(slots); }
  void sum_up_run(std::size_t slot, std::span<const vorn::dxf::DxfRawGroup> groups, bool continued) override {
    if (groups.empty()) fail("an empty run");
    Run& run = runs.at(slot);
    if (!continued) {
      run.values.clear();
      run.groups.clear();
    }
    for (const auto& group : groups) {
      run.values.emplace_back(group.value);
      run.groups.push_back({{}, group.offset, group.code});
    }
  }
  void take_run(std::size_t slot) override {
    Run& run = runs.at(slot);
    for (std::size_t i = 0; i < run.groups.size(); ++i) run.groups[i].value = run.values[i];
    collector.batch(run.groups);
  }
};

bool is_keyword(const vorn::dxf::DxfTag& tag, std::string_view keyword) {
  return vorn::dxf::is_dxf_keyword(tag, keyword);
}

// The main tags with each body put back after the name of its section,
// following the sections as the reader does.
std::vector<vorn::dxf::DxfTag> merged(const std::vector<vorn::dxf::DxfTag>& main,
                                      const std::vector<Body>& bodies) {
  std::vector<vorn::dxf::DxfTag> out;
  std::size_t next_body = 0;
  enum class State { Outside, NameSlot, Body } state = State::Outside;
  for (const auto& tag : main) {
    out.push_back(tag);
    switch (state) {
      case State::Outside:
        if (is_keyword(tag, "SECTION")) state = State::NameSlot;
        break;
      case State::NameSlot: {
        const bool named = tag.code == 2 && tag.value.has_stored_text() &&
                           vorn::dxf::trim_text_end(tag.value.stored_text()) == "ENTITIES";
        if (named) {
          if (next_body >= bodies.size()) fail("a deferred section without its body");
          const auto& body = bodies[next_body++].tags;
          out.insert(out.end(), body.begin(), body.end());
          state = State::Outside;  // the next main tag closes the body
        } else {
          state = State::Body;
        }
        break;
      }
      case State::Body:
        if (is_keyword(tag, "ENDSEC") || is_keyword(tag, "EOF")) state = State::Outside;
        break;
    }
  }
  if (next_body != bodies.size()) fail("a body no section names");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto whole = vorn::dxf::read_dxf_tags(bytes, kFuzzTagLimit);
  Collector sink;
  const auto deferred = vorn::dxf::read_dxf_tags_deferring(bytes, kFuzzTagLimit, "ENTITIES", sink);
  if (whole.ok() != deferred.ok()) fail("one read failed");
  {
    Collector plain_parted_sink;
    SummingCollector summing_sink;
    const bool summing = size > 0 && data[0] % 2 == 1;
    vorn::dxf::DxfBodySink& sink_used =
        summing ? static_cast<vorn::dxf::DxfBodySink&>(summing_sink) : plain_parted_sink;
    const Collector& parted_sink = summing ? summing_sink.collector : plain_parted_sink;
    const std::size_t part_bytes = size == 0 ? 1 : 1 + data[size - 1] % 97;
    tbb::task_arena arena(3);
    const auto parted = arena.execute([&] {
      return vorn::dxf::read_dxf_tags_deferring(bytes, kFuzzTagLimit, "ENTITIES", sink_used, 0, part_bytes);
    });
    if (parted.ok() != deferred.ok()) fail("the read in parts failed alone");
    if (!parted.ok() && parted.error().fmt() != deferred.error().fmt()) fail("the read in parts has another error");
    if (parted.ok()) {
      if (parted->tags != deferred->tags) fail("the read in parts has other tags");
      if (parted_sink.bodies.size() != sink.bodies.size()) fail("the read in parts has other bodies");
      for (std::size_t b = 0; b < sink.bodies.size(); ++b) {
        const Body& one = sink.bodies[b];
        const Body& other = parted_sink.bodies[b];
        if (one.tags != other.tags || one.offsets != other.offsets || one.end != other.end)
          fail("the read in parts has another body");
      }
    }
  }
  if (!whole.ok()) {
    if (whole.error().fmt() != deferred.error().fmt()) fail("the errors");
    return 0;
  }
  if (merged(deferred->tags, sink.bodies) != *whole) fail("the tags");

  // Each record's text, up to the next record or the body's end, reads back
  // as the tags of that record.
  const std::string_view text = deferred->text.view();
  for (const Body& body : sink.bodies) {
    for (std::size_t r = 0; r < body.record_at.size(); ++r) {
      const std::uint64_t begin = body.offsets[r];
      const std::uint64_t end = r + 1 < body.offsets.size() ? body.offsets[r + 1] : body.end;
      if (begin > end || end > text.size()) fail("a record's offsets");
      auto piece = vorn::dxf::tokenize_text_dxf(text.substr(begin, end - begin), UINT64_MAX, 8);
      if (!piece.ok()) fail("a record's text does not read");
      const std::size_t first = body.record_at[r];
      const std::size_t last = r + 1 < body.record_at.size() ? body.record_at[r + 1] : body.tags.size();
      if (*piece != std::vector<vorn::dxf::DxfTag>(body.tags.begin() + static_cast<std::ptrdiff_t>(first),
                                                   body.tags.begin() + static_cast<std::ptrdiff_t>(last)))
        fail("a record's text reads as other tags");
    }
  }
  return 0;
}
