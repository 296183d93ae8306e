// Class-based objects of sample DWG files (view styles and sun), written as
// DXF: every object of these kinds that the DXF twin saved beside the drawing
// holds carries the twin's groups after its head, compared by handle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "io/dxf/writer/document_writer.h"
#include "vorn/testing/sample_drawings.h"
#include "io/dwg/sample_dwg.h"

namespace kestrand {
namespace {

struct ExtendedTwinGroup {
  int code = 0;
  std::string value;
};
// The groups after the handle of each object of a kept type, by type and handle.
using ExtendedTwinRecords = std::map<std::string, std::map<std::uint64_t, std::vector<ExtendedTwinGroup>>>;

const std::set<std::string> kExtendedTwinKinds = {"ACDBDETAILVIEWSTYLE", "ACDBSECTIONVIEWSTYLE", "SUN"};

std::string extended_twin_trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

ExtendedTwinRecords extended_twin_records(std::istream& in) {
  ExtendedTwinRecords out;
  std::string code_line;
  std::string value;
  std::string type;
  std::vector<ExtendedTwinGroup>* current = nullptr;
  bool body = false;
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const int code = std::atoi(extended_twin_trimmed(code_line).c_str());
    value = extended_twin_trimmed(value);
    if (code == 0) {
      type = kExtendedTwinKinds.count(value) != 0 ? value : std::string();
      current = nullptr;
      continue;
    }
    if (type.empty()) continue;
    if (current == nullptr && code == 5) {
      current = &out[type][std::stoull(value, nullptr, 16)];
      body = false;
      continue;
    }
    // The head (reactors, extension dictionary, owner) is left aside: the
    // twins renumber extension dictionaries. The body starts at its first marker.
    body = body || code == 100;
    if (current != nullptr && body) current->push_back({code, value});
  }
  return out;
}

// Texts agree, or numbers within a relative 1e-9.
bool extended_twin_same(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* end_a = nullptr;
  char* end_b = nullptr;
  const double x = std::strtod(a.c_str(), &end_a);
  const double y = std::strtod(b.c_str(), &end_b);
  if (a.empty() || b.empty() || *end_a != '\0' || *end_b != '\0') return false;
  return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
}

TEST(ExtendedObjectTwins, WrittenObjectsMatchTheDxfTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path base = root / "libredwg" / "test" / "test-data";
  std::set<std::string> seen;
  // The release 2000 twin leaves the colour groups out of its view styles.
  for (const char* name : {"example_2018", "example_2013", "example_2010", "example_2007", "example_2004"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path dwg = base / (std::string(name) + ".dwg");
    const std::filesystem::path dxf = base / (std::string(name) + ".dxf");
    if (!std::filesystem::exists(dwg) || !std::filesystem::exists(dxf)) {
      ADD_FAILURE() << "missing sample " << dwg;
      continue;
    }
    auto read = read_sample_dwg(dwg, true);
    ASSERT_TRUE(read.ok()) << read.error().message();
    auto output = write_dxf_document({&read.value().document, 255, false});
    ASSERT_TRUE(output.ok()) << output.error().message();
    std::istringstream ours_in(output->bytes);
    const ExtendedTwinRecords ours = extended_twin_records(ours_in);
    std::ifstream twin_in(dxf, std::ios::binary);
    const ExtendedTwinRecords twin = extended_twin_records(twin_in);
    for (const auto& [type, objects] : twin) {
      for (const auto& [handle, groups] : objects) {
        if (read.value().document.objects.find(handle) == nullptr) continue;  // not kept by the reader
        SCOPED_TRACE(type + " " + std::to_string(handle));
        const auto kind = ours.find(type);
        ASSERT_NE(kind, ours.end());
        const auto it = kind->second.find(handle);
        ASSERT_NE(it, kind->second.end());
        const std::vector<ExtendedTwinGroup>& mine = it->second;
        bool same = mine.size() == groups.size();
        for (std::size_t i = 0; same && i < groups.size(); ++i) {
          same = mine[i].code == groups[i].code && extended_twin_same(mine[i].value, groups[i].value);
        }
        if (!same) {
          std::string listing;
          for (std::size_t i = 0; i < std::max(mine.size(), groups.size()); ++i) {
            listing += i < mine.size() ? std::to_string(mine[i].code) + "|" + mine[i].value : std::string("-");
            listing += "   ";
            listing += i < groups.size() ? std::to_string(groups[i].code) + "|" + groups[i].value : std::string("-");
            listing += "\n";
          }
          ADD_FAILURE() << "written groups next to the twin's:\n" << listing;
        }
        seen.insert(type);
      }
    }
  }
  for (const std::string& type : kExtendedTwinKinds) EXPECT_TRUE(seen.count(type)) << type;
}

}  // namespace
}  // namespace kestrand
