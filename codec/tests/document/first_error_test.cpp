/*
 * Checks that a FirstErrorSlot keeps the first message stored in it, both when one thread stores
 * two in turn and when eight threads race.
 */
#include "kestrand/io/dwg/dwg_stream_readers/first_error.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace kestrand;

TEST(FirstErrorSlot, FirstStoreWins) {
  FirstErrorSlot slot;
  EXPECT_FALSE(slot.filled());
  record_first_error(slot, "Read past the end of DWG data");
  record_first_error_text(slot, "Invalid DWG array count 9: 3 record bits remain");
  ASSERT_NE(slot.text(), nullptr);
  EXPECT_EQ(*slot.text(), "Read past the end of DWG data");
}

TEST(FirstErrorSlot, RacingStoresKeepOne) {
  FirstErrorSlot slot;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&slot, i] { record_first_error_text(slot, "fault " + std::to_string(i)); });
  }
  // Every store must finish before the slot is read. Which thread wins is not fixed, so just the
  // prefix is checked.
  for (auto& t : threads) t.join();
  ASSERT_TRUE(slot.filled());
  EXPECT_EQ(slot.text()->rfind("fault ", 0), 0u);
}
