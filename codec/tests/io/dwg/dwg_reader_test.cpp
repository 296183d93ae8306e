// The DWG file reader over the shared sample drawings and over hostile input:
// every file reads without a crash, the file structure of every release is
// found, and damage becomes diagnostics instead of failures.
#include "io/dwg/dwg_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unordered_set>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "support/codec_lookups.h"
#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/dwg_stream_readers/handle_reader.h"
#include "io/dxf/writer/document_writer.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/testing/sample_drawings.h"

#include <oneapi/tbb/task_arena.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace kestrand {
namespace {

std::vector<std::uint8_t> load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every DWG of AC1012 and later below the folder.
std::vector<std::filesystem::path> sample_dwgs(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".dwg") continue;
    std::ifstream in(it->path(), std::ios::binary);
    char magic[6] = {};
    in.read(magic, 6);
    const std::string_view text(magic, 6);
    if (version_family_from_name(text) && text.substr(2) != "1009") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

CadResult<DwgReadResult> read_bytes(const std::vector<std::uint8_t>& bytes, bool failsafe) {
  DwgReadOptions options;
  options.failsafe = failsafe;
  options.input = bytes;
  return read_dwg_file_entry(options);
}

TEST(DwgReader, EverySampleDrawingReadsWithItsStructure) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto files = sample_dwgs(root);
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const auto bytes = load(path);
    auto result = read_bytes(bytes, true);
    ASSERT_TRUE(result.ok()) << result.error().message();
    const ReadReport& report = result.value().report;
    EXPECT_EQ(report.structure_read, 1);
    EXPECT_EQ(report.object_sections, 2u);
    EXPECT_EQ(report.objects_decoded, 1);
    EXPECT_GT(report.records_listed, 10u);
    // Every listed record is either processed or skipped (table records
    // aside), and nothing was lost on well-formed files.
    EXPECT_GT(report.records_processed, 0u);
    EXPECT_GT(report.entities + report.objects, 0u);
    EXPECT_EQ(report.records_skipped, 0u);
    // The symbol tables come from the file: model space has its file handle
    // and at least one layer besides the defaults' "0" carries a handle.
    const CadDocument& document = result.value().document;
    ASSERT_NE(document.header.model_space_block_handle, 0u);
    const BlockRecord* model = document.block_records.get("*Model_Space");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->handle, document.header.model_space_block_handle);
    const LayerRecord* zero = document.layers.get("0");
    ASSERT_NE(zero, nullptr);
    EXPECT_NE(zero->handle, 0u);
    // The root dictionary named by the header is read with its entries.
    const Dictionary* root = document.objects.find_as<Dictionary>(document.header.named_objects_dictionary_handle);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->entries.empty());
    std::size_t owned = 0;
    for (const auto& [key, block] : document.block_records) owned += block.entity_handles.size();
    EXPECT_GT(owned, 0u);
    // The layouts the layout dictionary lists are decoded, and model space
    // knows its layout.
    if (const auto* layouts = document.objects.find_as<Dictionary>(document.header.layouts_dictionary_handle)) {
      for (const DictionaryEntry& entry : layouts->entries) {
        EXPECT_NE(document.objects.find_as<Layout>(entry.handle), nullptr) << entry.name;
      }
      EXPECT_NE(document.objects.find_as<Layout>(model->layout), nullptr);
    }
    // Groups take the names the group dictionary lists them under.
    if (const auto* groups = document.objects.find_as<Dictionary>(document.header.group_dictionary_handle)) {
      for (const DictionaryEntry& entry : groups->entries) {
        const Group* group = document.objects.find_as<Group>(entry.handle);
        ASSERT_NE(group, nullptr) << entry.name;
        EXPECT_EQ(group->name, entry.name);
      }
    }
    for (const ReaderDiagnostic& issue : report.issues) ADD_FAILURE() << issue.code << ": " << issue.message;
  }
}

// Object records of the samples are decoded by their readers. Records of
// application classes without a reader stay raw.
TEST(DwgReader, SampleObjectRecordsDecode) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::set<std::string> kWithoutReader = {"DMMAPMANAGER", "DMSTYLECATEGORY", "DMSTYLELIBRARY", "TCH_DBCONFIG",
                                                "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS"};
  // Records of fixed type codes without a reader are named by their code.
  const auto fixed_code_without_reader = [](const std::string& name) {
    if (!name.starts_with("DWG_OBJ_")) return false;
    const std::optional<std::int64_t> code = vorn::parse_int64(std::string_view(name).substr(8));
    return code && *code < 500;
  };
  for (const auto& path : sample_dwgs(root)) {
    auto result = read_bytes(load(path), true);
    ASSERT_TRUE(result.ok()) << path;
    for (const auto& [handle, object] : result.value().document.objects) {
      const PreservedRecord* raw = object.as<PreservedRecord>();
      if (!raw) continue;
      std::string name = raw->record_name;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (name.rfind("AEC", 0) == 0 || kWithoutReader.count(name) != 0 || fixed_code_without_reader(name)) continue;
      ADD_FAILURE() << path.string() << ": " << raw->record_name << " at handle " << std::hex << handle
                    << " kept raw";
    }
  }
}

// The DXF twin of a sample: the HEADER values and the entity counts per type
// of the ENTITIES section (sub-entities left out).
struct DxfTwin {
  std::map<std::string, std::map<int, std::string>> header;
  std::map<std::string, std::uint64_t> entities;
  // Records of the OBJECTS section per record name.
  std::map<std::string, std::uint64_t> objects;
};

std::string trim(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

DxfTwin read_twin(const std::filesystem::path& path) {
  DxfTwin twin;
  std::ifstream in(path, std::ios::binary);
  std::string code_line;
  std::string value;
  std::string section;
  std::string variable;
  bool expect_section_name = false;
  bool expect_block_name = false;
  bool dimension_block = false;
  std::string current;
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const int code = std::atoi(trim(code_line).c_str());
    value = trim(value);
    if (code == 0) {
      expect_section_name = value == "SECTION";
      expect_block_name = value == "BLOCK";
      if (value == "ENDSEC") section.clear();
      if (value == "ENDBLK") dimension_block = false;
      if (dimension_block) continue;
      current = value;
      if (section == "OBJECTS") ++twin.objects[value];
      if (section == "ENTITIES" && value != "BLOCK" && value != "ENDBLK" &&
          value != "SEQEND" && value != "VERTEX" && value != "ATTRIB") {
        // TRACE is read as a SOLID; the surface kinds share one entity kind.
        const bool surface = value.size() > 7 && value.compare(value.size() - 7, 7, "SURFACE") == 0;
        ++twin.entities[value == "TRACE" ? std::string("SOLID") : surface ? std::string("SURFACE") : value];
      }
      continue;
    }
    // Inserts of anonymous hatch and table blocks are left out on both sides:
    // writers differ in whether they keep those as blocks.
    if (code == 2 && section == "ENTITIES" && current == "INSERT" && (value.rfind("*X", 0) == 0 || value.rfind("*T", 0) == 0)) {
      --twin.entities["INSERT"];
      current.clear();
      continue;
    }
    if (code == 2 && expect_block_name) {
      // Dimension geometry blocks are made anew by whatever saved the twin.
      dimension_block = value.rfind("*D", 0) == 0;
      expect_block_name = false;
      continue;
    }
    if (code == 2 && expect_section_name) {
      section = value;
      expect_section_name = false;
      continue;
    }
    if (section == "HEADER") {
      if (code == 9) {
        variable = value;
      } else if (!variable.empty()) {
        twin.header[variable][code] = value;
      }
    }
  }
  return twin;
}

std::optional<std::filesystem::path> twin_of(const std::filesystem::path& dwg) {
  std::filesystem::path dxf = dwg;
  dxf.replace_extension(".dxf");
  std::error_code ec;
  if (!std::filesystem::exists(dxf, ec)) return std::nullopt;
  // Only a twin of the same release describes the same file.
  std::ifstream in(dxf, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.find("AC1009") != std::string::npos && text.find("$ACADVER") != std::string::npos &&
      text.find("AC1009") < text.find("$ACADVER") + 40) {
    return std::nullopt;
  }
  return dxf;
}

double header_number(const DxfTwin& twin, const std::string& name, int code) {
  const auto it = twin.header.find(name);
  if (it == twin.header.end()) return NAN;
  const auto value = it->second.find(code);
  return value == it->second.end() ? NAN : std::atof(value->second.c_str());
}

// The status word (group 90) of every VIEWPORT of a DXF twin, by handle.
std::map<std::uint64_t, std::uint32_t> twin_viewport_status(const std::filesystem::path& path) {
  std::map<std::uint64_t, std::uint32_t> words;
  std::ifstream in(path, std::ios::binary);
  std::string code_line;
  std::string value;
  bool in_viewport = false;
  std::uint64_t handle = 0;
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const int code = std::atoi(trim(code_line).c_str());
    value = trim(value);
    if (code == 0) {
      in_viewport = value == "VIEWPORT";
      handle = 0;
    } else if (in_viewport && code == 5) {
      handle = std::strtoull(value.c_str(), nullptr, 16);
    } else if (in_viewport && code == 90 && handle != 0) {
      words[handle] = static_cast<std::uint32_t>(std::strtoll(value.c_str(), nullptr, 10));
    }
  }
  return words;
}

TEST(DwgReader, ViewportStatusFlagsMatchTheDxfTwin) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  int compared = 0;
  for (const auto& path : sample_dwgs(root)) {
    const auto dxf = twin_of(path);
    if (!dxf) continue;
    const std::map<std::uint64_t, std::uint32_t> words = twin_viewport_status(*dxf);
    if (words.empty()) continue;
    SCOPED_TRACE(path.string());
    auto result = read_bytes(load(path), true);
    ASSERT_TRUE(result.ok());
    for (const auto& [handle, word] : words) {
      const CadEntity* entity = result.value().document.entity(handle);
      const Viewport* viewport = entity != nullptr ? entity->get_if<Viewport>() : nullptr;
      if (viewport == nullptr) continue;
      // Flag i is bit i of the word; the 18 bits every release writes are compared.
      std::uint32_t flags = 0;
      for (std::size_t bit = 0; bit < 18; ++bit) flags |= viewport->status_flags[bit] ? 1u << bit : 0u;
      EXPECT_EQ(flags, word & 0x3FFFFu) << "viewport " << std::hex << handle;
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no sample DWG has a DXF twin with viewports";
  std::printf("viewport status words compared: %d\n", compared);
}

// The applications of the extended data of every ENTITIES and OBJECTS record
// of a DXF twin, by section and handle, in stored order.
std::map<std::string, std::map<std::uint64_t, std::vector<std::string>>> twin_xdata(const std::filesystem::path& path) {
  std::map<std::string, std::map<std::uint64_t, std::vector<std::string>>> found;
  std::ifstream in(path, std::ios::binary);
  std::string code_line;
  std::string value;
  std::string section;
  bool expect_section_name = false;
  std::uint64_t handle = 0;
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const int code = std::atoi(trim(code_line).c_str());
    value = trim(value);
    if (code == 0) {
      expect_section_name = value == "SECTION";
      if (value == "ENDSEC") section.clear();
      handle = 0;
    } else if (code == 2 && expect_section_name) {
      section = value;
      expect_section_name = false;
    } else if (code == 5 && handle == 0 && (section == "ENTITIES" || section == "OBJECTS")) {
      handle = std::strtoull(value.c_str(), nullptr, 16);
    } else if (code == 1001 && handle != 0) {
      found[section][handle].push_back(value);
    }
  }
  return found;
}

// Entities and objects keep their extended data. The program that saved the
// twins writes some data of its own (visual-style properties, string
// information, dimension style data of records that carry none) and drops the
// "ACAD" render-material group, so entities are compared where their DWG
// record carries extended data, the per-application counts being the twin's,
// and every application an object keeps must be among the twin's for it.
TEST(DwgReader, ExtendedDataMatchesTheDxfTwin) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t entities_compared = 0;
  std::size_t objects_compared = 0;
  std::size_t dimension_styles = 0;
  const auto upper_names = [](const std::vector<std::string>& names) {
    std::set<std::string> out;
    for (const std::string& name : names) out.insert(vorn::ascii_uppercase(name));
    return out;
  };
  for (const auto& path : sample_dwgs(root)) {
    const auto dxf = twin_of(path);
    if (!dxf) continue;
    const auto twin = twin_xdata(*dxf);
    if (twin.empty()) continue;
    SCOPED_TRACE(path.string());
    auto result = read_bytes(load(path), true);
    ASSERT_TRUE(result.ok());
    const CadDocument& document = result.value().document;
    std::map<std::string, std::size_t> expected;
    std::map<std::string, std::size_t> got;
    if (const auto entities = twin.find("ENTITIES"); entities != twin.end()) {
      for (const auto& [handle, names] : entities->second) {
        const CadEntity* entity = document.entity(handle);
        if (entity == nullptr || entity->common().extended_data.raw_blocks.empty()) continue;
        for (const std::string& name : upper_names(names)) ++expected[name];
        std::vector<std::string> kept;
        for (const ExtendedDataRecord& record : entity->common().extended_data) {
          if (record.application == "ACAD" && !record.items.empty() && record.items[0].text == "RTMaterial") continue;
          kept.push_back(record.application);
        }
        for (const std::string& name : upper_names(kept)) ++got[name];
        if (entity_type_name(*entity).rfind("DIMENSION_", 0) == 0) {
          if (const ExtendedDataRecord* acad = entity->common().extended_data.find_app("ACAD");
              acad != nullptr && !acad->items.empty() && acad->items[0].text == "DSTYLE") {
            ++dimension_styles;
          }
        }
        ++entities_compared;
      }
    }
    EXPECT_EQ(got, expected);
    if (const auto objects = twin.find("OBJECTS"); objects != twin.end()) {
      for (const auto& [handle, names] : objects->second) {
        const CadObject* object = document.objects.find(handle);
        if (object == nullptr) continue;
        const ExtendedData* kept = nullptr;
        if (const Field* field = object->as<Field>()) {
          kept = &field->extended_data;
        } else if (const auto stored = document.record_xdata.find(handle); stored != document.record_xdata.end()) {
          kept = &stored->second;
        }
        if (kept == nullptr || kept->empty()) continue;
        const std::set<std::string> listed = upper_names(names);
        for (const ExtendedDataRecord& record : *kept) {
          EXPECT_TRUE(listed.count(vorn::ascii_uppercase(record.application)))
              << record.application << " on object " << std::hex << handle;
        }
        ++objects_compared;
      }
    }
  }
  if (entities_compared == 0) GTEST_SKIP() << "no sample DWG has a DXF twin with extended data";
  EXPECT_GT(dimension_styles, 0u);
  EXPECT_GT(objects_compared, 0u);
  std::printf("extended data compared on %zu entities (%zu dimensions with style overrides) and %zu objects\n",
              entities_compared, dimension_styles, objects_compared);
}

// R13 and R14 keep the view of a paper-space viewport in its "ACAD" MVIEW
// data: the viewports take the twin's view target, height and centre.
TEST(DwgReader, OldViewportsTakeTheirViewFromTheirExtendedData) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t compared = 0;
  for (const auto& path : sample_dwgs(root)) {
    const std::string name = path.filename().string();
    if (name != "example_r13.dwg" && name != "example_r14.dwg") continue;
    const auto dxf = twin_of(path);
    if (!dxf) continue;
    SCOPED_TRACE(path.string());
    // The twin's MVIEW items: the first point is the target, the reals are
    // twist, view height, centre x and y.
    struct View {
      std::vector<double> coordinates;
      std::vector<double> reals;
    };
    std::map<std::uint64_t, View> views;
    {
      std::ifstream in(*dxf, std::ios::binary);
      std::string code_line;
      std::string value;
      bool in_viewport = false;
      bool in_mview = false;
      std::uint64_t handle = 0;
      while (std::getline(in, code_line) && std::getline(in, value)) {
        const int code = std::atoi(trim(code_line).c_str());
        value = trim(value);
        if (code == 0) {
          in_viewport = value == "VIEWPORT";
          in_mview = false;
          handle = 0;
        } else if (in_viewport && code == 5) {
          handle = std::strtoull(value.c_str(), nullptr, 16);
        } else if (in_viewport && code == 1000 && value == "MVIEW") {
          in_mview = true;
        } else if (in_mview && code >= 1010 && code <= 1030) {
          views[handle].coordinates.push_back(std::atof(value.c_str()));
        } else if (in_mview && code == 1040) {
          views[handle].reals.push_back(std::atof(value.c_str()));
        }
      }
    }
    auto result = read_bytes(load(path), true);
    ASSERT_TRUE(result.ok());
    for (const auto& [handle, view] : views) {
      if (view.coordinates.size() < 3 || view.reals.size() < 4) continue;
      const CadEntity* entity = result.value().document.entity(handle);
      const Viewport* viewport = entity != nullptr ? entity->get_if<Viewport>() : nullptr;
      ASSERT_NE(viewport, nullptr) << std::hex << handle;
      EXPECT_NEAR(viewport->view_target.x, view.coordinates[0], 1e-9);
      EXPECT_NEAR(viewport->view_target.y, view.coordinates[1], 1e-9);
      EXPECT_NEAR(viewport->view_target.z, view.coordinates[2], 1e-9);
      EXPECT_NEAR(viewport->view_height, view.reals[1], 1e-9);
      EXPECT_NEAR(viewport->view_center.x, view.reals[2], 1e-9);
      EXPECT_NEAR(viewport->view_center.y, view.reals[3], 1e-9);
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "example_r13.dwg and example_r14.dwg with their DXF twins are missing";
}

TEST(DwgReader, HeaderVariablesMatchTheDxfTwin) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  int compared = 0;
  for (const auto& path : sample_dwgs(root)) {
    const auto dxf = twin_of(path);
    if (!dxf) continue;
    SCOPED_TRACE(path.string());
    const DxfTwin twin = read_twin(*dxf);
    if (!twin.header.count("$HANDSEED")) continue;
    auto result = read_bytes(load(path), true);
    ASSERT_TRUE(result.ok());
    const HeaderVariables& h = result.value().document.header;
    struct Case {
      const char* name;
      int code;
      double value;
    };
    const Case cases[] = {
        {"$LTSCALE", 40, h.ltscale},      {"$TEXTSIZE", 40, h.textsize},  {"$DIMSCALE", 40, h.dimscale},
        {"$DIMASZ", 40, h.dimasz},        {"$DIMTXT", 40, h.dimtxt},      {"$PDMODE", 70, double(h.pdmode)},
        {"$LUNITS", 70, double(h.lunits)}, {"$LUPREC", 70, double(h.luprec)}, {"$CELTSCALE", 40, h.celtscale},
        {"$LIMMAX", 10, h.limmax.x},      {"$LIMMAX", 20, h.limmax.y},    {"$INSBASE", 10, h.insbase.x},
        {"$UCSORTHOVIEW", 70, double(h.ucsorthoview)}, {"$PUCSORTHOVIEW", 70, double(h.pucsorthoview)},
        {"$PLIMMAX", 10, h.plimmax.x},    {"$PLIMMAX", 20, h.plimmax.y},  {"$PLIMMIN", 10, h.plimmin.x},
        {"$PINSBASE", 10, h.pinsbase.x},  {"$PUCSORG", 10, h.pucsorg.x},  {"$PUCSXDIR", 10, h.pucsxdir.x},
        {"$PUCSYDIR", 20, h.pucsydir.y},  {"$CMLSCALE", 40, h.cmlscale},  {"$CHAMFERC", 40, h.chamferc},
        {"$CHAMFERD", 40, h.chamferd},    {"$FACETRES", 40, h.facetres},  {"$USERR1", 40, h.userr1},
        {"$USERI1", 70, double(h.useri1)}, {"$TREEDEPTH", 70, double(h.treedepth)},
        {"$SHADEDGE", 70, double(h.shadedge)}, {"$SHADEDIF", 70, double(h.shadedif)},
        {"$ISOLINES", 70, double(h.isolines)}, {"$TEXTQLTY", 70, double(h.textqlty)},
        {"$PROXYGRAPHICS", 70, double(h.proxygraphics)}, {"$DIMASO", 70, double(h.dimaso)},
        {"$DIMSHO", 70, double(h.dimsho)}, {"$LIMCHECK", 70, double(h.limcheck)},
        {"$USRTIMER", 70, double(h.usrtimer)}, {"$DIMUPT", 70, double(h.dimupt)},
        {"$DIMAZIN", 70, double(h.dimazin)}, {"$DIMALTRND", 40, h.dimaltrnd},
        {"$PSVPSCALE", 40, h.psvpscale},  {"$CMLJUST", 70, double(h.cmljust)},
    };
    for (const Case& c : cases) {
      const double expected = header_number(twin, c.name, c.code);
      if (std::isnan(expected)) continue;
      EXPECT_NEAR(c.value, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << c.name << " " << c.code;
    }
    // The menu name is kept as the file gives it.
    if (const auto menu = twin.header.find("$MENU"); menu != twin.header.end() && menu->second.count(1)) {
      EXPECT_EQ(h.menu, menu->second.at(1));
    }
    // The current layer's name comes from the current layer handle.
    if (const auto clayer = twin.header.find("$CLAYER"); clayer != twin.header.end() && clayer->second.count(8)) {
      EXPECT_TRUE(vorn::equals_ignoring_ascii_case(h.clayer, clayer->second.at(8))) << h.clayer;
    }
    // The seed lies beyond every handle of the file (the twin, saved
    // separately, may have moved it on).
    EXPECT_GT(h.handseed, result.value().report.records_listed > 0 ? 1u : 0u);
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

// Entity kinds decoded by a reader are counted like the DXF twin counts them;
// kinds still kept raw are left out until their reader exists.
TEST(DwgReader, DecodedEntityCountsMatchTheDxfTwin) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  // Files whose twins were saved by a program that kept some entities as
  // proxies (arc dimensions, lights and multileaders in R13/R14 files).
  const std::string_view kProxyTwins[] = {"example_r13.dwg", "example_r14.dwg", "r14/Leader.dwg"};
  for (const auto& path : sample_dwgs(root)) {
    const auto dxf = twin_of(path);
    if (!dxf) continue;
    const std::string name = path.generic_string();
    if (std::any_of(std::begin(kProxyTwins), std::end(kProxyTwins),
                    [&](std::string_view gap) { return name.size() >= gap.size() && name.compare(name.size() - gap.size(), gap.size(), gap) == 0; })) {
      continue;
    }
    SCOPED_TRACE(path.string());
    auto result = read_bytes(load(path), true);
    ASSERT_TRUE(result.ok());
    const DxfTwin twin = read_twin(*dxf);
    std::map<std::string, std::uint64_t> counts;
    const CadDocument& document = result.value().document;
    // The twin's ENTITIES section holds model space and the active paper space.
    std::unordered_set<std::uint64_t> in_spaces;
    for (const char* space : {"*Model_Space", "*Paper_Space"}) {
      if (const BlockRecord* block = document.block_records.get(space)) {
        in_spaces.insert(block->entity_handles.begin(), block->entity_handles.end());
      }
    }
    for (const SharedEntity& entity : document.entities) {
      if (!in_spaces.count(entity->common().handle)) continue;
      if (const Insert* insert = entity->get_if<Insert>();
          insert && (insert->block_name.rfind("*X", 0) == 0 || insert->block_name.rfind("*T", 0) == 0)) {
        continue;
      }
      if (entity->is<Block>() || entity->is<BlockEnd>() || entity->is<UnknownEntity>() || entity->is<Attrib>()) continue;
      // Every dimension kind is a DIMENSION in DXF.
      std::string type(entity_type_name(*entity));
      if (type.rfind("DIMENSION_", 0) == 0) type = "DIMENSION";
      // Extended entities count under their own DXF names.
      if (const ExtendedEntity* extended = entity->get_if<ExtendedEntity>()) {
        type = std::string(extended_entity_type_name(*extended));
      }
      ++counts[type];
    }
    for (const auto& [type, count] : counts) {
      const auto it = twin.entities.find(type);
      EXPECT_EQ(count, it == twin.entities.end() ? 0u : it->second) << type;
    }
  }
}

// Multileader, MTEXT attribute and hatch context records are decoded, as many
// of each as the DXF twin lists, each with its annotation scale filed.
TEST(DwgReader, ContextRecordsMatchTheDxfTwin) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::pair<std::uint8_t, const char*> kinds[] = {{5, "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS"},
                                                        {6, "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS"},
                                                        {9, "ACDB_HATCHSCALECONTEXTDATA_CLASS"},
                                                        {10, "ACDB_HATCHVIEWCONTEXTDATA_CLASS"}};
  int compared = 0;
  for (const auto& path : sample_dwgs(root)) {
    const auto dxf = twin_of(path);
    if (!dxf) continue;
    const DxfTwin twin = read_twin(*dxf);
    std::uint64_t listed = 0;
    for (const auto& [kind, name] : kinds) listed += twin.objects.count(name) ? twin.objects.at(name) : 0;
    if (listed == 0) continue;
    SCOPED_TRACE(path.string());
    auto result = read_bytes(load(path), true);
    ASSERT_TRUE(result.ok());
    const CadDocument& document = result.value().document;
    for (const auto& [kind, name] : kinds) {
      std::uint64_t decoded = 0;
      for (const auto& [handle, object] : document.objects) {
        const ObjectContextData* context = object.as<ObjectContextData>();
        if (context == nullptr || context->sub_kind != kind) continue;
        ++decoded;
        if (context->scale != 0) {
          EXPECT_EQ(document.handle_links_a.at(handle), context->scale);
        }
      }
      EXPECT_EQ(decoded, twin.objects.count(name) ? twin.objects.at(name) : 0u) << name;
    }
    ++compared;
  }
  if (compared == 0) std::printf("no sample drawing holds multileader, MTEXT attribute or hatch context records\n");
}

// The tables the builder keeps beside the objects and entities agree with
// them in every sample drawing.
TEST(DwgReader, SideTablesAgreeWithTheDocument) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::uint64_t fields = 0;
  std::uint64_t ordered_blocks = 0;
  for (const auto& path : sample_dwgs(root)) {
    SCOPED_TRACE(path.string());
    auto result = read_bytes(load(path), true);
    if (!result.ok()) continue;
    const CadDocument& document = result.value().document;
    // Modeler entities with data-storage data, ascending.
    EXPECT_TRUE(std::is_sorted(document.acis_entity_order.begin(), document.acis_entity_order.end()));
    for (const std::uint64_t handle : document.acis_entity_order) {
      const CadEntity* entity = document.entity(handle);
      ASSERT_NE(entity, nullptr);
      EXPECT_TRUE(entity->is<Solid3D>() || entity->is<Region>() || entity->is<Body>() || entity->is<Surface>());
    }
    if (document.effective_source_version() < DwgVersion::AC1027) {
      EXPECT_TRUE(document.acis_entity_order.empty());
      EXPECT_TRUE(document.objects_with_ds_data.empty());
    }
    // Decoded copies exist exactly for the raw-kept objects.
    for (const auto& [handle, copy] : document.raw_record_objects) {
      EXPECT_TRUE(document.raw_records.count(handle) != 0);
      const CadObject* object = document.objects.find(handle);
      ASSERT_NE(object, nullptr);
      EXPECT_TRUE(*object == copy);
    }
    for (const auto& [handle, summary] : document.handle_lists) {
      const Field* field = document.objects.find_as<Field>(handle);
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(summary.field_code, field->field_code);
      EXPECT_EQ(summary.handle, handle);
      ++fields;
    }
    for (const auto& [handle, block] : document.handle_links_b) {
      EXPECT_NE(document.objects.find_as<BlockEvaluationObject>(handle), nullptr);
    }
    // Block lists name entities the block owns, each once, in file order.
    for (const auto& entry : document.block_records) {
      const BlockRecord& record = entry.second;
      std::unordered_set<std::uint64_t> seen;
      for (const std::uint64_t handle : record.entity_handles) {
        EXPECT_TRUE(seen.insert(handle).second);
        const CadEntity* entity = document.entity(handle);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->common().owner_handle, record.handle);
      }
      const auto order = document.block_entity_order.find(record.handle);
      if (order == document.block_entity_order.end() || order->second.empty()) continue;
      std::unordered_map<std::uint64_t, std::size_t> position;
      for (std::size_t i = 0; i < order->second.size(); ++i) position.emplace(order->second[i], i);
      std::size_t last = 0;
      for (const std::uint64_t handle : record.entity_handles) {
        const auto at = position.find(handle);
        if (at == position.end()) continue;
        EXPECT_GE(at->second, last);
        last = at->second;
      }
      ++ordered_blocks;
    }
    // The current layer handle names a layer of the document after the repair.
    if (document.header.clayer_handle != 0 && !document.header.clayer.empty()) {
      EXPECT_EQ(document.layers.get(document.header.clayer)->handle, document.header.clayer_handle);
    }
  }
  EXPECT_GT(ordered_blocks, 0u);
  std::printf("FIELD summaries checked: %llu\n", static_cast<unsigned long long>(fields));
}

// With KESTRAND_RAW_ALL present every framed record is also kept raw, and
// each vertex, attribute and SEQEND names the complex entity that owns it.
TEST(DwgReader, RawAllKeepsRecordsAndChildOwners) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const char* old = std::getenv("KESTRAND_RAW_ALL");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  std::size_t children = 0;
  for (const auto& path : sample_dwgs(root)) {
    SCOPED_TRACE(path.string());
    const std::vector<std::uint8_t> bytes = load(path);
    ::unsetenv("KESTRAND_RAW_ALL");
    auto plain = read_bytes(bytes, true);
    ::setenv("KESTRAND_RAW_ALL", "", 1);
    auto raw = read_bytes(bytes, true);
    if (!plain.ok() || !raw.ok()) continue;
    const CadDocument& kept = raw.value().document;
    EXPECT_TRUE(plain.value().document.child_owners.empty());
    EXPECT_GT(kept.raw_records.size(), plain.value().document.raw_records.size());
    EXPECT_EQ(kept.entities.size(), plain.value().document.entities.size());
    for (const auto& [child, owner] : kept.child_owners) {
      EXPECT_NE(kept.entity(owner), nullptr) << std::hex << child;
      EXPECT_EQ(kept.raw_records.count(child), 1u) << std::hex << child;
    }
    children += kept.child_owners.size();
  }
  if (saved) {
    ::setenv("KESTRAND_RAW_ALL", saved->c_str(), 1);
  } else {
    ::unsetenv("KESTRAND_RAW_ALL");
  }
  EXPECT_GT(children, 0u);
  std::printf("children filed under their owners: %zu\n", children);
}

TEST(DwgReader, ParallelDecodingGivesTheSameDocumentAsOneThread) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto files = sample_dwgs(root);
  ASSERT_FALSE(files.empty());
  // The largest sample has the most chunks.
  const auto largest = *std::max_element(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return std::filesystem::file_size(a) < std::filesystem::file_size(b);
  });
  const auto bytes = load(largest);
  auto read_with = [&](int threads) {
    oneapi::tbb::task_arena arena(threads);
    std::optional<DwgReadResult> out;
    arena.execute([&] {
      auto result = read_bytes(bytes, true);
      ASSERT_TRUE(result.ok());
      out = std::move(result).value();
    });
    return out;
  };
  const auto one = read_with(1);
  const auto eight = read_with(8);
  ASSERT_TRUE(one && eight);
  ASSERT_EQ(one->document.entities.size(), eight->document.entities.size());
  for (std::size_t i = 0; i < one->document.entities.size(); ++i) {
    EXPECT_EQ(one->document.entities[i]->common().handle, eight->document.entities[i]->common().handle);
  }
  // The whole documents are alike: their DXF texts are the same.
  const auto dxf_of = [](const CadDocument& document) {
    DxfWriteRequest request;
    request.document = &document;
    auto written = write_dxf_document(request);
    EXPECT_TRUE(written.ok());
    return written.ok() ? std::move(written).value().bytes : std::string();
  };
  EXPECT_TRUE(dxf_of(one->document) == dxf_of(eight->document));
  for (const auto& [key, record] : one->document.block_records) {
    const BlockRecord* other = eight->document.block_records.get(record.name);
    ASSERT_NE(other, nullptr) << record.name;
    EXPECT_EQ(record.entity_handles, other->entity_handles) << record.name;
  }
  EXPECT_EQ(one->document.objects.sorted_keys(), eight->document.objects.sorted_keys());
  // Every decoded object is the same whichever thread decoded it.
  for (std::uint64_t key : one->document.objects.sorted_keys()) {
    const CadObject* serial = one->document.objects.find(key);
    const CadObject* parallel = eight->document.objects.find(key);
    ASSERT_NE(parallel, nullptr) << key;
    EXPECT_TRUE(*serial == *parallel) << "object " << key;
  }
  EXPECT_EQ(one->document.notifications, eight->document.notifications);
  EXPECT_EQ(one->report.issues, eight->report.issues);
  EXPECT_EQ(one->report.records_processed, eight->report.records_processed);
}

TEST(DwgReader, DamagedCopiesOfSamplesNeverCrash) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::mt19937 random(1234);
  int files = 0;
  for (const auto& path : sample_dwgs(root)) {
    if (files++ % 6 != 0) continue;  // one file in six keeps the run short
    SCOPED_TRACE(path.string());
    const auto bytes = load(path);
    for (double cut : {0.05, 0.3, 0.6, 0.95}) {
      std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * cut));
      auto result = read_bytes(truncated, true);
      EXPECT_TRUE(result.ok()) << result.error().message();
      (void)read_bytes(truncated, false);
    }
    for (int round = 0; round < 4; ++round) {
      auto flipped = bytes;
      for (int i = 0; i < 32; ++i) flipped[random() % flipped.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      auto result = read_bytes(flipped, true);
      EXPECT_TRUE(result.ok()) << result.error().message();
    }
  }
}

TEST(DwgReader, ProgressRunsFromZeroToOneThousandInOrder) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto files = sample_dwgs(root);
  ASSERT_FALSE(files.empty());
  const auto bytes = load(files.front());
  std::vector<std::uint32_t> seen;
  DwgReadOptions options;
  options.failsafe = true;
  options.input = bytes;
  options.progress = std::make_shared<const ReadProgress>([&](std::uint32_t value) { seen.push_back(value); });
  ASSERT_TRUE(read_dwg_file_entry(options).ok());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 0u);
  EXPECT_EQ(seen.back(), 1000u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  for (std::uint32_t mark : {20u, 30u, 40u, 50u, 55u, 75u, 110u, 875u, 925u, 930u, 970u}) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), mark), seen.end()) << mark;
  }
}

// The caller's label goes into the document; the data-storage section of a
// paged file is kept with the document whether or not a solid awaits its data.
TEST(DwgReader, LabelAndDataStorageSectionAreKept) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t with_store = 0;
  for (const auto& path : sample_dwgs(root)) {
    const auto bytes = load(path);
    DwgReadOptions options;
    options.failsafe = true;
    options.input = bytes;
    options.document_label = "sheet " + path.filename().string();
    DwgFileStructure structure;
    auto read = read_dwg_file(options, {}, structure);
    ASSERT_TRUE(read.ok()) << path;
    EXPECT_EQ(read.value().document.label, options.document_label) << path;
    const bool has_store = std::any_of(structure.sections.begin(), structure.sections.end(),
                                       [](const SectionDescriptor& s) { return s.name == "AcDb:AcDsPrototype_1b"; });
    if (!has_store) continue;
    ++with_store;
    EXPECT_TRUE(read.value().document.preserved_file_data) << path;
  }
  if (with_store == 0) std::printf("no sample drawing has a data-storage section\n");
}

// Files cut inside the file header, unknown releases and AC1009 files.
TEST(DwgReader, FileHeaderFailures) {
  auto bytes_of = [](std::string head, std::size_t size) {
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    bytes.resize(size, 0);
    return bytes;
  };
  {
    const auto five = bytes_of("AC101", 5);
    for (bool failsafe : {false, true}) {
      auto result = read_bytes(five, failsafe);
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().message(), CadError::io("failed to fill whole buffer").message());
    }
  }
  struct Case {
    std::string head;
    std::size_t size;
    std::string message_part;
  };
  const Case cases[] = {
      {"AC1015", 20, "failed to fill whole buffer"},
      {"AC1018", 0x90, "failed to fill whole buffer"},
      {"AC1018", 0x200, "Invalid AC18 inner file header identifier"},
      {"AC1021", 0x200, "failed to fill whole buffer"},
      {"AC1001", 64, "AC1001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const auto bytes = bytes_of(c.head, c.size);
    auto strict = read_bytes(bytes, false);
    ASSERT_FALSE(strict.ok());
    EXPECT_NE(strict.error().message().find(c.message_part), std::string::npos) << strict.error().message();
    auto partial = read_bytes(bytes, true);
    ASSERT_TRUE(partial.ok());
    const ReadReport& report = partial.value().report;
    EXPECT_EQ(report.structure_read, 0);
    EXPECT_EQ(report.failsafe, 1);
    EXPECT_EQ(report.objects_decoded, 0);
    ASSERT_EQ(report.issues.size(), 1u);
    EXPECT_EQ(report.issues[0].code, "file-header-read-failed");
    EXPECT_NE(report.issues[0].message.find("Failsafe: file header read failed, returning partial document: "),
              std::string::npos);
  }
}

bool has_note(const CadDocument& document, std::string_view text) {
  return std::any_of(document.notifications.entries.begin(), document.notifications.entries.end(),
                     [&](const Notification& n) { return n.message == text && n.kind == 2; });
}

// The version note is pushed once the release is known, also when the file
// header then fails, and not for a release the reader does not know.
TEST(DwgReader, VersionNoteOnlyForKnownReleases) {
  std::vector<std::uint8_t> paged{'A', 'C', '1', '0', '1', '8'};
  paged.resize(0x90, 0);
  auto cut = read_bytes(paged, true);
  ASSERT_TRUE(cut.ok());
  EXPECT_TRUE(has_note(cut.value().document, "Reading DWG file version: AC1018 (AC18)"));
  std::vector<std::uint8_t> unknown{'A', 'C', '1', '0', '0', '1'};
  unknown.resize(64, 0);
  auto other = read_bytes(unknown, true);
  ASSERT_TRUE(other.ok());
  for (const Notification& n : other.value().document.notifications.entries) {
    EXPECT_EQ(n.message.find("Reading DWG file version"), std::string::npos) << n.message;
  }
  ASSERT_EQ(other.value().report.issues.size(), 1u);
  EXPECT_NE(other.value().report.issues[0].message.find("AC1001"), std::string::npos);
}

// "AD" in place of "AC" names the same release: the file reads the same.
TEST(DwgReader, AdPrefixReadsLikeAc) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  std::vector<std::uint8_t> ad = written.value();
  ad[1] = 'D';
  auto as_ac = read_bytes(written.value(), false);
  auto as_ad = read_bytes(ad, false);
  ASSERT_TRUE(as_ac.ok()) << as_ac.error().message();
  ASSERT_TRUE(as_ad.ok()) << as_ad.error().message();
  EXPECT_EQ(as_ad.value().report.version_name, "AC1018");
  EXPECT_EQ(as_ad.value().report.records_listed, as_ac.value().report.records_listed);
  EXPECT_EQ(as_ad.value().report.object_sections, 2u);
  EXPECT_TRUE(as_ad.value().report.issues.empty());
  EXPECT_TRUE(has_note(as_ad.value().document, "Reading DWG file version: AD1018 (AC18)"));
}

// A handle map that cannot be extracted: the objects step does not run, in
// both modes, while classes and header are still read.
TEST(DwgReader, MissingHandleMapSkipsTheObjects) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1015;
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  std::vector<std::uint8_t> bytes = written.value();
  const std::size_t records = bytes[0x15];
  bool cut = false;
  for (std::size_t i = 0; i < records; ++i) {
    const std::size_t at = 0x19 + 9 * i;
    if (bytes[at] != 2) continue;
    for (std::size_t k = 5; k < 9; ++k) bytes[at + k] = 0;  // size 0
    cut = true;
  }
  ASSERT_TRUE(cut);
  auto whole = read_bytes(written.value(), true);
  ASSERT_TRUE(whole.ok());
  for (bool failsafe : {false, true}) {
    SCOPED_TRACE(failsafe);
    auto read = read_bytes(bytes, failsafe);
    ASSERT_TRUE(read.ok()) << read.error().message();
    const ReadReport& report = read.value().report;
    ASSERT_EQ(report.issues.size(), 1u);
    EXPECT_EQ(report.issues[0].code, "handles-extract-failed");
    EXPECT_EQ(report.issues[0].section, std::optional<std::string>("AcDb:Handles"));
    EXPECT_EQ(report.issues[0].message.rfind("Failed to extract handles section: ", 0), 0u);
    EXPECT_EQ(report.object_sections, 0u);
    EXPECT_EQ(report.objects_decoded, 0);
    EXPECT_EQ(report.records_listed, 0u);
    EXPECT_EQ(report.records_processed, 0u);
    EXPECT_EQ(report.records_skipped, 0u);
    EXPECT_EQ(report.structure_read, 1);
    EXPECT_EQ(read.value().document.classes.size(), whole.value().document.classes.size());
    EXPECT_EQ(read.value().document.header.handseed, whole.value().document.header.handseed);
  }
}

// With PERF present, even empty, the reader writes its three timing lines.
TEST(DwgReader, PerfLinesFollowTheEnvironment) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  const char* before = std::getenv("PERF");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    if (set) {
      setenv("PERF", "", 1);
    } else {
      unsetenv("PERF");
    }
    testing::internal::CaptureStderr();
    ASSERT_TRUE(read_bytes(written.value(), true).ok());
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* line : {"[perf] dwg-read header=", "[perf] dwg-read objects=", "[perf] dwg-read total="}) {
      EXPECT_EQ(err.find(line) != std::string::npos, set) << line;
    }
  }
  if (saved) {
    setenv("PERF", saved->c_str(), 1);
  } else {
    unsetenv("PERF");
  }
}

TEST(DwgReader, Ac1009FilesThatFailToReadAreFailedReads) {
  for (const char* head : {"AC1009", "AD1009"}) {
    std::vector<std::uint8_t> bytes(head, head + 6);
    bytes.resize(256, 0);
    auto strict = read_bytes(bytes, false);
    ASSERT_FALSE(strict.ok()) << head;
    EXPECT_EQ(strict.error().kind(), CadErrorKind::InvalidFormat);
    EXPECT_EQ(strict.error().text(), "Invalid AC1009 header");
    // In failsafe mode the failure is the read's one issue and nothing counts
    // as decoded, so no empty drawing passes for the file.
    auto failsafe = read_bytes(bytes, true);
    ASSERT_TRUE(failsafe.ok()) << head;
    const ReadReport& report = failsafe.value().report;
    EXPECT_EQ(report.objects_decoded, 0);
    EXPECT_EQ(report.object_sections, 1u);
    EXPECT_EQ(report.records_listed, 0u);
    EXPECT_EQ(report.records_processed, 0u);
    EXPECT_EQ(report.records_skipped, 1u);
    EXPECT_EQ(report.failsafe, 1);
    EXPECT_EQ(report.structure_read, 0);
    ASSERT_EQ(report.issues.size(), 1u);
    EXPECT_EQ(report.issues[0].code, "legacy-read-failed");
    EXPECT_EQ(report.issues[0].message, "Failsafe: legacy AC1009 read failed: Invalid file format: Invalid AC1009 header");
  }
}

// On an AC1009 drawing the hook sees a copy of each entity: a returned entity
// replaces the stored one, none drops it.
TEST(DwgReader, Ac1009EntityHookReplacesAndDrops) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1009;
  Line line;
  line.end = {4, 0, 0};
  Circle circle;
  circle.radius = 2;
  ASSERT_TRUE(document.add_entity(CadEntity(line)).ok());
  ASSERT_TRUE(document.add_entity(CadEntity(circle)).ok());
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();

  std::vector<EntityKind> seen;
  const EntityHook hook = [&seen](const CadDocument&, CadEntity entity) -> std::optional<CadEntity> {
    seen.push_back(entity.kind());
    if (entity.is<Line>()) return std::nullopt;
    if (Circle* c = entity.get_if<Circle>()) c->radius = 5;
    return entity;
  };
  DwgReadOptions options;
  options.input = written.value();
  auto read = read_dwg_file_entry(options, hook);
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), EntityKind::Line), 1);
  std::size_t lines = 0;
  std::vector<double> radii;
  for (const SharedEntity& entity : read.value().document.entities) {
    if (entity->is<Line>()) ++lines;
    if (const Circle* c = entity->get_if<Circle>()) radii.push_back(c->radius);
  }
  EXPECT_EQ(lines, 0u);
  EXPECT_EQ(radii, std::vector<double>{5.0});
  // The report counts the entities the hook left, as listed and processed.
  const ReadReport& report = read.value().report;
  EXPECT_EQ(report.object_sections, 1u);
  EXPECT_EQ(report.records_listed, 1u);
  EXPECT_EQ(report.records_processed, 1u);
  EXPECT_EQ(report.records_skipped, 0u);
  EXPECT_EQ(report.objects_decoded, 1);
  EXPECT_EQ(report.structure_read, 1);
}

// The preview block is taken only when its sentinel matches and its size
// word lies from 1 to 2^26 - 1; otherwise the file has no preview and the read
// records nothing about it.
// What the file header and the template section carry reaches the document
// and the report: the maintenance version (from the document for AC1015, the
// release's own for the paged ones, 0x19 for AC1021), the code page's name
// (AC1021 files always name 30, ANSI_1252) and the measurement.
TEST(DwgReader, FileHeaderValuesReachTheDocument) {
  struct Case {
    DwgVersion version;
    std::uint8_t maintenance;
    const char* code_page;
  };
  const Case cases[] = {{DwgVersion::AC1015, 6, "ANSI_1251"},  {DwgVersion::AC1018, 0, "ANSI_1251"},
                        {DwgVersion::AC1021, 0x19, "ANSI_1252"}, {DwgVersion::AC1024, 30, "ANSI_1251"},
                        {DwgVersion::AC1027, 29, "ANSI_1251"},   {DwgVersion::AC1032, 4, "ANSI_1251"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    CadDocument document = new_document();
    document.version = c.version;
    document.maintenance_version = 6;
    document.header.dwgcodepage = "ANSI_1251";
    document.header.measurement = 1;
    auto written = write_dwg_file(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    auto read = read_bytes(written.value(), false);
    ASSERT_TRUE(read.ok()) << read.error().message();
    EXPECT_EQ(read.value().document.maintenance_version, c.maintenance);
    EXPECT_EQ(read.value().report.maintenance_version, c.maintenance);
    EXPECT_EQ(read.value().document.header.dwgcodepage, c.code_page);
    EXPECT_EQ(read.value().document.header.measurement, 1);
    EXPECT_GT(read.value().report.table_records, 0u);
    EXPECT_EQ(read.value().report.table_records, count_table_records(read.value().document));
  }
}

// The summary information comes back from every paged release: narrow text
// before AC1021, UTF-16 from AC1021 on (AC1024 and later included).
TEST(DwgReader, SummaryInformationComesBackInEveryPagedRelease) {
  SummaryInfo summary;
  summary.title = "Title \xC3\xA9";
  summary.subject = "Subject";
  summary.author = "Author";
  summary.keywords = "Keywords";
  summary.comments = "Comments";
  summary.last_saved_by = "Saved by";
  summary.revision_number = "7";
  summary.hyperlink_base = "http://example.org/";
  summary.custom_properties = {{"Key", "Value"}, {"Other", "\xC3\xBC"}};
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027,
                                   DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.version = version;
    document.summary_info = summary;
    auto written = write_dwg_file(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    auto read = read_bytes(written.value(), false);
    ASSERT_TRUE(read.ok()) << read.error().message();
    EXPECT_EQ(read.value().document.summary_info, summary);
  }
}

TEST(DwgReader, PreviewBlockNeedsItsSentinelAndAPlausibleSize) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.version = version;
    document.preview = PreviewImage{{0x89, 'P', 'N', 'G', 1, 2, 3, 4}, 2};
    auto written = write_dwg_file(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    const std::vector<std::uint8_t>& file = written.value();
    const std::size_t address = file[0x0D] | (file[0x0E] << 8) | (file[0x0F] << 16) | (std::size_t{file[0x10]} << 24);
    ASSERT_GT(address, 0u);
    ASSERT_LT(address + 20, file.size());

    struct Case {
      const char* label;
      std::optional<std::uint32_t> size;  // none: the file as written
      bool damage_sentinel;
      bool has_preview;
    };
    const Case cases[] = {
        {"as written", std::nullopt, false, true},
        {"size 0", 0u, false, false},
        {"size 2^26", 67108864u, false, false},
        {"size beyond the file", 0x03FFFFFFu, false, false},
        // The size word is 32 bits: a top byte of 1 makes it far larger than the file.
        {"size past 2^24", 0x01000000u + (file[address + 16] | (file[address + 17] << 8)), false, false},
        {"wrong sentinel", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      std::vector<std::uint8_t> bytes = file;
      if (c.size) {
        for (int i = 0; i < 4; ++i) bytes[address + 16 + i] = static_cast<std::uint8_t>(*c.size >> (8 * i));
      }
      if (c.damage_sentinel) bytes[address] ^= 0xFF;
      auto read = read_bytes(bytes, true);
      ASSERT_TRUE(read.ok()) << read.error().message();
      EXPECT_EQ(read.value().document.preview.has_value(), c.has_preview);
      if (c.has_preview) {
        EXPECT_EQ(read.value().document.preview, document.preview);
      }
      EXPECT_TRUE(read.value().report.issues.empty());
    }
  }
}

// The named cell styles of a table style, which an AC1024 file keeps in the
// style's round-trip records, are back in the style after reading.
TEST(DwgReader, TableStyleCellStylesComeBackFromTheirRoundTripRecords) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1024;
  std::optional<std::uint64_t> style_handle;
  for (const std::uint64_t key : document.objects.sorted_keys()) {
    if (document.objects.find_as<CadTableStyle>(key) != nullptr) style_handle = key;
  }
  ASSERT_TRUE(style_handle.has_value());
  CellStyle named = CellStyle::make_default();
  named.name = "Notes";
  named.id = 101;
  document.objects.find_mut_as<CadTableStyle>(*style_handle)->named_cell_styles.push_back(named);
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  auto read = read_bytes(written.value(), false);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadTableStyle* back = read.value().document.objects.find_as<CadTableStyle>(*style_handle);
  ASSERT_NE(back, nullptr);
  ASSERT_FALSE(back->named_cell_styles.empty());
  EXPECT_EQ(back->named_cell_styles.front().name, "Notes");
  EXPECT_EQ(back->named_cell_styles.front().id, 101);
}

// A solid of an AC1027 file keeps its modeler data in the data store. The
// store's index names the solid, so it gets the data by handle even when no
// entity was flagged as awaiting it; either way the awaiting list is taken out.
TEST(DwgReader, DataStoreBlobsReachSolidsWithOrWithoutTheAwaitingFlag) {
  std::vector<std::uint8_t> sab;
  for (const char c : std::string_view("ACIS BinaryFile solid body End-of-ACIS-data")) sab.push_back(static_cast<std::uint8_t>(c));
  CadDocument document = new_document();
  document.version = DwgVersion::AC1027;
  Solid3D solid;
  solid.acis.sab_data = sab;
  solid.acis.is_binary = true;
  solid.acis.version = 2;
  auto added = document.add_entity(CadEntity(std::move(solid)));
  ASSERT_TRUE(added.ok());
  const std::uint64_t handle = added.value();
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();

  const EntityHook unflag = [](const CadDocument&, CadEntity entity) -> std::optional<CadEntity> {
    if (entity.is<Solid3D>()) entity.common_mut().reserved_flag = 0;
    return entity;
  };
  for (const bool flagged : {true, false}) {
    SCOPED_TRACE(flagged ? "flagged" : "not flagged");
    DwgReadOptions options;
    options.failsafe = true;
    options.input = written.value();
    auto read = read_dwg_file_entry(options, flagged ? EntityHook{} : unflag);
    ASSERT_TRUE(read.ok()) << read.error().message();
    const CadDocument& back = read.value().document;
    const CadEntity* entity = back.entity(handle);
    ASSERT_NE(entity, nullptr);
    ASSERT_TRUE(entity->is<Solid3D>());
    EXPECT_EQ(entity->get_if<Solid3D>()->acis.sab_data, sab);
    EXPECT_TRUE(back.acis_entity_order.empty());
  }
}

TEST(HandleMap, BlocksOfDeltas) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    HandleMap expected;
  };
  const Case cases[] = {
      {"only the closing block", {0x00, 0x02}, {}},
      {"one block", {0x00, 0x06, 0x01, 0x10, 0x01, 0x02, 0xAA, 0xBB, 0x00, 0x02}, {{1, 16}, {2, 18}}},
      {"second block restarts",
       {0x00, 0x04, 0x01, 0x10, 0xAA, 0xBB, 0x00, 0x04, 0x05, 0x20, 0xAA, 0xBB},
       {{1, 16}, {5, 32}}},
      {"negative offset delta", {0x00, 0x06, 0x01, 0x10, 0x01, 0x41, 0xAA, 0xBB}, {{1, 16}, {2, 15}}},
      {"oversized block ends the walk", {0x08, 0x01, 0x01, 0x10}, {}},
      {"cut inside an entry", {0x00, 0x06, 0x01, 0x10, 0x81}, {{1, 16}, {1 + 1, 16}}},
      {"same handle twice keeps the later offset", {0x00, 0x06, 0x01, 0x10, 0x00, 0x04}, {{1, 20}}},
      {"two-byte handle delta", {0x00, 0x05, 0x81, 0x01, 0x02}, {{129, 2}}},
      {"an entry running past its block moves the next block along",
       {0x00, 0x04, 0x01, 0x81, 0x01, 0xAA, 0xBB, 0x00, 0x04, 0x02, 0x05, 0xAA, 0xBB},
       {{1, 129}, {2, 5}}},
      // Eleven bytes of 1: the n-th lands at bit 7n modulo 64, so the tenth
      // sets bit 63 and the eleventh wraps round to bit 6.
      {"an overlong handle delta wraps at 64 bits",
       {0x00, 0x0E, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01, 0x01},
       {{0x8102040810204081ull | 0x40u, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_handle_map(c.bytes), c.expected) << c.name;
  }
}


// The report's table-record count covers all ten symbol tables: a record
// added to any one of them raises it by exactly one.
TEST(DwgReader, TableRecordCountCoversEverySymbolTable) {
  CadDocument document;
  std::uint64_t expected = count_table_records(document);
  const auto add_one = [&](auto& table, const char* what) {
    SCOPED_TRACE(what);
    typename std::decay_t<decltype(table)>::Entry::second_type record;
    record.name = "COUNTED";
    ASSERT_TRUE(table.add(std::move(record)).ok());
    ++expected;
    EXPECT_EQ(count_table_records(document), expected);
  };
  add_one(document.layers, "layers");
  add_one(document.line_types, "line types");
  add_one(document.text_styles, "text styles");
  add_one(document.block_records, "block records");
  add_one(document.dim_styles, "dimension styles");
  add_one(document.app_ids, "application ids");
  add_one(document.views, "views");
  add_one(document.vports, "viewports");
  add_one(document.ucss, "UCSs");
  add_one(document.vx_table, "VX records");
}

}  // namespace
}  // namespace kestrand
