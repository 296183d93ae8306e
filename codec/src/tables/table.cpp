// Key suffix helpers of Table<T>.
#include "tables/table.h"

#include <array>
#include <atomic>
#include <charconv>

namespace kestrand::table_detail {

// std::to_chars writes lower-case digits with no prefix or padding, hence the loop: 255 gives
// "ff", then "FF". Sixteen digits at most fit the buffer.
std::string hex_upper(uint64_t value) {
  std::array<char, 20> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
  std::string out(buffer.data(), result.ptr);
  for (char& c : out) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string decimal(uint64_t value) {
  std::array<char, 24> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

// fetch_add returns the old value, so the first caller gets 1.
uint64_t next_revision() {
  static std::atomic<uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// With plain "WALL", "WALL" and "WALL\0" plus a suffix fit, "WALLS" does not.
bool key_fits(std::string_view key, std::string_view plain) {
  if (key == plain) return true;
  return key.size() > plain.size() && key.substr(0, plain.size()) == plain && key[plain.size()] == '\0';
}

}  // namespace kestrand::table_detail
