// Kept records of a clipped block reference for the clip tests: the INSERT's
// extension dictionary, its "ACAD_FILTER" dictionary, the SPATIAL_FILTER and
// the filter's own dictionary with its round-trip XRECORD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/doc/drawing.h"

namespace vorn::io::testing {

// "code\nvalue\n..." into kept groups (values kept as written).
inline std::vector<doc::RawGroup> groups_of(std::string_view text) {
  std::vector<doc::RawGroup> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t code_end = text.find('\n', at);
    const std::size_t value_end = text.find('\n', code_end + 1);
    const std::string code(text.substr(at, code_end - at));
    out.push_back({std::string(text.substr(code_end + 1, value_end - code_end - 1)), std::stoi(code)});
    at = value_end + 1;
  }
  return out;
}

inline doc::KeptObject kept(std::string type, std::uint64_t handle, std::string_view body) {
  return doc::KeptObject{std::move(type), groups_of(body), doc::Handle{handle}};
}

// Handles of the chain.
inline constexpr std::uint64_t kInsertHandle = 0x100;
inline constexpr std::uint64_t kXdictHandle = 0x200;
inline constexpr std::uint64_t kFilterDictHandle = 0x201;
inline constexpr std::uint64_t kSpatialHandle = 0x202;
inline constexpr std::uint64_t kFilterXdictHandle = 0x203;
inline constexpr std::uint64_t kRoundTripHandle = 0x204;

// A unit-high rectangle 2 wide as four boundary pairs.
inline constexpr std::string_view kSquarePairs = "10\n0\n20\n0\n10\n2\n20\n0\n10\n2\n20\n1\n10\n0\n20\n1\n";

inline std::string filter_body(std::string_view settings_and_points) {
  return "102\n{ACAD_XDICTIONARY\n360\n203\n102\n}\n100\nAcDbFilter\n100\nAcDbSpatialFilter\n" +
         std::string(settings_and_points) + "210\n0\n220\n0\n230\n1\n11\n0\n21\n0\n31\n0\n";
}

struct ClipChain {
  std::string xdict = "3\nACAD_FILTER\n360\n201\n";
  std::string filter_dict = "3\nSPATIAL\n360\n202\n";
  std::string filter = filter_body("70\n4\n" + std::string(kSquarePairs));
  std::string filter_xdict = "3\nACAD_XREC_ROUNDTRIP\n360\n204\n";
  std::string round_trip = "100\nAcDbXrecord\n";

  std::vector<doc::KeptObject> objects() const {
    return {kept("DICTIONARY", kXdictHandle, xdict), kept("DICTIONARY", kFilterDictHandle, filter_dict),
            kept("SPATIAL_FILTER", kSpatialHandle, filter), kept("DICTIONARY", kFilterXdictHandle, filter_xdict),
            kept("XRECORD", kRoundTripHandle, round_trip)};
  }
};

inline doc::RetainedRecordData link_to(std::uint64_t dictionary) {
  doc::RetainedRecordData link;
  link.extension_dictionary = doc::Handle{dictionary};
  return link;
}

}  // namespace vorn::io::testing
