// The second half of the DWG header read from sample drawings, value by value
// against the HEADER section of each drawing's DXF twin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "vorn/base/text.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first value of every $ variable of a DXF text's HEADER section.
std::map<std::string, std::string> header_of(const std::string& text) {
  std::map<std::string, std::string> out;
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.emplace_back(vorn::trim_ascii_space(std::string_view(text).substr(at, end - at)));
    at = end + 1;
  }
  for (std::size_t i = 0; i + 3 < lines.size(); i += 2) {
    if (lines[i] == "0" && lines[i + 1] == "ENDSEC") break;
    if (lines[i] == "9") out.emplace(lines[i + 1], lines[i + 3]);
  }
  return out;
}

TEST(DwgHeaderTwins, SecondHalfValuesMatchTheTwinHeader) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  using Get = std::function<double(const HeaderVariables&)>;
  using GetText = std::function<std::string(const HeaderVariables&)>;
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
  };
  const std::vector<std::pair<const char*, GetText>> texts = {
      {"$STYLESHEET", [](const HeaderVariables& h) { return h.stylesheet; }},
      {"$PROJECTNAME", [](const HeaderVariables& h) { return h.projectname; }},
  };
  // Camera height 60 and a plot style sheet are the values that differ from
  // a new drawing's.
  for (const char* name :
       {"example_2000", "example_2007", "example_2018", "2007/ConstructionLine", "2013/gh109_1", "2010/Leader"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path base = root / "libredwg/test/test-data" / name;
    const std::string bytes = file_text(std::filesystem::path(base).replace_extension(".dwg"));
    DwgReadOptions options;
    options.failsafe = true;
    options.input = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    auto result = read_dwg_file_entry(options);
    ASSERT_TRUE(result.ok());
    const HeaderVariables& h = result.value().document.header;
    const auto twin = header_of(file_text(std::filesystem::path(base).replace_extension(".dxf")));
    ASSERT_EQ(twin.count("$ENDCAPS"), 1u);
    for (const auto& [variable, get] : numbers) {
      const auto it = twin.find(variable);
      if (it == twin.end()) continue;
      EXPECT_NEAR(get(h), std::strtod(it->second.c_str(), nullptr), 1e-12) << variable;
    }
    for (const auto& [variable, get] : texts) {
      const auto it = twin.find(variable);
      if (it == twin.end()) continue;
      EXPECT_EQ(get(h), it->second) << variable;
    }
  }
}

}  // namespace
}  // namespace kestrand
