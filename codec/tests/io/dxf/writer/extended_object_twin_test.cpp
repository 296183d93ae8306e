// Objects and symbol-table records of sample DWG files, written as DXF: every
// record of the kinds below that the DXF twin saved beside the drawing holds
// carries the twin's values after its head, compared by handle. The head
// (reactors, extension dictionary, owner) is left aside: the twins renumber
// extension dictionaries. The view styles and the sun must match group for
// group in the twin's order; the other kinds are compared per subclass and
// group code, each code's values in record order, because the twins order
// some groups otherwise and leave out groups at their default values that our
// writer always writes: every value of the twin must be there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "io/dwg/sample_dwg.h"
#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/twin_groups.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

struct ObjectTwinRecord {
  std::string kind;
  std::vector<twin_test::TwinGroup> groups;  // from the first subclass marker up to the extended data
};
using ObjectTwinRecords = std::map<std::uint64_t, ObjectTwinRecord>;

// Compared group for group, in order.
const std::set<std::string> kStrictKinds = {"ACDBDETAILVIEWSTYLE", "ACDBSECTIONVIEWSTYLE", "SUN"};

// In the order of how many records the twins hold.
const std::vector<std::string> kObjectTwinKinds = {"DICTIONARY",
                                                   "SCALE",
                                                   "XRECORD",
                                                   "DICTIONARYVAR",
                                                   "APPID",
                                                   "BLOCK_RECORD",
                                                   "LTYPE",
                                                   "LAYOUT",
                                                   "MATERIAL",
                                                   "LAYER",
                                                   "STYLE",
                                                   "DIMSTYLE",
                                                   "DIMASSOC",
                                                   "VPORT",
                                                   "MLINESTYLE",
                                                   "MLEADERSTYLE",
                                                   "ACDBDICTIONARYWDFLT",
                                                   "ACDBPLACEHOLDER",
                                                   "ACDBDETAILVIEWSTYLE",
                                                   "TABLESTYLE",
                                                   "ACDBSECTIONVIEWSTYLE",
                                                   "IMAGEDEF_REACTOR",
                                                   "ACDBASSOCNETWORK",
                                                   "ACDBASSOCDEPENDENCY",
                                                   "ACDBASSOCGEOMDEPENDENCY",
                                                   "GROUP",
                                                   "ACDBASSOCACTION",
                                                   "ACDBASSOCPATHACTIONPARAM",
                                                   "WIPEOUTVARIABLES",
                                                   "RASTERVARIABLES",
                                                   "IMAGEDEF",
                                                   "ACDBASSOCPERSSUBENTMANAGER",
                                                   "ACDBASSOCEDGEACTIONPARAM",
                                                   "SORTENTSTABLE",
                                                   "RAPIDRTRENDERSETTINGS",
                                                   "ACDBPERSSUBENTMANAGER",
                                                   "ACDBASSOCOSNAPPOINTREFACTIONPARAM",
                                                   "ACDBASSOCVERTEXACTIONPARAM",
                                                   "ACDBASSOC2DCONSTRAINTGROUP",
                                                   "ACDB_LEADEROBJECTCONTEXTDATA_CLASS",
                                                   "SUN",
                                                   "FIELD",
                                                   "ACSH_HISTORY_CLASS",
                                                   "ACSH_SWEEP_CLASS",
                                                   "ACAD_EVALUATION_GRAPH",
                                                   "VIEW",
                                                   "VISUALSTYLE",
                                                   "DATATABLE",
                                                   "ACDBASSOCEXTRUDEDSURFACEACTIONBODY",
                                                   "ACDBASSOCLOFTEDSURFACEACTIONBODY",
                                                   "ACDBASSOCSWEPTSURFACEACTIONBODY",
                                                   "CSACDOCUMENTOPTIONS",
                                                   "FIELDLIST",
                                                   "GEODATA",
                                                   "PDFDEFINITION",
                                                   "SECTION_MANAGER",
                                                   "SECTION_SETTINGS"};

ObjectTwinRecords object_twin_records(std::istream& in) {
  static const std::set<std::string> kinds(kObjectTwinKinds.begin(), kObjectTwinKinds.end());
  ObjectTwinRecords out;
  std::string code_line;
  std::string value;
  std::string kind;
  ObjectTwinRecord* current = nullptr;
  bool body = false;
  bool done = false;
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const int code = std::atoi(twin_test::twin_trim(code_line).c_str());
    value = twin_test::twin_trim(value);
    if (code == 0) {
      kind = kinds.count(value) != 0 ? value : std::string();
      current = nullptr;
      continue;
    }
    if (kind.empty()) continue;
    if (current == nullptr) {
      if (code == 5 || (code == 105 && kind == "DIMSTYLE")) {
        current = &out[std::stoull(value, nullptr, 16)];
        current->kind = kind;
        body = false;
        done = false;
      }
      continue;
    }
    body = body || code == 100;
    if (!body || done) continue;
    if (code >= 1000) {
      done = true;
      continue;
    }
    current->groups.push_back({code, value});
  }
  return out;
}

// A record's groups split at its subclass markers: each marker (with the
// count of the same marker before it) and the values after it by code.
using ObjectTwinSegments = std::map<std::pair<std::string, int>, twin_test::TwinValues>;

ObjectTwinSegments object_twin_segments(const std::vector<twin_test::TwinGroup>& groups) {
  ObjectTwinSegments out;
  std::map<std::string, int> seen;
  twin_test::TwinValues* current = nullptr;
  for (const twin_test::TwinGroup& g : groups) {
    if (g.code == 100 || current == nullptr) {
      const std::string marker = g.code == 100 ? g.value : std::string();
      current = &out[{marker, seen[marker]++}];
      if (g.code == 100) continue;
    }
    (*current)[g.code].push_back(g.value);
  }
  return out;
}

std::string object_twin_upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A real the twin prints with fewer digits (six decimals in the page-setup
// and dimension records of some releases) agrees when ours rounds to it.
bool object_twin_same_real(const std::string& twin, const std::string& ours) {
  const std::size_t dot = twin.find('.');
  if (dot == std::string::npos || twin.find_first_of("eE") != std::string::npos) return false;
  const std::size_t decimals = twin.size() - dot - 1;
  if (decimals == 0 || decimals > 6) return false;
  char* end_a = nullptr;
  char* end_b = nullptr;
  const double x = std::strtod(twin.c_str(), &end_a);
  const double y = std::strtod(ours.c_str(), &end_b);
  if (*end_a != '\0' || *end_b != '\0' || ours.empty()) return false;
  return std::fabs(x - y) <= 0.5 * std::pow(10.0, -static_cast<double>(decimals)) * (1.0 + 1e-9);
}

// Names the twins write in another letter case: linetype names of multiline
// style elements ("BYLAYER"), font file names of text styles, style names
// held by drawing variables ("STANDARD").
bool object_twin_case_free(const std::string& kind, int code) {
  return (kind == "MLINESTYLE" && code == 6) || (kind == "STYLE" && (code == 3 || code == 4)) ||
         (kind == "DICTIONARYVAR" && code == 1);
}

bool object_twin_values_agree(const std::string& kind, int code, const std::vector<std::string>& twin,
                              const std::vector<std::string>& ours) {
  if (twin.size() != ours.size()) return false;
  for (std::size_t i = 0; i < twin.size(); ++i) {
    if (twin_test::twin_same(twin[i], ours[i]) || object_twin_same_real(twin[i], ours[i])) continue;
    if (object_twin_case_free(kind, code) && object_twin_upper(twin[i]) == object_twin_upper(ours[i]))
      continue;
    return false;
  }
  return true;
}

// A material record of the twin for one of the three built-in materials.
bool object_twin_builtin_material(const twin_test::TwinValues& twin) {
  const auto name = twin.find(1);
  if (name == twin.end() || name->second.size() != 1) return false;
  const std::string upper = object_twin_upper(name->second[0]);
  return upper == "GLOBAL" || upper == "BYLAYER" || upper == "BYBLOCK";
}

// The differences between a record of the twin and ours that are not faults:
// a layer record carries no material handle (347) and no null visual style
// (348 0), which the twins write; the anonymous blocks (*D, *U and the like)
// are numbered anew on output, so a block record's name keeps only its prefix;
// a block record lists its references (331) in the document's order where the
// twins sort them; the release 2000 and 2004 twins clear the referenced bit
// (64 of group 70) of dimension-style, viewport and view records; and the
// twins store the window of the session that saved them in the view centre,
// height and aspect ratio (12, 22, 40, 41) of the "*Active" viewport. In
// xrecords the twins put their own product and release into the
// saving-program stamp (the 300 texts ending in "ACD_F_S"), and store
// thumbnail bitmaps (310 starting with a bitmap header) of their own. A
// multileader style writes no null arrowhead or block handle (341, 343 0) and
// none of the groups from AC1024 on (179, the attachments 271 to 273, 298)
// that the twins write. A visual style writes its leading word under 177 (the
// twins of AC1027 and later write 3 where the DWG holds 2) and true colours
// under 420 (the twins use 421, 424 and 425); for AC1021 and older it writes
// the fixed body, which has no colour numbers (62), and the twins write the
// saving session's values where the DWG body holds others (face lighting
// quality 72 3 for 2, edge style 91 2 for 10, opacity and specular 40 and 41
// without the sign that turns them off). True black (DWG colour value
// 0xC2000000) goes out as 420 0 after a nearest palette number, which the
// AC1032 twins give as 178 where ours and the AC1027 twins give 18. The
// three built-in materials (Global, ByLayer, ByBlock) are written in their
// short form, which leaves out the map projections the twins write (73, 78,
// 172, 176, 270 and 274: 2 in the AC1015 twins, 1 in the AC1027 ones) and a
// diffuse map source that is a file (72 1, in the AC1032 twins). The twins
// leave out a self-illumination of 0, so their one 90 (the ambient colour)
// is ours without our last 90 when our 149 is 0. The twins of AC1021 and
// later give a table style a leading 280 0 before its name, which ours
// (written from the decoded style) does not carry.
bool object_twin_code_exempt(const std::string& kind, int code, const twin_test::TwinValues& twin,
                             const twin_test::TwinValues& ours, bool referenced_cleared,
                             bool fixed_visual_style) {
  const auto& theirs = twin.at(code);
  const auto mine = ours.find(code);
  const bool one_each = mine != ours.end() && mine->second.size() == 1 && theirs.size() == 1;
  if (kind == "LAYER" && code == 347) return mine == ours.end();
  if (kind == "LAYER" && code == 348) {
    return mine == ours.end() && theirs.size() == 1 && theirs[0] == "0";
  }
  if (kind == "BLOCK_RECORD" && code == 2 && one_each) {
    const std::string& a = theirs[0];
    const std::string& b = mine->second[0];
    return a.size() > 2 && b.size() > 2 && a[0] == '*' && a.compare(0, 2, b, 0, 2) == 0 &&
           a.find_first_not_of("0123456789", 2) == std::string::npos &&
           b.find_first_not_of("0123456789", 2) == std::string::npos;
  }
  if (kind == "BLOCK_RECORD" && code == 331 && mine != ours.end()) {
    std::vector<std::string> a = theirs;
    std::vector<std::string> b = mine->second;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
  }
  if ((kind == "DIMSTYLE" || kind == "VPORT" || kind == "VIEW") && code == 70 && referenced_cleared &&
      one_each) {
    return std::atoi(theirs[0].c_str()) == (std::atoi(mine->second[0].c_str()) & ~64);
  }
  if (kind == "XRECORD" && code == 300 && mine != ours.end() && mine->second.size() == theirs.size()) {
    return theirs.size() == 3 && theirs[2] == "ACD_F_S" && mine->second[2] == "ACD_F_S";
  }
  if (kind == "XRECORD" && code == 310 && mine != ours.end()) {
    return !theirs.empty() && theirs[0].starts_with("28000000") && !mine->second.empty() &&
           mine->second[0].starts_with("28000000");
  }
  if (kind == "MLEADERSTYLE" && (code == 341 || code == 343)) {
    return mine == ours.end() && theirs.size() == 1 && theirs[0] == "0";
  }
  if (kind == "MLEADERSTYLE" && (code == 179 || code == 271 || code == 272 || code == 273 || code == 298)) {
    return mine == ours.end();
  }
  if (kind == "VISUALSTYLE" && code == 177 && one_each) return theirs[0] == "3" && mine->second[0] == "2";
  if (kind == "VISUALSTYLE" && (code == 421 || code == 424 || code == 425)) return mine == ours.end();
  if (kind == "VISUALSTYLE" && code == 62 && mine != ours.end() && mine->second.size() == theirs.size() &&
      twin.count(420) != 0) {
    for (std::size_t i = 0; i < theirs.size(); ++i) {
      if (theirs[i] != mine->second[i] && !(theirs[i] == "178" && mine->second[i] == "18")) return false;
    }
    return true;
  }
  if (kind == "VISUALSTYLE" && fixed_visual_style) {
    if (code == 62) return mine == ours.end();
    if (code == 72 && one_each) return theirs[0] == "3" && mine->second[0] == "2";
    if (code == 91 && one_each) return theirs[0] == "2" && mine->second[0] == "10";
    if ((code == 40 || code == 41) && one_each) {
      const double a = std::atof(theirs[0].c_str());
      const double b = std::atof(mine->second[0].c_str());
      return a > 0.0 && b == -a;
    }
  }
  if (kind == "TABLESTYLE" && code == 280 && mine != ours.end() && theirs.size() == mine->second.size() + 1) {
    return theirs[0] == "0" && std::equal(theirs.begin() + 1, theirs.end(), mine->second.begin());
  }
  if (kind == "MATERIAL" && object_twin_builtin_material(twin)) {
    if (code == 73 || code == 78 || code == 172 || code == 176 || code == 270 || code == 274)
      return mine == ours.end();
    if (code == 72) return mine == ours.end() && theirs.size() == 1 && theirs[0] == "1";
  }
  if (kind == "MATERIAL" && code == 90 && mine != ours.end() && mine->second.size() == theirs.size() + 1) {
    const auto unrounded = ours.find(149);
    return mine->second.back() == "0" && unrounded != ours.end() && unrounded->second.size() == 1 &&
           twin_test::twin_same(unrounded->second[0], "0") &&
           std::equal(theirs.begin(), theirs.end(), mine->second.begin());
  }
  if (kind == "VPORT" && (code == 12 || code == 22 || code == 40 || code == 41)) {
    const auto name = twin.find(2);
    return name != twin.end() && name->second.size() == 1 && name->second[0] == "*Active";
  }
  return false;
}

struct ObjectTwinEntry {
  std::string name;
  int code = 0;  // 350 soft, 360 hard owner
  std::string handle;
};

// A dictionary's entries: each name (3) with the handle after it.
std::vector<ObjectTwinEntry> object_twin_entries(const std::vector<twin_test::TwinGroup>& groups) {
  std::vector<ObjectTwinEntry> out;
  const std::string* name = nullptr;
  for (const twin_test::TwinGroup& g : groups) {
    if (g.code == 3) name = &g.value;
    if ((g.code == 350 || g.code == 360) && name != nullptr) {
      out.push_back({*name, g.code, g.value});
      name = nullptr;
    }
  }
  return out;
}

// Dictionary entries naming proxy objects of application classes that the
// DWG holds and our writer leaves out, not yet explained.
constexpr std::pair<const char*, std::uint64_t> kObjectTwinEntriesApart[] = {
    {"2010/gh209_1", 0x8E}, {"2010/gh209_1", 0x8F}, {"2013/gh109_1", 0x252}};

bool object_twin_entry_apart(const std::string& file, std::uint64_t handle) {
  return std::any_of(std::begin(kObjectTwinEntriesApart), std::end(kObjectTwinEntriesApart),
                     [&](const auto& e) { return file == e.first && handle == e.second; });
}

// The entries of a dictionary are compared as a set: the twins sort them by
// name, leave out some of ours (round-trip records, layout thumbnails) and add
// entries for records of their own or renumbered ones (extension
// dictionaries), whose handles the document does not hold. Every twin entry
// whose handle the document holds must be ours under the same name and code;
// a name the twin writes with \U+ escapes is ours in the drawing's code page,
// so there the handle and code decide.
template <class Held>
std::string object_twin_dictionary_mismatch(const std::vector<twin_test::TwinGroup>& twin,
                                            const std::vector<twin_test::TwinGroup>& ours, Held&& held) {
  std::string out;
  const std::vector<ObjectTwinEntry> mine = object_twin_entries(ours);
  for (const ObjectTwinEntry& e : object_twin_entries(twin)) {
    if (!held(std::stoull(e.handle, nullptr, 16))) continue;
    const bool escaped = e.name.find("\\U+") != std::string::npos;
    const bool found = std::any_of(mine.begin(), mine.end(), [&](const ObjectTwinEntry& m) {
      return m.code == e.code && twin_test::twin_same(m.handle, e.handle) && (escaped || m.name == e.name);
    });
    if (!found) out += "entry " + e.name + " " + std::to_string(e.code) + " " + e.handle + " not written\n";
  }
  return out;
}

// The twins write a leader's context data under the scale's subclass, with
// no marker of its own: there our marker is left out, so that its values join
// the segment before it.
std::vector<twin_test::TwinGroup> object_twin_context_groups(const std::string& kind,
                                                             const std::vector<twin_test::TwinGroup>& twin,
                                                             const std::vector<twin_test::TwinGroup>& ours) {
  constexpr const char* kMarker = "AcDbLeaderObjectContextData";
  const auto marked = [&](const twin_test::TwinGroup& g) { return g.code == 100 && g.value == kMarker; };
  if (kind != "ACDB_LEADEROBJECTCONTEXTDATA_CLASS" || std::any_of(twin.begin(), twin.end(), marked))
    return ours;
  std::vector<twin_test::TwinGroup> out = ours;
  std::erase_if(out, marked);
  return out;
}

// A draw-order table's entries (331 entity, 5 sort handle) as pairs of the
// entity and the rank of its sort handle, sorted: our writer renumbers the
// sort handles from its free handles, keeping their order, so the rank is
// what the twin and ours share. An entry without an entity (331 0) is left
// out when asked: the twin of gh109_1 drops the one its DWG holds (the twin of
// PolyLine2D keeps its own).
std::vector<std::pair<std::string, std::size_t>> object_twin_draw_order(
    const std::vector<twin_test::TwinGroup>& groups, bool without_null = false) {
  std::vector<std::pair<std::string, std::uint64_t>> entries;
  const std::string* entity = nullptr;
  for (const twin_test::TwinGroup& g : groups) {
    if (g.code == 331) entity = &g.value;
    if (g.code == 5 && entity != nullptr) {
      if (!without_null || *entity != "0") entries.emplace_back(*entity, std::stoull(g.value, nullptr, 16));
      entity = nullptr;
    }
  }
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return entries[a].second < entries[b].second; });
  std::vector<std::pair<std::string, std::size_t>> out;
  for (std::size_t rank = 0; rank < order.size(); ++rank) out.emplace_back(entries[order[rank]].first, rank);
  std::sort(out.begin(), out.end());
  return out;
}

// What differs between the twin's record and ours, one line per group code
// (or the whole listing for a strictly compared kind); empty when they agree.
std::string object_twin_mismatch(const std::string& kind, const std::vector<twin_test::TwinGroup>& twin,
                                 const std::vector<twin_test::TwinGroup>& ours, bool strict,
                                 bool referenced_cleared, bool fixed_visual_style,
                                 const std::set<int>& open_codes,
                                 const std::function<bool(std::uint64_t)>& held) {
  std::string out;
  const bool dictionary = kind == "DICTIONARY";
  if (dictionary) out += object_twin_dictionary_mismatch(twin, ours, held);
  const bool draw_order = kind == "SORTENTSTABLE";
  const auto twin_order =
      draw_order ? object_twin_draw_order(twin) : decltype(object_twin_draw_order(twin)){};
  const bool twin_has_null =
      std::any_of(twin_order.begin(), twin_order.end(), [](const auto& e) { return e.first == "0"; });
  if (draw_order && twin_order != object_twin_draw_order(ours, !twin_has_null)) {
    out += "draw order differs\n";
  }
  if (strict && kStrictKinds.count(kind) != 0) {
    bool same = ours.size() == twin.size();
    for (std::size_t i = 0; same && i < twin.size(); ++i) {
      same = ours[i].code == twin[i].code &&
             (twin_test::twin_same(ours[i].value, twin[i].value) || open_codes.count(twin[i].code) != 0);
    }
    if (same) return out;
    for (std::size_t i = 0; i < std::max(ours.size(), twin.size()); ++i) {
      out += i < ours.size() ? std::to_string(ours[i].code) + "|" + ours[i].value : std::string("-");
      out += "   ";
      out += i < twin.size() ? std::to_string(twin[i].code) + "|" + twin[i].value : std::string("-");
      out += "\n";
    }
    return "written groups next to the twin's:\n" + out;
  }
  const ObjectTwinSegments theirs = object_twin_segments(twin);
  const ObjectTwinSegments mine = object_twin_segments(object_twin_context_groups(kind, twin, ours));
  for (const auto& [marker, values] : theirs) {
    const auto segment = mine.find(marker);
    if (segment == mine.end()) {
      out += "no subclass " + marker.first + "\n";
      continue;
    }
    for (const auto& [code, expected] : values) {
      if (open_codes.count(code) != 0) continue;
      if (dictionary && (code == 3 || code == 350 || code == 360)) continue;
      if (draw_order && (code == 5 || code == 331)) continue;
      if (object_twin_code_exempt(kind, code, values, segment->second, referenced_cleared,
                                  fixed_visual_style))
        continue;
      const auto found = segment->second.find(code);
      const std::vector<std::string> none;
      const std::vector<std::string>& written = found != segment->second.end() ? found->second : none;
      if (object_twin_values_agree(kind, code, expected, written)) continue;
      out += marker.first + " group " + std::to_string(code) + ": twin";
      for (const std::string& v : expected) out += " " + v;
      out += ", written";
      for (const std::string& v : written) out += " " + v;
      out += "\n";
    }
  }
  return out;
}

struct ObjectTwinOpen {
  const char* file;
  std::uint64_t handle;
  int code;  // 0: the whole record
};

// Differences not yet explained, one record each, kept apart so that every
// other record of their kinds is still compared: a layer that the twin writes
// under a handle the DWG gives an application id, as two twins do with their
// "*Active" viewport; two multileader styles whose property-changed and
// annotative flags (295, 296) disagree with the twin, where every other style
// of every release agrees: the one of PolyLine2D is named "Annotative" in
// Russian and holds the annotative bit, which its twin (saved by another
// program) writes as property changed; the twin of gh109_1 was saved four
// weeks after the drawing and has the property-changed flag cleared.
constexpr ObjectTwinOpen kObjectTwinOpen[] = {
    {"2018/Leader", 0x9EC, 0},       {"2000/entities-2d", 0x53, 0},   {"2000/entities-3d", 0x54, 0},
    {"2000/PolyLine2D", 0x13B, 295}, {"2000/PolyLine2D", 0x13B, 296}, {"2013/gh109_1", 0x229, 295}};

// Values the twin's saving program wrote otherwise than the DWG record holds
// (the fields around them in the record agree with the twin): four model
// layouts that store no last active viewport (a soft pointer without value
// bytes) where the twin names the "*Active" viewport (331); two scale-list
// variables stored with no text, which the twin names "Imperial24"; a sun
// whose shadow type (70) the DWG gives as 2; visual styles of the
// property-list form with the face lighting quality 2 (one) and the edge
// style 10 (two) that the older bodies show too (90, see the rules above).
constexpr ObjectTwinOpen kObjectTwinSavedOtherwise[] = {
    {"2000/PolyLine2D", 0x22, 331}, {"2018/Constraints", 0x22, 331}, {"2018/Leader", 0x22, 331},
    {"sample_2000", 0x22, 331},     {"2010/gh209_1", 0xAC, 1},       {"2010/gh209_1", 0xAD, 1},
    {"2010/gh209_1", 0x2E, 70},     {"example_2018", 0x28B, 90},     {"2018/Leader", 0x182, 90},
    {"2013/gh109_1", 0x23F, 90}};

// Table-style cell background colours (63 of the three row styles) that the
// twins give as the special colour (257) where the DWG holds index 7: the
// AC1015 twin of PolyLine3D and the AC1032 twins of Constraints and Leader;
// the twins of 2000/Leader, example_2018 and sample_2018, whose styles decode
// to the same row and named cell styles, give 7 as ours does.
constexpr ObjectTwinOpen kObjectTwinTableStyleOpen[] = {
    {"2000/PolyLine3D", 0x87, 63}, {"2018/Constraints", 0x87, 63}, {"2018/Leader", 0x87, 63}};

// The embedded profile data (310) of the sweep history node of the example
// drawings, which the twins write with a fill byte (CC) past the stored bits
// and a C in the last stored half-byte where the DWG holds 0; the rest of
// their data is ours.
constexpr ObjectTwinOpen kObjectTwinSweepDataOpen[] = {{"example_2007", 0x2E2, 310},
                                                       {"example_2010", 0x2E2, 310},
                                                       {"example_2013", 0x2E2, 310},
                                                       {"example_2018", 0x2E2, 310}};

template <class F>
void for_each_object_twin_apart(F&& f) {
  for (const ObjectTwinOpen& o : kObjectTwinOpen) f(o);
  for (const ObjectTwinOpen& o : kObjectTwinSavedOtherwise) f(o);
  for (const ObjectTwinOpen& o : kObjectTwinTableStyleOpen) f(o);
  for (const ObjectTwinOpen& o : kObjectTwinSweepDataOpen) f(o);
}

bool object_twin_open(const std::string& file, std::uint64_t handle, int code) {
  bool found = false;
  for_each_object_twin_apart([&](const ObjectTwinOpen& o) {
    found = found || (file == o.file && handle == o.handle && code == o.code);
  });
  return found;
}

TEST(ExtendedObjectTwins, WrittenObjectsMatchTheDxfTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path base = root / "libredwg" / "test" / "test-data";
  std::map<std::string, std::size_t> compared;
  // Not example_r13, example_r14, r14/Leader and 2010/Leader: their twins
  // were saved with other handles.
  for (const char* name :
       {"2000/Constraints", "2000/Leader",      "2000/PolyLine2D",  "2000/PolyLine3D",   "2000/TS1",
        "2000/entities-2d", "2000/entities-3d", "2004/Constraints", "2004/Leader",       "2004/Surface",
        "2004/Underlay",    "2004/material",    "2007/Arc",         "2007/Constraints",  "2007/Leader",
        "2007/Text",        "2010/Constraints", "2010/gh209_1",     "2013/Constraints",  "2013/Leader",
        "2013/gh109_1",     "2018/Constraints", "2018/Leader",      "2018/LiveSection1", "example_2000",
        "example_2004",     "example_2007",     "example_2010",     "example_2013",      "example_2018",
        "sample_2000",      "sample_2018"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path dwg = base / (std::string(name) + ".dwg");
    const std::filesystem::path dxf = base / (std::string(name) + ".dxf");
    if (!std::filesystem::exists(dwg) || !std::filesystem::exists(dxf)) {
      ADD_FAILURE() << "missing sample " << dwg;
      continue;
    }
    auto read = read_sample_dwg(dwg, true);
    ASSERT_TRUE(read.ok()) << read.error().message();
    // The release 2000 twins leave the colour groups out of their view
    // styles: those are compared per code.
    const bool strict = static_cast<std::uint8_t>(read.value().document.version) >=
                        static_cast<std::uint8_t>(DwgVersion::AC1018);
    const bool referenced_cleared = static_cast<std::uint8_t>(read.value().document.version) <
                                    static_cast<std::uint8_t>(DwgVersion::AC1021);
    const bool fixed_visual_style = static_cast<std::uint8_t>(read.value().document.version) <
                                    static_cast<std::uint8_t>(DwgVersion::AC1024);
    auto output = write_dxf_document({&read.value().document, 255, false});
    ASSERT_TRUE(output.ok()) << output.error().message();
    std::istringstream ours_in(output->bytes);
    const ObjectTwinRecords ours = object_twin_records(ours_in);
    std::ifstream twin_in(dxf, std::ios::binary);
    const ObjectTwinRecords twin = object_twin_records(twin_in);
    for (const auto& [handle, record] : twin) {
      SCOPED_TRACE(record.kind + " " + std::to_string(handle));
      if (object_twin_open(name, handle, 0)) continue;
      std::set<int> open_codes;
      for_each_object_twin_apart([&](const ObjectTwinOpen& o) {
        if (name == std::string(o.file) && handle == o.handle && o.code != 0) open_codes.insert(o.code);
      });
      const bool held = read.value().document.objects.find(handle) != nullptr;
      const auto it = ours.find(handle);
      if (it == ours.end()) {
        // The twins add objects of their own that the DWG does not hold.
        if (!held) continue;
        ADD_FAILURE() << "not written";
        continue;
      }
      if (it->second.kind != record.kind) {
        // Such an object of the twin may sit under a handle that ours gives
        // to a symbol-table record or to a record our writer adds (the cell
        // style map of a table style and the extension dictionary holding it).
        if (!held) continue;
        ADD_FAILURE() << "written as " << it->second.kind;
        continue;
      }
      const std::string mismatch = object_twin_mismatch(
          record.kind, record.groups, it->second.groups, strict, referenced_cleared, fixed_visual_style,
          open_codes, [&](std::uint64_t h) {
            return read.value().document.objects.find(h) != nullptr && !object_twin_entry_apart(name, h);
          });
      if (!mismatch.empty()) ADD_FAILURE() << mismatch;
      ++compared[record.kind];
    }
  }
  for (const std::string& kind : kObjectTwinKinds)
    EXPECT_NE(compared.count(kind), 0u) << kind << " never compared";
}

}  // namespace
}  // namespace kestrand
