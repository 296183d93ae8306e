// Formatting shared by the text and the binary group writer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrand {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Upper-case hexadecimal without leading zeros ("0" for 0) into buf; returns the length.
inline std::size_t format_handle(char* buf, std::uint64_t handle) {
  char tmp[16];
  std::size_t n = 0;
  do {
    tmp[n++] = kHexDigits[handle & 0xF];
    handle >>= 4;
  } while (handle != 0);
  for (std::size_t i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
  return n;
}

}  // namespace kestrand
