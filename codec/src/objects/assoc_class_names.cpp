#include "objects/assoc_class_names.h"

#include <array>
#include <string>

#include "objects/cad_object.h"

namespace kestrand {

namespace {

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
    if (canonical_class_name(listed) == key) return listed;
  }
  return std::nullopt;
}

bool is_assoc_class_name(std::string_view name) { return classify_class_name(name).has_value(); }

}  // namespace kestrand
