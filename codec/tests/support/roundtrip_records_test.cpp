// Restoring a SURFACE's solid-history reference from its round-trip record.
#include <gtest/gtest.h>

#include <vector>

#include "document/cad_document.h"
#include "support/roundtrip_records.h"

namespace kestrand {
namespace {

// Builds a small in-memory document where a surface leads through its extension dictionary to an
// XRECORD whose 330 value names a history object, then checks when that handle becomes the
// surface's history reference. make_document links the four objects by handle, 0x30 to 0x31 to
// 0x32 to 0x40, with the history owned by the surface by default. The tests vary the record's
// values, the history's kind and owner, and the reference the surface starts with; they ask for
// the handles first and run the restore second.
constexpr std::uint64_t kSurface = 0x30;
constexpr std::uint64_t kDictionary = 0x31;
constexpr std::uint64_t kRecord = 0x32;
constexpr std::uint64_t kHistory = 0x40;

// The defaults describe a history object that passes the checks, so a case spells out the last two
// fields only to break one of them. Cases fill the fields by position, so their order must stay as
// it is.
struct RecordsFixture {
  std::optional<std::uint64_t> surface_history;
  std::vector<DataItem> values;
  std::uint8_t history_kind = BlockEvaluationObject::kShHistory;
  std::uint64_t history_owner = kSurface;
};

CadDocument make_document(const RecordsFixture& f) {
  CadDocument document;
  Surface surface;
  surface.common.handle = kSurface;
  surface.common.extension_dictionary = kDictionary;
  surface.history_handle = f.surface_history;
  document.push_entity(surface);
  Dictionary dictionary;
  dictionary.common.handle = kDictionary;
  dictionary.common.owner = kSurface;
  dictionary.entries.push_back({kSurfaceHistoryKey, kRecord});
  document.objects.insert(kDictionary, CadObject(dictionary));
  XRecord record;
  record.common.handle = kRecord;
  record.common.owner = kDictionary;
  record.items = f.values;
  document.objects.insert(kRecord, CadObject(record));
  BlockEvaluationObject history = BlockEvaluationObject::make("ACSH_HISTORY_CLASS", "AcDbShHistory");
  history.common.handle = kHistory;
  history.common.owner = f.history_owner;
  history.sub_kind = f.history_kind;
  document.objects.insert(kHistory, CadObject(history));
  return document;
}

TEST(RoundtripRecords, SurfaceHistoryRestore) {
  const DataItem history_value{330, HandleValue{kHistory}};
  struct Case {
    const char* what;
    RecordsFixture fixture;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"version 1 as a 32-bit integer", {std::nullopt, {DataItem{90, std::int32_t{1}}, history_value}}, kHistory},
      {"version 1 as an 8-bit integer", {std::nullopt, {DataItem{90, std::uint8_t{1}}, history_value}}, kHistory},
      {"version 1 as a 16-bit integer", {std::nullopt, {DataItem{90, std::int16_t{1}}, history_value}}, kHistory},
      {"history reference 0 counts as unset", {std::uint64_t{0}, {DataItem{90, std::int32_t{1}}, history_value}},
       kHistory},
      {"version 2", {std::nullopt, {DataItem{90, std::int32_t{2}}, history_value}}, std::nullopt},
      {"version as a real", {std::nullopt, {DataItem{90, 1.0}, history_value}}, std::nullopt},
      {"no version", {std::nullopt, {history_value}}, std::nullopt},
      {"330 not a handle",
       {std::nullopt, {DataItem{90, std::int32_t{1}}, DataItem{330, std::int32_t{kHistory}}}},
       std::nullopt},
      {"history owned by another record",
       {std::nullopt, {DataItem{90, std::int32_t{1}}, history_value}, BlockEvaluationObject::kShHistory, 0x99},
       std::nullopt},
      {"target is an evaluation graph",
       {std::nullopt, {DataItem{90, std::int32_t{1}}, history_value}, BlockEvaluationObject::kEvaluationGraph},
       std::nullopt},
  };
  for (const Case& c : cases) {
    CadDocument document = make_document(c.fixture);
    const auto pair = surface_history_roundtrip_handles(document, *document.entity(kSurface));
    // The lookup has to run before the restore, because a surface that already holds a non-zero
    // reference yields no pair.
    EXPECT_EQ(pair.has_value(), c.expected.has_value()) << c.what;
    restore_loft_roundtrip_data(document, LoftCurveCodec{});
    const auto* surface = document.entity(kSurface)->get_if<Surface>();
    if (c.expected) {
      EXPECT_EQ(surface->history_handle, c.expected) << c.what;
    } else {
      // A refused record leaves the surface with the reference it started with, which is unset in
      // these cases.
      EXPECT_EQ(surface->history_handle, c.fixture.surface_history) << c.what;
    }
  }
}

TEST(RoundtripRecords, SurfaceWithHistoryKeepsIt) {
  CadDocument document =
      make_document({std::uint64_t{0x77}, {DataItem{90, std::int32_t{1}}, DataItem{330, HandleValue{kHistory}}}});
  // The record holds the same values that restore in the version 1 case, so it is the existing
  // 0x77 that makes the lookup give nothing.
  EXPECT_FALSE(surface_history_roundtrip_handles(document, *document.entity(kSurface)).has_value());
  restore_loft_roundtrip_data(document, LoftCurveCodec{});
  EXPECT_EQ(document.entity(kSurface)->get_if<Surface>()->history_handle, 0x77u);
}

TEST(RoundtripRecords, LookupObjectEntry) {
  const CadDocument document = make_document({});
  // The history belongs to the surface, so 0x40 under 0x30 gives true and under 0x99 gives false;
  // the handle comes back either way.
  EXPECT_EQ(lookup_object_entry(document, kSurface, kHistory), std::make_pair(true, kHistory));
  EXPECT_EQ(lookup_object_entry(document, 0x99, kHistory), std::make_pair(false, kHistory));
  EXPECT_EQ(lookup_object_entry(document, kSurface, 0), std::make_pair(false, std::uint64_t{0}));
  // The record exists, but its owner is the dictionary 0x31, so it is no match under the surface.
  EXPECT_EQ(lookup_object_entry(document, kSurface, kRecord), std::make_pair(false, kRecord));
}

}  // namespace
}  // namespace kestrand
