/*
 * Runs a table of class names through the lookup that gives each constraint-group node class its
 * body tag, and compares the results. Several classes may share one tag, so a tag does not lead
 * back to a single name.
 */
#include "objects/assoc_class_names.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace kestrand;

// The body tag of every constraint-group node class; names match whatever
// their ASCII case, and any other name, the empty one included, gets tag 0.
TEST(AssocClassNames, ConstraintNodeTags) {
  // One row: the name passed in and the tag expected for it.
  struct Case {
    std::string_view name;
    int tag;
  };
  // The last rows hold the edge cases. Mixed and lower case still match, while a trailing blank or
  // a bare prefix such as "ACCONSTRAINED" gives 0, so names are neither trimmed nor matched in
  // part.
  const Case cases[] = {
      {"ACFIXEDCONSTRAINT", 1},
      {"ACNORMALCONSTRAINT", 1},
      {"ACTANGENTCONSTRAINT", 1},
      {"ACCOLINEARCONSTRAINT", 1},
      {"ACMIDPOINTCONSTRAINT", 1},
      {"ACSYMMETRICCONSTRAINT", 1},
      {"ACCONCENTRICCONSTRAINT", 1},
      {"ACPOINTCURVECONSTRAINT", 1},
      {"ACCENTERPOINTCONSTRAINT", 1},
      {"ACEQUALLENGTHCONSTRAINT", 1},
      {"ACEQUALRADIUSCONSTRAINT", 1},
      {"ACEQUALDISTANCECONSTRAINT", 1},
      {"ACPERPENDICULARCONSTRAINT", 1},
      {"ACEQUALCURVATURECONSTRAINT", 1},
      {"ACPOINTCOINCIDENCECONSTRAINT", 1},
      {"ACEQUALHELPPARAMETERCONSTRAINT", 1},
      {"ACG2SMOOTHCONSTRAINT", 2},
      {"ACHELPPARAMETER", 3},
      {"ACANGLECONSTRAINT", 4},
      {"AC3POINTANGLECONSTRAINT", 4},
      {"ACPARALLELCONSTRAINT", 5},
      {"ACHORIZONTALCONSTRAINT", 5},
      {"ACVERTICALCONSTRAINT", 5},
      {"ACDISTANCECONSTRAINT", 6},
      {"ACRADIUSDIAMETERCONSTRAINT", 7},
      {"ACCONSTRAINEDIMPLICITPOINT", 8},
      {"ACCONSTRAINEDPOINT", 9},
      {"ACCONSTRAINEDRIGIDSET", 10},
      {"ACCONSTRAINEDLINE", 11},
      {"ACCONSTRAINEDDATUMLINE", 11},
      {"ACCONSTRAINEDCONSTRUCTIONLINE", 11},
      {"ACCONSTRAINED2POINTSCONSTRUCTIONLINE", 11},
      {"ACCONSTRAINEDBOUNDEDLINE", 12},
      {"ACCONSTRAINEDCIRCLE", 13},
      {"ACCONSTRAINEDARC", 14},
      {"ACCONSTRAINEDELLIPSE", 15},
      {"ACCONSTRAINEDBOUNDEDELLIPSE", 16},
      {"ACCONSTRAINEDSPLINE", 17},
      {"AcConstrainedLine", 11},
      {"acg2smoothconstraint", 2},
      {"", 0},
      {"ACCONSTRAINEDLINE ", 0},
      {"ACCONSTRAINED", 0},
      {"AcDbAssocNetwork", 0},
  };
  // A failing row does not stop the others, and the quotes make an empty name or a trailing blank
  // visible in the message.
  for (const Case& c : cases) EXPECT_EQ(constraint_node_class_tag(c.name), c.tag) << "\"" << c.name << "\"";
}
