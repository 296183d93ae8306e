/*
 * Turns a stored image path into decoded RGBA pixels, or into a notice that says why there are
 * none. image_file_pixels walks the candidate paths and stops at the first one that opens as a
 * regular file. Its stamp is compared with a process-wide cache, and on a miss the file is read
 * whole and decoded by decode_png_pixels. The cache lock is held for the lookup and again for the
 * store, not during reading and decoding, so several threads can load pictures at once.
 */
#include "image_pixels_p.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>

namespace vorn::render {
namespace {

// One picture takes at most 256 MiB (64 Mi pixels at 4 bytes each), so two of the largest fit.
constexpr std::uint64_t kMaxCachedPixelBytes = 512ull * 1024 * 1024;

// Device and inode tell a replaced file from the old one, size and time tell an edit in place. A
// difference in any field makes the cached pixels a miss.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t mtime_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct CachedPixels {
  FileStamp stamp;
  SharedPixels pixels;
};

struct PixelCache {
  std::mutex lock;
  std::map<std::string, CachedPixels> files;
  // Sum of the pixel sizes of the entries in files; both change together under lock.
  std::uint64_t bytes = 0;
};

PixelCache& pixel_cache() {
  static auto* cache = new PixelCache;  // lives for the whole process
  return *cache;
}

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string_view file_name_of(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

const char* format_name(std::span<const std::uint8_t> head) {
  if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return "JPEG";
  if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') return "BMP";
  if (head.size() >= 4 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                           (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42)))
    return "TIFF";
  return nullptr;
}

}  // namespace

std::vector<std::string> image_path_candidates(std::string_view stored, std::string_view folder) {
  std::vector<std::string> out;
  if (folder.empty() || stored.empty() || stored.find('\0') != std::string_view::npos) return out;
  std::string path(stored);
  for (char& c : path)
    if (c == '\\') c = '/';
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  const std::filesystem::path base(folder);
  auto add = [&](const std::filesystem::path& p) {
    std::string s = p.string();
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
  };
  if (!drive && path.front() != '/') {
    // Normalising first folds the inner dots: a/../../b.png becomes ../b.png, which the test on
    // the first component then refuses.
    const std::filesystem::path relative = std::filesystem::path(path).lexically_normal();
    const auto first = relative.begin();
    if (!relative.empty() && first != relative.end() && *first != ".." && !relative.has_root_path())
      add(base / relative);
  }
  const std::string_view name = file_name_of(path);
  if (!name.empty() && name != "." && name != "..") add(base / std::filesystem::path(std::string(name)));
  return out;
}

SharedPixels decode_png_pixels(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return nullptr;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
  // The widening comes before the multiplication, so two 32-bit sides cannot overflow, and the
  // limit is tested before the buffer is allocated.
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (image.width == 0 || image.height == 0 || pixels > kMaxImagePixels) {
    png_image_free(&image);
    return nullptr;
  }
  image.format = PNG_FORMAT_RGBA;
  auto buffer = std::make_shared<PixelBuffer>();
  buffer->bytes.resize(static_cast<std::size_t>(pixels * 4));
  buffer->width = image.width;
  buffer->height = image.height;
  // A row stride of 0 means tightly packed rows with the top row first, which matches the buffer
  // of width * height * 4 bytes.
  if (!png_image_finish_read(&image, nullptr, buffer->bytes.data(), 0, nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  return buffer;
}

ImagePixelsResult image_file_pixels(std::string_view stored, std::string_view folder) {
  const std::string shown(file_name_of(stored));
  const std::vector<std::string> candidates = image_path_candidates(stored, folder);
  for (const std::string& candidate : candidates) {
    // O_NONBLOCK keeps the open of a named pipe without a writer from hanging. The file type is
    // tested afterwards on the open descriptor, so the test and the read concern the same file.
    FileHandle file(::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) continue;
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > kMaxImageFileBytes)
      return {nullptr, "image file too large: " + shown};
    const FileStamp stamp{st.st_dev, st.st_ino, st.st_size,
                          std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
    PixelCache& cache = pixel_cache();
    {
      std::lock_guard lock(cache.lock);
      if (const auto it = cache.files.find(candidate); it != cache.files.end() && it->second.stamp == stamp)
        return {it->second.pixels, {}};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // An end of file before the expected size, as when the file shrinks after fstat, leaves done
      // short and leads to the notice below.
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done != bytes.size()) return {nullptr, "image file could not be read: " + shown};
    if (const char* other = format_name(bytes))
      return {nullptr, std::string("image format not supported (") + other + "): " + shown};
    SharedPixels pixels = decode_png_pixels(bytes);
    if (!pixels) return {nullptr, "image file could not be decoded: " + shown};
    std::lock_guard lock(cache.lock);
    const std::uint64_t size = pixels->bytes.size();
    // Clearing the map does not take pixels away from scenes that still hold them, because they
    // are shared.
    if (cache.bytes + size > kMaxCachedPixelBytes) {
      cache.files.clear();
      cache.bytes = 0;
    }
    if (size <= kMaxCachedPixelBytes) {
      auto& slot = cache.files[candidate];
      // Two threads can miss on the same path and both decode it, and a changed file still has its
      // old entry here, so the replaced size has to leave the sum first.
      if (slot.pixels) cache.bytes -= std::min<std::uint64_t>(cache.bytes, slot.pixels->bytes.size());
      slot = CachedPixels{stamp, pixels};
      cache.bytes += size;
    }
    return {std::move(pixels), {}};
  }
  return {nullptr, "image file not found: " + shown};
}

}  // namespace vorn::render
