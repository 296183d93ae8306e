// The HEADER section: value rules, leave-out rules and release gates of the
// variables, the summary information and the text form of a few groups.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <span>

#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::groups_of;

// Writes one HEADER section into a fresh text writer and returns its groups. The limit goes in for
// both handle arguments of the context and shows up as $HANDSEED, 0x2A5 as 5|2A5. A failed write
// is reported with EXPECT because the fatal ASSERT form cannot be used in a function that returns
// a value.
std::vector<std::string> header_groups(const CadDocument& doc, DwgVersion version, std::uint64_t limit = 0x2A5) {
  TextWriter writer;
  SectionWriterContext context(writer, limit, limit);
  context.version = version;
  EXPECT_TRUE(write_header_section(context, doc).ok());
  return groups_of(writer.output());
}

// The value groups that follow "9|name", up to the next variable; nullopt when
// the variable is not written.
std::optional<std::vector<std::string>> value_of(const std::vector<std::string>& g, const std::string& name) {
  // The whole group has to match, so asking for $DIMTFILL does not stop at $DIMTFILLCLR.
  const auto at = std::find(g.begin(), g.end(), "9|" + name);
  if (at == g.end()) return std::nullopt;
  // The value ends at the next variable or, for the last variable, at the 0 group that closes the
  // section. A point therefore comes back as several groups, a plain value as one.
  const auto end = std::find_if(at + 1, g.end(), [](const std::string& s) { return s.starts_with("9|") || s.starts_with("0|"); });
  return std::vector<std::string>(at + 1, end);
}

TEST(HeaderVariables, ValueRulesAndLeaveOuts) {
  using Groups = std::optional<std::vector<std::string>>;
  struct Case {
    const char* variable;
    // Applied to the header of a new document, so fields that a row does not touch keep their
    // defaults and the result depends only on what the row sets.
    std::function<void(HeaderVariables&)> set;
    DwgVersion version;
    Groups expected;  // nullopt: not written
  };
  const DwgVersion r2000 = DwgVersion::AC1015;
  const DwgVersion r2007 = DwgVersion::AC1021;
  // Out-of-range input is handled in two ways. Some variables go to the nearest bound: $XCLIPFRAME
  // 5 to 2 and -3 to 0, $3DDWFPREC 7.5 to 6.0. Others go to a fixed value: $PSOLWIDTH 0, -1 and
  // NaN to 0.25, $CELWEIGHT 106 to -1. $DIMJOGANG does both, 0 to 0.0872665 and 2.0 to pi/2. An
  // empty $TEXTSTYLE or $CLAYER is written empty, whereas an empty or standard $CTABLESTYLE, in
  // either case of letters, is left out. A $TDUCREATE of 0 takes the local time's value.
  const Case cases[] = {
      {"$PSOLWIDTH", [](HeaderVariables& h) { h.psolwidth = 0.0; }, r2007, Groups({"40|0.25"})},
      {"$PSOLWIDTH", [](HeaderVariables& h) { h.psolwidth = -1.0; }, r2007, Groups({"40|0.25"})},
      {"$PSOLWIDTH", [](HeaderVariables& h) { h.psolwidth = std::nan(""); }, r2007, Groups({"40|0.25"})},
      {"$PSOLWIDTH", [](HeaderVariables& h) { h.psolwidth = 2.5; }, r2007, Groups({"40|2.5"})},
      {"$PSOLHEIGHT", [](HeaderVariables& h) { h.psolheight = 0.0; }, r2007, Groups({"40|4.0"})},
      {"$DIMJOGANG", [](HeaderVariables& h) { h.dimjogang = 0.0; }, r2007, Groups({"40|0.0872665"})},
      {"$DIMJOGANG", [](HeaderVariables& h) { h.dimjogang = 2.0; }, r2007, Groups({"40|1.5707963267948966"})},
      {"$DIMJOGANG", [](HeaderVariables& h) { h.dimjogang = 0.5; }, r2007, Groups({"40|0.5"})},
      {"$DIMJOGANG", [](HeaderVariables& h) { h.dimjogang = 0.5; }, r2000, std::nullopt},
      {"$3DDWFPREC", [](HeaderVariables& h) { h.dwfprec_3d = 0.0; }, r2007, Groups({"40|1.0"})},
      {"$3DDWFPREC", [](HeaderVariables& h) { h.dwfprec_3d = 7.5; }, r2007, Groups({"40|6.0"})},
      {"$XCLIPFRAME", [](HeaderVariables& h) { h.xclipframe = 5; }, r2000, Groups({"280|2"})},
      {"$XCLIPFRAME", [](HeaderVariables& h) { h.xclipframe = -3; }, r2000, Groups({"280|0"})},
      {"$XCLIPFRAME", [](HeaderVariables& h) { h.xclipframe = 1; }, DwgVersion::AC1014, std::nullopt},
      {"$DWFFRAME", [](HeaderVariables& h) { h.dwfframe = 1; }, r2000, std::nullopt},
      {"$SHOWHIST", [](HeaderVariables& h) { h.showhist = 9; }, r2007, Groups({"280|2"})},
      {"$SKPOLY", [](HeaderVariables& h) { h.skpoly = 3; }, r2000, Groups({"70|2"})},
      {"$SKPOLY", [](HeaderVariables& h) { h.skpoly = -1; }, r2000, Groups({"70|0"})},
      {"$CELWEIGHT", [](HeaderVariables& h) { h.celweight = 106; }, r2000, Groups({"370|-1"})},
      {"$CELWEIGHT", [](HeaderVariables& h) { h.celweight = 211; }, r2000, Groups({"370|211"})},
      {"$CELWEIGHT", [](HeaderVariables& h) { h.celweight = -3; }, r2000, Groups({"370|-3"})},
      {"$CELWEIGHT", [](HeaderVariables& h) { h.celweight = -4; }, r2000, Groups({"370|-1"})},
      {"$CELWEIGHT", [](HeaderVariables& h) { h.celweight = 300; }, r2000, Groups({"370|-1"})},
      {"$CTABLESTYLE", [](HeaderVariables& h) { h.ctablestyle = "STANDARD"; }, r2000, std::nullopt},
      {"$CTABLESTYLE", [](HeaderVariables& h) { h.ctablestyle = "standard"; }, r2000, std::nullopt},
      {"$CTABLESTYLE", [](HeaderVariables& h) { h.ctablestyle = ""; }, r2000, std::nullopt},
      {"$CTABLESTYLE", [](HeaderVariables& h) { h.ctablestyle = "Standard2"; }, r2000, Groups({"2|Standard2"})},
      {"$CMLEADERSTYLE", [](HeaderVariables& h) { h.cmleaderstyle = "Leaders"; }, r2000, Groups({"2|Leaders"})},
      {"$TEXTSTYLE", [](HeaderVariables& h) { h.textstyle = ""; }, r2000, Groups({"7|"})},
      {"$CLAYER", [](HeaderVariables& h) { h.clayer = ""; }, r2000, Groups({"8|"})},
      {"$TDUCREATE", [](HeaderVariables& h) { h.tducreate = 0.0; h.tdcreate = 100.5; }, r2000, Groups({"40|100.5"})},
      {"$TDUCREATE", [](HeaderVariables& h) { h.tducreate = 7.25; h.tdcreate = 100.5; }, r2000, Groups({"40|7.25"})},
      {"$TDUUPDATE", [](HeaderVariables& h) { h.tduupdate = 0.0; h.tdupdate = 3.5; }, r2000, Groups({"40|3.5"})},
      {"$TDUCREATE", [](HeaderVariables& h) { h.tdcreate = 100.5; }, DwgVersion::AC1014, std::nullopt},
      {"$TDCREATE", [](HeaderVariables& h) { h.tdcreate = 100.5; }, DwgVersion::AC1014, Groups({"40|100.5"})},
      {"$ANGBASE", [](HeaderVariables& h) { h.angbase = 1.5707963267948966; }, r2000, Groups({"50|90.0"})},
      {"$CECOLOR", [](HeaderVariables& h) { h.cecolor = CadColor::by_layer(); }, r2000, Groups({"62|256"})},
      {"$CECOLOR", [](HeaderVariables& h) { h.cecolor = CadColor::by_block(); }, r2000, Groups({"62|0"})},
      {"$CECOLOR", [](HeaderVariables& h) { h.cecolor = CadColor::rgb(255, 0, 0); }, r2000, Groups({"62|1"})},
      {"$DIMCLRD", [](HeaderVariables& h) { h.dimclrd = CadColor::by_layer(); }, r2000, Groups({"70|256"})},
      {"$DIMDSEP", [](HeaderVariables& h) { h.dimdsep = ','; }, r2000, Groups({"70|44"})},
      {"$LIGHTGLYPHDISPLAY", [](HeaderVariables& h) { h.lightglyphdisplay = 5; }, r2007, Groups({"280|1"})},
      {"$TILEMODELIGHTSYNCH", [](HeaderVariables& h) { h.tilemodelightsynch = 0; }, r2007, Groups({"280|0"})},
      {"$HYPERLINKBASE", [](HeaderVariables& h) { h.hyperlinkbase = "http://h"; }, r2000, Groups({"1|http://h"})},
      {"$HYPERLINKBASE", [](HeaderVariables& h) { h.hyperlinkbase = "http://h"; }, DwgVersion::AC1014, std::nullopt},
      {"$HYPERLINKBASE", [](HeaderVariables& h) { h.hyperlinkbase = ""; }, r2000, std::nullopt},
      {"$FINGERPRINTGUID", [](HeaderVariables& h) { h.fingerprintguid = ""; }, r2000, std::nullopt},
      {"$FINGERPRINTGUID", [](HeaderVariables& h) { h.fingerprintguid = "{F}"; }, r2000, Groups({"2|{F}"})},
      {"$FINGERPRINTGUID", [](HeaderVariables& h) { h.fingerprintguid = "{F}"; }, DwgVersion::AC1014, std::nullopt},
      {"$VERSIONGUID", [](HeaderVariables& h) { h.versionguid = "{G}"; }, r2000, Groups({"2|{G}"})},
      {"$VERSIONGUID", [](HeaderVariables& h) { h.versionguid = "{G}"; }, DwgVersion::AC1014, std::nullopt},
      {"$UNITMODE", [](HeaderVariables& h) { h.view_settings.reset(); }, r2000, std::nullopt},
      {"$UNITMODE", [](HeaderVariables& h) { h.view_settings.emplace().unitmode = 1; }, DwgVersion::AC1014,
       Groups({"70|1"})},
      {"$HANDSEED", [](HeaderVariables&) {}, r2000, Groups({"5|2A5"})},
  };
  for (const Case& c : cases) {
    CadDocument doc = new_document();
    c.set(doc.header);
    // Comparing optionals keeps two outcomes apart: nullopt means the variable is not there at
    // all, while an empty text such as 7| is a variable with one group.
    EXPECT_EQ(value_of(header_groups(doc, c.version), c.variable), c.expected)
        << c.variable << " at " << static_cast<int>(c.version);
  }
}

// Neighbouring variables hold values of their own (each pair of switches one
// on, one off), so a variable written from its neighbour's field shows.
TEST(HeaderVariables, EachVariableFromItsOwnField) {
  CadDocument doc = new_document();
  HeaderVariables& h = doc.header;
  // The real numbers in this test are multiples of one eighth, exact in binary, so their printed
  // form is short and certain.
  h.textsize = 1.25;
  h.tracewid = 1.75;
  h.elevation = 2.25;
  h.thickness = 2.75;
  h.filletrad = 3.25;
  h.chamfera = 3.75;
  h.chamferb = 4.25;
  h.sketchinc = 4.75;
  h.lunits = 3;
  h.luprec = 5;
  h.aunits = 1;
  h.auprec = 6;
  h.dimasz = 0.125;
  h.dimexo = 0.375;
  h.dimdli = 0.625;
  h.dimexe = 0.875;
  h.dimtp = 0.25;
  h.dimtm = 0.75;
  h.dimtxt = 1.125;
  h.dimcen = 1.375;
  h.dimtsz = 1.625;
  // The two switches of a pair must differ. If both were on, writing $DIMSE2 from the field of
  // $DIMSE1 would give the same output and go unnoticed.
  h.dimse1 = true;
  h.dimse2 = false;
  h.dimtol = false;
  h.dimlim = true;
  h.dimaltd = 3;
  h.dimdec = 5;
  h.dimtdec = 6;
  h.dimalttd = 7;
  h.dimsd1 = false;
  h.dimsd2 = true;
  h.dimtzin = 8;
  h.dimaltz = 9;
  h.dimalttz = 10;
  h.dimlwd = 25;
  h.dimlwe = 35;
  h.dimtvp = 1.875;
  h.dimtfac = 2.125;
  // Integers, switches and line weights are all expected under 70 here, real numbers under 40. The
  // numbers also stay clear of the defaults' role: each row is tied to an assignment above, so a
  // new row needs its own assignment with a value its neighbours do not use.
  const std::pair<const char*, const char*> cases[] = {
      {"$TEXTSIZE", "40|1.25"}, {"$TRACEWID", "40|1.75"}, {"$ELEVATION", "40|2.25"}, {"$THICKNESS", "40|2.75"},
      {"$FILLETRAD", "40|3.25"}, {"$CHAMFERA", "40|3.75"}, {"$CHAMFERB", "40|4.25"}, {"$SKETCHINC", "40|4.75"},
      {"$LUNITS", "70|3"},      {"$LUPREC", "70|5"},      {"$AUNITS", "70|1"},       {"$AUPREC", "70|6"},
      {"$DIMASZ", "40|0.125"},  {"$DIMEXO", "40|0.375"},  {"$DIMDLI", "40|0.625"},   {"$DIMEXE", "40|0.875"},
      {"$DIMTP", "40|0.25"},    {"$DIMTM", "40|0.75"},    {"$DIMTXT", "40|1.125"},   {"$DIMCEN", "40|1.375"},
      {"$DIMTSZ", "40|1.625"},  {"$DIMSE1", "70|1"},      {"$DIMSE2", "70|0"},       {"$DIMTOL", "70|0"},
      {"$DIMLIM", "70|1"},      {"$DIMALTD", "70|3"},     {"$DIMDEC", "70|5"},       {"$DIMTDEC", "70|6"},
      {"$DIMALTTD", "70|7"},    {"$DIMSD1", "70|0"},      {"$DIMSD2", "70|1"},       {"$DIMTZIN", "70|8"},
      {"$DIMALTZ", "70|9"},     {"$DIMALTTZ", "70|10"},   {"$DIMLWD", "70|25"},      {"$DIMLWE", "70|35"},
      {"$DIMTVP", "40|1.875"},  {"$DIMTFAC", "40|2.125"},
  };
  const std::vector<std::string> g = header_groups(doc, DwgVersion::AC1024);
  for (const auto& [name, group] : cases) {
    // The braces build a list with a single group, so a variable that wrote a second value group
    // would fail too.
    EXPECT_EQ(value_of(g, name), std::optional<std::vector<std::string>>({group})) << name;
  }
}

// Every variable in its place with its group codes, for a target and a header
// that write all of them; integer values right-aligned in six columns, the
// byte variables (280) without padding.
TEST(HeaderVariables, OrderGroupCodesAndValueForms) {
  // Notation: a variable's name, a colon, its group codes joined by commas, then a blank.
  // $INSBASE:10,20,30 is a point with three coordinates, $LIMMIN:10,20 one with two. The text ends
  // with a blank, which the comparison at the end allows for.
  const std::string expected =
      "$HANDSEED:5 $INSBASE:10,20,30 $EXTMIN:10,20,30 $EXTMAX:10,20,30 $LIMMIN:10,20 $LIMMAX:10,20 "
      "$ORTHOMODE:70 $OSMODE:70 $REGENMODE:70 $FILLMODE:70 $QTEXTMODE:70 $MIRRTEXT:70 $LTSCALE:40 $ATTMODE:70 "
      "$TEXTSIZE:40 $TRACEWID:40 $ELEVATION:40 $THICKNESS:40 $FILLETRAD:40 $CHAMFERA:40 $CHAMFERB:40 "
      "$SKETCHINC:40 $SKPOLY:70 $TEXTSTYLE:7 $CMLSTYLE:2 $CTABLESTYLE:2 $CMLEADERSTYLE:2 $CLAYER:8 $CELTYPE:6 "
      "$CECOLOR:62 $CELWEIGHT:370 $CELTSCALE:40 $DISPSILH:70 $LWDISPLAY:290 $LUNITS:70 $LUPREC:70 $AUNITS:70 "
      "$AUPREC:70 $ANGBASE:50 $ANGDIR:70 $MEASUREMENT:70 $INSUNITS:70 $HYPERLINKBASE:1 $PDMODE:70 $PDSIZE:40 "
      "$PLINEGEN:70 $PSLTSCALE:70 $DIMSCALE:40 $DIMASZ:40 $DIMEXO:40 $DIMDLI:40 $DIMRND:40 $DIMDLE:40 "
      "$DIMEXE:40 $DIMTP:40 $DIMTM:40 $DIMTXT:40 $DIMCEN:40 $DIMTSZ:40 $DIMTOL:70 $DIMLIM:70 $DIMTIH:70 "
      "$DIMTOH:70 $DIMSE1:70 $DIMSE2:70 $DIMTAD:70 $DIMZIN:70 $DIMCLRD:70 $DIMCLRE:70 $DIMCLRT:70 $DIMGAP:40 "
      "$DIMALT:70 $DIMALTD:70 $DIMALTF:40 $DIMLFAC:40 $DIMTOFL:70 $DIMTVP:40 $DIMTIX:70 $DIMSOXD:70 $DIMSAH:70 "
      "$DIMPOST:1 $DIMAPOST:1 $DIMSTYLE:2 $DIMLUNIT:70 $DIMDEC:70 $DIMTDEC:70 $DIMALTU:70 $DIMALTTD:70 "
      "$DIMAUNIT:70 $DIMADEC:70 $DIMJUST:70 $DIMSD1:70 $DIMSD2:70 $DIMTOLJ:70 $DIMTZIN:70 $DIMALTZ:70 "
      "$DIMALTTZ:70 $DIMATFIT:70 $DIMDSEP:70 $DIMTMOVE:70 $DIMFRAC:70 $DIMLWD:70 $DIMLWE:70 $DIMTFAC:40 "
      "$DIMFXL:40 $DIMJOGANG:40 $DIMTFILL:70 $DIMTFILLCLR:70 $SPLFRAME:70 $XCLIPFRAME:280 $DWFFRAME:280 "
      "$DGNFRAME:280 $SOLIDHIST:280 $SHOWHIST:280 $3DDWFPREC:40 $PSOLWIDTH:40 $PSOLHEIGHT:40 "
      "$LIGHTGLYPHDISPLAY:280 $TILEMODELIGHTSYNCH:280 $REALWORLDSCALE:290 $INTERFERECOLOR:62 $SPLINETYPE:70 "
      "$SPLINESEGS:70 $SURFTAB1:70 $SURFTAB2:70 $SURFTYPE:70 $SURFU:70 $SURFV:70 $WORLDVIEW:70 $PELEVATION:40 "
      "$PLINEWID:40 $MAXACTVP:70 $TILEMODE:70 $PLIMCHECK:70 $VISRETAIN:70 $PSTYLEMODE:290 $TDCREATE:40 "
      "$TDUCREATE:40 $TDUPDATE:40 $TDUUPDATE:40 $TDINDWG:40 $FINGERPRINTGUID:2 $VERSIONGUID:2 $UNITMODE:70 "
      "$UCSORG:10,20,30 $UCSXDIR:10,20,30 $UCSYDIR:10,20,30 ";
  CadDocument doc = new_document();
  // These variables are left out when their field is empty, the styles also when they name the
  // standard style, and $UNITMODE needs view settings to exist. Each gets something here so that
  // the full list appears. A newly added variable with a leave-out rule needs the same treatment.
  doc.header.ctablestyle = "Tables";
  doc.header.cmleaderstyle = "Leaders";
  doc.header.hyperlinkbase = "http://h";
  doc.header.fingerprintguid = "{F}";
  doc.header.versionguid = "{V}";
  doc.header.view_settings.emplace();
  TextWriter writer;
  SectionWriterContext context(writer, 0x2A5, 0x2A5);
  // Late enough for the release-gated variables in the list, such as $DIMFXL and $DWFFRAME, to be
  // written.
  context.version = DwgVersion::AC1032;
  ASSERT_TRUE(write_header_section(context, doc).ok());
  const std::string& text = writer.output();
  // Raw code and value lines, from $HANDSEED to the end of the section.
  std::vector<std::pair<std::string, std::string>> lines;
  // Walks the raw text two lines at a time. For the first pair the code takes 3 characters, its
  // line end 2, the name 9 and its line end 2, so the next pair starts 16 further on. If the start
  // is not found, the position is npos, the loop does not run and the final comparison fails on an
  // empty list.
  for (std::size_t at = text.find("  9\r\n$HANDSEED\r\n"); at < text.size();) {
    const std::size_t code_end = text.find("\r\n", at);
    const std::size_t value_end = text.find("\r\n", code_end + 2);
    lines.emplace_back(text.substr(at, code_end - at), text.substr(code_end + 2, value_end - code_end - 2));
    at = value_end + 2;
  }
  std::string actual;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // stoi skips the leading blanks of the padded code, so " 70" reads as 70 and "  9" as 9.
    const int code = std::stoi(lines[i].first);
    const std::string& value = lines[i].second;
    // The first 0 group is the end of the section; what comes after it is no variable.
    if (code == 0) break;
    if (code == 9) {
      // The blank goes in front of each name but the first, which leaves none at the end of the
      // text.
      actual += (i == 0 ? "" : " ") + value + ":";
      continue;
    }
    // A colon at the end means that this is the first code after a name and needs no comma. For
    // $INSBASE the text grows from "$INSBASE:" to "$INSBASE:10", then ",20" and ",30". The first
    // line is a 9 group, so the text is not empty when its last character is read.
    if (actual.back() != ':') actual += ",";
    actual += std::to_string(code);
    // The width is checked on the raw value, padding included: a 1 has to appear as five blanks
    // and the digit.
    if (code == 70 || code == 62 || code == 370 || code == 290) {
      EXPECT_EQ(value.size(), 6u) << actual << " '" << value << "'";
    } else if (code == 280) {
      EXPECT_NE(value.front(), ' ') << actual;
    }
  }
  // Adds the blank that the expected text ends with.
  EXPECT_EQ(actual + " ", expected);
}

// The summary's hyperlink base comes first; the header's own is the fallback.
TEST(HeaderVariables, HyperlinkBaseFromTheSummaryFirst) {
  using Groups = std::optional<std::vector<std::string>>;
  const struct {
    const char* summary;
    const char* header;
    Groups expected;
  } cases[] = {
      {"http://s", "http://h", Groups({"1|http://s"})},
      {"http://s", "", Groups({"1|http://s"})},
      {"", "http://h", Groups({"1|http://h"})},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    CadDocument doc = new_document();
    // Both sources are set in each row, also when empty, so the outcome shows the order of
    // preference and not a default. An empty summary value counts as absent and lets the header's
    // value through.
    doc.summary_info.hyperlink_base = c.summary;
    doc.header.hyperlinkbase = c.header;
    // At AC1015 the title and the other summary entries are not written yet. The summary's
    // hyperlink base still reaches this variable, so it does not share their release gate.
    EXPECT_EQ(value_of(header_groups(doc, DwgVersion::AC1015), "$HYPERLINKBASE"), c.expected)
        << c.summary << " / " << c.header;
  }
}

TEST(HeaderVariables, UnitModeSitsBeforeTheUcsOrigin) {
  CadDocument doc = new_document();
  // Without view settings there is no unit mode to write, and the two groups in front of $UCSORG
  // belong to another variable.
  doc.header.view_settings.reset();
  std::vector<std::string> g = header_groups(doc, DwgVersion::AC1032);
  auto origin = std::find(g.begin(), g.end(), "9|$UCSORG");
  ASSERT_NE(origin, g.end());
  EXPECT_FALSE((origin - 2)->starts_with("9|$UNITMODE"));
  doc.header.view_settings.emplace().unitmode = 3;
  g = header_groups(doc, DwgVersion::AC1032);
  // The list was assigned anew, which makes the earlier iterator invalid, so the origin has to be
  // looked up again.
  origin = std::find(g.begin(), g.end(), "9|$UCSORG");
  ASSERT_NE(origin, g.end());
  // Name and value take one group each, so directly before the origin means two positions back.
  EXPECT_EQ(std::vector<std::string>(origin - 2, origin), (std::vector<std::string>{"9|$UNITMODE", "70|3"}));
}

TEST(HeaderVariables, GatedGroupsOfEachRelease) {
  // The variables that AC1015 must lack and AC1021 must have. No release between the two is tried,
  // so this alone does not fix the exact release at which they begin.
  const std::vector<std::string> from_2007 = {"$DIMFXL",    "$DIMJOGANG", "$DIMTFILL",  "$DIMTFILLCLR",
                                              "$DWFFRAME",  "$DGNFRAME",  "$SOLIDHIST", "$SHOWHIST",
                                              "$3DDWFPREC", "$PSOLWIDTH", "$PSOLHEIGHT", "$LIGHTGLYPHDISPLAY",
                                              "$TILEMODELIGHTSYNCH", "$REALWORLDSCALE", "$INTERFERECOLOR"};
  CadDocument doc = new_document();
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1021}) {
    const std::vector<std::string> g = header_groups(doc, version);
    for (const std::string& name : from_2007) {
      // One check serves both directions: the variable has to be present at AC1021 and absent at
      // AC1015.
      EXPECT_EQ(value_of(g, name).has_value(), version == DwgVersion::AC1021) << name;
    }
    // $XCLIPFRAME stands next to the gated frame variables in the section but is already written
    // at AC1015, so it must not slip under their gate.
    EXPECT_TRUE(value_of(g, "$XCLIPFRAME").has_value());
  }
}

// Each colour variable is written from its own field.
TEST(HeaderVariables, ColourVariablesTakeTheirOwnValues) {
  CadDocument doc = new_document();
  // Six different palette indexes, so a swap between two colour fields changes the output. The
  // dimension colours go out under 70 and the other two under 62.
  doc.header.cecolor = CadColor::index(2);
  doc.header.dimclrd = CadColor::index(3);
  doc.header.dimclre = CadColor::index(4);
  doc.header.dimclrt = CadColor::index(5);
  doc.header.dimtfillclr = CadColor::index(6);
  doc.header.interferecolor = CadColor::index(8);
  // $DIMTFILLCLR and $INTERFERECOLOR are missing at AC1015, so the target has to be a later
  // release for all six to be found.
  const std::vector<std::string> g = header_groups(doc, DwgVersion::AC1032);
  const std::pair<const char*, const char*> cases[] = {{"$CECOLOR", "62|2"},     {"$DIMCLRD", "70|3"},
                                                       {"$DIMCLRE", "70|4"},     {"$DIMCLRT", "70|5"},
                                                       {"$DIMTFILLCLR", "70|6"}, {"$INTERFERECOLOR", "62|8"}};
  for (const auto& [name, value] : cases) {
    const auto written = value_of(g, name);
    // Fatal, because the next line reads the first value group and there is none when the variable
    // is left out.
    ASSERT_TRUE(written.has_value()) << name;
    EXPECT_EQ(written->front(), value) << name;
  }
}

TEST(HeaderSection, TextFormOfMaintenanceReleaseAndFlags) {
  CadDocument doc = new_document();
  doc.header.orthomode = true;
  doc.header.lwdisplay = true;
  // Returns the raw text and not the groups, since the padding of codes and values, which this
  // test is about, does not show in forms such as 70|1. The document is captured by reference, so
  // each call writes its current state.
  const auto text = [&doc](DwgVersion version) {
    TextWriter writer;
    SectionWriterContext context(writer, 1, 1);
    context.version = version;
    EXPECT_TRUE(write_header_section(context, doc).ok());
    return writer.output();
  };
  std::string out = text(DwgVersion::AC1032);
  // Codes are right-aligned in three columns and 16-bit, 32-bit and flag values in six. The
  // maintenance number is a 90 group at AC1032 and a 70 group at AC1015 further down, so both its
  // code and its value depend on the release.
  EXPECT_NE(out.find("  9\r\n$ACADMAINTVER\r\n 90\r\n   377\r\n"), std::string::npos);
  EXPECT_NE(out.find("  9\r\n$ORTHOMODE\r\n 70\r\n     1\r\n"), std::string::npos);
  EXPECT_NE(out.find("  9\r\n$LWDISPLAY\r\n290\r\n     1\r\n"), std::string::npos);
  out = text(DwgVersion::AC1015);
  EXPECT_NE(out.find("  9\r\n$ACADMAINTVER\r\n 70\r\n     0\r\n"), std::string::npos);
  // An unknown release is no error here: the section is written with the name UNKNOWN. At both of
  // these releases $DWGCODEPAGE follows the release name directly, with no $ACADMAINTVER between
  // them.
  for (const DwgVersion version : {DwgVersion::Unknown, DwgVersion::AC1014}) {
    const std::vector<std::string> g = header_groups(doc, version);
    ASSERT_GE(g.size(), 6u);
    // Skips the two groups of the section head. The size check above keeps the range of three
    // groups behind it inside the list.
    EXPECT_EQ(std::vector<std::string>(g.begin() + 2, g.begin() + 5),
              (std::vector<std::string>{"9|$ACADVER", version == DwgVersion::Unknown ? "1|UNKNOWN" : "1|AC1014",
                                        "9|$DWGCODEPAGE"}));
  }
  // An empty code page is written as an empty group; the variable is not left out.
  doc.header.dwgcodepage.clear();
  EXPECT_EQ(value_of(header_groups(doc, DwgVersion::AC1015), "$DWGCODEPAGE"), std::vector<std::string>{"3|"});
}

TEST(HeaderSection, SummaryInformation) {
  using Property = std::pair<std::string, std::string>;
  struct Case {
    const char* name;
    SummaryInfo summary;
    std::string header_saved_by;
    DwgVersion version;
    std::vector<std::string> expected;  // the groups between $DWGCODEPAGE's value and $HANDSEED
  };
  SummaryInfo title_only;
  title_only.title = "Plan";
  SummaryInfo named_property;
  // The property without a name is skipped along with its value "lost", the one with a name is
  // written although its value is empty. Having a named property also brings out $LASTSAVEDBY,
  // even with no saver known.
  named_property.custom_properties = {Property{"", "lost"}, Property{"A", ""}};
  SummaryInfo unnamed_property;
  // With the unnamed property skipped nothing is left to write, so this one does not bring out
  // $LASTSAVEDBY either.
  unnamed_property.custom_properties = {Property{"", "lost"}};
  SummaryInfo full;
  full.title = "T";
  full.subject = "S";
  full.author = "A";
  full.keywords = "K";
  full.comments = "C";
  // Set together with a saver in the header in the last row, where the summary's own name has to
  // win. With an empty summary the header's name is used.
  full.last_saved_by = "Own";
  full.revision_number = "3";
  full.hyperlink_base = "http://h";  // the first source of $HYPERLINKBASE, not a summary entry
  // Each row fixes presence and order at once, as the whole span is compared. Empty entries are
  // left out, which is why a title alone gives just its two groups, and AC1015 writes no title
  // even when one is set.
  const Case cases[] = {
      {"a title at AC1015", title_only, "", DwgVersion::AC1015, {}},
      {"a title only", title_only, "", DwgVersion::AC1018, {"9|$TITLE", "1|Plan"}},
      {"a named property without a saver",
       named_property,
       "",
       DwgVersion::AC1018,
       {"9|$LASTSAVEDBY", "1|", "9|$CUSTOMPROPERTYTAG", "1|A", "9|$CUSTOMPROPERTY", "1|"}},
      {"only an unnamed property", unnamed_property, "", DwgVersion::AC1018, {}},
      {"the header's saver", SummaryInfo{}, "Header", DwgVersion::AC1018, {"9|$LASTSAVEDBY", "1|Header"}},
      {"every entry",
       full,
       "Header",
       DwgVersion::AC1032,
       {"9|$TITLE", "1|T", "9|$SUBJECT", "1|S", "9|$AUTHOR", "1|A", "9|$KEYWORDS", "1|K", "9|$COMMENTS", "1|C",
        "9|$LASTSAVEDBY", "1|Own", "9|$REVISIONNUMBER", "1|3"}},
  };
  for (const Case& c : cases) {
    CadDocument doc = new_document();
    doc.summary_info = c.summary;
    doc.header.lastsavedby = c.header_saved_by;
    const std::vector<std::string> g = header_groups(doc, c.version);
    // $DWGCODEPAGE and $HANDSEED frame the summary entries. Moving either variable in the section
    // changes what this test sees.
    const auto page = std::find(g.begin(), g.end(), "9|$DWGCODEPAGE");
    const auto seed = std::find(g.begin(), g.end(), "9|$HANDSEED");
    // Two groups on from the name lies the first one after the code page's value. If that is
    // $HANDSEED itself the span is empty, which is what the rows with no summary output expect;
    // the check rules out a reversed range.
    ASSERT_LE(page + 2, seed) << c.name;
    EXPECT_EQ(std::vector<std::string>(page + 2, seed), c.expected) << c.name;
  }
}

// A text writer whose n-th group write fails: that group is dropped, the
// error kept, and later groups are still appended, as the real writers do.
class FailingTextWriter final : public DxfGroupWriter {
 public:
  // fail_at counts group writes from 1. With 0 no write fails, since the count is raised before it
  // is compared.
  explicit FailingTextWriter(std::size_t fail_at) : DxfGroupWriter(std::nullopt), fail_at_(fail_at) {}
  void write_string(std::int32_t code, std::string_view text) override {
    if (pass()) inner_.write_string(code, text);
  }
  void write_xrecord_string(std::int32_t code, std::string_view text) override {
    if (pass()) inner_.write_xrecord_string(code, text);
  }
  void write_i16(std::int32_t code, std::int64_t value) override {
    if (pass()) inner_.write_i16(code, value);
  }
  void write_i32(std::int32_t code, std::int64_t value) override {
    if (pass()) inner_.write_i32(code, value);
  }
  void write_i64(std::int32_t code, std::int64_t value) override {
    if (pass()) inner_.write_i64(code, value);
  }
  void write_byte(std::int32_t code, std::uint8_t value) override {
    if (pass()) inner_.write_byte(code, value);
  }
  void write_bool(std::int32_t code, bool value) override {
    if (pass()) inner_.write_bool(code, value);
  }
  void write_double(std::int32_t code, double value) override {
    if (pass()) inner_.write_double(code, value);
  }
  void write_handle(std::int32_t code, std::uint64_t handle) override {
    if (pass()) inner_.write_handle(code, handle);
  }
  void write_binary(std::int32_t code, std::span<const std::uint8_t> bytes) override {
    if (pass()) inner_.write_binary(code, bytes);
  }
  void write_retained(std::int32_t code, std::string_view text) override {
    if (pass()) inner_.write_retained(code, text);
  }
  // Reports the text form, in line with the text writer that the groups are passed on to.
  bool is_binary() const override { return false; }
  // The end-of-file mark passes through the same count as the groups.
  void write_eof() override {
    if (pass()) inner_.write_eof();
  }
  std::string text() { return inner_.output(); }

 private:
  // Each write asks here first and reaches the inner writer only on true. With fail_at_ at 2 the
  // first call passes, the second stores the error and returns false, and the third passes again,
  // because the test is for equality and not for having reached the limit.
  bool pass() {
    if (++count_ != fail_at_) return true;
    fail(CadError::parse("stop"));
    return false;
  }
  // Does the formatting and holds the groups let through, so the result can be split with
  // groups_of like that of a plain text writer.
  TextWriter inner_;
  std::size_t fail_at_;
  std::size_t count_ = 0;
};

TEST(HeaderSection, FirstFailedWriteEndsTheSection) {
  CadDocument doc = new_document();
  // The summary entries and the custom property are there so that the section has such groups to
  // fail on.
  doc.summary_info.title = "T";
  doc.summary_info.subject = "S";
  doc.summary_info.custom_properties = {{"A", "1"}};
  // A run without failure gives the reference order. Its release has to be one that writes the
  // summary, and it must match the release and handle limit of the failing runs, or the prefixes
  // below would not agree.
  const std::vector<std::string> all = header_groups(doc, DwgVersion::AC1018);
  // Turns a group into its position. A group that is missing gives the size of the list, which
  // lies outside it.
  const auto at = [&all](const std::string& group) {
    return static_cast<std::size_t>(std::find(all.begin(), all.end(), group) - all.begin());
  };
  ASSERT_LT(at("9|$HANDSEED"), all.size());
  // Positions (from 0) of the group that fails: the section head, the release
  // name, the title's value, a custom property, a variable's value and ENDSEC.
  for (const std::size_t failing : {std::size_t{1}, at("9|$ACADVER") + 1, at("9|$TITLE") + 1,
                                    at("9|$CUSTOMPROPERTY"), at("9|$HANDSEED") + 1, all.size() - 1}) {
    // Positions count from 0 and the writer counts from 1. The step from one to the other relies
    // on each group being one write call: position 1 is the second call.
    FailingTextWriter writer(failing + 1);
    SectionWriterContext context(writer, 0x2A5, 0x2A5);
    context.version = DwgVersion::AC1018;
    const CadResult<void> result = write_header_section(context, doc);
    // The error must come back as the section's result and not just remain inside the writer.
    ASSERT_FALSE(result.ok()) << failing;
    EXPECT_EQ(result.error(), CadError::parse("stop"));
    // The output has to be exactly the groups before the failing one. As the writer would accept
    // later groups again, a section that carried on after the error would leave extra groups here
    // and fail the test.
    EXPECT_EQ(groups_of(writer.text()), std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(failing)))
        << "failing group " << failing << ": " << all[failing];
  }
}

// A failed group inside the first ACDSDATA record ends the section there: the
// error comes back, the records not yet written are dropped with the list.
TEST(AcdsDataSection, FirstFailedWriteDropsTheRecordsNotYetWritten) {
  // Queues the same two records, each a handle and its bytes, for both runs. The position found in
  // the first run is valid in the second only because their input is equal.
  const auto queue = [](SectionWriterContext& context) {
    context.acds_records.emplace_back(0x31, std::vector<std::uint8_t>{0x0A});
    context.acds_records.emplace_back(0x32, std::vector<std::uint8_t>{0x0B});
  };
  TextWriter plain;
  SectionWriterContext whole(plain, 1, 2);
  queue(whole);
  ASSERT_TRUE(write_acdsdata_section(whole).ok());
  const std::vector<std::string> all = groups_of(plain.output());
  // Handle 0x31 is written in hexadecimal as 320|31, a group that belongs to the first record. The
  // check below makes sure it was found before it is used as the place of failure.
  const std::size_t failing = static_cast<std::size_t>(std::find(all.begin(), all.end(), "320|31") - all.begin());
  ASSERT_LT(failing, all.size());

  FailingTextWriter writer(failing + 1);
  SectionWriterContext context(writer, 1, 2);
  queue(context);
  const CadResult<void> result = write_acdsdata_section(context);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), CadError::parse("stop"));
  // The list has to be emptied on the failure path as well, including the second record, which was
  // not reached.
  EXPECT_TRUE(context.acds_records.empty());
  const std::vector<std::string> g = groups_of(writer.text());
  // The writer accepts groups again after the failed one, so the absence of the second record and
  // of the section's end shows that the section itself stopped.
  EXPECT_EQ(std::find(g.begin(), g.end(), "320|32"), g.end());
  EXPECT_EQ(std::find(g.begin(), g.end(), "0|ENDSEC"), g.end());
}

}  // namespace
}  // namespace kestrand
