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
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/io/open.h"

namespace vorn::ui {

struct OpenedSheets {
  std::filesystem::path path;
  std::shared_ptr<doc::Drawing> drawing;
  std::vector<std::string> layouts;  // paper-space sheets in tab order
  std::vector<std::string> notes;    // the drawing's warnings, the dynamic-block notice included
};

// The stages a job reports, in order; the status bar shows stage s as UI text 35 + s.
enum class OpeningStage : std::uint8_t { ReadingFile = 0, DecodingDrawing = 1, PreparingSheets = 2 };

// Why a job gave no document: it was cancelled at a checkpoint, or a full
// sentence for the user.
struct JobError {
  enum class Kind : std::uint8_t { Cancelled, Message };
  Kind kind = Kind::Message;
  std::string message;  // the sentence of a Message

  static JobError cancelled() { return {Kind::Cancelled, {}}; }
  static JobError with_message(std::string text) { return {Kind::Message, std::move(text)}; }
  // The sentence itself; "opening was cancelled" for a cancelled job.
  std::string to_string() const { return kind == Kind::Cancelled ? "opening was cancelled" : message; }
};

// What a job hands over: the opened document or why there is none.
using JobOutcome = std::variant<OpenedSheets, JobError>;

class OpeningJob {
 public:
  explicit OpeningJob(std::filesystem::path path);
  const std::filesystem::path& path() const { return path_; }
  std::chrono::steady_clock::time_point started() const { return started_; }
  void cancel() { channel_->cancel.store(true); }
  // The last stage reported; 0 until the first report arrives.
  int stage() const;
  // The outcome once the thread has finished.
  std::optional<JobOutcome> take_outcome();

 private:
  // The UI thread reads only the last stage and the single outcome of the
  // job, so an atomic and a guarded slot stand in for the two channels.
  struct Channel {
    std::atomic<bool> cancel{false};
    std::atomic<int> stage{0};
    std::mutex mutex;
    std::optional<JobOutcome> outcome;
  };
  // The body of the job's thread: runs the steps, then leaves the outcome.
  static void opening_thread_main(std::shared_ptr<Channel> channel, std::filesystem::path path);

  std::filesystem::path path_;
  std::shared_ptr<Channel> channel_;
  std::chrono::steady_clock::time_point started_;
};

// The synchronous steps of the job, also used without a thread: read with a
// size limit, decode, list the sheets. `report_stage` is told each stage;
// `cancelled` is asked between stages.
JobOutcome open_drawing_steps(const std::filesystem::path& path,
                              const std::function<void(OpeningStage)>& report_stage,
                              const std::function<bool()>& cancelled);

// The steps on the calling thread, without stage reports or cancelling.
JobOutcome open_job_inline(const std::filesystem::path& path);

// Imports the bytes and brings dynamic block references to their current
// state, noting how many were evaluated in the drawing's notices.
io::OpenResult<doc::Drawing> decode_drawing(std::span<const std::uint8_t> bytes,
                                            const std::filesystem::path& path);

// 512 MB for .dwg and .dwt files, 1024 MB for the rest.
std::uint64_t file_size_limit(const std::filesystem::path& path);

}  // namespace vorn::ui
