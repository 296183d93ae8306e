// Bounded whole-file reads: files are checked for size before they are read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/base/result.h"

namespace vorn {

// Reads a regular file whole. Fails with a sentence naming the file when it is
// missing, not a regular file, larger than max_bytes or unreadable.
Result<std::string> read_file_bounded(const std::filesystem::path& path, std::uint64_t max_bytes);

// A regular file mapped read-only, for readers that pass over a large file
// once: the pages are mapped when it is opened, and those a reader has passed
// can be given back (`release_before`), so a file read front to back does not
// keep its whole size in memory while the reader's own data grows. A released page is read
// from the file again when it is touched, so the bytes stay valid for the
// mapping's life. The file must not be shortened while it is mapped.
class MappedFile {
 public:
  // Maps a regular file whole, with the checks and messages of
  // read_file_bounded.
  static Result<MappedFile> open(const std::filesystem::path& path, std::uint64_t max_bytes);

  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
        released_(std::exchange(other.released_, 0)) {}
  MappedFile& operator=(MappedFile&& other) noexcept;
  ~MappedFile();

  std::string_view bytes() const { return {data_, size_}; }

  // Gives back the memory of the whole pages below `offset` once at least
  // `step` bytes more than last time can go (a reader calls it after every
  // line; the step keeps the system calls few).
  void release_before(std::size_t offset, std::size_t step = std::size_t{1} << 22) noexcept {
    if (offset >= released_ && offset - released_ >= step) release_pages(offset);
  }
  // The offset below which the memory was given back (a page multiple).
  std::size_t released_before() const { return released_; }

 private:
  void release_pages(std::size_t offset) noexcept;

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t released_ = 0;
};

// Appends at most limit + 1 bytes of the file to `out`, so an endless or
// oversized file (a FIFO, /dev/zero) is recognised without reading it whole.
// Gives 0, or the errno of a failed open or read.
int read_at_most(const std::filesystem::path& path, std::uint64_t limit, std::vector<std::uint8_t>& out);

// "{strerror} (os error {n})".
std::string os_error_text(int err);

}  // namespace vorn
