// The bounded list of a reader's structured diagnostics (at most 1000 records,
// the last of them a notice that more were left out).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

}  // namespace kestrand
