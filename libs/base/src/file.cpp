#include "vorn/base/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

namespace vorn {

namespace {

// An open regular file no larger than max_bytes, or the sentence saying why not.
struct BoundedFile {
  int fd = -1;
  std::uint64_t size = 0;
  BoundedFile() = default;
  BoundedFile(const BoundedFile&) = delete;
  BoundedFile& operator=(const BoundedFile&) = delete;
  ~BoundedFile() {
    if (fd >= 0) ::close(fd);
  }
};

Result<void> open_bounded(const std::filesystem::path& path, std::uint64_t max_bytes, BoundedFile& file) {
  const std::string shown = path.string();
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) {
    return make_error(fmt::format("Cannot open {}: {}.", shown, std::strerror(errno)));
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) {
    return make_error(fmt::format("Cannot read {}: {}.", shown, std::strerror(errno)));
  }
  if (!S_ISREG(st.st_mode)) {
    return make_error(fmt::format("{} is not a regular file.", shown));
  }
  file.size = static_cast<std::uint64_t>(st.st_size);
  if (file.size > max_bytes) {
    return make_error(
        fmt::format("{} is too large ({} bytes; the limit is {} bytes).", shown, file.size, max_bytes));
  }
  return {};
}

}  // namespace

Result<std::string> read_file_bounded(const std::filesystem::path& path, std::uint64_t max_bytes) {
  BoundedFile file;
  if (auto opened = open_bounded(path, max_bytes, file); !opened.ok()) return opened.error();
  const int fd = file.fd;
  const std::uint64_t size = file.size;
  const std::string shown = path.string();

  std::string data;
  data.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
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

Result<MappedFile> MappedFile::open(const std::filesystem::path& path, std::uint64_t max_bytes) {
  BoundedFile file;
  if (auto opened = open_bounded(path, max_bytes, file); !opened.ok()) return opened.error();
  MappedFile mapped;
  if (file.size == 0) return mapped;
  // The pages are mapped at once (one call instead of a fault per few pages);
  // the reader gives them back as it passes them.
  void* data =
      ::mmap(nullptr, static_cast<std::size_t>(file.size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
  if (data == MAP_FAILED) {
    return make_error(fmt::format("Cannot read {}: {}.", path.string(), std::strerror(errno)));
  }
  mapped.data_ = static_cast<const char*>(data);
  mapped.size_ = static_cast<std::size_t>(file.size);
  return mapped;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    MappedFile old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    released_ = std::exchange(other.released_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

void MappedFile::release_pages(std::size_t offset) noexcept {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t end = std::min(offset, size_) / page * page;
  if (data_ == nullptr || end <= released_) return;
  // The mapping is private and never written, so dropped pages come back
  // from the file unchanged.
  ::madvise(const_cast<char*>(data_) + released_, end - released_, MADV_DONTNEED);
  released_ = end;
}

int read_at_most(const std::filesystem::path& path, std::uint64_t limit, std::vector<std::uint8_t>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return errno;
  std::uint8_t buffer[1 << 16];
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
