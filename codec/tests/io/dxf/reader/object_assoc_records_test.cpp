// Associative-framework records read from short DXF texts into the same
// records the DWG reader fills: the common groups, the network, action and
// dependency records, typed values, variables, the sub-entity managers, the
// dimension association and the 2D constraint group in both node layouts.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/associative/assoc_kind_readers.h"
#include "objects/assoc_records.h"
#include "reader_object_test_support.h"

namespace kestrand {
namespace {

using AssocPairs = std::vector<std::pair<int, std::string>>;

// Writes the type line and then each pair as a code line and a value line. Handles and markers are
// not added, so the caller's pairs must hold the group 5 and the 100 groups.
std::string assoc_text(std::string_view type, const AssocPairs& pairs) {
  std::string out = "0\n" + std::string(type) + "\n";
  for (const auto& [code, value] : pairs) out += std::to_string(code) + "\n" + value + "\n";
  return out;
}

// Keeps the run beside the object looked up in it, so that the error text and the notifications
// can be checked along with the record. The object is null when the look-up finds none.
struct AssocRun {
  testing::ObjectReadRun run;
  const AssociativeObject* object = nullptr;
};

// The handle is only the key for the look-up and is not written into the text, so it must agree
// with the group 5 in the pairs. With closed set, a second object at 0xFFF ends the record;
// without it the record ends with the input.
AssocRun read_assoc(std::string_view type, const AssocPairs& pairs, std::uint64_t handle = 0x10,
                    DwgVersion version = DwgVersion::AC1032, bool closed = true) {
  AssocRun out;
  std::string text = assoc_text(type, pairs);
  if (closed) text += "0\nDICTIONARYVAR\n5\nFFF\n";
  out.run = testing::read_objects(text, version);
  out.object = testing::object_at<AssociativeObject>(out.run, handle);
  return out;
}

// Reads one record at handle 0x10 and returns it as the type T. It returns a copy, since the run
// that holds the record ends with this function. Failures are added without stopping and give a
// default T, because the fatal googletest checks cannot be used in a function that returns a
// value.
template <typename T>
T assoc_record(std::string_view type, const AssocPairs& pairs, DwgVersion version = DwgVersion::AC1032) {
  const AssocRun read = read_assoc(type, pairs, 0x10, version);
  EXPECT_EQ(read.run.error, "") << type;
  if (read.object == nullptr || read.object->record == nullptr) {
    ADD_FAILURE() << type << " gave no record";
    return T{};
  }
  // Gives null when the variant holds another type, which means the type name was sent to a
  // different kind of record than the test expects.
  const T* record = std::get_if<T>(&read.object->record->value);
  if (record == nullptr) {
    ADD_FAILURE() << type << " gave a record of another kind";
    return T{};
  }
  return *record;
}

// Puts group 5 first with the hexadecimal text 10, the handle 0x10 under which assoc_record looks
// the object up. The pairs are taken by value, so the caller's list can be reused.
AssocPairs with_head(AssocPairs body) {
  body.insert(body.begin(), {5, "10"});
  return body;
}

// Covers what the kinds have in common: handle, owner, reactors, extension dictionary, and the
// choice of the record type from the object's type name.
TEST(ObjectAssocRecords, CommonGroupsAndKindSelection) {
  struct Case {
    const char* what;
    std::string type;
    AssocPairs pairs;
    std::uint64_t handle;
    std::uint64_t owner;
    std::vector<std::uint64_t> reactors;
    std::uint64_t xdictionary;
    // This is the index in the record variant, so inserting or moving a type in that variant
    // changes the expected numbers here.
    std::size_t kind;  // the record's member
  };
  // A reactor that is not hexadecimal stays in the list as 0, so {1A, zz} gives {0x1A, 0}. The
  // owner is the first 330 outside a braced 102 group: in the third case the 7 stands inside
  // {MYAPP and is passed over, so 2F becomes the owner.
  const std::vector<Case> cases = {
      {"reactors and no owner",
       "ACDBASSOCNETWORK",
       {{5, "10"}, {102, "{ACAD_REACTORS"}, {330, "1A"}, {330, "zz"}, {102, "}"}, {100, "AcDbAssocAction"}},
       0x10, 0, {0x1A, 0}, 0, 6},
      {"owner first, a second 330 is collected",
       "acdbassocnetwork",
       {{5, "10"}, {330, "2F"}, {330, "30"}, {102, "{ACAD_XDICTIONARY"}, {360, "A0"}, {102, "}"}},
       0x10, 0x2F, {}, 0xA0, 6},
      {"a 330 inside an application group before any marker is no owner",
       "ACDBASSOCNETWORK",
       {{5, "10"}, {102, "{MYAPP"}, {330, "7"}, {102, "}"}, {330, "2F"}},
       0x10, 0x2F, {}, 0, 6},
      {"a dependency by its short name",
       "ASSOCDEPENDENCY",
       {{5, "10"}, {330, "3"}},
       0x10, 3, {}, 0, 1},
      {"a handle that is not hexadecimal stores under 0",
       "DIMASSOC",
       {{5, "ZZ"}},
       0, 0, {}, 0, 25},
      {"a modeler-body parameter",
       "ACDBASSOCASMBODYACTIONPARAM",
       {{5, "10"}, {330, "4"}, {100, "AcDbAssocActionParam"}, {90, "2"}},
       0x10, 4, {}, 0, 21},
  };
  for (const Case& test : cases) {
    // Each case runs twice, once ended by a following object and once by the end of the text; the
    // last record of a file must not lose its values.
    for (const bool closed : {true, false}) {
      const AssocRun read = read_assoc(test.type, test.pairs, test.handle, DwgVersion::AC1032, closed);
      EXPECT_EQ(read.run.error, "") << test.what;
      ASSERT_NE(read.object, nullptr) << test.what;
      EXPECT_EQ(read.object->common.handle, test.handle) << test.what;
      EXPECT_EQ(read.object->common.owner, test.owner) << test.what;
      EXPECT_EQ(read.object->common.reactors, test.reactors) << test.what;
      EXPECT_EQ(read.object->common.extension_dictionary.value_or(0), test.xdictionary) << test.what;
      // The name is kept as the file has it, in lower case or as the short ASSOCDEPENDENCY,
      // although the kind is found all the same.
      EXPECT_EQ(read.object->name, test.type) << test.what;
      ASSERT_NE(read.object->record, nullptr) << test.what;
      EXPECT_EQ(read.object->record->value.index(), test.kind) << test.what;
      // The kind is held twice, in the object and as the variant index, and the two must agree.
      EXPECT_EQ(read.object->sub_kind, test.kind) << test.what;
      // The record ends at the next 0 pair, which starts the next object.
      if (closed) {
        // Finding 0xFFF shows that the reader stopped before the next 0 pair and did not take that
        // object's pairs into this record.
        EXPECT_NE(read.run.document.objects.find(0xFFF), nullptr) << test.what;
      }
    }
  }
}

TEST(ObjectAssocRecords, ActionNetworkAndCountedLists) {
  // Version 1 reads no owned parameters and value parameters.
  const AssocActionData v1 = assoc_record<AssocActionData>(
      "ACDBASSOCACTION", with_head({{100, "AcDbAssocAction"}, {90, "1"}, {90, "3"}, {330, "A"}, {360, "B"},
                                    {90, "4"}, {90, "5"}, {90, "2"}, {330, "C"}, {360, "D"},
                                    {90, "0"}, {90, "1"}, {360, "E"}}));
  // The 90 groups are told apart by order alone: version 1, status 3, then after the two handles
  // the action index 4, the highest dependency index 5 and the dependency count 2.
  EXPECT_EQ(v1.class_version, 1);
  EXPECT_EQ(v1.status, 3);
  EXPECT_EQ(v1.owning_network, 0xAu);
  EXPECT_EQ(v1.action_body, 0xBu);
  EXPECT_EQ(v1.action_index, 4);
  EXPECT_EQ(v1.max_dependency_index, 5);
  // The group code tells ownership: the 330 entry C is not owned, the 360 entry D is.
  EXPECT_EQ(v1.dependencies, (std::vector<AssocActionLink>{{0xC, false}, {0xD, true}}));
  // The pairs left over, 90 of 0, 90 of 1 and 360 E, have the form of an owned-parameter list with
  // one entry. In version 1 they must stay unread.
  EXPECT_TRUE(v1.owned_parameters.empty());

  // After the dependency count of 0, version 2 goes on with one more 90, the owned-parameter count
  // 1 and its 360 E, then again one 90 and the value-parameter count 1.
  const AssocActionData v2 = assoc_record<AssocActionData>(
      "ACDBASSOCACTION",
      with_head({{100, "AcDbAssocAction"}, {90, "2"}, {90, "0"}, {330, "0"}, {360, "0"}, {90, "0"}, {90, "0"},
                 {90, "0"}, {90, "0"}, {90, "1"}, {360, "E"}, {90, "0"}, {90, "1"},
                 // one value parameter: 90, name, 90, count 1, a real value and its input, trailing handle
                 {90, "7"}, {1, "d1"}, {90, "8"}, {90, "1"}, {40, "2.5"}, {330, "F"}, {330, "11"}}));
  EXPECT_EQ(v2.owned_parameters, std::vector<std::uint64_t>{0xE});
  ASSERT_EQ(v2.value_parameters.size(), 1u);
  const AssocValueParam& param = v2.value_parameters[0];
  EXPECT_EQ(param.first_integer, 7);
  EXPECT_EQ(param.name, "d1");
  EXPECT_EQ(param.second_integer, 8);
  ASSERT_EQ(param.values.size(), 1u);
  // The value keeps its group code next to the number, so it compares as {40, 2.5}. The first 330
  // after it is the value's input and the second closes the whole parameter.
  EXPECT_EQ(param.values[0].value, (AssocTypedValue{40, 2.5}));
  EXPECT_EQ(param.values[0].input, 0xFu);
  EXPECT_EQ(param.trailing_handle, 0x11u);

  // The network's lists; the action may stand after them in the file.
  const AssocNetwork network = assoc_record<AssocNetwork>(
      "ACDBASSOCNETWORK", with_head({{100, "AcDbAssocNetwork"}, {90, "0"}, {90, "1"}, {90, "1"}, {360, "3E0"},
                                     {90, "2"}, {330, "5"}, {330, "6"}, {100, "AcDbAssocAction"}, {90, "1"},
                                     {90, "9"}}));
  // Under the network marker the second 90 is the integer, the third the count of actions. The 90
  // of 2 after the action list counts the plain handles 5 and 6.
  EXPECT_EQ(network.integer, 1);
  EXPECT_EQ(network.actions, (std::vector<AssocActionLink>{{0x3E0, true}}));
  EXPECT_EQ(network.owned_actions, (std::vector<std::uint64_t>{5, 6}));
  // The action's status comes from its own marker, so it does not matter that the action part
  // stands after the network part here.
  EXPECT_EQ(network.action.status, 9);

  // A count larger than its entries still gives that many entries: the
  // missing ones are (0, not owned), and the lists after it read nothing.
  const AssocNetwork short_list = assoc_record<AssocNetwork>(
      "ACDBASSOCNETWORK", with_head({{100, "AcDbAssocNetwork"}, {90, "0"}, {90, "1"}, {90, "3"}, {360, "3E0"},
                                     {100, "AcDbAssocAction"}, {90, "1"}, {90, "9"}}));
  EXPECT_EQ(short_list.actions, (std::vector<AssocActionLink>{{0x3E0, true}, {0, false}, {0, false}}));
  EXPECT_TRUE(short_list.owned_actions.empty());
  // Running out of pairs under the network marker does not affect the action: its pairs are kept
  // under another marker and its status is still 9.
  EXPECT_EQ(short_list.action.status, 9);

  // An entry is the next 330 or 360 pair, wherever it stands after the last.
  const AssocActionData spread = assoc_record<AssocActionData>(
      "ACDBASSOCACTION", with_head({{100, "AcDbAssocAction"}, {90, "1"}, {90, "3"}, {330, "A"}, {360, "B"},
                                    {90, "4"}, {90, "5"}, {90, "2"}, {330, "C"}, {40, "1"}, {360, "D"}}));
  // The 40 between the two entries is skipped and does not end the list or take up one of its two
  // places.
  EXPECT_EQ(spread.dependencies, (std::vector<AssocActionLink>{{0xC, false}, {0xD, true}}));

  // Version 2: a count of two value parameters with one in the file gives a
  // second one of defaults.
  const AssocActionData params = assoc_record<AssocActionData>(
      "ACDBASSOCACTION",
      with_head({{100, "AcDbAssocAction"}, {90, "2"}, {90, "0"}, {330, "0"}, {360, "0"}, {90, "0"}, {90, "0"},
                 {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "2"}, {90, "7"}, {1, "d1"}, {90, "8"}, {90, "0"},
                 {330, "11"}}));
  // The first parameter takes 7, "d1", 8, a value count of 0 and the handle 11, and nothing is
  // left for the second. The list still has the length the count gave.
  ASSERT_EQ(params.value_parameters.size(), 2u);
  EXPECT_EQ(params.value_parameters[0].name, "d1");
  EXPECT_EQ(params.value_parameters[0].trailing_handle, 0x11u);
  EXPECT_EQ(params.value_parameters[1], AssocValueParam{});

  // A count of -5 reads as an empty list. The 360 after it must not be taken as an entry.
  const AssocNetwork negative = assoc_record<AssocNetwork>(
      "ACDBASSOCNETWORK", with_head({{100, "AcDbAssocNetwork"}, {90, "0"}, {90, "1"}, {90, "-5"}, {360, "1"}}));
  EXPECT_TRUE(negative.actions.empty());
}

TEST(ObjectAssocRecords, HugeCountIsCappedWithAWarning) {
  // The count claims two million entries while three are in the text. The reader must not size the
  // list by the claim alone.
  AssocPairs pairs = with_head({{100, "AcDbAssocNetwork"}, {90, "0"}, {90, "1"}, {90, "2000000"}});
  for (int i = 0; i < 3; ++i) pairs.push_back({330, "5"});
  const AssocRun read = read_assoc("ACDBASSOCNETWORK", pairs);
  ASSERT_NE(read.object, nullptr);
  const auto& network = std::get<AssocNetwork>(read.object->record->value);
  ASSERT_EQ(network.actions.size(), 100000u) << "2,000,000 is read as 100,000 entries";
  // Entries 0 to 2 come from the file as not owned 0x5. From index 3 on the pairs have run out and
  // the entries are defaults up to the cap.
  EXPECT_EQ(network.actions[2], (AssocActionLink{5, false}));
  EXPECT_EQ(network.actions[3], (AssocActionLink{0, false}));
  // Checked as a fatal condition, because taking the last entry of an empty list below would be
  // undefined.
  ASSERT_FALSE(read.run.document.notifications.entries.empty());
  EXPECT_EQ(read.run.document.notifications.entries.back().message,
            "DXF: The ACDBASSOCNETWORK object 0x10 lists more entries than the reader keeps; the rest were left out.");

  // A list within the limit leaves no notification, so the message appears only when entries were
  // really dropped.
  const AssocRun small = read_assoc("ACDBASSOCNETWORK", with_head({{100, "AcDbAssocNetwork"}, {90, "0"}, {90, "1"},
                                                                  {90, "1"}, {330, "5"}}));
  EXPECT_TRUE(small.run.document.notifications.entries.empty());
}

// A count takes at most 100,000 entries of one list and what is left of the
// 1,000,000 of the record; a count of 0 or less takes none.
TEST(ObjectAssocRecords, ListBudgetPerListAndPerRecord) {
  // One budget serves a whole record: each call asks for one list's count and gets back how many
  // entries may be read.
  AssocListBudget budget;
  EXPECT_EQ(budget.take(-5), 0u);
  EXPECT_EQ(budget.take(0), 0u);
  // Counts of 0 or less grant nothing, but nothing was cut off either, so they do not set the
  // capped mark.
  EXPECT_FALSE(budget.capped);
  EXPECT_EQ(budget.take(100000), 100000u);
  // Exactly 100,000 is still within the limit of one list; the mark is for requests that got less
  // than they asked for.
  EXPECT_FALSE(budget.capped);
  // Eight more full lists bring the total to 900,000, and the 99,990 that follow make 999,990.
  // That leaves 10 for the record, less than one list may hold.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(budget.take(100000), 100000u);
  EXPECT_EQ(budget.take(99990), 99990u);
  EXPECT_FALSE(budget.capped);
  EXPECT_EQ(budget.take(25), 10u);  // the last 10 of the record
  EXPECT_TRUE(budget.capped);
  // Once the record's million is used up, even a single entry is refused.
  EXPECT_EQ(budget.take(1), 0u);
  // The total counts the entries granted and not those asked for, so it ends at exactly 1,000,000
  // although the request for 25 went beyond it.
  EXPECT_EQ(budget.entries, 1000000u);

  // A new budget shows the limit per list alone: 100,001 is cut to 100,000 while the record still
  // has 900,000 left.
  AssocListBudget one_list;
  EXPECT_EQ(one_list.take(100001), 100000u);
  EXPECT_TRUE(one_list.capped);
}

TEST(ObjectAssocRecords, TypedValues) {
  struct Case {
    const char* what;
    AssocPairs value_pairs;
    AssocTypedValue expected;
  };
  // The group code decides the stored type, and the variant comparison is strict about it: a
  // 16-bit 12 does not equal a 32-bit 12. The 80 and 99 cases use values above 32,767, which a
  // short could not hold. Flag and point codes keep their code but hold an empty value.
  const std::vector<Case> cases = {
      {"a 70 naming the next code is a type marker", {{70, "40"}, {40, "2.5"}}, {40, 2.5}},
      {"a 70 that names another code is a short", {{70, "40"}, {90, "1"}}, {70, std::int16_t{40}}},
      {"text", {{1, "abc"}}, {1, std::string("abc")}},
      {"handle", {{330, "1F"}}, {330, std::uint64_t{0x1F}}},
      {"32-bit", {{90, "-3"}}, {90, std::int32_t{-3}}},
      {"byte", {{280, "7"}}, {280, std::uint8_t{7}}},
      {"extended short", {{1070, "12"}}, {1070, std::int16_t{12}}},
      {"extended long", {{1071, "70000"}}, {1071, std::int32_t{70000}}},
      {"a flag code has no value", {{290, "1"}}, {290, {}}},
      {"a point code has no value", {{10, "1"}}, {10, {}}},
      // The ends of the code ranges, each typed by its own range.
      {"first handle code", {{320, "2A"}}, {320, std::uint64_t{0x2A}}},
      {"last handle code", {{369, "2B"}}, {369, std::uint64_t{0x2B}}},
      {"last text code of 300", {{309, "t"}}, {309, std::string("t")}},
      {"first real code", {{38, "1.5"}}, {38, 1.5}},
      {"last real code of 38", {{59, "2.5"}}, {59, 2.5}},
      {"first short code", {{60, "12"}}, {60, std::int16_t{12}}},
      {"last short code of 60", {{79, "13"}}, {79, std::int16_t{13}}},
      {"first 32-bit code", {{80, "70000"}}, {80, std::int32_t{70000}}},
      {"last 32-bit code of 80", {{99, "70001"}}, {99, std::int32_t{70001}}},
      {"last short code of 370", {{389, "14"}}, {389, std::int16_t{14}}},
  };
  for (const Case& test : cases) {
    // The value starts after the version and the name. In the text case both name and value are
    // group 1, so the name must be used up first or "name" would be taken as the value.
    AssocPairs pairs = with_head({{100, "AcDbAssocValueDependency"}, {90, "1"}, {1, "name"}});
    pairs.insert(pairs.end(), test.value_pairs.begin(), test.value_pairs.end());
    const AssocValueDependency dependency = assoc_record<AssocValueDependency>("ACDBASSOCVALUEDEPENDENCY", pairs);
    EXPECT_EQ(dependency.value_version, 1) << test.what;
    EXPECT_EQ(dependency.value_name, "name") << test.what;
    EXPECT_EQ(dependency.value, test.expected) << test.what;
  }
}

// A handle value uses the same 330 code as a value's input and the parameter's closing handle, so
// the reader has to tell them apart by how many there are.
TEST(ObjectAssocRecords, ValueParameterHandlesSplitBetweenValuesAndInputs) {
  // Three handles for one entry: the value, its input and the trailing handle.
  const AssocPairs head = {{100, "AcDbAssocAction"}, {90, "2"}, {90, "0"}, {330, "0"}, {360, "0"}, {90, "0"},
                           {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "1"},
                           {90, "0"}, {1, "p"}, {90, "0"}, {90, "1"}};
  AssocPairs three = head;
  three.insert(three.end(), {{330, "1F"}, {330, "20"}, {330, "21"}});
  // One entry needs two handles in any case, its input and the closing one. Three are present, so
  // one is spare and the first, 0x1F, is the value itself.
  const AssocActionData with_value = assoc_record<AssocActionData>("ACDBASSOCACTION", with_head(three));
  ASSERT_EQ(with_value.value_parameters.size(), 1u);
  ASSERT_EQ(with_value.value_parameters[0].values.size(), 1u);
  EXPECT_EQ(with_value.value_parameters[0].values[0].value, (AssocTypedValue{330, std::uint64_t{0x1F}}));
  EXPECT_EQ(with_value.value_parameters[0].values[0].input, 0x20u);
  EXPECT_EQ(with_value.value_parameters[0].trailing_handle, 0x21u);

  // Two handles: no budget for a handle value, so both are input and trailing handle.
  AssocPairs two = head;
  two.insert(two.end(), {{330, "1F"}, {330, "20"}});
  // With two handles none is spare. Taking 0x1F as the value here would move 0x20 into the input
  // and leave no closing handle.
  const AssocActionData no_value = assoc_record<AssocActionData>("ACDBASSOCACTION", with_head(two));
  ASSERT_EQ(no_value.value_parameters.size(), 1u);
  ASSERT_EQ(no_value.value_parameters[0].values.size(), 1u);
  EXPECT_EQ(no_value.value_parameters[0].values[0].value, AssocTypedValue{});
  EXPECT_EQ(no_value.value_parameters[0].values[0].input, 0x1Fu);
  EXPECT_EQ(no_value.value_parameters[0].trailing_handle, 0x20u);

  // The handles of the next parameter (from its 90 followed by a 1) are not
  // counted for this one: two of its own leave no value, three for the next
  // parameter give that one its handle value.
  AssocPairs two_then_three = head;
  // Index 11 is the value-parameter count at the end of the head's counts, raised here from 1 to
  // 2. A change to the head's pairs must keep this index right.
  two_then_three[11] = {90, "2"};
  two_then_three.insert(two_then_three.end(), {{330, "1F"}, {330, "20"}, {90, "0"}, {1, "q"}, {90, "0"}, {90, "1"},
                                               {330, "22"}, {330, "23"}, {330, "24"}});
  // Five handles stand in the record, two for "p" and three for "q". Counting all five for "p"
  // would give it 0x1F as a value and shift every handle after it.
  const AssocActionData both = assoc_record<AssocActionData>("ACDBASSOCACTION", with_head(two_then_three));
  ASSERT_EQ(both.value_parameters.size(), 2u);
  ASSERT_EQ(both.value_parameters[0].values.size(), 1u);
  EXPECT_EQ(both.value_parameters[0].values[0].value, AssocTypedValue{});
  EXPECT_EQ(both.value_parameters[0].values[0].input, 0x1Fu);
  EXPECT_EQ(both.value_parameters[0].trailing_handle, 0x20u);
  EXPECT_EQ(both.value_parameters[1].name, "q");
  ASSERT_EQ(both.value_parameters[1].values.size(), 1u);
  EXPECT_EQ(both.value_parameters[1].values[0].value, (AssocTypedValue{330, std::uint64_t{0x22}}));
  EXPECT_EQ(both.value_parameters[1].values[0].input, 0x23u);
  EXPECT_EQ(both.value_parameters[1].trailing_handle, 0x24u);
}

TEST(ObjectAssocRecords, Dependencies) {
  // The shared start of the dependency cases: version 2, one more 90, four flags, the order and
  // the handle of the object depended on.
  const AssocPairs base = {{100, "AcDbAssocDependency"}, {90, "2"}, {90, "0"}, {290, "1"}, {290, "0"},
                           {290, "1"}, {290, "1"}, {90, "-10000"}, {330, "1FE"}};
  AssocPairs unnamed = base;
  unnamed.insert(unnamed.end(), {{290, "0"}, {1, "ignored"}, {330, "A"}, {330, "B"}, {360, "C"}, {90, "2"}});
  // The fifth 290 tells whether a name follows. It is 0 here, so the text "ignored" is passed over
  // and the reading goes on with the three handles and the last integer.
  const AssocDependencyData plain = assoc_record<AssocDependencyData>("ACDBASSOCDEPENDENCY", with_head(unnamed));
  EXPECT_EQ(plain.class_version, 2);
  EXPECT_EQ(plain.flags, (std::array<bool, 4>{true, false, true, true}));
  EXPECT_EQ(plain.order, -10000);
  EXPECT_EQ(plain.depended_on, 0x1FEu);
  // An absent name differs from an empty one: without the flag the optional holds nothing.
  EXPECT_FALSE(plain.name.has_value());
  EXPECT_EQ(plain.handles, (std::array<std::uint64_t, 3>{0xA, 0xB, 0xC}));
  EXPECT_EQ(plain.last, 2);

  // The name flag is 1 but no group 1 follows. The name is then present and empty, and the search
  // for it has used up the remaining pairs, so the handle A is not read and all three handles are
  // 0.
  AssocPairs named = base;
  named.insert(named.end(), {{290, "1"}, {330, "A"}});
  const AssocDependencyData no_name = assoc_record<AssocDependencyData>("ACDBASSOCDEPENDENCY", with_head(named));
  EXPECT_EQ(no_name.name, std::optional<std::string>(""));
  EXPECT_EQ(no_name.handles, (std::array<std::uint64_t, 3>{0, 0, 0}));

  // Reuses the whole unnamed dependency and adds two more marker parts, so the dependency's own
  // fields must come out unchanged beside the geometry fields.
  AssocPairs geom = unnamed;
  geom.insert(geom.end(), {{100, "AcDbAssocGeomDependency"}, {90, "0"}, {290, "1"}, {100, "AcDbAssocPersSubentId"},
                           {1, "ACDBASSOCEDGEPERSSUBENTID"}, {90, "4"}, {90, "7"}, {40, "0"}, {90, "9"},
                           {290, "0"}});
  const AssocGeomDependency edge = assoc_record<AssocGeomDependency>("ACDBASSOCGEOMDEPENDENCY", with_head(geom));
  EXPECT_TRUE(edge.geometry_flag);
  EXPECT_EQ(edge.subent.class_name, std::optional<std::string>("ACDBASSOCEDGEPERSSUBENTID"));
  EXPECT_EQ(edge.subent.kind, std::optional<std::uint32_t>(3));
  // The indices are the 90 pairs in an unbroken run. The 40 ends it, so the 9 behind that does not
  // join 4 and 7.
  EXPECT_EQ(edge.subent.indices, (std::vector<std::int32_t>{4, 7}));
  EXPECT_FALSE(edge.subent.last_flag);
  EXPECT_EQ(edge.dependency.last, 2);
  // The kind of the sub-entity id by its class name, whatever its letter case.
  const struct {
    const char* name;
    std::uint32_t kind;
  } subents[] = {{"AcDbAssocSingleEdgePersSubentId", 1}, {"ACDBASSOCEDGEPERSSUBENTID", 3},
                 {"AcDbAssocAsmBasedEntityPersSubentId", 5}, {"AcDbAssocOtherPersSubentId", 0}};
  // A class name the reader has no kind for gives 0. The optional is still set, so an unknown
  // class is told apart from a missing one.
  for (const auto& c : subents) {
    AssocPairs kinds = unnamed;
    kinds.insert(kinds.end(), {{100, "AcDbAssocGeomDependency"}, {90, "0"}, {100, "AcDbAssocPersSubentId"}, {1, c.name}});
    const AssocGeomDependency read = assoc_record<AssocGeomDependency>("ACDBASSOCGEOMDEPENDENCY", with_head(kinds));
    EXPECT_EQ(read.subent.kind, std::optional<std::uint32_t>(c.kind)) << c.name;
  }

  // All three integers use code 90. Each is the first under its own marker, and the distinct
  // values 1, 2 and 3 would show a mix-up.
  const AssocDimDependencyBody body = assoc_record<AssocDimDependencyBody>(
      "ACDBASSOCDIMDEPENDENCYBODY",
      with_head({{100, "AcDbAssocDependencyBody"}, {90, "1"}, {100, "AcDbImpAssocDimDependencyBodyBase"},
                 {90, "2"}, {1, "d1"}, {100, "AcDbAssocDimDependencyBody"}, {90, "3"}}));
  EXPECT_EQ(body, (AssocDimDependencyBody{1, 2, "d1", 3}));
}

TEST(ObjectAssocRecords, VariableAndManagers) {
  // The shared start of the variable cases. Its four texts are read by order, and the typed value
  // follows directly after them.
  const AssocPairs head = {{100, "AcDbAssocAction"}, {90, "1"}, {100, "AcDbAssocVariable"}, {90, "2"}, {1, "a"},
                           {1, "b"}, {1, "c"}, {1, "d"}, {40, "1.5"}};
  AssocPairs no_text = head;
  no_text.insert(no_text.end(), {{290, "0"}, {290, "1"}, {90, "2"}, {360, "A"}, {90, "3"}, {360, "B"}, {90, "4"}});
  // The first 290 is 0, so no fifth text is read and the next 290 is the second flag. The 90 of 2
  // then counts the entries.
  const AssocVariable variable = assoc_record<AssocVariable>("ACDBASSOCVARIABLE", with_head(no_text));
  EXPECT_EQ(variable.integer, 2);
  EXPECT_EQ(variable.texts, (std::array<std::string, 4>{"a", "b", "c", "d"}));
  EXPECT_EQ(variable.value, (AssocTypedValue{40, 1.5}));
  EXPECT_FALSE(variable.text_flag);
  EXPECT_EQ(variable.fifth_text, "");
  EXPECT_TRUE(variable.second_flag);
  // In the file an entry is its 360 and then its 90, but the struct has the integer first: 360 A
  // with 90 of 3 becomes {3, 0xA}.
  EXPECT_EQ(variable.pairs, (std::vector<AssocLeaderEntry>{{3, 0xA}, {4, 0xB}}));
  // Exactly the counted entries: the missing 360 and 90 give 0.
  AssocPairs short_list = head;
  short_list.insert(short_list.end(), {{290, "0"}, {290, "0"}, {90, "2"}, {360, "A"}, {90, "3"}});
  EXPECT_EQ(assoc_record<AssocVariable>("ACDBASSOCVARIABLE", with_head(short_list)).pairs,
            (std::vector<AssocLeaderEntry>{{3, 0xA}, {0, 0}}));
  // Two million entries are claimed with only one handle in the text, so the length comes from the
  // limit per list and not from the pairs.
  AssocPairs huge = head;
  huge.insert(huge.end(), {{290, "0"}, {290, "0"}, {90, "2000000"}, {360, "A"}});
  EXPECT_EQ(assoc_record<AssocVariable>("ACDBASSOCVARIABLE", with_head(huge)).pairs.size(), 100000u)
      << "2,000,000 entries are read as 100,000";

  AssocPairs with_text = head;
  with_text.insert(with_text.end(), {{290, "1"}, {1, "e"}, {290, "0"}, {90, "0"}});
  // With the first 290 at 1 the text "e" is read before the second flag. Reading the flag first
  // would pass over the text.
  const AssocVariable texted = assoc_record<AssocVariable>("ACDBASSOCVARIABLE", with_head(with_text));
  EXPECT_EQ(texted.fifth_text, "e");
  EXPECT_FALSE(texted.second_flag);

  // Inserts the marker before the values, and with_head then puts the handle in front of it, so
  // the order stays handle, marker, values.
  const auto manager = [](AssocPairs values) {
    values.insert(values.begin(), {100, "AcDbAssocPersSubentManager"});
    return assoc_record<AssocPersSubentManager>("ACDBASSOCPERSSUBENTMANAGER", with_head(values));
  };
  const AssocPersSubentManager three = manager({{90, "1"}, {90, "2"}, {90, "3"}, {290, "1"}});
  // Three integers fill the first three places and the fourth stays 0. The 290 after them is still
  // read as the flag.
  EXPECT_EQ(three.values, (std::array<std::int32_t, 4>{1, 2, 3, 0}));
  EXPECT_TRUE(three.list.empty());
  EXPECT_TRUE(three.flag);
  const AssocPersSubentManager six = manager({{90, "1"}, {90, "2"}, {90, "3"}, {90, "4"}, {90, "5"}, {90, "6"}});
  // The four fixed places take 1 to 4, and what is left of the 90 pairs goes into the list.
  EXPECT_EQ(six.list, (std::vector<std::int32_t>{5, 6}));

  // This manager has five fixed places and then a list. The group 1 ends the run, so the 8 behind
  // it is not in the list.
  const PersSubentManagerData mgr = assoc_record<PersSubentManagerData>(
      "ACDBPERSSUBENTMANAGER", with_head({{100, "AcDbPersSubentManager"}, {90, "1"}, {90, "2"}, {90, "3"},
                                          {90, "4"}, {90, "5"}, {90, "6"}, {90, "7"}, {1, "x"}, {90, "8"}}));
  EXPECT_EQ(mgr.values, (std::array<std::int32_t, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(mgr.list, (std::vector<std::int32_t>{6, 7}));
}

TEST(ObjectAssocRecords, ActionParameters) {
  struct BaseCase {
    AssocPairs pairs;
    std::int16_t version;
    std::int32_t second;
    std::string name;
  };
  // The integer before the name is optional. When the version is followed directly by the group 1
  // it is 0; when a second 90 stands between them, that one is it, here 7.
  const std::vector<BaseCase> bases = {
      {{{90, "2"}, {1, "P"}}, 2, 0, "P"},
      {{{90, "2"}, {90, "7"}, {1, "P"}}, 2, 7, "P"},
  };
  for (const BaseCase& test : bases) {
    AssocPairs pairs = test.pairs;
    pairs.insert(pairs.begin(), {100, "AcDbAssocActionParam"});
    const AssocActionParam param = assoc_record<AssocActionParam>("ACDBASSOCACTIONPARAM", with_head(pairs));
    EXPECT_EQ(param.param.class_version, test.version);
    EXPECT_EQ(param.param.extra_integer, test.second);
    EXPECT_EQ(param.param.name, test.name);
  }

  // Builds a compound parameter with one owned parameter, 0xA, and appends the part under test.
  // Only its parameter data is returned.
  const auto compound = [](AssocPairs tail) {
    AssocPairs pairs = {{100, "AcDbAssocCompoundActionParam"}, {90, "0"}, {90, "1"}, {90, "1"}, {360, "A"}};
    pairs.insert(pairs.end(), tail.begin(), tail.end());
    return assoc_record<AssocCompoundActionParam>("ACDBASSOCCOMPOUNDACTIONPARAM", with_head(pairs)).param;
  };
  // When the pairs end after the parameter list, the dependency part is marked absent and not just
  // left at zeros.
  const AssocActionParamData no_tail = compound({});
  EXPECT_EQ(no_tail.parameters, std::vector<std::uint64_t>{0xA});
  EXPECT_FALSE(no_tail.dependency_present);
  // The second 90 of the tail is 0, so only the first handle belongs to it. The C and the 4 that
  // follow stay unread, which keeps the second handle and the integer at 0.
  const AssocActionParamData short_tail = compound({{90, "3"}, {90, "0"}, {330, "B"}, {330, "C"}, {90, "4"}});
  EXPECT_TRUE(short_tail.dependency_present);
  EXPECT_EQ(short_tail.dependency_version, 3);
  EXPECT_EQ(short_tail.dependency, 0xBu);
  EXPECT_EQ(short_tail.second_handle, 0u);
  EXPECT_EQ(short_tail.integer, 0);
  // With that 90 at 1 the tail is read in full: handle B, handle C, the integer 4 and handle D.
  const AssocActionParamData long_tail =
      compound({{90, "3"}, {90, "1"}, {330, "B"}, {330, "C"}, {90, "4"}, {330, "D"}});
  EXPECT_EQ(long_tail.second_handle, 0xCu);
  EXPECT_EQ(long_tail.integer, 4);
  EXPECT_EQ(long_tail.third_handle, 0xDu);

  struct EdgeCase {
    AssocPairs pairs;
    std::uint8_t kind;
    std::vector<AssocCurveValue> curve;
    bool edge_flag;  // the first 290 of the record's own part
    std::uint64_t edge;
  };
  // The type code picks the kind and which pairs make up the curve: 42 gives kind 5 with a point
  // and a real, while 17, 19, 23 and 27 have no curve values. For 12 the missing 20 leaves y at 0,
  // and the 30 behind an unrelated 40 still gives z as 3.
  const std::vector<EdgeCase> edges = {
      {{{90, "1"}, {90, "42"}, {10, "1"}, {20, "2"}, {40, "5"}}, 5, {Vector3{1, 2, 0}, 5.0}, false, 0},
      {{{90, "1"}, {90, "12"}, {10, "1"}, {40, "4"}, {30, "3"}}, 0, {Vector3{1, 0, 3}}, false, 0},
      {{{90, "1"}, {90, "11"}, {70, "2"}, {90, "-1"}, {290, "1"}}, 1, {true, std::int32_t{-1}}, true, 0},
      {{{90, "1"}, {90, "17"}}, 2, {}, false, 0},
      {{{90, "1"}, {90, "19"}}, 3, {}, false, 0},
      {{{90, "1"}, {90, "23"}}, 4, {}, false, 0},
      {{{90, "1"}, {90, "27"}}, 6, {}, false, 0},
      // The edge handle and its flag, as written before the type code.
      {{{330, "2A"}, {290, "1"}, {90, "1"}, {90, "17"}}, 2, {}, true, 0x2A},
      {{{330, "2A"}, {290, "0"}, {90, "1"}, {90, "17"}}, 2, {}, false, 0x2A},
  };
  for (const EdgeCase& test : edges) {
    AssocPairs pairs = test.pairs;
    pairs.insert(pairs.begin(), {100, "AcDbAssocEdgeActionParam"});
    const AssocEdgeActionParam edge = assoc_record<AssocEdgeActionParam>("ACDBASSOCEDGEACTIONPARAM", with_head(pairs));
    EXPECT_EQ(edge.curve_kind, test.kind);
    EXPECT_EQ(edge.curve, test.curve);
    EXPECT_EQ(edge.edge_flag, test.edge_flag);
    EXPECT_EQ(edge.edge, test.edge);
  }

  // A 10 under a marker that is not the vertex parameter's own is ignored and the point stays at
  // the origin. The dependency is read from its own marker all the same.
  const AssocVertexActionParam vertex = assoc_record<AssocVertexActionParam>(
      "ACDBASSOCVERTEXACTIONPARAM", with_head({{100, "AcDbAssocSingleDependencyActionParam"}, {90, "3"},
                                               {330, "E"}, {100, "AcDbAssocOther"}, {10, "4"}}));
  EXPECT_EQ(vertex.param.integer, 3);
  EXPECT_EQ(vertex.param.dependency, 0xEu);
  EXPECT_EQ(vertex.point, Vector3{});
  // The 11, 21 and 31 beside it are another point's codes and must not replace the values of 10,
  // 20 and 30.
  const AssocVertexActionParam placed = assoc_record<AssocVertexActionParam>(
      "ACDBASSOCVERTEXACTIONPARAM", with_head({{100, "AcDbAssocVertexActionParam"}, {10, "4"}, {20, "5"}, {30, "6"},
                                               {11, "7"}, {21, "8"}, {31, "9"}}));
  EXPECT_EQ(placed.point, (Vector3{4, 5, 6}));

  // The modeler body joins the group 1 lines and then the group 3 lines; an
  // encoded body without lines stays empty.
  const AssocAsmBodyActionParam body = assoc_record<AssocAsmBodyActionParam>(
      "ACDBASSOCASMBODYACTIONPARAM", with_head({{100, "AcDbModelerGeometry"}, {70, "2"}, {3, "body $-1 ;"},
                                                {1, "400 0 1 0"}}));
  // The group 3 line stands first in the file, yet the group 1 line must lead the text. Searching
  // backwards from position 0 tests only the beginning, so anything after the two lines is
  // allowed.
  EXPECT_EQ(body.modeler.sat_text.rfind("400 0 1 0\nbody $-1 ;", 0), 0u) << body.modeler.sat_text;
  const AssocAsmBodyActionParam empty_body = assoc_record<AssocAsmBodyActionParam>(
      "ACDBASSOCASMBODYACTIONPARAM", with_head({{100, "AcDbModelerGeometry"}, {70, "1"}}));
  EXPECT_EQ(empty_body.modeler.sat_text, "");

  // The 90 of 1 counts the hatch entries, each made of two 160 values, a 90 and a 330.
  // 99,999,999,999 does not fit in 32 bits, so it fails if the 160 is read as a 32-bit integer.
  const AssocViewRepHatchManager manager = assoc_record<AssocViewRepHatchManager>(
      "ACDBASSOCVIEWREPHATCHMANAGER", with_head({{100, "AcDbAssocViewRepHatchManager"}, {70, "2"}, {90, "1"},
                                                 {160, "99999999999"}, {160, "3"}, {90, "7"}, {330, "F"}}));
  EXPECT_EQ(manager.version, 2);
  EXPECT_EQ(manager.hatches, (std::vector<AssocHatchEntry>{{99999999999u, 3, 7, 0xF}}));
}

// The single-dependency parameters take the dependency's version and handle
// from its marker and their own version from their own marker; the path
// parameter adds its version to the compound part; the view parameters read
// their values under their own markers.
TEST(ObjectAssocRecords, SingleDependencyPathAndViewParameters) {
  // The two parts these parameters share: version 2 and name "P" under the base marker, version 3
  // and handle 0xE under the dependency marker.
  const AssocPairs single = {{100, "AcDbAssocActionParam"}, {90, "2"}, {1, "P"},
                             {100, "AcDbAssocSingleDependencyActionParam"}, {90, "3"}, {330, "E"}};
  // Appends the part of one kind to the shared parts and adds the handle, so every kind is read
  // after the same beginning.
  const auto with = [&](AssocPairs tail) {
    AssocPairs pairs = single;
    pairs.insert(pairs.end(), tail.begin(), tail.end());
    return with_head(pairs);
  };
  // 2 and "P" come from the base marker, with 0 for the extra integer that is not there. 3 and 0xE
  // come from the dependency marker, and 8 is the version each kind's tail gives.
  const AssocSingleDependencyParam expected{2, 0, "P", 3, 0xE, 8};

  const AssocObjectActionParam object = assoc_record<AssocObjectActionParam>(
      "ACDBASSOCOBJECTACTIONPARAM", with({{100, "AcDbAssocObjectActionParam"}, {90, "8"}}));
  EXPECT_EQ(object.param, expected);

  // The face part has two 90 pairs: the first is the version in the shared data, the second the
  // face's own integer.
  const AssocFaceActionParam face = assoc_record<AssocFaceActionParam>(
      "ACDBASSOCFACEACTIONPARAM", with({{100, "AcDbAssocFaceActionParam"}, {90, "8"}, {90, "9"}}));
  EXPECT_EQ(face.param, expected);
  EXPECT_EQ(face.integer, 9);

  // The path parameter has no single dependency. Its name comes from the base marker and its
  // version 6 from its own, with an empty compound list between them.
  const AssocPathActionParam path = assoc_record<AssocPathActionParam>(
      "ACDBASSOCPATHACTIONPARAM", with_head({{100, "AcDbAssocActionParam"}, {90, "2"}, {1, "P"},
                                             {100, "AcDbAssocCompoundActionParam"}, {90, "0"}, {90, "1"},
                                             {90, "0"}, {100, "AcDbAssocPathActionParam"}, {90, "6"}}));
  EXPECT_EQ(path.param.name, "P");
  EXPECT_EQ(path.integer, 6);

  const std::array<std::pair<const char*, const char*>, 4> views = {{
      {"ACDBASSOCVIEWBORDERACTIONPARAM", "AcDbAssocViewBorderActionParam"},
      {"ACDBASSOCVIEWREPACTIONPARAM", "AcDbAssocViewRepActionParam"},
      {"ACDBASSOCVIEWSYMBOLACTIONPARAM", "AcDbAssocViewSymbolActionParam"},
      {"ACDBASSOCVIEWSTYLEACTIONPARAM", "AcDbAssocViewStyleActionParam"},
  }};
  // Each kind also gets a 70 of 4 under the next kind's marker, placed before its own 70 of 5. The
  // remainder by 4 wraps the last kind round to the first.
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto& [type, marker] = views[i];
    SCOPED_TRACE(type);
    // A 70 under another kind's view marker is not this kind's value.
    const AssocViewActionParam view = assoc_record<AssocViewActionParam>(
        type, with({{100, "AcDbAssocObjectActionParam"}, {90, "8"}, {100, views[(i + 1) % 4].second}, {70, "4"},
                    {100, marker}, {70, "5"}}));
    EXPECT_EQ(view.param, expected);
    EXPECT_EQ(view.value, 5);
  }

  // The version 8 stands under the object parameter's marker and not under the label's. The
  // label's own two shorts share code 70 and are told apart by order.
  const AssocViewLabelActionParam label = assoc_record<AssocViewLabelActionParam>(
      "ACDBASSOCVIEWLABELACTIONPARAM",
      with({{100, "AcDbAssocObjectActionParam"}, {90, "8"}, {100, "AcDbAssocViewLabelActionParam"}, {70, "1"},
            {70, "2"}, {210, "0.5"}, {220, "1.5"}, {280, "7"}}));
  EXPECT_EQ(label.param, expected);
  EXPECT_EQ(label.values, (std::array<std::int16_t, 2>{1, 2}));
  EXPECT_EQ(label.point, (std::array<double, 2>{0.5, 1.5}));
  EXPECT_EQ(label.byte, 7);

  // Unlike the label, the hatch parameter has a 230 as well, so its point has three coordinates.
  // Its two integers are under its own marker and do not mix with the 8.
  const AssocViewRepHatchActionParam hatch = assoc_record<AssocViewRepHatchActionParam>(
      "ACDBASSOCVIEWREPHATCHACTIONPARAM",
      with({{100, "AcDbAssocObjectActionParam"}, {90, "8"}, {100, "AcDbAssocViewRepHatchActionParam"}, {70, "3"},
            {210, "0"}, {220, "0"}, {230, "1"}, {90, "11"}, {90, "12"}}));
  EXPECT_EQ(hatch.param, expected);
  EXPECT_EQ(hatch.value, 3);
  EXPECT_EQ(hatch.point, (Vector3{0, 0, 1}));
  EXPECT_EQ(hatch.integers, (std::array<std::int32_t, 2>{11, 12}));
}

// The five flags and two shorts of a blend body's own groups, and the short and
// four reals of a fillet body's, each from its own group.
TEST(ObjectAssocRecords, BlendAndFilletSurfaceTails) {
  // The flags alternate between 1 and 0 over the codes 290 to 294, so two flags read from
  // neighbouring codes would show up as wrong.
  const AssocSurfaceActionBody blend = assoc_record<AssocSurfaceActionBody>(
      "ACDBASSOCBLENDSURFACEACTIONBODY",
      with_head({{100, "AcDbAssocActionBody"}, {90, "2"}, {100, "AcDbAssocBlendSurfaceActionBody"}, {90, "6"},
                 {290, "1"}, {291, "0"}, {292, "1"}, {293, "0"}, {294, "1"}, {72, "3"}, {73, "4"}}));
  EXPECT_EQ(blend.kind, 8);
  EXPECT_EQ(blend.tail_integer, 6);
  EXPECT_EQ(blend.tail.flags, (std::array<bool, 5>{true, false, true, false, true}));
  EXPECT_EQ(blend.tail.shorts[0], 3);
  EXPECT_EQ(blend.tail.shorts[1], 4);

  const AssocSurfaceActionBody fillet = assoc_record<AssocSurfaceActionBody>(
      "ACDBASSOCFILLETSURFACEACTIONBODY",
      with_head({{100, "AcDbAssocActionBody"}, {90, "2"}, {100, "AcDbAssocFilletSurfaceActionBody"}, {90, "1"},
                 {70, "5"}, {10, "1.5"}, {20, "2.5"}, {10, "3.5"}, {20, "4.5"}}));
  EXPECT_EQ(fillet.kind, 10);
  EXPECT_EQ(fillet.tail.shorts[0], 5);
  // The reals are two pairs of 10 and 20. The second 10 and the second 20 fill places 2 and 3, so
  // the look-up must go by occurrence and not stop at the first of each code.
  EXPECT_EQ(fillet.tail.reals[0], 1.5);
  EXPECT_EQ(fillet.tail.reals[1], 2.5);
  EXPECT_EQ(fillet.tail.reals[2], 3.5);
  EXPECT_EQ(fillet.tail.reals[3], 4.5);
}

TEST(ObjectAssocRecords, ActionBodies) {
  // The marker must stay at index 0, because the plane case below swaps it and keeps the other
  // pairs.
  const AssocPairs own = {{100, "AcDbAssocTrimSurfaceActionBody"}, {90, "4"}, {290, "1"}, {290, "0"}, {40, "2.5"}};
  // The middle part has values under two markers. 70000 and 65537 do not fit in 16 bits and would
  // come out as 4464 and 1 if cut down. The 71 of 9 stands beside the 70 of 40 to show that only
  // the 70 is the middle short.
  AssocPairs trim_pairs = {{100, "AcDbAssocActionBody"}, {90, "2"}, {100, "AcDbAssocSurfaceActionBody"}, {90, "3"},
                           {330, "A"}, {290, "0"}, {90, "70000"}, {290, "1"}, {70, "40"}, {71, "9"},
                           {100, "AcDbAssocPathBasedSurfaceActionBody"}, {90, "65537"}};
  trim_pairs.insert(trim_pairs.end(), own.begin(), own.end());
  const AssocSurfaceActionBody trim =
      assoc_record<AssocSurfaceActionBody>("ACDBASSOCTRIMSURFACEACTIONBODY", with_head(trim_pairs));
  EXPECT_EQ(trim.kind, 7);
  EXPECT_EQ(trim.version, 2);
  EXPECT_TRUE(trim.middle_present);
  EXPECT_EQ(trim.middle_first, 3);
  EXPECT_EQ(trim.middle_handle, 0xAu);
  EXPECT_FALSE(trim.middle_flag1);
  EXPECT_EQ(trim.middle_second, 70000);
  EXPECT_TRUE(trim.middle_flag2);
  EXPECT_EQ(trim.middle_short, 40);
  EXPECT_EQ(trim.middle_third, 65537);
  EXPECT_EQ(trim.tail_integer, 4);
  // The trim body fills just the first two of the five shared flag places from its two 290 pairs;
  // the others keep their default.
  EXPECT_EQ(trim.tail.flags, (std::array<bool, 5>{true, false, false, false, false}));
  EXPECT_EQ(trim.tail.real, 2.5);
  // The same groups under a plane body's marker are not its fields.
  AssocPairs plane_pairs = own;
  plane_pairs[0] = {100, "AcDbAssocPlaneSurfaceActionBody"};
  const AssocSurfaceActionBody plane =
      assoc_record<AssocSurfaceActionBody>("ACDBASSOCPLANESURFACEACTIONBODY", with_head(plane_pairs));
  EXPECT_EQ(plane.kind, 0);
  // A plane body has no tail of its own, so even pairs that another kind would accept leave the
  // tail at its defaults.
  EXPECT_EQ(plane.tail, AssocSurfaceTail{});
  // The extend body's byte is its own 280, not the 281 beside it.
  const AssocSurfaceActionBody extend = assoc_record<AssocSurfaceActionBody>(
      "ACDBASSOCEXTENDSURFACEACTIONBODY",
      with_head({{100, "AcDbAssocActionBody"}, {90, "2"}, {100, "AcDbAssocExtendSurfaceActionBody"}, {90, "1"},
                 {280, "3"}, {281, "7"}}));
  EXPECT_EQ(extend.kind, 1);
  // The 281 of 7 is a different group, and reading it in place of the 280 would give 7 and not 3.
  EXPECT_EQ(extend.tail.byte, 3);

  // Parameter-based body: a value-parameter count of 2 reads two parameters.
  const AssocSmartCenterActionBody center = assoc_record<AssocSmartCenterActionBody>(
      "ACDBCENTERMARKACTIONBODY",
      with_head({{100, "AcDbAssocParamBasedActionBody"}, {90, "0"}, {90, "0"}, {90, "1"}, {360, "B"}, {90, "0"},
                 {90, "2"}, {90, "0"}, {1, "a"}, {90, "0"}, {90, "0"}, {330, "0"}, {90, "0"}, {1, "b"}, {90, "0"},
                 {90, "0"}, {330, "0"}, {100, "AcDbSmartCenterActionBody"}, {90, "6"}}));
  // The third 90 counts the parameter handles and takes 0xB. After one more 90, the
  // value-parameter count is 2, and each parameter is a 90, a name, a 90, a value count of 0 and a
  // 330.
  EXPECT_EQ(center.params.parameters, std::vector<std::uint64_t>{0xB});
  ASSERT_EQ(center.params.value_parameters.size(), 2u);
  // The second name is right only if the first parameter used up exactly its own pairs, including
  // its closing 330.
  EXPECT_EQ(center.params.value_parameters[1].name, "b");
  EXPECT_EQ(center.integer, 6);

  // The restore body: the first word under the action body, the second and the handle under its own marker.
  const AssocAnnotationBody restore = assoc_record<AssocAnnotationBody>(
      "ACDBASSOCRESTOREENTITYSTATEACTIONBODY",
      with_head({{100, "AcDbAssocActionBody"}, {90, "2"}, {100, "AcDbAssocRestoreEntityStateActionBody"}, {90, "5"},
                 {330, "C"}}));
  // One record type serves both the restore body and the multileader body. The kind tells them
  // apart: 0 here and 1 for the leader below.
  EXPECT_EQ(restore.kind, 0);
  EXPECT_EQ(restore.restore_first, 2);
  EXPECT_EQ(restore.restore_second, 5);
  EXPECT_EQ(restore.handles[0], 0xCu);

  // Multileader entries: the integers after the version and the count.
  const AssocAnnotationBody leader = assoc_record<AssocAnnotationBody>(
      "ACDBASSOCMLEADERACTIONBODY",
      with_head({{100, "AcDbAssocMLeaderActionBody"}, {90, "1"}, {90, "1"}, {90, "7"}, {330, "5"}}));
  EXPECT_EQ(leader.kind, 1);
  EXPECT_EQ(leader.second_version, 1);
  // The first 90 is the version and the second the count, so the integers of the entries start at
  // the third one, 7.
  EXPECT_EQ(leader.leaders, (std::vector<AssocLeaderEntry>{{7, 5}}));
  // A count of two with one integer and one handle left gives (0x5, 7) and (0, 0).
  const AssocAnnotationBody two = assoc_record<AssocAnnotationBody>(
      "ACDBASSOCMLEADERACTIONBODY",
      with_head({{100, "AcDbAssocMLeaderActionBody"}, {90, "1"}, {90, "2"}, {90, "7"}, {330, "5"}}));
  EXPECT_EQ(two.leaders, (std::vector<AssocLeaderEntry>{{7, 5}, {0, 0}}));
}

TEST(ObjectAssocRecords, ArrayItems) {
  // Makes n pairs of code 40 with the values 1 to n, so a value shows its own position: index 15
  // must hold 16.
  const auto reals = [](int n) {
    AssocPairs out;
    for (int i = 0; i < n; ++i) out.push_back({40, std::to_string(i + 1)});
    return out;
  };
  // Builds an array body with one item under its own marker, so each case only has to give the
  // pairs of that item.
  const auto array_body = [](AssocPairs item) {
    AssocPairs pairs = {{100, "AcDbAssocArrayActionBody"}, {90, "1"}, {1, "a"}, {90, "2"}, {90, "1"}, {1, "b"},
                        {100, "AcDbAssocArrayItem"}};
    pairs.insert(pairs.end(), item.begin(), item.end());
    return assoc_record<AssocArrayActionBody>("ACDBASSOCARRAYACTIONBODY", with_head(pairs));
  };
  // The four integers every item here starts with. The fifth 90 decides which parts follow.
  const AssocPairs words = {{90, "0"}, {90, "0"}, {90, "0"}, {90, "0"}};

  AssocPairs two_transforms = words;
  // A fifth word of 2 brings a second transform: of the 32 reals the first 16 fill the one and the
  // last 16 the other, so their last elements are 16 and 32.
  two_transforms.push_back({90, "2"});
  const AssocPairs thirty_two = reals(32);
  two_transforms.insert(two_transforms.end(), thirty_two.begin(), thirty_two.end());
  const AssocArrayActionBody transforms = array_body(two_transforms);
  ASSERT_EQ(transforms.items.size(), 1u);
  EXPECT_EQ(transforms.items[0].transform[15], 16.0);
  ASSERT_TRUE(transforms.items[0].second_transform.has_value());
  EXPECT_EQ((*transforms.items[0].second_transform)[15], 32.0);
  // These parts have their own presence marks, so their absence is told apart from a zero point or
  // a zero handle.
  EXPECT_FALSE(transforms.items[0].item_point_present);
  EXPECT_FALSE(transforms.items[0].handle_present);
  EXPECT_EQ(transforms.second_integer, 2);
  EXPECT_EQ(transforms.second_text, "b");

  AssocPairs offset = words;
  // A fifth word of 16 brings a point at 11, 21 and 31 in place of the matrix, and the transform
  // stays all zeros. Two handles follow, 0xA and then 0xB.
  offset.insert(offset.end(), {{90, "16"}, {11, "1"}, {21, "2"}, {31, "3"}, {330, "A"}, {330, "B"}});
  const AssocArrayActionBody with_offset = array_body(offset);
  ASSERT_EQ(with_offset.items.size(), 1u);
  EXPECT_EQ(with_offset.items[0].offset, (Vector3{1, 2, 3}));
  EXPECT_EQ(with_offset.items[0].transform, (std::array<double, 16>{}));
  EXPECT_TRUE(with_offset.items[0].item_point_present);
  EXPECT_TRUE(with_offset.items[0].handle_present);
  EXPECT_EQ(with_offset.items[0].handle, 0xAu);
  EXPECT_EQ(with_offset.items[0].second_handle, 0xBu);

  AssocPairs one_handle = words;
  // With one handle only, it belongs to the second place: the first is marked absent and stays 0.
  // Filling the places in file order would be wrong here.
  one_handle.insert(one_handle.end(), {{90, "16"}, {11, "1"}, {21, "2"}, {31, "3"}, {330, "A"}});
  const AssocArrayActionBody single = array_body(one_handle);
  ASSERT_EQ(single.items.size(), 1u);
  EXPECT_FALSE(single.items[0].handle_present);
  EXPECT_EQ(single.items[0].handle, 0u);
  EXPECT_EQ(single.items[0].second_handle, 0xAu);

  // Without the optional part the transform comes from the body's own list.
  AssocPairs plain = {{100, "AcDbAssocArrayActionBody"}, {90, "1"}, {1, "a"}};
  // The sixteen reals stand directly under the body's marker with no item marker after them, so
  // they go to the body's trailing list and no item is made.
  const AssocPairs sixteen = reals(16);
  plain.insert(plain.end(), sixteen.begin(), sixteen.end());
  const AssocArrayActionBody no_items = assoc_record<AssocArrayActionBody>("ACDBASSOCARRAYACTIONBODY", with_head(plain));
  EXPECT_TRUE(no_items.items.empty());
  EXPECT_EQ(no_items.trailing[0], 1.0);
  EXPECT_EQ(no_items.trailing[15], 16.0);
}

// Builds one point reference. The extra pairs go between the object handle and the 40, where the
// main integers and texts belong. The closing 75 tells whether another reference follows in the
// same list.
AssocPairs point_ref(std::string_view snap, bool more, AssocPairs extra = {}) {
  AssocPairs out = {{1, "AcDbOsnapPointRef"}, {72, std::string(snap)}, {331, "2A"}};
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), {{40, "0.5"}, {10, "1"}, {20, "2"}, {30, "3"}, {75, more ? "1" : "0"}});
  return out;
}

// The view-representation body, the array-modify version and the object-snap
// parameter: each value from its own group, all values distinct.
TEST(ObjectAssocRecords, BodyAndParameterValuesTakeTheirOwnCodes) {
  // The 71, 91 and 41 stand next to the groups that are read and hold other values, so taking a
  // neighbour's code would fail the comparison. The leading 2 comes from the general action-body
  // marker.
  const AssocViewRepActionBody view = assoc_record<AssocViewRepActionBody>(
      "ACDBASSOCVIEWREPACTIONBODY",
      with_head({{100, "AcDbAssocActionBody"}, {90, "2"}, {100, "AcDbAssocViewRepActionBody"}, {70, "7"}, {71, "8"},
                 {360, "D"}, {90, "70000"}, {91, "9"}, {40, "2.5"}, {41, "3.5"}}));
  EXPECT_EQ(view, (AssocViewRepActionBody{2, 7, 0xD, 70000, 2.5}));

  // The version is the 70. The first 90 is the count of triples, and the next three make the one
  // triple {4, 5, 6}.
  const AssocArrayModifyActionBody modify = assoc_record<AssocArrayModifyActionBody>(
      "ACDBASSOCARRAYMODIFYACTIONBODY", with_head({{100, "AcDbAssocArrayModifyActionBody"}, {70, "3"}, {90, "1"},
                                                   {90, "4"}, {90, "5"}, {90, "6"}}));
  EXPECT_EQ(modify.modify_version, 3);
  EXPECT_EQ(modify.modified, (std::vector<std::array<std::int32_t, 3>>{{4, 5, 6}}));

  // The marker of this parameter is written in capitals like the type name, not in the mixed case
  // of the other markers.
  const AssocOsnapPointRefActionParam snap = assoc_record<AssocOsnapPointRefActionParam>(
      "ACDBASSOCOSNAPPOINTREFACTIONPARAM",
      with_head({{100, "ACDBASSOCOSNAPPOINTREFACTIONPARAM"}, {90, "2"}, {90, "11"}, {40, "0.75"}, {41, "1.5"}}));
  EXPECT_EQ(snap.snap_version, 2);
  EXPECT_EQ(snap.snap_mode, 11);
  EXPECT_EQ(snap.snap_parameter, 0.75);
}

TEST(ObjectAssocRecords, DimensionAssociationPointReferences) {
  // The mask says which of the four point lists have references in the file. The references follow
  // in the order given, after the 70 and the 71 of the dimension itself.
  const auto dim_assoc = [](std::string_view mask, const std::vector<AssocPairs>& refs) {
    AssocPairs pairs = {{100, "AcDbDimAssoc"}, {330, "5A"}, {90, std::string(mask)}, {70, "1"}, {71, "2"}};
    for (const AssocPairs& ref : refs) pairs.insert(pairs.end(), ref.begin(), ref.end());
    return assoc_record<DimAssocData>("DIMASSOC", with_head(pairs));
  };
  // The mask 5 is binary 101, so bits 0 and 2 are set: the first reference goes to list 0, the
  // second to list 2, and lists 1 and 3 stay empty.
  const DimAssocData split = dim_assoc("5", {point_ref("0", false, {{73, "9"}, {91, "9"}, {301, "no"}}),
                                               point_ref("11", false, {{73, "4"}, {91, "6"}, {301, "t"}})});
  EXPECT_EQ(split.dimension, 0x5Au);
  EXPECT_TRUE(split.trans_space);
  EXPECT_EQ(split.rotated_type, 2);
  ASSERT_EQ(split.points[0].size(), 1u);
  ASSERT_EQ(split.points[2].size(), 1u);
  EXPECT_TRUE(split.points[1].empty());
  EXPECT_TRUE(split.points[3].empty());
  const OsnapPointRef& plain = split.points[0][0];
  EXPECT_EQ(plain.main_objects, std::vector<std::uint64_t>{0x2A});
  // Snap type 0 does not read the 73, 91 and 301 pairs though they are there, so the integers stay
  // 0 and no text is kept. The 40 and the point behind them are still found.
  EXPECT_EQ(plain.main_integers, (std::array<std::int32_t, 2>{0, 0}));
  EXPECT_TRUE(plain.main_texts.empty());
  EXPECT_EQ(plain.geometry_parameter, 0.5);
  EXPECT_EQ(plain.snap_point, (Vector3{1, 2, 3}));
  // Snap type 11 reads the same three codes as its main integers 4 and 6 and the text "t".
  EXPECT_EQ(split.points[2][0].main_integers, (std::array<std::int32_t, 2>{4, 6}));
  EXPECT_EQ(split.points[2][0].main_texts, std::vector<std::string>{"t"});

  // Chained references stay in one list; the seventh is not read.
  std::vector<AssocPairs> chain(7, point_ref("0", true));
  // The mask has only bit 0 set, so all seven references can belong only to list 0. Each one has
  // its 75 at 1 and asks for another, and the reader stops after six.
  const DimAssocData chained = dim_assoc("1", chain);
  EXPECT_EQ(chained.points[0].size(), 6u);

  // Only the intersection snaps (11 and 6) read the groups after the snap point.
  const struct {
    const char* snap;
    bool intersection;
  } snaps[] = {{"11", true}, {"6", true}, {"5", false}, {"0", false}};
  for (const auto& c : snaps) {
    SCOPED_TRACE(c.snap);
    // The same pairs are used for each snap type, with different values in the main and the
    // intersection groups, so only the 72 can account for a different result.
    const AssocPairs ref = {{1, "AcDbOsnapPointRef"}, {72, c.snap}, {331, "2A"}, {73, "4"}, {91, "6"}, {301, "t"},
                            {40, "0.5"}, {10, "1"}, {20, "2"}, {30, "3"}, {332, "3B"}, {74, "7"}, {92, "8"},
                            {302, "u"}, {75, "0"}};
    const DimAssocData read = dim_assoc("1", {ref});
    ASSERT_EQ(read.points[0].size(), 1u);
    const OsnapPointRef& point = read.points[0][0];
    EXPECT_EQ(point.intersection_objects, c.intersection ? std::vector<std::uint64_t>{0x3B} : std::vector<std::uint64_t>{});
    EXPECT_EQ(point.intersection_integers,
              c.intersection ? (std::array<std::int32_t, 2>{7, 8}) : (std::array<std::int32_t, 2>{0, 0}));
    EXPECT_EQ(point.intersection_texts, c.intersection ? std::vector<std::string>{"u"} : std::vector<std::string>{});
    EXPECT_FALSE(point.has_last);
  }

  // The 90 of 5 stands under a foreign marker and is not the mask. With no pairs under
  // AcDbDimAssoc, the data equals a default one.
  const DimAssocData none = assoc_record<DimAssocData>("DIMASSOC", with_head({{100, "AcDbOther"}, {90, "5"}}));
  EXPECT_EQ(none, DimAssocData{});
}

// The fields every constraint group here starts with: a version 1 action, then the group's
// version, flag, three plane vectors, one handle and a list of one dependency, 0x3E5. The caller
// adds the next node id and then the nodes, as the layout wants them.
AssocPairs constraint_group_head() {
  return {{100, "AcDbAssocAction"}, {90, "1"}, {90, "0"}, {330, "0"}, {360, "0"},
                                 {90, "0"}, {90, "0"}, {90, "0"},
                                 {100, "AcDbAssoc2dConstraintGroup"}, {90, "2"}, {70, "0"},
                                 {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "0"}, {30, "0"},
                                 {10, "0"}, {20, "1"}, {30, "0"}, {360, "0"}, {90, "1"}, {360, "3E5"}};
}

TEST(ObjectAssocRecords, ConstraintGroupLayouts) {
  const AssocPairs group_head = constraint_group_head();
  // Older layout: node count, then class-led nodes with the flag before the ids.
  AssocPairs older = group_head;
  // The 3 is the next node id and the 2 the number of nodes written. Each node is its class name,
  // a 330, its id, its flag, a counted list of ids and then the body its class calls for.
  older.insert(older.end(), {{90, "3"}, {90, "2"},
                             {1, "AcConstrainedCircle"}, {330, "10"}, {90, "1"}, {70, "1"}, {90, "1"}, {90, "2"},
                             {330, "3E4"}, {90, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {10, "0"}, {20, "0"},
                             {30, "1"}, {10, "1"}, {20, "0"}, {30, "0"}, {40, "2"}, {40, "0"}, {40, "6"},
                             {1, "acverticalconstraint"}, {330, "10"}, {90, "2"}, {70, "0"}, {90, "0"},
                             {90, "5"}, {290, "1"}, {290, "0"}, {90, "8"}});
  const ConstraintGroup old_group =
      assoc_record<ConstraintGroup>("ACDBASSOC2DCONSTRAINTGROUP", with_head(older), DwgVersion::AC1018);
  EXPECT_EQ(old_group.version, 2);
  EXPECT_EQ(old_group.plane_x_axis, (Vector3{1, 0, 0}));
  EXPECT_EQ(old_group.dependencies, std::vector<std::uint64_t>{0x3E5});
  EXPECT_EQ(old_group.next_node_id, 3);
  // Two nodes are in the file and three in the group, because the reader puts a root in front that
  // this layout does not write. It equals a default node.
  ASSERT_EQ(old_group.nodes.size(), 3u);
  EXPECT_EQ(old_group.nodes[0], ConstraintNode{});
  const ConstraintNode& circle = old_group.nodes[1];
  EXPECT_EQ(circle.class_name, "AcConstrainedCircle");
  EXPECT_EQ(circle.id, 1);
  EXPECT_EQ(circle.flag_byte, 1);
  EXPECT_EQ(circle.connections, std::vector<std::int32_t>{2});
  EXPECT_EQ(circle.body.tag, 13);
  EXPECT_EQ(circle.body.geometry_handle, 0x3E4u);
  EXPECT_EQ(circle.body.points.size(), 3u);
  // Only three reals are in the file. The fourth place exists for the later layout and is filled
  // with 0, so both layouts give a list of the same length.
  EXPECT_EQ(circle.body.reals, (std::vector<double>{2, 0, 6, 0}));
  const ConstraintNode& vertical = old_group.nodes[2];
  EXPECT_EQ(vertical.class_name, "acverticalconstraint");
  // The tag 5 comes from the class and the 5 below is the node's own integer from the file; that
  // they are equal here is chance. The class name is matched in lower case and kept so.
  EXPECT_EQ(vertical.body.tag, 5);
  EXPECT_EQ(vertical.body.constraint_id, 5);
  // The second 290 of this node is 0, and then one more integer follows, the 8. The later-layout
  // case below has it at 1 and reads none.
  EXPECT_TRUE(vertical.body.integer_present);
  EXPECT_EQ(vertical.body.integers, std::vector<std::int32_t>{8});
  // AC1024 is the last release of the older layout: its node headers also
  // hold the flag before the ids.
  const ConstraintGroup ac1024 =
      assoc_record<ConstraintGroup>("ACDBASSOC2DCONSTRAINTGROUP", with_head(older), DwgVersion::AC1024);
  EXPECT_EQ(ac1024.nodes, old_group.nodes);

  // Later layout: a root, the class list, then the nodes with the flag after the ids.
  AssocPairs later = group_head;
  // The root is written here, with its flag as a 290. The class list then gives the circle id 4
  // and the parallel constraint id 6, and each node after it starts with its id and has no class
  // name.
  later.insert(later.end(), {{90, "9"}, {90, "0"}, {90, "0"}, {290, "1"}, {90, "2"},
                             {1, "AcConstrainedCircle"}, {90, "4"}, {1, "AcParallelConstraint"}, {90, "6"},
                             {90, "0"}, {90, "0"}, {70, "1"}, {330, "3E4"}, {90, "0"},
                             {10, "1"}, {20, "2"}, {30, "0"}, {10, "0"}, {20, "0"}, {30, "1"}, {10, "1"},
                             {20, "0"}, {30, "0"}, {40, "2"}, {40, "0"}, {40, "6"}, {40, "7"},
                             {90, "5"}, {90, "0"}, {70, "0"}, {90, "3"}, {290, "1"}, {290, "1"}, {90, "99"}});
  const ConstraintGroup new_group =
      assoc_record<ConstraintGroup>("ACDBASSOC2DCONSTRAINTGROUP", with_head(later), DwgVersion::AC1027);
  ASSERT_EQ(new_group.nodes.size(), 3u);
  EXPECT_EQ(new_group.nodes[0].flag_byte, 1);
  EXPECT_EQ(new_group.nodes[1].id, 4);  // 0 in the header: the class list's id
  EXPECT_EQ(new_group.nodes[1].flag_byte, 1);
  // The later layout has a fourth real for the circle, so the 7 is read and not left for the next
  // node's header.
  EXPECT_EQ(new_group.nodes[1].body.reals, (std::vector<double>{2, 0, 6, 7}));
  // The header has an id of its own, 5, which takes precedence over the 6 in the class list.
  EXPECT_EQ(new_group.nodes[2].id, 5);
  EXPECT_EQ(new_group.nodes[2].body.tag, 5);
  // Both 290 pairs are 1, so no integer belongs to this node and the 99 after them stays unread.
  EXPECT_FALSE(new_group.nodes[2].body.integer_present);

  // No nodes at all when the node count is 0.
  AssocPairs empty = group_head;
  // Not even a root is made here, though root pairs are in the text: the first 90 is 0 and nothing
  // after it is read as a node.
  empty.insert(empty.end(), {{90, "0"}, {90, "0"}, {90, "0"}, {290, "1"}});
  EXPECT_TRUE(assoc_record<ConstraintGroup>("ACDBASSOC2DCONSTRAINTGROUP", with_head(empty)).nodes.empty());

  // The group's fields may follow the action data under the action's marker.
  AssocPairs shared = {{100, "AcDbAssocAction"}, {90, "1"}, {90, "0"}, {330, "3E0"}, {360, "0"}, {90, "1"},
                       {90, "2"}, {90, "0"}, {90, "2"}, {70, "1"}, {10, "5"}};
  // There is no marker for the group in these pairs. The action takes them up to its dependency
  // count, the third 90 after the 360. The group goes on from there with version 2, the flag 1 and
  // the 5 for the origin.
  const ConstraintGroup merged = assoc_record<ConstraintGroup>("ACDBASSOC2DCONSTRAINTGROUP", with_head(shared));
  EXPECT_EQ(merged.action.owning_network, 0x3E0u);
  EXPECT_TRUE(merged.flag);
  EXPECT_EQ(merged.plane_origin.x, 5.0);
}

// An unknown class has a body of unknown length, so the reader could not find where the next node
// starts. The run ends with an error and not with a partly filled group.
TEST(ObjectAssocRecords, UnknownConstraintNodeClassFailsTheRecord) {
  AssocPairs pairs = constraint_group_head();
  pairs.insert(pairs.end(), {{90, "2"}, {90, "1"}, {1, "AcMysteryConstraint"}, {90, "1"}});
  pairs = with_head(pairs);
  // Uses AC1018 so that the class name leads the node, and read_assoc because assoc_record would
  // report the expected error as a failure.
  const AssocRun read = read_assoc("ACDBASSOC2DCONSTRAINTGROUP", pairs, 0x10, DwgVersion::AC1018);
  EXPECT_EQ(read.run.error, "Not implemented: Unsupported DXF constraint node class AcMysteryConstraint");
  // The object that failed is not stored in the document, so later code cannot meet a group with
  // some of its nodes missing.
  EXPECT_EQ(read.object, nullptr);
}

}  // namespace
}  // namespace kestrand
