// UTF-16 little-endian text as stored in drawings and in the compound files
// they embed, read into UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kestrand {

// UTF-16 little-endian units to UTF-8, unpaired surrogates as U+FFFD; NULs
// dropped unless kept. An odd last byte is ignored.
std::string decode_utf16le_units(std::span<const std::uint8_t> bytes, bool keep_nuls = false);

// UTF-16 code units to UTF-8: surrogate pairs joined, unpaired surrogates as
// U+FFFD, every other unit (NUL included) kept.
std::string string_from_utf16_lossy(std::span<const char16_t> units);

}  // namespace kestrand
