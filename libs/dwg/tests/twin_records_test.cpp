// Sample DWG files converted to DXF text and compared, record by record
// through their handles, with their DXF twins (the same drawings saved as DXF
// by the program that made them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/base/file.h"
#include "vorn/dwg/dwg_to_dxf.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::dwg {
namespace {

// One record of a DXF file: its type and its groups after the type, in order.
struct TwinRecord {
  std::string type;
  std::vector<std::pair<int, std::string>> groups;

  std::vector<std::string> all(int code) const {
    std::vector<std::string> out;
    for (const auto& [c, value] : groups) {
      if (c == code) out.push_back(value);
    }
    return out;
  }
  std::optional<std::string> first(int code) const {
    for (const auto& [c, value] : groups) {
      if (c == code) return value;
    }
    return std::nullopt;
  }
  std::vector<double> reals(int code) const {
    std::vector<double> out;
    for (const std::string& value : all(code)) out.push_back(std::strtod(value.c_str(), nullptr));
    return out;
  }
};

using TwinRecords = std::map<std::uint64_t, TwinRecord>;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Every record with a handle (group 5, or 105 for DIMSTYLE), by handle.
TwinRecords records_of(std::string_view text) {
  TwinRecords out;
  TwinRecord current;
  std::uint64_t handle = 0;
  const auto flush = [&] {
    if (handle != 0) out.emplace(handle, std::move(current));
    current = TwinRecord{};
    handle = 0;
  };
  std::size_t at = 0;
  const auto next_line = [&](std::string_view& line) {
    if (at >= text.size()) return false;
    const std::size_t end = text.find('\n', at);
    line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    return true;
  };
  for (std::string_view code_line, value_line; next_line(code_line) && next_line(value_line);) {
    const int code = std::atoi(std::string(trimmed(code_line)).c_str());
    const std::string value(trimmed(value_line));
    if (code == 0) {
      flush();
      current.type = value;
      continue;
    }
    if ((code == 5 || code == 105) && handle == 0 && current.groups.empty()) {
      handle = std::strtoull(value.c_str(), nullptr, 16);
    }
    current.groups.emplace_back(code, value);
  }
  flush();
  return out;
}

struct Twins {
  std::string converted_text;
  TwinRecords converted;
  TwinRecords twin;
  std::vector<std::string> notices;
};

// The sample at `name` (below the libredwg test data, without extension),
// converted, and its twin (when it has one).
Twins convert_with_twin(const std::filesystem::path& root, const std::string& name, bool has_twin = true) {
  const std::filesystem::path base = root / "libredwg/test/test-data" / name;
  Twins twins;
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(
      read_at_most(std::filesystem::path(base).replace_extension(".dwg"), std::uint64_t{64} << 20, bytes), 0)
      << name;
  auto converted = dwg_to_dxf(bytes, std::uint64_t{64} << 20, std::uint64_t{1} << 30);
  EXPECT_TRUE(converted.ok()) << name << ": " << (converted.ok() ? "" : converted.error().message);
  if (!converted.ok()) return twins;
  twins.converted_text.assign(converted->payload.begin(), converted->payload.end());
  twins.converted = records_of(twins.converted_text);
  twins.notices = converted->notices;
  if (!has_twin) return twins;
  std::vector<std::uint8_t> twin_bytes;
  EXPECT_EQ(
      read_at_most(std::filesystem::path(base).replace_extension(".dxf"), std::uint64_t{1} << 30, twin_bytes),
      0)
      << name;
  twins.twin =
      records_of(std::string_view(reinterpret_cast<const char*>(twin_bytes.data()), twin_bytes.size()));
  return twins;
}

const TwinRecord& record_at(const TwinRecords& records, std::uint64_t handle) {
  static const TwinRecord kNone;
  const auto it = records.find(handle);
  EXPECT_NE(it, records.end()) << std::hex << handle << " is missing";
  return it == records.end() ? kNone : it->second;
}

void expect_reals_near(const std::vector<double>& read, const std::vector<double>& twin, double tolerance,
                       std::string_view what) {
  ASSERT_EQ(read.size(), twin.size()) << what;
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_NEAR(read[i], twin[i], tolerance) << what << " #" << i;
}

// Every block's ENDBLK and the SEQEND after an INSERT's attributes are
// written under the handles their twins give them, with their owners.
TEST(TwinRecords, BlockEndsAndSequenceEndsKeepTheirHandles) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"2000/entities-2d", "2000/entities-3d"}) {
    SCOPED_TRACE(name);
    const Twins twins = convert_with_twin(root, name);
    std::size_t compared = 0;
    for (const auto& [handle, twin] : twins.twin) {
      if (twin.type != "ENDBLK" && twin.type != "SEQEND") continue;
      ++compared;
      const TwinRecord& read = record_at(twins.converted, handle);
      EXPECT_EQ(read.type, twin.type) << std::hex << handle;
      EXPECT_EQ(read.first(330), twin.first(330)) << std::hex << handle;
    }
    EXPECT_GT(compared, 0u);
  }
}

// R13 and R14 files store no line weights: their entities draw by layer and
// their layers with the default weight, which a DXF of those releases states
// by leaving group 370 out. Files from R2000 on keep their layers' weights.
TEST(TwinRecords, LineWeightsOfR13AndR14DrawingsAreLeftToTheirLayers) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const struct {
    const char* name;
    bool layers_have_weights;
  } cases[] = {{"example_r14", false}, {"example_r13", false}, {"r14/Leader", false}, {"example_2000", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Twins twins = convert_with_twin(root, c.name);
    std::size_t layers = 0;
    std::size_t compared = 0;
    for (const auto& [handle, record] : twins.converted) {
      const auto twin = twins.twin.find(handle);
      if (record.type == "LAYER") {
        ++layers;
        EXPECT_EQ(record.first(370).has_value(), c.layers_have_weights) << std::hex << handle;
        if (twin != twins.twin.end() && c.layers_have_weights) {
          EXPECT_EQ(record.first(370), twin->second.first(370));
        }
      } else if (twin != twins.twin.end() && twin->second.type == record.type &&
                 record.first(100) == "AcDbEntity") {
        ++compared;
        EXPECT_EQ(record.first(370), twin->second.first(370)) << record.type << " " << std::hex << handle;
      }
    }
    EXPECT_GT(layers, 0u);
    EXPECT_GT(compared, 0u);
  }
  const Twins r14 = convert_with_twin(root, "example_r14");
  EXPECT_EQ(record_at(r14.converted, 0x8B).type, "LINE");
  EXPECT_FALSE(record_at(r14.converted, 0x8B).first(370).has_value());
}

// Radius and diameter dimensions keep their definition point (10) and their
// point on the arc (15) apart, as their twins have them.
TEST(TwinRecords, RadialDimensionsKeepTheirPointsInPlace) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const Twins twins = convert_with_twin(root, "2000/TS1");
  for (const std::uint64_t handle : {0x1EAu, 0x1FCu}) {
    SCOPED_TRACE(handle);
    const TwinRecord& read = record_at(twins.converted, handle);
    const TwinRecord& twin = record_at(twins.twin, handle);
    EXPECT_EQ(read.all(100), twin.all(100));
    for (const int code : {10, 20, 15, 25})
      expect_reals_near(read.reals(code), twin.reals(code), 1e-9, "point");
  }
}

// A leader to an annotation whose last segment runs askew gets its hook
// vertex, as its twin lists it; a leader whose last segment is already
// horizontal, or that has no annotation, gets none. Leaders of AC1024 and
// later files take their annotation size from their MTEXT.
TEST(TwinRecords, LeadersGetTheirHookVertexAndAnnotationSize) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const struct {
    const char* name;
    std::uint64_t handle;
    bool hook;
    bool compare_size;
  } cases[] = {
      {"2010/Leader", 0x9DD, true, false}, {"2010/Leader", 0x72E, false, true},
      {"2013/Leader", 0x72E, false, true}, {"2018/Leader", 0x72E, false, true},
      {"2000/Leader", 0x72E, false, true}, {"2000/TS1", 0x22E, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.handle));
    const Twins twins = convert_with_twin(root, c.name);
    const TwinRecord& read = record_at(twins.converted, c.handle);
    const TwinRecord& twin = record_at(twins.twin, c.handle);
    ASSERT_EQ(read.type, "LEADER");
    expect_reals_near(read.reals(10), twin.reals(10), 1e-9, "x");
    expect_reals_near(read.reals(20), twin.reals(20), 1e-9, "y");
    EXPECT_EQ(read.first(76), twin.first(76));
    EXPECT_EQ(read.first(75), std::optional<std::string>(c.hook ? "1" : "0"));
    if (c.compare_size) {
      expect_reals_near(read.reals(40), twin.reals(40), 1e-9, "text height");
      expect_reals_near(read.reals(41), twin.reals(41), 1e-9, "text width");
    }
  }
}

// The multileader's leader linetype after its context block (the 341 that
// follows the 301 "}") is the one its twin names, ByBlock included.
std::optional<std::string> leader_linetype(const TwinRecord& record) {
  std::optional<std::string> found;
  bool after_context = false;
  for (const auto& [code, value] : record.groups) {
    if (code == 301) after_context = true;
    if (after_context && code == 341 && !found) found = value;
  }
  return found;
}

TEST(TwinRecords, MultileadersKeepTheirLeaderLinetype) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_2000", "example_2007", "example_2013", "example_2018"}) {
    SCOPED_TRACE(name);
    const Twins twins = convert_with_twin(root, name);
    const TwinRecord& read = record_at(twins.converted, 0x640);
    const TwinRecord& twin = record_at(twins.twin, 0x640);
    ASSERT_EQ(read.type, "MULTILEADER");
    ASSERT_TRUE(leader_linetype(twin).has_value());
    EXPECT_EQ(leader_linetype(read), leader_linetype(twin));
  }
}

// The groups of a record's CONTEXT_DATA block, 300 "CONTEXT_DATA{" to its
// closing 301, without the word-break flag 295 when `keep_word_break` is
// false. The twins end a leader line at its index 91 and leave out the line's
// own settings after it, so those are not taken either.
std::vector<std::pair<int, std::string>> context_block(const TwinRecord& record, bool keep_word_break) {
  std::vector<std::pair<int, std::string>> out;
  bool inside = false;
  bool in_line = false;
  bool line_settings = false;
  for (const auto& [code, value] : record.groups) {
    if (code == 300 && value == "CONTEXT_DATA{") inside = true;
    if (!inside) continue;
    if (code == 304 && value == "LEADER_LINE{") in_line = true;
    if (code == 305) in_line = line_settings = false;
    if (!line_settings && (code != 295 || keep_word_break)) out.emplace_back(code, value);
    if (in_line && code == 91) line_settings = true;
    if (code == 301) break;
  }
  return out;
}

// The multileader's whole context block matches its twin group by group, the
// leader root's 271 and the 272/273 pair from AC1024 on. The AC1024 twin also
// carries the word-break flag 295, which the writer leaves to AC1027 and
// later, so that one is compared without it. (The AC1021 twin's leader lines
// end after their 91, where the writer goes on with the line's settings.)
TEST(TwinRecords, MultileaderContextBlocksMatchTheTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const struct {
    const char* name;
    bool word_break;
  } cases[] = {
      {"example_2010", false}, {"example_2013", true}, {"example_2018", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Twins twins = convert_with_twin(root, c.name);
    const TwinRecord& read = record_at(twins.converted, 0x640);
    const TwinRecord& twin = record_at(twins.twin, 0x640);
    ASSERT_EQ(read.type, "MULTILEADER");
    const auto got = context_block(read, c.word_break);
    const auto want = context_block(twin, c.word_break);
    if (!c.word_break) {
      EXPECT_EQ(got, context_block(read, true)) << "no 295 before AC1027";
    }
    const auto codes = [](const std::vector<std::pair<int, std::string>>& groups) {
      std::string out;
      for (const auto& [code, value] : groups) out += std::to_string(code) + " ";
      return out;
    };
    ASSERT_EQ(codes(got), codes(want));
    for (std::size_t i = 0; i < got.size(); ++i) {
      char* end = nullptr;
      const double expected = std::strtod(want[i].second.c_str(), &end);
      const int code = want[i].first;
      const bool real_code = (code >= 10 && code < 60) || (code >= 110 && code < 150);
      const bool real = real_code && end != want[i].second.c_str() && *end == '\0';
      if (real) {
        EXPECT_NEAR(std::strtod(got[i].second.c_str(), nullptr), expected, 1e-9)
            << want[i].first << " #" << i;
      } else {
        EXPECT_EQ(got[i].second, want[i].second) << want[i].first << " #" << i;
      }
    }
  }
}

// Every dimension's type word (the first 70) equals its twin's: the type,
// bit 32 for its own block and bit 128 for a moved text; an arc length
// dimension is typed 5.
TEST(TwinRecords, DimensionTypeWordsMatchTheTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t compared = 0;
  for (const char* name : {"2000/TS1", "2000/entities-2d", "example_2000", "example_2018"}) {
    SCOPED_TRACE(name);
    const Twins twins = convert_with_twin(root, name);
    for (const auto& [handle, twin] : twins.twin) {
      if (twin.type != "DIMENSION" && twin.type != "ARC_DIMENSION") continue;
      const TwinRecord& read = record_at(twins.converted, handle);
      EXPECT_EQ(read.type, twin.type) << std::hex << handle;
      EXPECT_EQ(read.first(70), twin.first(70)) << std::hex << handle;
      ++compared;
    }
  }
  EXPECT_GT(compared, 20u);
}

// Extended-data texts end at a terminator stored inside their length: no
// group of the output holds a NUL byte, and the material's empty text is
// empty as in its twin.
TEST(TwinRecords, ExtendedDataTextsHoldNoTerminator) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name :
       {"2007/Constraints", "2010/Constraints", "2013/Constraints", "2007/Leader", "2013/Leader"}) {
    SCOPED_TRACE(name);
    const Twins twins = convert_with_twin(root, name);
    EXPECT_EQ(twins.converted_text.find('\0'), std::string::npos);
    const TwinRecord& read = record_at(twins.converted, 0x98);
    EXPECT_EQ(read.type, "MATERIAL");
    EXPECT_EQ(read.all(1000), record_at(twins.twin, 0x98).all(1000));
  }
}

// A section plane is written as the SECTIONOBJECT it is, with its name,
// heights, colour, transparency, vertices and settings, as its twin has them.
TEST(TwinRecords, SectionObjectsKeepTheirKindAndFields) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const Twins twins = convert_with_twin(root, "2018/LiveSection1");
  const TwinRecord& read = record_at(twins.converted, 0x228);
  const TwinRecord& twin = record_at(twins.twin, 0x228);
  EXPECT_EQ(read.type, "SECTIONOBJECT");
  EXPECT_EQ(read.type, twin.type);
  for (const int code : {8, 1, 90, 91, 70, 62, 92, 93, 360})
    EXPECT_EQ(read.all(code), twin.all(code)) << code;
  for (const int code : {10, 20, 30, 40, 41, 11, 21, 31})
    expect_reals_near(read.reals(code), twin.reals(code), 1e-9, "value");
}

// A dimension names only a block that the output holds: hidden constraint
// dimensions, which have no block of their own, name none.
TEST(TwinRecords, DimensionsNameOnlyBlocksThatAreWritten) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"2018/Dynblocks", "example_2018", "2000/TS1"}) {
    SCOPED_TRACE(name);
    const Twins twins = convert_with_twin(root, name, false);
    std::set<std::string> blocks;
    for (const auto& [handle, record] : twins.converted) {
      if (record.type == "BLOCK" && record.first(2)) blocks.insert(*record.first(2));
    }
    std::size_t named = 0;
    for (const auto& [handle, record] : twins.converted) {
      if (record.type != "DIMENSION" && record.type != "ARC_DIMENSION") continue;
      const std::optional<std::string> block = record.first(2);
      if (!block) continue;
      ++named;
      EXPECT_EQ(blocks.count(*block), 1u) << std::hex << handle << " names " << *block;
    }
    EXPECT_GT(named, 0u);
  }
  const Twins dynamic = convert_with_twin(root, "2018/Dynblocks", false);
  const TwinRecord& hidden = record_at(dynamic.converted, 0xBB62);
  EXPECT_EQ(hidden.type, "DIMENSION");
  EXPECT_FALSE(hidden.first(2).has_value());
}

// The modeler data sizes of the ACDSDATA section, by the handle (320) of
// the entity each ASM_Data record belongs to.
std::map<std::uint64_t, std::string> modeler_data_sizes(std::string_view text) {
  std::map<std::uint64_t, std::string> out;
  std::uint64_t handle = 0;
  bool asm_data = false;
  std::size_t at = 0;
  std::string_view lines[2];
  for (;;) {
    for (std::string_view& line : lines) {
      if (at >= text.size()) return out;
      const std::size_t end = std::min(text.find('\n', at), text.size());
      line = trimmed(text.substr(at, end - at));
      at = end + 1;
    }
    const int code = std::atoi(std::string(lines[0]).c_str());
    if (code == 0) {
      handle = 0;
      asm_data = false;
    } else if (code == 320) {
      handle = std::strtoull(std::string(lines[1]).c_str(), nullptr, 16);
    } else if (code == 2) {
      asm_data = lines[1] == "ASM_Data";
    } else if (code == 94 && asm_data && handle != 0) {
      out.emplace(handle, std::string(lines[1]));
    }
  }
}

// The modeler data of 3DSOLID and REGION entities of AC1027 and later files
// lies in the file's data store; it reaches the output's ACDSDATA section,
// of the size its twin holds.
TEST(TwinRecords, ModelerDataOfTheDataStoreIsKept) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_2013", "example_2018"}) {
    SCOPED_TRACE(name);
    const Twins twins = convert_with_twin(root, name);
    std::vector<std::uint8_t> twin_bytes;
    ASSERT_EQ(read_at_most(root / "libredwg/test/test-data" / (std::string(name) + ".dxf"),
                           std::uint64_t{1} << 30, twin_bytes),
              0);
    const auto twin = modeler_data_sizes(
        std::string_view(reinterpret_cast<const char*>(twin_bytes.data()), twin_bytes.size()));
    const auto read = modeler_data_sizes(twins.converted_text);
    for (const std::uint64_t handle : {0x2E1u, 0x176u, 0x37Du}) {
      ASSERT_EQ(twin.count(handle), 1u) << std::hex << handle;
      EXPECT_EQ(read.count(handle) != 0 ? read.at(handle) : "none", twin.at(handle)) << std::hex << handle;
    }
  }
}

// A spline kept by its fit points is written with the control points and
// knots of the cubic through them, as its twin has them: exactly for splines
// that pass through their points (with and without end tangents), and within
// the fit tolerance for the one its twin fits loosely (tolerance 1).
TEST(TwinRecords, FitPointSplinesGetTheirControlPointsAndKnots) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const struct {
    const char* name;
    std::uint64_t handle;
    double tolerance;
  } cases[] = {
      {"example_2000", 0x16E, 1e-6}, {"example_2018", 0x16E, 1e-6}, {"example_r14", 0x16E, 1e-6},
      {"2000/TS1", 0x225, 1e-9},     {"example_2000", 0x894, 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.handle));
    const Twins twins = convert_with_twin(root, c.name);
    const TwinRecord& read = record_at(twins.converted, c.handle);
    const TwinRecord& twin = record_at(twins.twin, c.handle);
    ASSERT_EQ(read.type, "SPLINE");
    EXPECT_EQ(read.first(8), twin.first(8));
    for (const int code : {70, 71, 72, 73, 74}) EXPECT_EQ(read.first(code), twin.first(code)) << code;
    expect_reals_near(read.reals(40), twin.reals(40), c.tolerance, "knot");
    for (const int code : {10, 20, 30}) expect_reals_near(read.reals(code), twin.reals(code), c.tolerance, "point");
    for (const int code : {11, 21, 31}) expect_reals_near(read.reals(code), twin.reals(code), 1e-9, "fit point");
  }
}

// Shape-file text styles have no name, and a drawing may hold several: each
// is written, flagged as a shape file (70 = 1) with its file, as its twin has
// it; the shape that uses one keeps its place, size and rotation.
TEST(TwinRecords, ShapeFileStylesAreWrittenWithTheirFlag) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const struct {
    const char* name;
    std::uint64_t style;
    std::uint64_t shape;
  } cases[] = {
      {"2000/entities-2d", 0x38, 0x39}, {"2000/entities-3d", 0x38, 0x39}, {"2000/Leader", 0x778, 0},
      {"2013/Leader", 0x778, 0},        {"2000/PolyLine2D", 0x1E3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Twins twins = convert_with_twin(root, c.name);
    const TwinRecord& read = record_at(twins.converted, c.style);
    const TwinRecord& twin = record_at(twins.twin, c.style);
    EXPECT_EQ(read.type, "STYLE");
    EXPECT_EQ(read.first(70), std::optional<std::string>("1"));
    for (const int code : {2, 70, 3, 4}) EXPECT_EQ(read.first(code), twin.first(code)) << code;
    if (c.shape == 0) continue;
    const TwinRecord& shape = record_at(twins.converted, c.shape);
    const TwinRecord& twin_shape = record_at(twins.twin, c.shape);
    EXPECT_EQ(shape.type, "SHAPE");
    EXPECT_EQ(shape.first(8), twin_shape.first(8));
    for (const int code : {10, 20, 30, 40, 50}) expect_reals_near(shape.reals(code), twin_shape.reals(code), 1e-9, "value");
  }
}

// The built-in materials (Global, ByLayer, ByBlock) keep, map by map, a source
// other than a file and a transform other than the identity, as their twins
// list them.
TEST(TwinRecords, BuiltInMaterialsKeepTheirMapSourcesAndTransforms) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const struct {
    const char* name;
    std::uint64_t handle;
  } cases[] = {
      {"2007/Arc", 0x98},       {"2007/Arc", 0x96},     {"2013/Constraints", 0x98},
      {"example_2000", 0x279}, {"example_2018", 0x271}, {"2004/material", 0x98},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.handle));
    const Twins twins = convert_with_twin(root, c.name);
    const TwinRecord& read = record_at(twins.converted, c.handle);
    const TwinRecord& twin = record_at(twins.twin, c.handle);
    EXPECT_EQ(read.type, "MATERIAL");
    EXPECT_EQ(read.first(1), twin.first(1));
    for (const int code : {72, 77, 171, 175, 179}) EXPECT_EQ(read.all(code), twin.all(code)) << code;
    for (const int code : {43, 47, 49, 142, 144, 147})
      expect_reals_near(read.reals(code), twin.reals(code), 1e-12, "matrix");
  }
}

// The DXF text a DWG drawing is opened through carries xrecord angles (groups
// 50 to 58) in degrees, as the twins do: the photometric light record of the
// example drawings holds 1 radian under group 53 in the DWG and
// 57.29577951308232 in the twin.
TEST(TwinRecords, XrecordAnglesAreWrittenInDegrees) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_2000", "example_2018"}) {
    SCOPED_TRACE(name);
    const Twins twins = convert_with_twin(root, name);
    const TwinRecord& read = record_at(twins.converted, 0x760);
    const TwinRecord& twin = record_at(twins.twin, 0x760);
    EXPECT_EQ(read.type, "XRECORD");
    EXPECT_EQ(twin.reals(53), std::vector<double>{57.29577951308232});
    for (int code = 50; code <= 58; ++code) expect_reals_near(read.reals(code), twin.reals(code), 1e-12, "angle");
  }
}

}  // namespace
}  // namespace vorn::dwg
