// Points, curves, planar primitives, dimensions, leaders, text, block
// references, polylines, viewports, helices, surfaces, OLE frames and tables
// of sample DWG files, written as DXF: each record's own groups (from its first
// subclass marker after AcDbEntity to its extended data) carry the values of the record of the same handle in
// the DXF twin saved beside the drawing, code by code. The twins order some groups otherwise and leave out
// groups at their default values that our writer always writes, so the written record may hold further
// groups; every value of the twin must be there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "io/dwg/sample_dwg.h"
#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/twin_groups.h"
#include "support/ole2frame_payload.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using EntityTwinGroup = twin_test::TwinGroup;
struct EntityTwinRecord {
  std::string kind;
  std::string owner;
  std::vector<EntityTwinGroup> groups;
};
using EntityTwinRecords = std::map<std::string, EntityTwinRecord>;

const std::set<std::string> kTwinKinds = {
    "POINT",         "LINE",          "CIRCLE",          "ARC",           "ELLIPSE",
    "XLINE",         "RAY",           "SOLID",           "TRACE",         "3DFACE",
    "SHAPE",         "DIMENSION",     "LEADER",          "HELIX",         "TEXT",
    "MTEXT",         "ATTRIB",        "ATTDEF",          "INSERT",        "LWPOLYLINE",
    "POLYLINE",      "VERTEX",        "IMAGE",           "WIPEOUT",       "SPLINE",
    "TOLERANCE",     "HATCH",         "MLINE",           "MESH",          "PDFUNDERLAY",
    "SECTIONOBJECT", "ARC_DIMENSION", "REGION",          "3DSOLID",       "LIGHT",
    "MULTILEADER",   "VIEWPORT",      "EXTRUDEDSURFACE", "LOFTEDSURFACE", "REVOLVEDSURFACE",
    "SWEPTSURFACE",  "PLANESURFACE",  "OLE2FRAME",       "ACAD_TABLE"};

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
    const int code = std::atoi(twin_test::twin_trim(code_line).c_str());
    value = twin_test::twin_trim(value);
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
    if (code == 330 && !past_common && current->owner.empty()) {
      current->owner = value;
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

using EntityTwinValues = twin_test::TwinValues;

// A MULTILEADER's groups without the per-line properties inside each
// "LEADER_LINE{" block (type, colour, linetype, weight, arrowhead size and
// handle, flags): our writer always writes them there, with 0 for an absent
// handle, and the twins leave them out.
std::vector<EntityTwinGroup> entity_twin_without_line_overrides(const std::vector<EntityTwinGroup>& groups) {
  static const std::set<int> kLineProperties = {170, 92, 340, 171, 40, 341, 93};
  std::vector<EntityTwinGroup> out;
  bool in_line = false;
  for (const EntityTwinGroup& g : groups) {
    if (g.code == 304 && g.value == "LEADER_LINE{") in_line = true;
    if (g.code == 305) in_line = false;
    if (in_line && kLineProperties.count(g.code) != 0) continue;
    out.push_back(g);
  }
  return out;
}

// A HELIX's groups from its own subclass marker on. The twin of 2007/Helix
// holds a spline (and proxy graphics) that its saving program built anew
// from the helix, with other knots and control points than the DWG record
// stores; the shared spline groups are checked on the SPLINE records.
std::vector<EntityTwinGroup> entity_twin_helix_part(const std::vector<EntityTwinGroup>& groups) {
  const auto marker = std::find_if(groups.begin(), groups.end(), [](const EntityTwinGroup& g) {
    return g.code == 100 && g.value == "AcDbHelix";
  });
  return std::vector<EntityTwinGroup>(marker, groups.end());
}

// The twins write every character outside ASCII as \U+XXXX; ours carries the
// character itself, in UTF-8 from AC1021 and as the code-page byte before
// (only the characters below U+0100, which the samples' Western code page
// holds at the same value, are decoded here).
std::string entity_twin_unescape(const std::string& text, bool utf8) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\\U+") == 0 && i + 7 <= text.size()) {
      char* end = nullptr;
      const std::string hex = text.substr(i + 3, 4);
      const unsigned long cp = std::strtoul(hex.c_str(), &end, 16);
      if (*end == '\0' && cp >= 0x80 && (utf8 ? cp < 0x800 : cp < 0x100)) {
        if (!utf8) {
          out += static_cast<char>(cp);
        } else {
          out += static_cast<char>(0xC0 | (cp >> 6));
          out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// A twin saved with six decimal places (2000/PolyLine2D) rounds the values
// ours carries in full: they agree when ours rounds to the twin's digits.
bool entity_twin_same_to_six_places(const std::string& ours, const std::string& twin) {
  const std::size_t point = twin.find('.');
  if (point == std::string::npos || twin.size() - point != 7) return false;
  char* end_ours = nullptr;
  char* end_twin = nullptr;
  const double x = std::strtod(ours.c_str(), &end_ours);
  const double y = std::strtod(twin.c_str(), &end_twin);
  if (ours.empty() || *end_ours != '\0' || *end_twin != '\0') return false;
  return std::fabs(x - y) <= 5.000001e-7;
}

// The embedded profile of a surface is a DWG-encoded curve record (type code
// and size in bits in 90, bytes in 310). The twins' saving program fills the
// last byte and one more with its own pad bits (1100...) and counts up to
// seven of them in the size; the bytes before the last one of ours agree.
bool entity_twin_surface_padding(int code, const std::string& ours, const std::string& twin) {
  if (code == 90) {
    const long a = std::atol(ours.c_str());
    const long b = std::atol(twin.c_str());
    return a >= 100 && b >= a && b - a <= 7;
  }
  if (code != 310 || ours.size() < 2 || twin.size() < ours.size() || twin.size() > ours.size() + 4)
    return false;
  return twin.compare(0, ours.size() - 2, ours, 0, ours.size() - 2) == 0;
}

// The bytes of a record's 310 groups, joined in order.
std::vector<std::uint8_t> entity_twin_hex_bytes(const EntityTwinValues& values) {
  std::vector<std::uint8_t> out;
  const auto it = values.find(310);
  if (it == values.end()) return out;
  for (const std::string& piece : it->second) {
    for (std::size_t i = 0; i + 1 < piece.size(); i += 2)
      out.push_back(static_cast<std::uint8_t>(std::strtoul(piece.substr(i, 2).c_str(), nullptr, 16)));
  }
  return out;
}

// An OLE2FRAME's data: the twins cut it into pieces of 32 bytes, ours of
// 127, and our writer builds the compound file anew (its own sector layout),
// so the data agree when both have the same size and parse to the same frame
// header, storages and streams.
bool entity_twin_same_ole_data(const EntityTwinValues& twin, const EntityTwinValues& ours) {
  const auto size = [](const EntityTwinValues& values) {
    const auto it = values.find(90);
    return it == values.end() || it->second.size() != 1 ? std::string() : it->second[0];
  };
  if (size(twin).empty() || size(twin) != size(ours)) return false;
  const Ole2FramePayload theirs = parse_ole2frame_payload(entity_twin_hex_bytes(twin));
  return theirs.compound.compound.has_value() && theirs == parse_ole2frame_payload(entity_twin_hex_bytes(ours));
}

bool entity_twin_default_normal(const EntityTwinValues& twin, int code) {
  const auto it = twin.find(code);
  if (it == twin.end() || it->second.size() != 1) return false;
  return twin_test::twin_same(it->second[0], code == 230 ? "1.0" : "0.0");
}

// A spline our reader holds by its fit points only (no control points) where
// the twin has both.
bool entity_twin_fit_only(const EntityTwinValues& twin, const EntityTwinValues& ours) {
  const auto count = [](const EntityTwinValues& values, int code) {
    const auto it = values.find(code);
    return it == values.end() || it->second.size() != 1 ? -1 : std::atoi(it->second[0].c_str());
  };
  return count(ours, 73) == 0 && count(ours, 74) > 0 && count(twin, 74) == count(ours, 74) &&
         count(twin, 73) > 0;
}

// A polygonal clip boundary that the twin closes by repeating its first
// vertex at the end, which the DWG record does not hold.
bool entity_twin_closed_clip(const EntityTwinValues& twin) {
  const auto closed = [&](int code) {
    const auto it = twin.find(code);
    return it != twin.end() && it->second.size() > 2 &&
           twin_test::twin_same(it->second.front(), it->second.back());
  };
  return closed(14) && closed(24);
}

// A VIEWPORT's groups that the twins carry and our writer does not: the plot
// style sheet (1), UCS at origin (74), orthographic type (79), the lighting
// values of AC1021 and later (63, 421, 431, 141, 142, 282, 292) and the
// handles of the named and base UCS, background, visual style, shade plot and
// sun (345, 346, 332, 348, 333, 361). The UCS origin (110 to 130) and
// elevation (146) are left out at 0. Its status and number (68, 69) are not
// in the DWG record: the twins carry the saving program's own stacking order
// and numbering (0 for the viewports of a layout never shown), ours come
// from the paper-space pass.
bool entity_twin_viewport_exempt(int code, const EntityTwinValues& twin, const EntityTwinValues& ours) {
  static const std::set<int> kNotWritten = {1,   74,  79,  63,  421, 431, 141, 142,
                                            282, 292, 345, 346, 332, 348, 333, 361};
  if (kNotWritten.count(code) != 0) return ours.count(code) == 0;
  if (code == 68 || code == 69) return ours.count(code) != 0;
  if (code == 110 || code == 120 || code == 130 || code == 146) {
    const auto& values = twin.at(code);
    return ours.count(code) == 0 && values.size() == 1 && twin_test::twin_same(values[0], "0.0");
  }
  return false;
}

// An ACAD_TABLE's groups cut into the part before the first cell and one run
// per cell, each from its 171 on.
std::vector<std::vector<EntityTwinGroup>> table_twin_cells(const std::vector<EntityTwinGroup>& groups) {
  std::vector<std::vector<EntityTwinGroup>> out(1);
  for (const EntityTwinGroup& g : groups) {
    if (g.code == 171) out.emplace_back();
    out.back().push_back(g);
  }
  return out;
}

// The positions of a cell's 301 "CELL_VALUE" and of the 304 "ACVALUE_END"
// that closes it.
std::optional<std::pair<std::size_t, std::size_t>> table_twin_value_block(
    const std::vector<EntityTwinGroup>& cell) {
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i].code != 301 || cell[i].value != "CELL_VALUE") continue;
    for (std::size_t j = i + 1; j < cell.size(); ++j) {
      if (cell[j].code == 304 && cell[j].value == "ACVALUE_END") return std::make_pair(i, j);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// The groups inside a value block, as "code value" lines.
std::vector<std::string> table_twin_value_groups(const std::vector<EntityTwinGroup>& cell,
                                                 std::pair<std::size_t, std::size_t> block) {
  std::vector<std::string> out;
  for (std::size_t i = block.first + 1; i < block.second; ++i)
    out.push_back(std::to_string(cell[i].code) + " " + cell[i].value);
  return out;
}

const std::vector<std::string> kTableNoDataValue = {"93 7", "90 0", "94 0", "300 ", "302 "};

// An ACAD_TABLE's cells of the twin and of ours, made to agree where they
// differ legitimately; everything else is compared as written.
// - A cell without content in the content form (AC1024 and later): its DWG
//   record holds no value, our writer writes its empty text, and the twins
//   write a value without data (flags 7, type 0) in place of the text, as an
//   AC1021 record stores it for every such cell.
// - AC1032 stores its cell values without the flags and the display text the
//   twins carry: the record's flags word reads 0 (2 for a value without text)
//   and its text stream holds no value text; a cell without text holds an
//   empty string value (or an empty general one), which the twins write as a
//   value without data.
// - The content form has no cell override word (its overrides lie in the
//   formats); the twins write 262144 for a cell with text, ours 0. Nor has it
//   the table's value flags (90), which the twins write as 22, ours as 0.
void table_twin_align(std::vector<EntityTwinGroup>& twin, std::vector<EntityTwinGroup>& ours,
                      DwgVersion version) {
  const auto at_least = [&](DwgVersion floor) {
    return static_cast<std::uint8_t>(version) >= static_cast<std::uint8_t>(floor);
  };
  if (!at_least(DwgVersion::AC1021)) return;
  std::vector<std::vector<EntityTwinGroup>> twin_cells = table_twin_cells(twin);
  std::vector<std::vector<EntityTwinGroup>> our_cells = table_twin_cells(ours);
  if (twin_cells.size() != our_cells.size()) return;
  for (std::size_t c = 1; c < twin_cells.size(); ++c) {
    std::vector<EntityTwinGroup>& theirs = twin_cells[c];
    std::vector<EntityTwinGroup>& mine = our_cells[c];
    const auto twin_block = table_twin_value_block(theirs);
    const auto our_block = table_twin_value_block(mine);
    const bool no_data = twin_block && table_twin_value_groups(theirs, *twin_block) == kTableNoDataValue;
    const auto text_groups = [](const std::vector<EntityTwinGroup>& cell) {
      return std::count_if(cell.begin(), cell.end(),
                           [](const EntityTwinGroup& g) { return g.code == 1 || g.code == 2; });
    };
    if (at_least(DwgVersion::AC1024) && no_data && !our_block && text_groups(mine) == 1) {
      const auto text =
          std::find_if(mine.begin(), mine.end(), [](const EntityTwinGroup& g) { return g.code == 1; });
      if (text != mine.end() && text->value.empty()) {
        theirs.erase(theirs.begin() + static_cast<std::ptrdiff_t>(twin_block->first),
                     theirs.begin() + static_cast<std::ptrdiff_t>(twin_block->second) + 1);
        mine.erase(text);
      }
    }
    if (version == DwgVersion::AC1032 && twin_block && our_block) {
      const std::vector<std::string> got = table_twin_value_groups(mine, *our_block);
      const std::vector<std::string> want = table_twin_value_groups(theirs, *twin_block);
      if (no_data && got.size() == 6 && (got[0] == "93 0" || got[0] == "93 2") &&
          (got[1] == "90 4" || got[1] == "90 512") &&
          std::vector<std::string>(got.begin() + 2, got.end()) ==
              std::vector<std::string>{"1 ", "94 0", "300 ", "302 "}) {
        mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(our_block->first) + 1,
                   mine.begin() + static_cast<std::ptrdiff_t>(our_block->second));
        mine.insert(mine.begin() + static_cast<std::ptrdiff_t>(our_block->first) + 1,
                    theirs.begin() + static_cast<std::ptrdiff_t>(twin_block->first) + 1,
                    theirs.begin() + static_cast<std::ptrdiff_t>(twin_block->second));
      } else if (got.size() == 6 && want.size() == 6 && got[0] == "93 0" && got[5] == "302 " &&
                 want[2].size() > 2 && want[2] == got[2] && want[5] == "302 " + want[2].substr(2) &&
                 std::equal(got.begin() + 1, got.begin() + 5, want.begin() + 1)) {
        mine[our_block->first + 1].value = theirs[twin_block->first + 1].value;
        mine[our_block->first + 6].value = theirs[twin_block->first + 6].value;
      }
    }
    if (at_least(DwgVersion::AC1024)) {
      const auto flag_of = [](std::vector<EntityTwinGroup>& cell) {
        return std::find_if(cell.begin(), cell.end(), [](const EntityTwinGroup& g) { return g.code == 91; });
      };
      const auto twin_flag = flag_of(theirs);
      const auto our_flag = flag_of(mine);
      if (twin_flag != theirs.end() && our_flag != mine.end() && twin_flag->value == "262144" &&
          our_flag->value == "0")
        our_flag->value = twin_flag->value;
    }
  }
  if (at_least(DwgVersion::AC1024)) {
    const auto value_flags = [](std::vector<EntityTwinGroup>& head) {
      return std::find_if(head.begin(), head.end(), [](const EntityTwinGroup& g) { return g.code == 90; });
    };
    const auto twin_flags = value_flags(twin_cells[0]);
    const auto our_flags = value_flags(our_cells[0]);
    // Only the word the twins are known to write: any other value is still compared.
    if (twin_flags != twin_cells[0].end() && our_flags != our_cells[0].end() && twin_flags->value == "22" &&
        our_flags->value == "0")
      our_flags->value = twin_flags->value;
  }
  twin.clear();
  ours.clear();
  for (const auto& cell : twin_cells) twin.insert(twin.end(), cell.begin(), cell.end());
  for (const auto& cell : our_cells) ours.insert(ours.end(), cell.begin(), cell.end());
}

// The differences between a record of the twin and ours that are not faults:
// the anonymous dimension blocks are numbered anew on output; the twins of
// later releases carry dimension version and arrow-flip groups (280, 73 to
// 75) that our dimension records do not write; a SHAPE's name comes from its
// shape file (the DWG record keeps the number only); a LEADER of AC1024 and
// later has no annotation box size in its DWG record, which the twins take
// from the annotation; the twins write the default normal that our writer
// leaves out; they write an MTEXT defined height of 0 (46) and an LWPOLYLINE
// constant width of 0 (43), which our writer writes only when set; and a
// polygon-mesh vertex's flags are not kept by the reader (its VERTEX is always
// a mesh vertex, so its flag 64 says nothing more); an IMAGE carries no clip
// mode (290) and a WIPEOUT writes no null image definition or reactor handle
// (340, 360) where the twins write 0; and a spline stored by its fit points
// alone has no knots or control points in the DWG, which the twins compute
// (with the planar flag, 8 of group 70) and our writer does not. The twins
// write the modeler data of a REGION or 3DSOLID anew (another header and
// number format in the SAT text, groups 1 and 3) and carry its history flag
// and GUID (290, 2), which our writer writes as 0 and the null GUID. An
// AC1015 twin writes a LIGHT's colour as a second 90 (the raw colour word)
// where our writer writes 63.
bool entity_twin_code_exempt(const std::string& kind, int code, const EntityTwinValues& twin,
                             const EntityTwinValues& ours, bool box_size_stored) {
  if (kind == "VIEWPORT") return entity_twin_viewport_exempt(code, twin, ours);
  // The DWG record of an OLE2FRAME has no description; the twins write "OLE".
  if (kind == "OLE2FRAME" && code == 3) return ours.count(code) == 0;
  if (kind == "OLE2FRAME" && (code == 90 || code == 310)) return entity_twin_same_ole_data(twin, ours);
  // A HELIX's release numbers (90, 91) are those of the program that saved
  // the record: 31 and 8 in the DWG, the twin's saving program's 33 and 29.
  if (kind == "HELIX" && (code == 90 || code == 91)) return ours.count(code) != 0;
  const bool dimension = kind == "DIMENSION" || kind == "ARC_DIMENSION";
  if (dimension && (code == 280 || code == 73 || code == 74 || code == 75)) return true;
  if ((kind == "REGION" || kind == "3DSOLID" || kind.ends_with("SURFACE")) &&
      (code == 1 || code == 3 || code == 290 || code == 2))
    return true;
  if (kind == "LEADER" && !box_size_stored && (code == 40 || code == 41)) return true;
  // An ACAD_TABLE's anonymous block, numbered anew like a dimension's.
  if (kind == "ACAD_TABLE" && code == 2) {
    const auto mine = ours.find(2);
    return mine != ours.end() && mine->second.size() == 1 && mine->second[0].starts_with("*T") &&
           twin.at(2).size() == 1 && twin.at(2)[0].starts_with("*T");
  }
  if (dimension && code == 2) {
    const auto mine = ours.find(2);
    return mine != ours.end() && mine->second.size() == 1 && mine->second[0].starts_with("*D") &&
           twin.at(2).size() == 1 && twin.at(2)[0].starts_with("*D");
  }
  if ((kind == "MTEXT" && code == 46) || (kind == "LWPOLYLINE" && code == 43)) {
    return ours.count(code) == 0 && twin.at(code).size() == 1 &&
           twin_test::twin_same(twin.at(code)[0], "0.0");
  }
  if (kind == "VERTEX" && code == 70) {
    const auto marker = twin.find(100);
    return ours.count(70) == 0 && marker != twin.end() &&
           std::find(marker->second.begin(), marker->second.end(), "AcDbPolygonMeshVertex") !=
               marker->second.end();
  }
  if (kind == "IMAGE" && code == 290) return ours.count(code) == 0;
  if (kind == "LIGHT" && code == 90) {
    const auto mine = ours.find(90);
    return mine != ours.end() && mine->second.size() == 1 && twin.at(90).size() == 2 &&
           twin_test::twin_same(mine->second[0], twin.at(90)[0]) && ours.count(63) != 0;
  }
  if (kind == "WIPEOUT" && (code == 340 || code == 360)) {
    return ours.count(code) == 0 && twin.at(code).size() == 1 && twin.at(code)[0] == "0";
  }
  if (kind == "SPLINE" && entity_twin_fit_only(twin, ours)) {
    if (code == 10 || code == 20 || code == 30 || code == 40 || code == 41 || code == 72 || code == 73)
      return true;
    if (code == 70 && ours.count(70) != 0 && ours.at(70).size() == 1 && twin.at(70).size() == 1) {
      return (std::atoi(twin.at(70)[0].c_str()) & ~8) == (std::atoi(ours.at(70)[0].c_str()) & ~8);
    }
  }
  if ((kind == "IMAGE" || kind == "WIPEOUT") && code == 91 && entity_twin_closed_clip(twin) &&
      ours.count(91) != 0 && ours.at(91).size() == 1 && twin.at(91).size() == 1) {
    return std::atoi(twin.at(91)[0].c_str()) == std::atoi(ours.at(91)[0].c_str()) + 1;
  }
  if (kind == "SHAPE" && code == 2) {
    const auto mine = ours.find(2);
    return mine != ours.end() && mine->second.size() == 1 && mine->second[0].empty();
  }
  if (code == 210 || code == 220 || code == 230) {
    return ours.count(code) == 0 && entity_twin_default_normal(twin, 210) &&
           entity_twin_default_normal(twin, 220) && entity_twin_default_normal(twin, 230);
  }
  return false;
}

TEST(EntityWriterTwins, PrimitiveDimensionAndLeaderRecordsMatchTheTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path base = root / "libredwg" / "test" / "test-data";
  std::map<std::string, std::size_t> compared;
  // Not example_r13 and example_r14: their twins were saved with other
  // handles and with the later kinds exploded into anonymous blocks.
  for (const char* name : {"2000/entities-2d", "2000/entities-3d", "2000/Leader",
                           "2000/PolyLine2D",  "2000/PolyLine3D",  "2000/TS1",
                           "2004/Leader",      "2004/Surface",     "2004/Underlay",
                           "2007/Leader",      "2007/Polyline",    "2007/Text",
                           "2010/Leader",      "2010/gh209_1",     "2013/Leader",
                           "2013/gh109_1",     "2018/Leader",      "2018/LiveSection1",
                           "example_2000",     "example_2004",     "example_2007",
                           "example_2010",     "example_2013",     "example_2018",
                           "sample_2000",      "sample_2018",      "2000/Constraints",
                           "2004/Constraints", "2004/material",    "2007/Arc",
                           "2007/circle",      "2007/Constraints", "2007/ConstructionLine",
                           "2007/Donut",       "2007/Ellipse",     "2007/Helix",
                           "2007/Line",        "2007/Polygon",     "2007/RAY",
                           "2010/Constraints", "2013/Constraints", "2018/Constraints"}) {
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
    const bool word_break_written = static_cast<std::uint8_t>(read.value().document.version) >=
                                    static_cast<std::uint8_t>(DwgVersion::AC1027);
    const bool utf8 = static_cast<std::uint8_t>(read.value().document.version) >=
                      static_cast<std::uint8_t>(DwgVersion::AC1021);
    auto written = write_dxf_document({&read.value().document, 255, false});
    ASSERT_TRUE(written.ok()) << written.error().message();
    std::istringstream ours_in(written->bytes);
    const EntityTwinRecords ours = entity_twin_records(ours_in);
    std::ifstream twin_in(dxf, std::ios::binary);
    const EntityTwinRecords twin = entity_twin_records(twin_in);
    for (const auto& [handle, record] : twin) {
      SCOPED_TRACE(record.kind + " " + handle);
      // A 2D polyline our writer may write as LWPOLYLINE, without VERTEX
      // records, where the twin keeps POLYLINE.
      const auto lw = ours.find(record.kind == "VERTEX" ? record.owner : handle);
      if ((record.kind == "POLYLINE" || record.kind == "VERTEX") && lw != ours.end() &&
          lw->second.kind == "LWPOLYLINE") {
        continue;
      }
      const auto it = ours.find(handle);
      if (it == ours.end()) {
        ADD_FAILURE() << "not written";
        continue;
      }
      if (it->second.kind != record.kind) {
        ADD_FAILURE() << "written as " << it->second.kind;
        continue;
      }
      const bool multileader = record.kind == "MULTILEADER";
      const auto own_part = [&](const std::vector<EntityTwinGroup>& groups) {
        if (multileader) return entity_twin_without_line_overrides(groups);
        if (record.kind == "HELIX") return entity_twin_helix_part(groups);
        return groups;
      };
      std::vector<EntityTwinGroup> our_groups = own_part(it->second.groups);
      std::vector<EntityTwinGroup> twin_groups = own_part(record.groups);
      if (record.kind == "ACAD_TABLE")
        table_twin_align(twin_groups, our_groups, read.value().document.version);
      const EntityTwinValues mine = twin_test::twin_values(our_groups);
      const EntityTwinValues theirs = twin_test::twin_values(twin_groups);
      for (const auto& [code, values] : theirs) {
        if (entity_twin_code_exempt(record.kind, code, theirs, mine, box_size_stored)) continue;
        // Our writer adds the word-break and extend-to-text flags of a
        // MULTILEADER from AC1027 only; the twins write them for every release.
        if (multileader && code == 295 && !word_break_written && mine.count(295) == 0) continue;
        const auto found = mine.find(code);
        const std::vector<std::string> none;
        const std::vector<std::string>& written = found != mine.end() ? found->second : none;
        std::vector<std::string> expected = values;
        for (std::string& v : expected) v = entity_twin_unescape(v, utf8);
        if ((record.kind == "IMAGE" || record.kind == "WIPEOUT") && (code == 14 || code == 24) &&
            entity_twin_closed_clip(theirs) && expected.size() == written.size() + 1) {
          expected.pop_back();
        }
        // A line break of a tolerance's text: the twins write it caret-encoded,
        // our string writer as a paragraph break.
        if (record.kind == "TOLERANCE" && code == 1) {
          for (std::string& v : expected) {
            for (std::size_t at = v.find("^J"); at != std::string::npos; at = v.find("^J", at + 2))
              v.replace(at, 2, "\\P");
          }
        }
        // The twins leave out an LWPOLYLINE vertex's bulge when it is 0.
        std::vector<std::string> kept = written;
        if (record.kind == "LWPOLYLINE" && code == 42 && kept.size() != expected.size()) {
          std::erase_if(kept, [](const std::string& v) { return twin_test::twin_same(v, "0.0"); });
        }
        bool same = kept.size() == expected.size();
        for (std::size_t k = 0; same && k < expected.size(); ++k)
          same =
              twin_test::twin_same(kept[k], expected[k]) ||
              entity_twin_same_to_six_places(kept[k], expected[k]) ||
              (record.kind.ends_with("SURFACE") && entity_twin_surface_padding(code, kept[k], expected[k]));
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
  for (const char* kind : {"POINT",         "LINE",
                           "CIRCLE",        "ARC",
                           "DIMENSION",     "LEADER",
                           "3DFACE",        "TEXT",
                           "MTEXT",         "ATTRIB",
                           "ATTDEF",        "INSERT",
                           "LWPOLYLINE",    "POLYLINE",
                           "VERTEX",        "IMAGE",
                           "WIPEOUT",       "SPLINE",
                           "TOLERANCE",     "HATCH",
                           "MLINE",         "MESH",
                           "PDFUNDERLAY",   "SECTIONOBJECT",
                           "ARC_DIMENSION", "REGION",
                           "3DSOLID",       "LIGHT",
                           "MULTILEADER",   "ELLIPSE",
                           "XLINE",         "RAY",
                           "SOLID",         "TRACE",
                           "SHAPE",         "HELIX",
                           "VIEWPORT",      "EXTRUDEDSURFACE",
                           "LOFTEDSURFACE", "REVOLVEDSURFACE",
                           "SWEPTSURFACE",  "PLANESURFACE",
                           "OLE2FRAME",     "ACAD_TABLE"}) {
    EXPECT_NE(compared.count(kind), 0u) << kind << " never compared";
  }
}

}  // namespace
}  // namespace kestrand
