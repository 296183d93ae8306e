// The repairs that run after the sections of a DXF read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "document/cad_document.h"
#include "io/dxf/reader/document_completion.h"
#include "io/dxf/reader/dxf_document_reader.h"
#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::dxf_text;
using reader_testing::request_for;

std::string hex_of(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

CadDocument read_strict(const std::string& text) {
  CadResult<ReadOutcome> outcome = read_dxf_sections(request_for(text, false));
  EXPECT_TRUE(outcome.ok()) << (outcome.ok() ? "" : outcome.error().message());
  return outcome.ok() ? std::move(outcome.value().document) : new_document();
}

// A drawing of one LINE with the given handle.
CadDocument read_line_with_handle(const std::string& handle) {
  return read_strict(dxf_text({{0, "SECTION"},
                               {2, "ENTITIES"},
                               {0, "LINE"},
                               {5, handle},
                               {8, "0"},
                               {10, "0"},
                               {20, "0"},
                               {11, "1"},
                               {21, "1"},
                               {0, "ENDSEC"},
                               {0, "EOF"}}));
}

TEST(ReaderCompletion, DefaultTextStyleWhoseHandleTheFileUsesIsRehandled) {
  const CadDocument fresh = new_document();
  const std::uint64_t old = fresh.text_styles.get("Standard")->handle;
  ASSERT_EQ(fresh.header.textstyle_handle, old);
  const std::string handle = hex_of(old);
  CadDocument document = read_line_with_handle(handle);
  ASSERT_EQ(document.entities.size(), 1u);
  EXPECT_EQ(document.entities[0]->common().handle, old);

  // The seed was one past the largest handle in use, the line's among them.
  std::uint64_t largest = old;
  for (const std::uint64_t key : document.objects.sorted_keys()) largest = std::max(largest, key);
  for (const auto& entry : document.layers.entries()) largest = std::max(largest, entry.second.handle);
  for (const auto& entry : document.block_records.entries()) {
    largest =
        std::max({largest, entry.second.handle, entry.second.block_entity, entry.second.end_block_entity});
  }
  const std::uint64_t fresh_handle = document.text_styles.get("Standard")->handle;
  EXPECT_EQ(fresh_handle, largest + 1);
  EXPECT_EQ(document.header.handseed, fresh_handle + 1);
  EXPECT_EQ(document.next_handle, fresh_handle + 1);
  EXPECT_EQ(document.header.textstyle_handle, fresh_handle);
  EXPECT_EQ(document.dim_styles.get("Standard")->dimtxsty, fresh_handle);
}

// An entity that takes the handle of a default record the header names: the
// record is re-handled, the header's reference follows it and the seed passes it.
TEST(ReaderCompletion, DefaultRecordsWhoseHandleTheFileUsesAreRehandled) {
  struct Case {
    const char* name;
    std::uint64_t (*record)(const CadDocument&);
    std::uint64_t (*header)(const CadDocument&);
  };
  const Case cases[] = {
      {"layer", [](const CadDocument& d) { return d.layers.get("0")->handle; },
       [](const CadDocument& d) { return d.header.clayer_handle; }},
      {"dimension style", [](const CadDocument& d) { return d.dim_styles.get("Standard")->handle; },
       [](const CadDocument& d) { return d.header.dimstyle_handle; }},
      {"linetype", [](const CadDocument& d) { return d.line_types.get("ByLayer")->handle; },
       [](const CadDocument& d) { return d.header.bylayer_linetype_handle; }},
      {"block record", [](const CadDocument& d) { return d.block_records.get("*Model_Space")->handle; },
       [](const CadDocument& d) { return d.header.model_space_block_handle; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CadDocument fresh_document = new_document();
    const std::uint64_t old = c.record(fresh_document);
    ASSERT_EQ(c.header(fresh_document), old);
    CadDocument document = read_line_with_handle(hex_of(old));
    ASSERT_EQ(document.entities.size(), 1u);
    EXPECT_EQ(document.entities[0]->common().handle, old);
    const std::uint64_t fresh = c.record(document);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(c.header(document), fresh);
    EXPECT_EQ(document.header.handseed, fresh + 1);
  }
}

TEST(ReaderCompletion, DefaultLayerWhoseHandleIsUsedOnceKeepsIt) {
  const std::uint64_t old = new_document().layers.get("0")->handle;
  CadDocument document = read_strict(dxf_text({{0, "SECTION"},
                                               {2, "TABLES"},
                                               {0, "TABLE"},
                                               {2, "LAYER"},
                                               {0, "LAYER"},
                                               {5, hex_of(old)},
                                               {2, "0"},
                                               {62, "7"},
                                               {0, "ENDTAB"},
                                               {0, "ENDSEC"},
                                               {0, "EOF"}}));
  EXPECT_EQ(document.layers.get("0")->handle, old);
  EXPECT_EQ(document.header.clayer_handle, old);
}

TEST(ReaderCompletion, DimensionStyleTakesTheTextStyleOfItsOwnName) {
  CadDocument document = read_strict(dxf_text({{0, "SECTION"},
                                               {2, "TABLES"},
                                               {0, "TABLE"},
                                               {2, "STYLE"},
                                               {0, "STYLE"},
                                               {2, "annotative"},
                                               {5, "3C1"},
                                               {0, "ENDTAB"},
                                               {0, "TABLE"},
                                               {2, "DIMSTYLE"},
                                               {0, "DIMSTYLE"},
                                               {2, "Annotative"},
                                               {105, "3C2"},
                                               {340, "7777"},
                                               {0, "ENDTAB"},
                                               {0, "ENDSEC"},
                                               {0, "EOF"}}));
  ASSERT_NE(document.dim_styles.get("Annotative"), nullptr);
  EXPECT_EQ(document.dim_styles.get("Annotative")->dimtxsty, 0x3C1u);
}

TEST(ReaderCompletion, UnusedPaperSpaceRecordsAreTakenInNameOrder) {
  const std::unordered_map<std::uint64_t, std::string> names = {
      {0x10, "*paper_space7"},  {0x11, "*paper_space-1"}, {0x12, "*paper_space"},
      {0x13, "*paper_space+3"}, {0x14, "*paper_space"},   {0x15, "*paper_space99999999999999999999"},
      {0x16, "*paper_space+"},  {0x17, "*paper_spacex"},  {0x18, "*model_space"},
      {0x19, "*paper_space0"},  {0x1A, "*paper_space7"}};
  const std::unordered_set<std::uint64_t> bound = {0x14};
  using Candidate = std::tuple<bool, std::uint64_t, std::uint64_t>;
  EXPECT_EQ(collect_unused_paper_space_records(names, bound),
            (std::vector<Candidate>{
                {false, 0, 0x12}, {true, 0, 0x19}, {true, 3, 0x13}, {true, 7, 0x10}, {true, 7, 0x1A}}));
}

}  // namespace
}  // namespace kestrand
