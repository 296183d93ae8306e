// The ACIS document's version numbers and the pre-7 normalisation that gives
// records of older data the value layout of version 7.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/acis_sat.h"

namespace kestrand {
namespace {

using Tokens = std::vector<AcisToken>;

AcisToken ptr(std::int32_t index) { return AcisToken::pointer(index); }
AcisToken zero() { return AcisToken::real_value(0.0); }

TEST(AcisPre7, VersionNumbersSplitIntoMajorMinorAndPatch) {
  struct Case {
    std::uint32_t number;
    std::uint32_t major, minor, patch;
  };
  for (const Case& c : {Case{700, 7, 0, 0}, Case{21800, 218, 0, 0}, Case{456, 4, 5, 6}, Case{21, 0, 2, 1}}) {
    AcisHeader header;
    header.set_version_number(c.number);
    EXPECT_EQ(header.version_major, c.major) << c.number;
    EXPECT_EQ(header.version_minor, c.minor) << c.number;
    EXPECT_EQ(header.version_point, c.patch) << c.number;
    EXPECT_EQ(header.version_number(), c.number);
  }
}

TEST(AcisPre7, PlaceholdersByBaseName) {
  const AcisToken word = AcisToken::word("forward");
  struct Case {
    const char* type_name;
    Tokens before;
    Tokens after;
  };
  const Case cases[] = {
      {"lump", {}, {ptr(-1)}},
      {"lump", {ptr(3), ptr(4)}, {ptr(3), ptr(-1), ptr(4)}},
      {"shell", {ptr(5)}, {ptr(5), ptr(-1)}},
      {"shell", {ptr(5), ptr(6), ptr(7)}, {ptr(5), ptr(6), ptr(-1), ptr(7)}},
      {"intcurve-curve", {word}, {ptr(-1), word}},
      {"spline-surface", {word}, {ptr(-1), word}},
      {"body", {ptr(1)}, {ptr(-1), ptr(1)}},
      {"transform", {}, {ptr(-1)}},
      // An edge whose first two values are not both pointers gets no parameters.
      {"edge", {ptr(1), word, ptr(2)}, {ptr(-1), ptr(1), word, ptr(2)}},
      // Two pointers alone: only the first parameter (the second needs 5 values).
      {"edge", {ptr(1), ptr(2)}, {ptr(-1), ptr(1), zero(), ptr(2)}},
      {"edge", {ptr(1), ptr(2), ptr(3), ptr(4), word},
       {ptr(-1), ptr(1), zero(), ptr(2), zero(), ptr(3), ptr(4), word}},
      // A single value is not enough for the parameters.
      {"edge", {ptr(1)}, {ptr(-1), ptr(1)}},
      {"name_attrib-gen-attrib", {ptr(1), word}, {ptr(1), word}},
  };
  for (const Case& c : cases) {
    Tokens values = c.before;
    normalize_pre7_values(c.type_name, values);
    EXPECT_EQ(values, c.after) << c.type_name << " with " << c.before.size() << " values";
  }
}

}  // namespace
}  // namespace kestrand
