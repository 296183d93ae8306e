/*
 * Reads a drawing file, decodes it and lists its sheets in order, either on the calling thread or
 * on a detached worker. Both ways run open_drawing_steps, which reports its stage and asks about
 * cancelling through callbacks. The worker and its OpeningJob share one Channel: the stage and the
 * cancel flag pass through it by load and store, and its mutex guards the outcome until
 * take_outcome moves it out.
 */
#include "vorn/ui/opening_job.h"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "vorn/base/file.h"
#include "vorn/base/text.h"
#include "vorn/doc/dynblock_eval.h"
#include "vorn/dwg/bridge.h"
#include "vorn/io/open.h"
#include "vorn/ui/sheet_order.h"

namespace vorn::ui {
namespace {

OpeningOutcome failed(std::string message) {
  OpeningOutcome out;
  out.kind = OpeningOutcome::Kind::Failed;
  out.message = std::move(message);
  return out;
}

}  // namespace

// 536870912 bytes are 512 MB, for .dwg and .dwt in any letter case; other extensions get
// 1073741824 bytes, 1024 MB.
std::uint64_t file_size_limit(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  if (equals_ignoring_ascii_case(ext, ".dwg") || equals_ignoring_ascii_case(ext, ".dwt")) return 536870912ULL;
  return 1073741824ULL;
}

OpeningOutcome open_drawing_steps(const std::filesystem::path& path, const std::function<void(int)>& stage,
                                  const std::function<bool()>& cancelled) {
  const std::string shown = path.string();
  stage(0);
  const std::uint64_t limit = file_size_limit(path);
  std::vector<std::uint8_t> data;
  if (const int err = read_at_most(path, limit, data)) return failed(shown + ": " + os_error_text(err));
  if (data.size() > limit) {
    char mb[32];
    std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(data.size()) / (1024.0 * 1024.0));
    return failed(shown + ": the file is " + mb +
                  " MB; Vorn Viewer opens DWG files up to 512 MB and DXF files up to 1024 MB");
  }
  if (cancelled()) return OpeningOutcome{OpeningOutcome::Kind::Cancelled, std::nullopt, {}};
  stage(1);
  // A cancel while a DWG is decoded stops its worker process.
  const dwg::ScopedCancelCheck cancel_reaches_worker(cancelled);
  auto opened = io::open_drawing(data, path);
  // A decode stopped by a cancel also comes back without a value, so the cancel is tested before
  // the error; otherwise it would be reported as a failure.
  if (!opened && cancelled()) return OpeningOutcome{OpeningOutcome::Kind::Cancelled, std::nullopt, {}};
  if (!opened) return failed(shown + ": " + opened.error().display());
  data = {};
  opened.value().converted_dxf.reset();
  // This refers into opened, whose drawing is moved out below, so it must not be used after that
  // move.
  doc::Drawing& decoded = opened.value().drawing;
  if (auto notice = doc::dynamic_blocks_notice(doc::evaluate_dynamic_blocks(decoded)))
    decoded.notices.push_back(std::move(*notice));
  if (cancelled()) return OpeningOutcome{OpeningOutcome::Kind::Cancelled, std::nullopt, {}};
  stage(2);
  OpenedSheets sheets;
  sheets.path = path;
  sheets.drawing = std::make_shared<doc::Drawing>(std::move(opened.value().drawing));
  // Pointers are sorted, so the drawing's own layouts keep their order; only the names are copied
  // in sheet order.
  std::vector<const doc::Layout*> layouts;
  for (const doc::Layout& layout : sheets.drawing->layouts) layouts.push_back(&layout);
  sort_sheets(layouts);
  for (const doc::Layout* layout : layouts) sheets.layouts.push_back(layout->name);
  sheets.notes = sheets.drawing->notices;
  if (cancelled()) return OpeningOutcome{OpeningOutcome::Kind::Cancelled, std::nullopt, {}};
  OpeningOutcome out;
  out.kind = OpeningOutcome::Kind::Opened;
  out.document = std::move(sheets);
  return out;
}

OpeningOutcome open_drawing_inline(const std::filesystem::path& path) {
  return open_drawing_steps(path, [](int) {}, [] { return false; });
}

OpeningJob::OpeningJob(std::filesystem::path path) : path_(std::move(path)), channel_(std::make_shared<Channel>()) {
  // The thread holds its own copies of the channel pointer and the path, not this, so it may
  // outlive the job.
  std::thread worker([channel = channel_, path = path_] {
    // Linux allows 15 bytes for a thread name.
    pthread_setname_np(pthread_self(), std::string("vorn-viewer-open").substr(0, 15).c_str());
    OpeningOutcome outcome = open_drawing_steps(
        path, [&](int s) { channel->stage.store(s); }, [&] { return channel->cancel.load(); });
    std::lock_guard lock(channel->mutex);
    channel->outcome = std::move(outcome);
  });
  worker.detach();
  started_ = std::chrono::steady_clock::now();
}

int OpeningJob::stage() const { return channel_->stage.load(); }

std::optional<OpeningOutcome> OpeningJob::take_outcome() {
  std::lock_guard lock(channel_->mutex);
  // Moving from an optional leaves it engaged, so the reset is what makes a second call give
  // nothing.
  std::optional<OpeningOutcome> out = std::move(channel_->outcome);
  channel_->outcome.reset();
  return out;
}

}  // namespace vorn::ui
