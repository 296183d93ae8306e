/*
 * Keeps reader diagnostics up to a cap whose last place goes to the limit notice.
 */
#include "support/read_diagnostics.h"

namespace kestrand {

ReaderDiagnostic diagnostic_limit_notice() {
  return make_diagnostic("diagnostic-limit-reached", 5,
                         "Additional reader diagnostics were omitted after the safety limit");
}

void ReadDiagnostics::push_with_limit_notice(ReaderDiagnostic diagnostic) {
  const std::size_t count = entries.size();
  // With a cap of 3, the third push stores the notice instead; later pushes change nothing.
  if (count + 1 < kMaxReadDiagnostics) {
    entries.push_back(std::move(diagnostic));
  } else if (count + 1 == kMaxReadDiagnostics) {
    entries.push_back(diagnostic_limit_notice());
  }
}

}  // namespace kestrand
