// The bounded list of a reader's structured diagnostics (at most 1000 records,
// the last of them a notice that more were left out).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kestrand/document/notifications.h"

namespace kestrand {

inline constexpr std::size_t kMaxReadDiagnostics = 1000;

// The issue list of a read. Its records are ReaderDiagnostic values and a
// read's notifications are a NotificationList, the record and list forms the
// document itself uses, so that both move into the document unchanged.
struct ReadDiagnostics {
  std::vector<ReaderDiagnostic> entries;

  // Appends while fewer than 999 records are held; the 1000th record is the
  // limit notice; later diagnostics are dropped.
  void push_with_limit_notice(ReaderDiagnostic diagnostic);
  std::size_t size() const { return entries.size(); }
};

// The limit notice stored as the 1000th record.
ReaderDiagnostic diagnostic_limit_notice();

}  // namespace kestrand
