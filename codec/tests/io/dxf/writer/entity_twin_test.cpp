// Points, curves, planar primitives, dimensions and leaders of sample DWG
// files, written as DXF: each record's own groups (from its first subclass
// marker after AcDbEntity to its extended data) carry the values of the
// record of the same handle in the DXF twin saved beside the drawing, code by
// code. The twins order some groups otherwise and leave out groups at their
// default values that our writer always writes, so the written record may
// hold further groups; every value of the twin must be there.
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

struct EntityTwinGroup {
  int code = 0;
  std::string value;
};
struct EntityTwinRecord {
  std::string kind;
  std::vector<EntityTwinGroup> groups;
};
using EntityTwinRecords = std::map<std::string, EntityTwinRecord>;

const std::set<std::string> kTwinKinds = {"POINT", "LINE",  "CIRCLE", "ARC",   "ELLIPSE",   "XLINE",  "RAY",
                                          "SOLID", "TRACE", "3DFACE", "SHAPE", "DIMENSION", "LEADER", "HELIX"};

std::string entity_twin_trim(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

// The records of the kinds above in text DXF, by handle: the groups from the
// first subclass marker after AcDbEntity up to the extended data.
EntityTwinRecords entity_twin_records(std::istream& in) {
  EntityTwinRecords out;
  std::string code_line;
  std::string value;
  EntityTwinRecord* current = nullptr;
  std::string kind;
  bool past_common = false;
  bool done = false;
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const int code = std::atoi(entity_twin_trim(code_line).c_str());
    value = entity_twin_trim(value);
    if (code == 0) {
      kind = kTwinKinds.count(value) != 0 ? value : std::string();
      current = nullptr;
      past_common = false;
      done = false;
      continue;
    }
    if (kind.empty() || done) continue;
    if (current == nullptr) {
      if (code == 5) {
        current = &out[value];
        current->kind = kind;
      }
      continue;
    }
    if (code == 100 && value == "AcDbEntity") {
      past_common = true;
      continue;
    }
    if (!past_common) continue;
    if (current->groups.empty() && code != 100) continue;  // the rest of the common groups
    if (code >= 1000) {
      done = true;
      continue;
    }
    current->groups.push_back({code, value});
  }
  return out;
}

bool entity_twin_same(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* end_a = nullptr;
  char* end_b = nullptr;
  const double x = std::strtod(a.c_str(), &end_a);
  const double y = std::strtod(b.c_str(), &end_b);
  if (a.empty() || b.empty() || *end_a != '\0' || *end_b != '\0') return false;
  return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
}

using EntityTwinValues = std::map<int, std::vector<std::string>>;

EntityTwinValues entity_twin_values(const std::vector<EntityTwinGroup>& groups) {
  EntityTwinValues out;
  for (const EntityTwinGroup& g : groups) out[g.code].push_back(g.value);
  return out;
}

bool entity_twin_default_normal(const EntityTwinValues& twin, int code) {
  const auto it = twin.find(code);
  if (it == twin.end() || it->second.size() != 1) return false;
  return entity_twin_same(it->second[0], code == 230 ? "1.0" : "0.0");
}

// The differences between a record of the twin and ours that are not faults:
// the anonymous dimension blocks are numbered anew on output; the twins of
// later releases carry dimension version and arrow-flip groups (280, 73 to
// 75) that our dimension records do not write; a SHAPE's name comes from its
// shape file (the DWG record keeps the number only); a LEADER of AC1024 and
// later has no annotation box size in its DWG record, which the twins take
// from the annotation; and the twins write the default normal that our
// writer leaves out.
bool entity_twin_code_exempt(const std::string& kind, int code, const EntityTwinValues& twin,
                             const EntityTwinValues& ours, bool box_size_stored) {
  if (kind == "DIMENSION" && (code == 280 || code == 73 || code == 74 || code == 75)) return true;
  if (kind == "LEADER" && !box_size_stored && (code == 40 || code == 41)) return true;
  if (kind == "DIMENSION" && code == 2) {
    const auto mine = ours.find(2);
    return mine != ours.end() && mine->second.size() == 1 && mine->second[0].starts_with("*D") &&
           twin.at(2).size() == 1 && twin.at(2)[0].starts_with("*D");
  }
  if (kind == "SHAPE" && code == 2) {
    const auto mine = ours.find(2);
    return mine != ours.end() && mine->second.size() == 1 && mine->second[0].empty();
  }
  if (code == 210 || code == 220 || code == 230) {
    return ours.count(code) == 0 && entity_twin_default_normal(twin, 210) && entity_twin_default_normal(twin, 220) &&
           entity_twin_default_normal(twin, 230);
  }
  return false;
}

TEST(EntityWriterTwins, PrimitiveDimensionAndLeaderRecordsMatchTheTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path base = root / "libredwg" / "test" / "test-data";
  std::map<std::string, std::size_t> compared;
  for (const char* name : {"2000/entities-2d", "2000/entities-3d", "2000/Leader", "2004/Leader", "2010/Leader",
                           "2018/Leader", "example_2000", "example_2004", "example_2010", "example_2018"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path dwg = base / (std::string(name) + ".dwg");
    const std::filesystem::path dxf = base / (std::string(name) + ".dxf");
    if (!std::filesystem::exists(dwg) || !std::filesystem::exists(dxf)) {
      ADD_FAILURE() << "missing sample " << dwg;
      continue;
    }
    auto read = read_sample_dwg(dwg, true);
    ASSERT_TRUE(read.ok()) << read.error().message();
    const bool box_size_stored = static_cast<std::uint8_t>(read.value().document.version) <
                                 static_cast<std::uint8_t>(DwgVersion::AC1024);
    auto written = write_dxf_document({&read.value().document, 255, false});
    ASSERT_TRUE(written.ok()) << written.error().message();
    std::istringstream ours_in(written->bytes);
    const EntityTwinRecords ours = entity_twin_records(ours_in);
    std::ifstream twin_in(dxf, std::ios::binary);
    const EntityTwinRecords twin = entity_twin_records(twin_in);
    for (const auto& [handle, record] : twin) {
      SCOPED_TRACE(record.kind + " " + handle);
      const auto it = ours.find(handle);
      if (it == ours.end()) {
        ADD_FAILURE() << "not written";
        continue;
      }
      const EntityTwinValues mine = entity_twin_values(it->second.groups);
      const EntityTwinValues theirs = entity_twin_values(record.groups);
      for (const auto& [code, values] : theirs) {
        if (entity_twin_code_exempt(record.kind, code, theirs, mine, box_size_stored)) continue;
        const auto found = mine.find(code);
        const std::vector<std::string> none;
        const std::vector<std::string>& written = found != mine.end() ? found->second : none;
        bool same = written.size() == values.size();
        for (std::size_t k = 0; same && k < values.size(); ++k) same = entity_twin_same(written[k], values[k]);
        if (!same) {
          std::string twin_text;
          std::string written_text;
          for (const std::string& v : values) twin_text += " " + v;
          for (const std::string& v : written) written_text += " " + v;
          ADD_FAILURE() << "group " << code << ": twin" << twin_text << ", written" << written_text;
        }
      }
      ++compared[record.kind];
    }
  }
  for (const char* kind : {"POINT", "LINE", "CIRCLE", "ARC", "DIMENSION", "LEADER", "3DFACE"}) {
    EXPECT_NE(compared.count(kind), 0u) << kind << " never compared";
  }
}

}  // namespace
}  // namespace kestrand
