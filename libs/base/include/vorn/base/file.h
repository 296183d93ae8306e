// Bounded whole-file reads: files are checked for size before they are read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "vorn/base/result.h"

namespace vorn {

// Reads a regular file whole. Fails with a sentence naming the file when it is
// missing, not a regular file, larger than max_bytes or unreadable.
Result<std::string> read_file_bounded(const std::filesystem::path& path, std::uint64_t max_bytes);

// Appends at most limit + 1 bytes of the file to `out`, so an endless or
// oversized file (a FIFO, /dev/zero) is recognised without reading it whole.
// Gives 0, or the errno of a failed open or read.
int read_at_most(const std::filesystem::path& path, std::uint64_t limit, std::vector<std::uint8_t>& out);

// "{strerror} (os error {n})".
std::string os_error_text(int err);

}  // namespace vorn
