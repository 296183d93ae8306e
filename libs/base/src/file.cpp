/*
 * Reads files into memory under a byte limit: one reader checks the size first and words its own
 * errors, while the other reads until just past the limit and returns an errno value that
 * os_error_text can word.
 */
#include "vorn/base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

namespace vorn {

Result<std::string> read_file_bounded(const std::filesystem::path& path, std::uint64_t max_bytes) {
  const std::string shown = path.string();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return make_error(fmt::format("Cannot open {}: {}.", shown, std::strerror(errno)));
  }
  // Closes fd on every return below, error or not.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    return make_error(fmt::format("Cannot read {}: {}.", shown, std::strerror(errno)));
  }
  if (!S_ISREG(st.st_mode)) {
    return make_error(fmt::format("{} is not a regular file.", shown));
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > max_bytes) {
    return make_error(
        fmt::format("{} is too large ({} bytes; the limit is {} bytes).", shown, size, max_bytes));
  }

  std::string data;
  data.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  // A read may come back short, so the loop goes on until the size taken by fstat is filled; bytes
  // added to the file after that are not read.
  while (done < data.size()) {
    ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(fmt::format("Cannot read {}: {}.", shown, std::strerror(errno)));
    }
    if (n == 0) break;  // the file shrank while being read
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  return data;
}

int read_at_most(const std::filesystem::path& path, std::uint64_t limit, std::vector<std::uint8_t>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return errno;
  std::uint8_t buffer[1 << 16];
  // One byte past the limit is let in, so that out.size() > limit tells the caller the file is too
  // long: with limit 10 and an empty out, at most 11 bytes are read. Bytes already in out count
  // toward the limit.
  while (out.size() <= limit) {
    const std::size_t want = std::min<std::uint64_t>(sizeof buffer, limit + 1 - out.size());
    const std::size_t got = std::fread(buffer, 1, want, f);
    out.insert(out.end(), buffer, buffer + got);
    if (got < want) break;
  }
  const int err = std::ferror(f) ? EIO : 0;
  std::fclose(f);
  return err;
}

std::string os_error_text(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

}  // namespace vorn
