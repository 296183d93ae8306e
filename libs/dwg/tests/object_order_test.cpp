// The OBJECTS section of the DXF the worker writes: the root dictionary first,
// then every object in ascending handle order, and SORTENTSTABLE entries
// numbered from the export's handle counter in stored sort order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kestrand/document/cad_document.h"
#include "kestrand/io/dxf/writer/document_writer.h"
#include "kestrand/io/dxf/writer/section_writer.h"

namespace vorn::dwg {
namespace {

using kestrand::CadDocument;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The (code, value) pairs of the written OBJECTS section, between its name and ENDSEC.
Pairs objects_section(const CadDocument& document) {
  kestrand::DxfWriteRequest request;
  request.document = &document;
  request.version = static_cast<std::uint8_t>(kestrand::DwgVersion::AC1024);
  auto written = kestrand::write_dxf_document(request);
  EXPECT_TRUE(written.ok());
  // EXPECT_TRUE records the failure but does not stop the function, so this return keeps the
  // failed result from being dereferenced below. Callers then compare against an empty list.
  if (!written.ok()) return {};
  const std::string& text = written->bytes;
  Pairs pairs;
  std::size_t at = text.find("  2\r\nOBJECTS\r\n");
  if (at == std::string::npos) return {};
  // Skips the matched marker: 3 characters for the padded code, 7 for the name and two line ends
  // of 2 each make 14, so parsing starts on a code line.
  at += 14;
  while (at < text.size()) {
    const std::size_t code_end = text.find("\r\n", at);
    const std::size_t value_end = text.find("\r\n", code_end + 2);
    std::string code = text.substr(at, code_end - at);
    // Group codes may be padded with leading spaces, as in "  5"; stripping them lets callers
    // compare against plain "5". Values are kept exactly as written.
    code.erase(0, code.find_first_not_of(' '));
    std::string value = text.substr(code_end + 2, value_end - code_end - 2);
    at = value_end + 2;
    if (code == "0" && value == "ENDSEC") break;
    pairs.emplace_back(std::move(code), std::move(value));
  }
  return pairs;
}

// A handle counts only when its code 5 pair directly follows the code 0 pair that opens a record.
// Code 5 pairs deeper inside a record, such as those in sort entries, are therefore not mistaken
// for records.
std::vector<std::string> record_handles(const Pairs& pairs) {
  std::vector<std::string> handles;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
    if (pairs[i].first == "0" && pairs[i + 1].first == "5") handles.push_back(pairs[i + 1].second);
  }
  return handles;
}

// An owner of 0 marks the dictionary as ownerless, which the fallback root test relies on. The
// entry values are all 0, since only the number of entries matters here.
kestrand::Dictionary dictionary(std::uint64_t handle, std::size_t entries, std::uint64_t owner = 0) {
  kestrand::Dictionary d;
  d.common.handle = handle;
  d.common.owner = owner;
  for (std::size_t i = 0; i < entries; ++i) d.entries.push_back({"E" + std::to_string(i), 0});
  return d;
}

kestrand::Scale scale(std::uint64_t handle) {
  kestrand::Scale s;
  s.common.handle = handle;
  s.name = "1:1";
  return s;
}

TEST(ObjectOrder, RootFirstThenAscendingHandles) {
  // Inserting the same objects in both directions shows that the output order does not depend on
  // insertion order.
  for (const bool reversed : {false, true}) {
    CadDocument document;
    document.header.named_objects_dictionary_handle = 0xC;
    std::vector<std::pair<std::uint64_t, kestrand::CadObject>> objects = {
        {0xC, dictionary(0xC, 1)}, {0x20, scale(0x20)}, {0x3, scale(0x3)}, {0x1F, scale(0x1F)}};
    if (reversed) std::reverse(objects.begin(), objects.end());
    for (auto& [handle, object] : objects) document.objects.insert(handle, object);
    // Handles are compared as numbers, not text: 3 comes before 1F, though as strings "1F" would
    // sort first. C leads only because it is the root; by value it would fall between 3 and 1F.
    EXPECT_EQ(record_handles(objects_section(document)), (std::vector<std::string>{"C", "3", "1F", "20"}));
  }
}

TEST(ObjectOrder, FallsBackToTheLargestOwnerlessDictionary) {
  CadDocument document;
  document.objects.insert(0x1A, dictionary(0x1A, 3));
  document.objects.insert(0xC, dictionary(0xC, 3));
  document.objects.insert(0x5, dictionary(0x5, 9, 0x1A));  // has an owner: never the fallback root
  // No root is recorded in the header here. 1A and C tie at three entries and 1A is expected to
  // win, while the nine entries of 5 do not count because it has an owner.
  EXPECT_EQ(record_handles(objects_section(document)), (std::vector<std::string>{"1A", "5", "C"}));
}

TEST(ObjectOrder, RecordedRootGoesFirstEvenWithAnOwner) {
  CadDocument document;
  document.objects.insert(0x1A, dictionary(0x1A, 3));
  document.objects.insert(0xC, dictionary(0xC, 3));
  document.objects.insert(0x5, dictionary(0x5, 1, 0x1A));
  // The recorded handle outranks both fallback criteria: this dictionary has an owner and just one
  // entry against three in the others.
  document.header.named_objects_dictionary_handle = 0x5;
  EXPECT_EQ(record_handles(objects_section(document)), (std::vector<std::string>{"5", "C", "1A"}));
}

TEST(ObjectOrder, NumbersSortEntriesFromTheExportCounter) {
  CadDocument document;
  kestrand::SortEntsTable table;
  table.common.handle = 0x2A0;
  table.common.owner = 0x29F;
  table.block_record = 0x1F;
  // The second number of each entry is its sort key: 0x40 puts E2 first, and the equal 0x90 keys
  // of E1 and E3 test that ties stay stable.
  table.entries = {{0xE1, 0x90}, {0xE2, 0x40}, {0xE3, 0x90}};
  document.objects.insert(0x2A0, table);
  const Pairs pairs = objects_section(document);
  std::vector<std::pair<std::string, std::uint64_t>> entries;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
    // Each 331 pair names the entity, and the pair right after it holds the assigned sort handle
    // in hexadecimal.
    if (pairs[i].first == "331") entries.emplace_back(pairs[i].second, std::stoull(pairs[i + 1].second, nullptr, 16));
  }
  // ASSERT ends the test on a wrong count, so the indexing below stays in range.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].first, "E1");
  EXPECT_EQ(entries[1].first, "E2");
  EXPECT_EQ(entries[2].first, "E3");
  // E2 sorts first; E1 and E3 keep their stored order; all above every handle in use.
  const std::uint64_t c = entries[1].second;
  EXPECT_EQ(entries[0].second, c + 1);
  EXPECT_EQ(entries[2].second, c + 2);
  EXPECT_GE(c, kestrand::next_free_handle(document));
}

}  // namespace
}  // namespace vorn::dwg
