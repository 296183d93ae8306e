#include "vorn/base/shared_name.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vorn {
namespace {

TEST(SharedName, reads_compares_and_assigns_like_a_text) {
  SharedName name;
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(name, "");
  EXPECT_STREQ(name.c_str(), "");
  name = "Walls";
  EXPECT_EQ(name, "Walls");
  EXPECT_EQ(name, std::string("Walls"));
  EXPECT_EQ(std::string_view("Walls"), name);
  EXPECT_NE(name, "walls");
  EXPECT_EQ(name.size(), 5u);
  EXPECT_STREQ(name.c_str(), "Walls");
  const std::string text = name;
  EXPECT_EQ(text, "Walls");
  name = std::string("A long layer name beyond any inline buffer");
  EXPECT_EQ(name.view(), "A long layer name beyond any inline buffer");
  EXPECT_LT(SharedName("A"), SharedName("B"));
  std::ostringstream out;
  out << SharedName("Doors");
  EXPECT_EQ(out.str(), "Doors");
}

TEST(SharedName, copies_and_names_made_in_a_row_share_one_text) {
  const SharedName first("Floor-Plan-Walls");
  const SharedName copy = first;
  const SharedName again("Floor-Plan-Walls");
  EXPECT_EQ(copy.data(), first.data());
  EXPECT_EQ(again.data(), first.data());
  // "0", "ByLayer" and the empty name need no text of their own.
  EXPECT_EQ(SharedName("0").data(), SharedName::zero().data());
  EXPECT_EQ(SharedName("ByLayer").data(), SharedName::by_layer().data());
  EXPECT_EQ(SharedName().data(), SharedName("").data());
  SharedName changed = copy;
  changed = "Other";
  EXPECT_EQ(copy, "Floor-Plan-Walls");
  EXPECT_EQ(changed, "Other");
  // A name outlives the names it was shared with.
  auto made = std::make_unique<SharedName>("Temporary");
  const SharedName kept = *made;
  made.reset();
  EXPECT_EQ(kept, "Temporary");
}

// The layers of a drawing come in turn, record after record: each of a
// handful of names is made once and shared by every later record naming it.
TEST(SharedName, a_few_names_made_in_turn_each_share_one_text) {
  std::vector<std::string> texts;
  for (int i = 0; i < 16; ++i) texts.push_back("Layer" + std::to_string(i));
  std::vector<SharedName> first_round;
  for (const std::string& text : texts) first_round.emplace_back(text);
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const SharedName again(texts[i]);
      EXPECT_EQ(again.data(), first_round[i].data()) << texts[i];
    }
  }
}

// Far more names than the table has slots: every name keeps its text after the
// table has moved on to others, and the table lets go of the names it pushes
// out (the leak check of the sanitizer build sees any it keeps).
TEST(SharedName, names_pushed_out_of_the_table_keep_their_text) {
  std::vector<SharedName> kept;
  for (int i = 0; i < 4000; ++i) {
    const SharedName passing("Passing" + std::to_string(i));
    EXPECT_EQ(passing.view(), "Passing" + std::to_string(i));
    if (i % 100 == 0) kept.push_back(passing);
  }
  for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k].view(), "Passing" + std::to_string(k * 100));
}

// Every copy, made or assigned, holds its own reference: the name outlives
// the copies made of it, and the copies outlive the name they were made from.
TEST(SharedName, copies_hold_their_own_reference) {
  std::thread([] {
    SharedName name("Copied-Then-Dropped");
    { const SharedName copy(name), copy_of_copy(copy); }
    EXPECT_EQ(name, "Copied-Then-Dropped");
    SharedName* first = new SharedName("Made-Then-Copied");
    const SharedName survivor(*first);
    delete first;
    EXPECT_EQ(survivor, "Made-Then-Copied");
    {
      SharedName assigned;
      SharedName assigned_too("Other");
      assigned = name;
      assigned_too = name;
      EXPECT_TRUE(assigned.same_text_as(name));
    }
    EXPECT_EQ(name, "Copied-Then-Dropped");
  }).join();
}

TEST(SharedName, names_made_on_other_threads_outlive_their_thread) {
  SharedName kept;
  std::thread([&kept] { kept = SharedName("Made-On-A-Worker"); }).join();
  EXPECT_EQ(kept, "Made-On-A-Worker");
  NameInterner interner;
  const SharedName a = interner.get("Walls");
  const SharedName others[] = {SharedName("Other-1"), SharedName("Other-2")};
  EXPECT_EQ(others[1], "Other-2");
  EXPECT_TRUE(interner.get("Walls").same_text_as(a));
}

}  // namespace
}  // namespace vorn
