/*
 * Extracts an embedded preview picture from a block of DWG bytes and, separately, merges one list
 * of diagnostics into another. The reader checks the start sentinel, walks a table of nine-byte
 * entries and copies out the first usable picture.
 */
#include "io/dwg/preview.h"

#include <cstring>
#include <utility>

namespace kestrand {

namespace {

constexpr std::uint8_t kPreviewStartSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                                    0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};

// Little-endian; the caller must make sure that four bytes exist at `at`.
std::uint32_t preview_u32(std::span<const std::uint8_t> data, std::size_t at) {
  return std::uint32_t{data[at]} | (std::uint32_t{data[at + 1]} << 8) | (std::uint32_t{data[at + 2]} << 16) |
         (std::uint32_t{data[at + 3]} << 24);
}

}  // namespace

std::optional<PreviewImage> read_preview_image(std::span<const std::uint8_t> data, std::uint64_t base) {
  if (data.size() <= 20 || std::memcmp(data.data(), kPreviewStartSentinel, 16) != 0) return std::nullopt;
  const std::size_t count = data[20];
  // Caps the stored count at the entries that fit: 39 bytes leave room for (39 - 21) / 9 = 2.
  const std::size_t fitting = (data.size() - 21) / 9;
  for (std::size_t i = 0; i < count && i < fitting; ++i) {
    const std::size_t at = 21 + 9 * i;
    const std::uint8_t code = data[at];
    std::uint8_t kind = 0;
    if (code == 2) {
      kind = 0;  // BMP
    } else if (code == 3) {
      kind = 1;  // WMF
    } else if (code == 6) {
      kind = 2;  // PNG
    } else {
      continue;
    }
    const std::uint64_t start = preview_u32(data, at + 1);
    const std::uint64_t size = preview_u32(data, at + 5);
    // Stored starts count from the same origin as `base`: with base 1000, start 1080 is offset 80.
    // A start before `base` ends the search, whereas a bad size or offset only skips the entry.
    if (start < base) return std::nullopt;
    const std::uint64_t offset = start - base;
    if (size == 0 || offset > data.size() || size > data.size() - offset) continue;
    const auto image = data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    return PreviewImage{std::vector<std::uint8_t>(image.begin(), image.end()), kind};
  }
  return std::nullopt;
}

// Moves the messages over, adds up the dropped counts and leaves `source` empty.
void push_diagnostics(NotificationList& target, NotificationList& source) {
  for (Notification& entry : source.entries) push_notification(target, entry.kind, std::move(entry.message));
  // Compares before adding, so a sum too large stays at UINT64_MAX and does not wrap.
  const auto add = [](std::uint64_t& to, std::uint64_t value) { to = to > UINT64_MAX - value ? UINT64_MAX : to + value; };
  add(target.dropped_notifications, source.dropped_notifications);
  add(target.dropped_errors, source.dropped_errors);
  source = NotificationList{};
}

}  // namespace kestrand
