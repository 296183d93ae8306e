// Bounded whole-file reads: files are checked for size before they are read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "vorn/base/result.h"

namespace vorn {

// Reads a regular file whole. Fails with a sentence naming the file when it is
// missing, not a regular file, larger than max_bytes or unreadable.
Result<std::string> read_file_bounded(const std::filesystem::path& path, std::uint64_t max_bytes);

}  // namespace vorn
