/*
 * Checks how notifications are stored, counted and shortened, and how reader diagnostics are
 * filled in. A list keeps 1000 entries, then only counts what it drops, with counters that stop at
 * their maximum. Messages are cut after 2000 characters on each path tested: directly, in a stored
 * notification and in both kinds of diagnostic.
 */
#include "document/notifications.h"

#include <gtest/gtest.h>

using namespace kestrand;

TEST(Notifications, CapAndCounters) {
  NotificationList list;
  // Stores 400 entries of kind 3, which count as errors, and 599 of kind 2, leaving room for
  // exactly one more.
  for (int i = 0; i < 999; ++i) push_notification(list, i < 400 ? 3 : 2, "m");
  push_notification(list, 2, "thousandth");
  EXPECT_EQ(list.entries.size(), 1000u);
  EXPECT_EQ(list.entries.back().message, "thousandth");
  push_notification(list, 3, "dropped error");
  // A dropped error raises both counters, a dropped warning only the first.
  EXPECT_EQ(list.dropped_notifications, 1u);
  EXPECT_EQ(list.dropped_errors, 1u);
  push_notification(list, 2, "dropped warning");
  EXPECT_EQ(list.dropped_notifications, 2u);
  EXPECT_EQ(list.dropped_errors, 1u);
  // Counters at the largest value stay there.
  list.dropped_notifications = UINT64_MAX;
  list.dropped_errors = UINT64_MAX;
  push_notification(list, 3, "saturated");
  EXPECT_EQ(list.dropped_notifications, UINT64_MAX);
  EXPECT_EQ(list.dropped_errors, UINT64_MAX);
  EXPECT_EQ(list.entries.size(), 1000u);
  list.dropped_errors = 50;
  // 400 stored errors plus 50 dropped ones.
  EXPECT_EQ(list.error_count(), 450u);
  list.dropped_errors = UINT64_MAX;
  // A plain sum would wrap around to 399.
  EXPECT_EQ(list.error_count(), UINT64_MAX);
}

TEST(Notifications, MessageCutCountsCharacters) {
  const std::string ellipsis = "\xE2\x80\xA6 [message truncated]";
  EXPECT_EQ(cut_message(std::string(2000, 'a')).size(), 2000u);
  std::string cut = cut_message(std::string(2001, 'a'));
  // 2000 letters plus 23 bytes of suffix, 3 of them for the ellipsis character.
  EXPECT_EQ(cut.size(), 2023u);
  EXPECT_EQ(cut, std::string(2000, 'a') + ellipsis);

  std::string two_byte;
  for (int i = 0; i < 2000; ++i) two_byte += "\xC3\xA9";
  // 4000 bytes but 2000 characters, so nothing is cut.
  EXPECT_EQ(cut_message(two_byte), two_byte);
  std::string longer = two_byte + "\xC3\xA9";
  EXPECT_EQ(cut_message(longer), two_byte + ellipsis);

  // Only bytes outside 0x80 to 0xBF start a character, so a stray
  // continuation byte adds none and stays with the character before it.
  const std::string stray = std::string(2000, 'a') + "\x80";
  EXPECT_EQ(cut_message(stray), stray);
  // The b is character 2001, so the cut falls before it and after the stray byte.
  EXPECT_EQ(cut_message(stray + "b"), stray + ellipsis);

  // Both the stored notification and a diagnostic's message are cut.
  NotificationList list;
  push_notification(list, 3, std::string(2001, 'a'));
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].message, std::string(2000, 'a') + ellipsis);
  EXPECT_EQ(list.entries[0].kind, 3);
  EXPECT_EQ(make_diagnostic("c", 5, longer).message, two_byte + ellipsis);
  EXPECT_EQ(make_reader_diagnostic(DxfReaderPosition{}, "c", 5, longer).message, two_byte + ellipsis);
}

TEST(Notifications, Diagnostics) {
  ReaderDiagnostic plain = make_diagnostic("record-read-failed", 5, "bad");
  EXPECT_EQ(plain.code, "record-read-failed");
  EXPECT_EQ(plain.kind, 5);
  EXPECT_FALSE(plain.offset || plain.line || plain.handle || plain.section || plain.location_kind ||
               plain.record_type);
  EXPECT_EQ(plain.message, "bad");

  ReaderDiagnostic placed = make_reader_diagnostic(DxfReaderPosition{}, "stream-ended-early", 5, "x");
  // Set even for an empty position, which leaves the offset unset.
  EXPECT_EQ(placed.location_kind, "file-byte");
  EXPECT_FALSE(placed.offset.has_value());
  DxfReaderPosition position{120, 7, 0x2A, "LINE"};
  placed = make_reader_diagnostic(position, "c", 6, "x");
  EXPECT_EQ(placed.offset, 120u);
  EXPECT_EQ(placed.line, 7u);
  EXPECT_EQ(placed.handle, 0x2Au);
  EXPECT_EQ(placed.record_type, "LINE");
  EXPECT_FALSE(placed.section.has_value());
}
