// The sample drawings that come as a DWG file and its DXF twin: this reader on
// the DXF and the DWG reader on the DWG give the same entity counts per type,
// the same layer, block and layout names and the same header values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "kestrand/io/dwg/dwg_reader.h"
#include "sweep_support.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

// Pairs up drawings by file name, reads both halves and reduces the two documents to views of
// counts, names and number texts that can be compared as strings. The test walks the folder,
// builds one view per document and turns the two views into a single line of differences, which
// must equal the entry kept for that DXF path, or be empty when there is none. An entry whose
// difference has gone away therefore fails just as a new difference does. The DXF view is passed
// first throughout, so "a vs b" reads as DXF against DWG.
struct TwinView {
  std::map<std::string, std::size_t> entities_by_type;
  std::vector<std::string> layers;
  std::vector<std::string> blocks;
  std::set<std::string> layouts;
  std::map<std::string, std::string> header;
};

// Ten significant digits decide what counts as equal: 9.433333 and 9.433333333 stay different
// texts, while values that part after the tenth digit give the same one. The expected texts in the
// table were spelled with this precision, so a change here alters the extents in them.
std::string twin_number_text(double value) {
  std::ostringstream out;
  out.precision(10);
  out << value;
  return out.str();
}

std::string twin_point_text(const Vector3& point) {
  return twin_number_text(point.x) + "," + twin_number_text(point.y) + "," + twin_number_text(point.z);
}

// Both documents go through this one function, so the two views hold the same header keys and have
// their names prepared in the same way.
TwinView twin_view(const CadDocument& document) {
  const sweep::DocumentSummary summary = sweep::summarize(document);
  TwinView view;
  // The DWG reader keeps block ends as ENDBLK entities, this reader in the
  // block records: the framing of block definitions is left out.
  view.entities_by_type = sweep::without_block_framing(summary, document).entities_by_type;
  // The lookups with at() rely on summarize entering every table name, even for a table without
  // records; a missing key would throw.
  view.layers = summary.table_names.at("LAYER");
  view.blocks = summary.table_names.at("BLOCK_RECORD");
  view.layouts = summary.layout_names;
  // The vectors are compared element by element, so they are sorted to keep the table order of the
  // two readers out of the result. Unlike a set, a sorted vector still shows a name that occurs a
  // different number of times.
  std::sort(view.layers.begin(), view.layers.end());
  std::sort(view.blocks.begin(), view.blocks.end());
  const HeaderVariables& h = document.header;
  // The version is compared as the number of its enum value and names are compared exactly, so
  // BYLAYER against ByLayer is a difference. The map sorts by key, which puts the $ variables in
  // alphabetical order and "version" last; differences are printed in that order.
  view.header = {
      {"version", std::to_string(static_cast<int>(document.version))},
      {"$INSBASE", twin_point_text(h.insbase)},
      {"$EXTMIN", twin_point_text(h.extmin)},
      {"$EXTMAX", twin_point_text(h.extmax)},
      {"$LTSCALE", twin_number_text(h.ltscale)},
      {"$TEXTSIZE", twin_number_text(h.textsize)},
      {"$DIMSCALE", twin_number_text(h.dimscale)},
      {"$CLAYER", h.clayer},
      {"$TEXTSTYLE", h.textstyle},
      {"$DIMSTYLE", h.dimstyle},
      {"$CELTYPE", h.celtype},
  };
  return view;
}

// The order of the parts is fixed: entity counts, layer names, block names, layouts, then header
// values. The expected texts repeat it, along with the "; " that closes each part. For layers and
// blocks the text says that the names differ but not which ones, so "block names; " stands for
// whatever the difference is.
std::string twin_differences(const TwinView& dxf, const TwinView& dwg) {
  std::ostringstream out;
  sweep::differ_maps(out, "entities", dxf.entities_by_type, dwg.entities_by_type);
  if (dxf.layers != dwg.layers) out << "layer names; ";
  if (dxf.blocks != dwg.blocks) out << "block names; ";
  sweep::differ_sets(out, "layouts", dxf.layouts, dwg.layouts);
  // Walking the keys of the DXF view is enough, and at() on the other view finds each of them,
  // because twin_view fills the same keys for both.
  for (const auto& [name, value] : dxf.header) {
    if (dwg.header.at(name) != value) out << name << " " << value << " vs " << dwg.header.at(name) << "; ";
  }
  return out.str();
}

// Reads a DWG held in memory. An error is handed on to the caller, and on success the document is
// moved out of the reader's result.
CadResult<CadDocument> sweep_read_dwg(const std::string& bytes) {
  DwgReadOptions options;
  // The span refers to the bytes of the string and copies nothing, so the string has to stay alive
  // and unchanged until the read returns.
  options.input = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto result = read_dwg_file(options);
  if (!result.ok()) return std::move(result).error();
  return std::move(result.value().document);
}

// Twins that differ, by DXF path below the test-data folder: what differs.
const std::map<std::string, std::string>& known_twin_differences() {
  // Built once, on the first call. Keys are relative to the test-data folder, use forward slashes
  // and are case-sensitive, as in 2007/circle.dxf. A value must match the output of
  // twin_differences to the character: "$DIMSTYLE ISO-25 vs Standard; " means the DXF gave ISO-25
  // and the DWG Standard, and "-" marks an entity type absent on that side. When a reader change
  // removes a listed difference, its text has to be taken out here too.
  static const std::map<std::string, std::string> known = {
      // The DXF twins were saved apart from their DWG files: extents and, in
      // the example drawings, content differ between the files themselves.
      // The DWG reader names the current dimension and text style Standard
      // where the twin names another. The DWG reader keeps one record of
      // gh109_1.dwg, the proxy entities, as unknown records, where this
      // reader keeps the proxies as proxy entities; PolyLine2D.dwg holds a
      // layout print configuration entity that its twin leaves out.
      {"2000/PolyLine2D.dxf", "entities EXTENDED_ENTITY: - vs 1; "},
      {"2000/PolyLine3D.dxf", "$EXTMAX 0,0,0 vs 1e-20,1e-20,1e-20; "},
      {"2000/TS1.dxf", "$DIMSTYLE Some sDim style vs Standard; $EXTMAX 36.52389828,57.94671367,1.44090089 vs 36.52501298,57.94916565,1.440944866; $EXTMIN 0,-22.39344715,0 vs -0.001114535882,-22.39589875,-4.396945067e-05; "},
      {"2004/Surface.dxf", "$DIMSTYLE ISO-25 vs Standard; "},
      {"2004/Underlay.dxf", "$DIMSTYLE ISO-25 vs Standard; "},
      {"2007/Arc.dxf", "$EXTMAX -9.900218976,14.96838935,0 vs 5.117429494,16.19610734,0; "},
      {"2007/Donut.dxf", "$EXTMAX 28.34607991,5.611665978,0 vs 36.37261994,15.20342486,0; $EXTMIN 23.34607991,0.6116659775,0 vs 14.90696062,0.6116659775,0; "},
      {"2007/Ellipse.dxf", "$EXTMAX 20.2997963,18.09126669,0 vs 30.15081121,18.78661256,0; $EXTMIN 1.986721348,0.9835234637,0 vs 1.985371405,0.9824887071,0; "},
      {"2007/Helix.dxf", "$EXTMAX 8.989175954,18.88377875,1 vs 41.91227101,23.52653921,1; $EXTMIN -3.707872694,6.957960899,0 vs -3.687919265,5.806437112,0; "},
      {"2007/Line.dxf", "$EXTMAX 21.60776672,16.63754474,0 vs 32.37233213,16.63754474,0; $EXTMIN 11.03073729,2.811923503,0 vs 9.755492538,2.811923503,0; "},
      {"2007/Polygon.dxf", "$EXTMAX 41.67411692,16.07391524,0 vs 41.67411692,17.2029951,0; $EXTMIN 28.92167004,3.413020811,0 vs 2.475597628,1.649401579,0; "},
      {"2007/Polyline.dxf", "$EXTMAX 20.78260831,14.72668651,0 vs 1e-20,1e-20,1e-20; $EXTMIN 9.005348631,2.212438555,0 vs 1e+20,1e+20,1e+20; "},
      {"2007/Text.dxf", "$EXTMAX 18.47622464,14.16679839,0 vs 1e-20,1e-20,1e-20; $EXTMIN 7.327520687,13.85468508,0 vs 1e+20,1e+20,1e+20; "},
      {"2007/circle.dxf", "$EXTMAX 36.97973433,12.43802304,0 vs 1e-20,1e-20,1e-20; $EXTMIN 9.918906636,-14.62280465,0 vs 1e+20,1e+20,1e+20; "},
      {"2010/gh209_1.dxf", "$EXTMAX 8.527817497,14.57664134,0 vs 25.93028451,14.5926759,0; $EXTMIN 6.288303354,10.1797181,0 vs 6.288303354,9.86070422,0; $TEXTSTYLE 1 vs Standard; "},
      {"2013/gh109_1.dxf", "entities EXTENDED_ENTITY: 25 vs -; entities UNKNOWN: - vs 25; $DIMSTYLE STANDARD vs Standard; $EXTMAX 25577.14955,13414.28336,0 vs 25580.6806,13414.34638,3.492460365e-08; $EXTMIN -1296.38188,-5800,0 vs -1297.947202,-5801.153476,-0.0015258207; "},
      {"2018/Leader.dxf", "layer names; "},
      {"example_2000.dxf", "$DIMSTYLE ISO-25 vs Standard; $EXTMAX 860276.0218,1053820.515,215.9295327 vs 860276.0218,1053820.515,218.7675989; $EXTMIN -2680430.068,-1672547.18,-215.9295327 vs -2680430.068,-1672547.18,-218.7675989; "},
      {"example_2004.dxf", "block names; $DIMSTYLE ISO-25 vs Standard; "},
      {"example_2007.dxf", "block names; $DIMSTYLE ISO-25 vs Standard; "},
      {"example_2010.dxf", "block names; $DIMSTYLE ISO-25 vs Standard; "},
      {"example_2013.dxf", "block names; $DIMSTYLE ISO-25 vs Standard; "},
      {"example_2018.dxf", "block names; $DIMSTYLE ISO-25 vs Standard; $EXTMAX 860276.0218,1053820.515,299.2890451 vs 860276.0218,1053820.515,252.0242815; $EXTMIN -2680430.068,-1672547.18,-299.2890451 vs -2680430.068,-1672547.18,-252.0242815; "},
      {"example_r13.dxf", "entities ACAD_TABLE: - vs 1; entities ARC: 7 vs 5; entities ARC_DIMENSION: - vs 1; entities INSERT: 14 vs 12; entities LIGHT: - vs 1; entities LINE: 1369 vs 1367; entities MTEXT: 20 vs 19; entities POINT: 50 vs 46; entities SOLID: 18 vs 16; entities VIEWPORT: 1 vs 2; block names; layouts: 0 only in the first, 2 only in the second (e.g. Layout1); $CELTYPE BYLAYER vs ByLayer; $DIMSTYLE ISO-25 vs Standard; $TEXTSTYLE STANDARD vs Standard; "},
      {"example_r14.dxf", "entities ACAD_TABLE: - vs 1; entities ARC: 7 vs 5; entities ARC_DIMENSION: - vs 1; entities EXTENDED_ENTITY: 1 vs -; entities INSERT: 12 vs 10; entities LIGHT: - vs 1; entities LINE: 70 vs 68; entities MTEXT: 19 vs 18; entities MULTILEADER: - vs 1; entities POINT: 50 vs 46; entities SOLID: 17 vs 15; entities VIEWPORT: 1 vs 2; block names; layouts: 0 only in the first, 2 only in the second (e.g. Layout1); $CELTYPE BYLAYER vs ByLayer; $DIMSTYLE ISO-25 vs Standard; $TEXTSTYLE STANDARD vs Standard; "},
      {"r11/entities-2d.dxf", "block names; $CELTYPE BYLAYER vs ByLayer; $DIMSTYLE *UNNAMED vs Standard; $EXTMAX 9.433333,9.127279,5 vs 9.433333333,9.127279221,5; $EXTMIN 0.860128,0,0 vs 0.8601282526,0,0; $TEXTSTYLE STANDARD vs Standard; "},
      {"r11/entities-3d.dxf", "block names; $CELTYPE BYLAYER vs ByLayer; $DIMSTYLE *UNNAMED vs Standard; $EXTMAX 9.433333,9.127279,5 vs 9.433333333,9.127279221,5; $TEXTSTYLE STANDARD vs Standard; "},
      {"r14/Leader.dxf", "entities EXTENDED_ENTITY: 1 vs -; entities MULTILEADER: - vs 1; block names; layouts: 0 only in the first, 2 only in the second (e.g. Layout1); $CELTYPE BYLAYER vs ByLayer; $DIMSTYLE STANDARD vs Standard; $TEXTSTYLE STANDARD vs Standard; "},
      {"sample_2000.dxf", "$DIMSTYLE ISO-25 vs Standard; $EXTMAX 219.6812627,194.6957591,0 vs 219.7091682,194.7023169,3.492460365e-08; $EXTMIN -50.31873725,-85.30424088,0 vs -50.321044,-85.32133425,-0.0015258207; "},
      {"sample_2018.dxf", "$DIMSTYLE ISO-25 vs Standard; "},
  };
  return known;
}

TEST(SweepDwgTwins, DxfAndDwgTwinsGiveTheSameDrawing) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path folder = root / "libredwg" / "test" / "test-data";
  std::size_t pairs = 0;
  // With the error code, a folder that cannot be opened yields the end iterator instead of an
  // exception. The loop then does nothing, and the check on the pair count at the end fails.
  std::error_code ec;
  std::vector<std::filesystem::path> dxfs;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // The extension is compared as it is written, so a .DXF in capitals is not picked up here,
    // although sample_dxf_files would take it.
    if (it->is_regular_file() && it->path().extension() == ".dxf") dxfs.push_back(it->path());
  }
  // Directory iteration has no specified order; sorting makes the comparisons and their failures
  // come in the same order on each run.
  std::sort(dxfs.begin(), dxfs.end());
  for (const std::filesystem::path& dxf_path : dxfs) {
    std::filesystem::path dwg_path = dxf_path;
    // The twin has the same folder and stem: 2007/Arc.dxf looks for 2007/Arc.dwg. A DXF without
    // one is passed over and not counted.
    dwg_path.replace_extension(".dwg");
    if (!std::filesystem::is_regular_file(dwg_path, ec)) continue;
    const std::optional<std::string> dxf_text = sweep::file_text(dxf_path);
    const std::optional<std::string> dwg_bytes = sweep::file_text(dwg_path);
    if (!dxf_text || !dwg_bytes) continue;
    // The DWG reader reads release 11/12 (AC1009) and later.
    static const std::set<std::string> kReadReleases = {"AC1009", "AC1012", "AC1014", "AC1015", "AC1018",
                                                        "AC1021", "AC1024", "AC1027", "AC1032"};
    // A DWG file starts with its six-character release tag. substr also copes with a file shorter
    // than that: it returns what there is, which is not in the set, so the pair is skipped.
    if (kReadReleases.count(dwg_bytes->substr(0, 6)) == 0) continue;
    SCOPED_TRACE(dxf_path.string());
    // The DXF is read in recover mode here, whereas read_text is strict by default.
    CadResult<CadDocument> from_dxf = sweep::read_text(*dxf_text, true);
    CadResult<CadDocument> from_dwg = sweep_read_dwg(*dwg_bytes);
    // A failed read ends the whole test, leaving later pairs uncompared, whereas a mere difference
    // below is recorded and the loop goes on. The scoped trace names the file in both cases.
    ASSERT_TRUE(from_dxf.ok()) << from_dxf.error().message();
    ASSERT_TRUE(from_dwg.ok()) << from_dwg.error().message();
    ++pairs;
    // lexically_relative works on the path text alone and generic_string gives forward slashes on
    // every platform, so the result has the form of the table keys, such as 2018/Leader.dxf.
    const auto known = known_twin_differences().find(dxf_path.lexically_relative(folder).generic_string());
    EXPECT_EQ(twin_differences(twin_view(from_dxf.value()), twin_view(from_dwg.value())),
              known == known_twin_differences().end() ? std::string() : known->second);
  }
  std::printf("DWG/DXF twins compared: %zu\n", pairs);
  // Without this check a run in which every file was skipped would pass, having compared nothing.
  EXPECT_GT(pairs, 0u);
}

}  // namespace
}  // namespace kestrand
