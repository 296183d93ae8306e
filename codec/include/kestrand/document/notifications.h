// Document notifications (a capped list of short messages with a kind) and
// structured read diagnostics.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrand {

struct Notification {
  std::string message;
  // 0 content kept in a generic form, 2 warning, 3 could not be read.
  uint8_t kind = 0;
  friend bool operator==(const Notification&, const Notification&) = default;
};

inline constexpr uint8_t kNotificationError = 3;
inline constexpr size_t kMaxNotifications = 1000;
inline constexpr size_t kMaxMessageCharacters = 2000;

struct NotificationList {
  std::vector<Notification> entries;
  uint64_t dropped_notifications = 0;
  uint64_t dropped_errors = 0;

  // Stored kind-3 notifications plus the dropped ones, saturating.
  uint64_t error_count() const;
  friend bool operator==(const NotificationList&, const NotificationList&) = default;
};

struct ReaderDiagnostic {
  std::optional<uint64_t> offset;
  std::optional<uint64_t> line;
  std::optional<uint64_t> handle;
  std::string code;
  std::string message;
  std::optional<std::string> section;
  std::optional<std::string> location_kind;
  std::optional<std::string> record_type;
  uint8_t kind = 0;
  friend bool operator==(const ReaderDiagnostic&, const ReaderDiagnostic&) = default;
};

// Where a DXF pair reader stands: byte offset and line of the current pair,
// the handle of the record being read and its type name. The pair streams
// (io/dxf/pair_stream.h, as ReaderPosition) fill it.
struct DxfReaderPosition {
  std::optional<uint64_t> byte_offset;
  std::optional<uint64_t> line;
  std::optional<uint64_t> handle;
  std::optional<std::string> record_type;
};

// A message of more than 2000 characters is cut to its first 2000 and
// "… [message truncated]"; the cut never splits a character.
std::string cut_message(std::string message);

// Appends the notification, or counts it as dropped when 1000 are stored.
void push_notification(NotificationList& list, uint8_t kind, std::string message);

ReaderDiagnostic make_diagnostic(std::string code, uint8_t kind, std::string message);
// A diagnostic placed at the pair reader's position, location kind "file-byte".
ReaderDiagnostic make_reader_diagnostic(const DxfReaderPosition& position, std::string code, uint8_t kind,
                                        std::string message);

}  // namespace kestrand
