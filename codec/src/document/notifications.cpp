// Notifications and read diagnostics.
#include "document/notifications.h"

#include <utility>

namespace kestrand {

namespace {

uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

}  // namespace

uint64_t NotificationList::error_count() const {
  uint64_t stored = 0;
  for (const Notification& n : entries) {
    if (n.kind == kNotificationError) ++stored;
  }
  return saturating_add(stored, dropped_errors);
}

std::string cut_message(std::string message) {
  // Most messages are short: no character can lie beyond 2000 bytes.
  if (message.size() <= kMaxMessageCharacters) return message;
  // Every byte outside 0x80 to 0xBF starts a character, even in text that is
  // not valid UTF-8; the cut falls before the start of the 2001st.
  std::size_t starts = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    if ((static_cast<unsigned char>(message[i]) & 0xC0) == 0x80) continue;
    if (++starts > kMaxMessageCharacters) {
      message.resize(i);
      message += "\xE2\x80\xA6 [message truncated]";
      return message;
    }
  }
  return message;
}

void push_notification(NotificationList& list, uint8_t kind, std::string message) {
  if (list.entries.size() >= kMaxNotifications) {
    list.dropped_notifications = saturating_add(list.dropped_notifications, 1);
    if (kind == kNotificationError) list.dropped_errors = saturating_add(list.dropped_errors, 1);
    return;
  }
  list.entries.push_back(Notification{cut_message(std::move(message)), kind});
}

ReaderDiagnostic make_diagnostic(std::string code, uint8_t kind, std::string message) {
  ReaderDiagnostic diagnostic;
  diagnostic.code = std::move(code);
  diagnostic.message = cut_message(std::move(message));
  diagnostic.kind = kind;
  return diagnostic;
}

// Takes the reader's position rather than the reader: the document layer sits
// below the DXF reader, and a read error carries the position it failed at.
ReaderDiagnostic make_reader_diagnostic(const DxfReaderPosition& position, std::string code, uint8_t kind,
                                        std::string message) {
  ReaderDiagnostic diagnostic = make_diagnostic(std::move(code), kind, std::move(message));
  diagnostic.offset = position.byte_offset;
  diagnostic.line = position.line;
  diagnostic.handle = position.handle;
  diagnostic.location_kind = "file-byte";
  diagnostic.record_type = position.record_type;
  return diagnostic;
}

}  // namespace kestrand
