// The bounded list of a reader's structured diagnostics (at most 1000 records,
// the last of them a notice that more were left out) and the frame of the DWG
// classes section.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kestrand/document/dwg_version.h"
#include "kestrand/document/notifications.h"

namespace kestrand {

inline constexpr std::size_t kMaxReadDiagnostics = 1000;

struct ReadDiagnostics {
  std::vector<ReaderDiagnostic> entries;

  // Appends while fewer than 999 records are held; the 1000th record is the
  // limit notice; later diagnostics are dropped.
  void push_with_limit_notice(ReaderDiagnostic diagnostic);
  // A file-reader diagnostic (kind 2) with that message, within the same limits.
  void push(std::string message);
  std::size_t size() const { return entries.size(); }
};

// The limit notice stored as the 1000th record.
ReaderDiagnostic diagnostic_limit_notice();

// The classes-section frame around encoded class data: sentinels, size (and a
// zero word for AC1032, and AC1024/AC1027 above maintenance 3), CRC-16 from
// 0xC0C1, and eight zero bytes from AC1018 on.
std::vector<std::uint8_t> frame_classes_section(DwgVersion version, std::uint8_t maintenance_version,
                                                std::span<const std::uint8_t> class_data);

}  // namespace kestrand
