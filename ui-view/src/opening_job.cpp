#include "vorn/ui/opening_job.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "vorn/base/file.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/doc/dynblock_eval.h"
#include "vorn/io/open.h"
#include "vorn/ui/sheet_order.h"

namespace vorn::ui {
namespace {

// Reads at most limit + 1 bytes, keeping the system's error number of a
// failed open or read (a directory gives EISDIR).
int read_bounded(const std::filesystem::path& path, std::uint64_t limit, std::vector<std::uint8_t>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  std::uint8_t buffer[1 << 16];
  while (out.size() <= limit) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit + 1 - out.size()));
    const ssize_t got = ::read(fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      err = errno;
      break;
    }
    if (got == 0) break;
    out.insert(out.end(), buffer, buffer + got);
  }
  ::close(fd);
  return err;
}

JobOutcome failed(std::string message) { return JobError::with_message(std::move(message)); }

}  // namespace

std::uint64_t file_size_limit(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  if (equals_ignoring_ascii_case(ext, ".dwg") || equals_ignoring_ascii_case(ext, ".dwt")) return 536870912ULL;
  return 1073741824ULL;
}

io::OpenResult<doc::Drawing> decode_drawing(std::span<const std::uint8_t> bytes,
                                            const std::filesystem::path& path) {
  auto opened = io::open_drawing(bytes, path);
  if (!opened) return opened.error();
  // The DXF text a DWG conversion produced is not kept.
  opened.value().converted_dxf.reset();
  doc::Drawing& decoded = opened.value().drawing;
  if (auto notice = doc::dynamic_blocks_notice(doc::evaluate_dynamic_blocks(decoded)))
    decoded.notices.push_back(std::move(*notice));
  return std::move(decoded);
}

JobOutcome open_drawing_steps(const std::filesystem::path& path,
                              const std::function<void(OpeningStage)>& report_stage,
                              const std::function<bool()>& cancelled) {
  const std::string shown = utf8_repair(path.native());
  const auto cancelled_outcome = [] { return JobOutcome{JobError::cancelled()}; };
  const std::uint64_t limit = file_size_limit(path);
  const auto too_large = [&](std::uint64_t size) {
    char mb[64];
    std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(size) / (1024.0 * 1024.0));
    return failed(shown + ": the file is " + mb +
                  " MB; Vorn Viewer opens DWG files up to 512 MB and DXF files up to 1024 MB");
  };
  // The size check comes before any read; symbolic links are followed.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return failed(shown + ": " + os_error_text(errno));
  if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > limit)
    return too_large(static_cast<std::uint64_t>(info.st_size));
  report_stage(OpeningStage::ReadingFile);
  if (cancelled()) return cancelled_outcome();
  std::vector<std::uint8_t> data;
  if (const int err = read_bounded(path, limit, data)) return failed(shown + ": " + os_error_text(err));
  // A FIFO or a device can give more than its metadata said.
  if (data.size() > limit) return too_large(data.size());
  if (cancelled()) return cancelled_outcome();
  report_stage(OpeningStage::DecodingDrawing);
  // Decoding, a DWG conversion in its worker included, runs to its end: the
  // cancel flag is looked at only between the stages.
  auto decoded = decode_drawing(data, path);
  if (!decoded) return failed(shown + ": " + decoded.error().display());
  data = {};
  if (cancelled()) return cancelled_outcome();
  // Past this point a cancel no longer stops the job: the document is added.
  report_stage(OpeningStage::PreparingSheets);
  OpenedSheets sheets;
  sheets.path = path;
  sheets.drawing = std::make_shared<doc::Drawing>(std::move(decoded.value()));
  // (tab order, name) pairs in the drawing's stored order, each with its own name.
  std::vector<std::pair<std::uint32_t, std::string>> layouts;
  for (const doc::Layout& layout : sheets.drawing->layouts)
    layouts.emplace_back(static_cast<std::uint32_t>(layout.tab_order), layout.name);
  sort_sheets(layouts);
  for (auto& [tab_order, name] : layouts) sheets.layouts.push_back(std::move(name));
  sheets.notes = sheets.drawing->notices;
  return sheets;
}

JobOutcome open_job_inline(const std::filesystem::path& path) {
  return open_drawing_steps(
      path, [](OpeningStage) {}, [] { return false; });
}

void OpeningJob::opening_thread_main(std::shared_ptr<Channel> channel, std::filesystem::path path) {
  // Linux allows 15 bytes for a thread name.
  pthread_setname_np(pthread_self(), std::string("vorn-viewer-open").substr(0, 15).c_str());
  JobOutcome outcome = JobError::with_message("the opening thread stopped");
  try {
    outcome = open_drawing_steps(
        path, [&](OpeningStage s) { channel->stage.store(static_cast<int>(s), std::memory_order_relaxed); },
        [&] { return channel->cancel.load(std::memory_order_relaxed); });
  } catch (...) {
    // Out of memory, say: the job ends without a document.
    outcome = failed("the opening thread stopped");
  }
  std::lock_guard lock(channel->mutex);
  channel->outcome = std::move(outcome);
}

OpeningJob::OpeningJob(std::filesystem::path path) : path_(std::move(path)), channel_(std::make_shared<Channel>()) {
  std::thread worker(opening_thread_main, channel_, path_);
  worker.detach();
  started_ = std::chrono::steady_clock::now();
}

int OpeningJob::stage() const { return channel_->stage.load(); }

std::optional<JobOutcome> OpeningJob::take_outcome() {
  std::lock_guard lock(channel_->mutex);
  std::optional<JobOutcome> out = std::move(channel_->outcome);
  channel_->outcome.reset();
  return out;
}

}  // namespace vorn::ui
