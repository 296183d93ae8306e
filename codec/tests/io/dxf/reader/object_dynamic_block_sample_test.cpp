// Dynamic-block records of sample drawings: they read into typed bodies, and
// the codec's DXF writer writes each of them back as it stood in the file.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "io/dxf/reader/dxf_document_reader.h"
#include "kestrand/objects/dynamic_block_records.h"
#include "object_round_trip_support.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"
#include "io/dxf/reader/sweep_support.h"

namespace kestrand {
namespace {

// Selects the record types that typed_records collects, and with them what the comparison with the
// written file covers.
const std::set<std::string> kTypedNames = {"ACAD_EVALUATION_GRAPH"};

// The records of the typed kinds by handle, each as its normalised groups.
std::map<std::string, std::vector<std::string>> typed_records(const std::vector<std::string>& groups) {
  std::map<std::string, std::vector<std::string>> out;
  std::vector<std::string>* current = nullptr;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].rfind("0|", 0) == 0) {
      // Every group 0 ends the record before it. Unless the new record is a wanted one, `current`
      // stays null and its groups are skipped.
      current = nullptr;
      const std::string name = groups[i].substr(2);
      // The handle must be the very next group, since it becomes part of the key, as in
      // "ACAD_EVALUATION_GRAPH 5|1D".
      if (kTypedNames.count(name) != 0 && i + 1 < groups.size() && groups[i + 1].rfind("5|", 0) == 0) {
        current = &out[name + " " + groups[i + 1]];
      }
    }
    if (current != nullptr) current->push_back(groups[i]);
  }
  return out;
}

TEST(ObjectDynamicBlockSamples, RecordsReadTypedAndWriteBackAsRead) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto path = vorn::testdata::find_sample(root, "example_2018.dxf");
  const std::optional<std::string> text = sweep::file_text(path);
  ASSERT_TRUE(text);
  CadResult<CadDocument> read = sweep::read_text(*text);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& document = read.value();
  std::size_t typed = 0;
  for (const auto& [handle, object] : document.objects) {
    const auto* b = object.as<BlockEvaluationObject>();
    if (b != nullptr && b->dxf_name == "ACAD_EVALUATION_GRAPH") {
      // A record of this name without a body has to stop the test here, because the next line
      // reads through the pointer.
      ASSERT_NE(b->typed.get(), nullptr);
      const auto& body = std::get<DynamicBlockBody>(b->typed.get()->record);
      EXPECT_FALSE(std::get<EvaluationGraph>(body).nodes.empty());
      ++typed;
    }
  }
  EXPECT_EQ(typed, 1u);

  const auto input = typed_records(testing::normal_groups(*text));
  const auto written = typed_records(testing::written_groups(document, document.version));
  // Without this check an empty map would let the loop below pass with nothing compared.
  ASSERT_FALSE(input.empty());
  // The comparison goes from the file to the output: each record read must be written under the
  // same name and handle, with equal groups.
  for (const auto& [key, groups] : input) {
    const auto found = written.find(key);
    ASSERT_NE(found, written.end()) << key;
    EXPECT_EQ(found->second, groups) << key;
  }
}

}  // namespace
}  // namespace kestrand
