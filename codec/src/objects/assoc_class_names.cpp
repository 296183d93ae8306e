/*
 * Looks class names up in two fixed tables by linear scan. The first table recognises associative
 * classes by comparing canonical keys, which evens out several spellings of one name, and the
 * answer is the table's own spelling. The second gives a constraint node class a small number and
 * evens out letter case alone. A name that is not found is an ordinary result, reported as no
 * value or 0.
 */
#include "objects/assoc_class_names.h"

#include <array>
#include <string>

#include "objects/cad_object.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// classify_class_name returns these views themselves, so the spelling here is what callers
// receive. They refer to string literals and stay valid for the whole run.
constexpr std::array<std::string_view, 57> kAssocClasses = {
    "AcDbAssocNetwork", "AcDbAssocAction", "AcDbAssocVariable", "AcDbAssocDependency", "AcDbAssocGeomDependency",
    "AcDbAssocValueDependency", "AcDbAssocDimDependencyBody", "AcDbAssoc2dConstraintGroup",
    "AcDbAssocPersSubentManager", "AcDbPersSubentManager", "AcDbDimAssoc", "AcDbAssocViewRepHatchManager",
    "AcDbAssocActionParam", "AcDbAssocEdgeActionParam", "AcDbAssocFaceActionParam", "AcDbAssocPathActionParam",
    "AcDbAssocObjectActionParam", "AcDbAssocVertexActionParam", "AcDbAssocAsmbodyActionParam",
    "AcDbAssocCompoundActionParam", "AcDbAssocPointRefActionParam", "AcDbAssocOsnapPointRefActionParam",
    "AcDbAssocViewRepActionParam", "AcDbAssocViewRepHatchActionParam", "AcDbAssocViewLabelActionParam",
    "AcDbAssocViewStyleActionParam", "AcDbAssocViewBorderActionParam", "AcDbAssocViewSymbolActionParam",
    "AcDbAssocArrayPathParameters", "AcDbAssocArrayPolarParameters", "AcDbAssocArrayRectangularParameters",
    "AcDbAssocArrayModifyParameters", "AcDbAssocArrayActionBody", "AcDbAssocArrayModifyActionBody",
    "AcDbAssocMLeaderActionBody", "AcDbAssocViewRepActionBody", "AcDbAssocAlignedDimActionBody",
    "AcDbAssocRotatedDimActionBody", "AcDbAssocOrdinateDimActionBody", "AcDbAssoc3PointAngularDimActionBody",
    "AcDbAssocEdgeFilletActionBody", "AcDbAssocEdgeChamferActionBody", "AcDbAssocRestoreEntityStateActionBody",
    "AcDbCenterLineActionBody", "AcDbCenterMarkActionBody", "AcDbAssocTrimSurfaceActionBody",
    "AcDbAssocBlendSurfaceActionBody", "AcDbAssocPatchSurfaceActionBody", "AcDbAssocPlaneSurfaceActionBody",
    "AcDbAssocSweptSurfaceActionBody", "AcDbAssocExtendSurfaceActionBody", "AcDbAssocFilletSurfaceActionBody",
    "AcDbAssocLoftedSurfaceActionBody", "AcDbAssocOffsetSurfaceActionBody", "AcDbAssocNetworkSurfaceActionBody",
    "AcDbAssocExtrudedSurfaceActionBody", "AcDbAssocRevolvedSurfaceActionBody",
};

}  // namespace

std::optional<std::string_view> classify_class_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string key = canonical_class_name(name);
  for (const std::string_view listed : kAssocClasses) {
    // Both sides are reduced to keys, so "assocaction" and "ACDBASSOCACTION" both become
    // "ASSOCACTION" and return "AcDbAssocAction". A listed name without "Assoc" right after
    // "AcDb", such as "AcDbCenterLineActionBody", keeps its prefix in the key and is not found
    // without it.
    if (canonical_class_name(listed) == key) return listed;
  }
  return std::nullopt;
}

bool is_assoc_class_name(std::string_view name) { return classify_class_name(name).has_value(); }

namespace {

struct ConstraintNodeClass {
  std::string_view name;
  std::uint8_t tag;
};

// Names must be written in capitals, because only the caller's name is upper-cased before the
// comparison; an entry with a small letter would never match. Several classes may share a tag, so
// a tag does not lead back to one class.
constexpr ConstraintNodeClass kConstraintNodeClasses[] = {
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
};

}  // namespace

std::uint8_t constraint_node_class_tag(std::string_view class_name) {
  if (class_name.empty()) return 0;
  // Unlike classify_class_name, this strips or adds no prefix: "AcFixedConstraint" gives 1, but
  // "FixedConstraint" gives 0.
  const std::string upper = vorn::ascii_uppercase(class_name);
  for (const ConstraintNodeClass& entry : kConstraintNodeClasses) {
    if (entry.name == upper) return entry.tag;
  }
  return 0;
}

}  // namespace kestrand
