// The export step that files the codec's round-trip records (loft options of
// loft nodes, surface histories), the private extension dictionaries it
// writes into, and the loft-options record reader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "document/cad_document.h"
#include "support/loft_options.h"
#include "support/private_dictionaries.h"
#include "support/roundtrip_records.h"

namespace kestrand {
namespace {

constexpr std::uint64_t kNode = 0x50;
constexpr std::uint64_t kExportSurface = 0x60;
constexpr std::uint64_t kExportHistory = 0x61;
constexpr std::uint64_t kOther = 0x70;

// Decodes every type 19 record of at least one bit as a LINE.
LoftCurveCodec export_line_codec() {
  LoftCurveCodec codec;
  codec.decode = [](std::int32_t type, std::uint64_t bits, const std::vector<std::uint8_t>&) -> std::optional<CadEntity> {
    if (type != 19 || bits == 0) return std::nullopt;
    return CadEntity(Line{});
  };
  return codec;
}

CadDocument base_document() {
  CadDocument document;
  document.next_handle = 0x100;
  document.header.handseed = 0x100;
  return document;
}

BlockEvaluationObject loft_node(std::optional<LoftOptions> options) {
  BlockEvaluationObject node = BlockEvaluationObject::make("ACSH_LOFT_CLASS", "AcDbShLoft");
  node.common.handle = kNode;
  node.sub_kind = BlockEvaluationObject::kShHistoryNode;
  ShHistoryNode history;
  history.node_kind = ShHistoryNode::kLoft;
  history.loft_options = std::move(options);
  node.history_node = history;
  return node;
}

LoftOptions sample_options() {
  LoftOptions options;
  options.mode = 3;
  options.reals[0] = -1.5;
  options.reals[2] = 2.0;
  options.start_switch = 0;
  options.flags[1] = true;
  options.indices = {1, 7};
  return options;
}

const Dictionary* dictionary_of(const CadDocument& document, std::uint64_t handle) {
  const auto* node = document.objects.find_as<BlockEvaluationObject>(handle);
  if (node == nullptr || !node->common.extension_dictionary) return nullptr;
  return document.objects.find_as<Dictionary>(*node->common.extension_dictionary);
}

std::vector<std::int32_t> codes_of(const std::vector<DataItem>& items) {
  std::vector<std::int32_t> codes;
  for (const DataItem& item : items) codes.push_back(item.code);
  return codes;
}

TEST(RoundtripExport, DocumentWithoutRoundtripDataIsLeftAlone) {
  CadDocument document = base_document();
  Line line;
  line.common.handle = 0x20;
  document.push_entity(line);
  EXPECT_FALSE(build_roundtrip_xrecords(document, export_line_codec()).has_value());
  EXPECT_EQ(document.next_handle, 0x100u);
}

TEST(RoundtripExport, LoftOptionsAreFiledAndReadBack) {
  CadDocument document = base_document();
  document.objects.insert(kNode, CadObject(loft_node(sample_options())));
  const auto exported = build_roundtrip_xrecords(document, export_line_codec());
  ASSERT_TRUE(exported.has_value());
  EXPECT_EQ(dictionary_of(document, kNode), nullptr);  // the input is untouched

  const Dictionary* dictionary = dictionary_of(*exported, kNode);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->common.owner, kNode);
  ASSERT_EQ(dictionary->entries.size(), 1u);
  EXPECT_EQ(dictionary->entries[0].name, kLoftOptionsKey);
  EXPECT_EQ(dictionary->hard_owned_names, std::vector<std::string>{kLoftOptionsKey});
  const auto* record = exported->objects.find_as<XRecord>(dictionary->entries[0].handle);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(codes_of(record->items),
            (std::vector<std::int32_t>{90, 70, 40, 41, 42, 43, 71, 72, 44, 45, 290, 291, 292, 293, 91, 91}));

  // A second export reuses the record's handle and keeps one entry.
  const auto again = build_roundtrip_xrecords(*exported, export_line_codec());
  ASSERT_TRUE(again.has_value());
  const Dictionary* second = dictionary_of(*again, kNode);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->common.handle, dictionary->common.handle);
  ASSERT_EQ(second->entries.size(), 1u);
  EXPECT_EQ(second->entries[0].handle, dictionary->entries[0].handle);

  // A read of the written file gives the node its options back.
  CadDocument read = *again;
  read.objects.find_mut_as<BlockEvaluationObject>(kNode)->history_node->loft_options.reset();
  restore_loft_roundtrip_data(read, export_line_codec());
  EXPECT_EQ(read.objects.find_as<BlockEvaluationObject>(kNode)->history_node->loft_options, sample_options());
}

TEST(RoundtripExport, RemovedOptionsLoseTheirRecord) {
  CadDocument document = base_document();
  document.objects.insert(kNode, CadObject(loft_node(sample_options())));
  CadDocument exported = *build_roundtrip_xrecords(document, export_line_codec());
  const std::uint64_t dictionary = dictionary_of(exported, kNode)->common.handle;
  const std::uint64_t record = dictionary_of(exported, kNode)->entries[0].handle;
  exported.objects.find_mut_as<BlockEvaluationObject>(kNode)->history_node->loft_options.reset();
  const auto cleared = build_roundtrip_xrecords(exported, export_line_codec());
  ASSERT_TRUE(cleared.has_value());
  const Dictionary* kept = dictionary_of(*cleared, kNode);
  ASSERT_NE(kept, nullptr);  // the empty dictionary stays referenced
  EXPECT_EQ(kept->common.handle, dictionary);
  EXPECT_TRUE(kept->entries.empty());
  EXPECT_FALSE(cleared->objects.contains(record));
}

// The options record is filed under one entry of its name, whatever the case
// of an earlier entry, and a record the node's dictionary names but another
// dictionary owns keeps its handle and contents: the options take a new one.
TEST(RoundtripExport, OptionsRecordReplacesEntriesOfAnyCaseAndSparesForeignRecords) {
  constexpr std::uint64_t kOwnDictionary = 0x51;
  constexpr std::uint64_t kForeignRecord = 0x52;
  CadDocument document = base_document();
  BlockEvaluationObject node = loft_node(sample_options());
  node.common.extension_dictionary = kOwnDictionary;
  document.objects.insert(kNode, CadObject(node));
  Dictionary own;
  own.common.handle = kOwnDictionary;
  own.common.owner = kNode;
  own.entries.push_back({"quorvane_loft_options_v1", kForeignRecord});
  document.objects.insert(kOwnDictionary, CadObject(own));
  Dictionary other;
  other.common.handle = kOther;
  other.entries.push_back({"KEEP", kForeignRecord});
  other.hard_owned_names.push_back("KEEP");
  document.objects.insert(kOther, CadObject(other));
  XRecord foreign;
  foreign.common.handle = kForeignRecord;
  foreign.common.owner = kOther;
  foreign.items = {DataItem{70, std::int16_t{5}}};
  document.objects.insert(kForeignRecord, CadObject(foreign));

  const auto exported = build_roundtrip_xrecords(document, export_line_codec());
  ASSERT_TRUE(exported.has_value());
  const Dictionary* dictionary = dictionary_of(*exported, kNode);
  ASSERT_NE(dictionary, nullptr);
  ASSERT_EQ(dictionary->entries.size(), 1u);
  EXPECT_EQ(dictionary->entries[0].name, kLoftOptionsKey);
  EXPECT_NE(dictionary->entries[0].handle, kForeignRecord);
  const auto* options = exported->objects.find_as<XRecord>(dictionary->entries[0].handle);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->common.owner, dictionary->common.handle);
  const auto* kept = exported->objects.find_as<XRecord>(kForeignRecord);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->common.owner, kOther);
  EXPECT_EQ(kept->items, (std::vector<DataItem>{DataItem{70, std::int16_t{5}}}));
}

TEST(RoundtripExport, IndicesKeepTheirLow32BitsAndEntitiesGoIn127BytePieces) {
  LoftOptions options = sample_options();
  options.indices = {(std::uint64_t{1} << 32) + 5};
  options.entity = EncodedEntityBits{19, 300 * 8, std::vector<std::uint8_t>(300, 0xAB)};
  const std::vector<DataItem> items = loft_options_items(options);
  std::vector<std::size_t> pieces;
  for (const DataItem& item : items) {
    if (item.code == 91) {
      EXPECT_EQ(std::get<std::int32_t>(item.value), 5);
    }
    if (item.code == 310) pieces.push_back(std::get<std::vector<std::uint8_t>>(item.value).size());
  }
  EXPECT_EQ(pieces, (std::vector<std::size_t>{127, 127, 46}));
  options.indices = {5};
  EXPECT_EQ(parse_loft_options_record(items, export_line_codec()).value_or(LoftOptions{}), options);
}

TEST(RoundtripExport, SurfaceHistoryRecordFollowsOwnership) {
  constexpr std::uint64_t kGraph = 0x62;
  struct Case {
    const char* what;
    std::uint64_t history_owner;
    bool with_graph;       // a complete history needs no repair: only the surface decides
    bool earlier_record;   // the surface carries the record of an earlier export
    bool expect_record;
  };
  const Case cases[] = {
      {"history owned by the surface", kExportSurface, false, false, true},
      {"history owned by another record", kOther, false, false, false},
      {"complete history owned by the surface", kExportSurface, true, false, true},
      {"complete history owned by another record, earlier record", kOther, true, true, false},
  };
  for (const Case& c : cases) {
    CadDocument document = base_document();
    Surface surface;
    surface.common.handle = kExportSurface;
    surface.history_handle = kExportHistory;
    document.push_entity(surface);
    BlockEvaluationObject history = BlockEvaluationObject::make("ACSH_HISTORY_CLASS", "AcDbShHistory");
    history.common.handle = kExportHistory;
    history.common.owner = c.history_owner;
    history.sub_kind = BlockEvaluationObject::kShHistory;
    history.history = ShHistory{};
    if (c.with_graph) {
      history.history->graph = kGraph;
      BlockEvaluationObject graph = BlockEvaluationObject::make("ACAD_EVALUATION_GRAPH", "AcDbEvalGraph");
      graph.common.handle = kGraph;
      graph.sub_kind = BlockEvaluationObject::kEvaluationGraph;
      document.objects.insert(kGraph, CadObject(graph));
    }
    document.objects.insert(kExportHistory, CadObject(history));
    std::uint64_t earlier = 0;
    if (c.earlier_record) {
      CadDocument owned = document;
      owned.objects.find_mut_as<BlockEvaluationObject>(kExportHistory)->common.owner = kExportSurface;
      document = *build_roundtrip_xrecords(owned, export_line_codec());
      document.objects.find_mut_as<BlockEvaluationObject>(kExportHistory)->common.owner = c.history_owner;
      ASSERT_NE(document.extension_record(kExportSurface, kSurfaceHistoryKey), nullptr) << c.what;
      earlier = document.extension_record(kExportSurface, kSurfaceHistoryKey)->common.handle;
    }
    const auto exported = build_roundtrip_xrecords(document, export_line_codec());
    ASSERT_EQ(exported.has_value(), !c.with_graph || c.expect_record || c.earlier_record) << c.what;
    if (!exported) continue;
    const XRecord* record = exported->extension_record(kExportSurface, kSurfaceHistoryKey);
    EXPECT_EQ(record != nullptr, c.expect_record) << c.what;
    if (record != nullptr) {
      EXPECT_EQ(record->items, (std::vector<DataItem>{{90, std::int32_t{1}}, {330, HandleValue{kExportHistory}}}));
      EXPECT_EQ(record->references, std::vector<std::uint64_t>{kExportHistory});
      EXPECT_EQ(record->reference_kinds, std::vector<std::uint8_t>{3}) << c.what << ": a soft pointer";
    }
    if (earlier != 0) {
      EXPECT_FALSE(exported->objects.contains(earlier)) << c.what << ": the old record is deleted";
    }
  }
}

// A surface sharing its extension dictionary with a line gets a private copy
// for its record; a second export reuses the record and lists it once.
TEST(RoundtripExport, SurfaceHistoryGoesIntoAPrivateDictionaryOnce) {
  constexpr std::uint64_t kShared = 0x30;
  constexpr std::uint64_t kLine = 0x21;
  CadDocument document = base_document();
  Line line;
  line.common.handle = kLine;
  line.common.extension_dictionary = kShared;
  document.push_entity(line);
  Surface surface;
  surface.common.handle = kExportSurface;
  surface.common.extension_dictionary = kShared;
  surface.history_handle = kExportHistory;
  document.push_entity(surface);
  Dictionary shared;
  shared.common.handle = kShared;
  shared.common.owner = kLine;
  document.objects.insert(kShared, CadObject(shared));
  BlockEvaluationObject history = BlockEvaluationObject::make("ACSH_HISTORY_CLASS", "AcDbShHistory");
  history.common.handle = kExportHistory;
  history.common.owner = kExportSurface;
  history.sub_kind = BlockEvaluationObject::kShHistory;
  history.history = ShHistory{};
  document.objects.insert(kExportHistory, CadObject(history));

  const auto exported = build_roundtrip_xrecords(document, export_line_codec());
  ASSERT_TRUE(exported.has_value());
  const std::optional<std::uint64_t> own = exported->entity(kExportSurface)->common().extension_dictionary;
  ASSERT_TRUE(own.has_value());
  EXPECT_NE(*own, kShared);
  EXPECT_EQ(exported->entity(kLine)->common().extension_dictionary, kShared);
  EXPECT_TRUE(exported->objects.find_as<Dictionary>(kShared)->entries.empty()) << "the shared one stays as it was";
  const XRecord* record = exported->extension_record(kExportSurface, kSurfaceHistoryKey);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->common.owner, *own);

  const auto again = build_roundtrip_xrecords(*exported, export_line_codec());
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->entity(kExportSurface)->common().extension_dictionary, own);
  const Dictionary* dictionary = again->objects.find_as<Dictionary>(*own);
  ASSERT_NE(dictionary, nullptr);
  ASSERT_EQ(dictionary->entries.size(), 1u);
  EXPECT_EQ(dictionary->entries[0].handle, record->common.handle);
  EXPECT_EQ(dictionary->hard_owned_names, std::vector<std::string>{kSurfaceHistoryKey});
}

TEST(LoftOptionsRecord, ReadsDefaultsAndRejectsWhatItCannotCarry) {
  const std::vector<DataItem> minimal{{90, std::int32_t{1}}, {70, std::int16_t{2}}, {40, 0.0}, {41, 0.0},
                                      {42, 0.0},         {43, 0.0},          {290, true}, {291, std::uint8_t{0}},
                                      {292, std::int16_t{1}}};
  const auto read = parse_loft_options_record(minimal, export_line_codec());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->start_switch, 1);
  EXPECT_EQ(read->end_switch, 1);
  EXPECT_EQ(read->start_weight, 0.5);
  EXPECT_EQ(read->end_weight, 0.5);
  EXPECT_TRUE(read->flags[3]);
  EXPECT_FALSE(read->flags[1]);

  const auto with = [&minimal](std::vector<DataItem> extra) {
    std::vector<DataItem> items = minimal;
    items.insert(items.end(), extra.begin(), extra.end());
    return items;
  };
  auto replaced = [&minimal](std::int32_t code, DataItem::Value value) {
    std::vector<DataItem> items = minimal;
    for (DataItem& item : items) {
      if (item.code == code) item.value = std::move(value);
    }
    return items;
  };
  const auto without = [&minimal](std::int32_t code) {
    std::vector<DataItem> items = minimal;
    std::erase_if(items, [code](const DataItem& item) { return item.code == code; });
    return items;
  };
  struct Case {
    const char* what;
    std::vector<DataItem> items;
    bool readable;
  };
  const std::vector<std::uint8_t> two(2, 0), one(1, 0), three(3, 0);
  const Case cases[] = {
      {"nine bits in two bytes", with({{92, std::int32_t{19}}, {93, std::int32_t{9}}, {310, two}}), true},
      {"nine bits in one byte", with({{92, std::int32_t{19}}, {93, std::int32_t{9}}, {310, one}}), false},
      {"nine bits in three bytes", with({{92, std::int32_t{19}}, {93, std::int32_t{9}}, {310, three}}), false},
      {"an entity without a bit count", with({{92, std::int32_t{19}}, {310, two}}), false},
      {"an entity the codec cannot decode", with({{92, std::int32_t{20}}, {93, std::int32_t{9}}, {310, two}}), false},
      {"index 0", with({{91, std::int32_t{0}}}), false},
      {"index 100001", with({{91, std::int32_t{100001}}}), false},
      {"index 100000", with({{91, std::int32_t{100000}}}), true},
      {"mode 7", replaced(70, std::int16_t{7}), false},
      {"mode 6", replaced(70, std::int16_t{6}), true},
      {"mode 0", replaced(70, std::int16_t{0}), true},
      {"no third flag", without(292), false},
      {"no first flag", without(290), false},
      {"a negative fourth real", replaced(43, -0.5), false},
      {"an infinite second real", replaced(41, std::numeric_limits<double>::infinity()), false},
      {"a negative second real", replaced(41, -0.5), true},
      {"version 2", replaced(90, std::int32_t{2}), false},
      {"a flag of 2", replaced(291, std::int16_t{2}), false},
      {"a negative third real", replaced(42, -0.5), false},
      {"an infinite first real", replaced(40, std::numeric_limits<double>::infinity()), false},
      {"a real stored as an integer", replaced(41, std::int32_t{0}), false},
      {"a switch of 2", with({{71, std::int16_t{2}}}), false},
      {"a negative weight", with({{44, -1.0}}), false},
      {"an end weight stored as an integer", with({{45, std::int32_t{1}}}), false},
      {"an end switch stored as a real", with({{72, 1.0}}), false},
      {"an end weight of 0", with({{45, 0.0}}), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_loft_options_record(c.items, export_line_codec()).has_value(), c.readable) << c.what;
  }
}

TEST(LoftOptionsRecord, FlagValues) {
  const std::pair<DataItem::Value, std::optional<bool>> cases[] = {
      {std::int16_t{0}, false}, {std::int32_t{1}, true}, {std::uint8_t{1}, true}, {true, true},
      {std::int16_t{-1}, std::nullopt}, {std::int32_t{2}, std::nullopt}, {1.0, std::nullopt},
      {std::string("1"), std::nullopt},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(xrecord_value_as_flag(DataItem{290, value}), expected);
}

// Two entities naming one extension dictionary with an owned XRECORD and an
// entry whose target it does not own.
CadDocument shared_dictionary_document() {
  CadDocument document = base_document();
  for (const std::uint64_t handle : {std::uint64_t{0x20}, std::uint64_t{0x21}}) {
    Line line;
    line.common.handle = handle;
    line.common.extension_dictionary = 0x30;
    document.push_entity(line);
  }
  Dictionary dictionary;
  dictionary.common.handle = 0x30;
  dictionary.common.owner = 0x21;
  dictionary.entries = {{"OWNED", 0x31}, {"FOREIGN", 0x32}};
  document.objects.insert(0x30, CadObject(dictionary));
  XRecord owned;
  owned.common.handle = 0x31;
  owned.common.owner = 0x30;
  owned.items = {{1, std::string("kept")}, {330, HandleValue{0x30}}};
  owned.references = {0x30};
  document.objects.insert(0x31, CadObject(owned));
  XRecord foreign;
  foreign.common.handle = 0x32;
  foreign.common.owner = 0x99;
  document.objects.insert(0x32, CadObject(foreign));
  return document;
}

TEST(PrivateDictionaries, SharedDictionaryIsCopiedWithWhatItOwns) {
  CadDocument document = shared_dictionary_document();
  const Dictionary copy = private_extension_dictionary(document, 0x20, 0x30);
  EXPECT_NE(copy.common.handle, 0x30u);
  EXPECT_EQ(copy.common.owner, 0x20u);
  ASSERT_EQ(copy.entries.size(), 2u);
  EXPECT_NE(copy.entries[0].handle, 0x31u);
  EXPECT_EQ(copy.entries[1].handle, 0x32u);  // not owned: not copied
  EXPECT_EQ(copy.hard_owned_names, std::vector<std::string>{"OWNED"});
  const auto* record = document.objects.find_as<XRecord>(copy.entries[0].handle);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->common.owner, copy.common.handle);
  // Inside the copy, the handle of the copied dictionary points at the copy.
  EXPECT_EQ(record->items[1].value, DataItem::Value(HandleValue{copy.common.handle}));
  EXPECT_TRUE(document.objects.contains(0x31));  // the source stays

  // Once the first entity has its copy, the owner gets the dictionary as it is.
  document.entity_mut(0x20)->common_mut().extension_dictionary = copy.common.handle;
  document.objects.insert(copy.common.handle, CadObject(copy));
  const Dictionary unchanged = private_extension_dictionary(document, 0x21, 0x30);
  EXPECT_EQ(unchanged, *document.objects.find_as<Dictionary>(0x30));
}

// A handle in an XRECORD that the record does not own (here the entity 0x21)
// is not followed: the record is still copied, the handle in the copy still
// names the entity, and the copy does not take the source's record as read.
TEST(PrivateDictionaries, HandlesARecordDoesNotOwnDoNotStopItsCopy) {
  CadDocument document = shared_dictionary_document();
  XRecord* owned = document.objects.find_mut(0x31)->as<XRecord>();
  ASSERT_NE(owned, nullptr);
  owned->items = {{1, std::string("kept")}, {330, HandleValue{0x21}}};
  owned->references = {0x21};
  owned->stored_record = std::make_shared<SourceRecord>();
  const Dictionary copy = private_extension_dictionary(document, 0x20, 0x30);
  ASSERT_EQ(copy.entries.size(), 2u);
  EXPECT_NE(copy.entries[0].handle, 0x31u);
  EXPECT_EQ(copy.hard_owned_names, std::vector<std::string>{"OWNED"});
  const auto* record = document.objects.find_as<XRecord>(copy.entries[0].handle);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->common.owner, copy.common.handle);
  EXPECT_EQ(record->items[1].value, DataItem::Value(HandleValue{0x21}));
  // The record as read belongs to the source, with its handle and owner.
  EXPECT_FALSE(record->stored_record);
  EXPECT_TRUE(document.objects.find_as<XRecord>(0x31)->stored_record);
}

TEST(PrivateDictionaries, MissingDictionaryGivesANewEmptyOne) {
  CadDocument document = base_document();
  const Dictionary fresh = private_extension_dictionary(document, 0x20, 0x77);
  EXPECT_EQ(fresh.common.handle, 0x100u);
  EXPECT_EQ(fresh.common.owner, 0x20u);
  EXPECT_TRUE(fresh.entries.empty());
  EXPECT_EQ(fresh.cloning, 1);
  EXPECT_EQ(fresh.hard_owner, 0);
}

TEST(PrivateDictionaries, DeepChainsAreNotCopied) {
  // XRECORD i owns XRECORD i + 1 through a handle value: the last of a chain
  // of n records lies n - 1 levels below the first. 128 levels are copied,
  // 129 are not.
  for (const std::uint64_t length : {std::uint64_t{129}, std::uint64_t{130}, std::uint64_t{200}}) {
    SCOPED_TRACE(length);
    CadDocument document = base_document();
    for (std::uint64_t i = 0; i < length; ++i) {
      XRecord record;
      record.common.handle = 0x1000 + i;
      record.common.owner = i == 0 ? 0x30 : 0x1000 + i - 1;
      if (i + 1 < length) record.items = {{360, HandleValue{0x1000 + i + 1}}};
      document.objects.insert(record.common.handle, CadObject(record));
    }
    CloneMemo memo;
    const std::optional<std::uint64_t> copy = clone_owned_object(document, 0x1000, 0x30, memo, 0);
    if (length <= 129) {
      EXPECT_TRUE(copy.has_value());
      EXPECT_EQ(memo.size(), length);
    } else {
      EXPECT_EQ(copy, std::nullopt);
      EXPECT_TRUE(memo.empty());
    }
  }
}

// A FIELD of the given owner listing the given child fields.
void add_field(CadDocument& document, std::uint64_t handle, std::uint64_t owner, std::vector<std::uint64_t> children) {
  Field f;
  f.common.handle = handle;
  f.common.owner = owner;
  f.child_handles = std::move(children);
  document.objects.insert(handle, CadObject(f));
}

// Many fields listing one shared field with many children: the shared field
// and its children are walked once, not once per field that lists it (that
// cost the square of the count: 1,000 of each took 0.75 s).
TEST(PrivateDictionaries, AFieldSharedByManyFieldsIsWalkedOnce) {
  constexpr std::uint64_t kCount = 1500;
  CadDocument document = base_document();
  std::vector<std::uint64_t> listing, leaves;
  for (std::uint64_t i = 0; i < kCount; ++i) {
    listing.push_back(0x10000 + i);
    leaves.push_back(0x20000 + i);
    add_field(document, 0x10000 + i, 0x40, {0x41});
    add_field(document, 0x20000 + i, 0x41, {});
  }
  add_field(document, 0x40, 0x30, listing);
  add_field(document, 0x41, 0x40, leaves);
  CloneMemo memo;
  const auto start = std::chrono::steady_clock::now();
  const std::optional<std::uint64_t> copy = clone_owned_object(document, 0x40, 0x31, memo, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(memo.size(), 2 * kCount + 2);
  const auto* shared_copy = document.objects.find_as<Field>(memo.at(0x41));
  ASSERT_NE(shared_copy, nullptr);
  EXPECT_EQ(shared_copy->child_handles.size(), kCount);
  EXPECT_LT(seconds, 0.3);
}

// Many dictionary entries whose fields list one shared field that cannot be
// copied (one of its children is missing): no entry is copied, each keeps
// naming its source field, and nothing is left in the memo but the dictionary.
// The refused field is walked once, not once per entry (that cost the square
// of the count: 6,000 of each took 1.8 s).
TEST(PrivateDictionaries, AFieldSharingARefusedChildIsRefusedForEveryEntry) {
  constexpr std::uint64_t kCount = 5000;
  CadDocument document = base_document();
  Dictionary shared;
  shared.common.handle = 0x40;
  shared.common.owner = 0x20;
  std::vector<std::uint64_t> leaves;
  for (std::uint64_t i = 0; i < kCount; ++i) {
    shared.entries.push_back({fmt::format("F{}", i), 0x10000 + i});
    add_field(document, 0x10000 + i, 0x40, {0x41});
    leaves.push_back(0x20000 + i);
    if (i + 1 < kCount) add_field(document, 0x20000 + i, 0x41, {});  // the last leaf is missing
  }
  document.objects.insert(0x40, CadObject(shared));
  add_field(document, 0x41, 0x40, leaves);
  CloneMemo memo;
  const auto start = std::chrono::steady_clock::now();
  const std::optional<std::uint64_t> copy = clone_owned_object(document, 0x40, 0x31, memo, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 0.4);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(memo.size(), 1u);
  const auto* copied = document.objects.find_as<Dictionary>(*copy);
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->entries.size(), kCount);
  for (std::uint64_t i = 0; i < kCount; ++i) EXPECT_EQ(copied->entries[i].handle, 0x10000 + i) << i;
}

// A refusal reaches only the records on the way to what cannot be copied: a
// field walked beside a missing one stays copyable for the next entry.
TEST(PrivateDictionaries, ARefusalSparesTheRecordsBesideIt) {
  CadDocument document = base_document();
  Dictionary shared;
  shared.common.handle = 0x40;
  shared.common.owner = 0x20;
  shared.entries = {{"REFUSED", 0x41}, {"COPIED", 0x42}};
  document.objects.insert(0x40, CadObject(shared));
  add_field(document, 0x41, 0x40, {0x77, 0x43});  // 0x77 is not there; 0x43 is walked first
  add_field(document, 0x42, 0x40, {0x43});
  add_field(document, 0x43, 0x41, {});
  CloneMemo memo;
  const std::optional<std::uint64_t> copy = clone_owned_object(document, 0x40, 0x31, memo, 0);
  ASSERT_TRUE(copy.has_value());
  EXPECT_FALSE(memo.contains(0x41));
  ASSERT_TRUE(memo.contains(0x42));
  ASSERT_TRUE(memo.contains(0x43));
  const auto* copied = document.objects.find_as<Dictionary>(*copy);
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->entries.size(), 2u);
  EXPECT_EQ(copied->entries[0].handle, 0x41u);
  EXPECT_EQ(copied->entries[1].handle, memo.at(0x42));
}

// A record refused only because it lay too deep where it was first met is not
// refused where it is met higher up: a chain of 130 fields under the first
// entry is too deep, yet its eleventh field, named by the next entry, is
// copied with the 119 fields below it.
TEST(PrivateDictionaries, ARecordTooDeepUnderOneEntryIsCopiedUnderAnother) {
  constexpr std::uint64_t kLength = 130;
  constexpr std::uint64_t kShallow = 0x1000 + 10;
  CadDocument document = base_document();
  Dictionary shared;
  shared.common.handle = 0x40;
  shared.common.owner = 0x20;
  shared.hard_owner = 1;  // every entry is copied, owned by the dictionary or not
  shared.entries = {{"DEEP", 0x1000}, {"SHALLOW", kShallow}};
  document.objects.insert(0x40, CadObject(shared));
  for (std::uint64_t i = 0; i < kLength; ++i) {
    std::vector<std::uint64_t> children;
    if (i + 1 < kLength) children.push_back(0x1000 + i + 1);
    add_field(document, 0x1000 + i, i == 0 ? 0x40 : 0x1000 + i - 1, children);
  }
  CloneMemo memo;
  const std::optional<std::uint64_t> copy = clone_owned_object(document, 0x40, 0x31, memo, 0);
  ASSERT_TRUE(copy.has_value());
  EXPECT_FALSE(memo.contains(0x1000));
  ASSERT_TRUE(memo.contains(kShallow));
  EXPECT_EQ(memo.size(), 1 + kLength - 10);
  const auto* copied = document.objects.find_as<Dictionary>(*copy);
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->entries.size(), 2u);
  EXPECT_EQ(copied->entries[0].handle, 0x1000u);
  EXPECT_EQ(copied->entries[1].handle, memo.at(kShallow));
}

// A FIELD takes its child fields along, a FIELDLIST the listed fields it owns;
// a child that is missing or of a kind no copy makes stops the copy; a
// dictionary's own extension dictionary is copied and named by the copy.
TEST(PrivateDictionaries, FieldsListsAndExtensionDictionariesAreCopiedWithWhatTheyOwn) {
  CadDocument document = base_document();
  add_field(document, 0x40, 0x30, {0x41});
  add_field(document, 0x41, 0x40, {});
  FieldList list;
  list.common.handle = 0x42;
  list.common.owner = 0x30;
  list.field_handles = {0x43, 0x44};
  document.objects.insert(0x42, CadObject(list));
  add_field(document, 0x43, 0x42, {});
  add_field(document, 0x44, 0x99, {});  // listed, but owned elsewhere
  add_field(document, 0x45, 0x30, {0x77});  // a child that is not there
  Group group;
  group.common.handle = 0x46;
  document.objects.insert(0x46, CadObject(group));
  add_field(document, 0x47, 0x30, {0x46});  // a child of a kind no copy makes
  Dictionary outer;
  outer.common.handle = 0x50;
  outer.common.owner = 0x30;
  outer.common.extension_dictionary = 0x51;
  document.objects.insert(0x50, CadObject(outer));
  Dictionary inner;
  inner.common.handle = 0x51;
  inner.common.owner = 0x50;
  document.objects.insert(0x51, CadObject(inner));

  CloneMemo memo;
  const std::optional<std::uint64_t> copy = clone_owned_object(document, 0x40, 0x31, memo, 0);
  ASSERT_TRUE(copy.has_value());
  ASSERT_EQ(memo.size(), 2u);
  EXPECT_EQ(document.object_owner(memo.at(0x41)), std::optional<std::uint64_t>(*copy));

  CloneMemo list_memo;
  ASSERT_TRUE(clone_owned_object(document, 0x42, 0x31, list_memo, 0).has_value());
  EXPECT_EQ(list_memo.size(), 2u);
  EXPECT_TRUE(list_memo.contains(0x43));
  EXPECT_FALSE(list_memo.contains(0x44));

  for (const std::uint64_t refused : {std::uint64_t{0x45}, std::uint64_t{0x47}}) {
    CloneMemo none;
    EXPECT_EQ(clone_owned_object(document, refused, 0x31, none, 0), std::nullopt) << refused;
    EXPECT_TRUE(none.empty());
  }

  CloneMemo dictionary_memo;
  const std::optional<std::uint64_t> outer_copy = clone_owned_object(document, 0x50, 0x31, dictionary_memo, 0);
  ASSERT_TRUE(outer_copy.has_value());
  ASSERT_TRUE(dictionary_memo.contains(0x51));
  const auto* copied = document.objects.find_as<Dictionary>(*outer_copy);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->common.extension_dictionary, std::optional<std::uint64_t>(dictionary_memo.at(0x51)));
}

// Two entries naming one owned record: the record is copied once and both
// entries of the copy point to that one copy.
TEST(PrivateDictionaries, ARecordNamedTwiceIsCopiedOnce) {
  CadDocument document = shared_dictionary_document();
  Dictionary shared = *document.objects.find_as<Dictionary>(0x30);
  shared.entries = {{"FIRST", 0x31}, {"SECOND", 0x31}};
  document.objects.insert(0x30, CadObject(shared));
  const std::size_t before = document.objects.size();
  const Dictionary copy = private_extension_dictionary(document, 0x20, 0x30);
  ASSERT_EQ(copy.entries.size(), 2u);
  EXPECT_NE(copy.entries[0].handle, 0x31u);
  EXPECT_EQ(copy.entries[0].handle, copy.entries[1].handle);
  EXPECT_EQ(document.objects.size(), before + 1);
}

// Which entries of a shared dictionary are copied follows the hard-owned
// names as each entry leaves them, in entry order; every entry of one exact
// name points at the last copy made for that name.
TEST(PrivateDictionaries, EntriesAreCopiedByTheNamesAsEachEntryLeavesThem) {
  CadDocument document = shared_dictionary_document();
  Dictionary shared = *document.objects.find_as<Dictionary>(0x30);
  shared.entries = {{"Owned", 0x31},  {"Listed", 0x40}, {"Foreign", 0x32}, {"Dup", 0x41}, {"Drop", 0x77},
                    {"drop", 0x42},   {"DUP", 0x43},    {"Same", 0x44},    {"Same", 0x45}};
  // "Drop" names no record, so its copy fails and the name leaves the list:
  // the foreign "drop" after it is no longer listed.
  shared.hard_owned_names = {"Stale", "LISTED", "dup", "Drop"};
  document.objects.insert(0x30, CadObject(shared));
  for (const std::uint64_t handle : {0x40, 0x41, 0x42, 0x43, 0x44, 0x45}) {
    XRecord record;
    record.common.handle = handle;
    record.common.owner = handle >= 0x44 ? 0x30 : 0x99;
    record.items = {{1, fmt::format("r{:x}", handle)}};
    document.objects.insert(handle, CadObject(record));
  }
  const Dictionary copy = private_extension_dictionary(document, 0x20, 0x30);
  ASSERT_EQ(copy.entries.size(), 9u);
  const auto source_of = [&](std::size_t i) -> std::string {
    const std::uint64_t handle = copy.entries[i].handle;
    if (handle < 0x100) return fmt::format("kept {:x}", handle);
    const auto* record = document.objects.find_as<XRecord>(handle);
    if (record == nullptr || record->common.owner != copy.common.handle) return "bad copy";
    return record->items.empty() ? "copy" : "copy of " + std::get<std::string>(record->items[0].value);
  };
  std::vector<std::string> sources;
  for (std::size_t i = 0; i < copy.entries.size(); ++i) sources.push_back(source_of(i));
  EXPECT_EQ(sources, (std::vector<std::string>{"copy of kept", "copy of r40", "kept 32", "copy of r41", "kept 77",
                                               "kept 42", "copy of r43", "copy of r45", "copy of r45"}));
  EXPECT_EQ(copy.hard_owned_names, (std::vector<std::string>{"Stale", "Owned", "Listed", "DUP", "Same"}));
}

// A shared dictionary of many entries and hard-owned names is copied without a
// scan of the names or of the entries per entry.
TEST(PrivateDictionaries, ManyEntriesAreCopiedInLinearTime) {
  constexpr std::uint64_t kCount = 100'000;
  CadDocument document = shared_dictionary_document();
  document.next_handle = 0x1000000;
  document.header.handseed = 0x1000000;
  Dictionary shared = *document.objects.find_as<Dictionary>(0x30);
  shared.entries.clear();
  document.objects.reserve(2 * kCount + 16);
  // Even entries are foreign but listed; odd ones are owned.
  for (std::uint64_t i = 0; i < kCount; ++i) {
    const std::uint64_t handle = 0x100000 + i;
    shared.entries.push_back({fmt::format("entry{}", i), handle});
    if (i % 2 == 0) shared.hard_owned_names.push_back(fmt::format("ENTRY{}", i));
    XRecord record;
    record.common.handle = handle;
    record.common.owner = i % 2 == 0 ? 0x99 : 0x30;
    document.objects.insert(handle, CadObject(record));
  }
  document.objects.insert(0x30, CadObject(shared));
  const auto started = std::chrono::steady_clock::now();
  const Dictionary copy = private_extension_dictionary(document, 0x20, 0x30);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(copy.entries.size(), kCount);
  std::size_t copied = 0;
  for (const DictionaryEntry& entry : copy.entries) copied += entry.handle >= 0x1000000 ? 1 : 0;
  EXPECT_EQ(copied, kCount);
  ASSERT_EQ(copy.hard_owned_names.size(), kCount);
  EXPECT_EQ(copy.hard_owned_names[0], "entry0");
  EXPECT_EQ(copy.hard_owned_names[kCount - 1], fmt::format("entry{}", kCount - 1));
  // A generous bound: scans per entry take minutes here.
  EXPECT_LT(elapsed, std::chrono::seconds(20));
}

TEST(PrivateDictionaries, RemovalKeepsRecordsOtherDictionariesList) {
  CadDocument document = shared_dictionary_document();
  Dictionary other;
  other.common.handle = 0x40;
  other.entries = {{"ALSO", 0x31}};
  document.objects.insert(0x40, CadObject(other));
  Dictionary dictionary = *document.objects.find_as<Dictionary>(0x30);
  dictionary.hard_owned_names = {"owned"};
  remove_dictionary_entry(document, dictionary, "owned");
  EXPECT_EQ(dictionary.entries, (std::vector<DictionaryEntry>{{"FOREIGN", 0x32}}));
  EXPECT_TRUE(dictionary.hard_owned_names.empty());
  EXPECT_TRUE(document.objects.contains(0x31));
  document.objects.remove(0x40);
  Dictionary again = *document.objects.find_as<Dictionary>(0x30);
  remove_dictionary_entry(document, again, "OWNED");
  EXPECT_FALSE(document.objects.contains(0x31));
  // Names compare ignoring ASCII case; a record another object owns loses
  // only its entry.
  EXPECT_TRUE(dictionary_contains_name(document, 0x30, "foreign"));
  EXPECT_FALSE(dictionary_contains_name(document, 0x30, "foreign2"));
  remove_dictionary_entry(document, again, "foreign");
  EXPECT_TRUE(again.entries.empty());
  EXPECT_TRUE(document.objects.contains(0x32));
}

// Records of every kind that can name an extension dictionary: lines (their
// member), loft nodes (their member), XRECORDs (their member, else the first
// dictionary they own), and record_xdictionaries entries.
struct UseFixture {
  static constexpr std::uint64_t kLines = 0x20;
  static constexpr std::uint64_t kDictionaries = 0x30;
  static constexpr std::uint64_t kRecords = 0x40;
  static constexpr std::uint64_t kNodes = 0x50;
  static constexpr std::uint64_t kEach = 8;
};

CadDocument random_use_document(std::mt19937& random) {
  auto pick = [&](std::uint64_t base) { return base + random() % UseFixture::kEach; };
  auto maybe_dictionary = [&]() -> std::optional<std::uint64_t> {
    if (random() % 3 == 0) return std::nullopt;
    return pick(UseFixture::kDictionaries);
  };
  const std::uint64_t owner_bases[] = {UseFixture::kLines, UseFixture::kRecords, UseFixture::kNodes};
  CadDocument document = base_document();
  for (std::uint64_t i = 0; i < UseFixture::kEach; ++i) {
    Line line;
    line.common.handle = UseFixture::kLines + i;
    line.common.extension_dictionary = maybe_dictionary();
    document.push_entity(line);
    Dictionary dictionary;
    dictionary.common.handle = UseFixture::kDictionaries + i;
    dictionary.common.owner = pick(owner_bases[random() % 3]);
    for (std::uint64_t e = random() % 4; e > 0; --e) {
      const char* names[] = {"OWNED", "KEEP", "OTHER"};
      dictionary.entries.push_back({names[random() % 3], pick(UseFixture::kRecords)});
    }
    if (random() % 2 == 0) dictionary.hard_owned_names = {"OWNED"};
    document.objects.insert(dictionary.common.handle, CadObject(dictionary));
    XRecord record;
    record.common.handle = UseFixture::kRecords + i;
    record.common.owner = pick(UseFixture::kDictionaries);
    if (random() % 4 == 0) record.common.extension_dictionary = pick(UseFixture::kDictionaries);
    document.objects.insert(record.common.handle, CadObject(record));
    BlockEvaluationObject node = loft_node(std::nullopt);
    node.common.handle = UseFixture::kNodes + i;
    node.common.extension_dictionary = maybe_dictionary();
    document.objects.insert(node.common.handle, CadObject(node));
    if (random() % 3 == 0) {
      document.record_xdictionaries[pick(owner_bases[random() % 3])] = pick(UseFixture::kDictionaries);
    }
  }
  return document;
}

// Points a record at a dictionary the way the export steps do.
void name_dictionary(CadDocument& document, std::uint64_t record, std::uint64_t dictionary) {
  if (CadEntity* line = document.entity_mut(record)) line->common_mut().extension_dictionary = dictionary;
  if (auto* node = document.objects.find_mut_as<BlockEvaluationObject>(record)) {
    node->common.extension_dictionary = dictionary;
  }
  if (auto* xrecord = document.objects.find_mut_as<XRecord>(record)) xrecord->common.extension_dictionary = dictionary;
  document.record_xdictionaries[record] = dictionary;
}

// With the use index, a run of private dictionaries, entry removals and new
// dictionaries (whose owners are not reported) gives, step by step, exactly
// what the scans of the whole document give.
// A record that named the dictionary when the index was built but names
// another one now no longer counts as sharing it, told of the change or not,
// and dropping it keeps the record that still names the dictionary.
TEST(PrivateDictionaries, UseIndexDropsHoldersThatNoLongerNameTheDictionary) {
  for (const bool told : {false, true}) {
    SCOPED_TRACE(told);
    CadDocument document = shared_dictionary_document();
    DictionaryUseIndex uses;
    EXPECT_TRUE(uses.shared(document, 0x20, 0x30));
    EXPECT_TRUE(uses.shared(document, 0x21, 0x30));
    document.entity_mut(0x20)->common_mut().extension_dictionary = 0x77;
    if (told) uses.changed(document, 0x20);
    EXPECT_FALSE(uses.shared(document, 0x21, 0x30));
    EXPECT_FALSE(uses.shared(document, 0x21, 0x30));
    EXPECT_TRUE(uses.shared(document, 0x20, 0x30)) << "0x21 still names it";
  }
}

TEST(PrivateDictionaries, UseIndexAnswersAsTheScans) {
  {
    SCOPED_TRACE("a dictionary added later under another key, found through its owner");
    CadDocument indexed = shared_dictionary_document();
    indexed.objects.find_mut_as<Dictionary>(0x30)->common.owner = 0x20;
    indexed.entity_mut(0x21)->common_mut().extension_dictionary.reset();
    CadDocument scanned = indexed;
    DictionaryUseIndex uses;
    EXPECT_FALSE(uses.shared(indexed, 0x20, 0x30));
    // Stored under 0x38 with the handle 0x30 and owned by the foreign XRECORD,
    // which thereby names 0x30; only the new dictionary is reported.
    Dictionary later;
    later.common.handle = 0x30;
    later.common.owner = 0x32;
    for (CadDocument* document : {&indexed, &scanned}) document->objects.insert(0x38, CadObject(later));
    uses.changed(indexed, 0x38);
    const Dictionary a = private_extension_dictionary(indexed, 0x20, 0x30, &uses);
    const Dictionary b = private_extension_dictionary(scanned, 0x20, 0x30);
    EXPECT_EQ(a, b);
    EXPECT_NE(b.common.handle, 0x30u);  // shared with the XRECORD: copied
  }
  std::mt19937 random(480);
  const std::uint64_t record_bases[] = {UseFixture::kLines, UseFixture::kRecords, UseFixture::kNodes};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    CadDocument indexed = random_use_document(random);
    CadDocument scanned = indexed;
    DictionaryUseIndex uses;
    for (int step = 0; step < 16; ++step) {
      const std::uint64_t record = record_bases[random() % 3] + random() % UseFixture::kEach;
      if (random() % 4 == 0) {
        // A new dictionary owned by an existing record, then a line naming it.
        Dictionary fresh;
        fresh.common.handle = indexed.take_handle();
        EXPECT_EQ(scanned.take_handle(), fresh.common.handle);
        fresh.common.owner = record;
        for (CadDocument* document : {&indexed, &scanned}) {
          document->objects.insert(fresh.common.handle, CadObject(fresh));
        }
        uses.changed(indexed, fresh.common.handle);
        const std::uint64_t line = UseFixture::kLines + random() % UseFixture::kEach;
        for (CadDocument* document : {&indexed, &scanned}) name_dictionary(*document, line, fresh.common.handle);
        uses.changed(indexed, line);
        continue;
      }
      const std::optional<std::uint64_t> reference = indexed.extension_dictionary_handle(record);
      ASSERT_EQ(reference, scanned.extension_dictionary_handle(record));
      Dictionary a = private_extension_dictionary(indexed, record, reference, &uses);
      Dictionary b = private_extension_dictionary(scanned, record, reference);
      ASSERT_EQ(a, b) << "step " << step;
      remove_dictionary_entry(indexed, a, "OWNED", &uses);
      remove_dictionary_entry(scanned, b, "OWNED");
      ASSERT_EQ(a, b) << "step " << step;
      ASSERT_TRUE(indexed.objects == scanned.objects) << "step " << step;
      const std::uint64_t handle = a.common.handle;
      indexed.objects.insert(handle, CadObject(std::move(a)));
      scanned.objects.insert(handle, CadObject(std::move(b)));
      name_dictionary(indexed, record, handle);
      name_dictionary(scanned, record, handle);
      uses.changed(indexed, record);
      uses.changed(indexed, handle);
    }
    EXPECT_TRUE(indexed.objects == scanned.objects);
    EXPECT_EQ(indexed.record_xdictionaries, scanned.record_xdictionaries);
  }
}

// Thousands of loft nodes sharing one extension dictionary: each gets its own
// copy, and the sharing test no longer scans the whole document per node.
TEST(RoundtripExport, ManyLoftNodesSharingADictionaryExportInLinearTime) {
  constexpr std::uint64_t kCount = 12000;
  constexpr std::uint64_t kShared = 0x30;
  constexpr std::uint64_t kFirst = 0x1000;
  CadDocument document = base_document();
  document.next_handle = 0x100000;
  document.header.handseed = 0x100000;
  Dictionary shared;
  shared.common.handle = kShared;
  shared.common.owner = kFirst;
  shared.entries = {{"OWNED", 0x31}};
  document.objects.insert(kShared, CadObject(shared));
  XRecord owned;
  owned.common.handle = 0x31;
  owned.common.owner = kShared;
  document.objects.insert(0x31, CadObject(owned));
  for (std::uint64_t i = 0; i < kCount; ++i) {
    BlockEvaluationObject node = loft_node(sample_options());
    node.common.handle = kFirst + i;
    node.common.extension_dictionary = kShared;
    document.objects.insert(node.common.handle, CadObject(node));
  }
  const auto started = std::chrono::steady_clock::now();
  const auto exported = build_roundtrip_xrecords(document, export_line_codec());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%llu loft nodes exported in %.3f s\n", static_cast<unsigned long long>(kCount), seconds);
  ASSERT_TRUE(exported.has_value());
  std::set<std::uint64_t> dictionaries;
  for (std::uint64_t i = 0; i < kCount; ++i) {
    const Dictionary* own = dictionary_of(*exported, kFirst + i);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->common.owner, kFirst + i);
    ASSERT_EQ(own->entries.size(), 2u);  // the copied record and the options
    dictionaries.insert(own->common.handle);
  }
  // The shared dictionary belongs to the first node, which others name too,
  // and to none of the rest: every node gets a copy of its own.
  EXPECT_EQ(dictionaries.size(), kCount);
  EXPECT_FALSE(dictionaries.contains(kShared));
  // About 0.6 s here; a scan of the document per node took 11 s.
  EXPECT_LT(seconds, 4.0);
}

// Loft nodes and lofted surfaces with histories naming one dictionary, which a
// line also names, go through every step of the export (loft options, loft
// references and curves, surface histories) with one index of uses: each ends
// with a dictionary of its own that no other record names, the line keeps the
// shared one, a record that alone owns its dictionary keeps it, and a second
// export changes no dictionary handle.
TEST(RoundtripExport, EveryExportStepKeepsTheSharingAnswersOfTheWholeDocument) {
  constexpr std::uint64_t kShared = 0x30;
  constexpr std::uint64_t kOwnedRecord = 0x31;
  constexpr std::uint64_t kLine = 0x21;
  constexpr std::uint64_t kAlone = 0x40;
  constexpr std::uint64_t kAloneDictionary = 0x41;
  constexpr std::uint64_t kNodes = 0x1000;
  constexpr std::uint64_t kSurfaces = 0x2000;
  constexpr std::uint64_t kHistories = 0x3000;
  constexpr std::uint64_t kEach = 6;
  CadDocument document = base_document();
  document.next_handle = 0x10000;
  document.header.handseed = 0x10000;
  Line line;
  line.common.handle = kLine;
  line.end = {1, 0, 0};
  line.common.extension_dictionary = kShared;
  Dictionary shared;
  shared.common.handle = kShared;
  // Owned by the last surface, which must still copy it: the line names it.
  shared.common.owner = kSurfaces + kEach - 1;
  shared.entries = {{"OWNED", kOwnedRecord}};
  document.objects.insert(kShared, CadObject(shared));
  XRecord owned;
  owned.common.handle = kOwnedRecord;
  owned.common.owner = kShared;
  document.objects.insert(kOwnedRecord, CadObject(owned));
  std::vector<std::uint64_t> records;
  for (std::uint64_t i = 0; i < kEach; ++i) {
    BlockEvaluationObject node = loft_node(sample_options());
    node.common.handle = kNodes + i;
    node.common.extension_dictionary = kShared;
    document.objects.insert(node.common.handle, CadObject(node));
    records.push_back(node.common.handle);
    Surface surface = Surface::default_of_kind(3);
    surface.common.handle = kSurfaces + i;
    surface.common.extension_dictionary = kShared;
    std::get<LoftedSurfaceData>(surface.data).cross_section_handles = {kLine, kLine};
    surface.history_handle = kHistories + i;
    document.push_entity(surface);
    BlockEvaluationObject history = BlockEvaluationObject::make("ACSH_HISTORY_CLASS", "AcDbShHistory");
    history.common.handle = kHistories + i;
    history.common.owner = surface.common.handle;
    history.sub_kind = BlockEvaluationObject::kShHistory;
    history.history = ShHistory{};
    document.objects.insert(history.common.handle, CadObject(history));
    records.push_back(surface.common.handle);
  }
  // After the surfaces, so that the other holders come first.
  document.push_entity(line);
  BlockEvaluationObject alone = loft_node(sample_options());
  alone.common.handle = kAlone;
  alone.common.extension_dictionary = kAloneDictionary;
  document.objects.insert(kAlone, CadObject(alone));
  Dictionary alone_dictionary;
  alone_dictionary.common.handle = kAloneDictionary;
  alone_dictionary.common.owner = kAlone;
  document.objects.insert(kAloneDictionary, CadObject(alone_dictionary));
  records.push_back(kAlone);

  // The records other than `record` naming the dictionary, as a full scan sees them.
  const auto others_naming = [](const CadDocument& d, std::uint64_t record, std::uint64_t dictionary) {
    std::vector<std::uint64_t> found;
    for (const SharedEntity& entity : d.entities) {
      if (entity && entity->common().handle != record && entity->common().extension_dictionary == dictionary)
        found.push_back(entity->common().handle);
    }
    for (const auto& [key, object] : d.objects) {
      if (key != record && d.extension_dictionary_handle(key) == dictionary) found.push_back(key);
    }
    for (const auto& [key, value] : d.record_xdictionaries) {
      if (key != record && value == dictionary) found.push_back(key);
    }
    return found;
  };
  // Every LINE travels as one byte, so the curves step files its records too.
  LoftCurveCodec codec = export_line_codec();
  codec.encode = [](const CadEntity& entity) -> std::optional<EncodedLoftCurve> {
    if (entity.get_if<Line>() == nullptr) return std::nullopt;
    EncodedLoftCurve out;
    out.bytes = {1};
    out.bit_length = 8;
    out.type_code = 19;
    return out;
  };
  const auto exported = build_roundtrip_xrecords(document, codec);
  ASSERT_TRUE(exported.has_value());
  std::map<std::uint64_t, std::uint64_t> dictionary_of_record;
  for (const std::uint64_t record : records) {
    SCOPED_TRACE(fmt::format("record {:X}", record));
    const std::optional<std::uint64_t> own = exported->extension_dictionary_handle(record);
    ASSERT_TRUE(own.has_value());
    const auto* dictionary = exported->objects.find_as<Dictionary>(*own);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->common.owner, record);
    EXPECT_EQ(others_naming(*exported, record, *own), std::vector<std::uint64_t>{});
    dictionary_of_record[record] = *own;
  }
  EXPECT_EQ(dictionary_of_record[kAlone], kAloneDictionary);
  EXPECT_EQ(exported->entity(kLine)->common().extension_dictionary, kShared);
  EXPECT_EQ(*exported->objects.find_as<Dictionary>(kShared), shared);
  for (std::uint64_t i = 0; i < kEach; ++i) {
    EXPECT_NE(exported->extension_record(kSurfaces + i, kSurfaceHistoryKey), nullptr) << i;
    EXPECT_NE(exported->extension_record(kSurfaces + i, kLoftReferencesKey), nullptr) << i;
    EXPECT_NE(exported->extension_record(kSurfaces + i, kLoftCurvesKey), nullptr) << i;
  }

  const auto again = build_roundtrip_xrecords(*exported, codec);
  ASSERT_TRUE(again.has_value());
  for (const std::uint64_t record : records) {
    EXPECT_EQ(again->extension_dictionary_handle(record), dictionary_of_record[record]) << fmt::format("{:X}", record);
  }
}

TEST(PolyfaceMeshDefaults, NewDefault) {
  const PolyfaceMesh mesh = PolyfaceMesh::new_default();
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_TRUE(mesh.faces.empty());
  EXPECT_EQ(mesh.flags, 64);
  EXPECT_EQ(mesh.normal.z, 1.0);
  EXPECT_EQ(mesh.elevation, 0.0);
}

}  // namespace
}  // namespace kestrand
