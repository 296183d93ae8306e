// The background opening of one drawing: a detached thread named
// "vorn-viewer-open" reads and decodes the file and reports its stages
// (0 reading the file, 1 decoding the drawing, 2 preparing the sheets) and one
// outcome. A shared flag asks it to stop between stages.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vorn/doc/drawing.h"

namespace vorn::ui {

struct OpenedSheets {
  std::filesystem::path path;
  std::shared_ptr<doc::Drawing> drawing;
  std::vector<std::string> layouts;  // paper-space sheets in tab order
  std::vector<std::string> notes;    // the drawing's warnings, the dynamic-block notice included
};

struct OpeningOutcome {
  enum class Kind : std::uint8_t { Opened, Cancelled, Failed };
  Kind kind = Kind::Failed;
  std::optional<OpenedSheets> document;
  std::string message;
};

class OpeningJob {
 public:
  explicit OpeningJob(std::filesystem::path path);
  const std::filesystem::path& path() const { return path_; }
  std::chrono::steady_clock::time_point started() const { return started_; }
  void cancel() { channel_->cancel.store(true); }
  // The last stage reported; 0 until the first report arrives.
  int stage() const;
  // The outcome once the thread has finished.
  std::optional<OpeningOutcome> take_outcome();

 private:
  struct Channel {
    std::atomic<bool> cancel{false};
    std::atomic<int> stage{0};
    std::mutex mutex;
    std::optional<OpeningOutcome> outcome;
  };
  std::filesystem::path path_;
  std::shared_ptr<Channel> channel_;
  std::chrono::steady_clock::time_point started_;
};

// The synchronous steps of the job, also used without a thread: read with a
// size limit, decode, list the sheets. `stage` is told each stage; `cancelled`
// is asked between stages.
OpeningOutcome open_drawing_steps(const std::filesystem::path& path, const std::function<void(int)>& stage,
                                  const std::function<bool()>& cancelled);

OpeningOutcome open_drawing_inline(const std::filesystem::path& path);

// 512 MB for .dwg and .dwt files, 1024 MB for the rest.
std::uint64_t file_size_limit(const std::filesystem::path& path);

}  // namespace vorn::ui
