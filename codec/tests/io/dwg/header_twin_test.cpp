// The DWG header read from sample drawings, value by value against the HEADER
// section of each drawing's DXF twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/cad_color.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/version_class.h"
#include "vorn/base/text.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

// Binary mode matters for both file kinds: DWG bytes must arrive unchanged, and on platforms that
// translate line ends the size would otherwise shift. A path that cannot be opened raises nothing
// here and gives an empty string, so callers have to notice an empty result themselves.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The values of every $ variable of a DXF text's HEADER section, in order.
std::map<std::string, std::vector<std::string>> header_of(const std::string& text) {
  std::map<std::string, std::vector<std::string>> out;
  std::vector<std::string> lines;
  std::size_t at = 0;
  // Each pass takes the text up to the next newline. When the last line has no newline, find
  // returns npos and the minimum clamps it to the text's size: in "0\nEOF" the second line ends at
  // 5, `at` becomes 6 and the loop stops. Blank lines are kept, because an empty value still takes
  // up a line of its pair.
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    // DXF pads group codes, so "  9" has to lose its blanks before it can equal "9" below. The
    // trimming applies to value lines too, so blanks around a text value are not part of what gets
    // compared.
    lines.emplace_back(vorn::trim_ascii_space(std::string_view(text).substr(at, end - at)));
    at = end + 1;
  }
  // Points at the list of the variable being read and is null until the first one. Holding it
  // across later insertions is sound because std::map does not move its elements when it grows.
  std::vector<std::string>* values = nullptr;
  // DXF text is a run of line pairs, a group code and then its value, so the index moves by two to
  // stay on the codes. The i + 1 test drops a code left without a value at the end and keeps an
  // empty file from being indexed.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    // Reading ends at the first section end, which relies on HEADER being the first section of the
    // file; the section's name is not checked. The pairs that open the section come before any
    // code 9 and are dropped, since `values` is still null.
    if (lines[i] == "0" && lines[i + 1] == "ENDSEC") break;
    if (lines[i] == "9") {
      values = &out[lines[i + 1]];
    } else if (values != nullptr) {
      // The group code itself is discarded and only the order is kept. A point written as 10/1.0,
      // 20/2.0, 30/3.0 becomes the list "1.0", "2.0", "3.0", which is the x, y, z order that
      // point3 produces.
      values->push_back(lines[i + 1]);
    }
  }
  return out;
}

// The reader gets a view of `bytes`, not a copy made here, so the string must stay alive for the
// whole call. The test keeps it in a named local for that reason.
CadResult<DwgReadResult> read_sample(const std::string& bytes) {
  DwgReadOptions options;
  options.failsafe = true;
  // The cast only changes how the chars are viewed: the reader wants unsigned bytes, and the
  // length is the string's size, so zero bytes inside the drawing do not cut it short.
  options.input = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return read_dwg_file_entry(options);
}

// The releases a header value is stored in.
enum class Stored { all, r13_r14, r2000_on, r2007_on };

using Values = std::vector<double>;
using GetValues = std::function<Values(const HeaderVariables&)>;

// Turns a pointer to member into a getter with one common type, so that flags, integers and reals
// can share a table. The cast makes a bool 0 or 1, which is how DXF writes a flag, and the
// one-element list lets scalars and points go through the same comparison.
template <typename T>
GetValues scalar(T HeaderVariables::*member) {
  return [member](const HeaderVariables& h) { return Values{static_cast<double>(h.*member)}; };
}
// The order of the three numbers is part of the check, because they are compared by index with the
// twin's values.
GetValues point3(Vector3 HeaderVariables::*member) {
  return [member](const HeaderVariables& h) { return Values{(h.*member).x, (h.*member).y, (h.*member).z}; };
}
// Gives exactly two numbers, so it suits only variables for which the twin lists two; a third
// coordinate there would fail the size check in the test.
GetValues point2(HeaderPoint2 HeaderVariables::*member) {
  return [member](const HeaderVariables& h) { return Values{(h.*member).x, (h.*member).y}; };
}
// Colours are compared through their number, since that is the form in which the twin's header
// holds them.
GetValues colour(CadColor HeaderVariables::*member) {
  return [member](const HeaderVariables& h) {
    return Values{static_cast<double>(cad_color_to_number(h.*member))};
  };
}

// The cast to unsigned char is needed because toupper is undefined for a negative argument, which
// a byte above 0x7F would be where char is signed. The text is taken by value, so the caller's
// string stays as it was.
std::string upper_ascii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Finds a record's name by scanning the whole table for its handle, as the tables are not searched
// by handle here. The first match wins. A handle that no record has gives an empty string, which
// then shows up as a mismatch against a named twin value.
template <typename Records>
std::string record_name(const Records& table, std::uint64_t handle) {
  for (const auto& entry : table) {
    if (entry.second.handle == handle) return entry.second.name;
  }
  return {};
}

// Every value of the header's first half that a DXF header carries, in each
// release of the sample drawing: where the release stores the value it
// matches the twin, elsewhere it keeps a new header's default.
TEST(DwgHeaderTwins, FirstHalfValuesMatchTheTwinHeader) {
  // Supplies `root`, the directory from which the sample paths below are built.
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  using H = HeaderVariables;
  // Each row joins a DXF name, the releases that store the value and a getter. The middle column
  // decides which check runs: a row marked r2000_on is compared with the twin from AC1015 on and
  // with the default before it. A new row's getter must return as many numbers as the twin lists
  // for that name.
  const std::vector<std::tuple<const char*, Stored, GetValues>> values = {
      {"$DIMASO", Stored::all, scalar(&H::dimaso)},
      {"$DIMSHO", Stored::all, scalar(&H::dimsho)},
      {"$PLINEGEN", Stored::all, scalar(&H::plinegen)},
      {"$ORTHOMODE", Stored::all, scalar(&H::orthomode)},
      {"$REGENMODE", Stored::all, scalar(&H::regenmode)},
      {"$FILLMODE", Stored::all, scalar(&H::fillmode)},
      {"$QTEXTMODE", Stored::all, scalar(&H::qtextmode)},
      {"$PSLTSCALE", Stored::all, scalar(&H::psltscale)},
      {"$LIMCHECK", Stored::all, scalar(&H::limcheck)},
      {"$BLIPMODE", Stored::r13_r14, scalar(&H::blipmode)},
      {"$USRTIMER", Stored::all, scalar(&H::usrtimer)},
      {"$SKPOLY", Stored::all, scalar(&H::skpoly)},
      {"$ANGDIR", Stored::all, scalar(&H::angdir)},
      {"$SPLFRAME", Stored::all, scalar(&H::splframe)},
      {"$ATTREQ", Stored::r13_r14, scalar(&H::attreq)},
      {"$ATTDIA", Stored::r13_r14, scalar(&H::attdia)},
      {"$MIRRTEXT", Stored::all, scalar(&H::mirrtext)},
      {"$WORLDVIEW", Stored::all, scalar(&H::worldview)},
      {"$TILEMODE", Stored::all, scalar(&H::tilemode)},
      {"$PLIMCHECK", Stored::all, scalar(&H::plimcheck)},
      {"$VISRETAIN", Stored::all, scalar(&H::visretain)},
      {"$DISPSILH", Stored::all, scalar(&H::dispsilh)},
      {"$PROXYGRAPHICS", Stored::all, scalar(&H::proxygraphics)},
      {"$DRAGMODE", Stored::r13_r14, scalar(&H::dragmode)},
      {"$TREEDEPTH", Stored::all, scalar(&H::treedepth)},
      {"$LUNITS", Stored::all, scalar(&H::lunits)},
      {"$LUPREC", Stored::all, scalar(&H::luprec)},
      {"$AUNITS", Stored::all, scalar(&H::aunits)},
      {"$AUPREC", Stored::all, scalar(&H::auprec)},
      {"$OSMODE", Stored::r13_r14, scalar(&H::osmode)},
      {"$ATTMODE", Stored::all, scalar(&H::attmode)},
      {"$COORDS", Stored::r13_r14, scalar(&H::coords)},
      {"$PDMODE", Stored::all, scalar(&H::pdmode)},
      {"$PICKSTYLE", Stored::r13_r14, scalar(&H::pickstyle)},
      {"$USERI1", Stored::all, scalar(&H::useri1)},
      {"$USERI5", Stored::all, scalar(&H::useri5)},
      {"$SPLINESEGS", Stored::all, scalar(&H::splinesegs)},
      {"$SURFU", Stored::all, scalar(&H::surfu)},
      {"$SURFV", Stored::all, scalar(&H::surfv)},
      {"$SURFTYPE", Stored::all, scalar(&H::surftype)},
      {"$SURFTAB1", Stored::all, scalar(&H::surftab1)},
      {"$SURFTAB2", Stored::all, scalar(&H::surftab2)},
      {"$SPLINETYPE", Stored::all, scalar(&H::splinetype)},
      {"$SHADEDGE", Stored::all, scalar(&H::shadedge)},
      {"$SHADEDIF", Stored::all, scalar(&H::shadedif)},
      {"$MAXACTVP", Stored::all, scalar(&H::maxactvp)},
      {"$ISOLINES", Stored::all, scalar(&H::isolines)},
      {"$CMLJUST", Stored::all, scalar(&H::cmljust)},
      {"$TEXTQLTY", Stored::all, scalar(&H::textqlty)},
      {"$LTSCALE", Stored::all, scalar(&H::ltscale)},
      {"$TEXTSIZE", Stored::all, scalar(&H::textsize)},
      {"$TRACEWID", Stored::all, scalar(&H::tracewid)},
      {"$SKETCHINC", Stored::all, scalar(&H::sketchinc)},
      {"$FILLETRAD", Stored::all, scalar(&H::filletrad)},
      {"$THICKNESS", Stored::all, scalar(&H::thickness)},
      {"$ANGBASE", Stored::all, scalar(&H::angbase)},
      {"$PDSIZE", Stored::all, scalar(&H::pdsize)},
      {"$PLINEWID", Stored::all, scalar(&H::plinewid)},
      {"$USERR1", Stored::all, scalar(&H::userr1)},
      {"$USERR5", Stored::all, scalar(&H::userr5)},
      {"$CHAMFERA", Stored::all, scalar(&H::chamfera)},
      {"$CHAMFERB", Stored::all, scalar(&H::chamferb)},
      {"$CHAMFERC", Stored::all, scalar(&H::chamferc)},
      {"$CHAMFERD", Stored::all, scalar(&H::chamferd)},
      {"$FACETRES", Stored::all, scalar(&H::facetres)},
      {"$CMLSCALE", Stored::all, scalar(&H::cmlscale)},
      {"$CELTSCALE", Stored::all, scalar(&H::celtscale)},
      // The file holds the creation date in universal time; both fields take it.
      {"$TDUCREATE", Stored::all, scalar(&H::tducreate)},
      {"$TDUCREATE", Stored::all, scalar(&H::tdcreate)},
      {"$CECOLOR", Stored::all, colour(&H::cecolor)},
      {"$PSVPSCALE", Stored::r2000_on, scalar(&H::psvpscale)},
      {"$PINSBASE", Stored::all, point3(&H::pinsbase)},
      {"$PEXTMIN", Stored::all, point3(&H::pextmin)},
      {"$PEXTMAX", Stored::all, point3(&H::pextmax)},
      {"$PLIMMIN", Stored::all, point2(&H::plimmin)},
      {"$PLIMMAX", Stored::all, point2(&H::plimmax)},
      {"$PELEVATION", Stored::all, scalar(&H::pelevation)},
      {"$PUCSORG", Stored::all, point3(&H::pucsorg)},
      {"$PUCSXDIR", Stored::all, point3(&H::pucsxdir)},
      {"$PUCSYDIR", Stored::all, point3(&H::pucsydir)},
      {"$PUCSORTHOVIEW", Stored::r2000_on, scalar(&H::pucsorthoview)},
      {"$INSBASE", Stored::all, point3(&H::insbase)},
      {"$EXTMIN", Stored::all, point3(&H::extmin)},
      {"$EXTMAX", Stored::all, point3(&H::extmax)},
      {"$LIMMIN", Stored::all, point2(&H::limmin)},
      {"$LIMMAX", Stored::all, point2(&H::limmax)},
      {"$ELEVATION", Stored::all, scalar(&H::elevation)},
      {"$UCSORG", Stored::all, point3(&H::ucsorg)},
      {"$UCSXDIR", Stored::all, point3(&H::ucsxdir)},
      {"$UCSYDIR", Stored::all, point3(&H::ucsydir)},
      {"$UCSORTHOVIEW", Stored::r2000_on, scalar(&H::ucsorthoview)},
      {"$DIMSCALE", Stored::all, scalar(&H::dimscale)},
      {"$DIMASZ", Stored::all, scalar(&H::dimasz)},
      {"$DIMEXO", Stored::all, scalar(&H::dimexo)},
      {"$DIMDLI", Stored::all, scalar(&H::dimdli)},
      {"$DIMEXE", Stored::all, scalar(&H::dimexe)},
      {"$DIMRND", Stored::all, scalar(&H::dimrnd)},
      {"$DIMDLE", Stored::all, scalar(&H::dimdle)},
      {"$DIMTP", Stored::all, scalar(&H::dimtp)},
      {"$DIMTM", Stored::all, scalar(&H::dimtm)},
      {"$DIMFXL", Stored::r2007_on, scalar(&H::dimfxl)},
      {"$DIMJOGANG", Stored::r2007_on, scalar(&H::dimjogang)},
      {"$DIMTFILL", Stored::r2007_on, scalar(&H::dimtfill)},
      {"$DIMTFILLCLR", Stored::r2007_on, colour(&H::dimtfillclr)},
      {"$DIMTOL", Stored::all, scalar(&H::dimtol)},
      {"$DIMLIM", Stored::all, scalar(&H::dimlim)},
      {"$DIMTIH", Stored::all, scalar(&H::dimtih)},
      {"$DIMTOH", Stored::all, scalar(&H::dimtoh)},
      {"$DIMSE1", Stored::all, scalar(&H::dimse1)},
      {"$DIMSE2", Stored::all, scalar(&H::dimse2)},
      {"$DIMTAD", Stored::all, scalar(&H::dimtad)},
      {"$DIMZIN", Stored::all, scalar(&H::dimzin)},
      {"$DIMAZIN", Stored::r2000_on, scalar(&H::dimazin)},
      {"$DIMTXT", Stored::all, scalar(&H::dimtxt)},
      {"$DIMCEN", Stored::all, scalar(&H::dimcen)},
      {"$DIMTSZ", Stored::all, scalar(&H::dimtsz)},
      {"$DIMALTF", Stored::all, scalar(&H::dimaltf)},
      {"$DIMLFAC", Stored::all, scalar(&H::dimlfac)},
      {"$DIMTVP", Stored::all, scalar(&H::dimtvp)},
      {"$DIMTFAC", Stored::all, scalar(&H::dimtfac)},
      {"$DIMGAP", Stored::all, scalar(&H::dimgap)},
      {"$DIMALTRND", Stored::r2000_on, scalar(&H::dimaltrnd)},
      {"$DIMALT", Stored::all, scalar(&H::dimalt)},
      {"$DIMALTD", Stored::all, scalar(&H::dimaltd)},
      {"$DIMTOFL", Stored::all, scalar(&H::dimtofl)},
      {"$DIMSAH", Stored::all, scalar(&H::dimsah)},
      {"$DIMTIX", Stored::all, scalar(&H::dimtix)},
      {"$DIMSOXD", Stored::all, scalar(&H::dimsoxd)},
      {"$DIMCLRD", Stored::all, colour(&H::dimclrd)},
      {"$DIMCLRE", Stored::all, colour(&H::dimclre)},
      {"$DIMCLRT", Stored::all, colour(&H::dimclrt)},
      {"$DIMADEC", Stored::all, scalar(&H::dimadec)},
      {"$DIMDEC", Stored::all, scalar(&H::dimdec)},
      {"$DIMTDEC", Stored::all, scalar(&H::dimtdec)},
      {"$DIMALTU", Stored::all, scalar(&H::dimaltu)},
      {"$DIMALTTD", Stored::all, scalar(&H::dimalttd)},
      {"$DIMAUNIT", Stored::r2000_on, scalar(&H::dimaunit)},
      {"$DIMFRAC", Stored::r2000_on, scalar(&H::dimfrac)},
      {"$DIMLUNIT", Stored::r2000_on, scalar(&H::dimlunit)},
      {"$DIMDSEP", Stored::r2000_on, scalar(&H::dimdsep)},
      {"$DIMTMOVE", Stored::r2000_on, scalar(&H::dimtmove)},
      {"$DIMJUST", Stored::all, scalar(&H::dimjust)},
      {"$DIMSD1", Stored::all, scalar(&H::dimsd1)},
      {"$DIMSD2", Stored::all, scalar(&H::dimsd2)},
      {"$DIMTOLJ", Stored::all, scalar(&H::dimtolj)},
      {"$DIMTZIN", Stored::all, scalar(&H::dimtzin)},
      {"$DIMALTZ", Stored::all, scalar(&H::dimaltz)},
      {"$DIMALTTZ", Stored::all, scalar(&H::dimalttz)},
      {"$DIMUPT", Stored::all, scalar(&H::dimupt)},
      {"$DIMATFIT", Stored::all, scalar(&H::dimatfit)},
      {"$DIMLWD", Stored::r2000_on, scalar(&H::dimlwd)},
      {"$DIMLWE", Stored::r2000_on, scalar(&H::dimlwe)},
  };
  using GetText = std::function<std::string(const DwgReadResult&)>;
  // Builds getters for plain header strings. They take the whole read result, not just the header,
  // so that they fit in one table with the rows that also need the document's record tables.
  const auto text = [](std::string H::*member) {
    return [member](const DwgReadResult& r) { return r.document.header.*member; };
  };
  // Some rows read a string directly. Others start from a handle, because the drawing refers to a
  // layer or style by handle while the twin writes its name.
  const std::vector<std::tuple<const char*, Stored, GetText>> texts = {
      {"$MENU", Stored::all, text(&H::menu)},
      {"$DIMPOST", Stored::all, text(&H::dimpost)},
      {"$DIMAPOST", Stored::all, text(&H::dimapost)},
      {"$DIMBLK", Stored::r13_r14, text(&H::dimblk)},
      {"$DIMBLK1", Stored::r13_r14, text(&H::dimblk1)},
      {"$DIMBLK2", Stored::r13_r14, text(&H::dimblk2)},
      {"$CLAYER", Stored::all,
       [](const DwgReadResult& r) {
         return record_name(r.document.layers, r.document.header.clayer_handle);
       }},
      {"$TEXTSTYLE", Stored::all,
       [](const DwgReadResult& r) {
         return record_name(r.document.text_styles, r.document.header.textstyle_handle);
       }},
      {"$CELTYPE", Stored::all,
       [](const DwgReadResult& r) {
         return record_name(r.document.line_types, r.document.header.celtype_handle);
       }},
      {"$DIMSTYLE", Stored::all,
       [](const DwgReadResult& r) {
         return record_name(r.document.dim_styles, r.document.header.dimstyle_handle);
       }},
      {"$DIMTXSTY", Stored::all,
       [](const DwgReadResult& r) {
         // This handle belongs to a text style, not a dimension style, so it is looked up in the
         // same table as $TEXTSTYLE.
         return record_name(r.document.text_styles, r.document.header.dimtxsty_handle);
       }},
      {"$DIMLTYPE", Stored::r2007_on,
       [](const DwgReadResult& r) {
         // If the handle matches no line type the lookup gives an empty string, which agrees with
         // a twin that leaves the name empty.
         return record_name(r.document.line_types, r.document.header.dimltype_handle);
       }},
      {"$DIMLTEX1", Stored::r2007_on,
       [](const DwgReadResult& r) {
         return record_name(r.document.line_types, r.document.header.dimltex1_handle);
       }},
      {"$DIMLTEX2", Stored::r2007_on,
       [](const DwgReadResult& r) {
         return record_name(r.document.line_types, r.document.header.dimltex2_handle);
       }},
  };
  // Decides whether a release holds a value. For AC1018, for example, r13_r14 is false, r2000_on
  // is true and r2007_on is false, because AC1018 lies between AC1015 and AC1021.
  const auto stored_in = [](Stored stored, DwgVersion version) {
    switch (stored) {
      case Stored::all:
        return true;
      case Stored::r13_r14:
        // Defined as everything before AC1015; among the samples that means AC1012 and AC1014.
        return !version_at_least(version, DwgVersion::AC1015);
      case Stored::r2000_on:
        return version_at_least(version, DwgVersion::AC1015);
      case Stored::r2007_on:
        return version_at_least(version, DwgVersion::AC1021);
    }
    // The four enumerators have all returned by now. This line covers a value outside them, which
    // would otherwise run off the end of a lambda that must return a bool.
    return false;
  };
  // The baseline for values a release does not store: the reader has to leave those fields just as
  // a newly made header has them.
  const HeaderVariables fresh;
  // The twins were saved after their drawings: the handle seed, the update
  // date, the editing times and, where listed, a few settings and extents
  // moved on in that later session, so those are not compared.
  const struct {
    // Serves both as the label in failure messages and as the file stem shared by the .dwg and
    // .dxf files.
    const char* name;
    // Stated by hand and not taken from the file; it selects which rows count as stored, so it has
    // to agree with the drawing's real release.
    DwgVersion version;
    // Exempts names from the numeric comparison only. The text table does not consult it, and a
    // value the release does not store is still checked against its default.
    std::vector<std::string> changed_since;
  } samples[] = {
      {"example_r13", DwgVersion::AC1012, {}},
      {"example_r14", DwgVersion::AC1014, {"$ATTDIA"}},
      {"example_2000", DwgVersion::AC1015, {"$EXTMIN", "$EXTMAX"}},
      {"example_2004", DwgVersion::AC1018, {}},
      {"example_2007", DwgVersion::AC1021, {}},
      {"example_2010", DwgVersion::AC1024, {}},
      {"example_2013", DwgVersion::AC1027, {}},
      {"example_2018", DwgVersion::AC1032, {"$EXTMIN", "$EXTMAX"}},
  };
  for (const auto& [name, version, changed_since] : samples) {
    // The same assertions run for each sample, so without this label a failure would not tell
    // which drawing it came from.
    SCOPED_TRACE(name);
    const std::filesystem::path base = root / "libredwg/test/test-data" / name;
    // replace_extension changes the path it is called on, so it works on a temporary copy and
    // `base` remains usable for the twin. The stems have no extension of their own, so the suffix
    // is simply added.
    const std::string bytes = file_text(std::filesystem::path(base).replace_extension(".dwg"));
    auto result = read_sample(bytes);
    // A failed read has no value to look at, so this must stop the test before value() is called.
    // It also means that the samples after a failing one are not run.
    ASSERT_TRUE(result.ok());
    // Refers into `result`, which therefore has to stay in scope until both tables have been
    // walked.
    const HeaderVariables& h = result.value().document.header;
    const auto twin = header_of(file_text(std::filesystem::path(base).replace_extension(".dxf")));
    // Guards against an empty pass. Variables missing from the twin are skipped below, so a twin
    // that could not be opened or parsed would otherwise let every stored value through unchecked.
    ASSERT_EQ(twin.count("$DIMSCALE"), 1u);
    for (const auto& [variable, stored, get] : values) {
      const Values got = get(h);
      // Comes before the twin lookup, so the default is checked whether or not the twin lists the
      // variable. The comparison is exact, with no tolerance, since an untouched field has gone
      // through no conversion.
      if (!stored_in(stored, version)) {
        EXPECT_EQ(got, get(fresh)) << variable << " is not stored in this release";
        continue;
      }
      const auto it = twin.find(variable);
      // A twin need not list every variable, so a missing name is passed over and not counted as a
      // failure.
      if (it == twin.end() ||
          std::find(changed_since.begin(), changed_since.end(), variable) != changed_since.end()) {
        continue;
      }
      // Has to stop the test on a mismatch, because the loop below indexes the twin's list by the
      // getter's count. A point read as three numbers against a twin with two would run past the
      // end.
      ASSERT_EQ(got.size(), it->second.size()) << variable;
      for (std::size_t i = 0; i < got.size(); ++i) {
        // The twin holds decimal text, so an exact match cannot be expected. The tolerance is
        // absolute and is tight for large values: a creation date near 2.45 million days has
        // doubles about 4.7e-10 apart, so 1e-9 leaves room for only two steps.
        EXPECT_NEAR(got[i], std::strtod(it->second[i].c_str(), nullptr), 1e-9) << variable;
      }
    }
    for (const auto& [variable, stored, get] : texts) {
      const auto it = twin.find(variable);
      // Unlike the numbers, a text that the release does not store is skipped outright and not
      // compared with a default.
      if (!stored_in(stored, version) || it == twin.end()) continue;
      // Letter case is ignored, so "ByLayer" in one file and "BYLAYER" in the other count as the
      // same name. A text variable has a single value, hence the first entry.
      EXPECT_EQ(upper_ascii(get(result.value())), upper_ascii(it->second.front())) << variable;
    }
  }
}

// There is no table of releases here: what the twin lists decides what is compared, and a value
// missing from the twin is not checked against a default. The samples start at release 2000 and
// include drawings beyond the example series.
TEST(DwgHeaderTwins, SecondHalfValuesMatchTheTwinHeader) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  using Get = std::function<double(const HeaderVariables&)>;
  using GetText = std::function<std::string(const HeaderVariables&)>;
  // The lambdas return each field in its own type and std::function converts the result to double,
  // so flags become 0 or 1. Every row yields one number, which is why only the twin's first value
  // is read below.
  const std::vector<std::pair<const char*, Get>> numbers = {
      {"$ENDCAPS", [](const HeaderVariables& h) { return h.endcaps; }},
      {"$JOINSTYLE", [](const HeaderVariables& h) { return h.joinstyle; }},
      {"$XEDIT", [](const HeaderVariables& h) { return h.xedit; }},
      {"$EXTNAMES", [](const HeaderVariables& h) { return h.extnames; }},
      {"$OLESTARTUP", [](const HeaderVariables& h) { return h.olestartup; }},
      {"$CEPSNTYPE", [](const HeaderVariables& h) { return h.cepsntype; }},
      {"$SORTENTS", [](const HeaderVariables& h) { return h.sortents; }},
      {"$INDEXCTL", [](const HeaderVariables& h) { return h.indexctl; }},
      {"$HIDETEXT", [](const HeaderVariables& h) { return h.hidetext; }},
      {"$DIMASSOC", [](const HeaderVariables& h) { return h.dimassoc; }},
      {"$HALOGAP", [](const HeaderVariables& h) { return h.halogap; }},
      {"$OBSCOLOR", [](const HeaderVariables& h) { return h.obscolor; }},
      {"$INTERSECTIONCOLOR", [](const HeaderVariables& h) { return h.intersectioncolor; }},
      {"$OBSLTYPE", [](const HeaderVariables& h) { return h.obsltype; }},
      {"$INTERSECTIONDISPLAY", [](const HeaderVariables& h) { return h.intersectiondisplay; }},
      {"$CAMERADISPLAY", [](const HeaderVariables& h) { return h.cameradisplay; }},
      {"$STEPSPERSEC", [](const HeaderVariables& h) { return h.stepspersec; }},
      {"$STEPSIZE", [](const HeaderVariables& h) { return h.stepsize; }},
      {"$LENSLENGTH", [](const HeaderVariables& h) { return h.lenslength; }},
      {"$CAMERAHEIGHT", [](const HeaderVariables& h) { return h.cameraheight; }},
      {"$LOFTANG1", [](const HeaderVariables& h) { return h.loftang1; }},
      {"$LOFTANG2", [](const HeaderVariables& h) { return h.loftang2; }},
      {"$LOFTMAG1", [](const HeaderVariables& h) { return h.loftmag1; }},
      {"$LOFTMAG2", [](const HeaderVariables& h) { return h.loftmag2; }},
      {"$LOFTPARAM", [](const HeaderVariables& h) { return h.loftparam; }},
      {"$LOFTNORMALS", [](const HeaderVariables& h) { return h.loftnormals; }},
      {"$NORTHDIRECTION", [](const HeaderVariables& h) { return h.northdirection; }},
      {"$TIMEZONE", [](const HeaderVariables& h) { return h.timezone; }},
      {"$SHADOWPLANELOCATION", [](const HeaderVariables& h) { return h.shadowplanelocation; }},
      {"$SHOWHIST", [](const HeaderVariables& h) { return h.showhist; }},
      {"$LIGHTGLYPHDISPLAY", [](const HeaderVariables& h) { return h.lightglyphdisplay; }},
      {"$TILEMODELIGHTSYNCH", [](const HeaderVariables& h) { return h.tilemodelightsynch; }},
      // Neighbours whose twin values differ (2 and 0, a latitude and a
      // longitude), and flag bits of the same packed field.
      {"$DWFFRAME", [](const HeaderVariables& h) { return h.dwfframe; }},
      {"$DGNFRAME", [](const HeaderVariables& h) { return h.dgnframe; }},
      {"$LATITUDE", [](const HeaderVariables& h) { return h.latitude; }},
      {"$LONGITUDE", [](const HeaderVariables& h) { return h.longitude; }},
      {"$SOLIDHIST", [](const HeaderVariables& h) { return h.solidhist; }},
      {"$PSOLWIDTH", [](const HeaderVariables& h) { return h.psolwidth; }},
      {"$PSOLHEIGHT", [](const HeaderVariables& h) { return h.psolheight; }},
      {"$3DDWFPREC", [](const HeaderVariables& h) { return h.dwfprec_3d; }},
      {"$REALWORLDSCALE", [](const HeaderVariables& h) { return h.realworldscale; }},
      {"$LWDISPLAY", [](const HeaderVariables& h) { return h.lwdisplay; }},
      {"$PSTYLEMODE", [](const HeaderVariables& h) { return h.pstylemode; }},
      {"$CELWEIGHT", [](const HeaderVariables& h) { return h.celweight; }},
  };

  // Both are plain strings held in the header itself, so these getters need no record tables and
  // take only the header.
  const std::vector<std::pair<const char*, GetText>> texts = {
      {"$STYLESHEET", [](const HeaderVariables& h) { return h.stylesheet; }},
      {"$PROJECTNAME", [](const HeaderVariables& h) { return h.projectname; }},
  };
  // Camera height 60 and a plot style sheet are the values that differ from
  // a new drawing's.
  for (const char* name :
       {"example_2000", "example_2007", "example_2018", "2007/ConstructionLine", "2013/gh109_1", "2010/Leader"}) {
    SCOPED_TRACE(name);
    // A name may include a folder, as in "2007/ConstructionLine"; joining the paths handles both
    // forms, and only the last part gets the extension.
    const std::filesystem::path base = root / "libredwg/test/test-data" / name;
    const std::string bytes = file_text(std::filesystem::path(base).replace_extension(".dwg"));
    DwgReadOptions options;
    options.failsafe = true;
    // The options only view `bytes`, which must outlive the read call.
    options.input = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    auto result = read_dwg_file_entry(options);
    // Stops the whole test, remaining samples included, because the header below is taken from the
    // result's value.
    ASSERT_TRUE(result.ok());
    const HeaderVariables& h = result.value().document.header;
    const auto twin = header_of(file_text(std::filesystem::path(base).replace_extension(".dxf")));
    // Shows that the twin was really found and parsed. With an empty map every row below would be
    // skipped and the sample would pass without a single comparison.
    ASSERT_EQ(twin.count("$ENDCAPS"), 1u);
    for (const auto& [variable, get] : numbers) {
      const auto it = twin.find(variable);
      // Twins of different releases list different variables, so one table can serve all the
      // samples only if absent names are passed over.
      if (it == twin.end()) continue;
      // The tolerance is a thousand times tighter than in the first test, which also compares
      // values as large as dates. A mismatch is reported without ending the loop, so one run shows
      // every differing variable.
      EXPECT_NEAR(get(h), std::strtod(it->second.front().c_str(), nullptr), 1e-12) << variable;
    }
    for (const auto& [variable, get] : texts) {
      const auto it = twin.find(variable);
      if (it == twin.end()) continue;
      // Compared with letter case intact, unlike the record names in the first test.
      EXPECT_EQ(get(h), it->second.front()) << variable;
    }
  }
}

}  // namespace
}  // namespace kestrand
