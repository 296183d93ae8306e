// DXF class list: lookup by Unicode upper-case name, class numbering, the
// standard list of a new document and the reduction before a DWG write.
#include "document/classes.h"

#include <array>
#include <utility>

#include "tables/name_key.h"

namespace kestrand {

namespace {

// One row of the built-in class table. The rows are compile-time constants, so names are plain C
// strings from literals, and from_descriptor copies them into the strings of a DxfClass. The class
// number and instance count have no column here: they belong to a collection, not to the
// description of a class.
struct ClassDescriptor {
  // Kept in the spelling of the table, which is mixed case for a few rows such as spdsLevelMark.
  // Lookups go through name_key, so that spelling matters only where the stored name itself is
  // read.
  const char* dxf_name;
  // Not unique: PDFREFERENCE and PDFUNDERLAY both carry AcDbPdfReference, so this name cannot
  // serve as a key for a row.
  const char* cpp_class_name;
  const char* application;
  // A set of bits that is passed on unchanged; nothing in this file tests single bits. The table's
  // 1025 is 1024 + 1, 1153 is 1024 + 128 + 1, and 4095 is the twelve low bits together.
  uint16_t proxy_flags;
  // Decides two members of the DxfClass at once, the item class id and the entity flag, so that
  // the two cannot disagree for a class made from this table.
  bool is_entity;
};

// The order of the rows is the order in which build_class_list returns them and
// register_standard_classes inserts them, so it also settles the order in which free class numbers
// are given out. Moving a row changes the numbers of a newly filled collection. A new row needs a
// name that no other row has under name_key, because a second insert under the same key adds no
// class.
constexpr ClassDescriptor kStandardClasses[] = {
    {"MESH", "AcDbSubDMesh", "AcDbSubDMesh|Description: AutoCAD subD mesh", 4095, true},
    {"ACAD_TABLE", "AcDbTable", "ObjectDBX Classes", 1025, true},
    {"WIPEOUT", "AcDbWipeout", "WipeOut|AutoCAD Express Tool|expresstools@vorn.invalid", 127, true},
    {"IMAGE", "AcDbRasterImage", "ISM", 127, true},
    {"PDFREFERENCE", "AcDbPdfReference", "ObjectDBX Classes", 1, true},
    {"DWFREFERENCE", "AcDbDwfReference", "ObjectDBX Classes", 1, true},
    {"DGNREFERENCE", "AcDbDgnReference", "ObjectDBX Classes", 1, true},
    {"PDFUNDERLAY", "AcDbPdfReference", "ObjectDBX Classes", 1, true},
    {"DWFUNDERLAY", "AcDbDwfReference", "ObjectDBX Classes", 1, true},
    {"DGNUNDERLAY", "AcDbDgnReference", "ObjectDBX Classes", 1, true},
    {"HELIX", "AcDbHelix", "ObjectDBX Classes", 0, true},
    {"LIGHT", "AcDbLight", "SCENEOE", 1153, true},
    {"MULTILEADER", "AcDbMLeader", "ACDB_MLEADER_CLASS", 1025, true},
    {"OLE2FRAME", "AcDbOle2Frame", "ObjectDBX Classes", 1, true},
    {"MLINE", "AcDbMline", "ObjectDBX Classes", 1, true},
    {"ARC_DIMENSION", "AcDbArcDimension", "ObjectDBX Classes", 0, true},
    {"LARGE_RADIAL_DIMENSION", "AcDbRadialDimensionLarge", "ObjectDBX Classes", 0, true},
    {"CAMERA", "AcDbCamera", "ObjectDBX Classes", 0, true},
    {"SECTIONOBJECT", "AcDbSection", "ObjectDBX Classes", 0, true},
    {"ARCALIGNEDTEXT", "AcDbArcAlignedText", "AutoCAD Express Tools", 127, true},
    {"RTEXT", "AcDbRText", "AutoCAD Express Tools", 127, true},
    {"POSITIONMARKER", "AcDbGeoPositionMarker", "ObjectDBX Classes", 0, true},
    {"COORDINATION_MODEL", "AcDbNavisworksModel", "ObjectDBX Classes", 0, true},
    {"ACDBPOINTCLOUD", "AcDbPointCloud", "AcDbPointCloudObj", 0, true},
    {"ACDBPOINTCLOUDEX", "AcDbPointCloudEx", "AcDbPointCloudObj", 0, true},
    {"MPOLYGON", "AcDbMPolygon", "ObjectDBX Classes", 127, true},
    {"ALIGNMENTPARAMETERENTITY", "AcDbBlockAlignmentParameterEntity", "ObjectDBX Classes", 0, true},
    {"BASEPOINTPARAMETERENTITY", "AcDbBlockBasepointParameterEntity", "ObjectDBX Classes", 0, true},
    {"FLIPPARAMETERENTITY", "AcDbBlockFlipParameterEntity", "ObjectDBX Classes", 0, true},
    {"LINEARPARAMETERENTITY", "AcDbBlockLinearParameterEntity", "ObjectDBX Classes", 0, true},
    {"POINTPARAMETERENTITY", "AcDbBlockPointParameterEntity", "ObjectDBX Classes", 0, true},
    {"ROTATIONPARAMETERENTITY", "AcDbBlockRotationParameterEntity", "ObjectDBX Classes", 0, true},
    {"VISIBILITYPARAMETERENTITY", "AcDbBlockVisibilityParameterEntity", "ObjectDBX Classes", 0, true},
    {"FLIPGRIPENTITY", "AcDbBlockFlipGripEntity", "ObjectDBX Classes", 0, true},
    {"LINEARGRIPENTITY", "AcDbBlockLinearGripEntity", "ObjectDBX Classes", 0, true},
    {"POLARGRIPENTITY", "AcDbBlockPolarGripEntity", "ObjectDBX Classes", 0, true},
    {"ROTATIONGRIPENTITY", "AcDbBlockRotationGripEntity", "ObjectDBX Classes", 0, true},
    {"VISIBILITYGRIPENTITY", "AcDbBlockVisibilityGripEntity", "ObjectDBX Classes", 0, true},
    {"XYGRIPENTITY", "AcDbBlockXYGripEntity", "ObjectDBX Classes", 0, true},
    {"XYPARAMETERENTITY", "AcDbBlockXYParameterEntity", "ObjectDBX Classes", 0, true},
    {"BLOCKANGULARCONSTRAINTPARAMETERENTITY", "AcDbBlockAngularConstraintParameterEntity", "ObjectDBX Classes", 0, true},
    {"LOFTEDSURFACE", "AcDbLoftedSurface", "ObjectDBX Classes", 0, true},
    {"ACDBASSOCDEPENDENCY", "AcDbAssocDependency", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCVALUEDEPENDENCY", "AcDbAssocValueDependency", "ObjectDBX Classes", 1025, false},
    {"ACDBASSOCGEOMDEPENDENCY", "AcDbAssocGeomDependency", "ObjectDBX Classes", 1025, false},
    {"ACDBASSOCACTION", "AcDbAssocAction", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCNETWORK", "AcDbAssocNetwork", "ObjectDBX Classes", 1025, false},
    {"ACDBASSOC2DCONSTRAINTGROUP", "AcDbAssoc2dConstraintGroup", "ObjectDBX Classes", 1025, false},
    {"ACDBASSOCVARIABLE", "AcDbAssocVariable", "ObjectDBX Classes", 1025, false},
    {"ACDBASSOCPERSSUBENTMANAGER", "AcDbAssocPersSubentManager", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCCOMPOUNDACTIONPARAM", "AcDbAssocCompoundActionParam", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCOSNAPPOINTREFACTIONPARAM", "AcDbAssocOsnapPointRefActionParam", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCOBJECTACTIONPARAM", "AcDbAssocObjectActionParam", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCPATHACTIONPARAM", "AcDbAssocPathActionParam", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCEDGEACTIONPARAM", "AcDbAssocEdgeActionParam", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCFACEACTIONPARAM", "AcDbAssocFaceActionParam", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCVERTEXACTIONPARAM", "AcDbAssocVertexActionParam", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCASMBODYACTIONPARAM", "AcDbAssocAsmbodyActionParam", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCDIMDEPENDENCYBODY", "AcDbAssocDimDependencyBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCPLANESURFACEACTIONBODY", "AcDbAssocPlaneSurfaceActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCEXTENDSURFACEACTIONBODY", "AcDbAssocExtendSurfaceActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCEXTRUDEDSURFACEACTIONBODY", "AcDbAssocExtrudedSurfaceActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCLOFTEDSURFACEACTIONBODY", "AcDbAssocLoftedSurfaceActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCNETWORKSURFACEACTIONBODY", "AcDbAssocNetworkSurfaceActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCOFFSETSURFACEACTIONBODY", "AcDbAssocOffsetSurfaceActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCREVOLVEDSURFACEACTIONBODY", "AcDbAssocRevolvedSurfaceActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCTRIMSURFACEACTIONBODY", "AcDbAssocTrimSurfaceActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCBLENDSURFACEACTIONBODY", "AcDbAssocBlendSurfaceActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCPATCHSURFACEACTIONBODY", "AcDbAssocPatchSurfaceActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCFILLETSURFACEACTIONBODY", "AcDbAssocFilletSurfaceActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCSWEPTSURFACEACTIONBODY", "AcDbAssocSweptSurfaceActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCEDGECHAMFERACTIONBODY", "AcDbAssocEdgeChamferActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCEDGEFILLETACTIONBODY", "AcDbAssocEdgeFilletActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCRESTOREENTITYSTATEACTIONBODY", "AcDbAssocRestoreEntityStateActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCMLEADERACTIONBODY", "AcDbAssocMLeaderActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCALIGNEDDIMACTIONBODY", "AcDbAssocAlignedDimActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOC3POINTANGULARDIMACTIONBODY", "AcDbAssoc3PointAngularDimActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCORDINATEDIMACTIONBODY", "AcDbAssocOrdinateDimActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCROTATEDDIMACTIONBODY", "AcDbAssocRotatedDimActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCARRAYMODIFYPARAMETERS", "AcDbAssocArrayModifyParameters", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCARRAYPATHPARAMETERS", "AcDbAssocArrayPathParameters", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCARRAYPOLARPARAMETERS", "AcDbAssocArrayPolarParameters", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCARRAYRECTANGULARPARAMETERS", "AcDbAssocArrayRectangularParameters", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCARRAYACTIONBODY", "AcDbAssocArrayActionBody", "ObjectDBX Classes", 0, false},
    {"ACDBASSOCARRAYMODIFYACTIONBODY", "AcDbAssocArrayModifyActionBody", "ObjectDBX Classes", 0, false},
    {"PERSUBENTMGR", "AcDbPersSubentManager", "ObjectDBX Classes", 0, false},
    {"ACSH_BOOLEAN_CLASS", "AcDbShBoolean", "ObjectDBX Classes", 0, false},
    {"ACSH_BOX_CLASS", "AcDbShBox", "ObjectDBX Classes", 0, false},
    {"ACSH_BREP_CLASS", "AcDbShBrep", "ObjectDBX Classes", 0, false},
    {"ACSH_CHAMFER_CLASS", "AcDbShChamfer", "ObjectDBX Classes", 0, false},
    {"ACSH_CONE_CLASS", "AcDbShCone", "ObjectDBX Classes", 0, false},
    {"ACSH_CYLINDER_CLASS", "AcDbShCylinder", "ObjectDBX Classes", 0, false},
    {"ACSH_EXTRUSION_CLASS", "AcDbShExtrusion", "ObjectDBX Classes", 0, false},
    {"ACSH_FILLET_CLASS", "AcDbShFillet", "ObjectDBX Classes", 0, false},
    {"ACSH_HISTORY_CLASS", "AcDbShHistory", "ObjectDBX Classes", 0, false},
    {"ACSH_LOFT_CLASS", "AcDbShLoft", "ObjectDBX Classes", 0, false},
    {"ACSH_PYRAMID_CLASS", "AcDbShPyramid", "ObjectDBX Classes", 0, false},
    {"ACSH_REVOLVE_CLASS", "AcDbShRevolve", "ObjectDBX Classes", 0, false},
    {"ACSH_SPHERE_CLASS", "AcDbShSphere", "ObjectDBX Classes", 0, false},
    {"ACSH_SWEEP_CLASS", "AcDbShSweep", "ObjectDBX Classes", 0, false},
    {"ACSH_TORUS_CLASS", "AcDbShTorus", "ObjectDBX Classes", 0, false},
    {"ACSH_WEDGE_CLASS", "AcDbShWedge", "ObjectDBX Classes", 0, false},
    {"ACDB_BLOCKREPRESENTATION_DATA", "AcDbBlockRepresentationData", "ObjectDBX Classes", 0, false},
    {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", "AcDbDynamicBlockPurgePreventer", "ObjectDBX Classes", 0, false},
    {"ACDB_DYNAMICBLOCKPROXYNODE", "AcDbDynamicBlockProxyNode", "ObjectDBX Classes", 0, false},
    {"ACAD_EVALUATION_GRAPH", "AcDbEvalGraph", "ObjectDBX Classes", 0, false},
    {"BLOCKGRIPLOCATIONCOMPONENT", "AcDbBlockGripExpr", "ObjectDBX Classes", 0, false},
    {"BLOCKALIGNMENTPARAMETER", "AcDbBlockAlignmentParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKALIGNMENTGRIP", "AcDbBlockAlignmentGrip", "ObjectDBX Classes", 0, false},
    {"BLOCKBASEPOINTPARAMETER", "AcDbBlockBasepointParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKFLIPACTION", "AcDbBlockFlipAction", "ObjectDBX Classes", 0, false},
    {"BLOCKFLIPPARAMETER", "AcDbBlockFlipParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKFLIPGRIP", "AcDbBlockFlipGrip", "ObjectDBX Classes", 0, false},
    {"BLOCKLINEARGRIP", "AcDbBlockLinearGrip", "ObjectDBX Classes", 0, false},
    {"BLOCKLOOKUPGRIP", "AcDbBlockLookupGrip", "ObjectDBX Classes", 0, false},
    {"BLOCKROTATIONGRIP", "AcDbBlockRotationGrip", "ObjectDBX Classes", 0, false},
    {"BLOCKMOVEACTION", "AcDbBlockMoveAction", "ObjectDBX Classes", 0, false},
    {"BLOCKROTATEACTION", "AcDbBlockRotationAction", "ObjectDBX Classes", 0, false},
    {"BLOCKSCALEACTION", "AcDbBlockScaleAction", "ObjectDBX Classes", 0, false},
    {"BLOCKVISIBILITYGRIP", "AcDbBlockVisibilityGrip", "ObjectDBX Classes", 0, false},
    {"BLOCKLINEARPARAMETER", "AcDbBlockLinearParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKROTATIONPARAMETER", "AcDbBlockRotationParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKXYPARAMETER", "AcDbBlockXYParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKVISIBILITYPARAMETER", "AcDbBlockVisibilityParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKPOLARPARAMETER", "AcDbBlockPolarParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKPOLARGRIP", "AcDbBlockPolarGrip", "ObjectDBX Classes", 0, false},
    {"ACDBBLOCKPARAMDEPENDENCYBODY", "AcDbBlockParameterDependencyBody", "ObjectDBX Classes", 0, false},
    {"BLOCKPARAMDEPENDENCYBODY", "AcDbBlockParameterDependencyBody", "ObjectDBX Classes", 0, false},
    {"ACMECOMMANDHISTORY", "AcMeCommandHistory", "AcMeServices", 0, false},
    {"ACMESCOPE", "AcMeScope", "AcMeServices", 0, false},
    {"ACMESTATEMGR", "AcMeStateMgr", "AcMeServices", 0, false},
    {"CSACDOCUMENTOPTIONS", "CDocDataContainer", "\"DERU003_CSAPP\"", 4095, false},
    {"BLOCKALIGNEDCONSTRAINTPARAMETER", "AcDbBlockAlignedConstraintParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKANGULARCONSTRAINTPARAMETER", "AcDbBlockAngularConstraintParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKARRAYACTION", "AcDbBlockArrayAction", "ObjectDBX Classes", 0, false},
    {"BLOCKDIAMETRICCONSTRAINTPARAMETER", "AcDbBlockDiametricConstraintParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKHORIZONTALCONSTRAINTPARAMETER", "AcDbBlockHorizontalConstraintParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKLINEARCONSTRAINTPARAMETER", "AcDbBlockLinearConstraintParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKRADIALCONSTRAINTPARAMETER", "AcDbBlockRadialConstraintParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKVERTICALCONSTRAINTPARAMETER", "AcDbBlockVerticalConstraintParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKLOOKUPACTION", "AcDbBlockLookupAction", "ObjectDBX Classes", 0, false},
    {"BLOCKLOOKUPPARAMETER", "AcDbBlockLookupParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKPOINTPARAMETER", "AcDbBlockPointParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKPOLARSTRETCHACTION", "AcDbBlockPolarStretchAction", "ObjectDBX Classes", 0, false},
    {"BLOCKSTRETCHACTION", "AcDbBlockStretchAction", "ObjectDBX Classes", 0, false},
    {"BLOCKUSERPARAMETER", "AcDbBlockUserParameter", "ObjectDBX Classes", 0, false},
    {"BLOCKXYGRIP", "AcDbBlockXYGrip", "ObjectDBX Classes", 0, false},
    {"BLOCKPROPERTIESTABLE", "AcDbBlockPropertiesTable", "ObjectDBX Classes", 0, false},
    {"BLOCKPROPERTIESTABLEGRIP", "AcDbBlockPropertiesTableGrip", "ObjectDBX Classes", 0, false},
    {"SPATIAL_INDEX", "AcDbSpatialIndex", "ObjectDBX Classes", 0, false},
    {"LAYERFILTER", "AcDbLayerFilter", "ObjectDBX Classes", 0, false},
    {"PARTIAL_VIEWING_INDEX", "OdDbPartialViewingIndex", "ObjectDBX Classes", 0, false},
    {"VBA_PROJECT", "AcDbVbaProject", "ObjectDBX Classes", 0, false},
    {"SECTION_MANAGER", "AcDbSectionManager", "ObjectDBX Classes", 0, false},
    {"SECTION_SETTINGS", "AcDbSectionSettings", "ObjectDBX Classes", 0, false},
    {"LIGHTLIST", "AcDbLightList", "SCENEOE", 0, false},
    {"SUN", "AcDbSun", "SCENEOE", 0, false},
    {"SUNSTUDY", "AcDbSunStudy", "SCENEOE", 0, false},
    {"RENDERSETTINGS", "AcDbRenderSettings", "SCENEOE", 0, false},
    {"MENTALRAYRENDERSETTINGS", "AcDbMentalRayRenderSettings", "SCENEOE", 0, false},
    {"RAPIDRTRENDERSETTINGS", "AcDbRapidRTRenderSettings", "ObjectDBX Classes", 0, false},
    {"RENDERENVIRONMENT", "AcDbRenderEnvironment", "SCENEOE", 0, false},
    {"RENDERGLOBAL", "AcDbRenderGlobal", "SCENEOE", 0, false},
    {"RENDERENTRY", "AcDbRenderEntry", "SCENEOE", 0, false},
    {"RAPIDRTRENDERENVIRONMENT", "AcDbIBLBackground", "SCENEOE", 0, false},
    {"SKYLIGHT_BACKGROUND", "AcDbSkyBackground", "SCENEOE", 0, false},
    {"IMAGE_BACKGROUND", "AcDbImageBackground", "SCENEOE", 0, false},
    {"SOLID_BACKGROUND", "AcDbSolidBackground", "SCENEOE", 0, false},
    {"GROUND_PLANE_BACKGROUND", "AcDbGroundPlaneBackground", "SCENEOE", 0, false},
    {"GRADIENT_BACKGROUND", "AcDbGradientBackground", "SCENEOE", 0, false},
    {"ACDBCURVEPATH", "AcDbCurvePath", "SCENEOE", 0, false},
    {"ACDBMOTIONPATH", "AcDbMotionPath", "SCENEOE", 0, false},
    {"ACDBPOINTPATH", "AcDbPointPath", "SCENEOE", 0, false},
    {"TVDEVICEPROPERTIES", "AcDbTvDeviceProperties", "SCENEOE", 0, false},
    {"ACDBPOINTCLOUDDEF", "AcDbPointCloudDef", "AcDbPointCloudObj", 0, false},
    {"ACDBPOINTCLOUDDEF_EX", "AcDbPointCloudDefEx", "AcDbPointCloudObj", 1024, false},
    {"ACDBPOINTCLOUDDEF_REACTOR", "AcDbPointCloudDefReactor", "AcDbPointCloudObj", 0, false},
    {"ACDBPOINTCLOUDDEF_REACTOR_EX", "AcDbPointCloudDefReactorEx", "AcDbPointCloudObj", 1025, false},
    {"ACDBPOINTCLOUDCOLORMAP", "AcDbPointCloudColorMap", "AcDbPointCloudObj", 1025, false},
    {"NAVISWORKSMODELDEF", "AcDbNavisworksModelDef", "ObjectDBX Classes", 0, false},
    {"CONTEXTDATAMANAGER", "AcDbContextDataManager", "ObjectDBX Classes", 0, false},
    {"DATATABLE", "AcDbDataTable", "ObjectDBX Classes", 0, false},
    {"DATALINK", "AcDbDataLink", "ObjectDBX Classes", 0, false},
    {"ACDBPERSSUBENTMANAGER", "AcDbPersSubentManager", "ObjectDBX Classes", 0, false},
    {"GEOMAPIMAGE", "AcDbGeomapImage", "ObjectDBX Classes", 0, false},
    {"ACDBDETAILVIEWSTYLE", "AcDbDetailViewStyle", "ObjectDBX Classes", 0, false},
    {"ACDBSECTIONVIEWSTYLE", "AcDbSectionViewStyle", "ObjectDBX Classes", 0, false},
    {"ACAD_PROXY_ENTITY_WRAPPER", "AcDbProxyEntityWrapper", "ObjectDBX Classes", 0, true},
    {"ACAD_PROXY_OBJECT_WRAPPER", "AcDbProxyObjectWrapper", "ObjectDBX Classes", 0, false},
    {"AEC_REFEDIT_STATUS_TRACKER", "AecDbRefEditStatusTracker", "AecArchBase", 0, false},
    {"EXACXREFPANELOBJECT", "ExAcXREFPanelObject", "EXAC_ESW", 0, false},
    {"XREFPANELOBJECT", "ExAcXREFPanelObject", "EXAC_ESW", 0, false},
    {"NPOCOLLECTION", "AcDbImpNonPersistentObjectsCollection", "ObjectDBX Classes", 0, false},
    {"LSDEFINITION", "AcDbLSDefinition", "DgnLS", 0, false},
    {"LSSYMBOLCOMPONENT", "AcDbLSSymbolComponent", "DgnLS", 0, false},
    {"LSCOMPOUNDCOMPONENT", "AcDbLSCompoundComponent", "DgnLS", 0, false},
    {"LSSTROKEPATTERNCOMPONENT", "AcDbLSStrokePatternComponent", "DgnLS", 0, false},
    {"LSPOINTCOMPONENT", "AcDbLSPointComponent", "DgnLS", 0, false},
    {"LSINTERNALCOMPONENT", "AcDbLSInternalComponent", "DgnLS", 0, false},
    {"McDbContainer2", "McDbContainer2", "NanoSPDS", 0, false},
    {"Wall", "PtDbWall", "NanoSPDS", 0, true},
    {"mcsDbObject", "mcsDbObject", "NanoSPDS", 0, true},
    {"NOTEPOSITION", "mcsDbObjectNotePosition", "NanoSPDS", 0, true},
    {"spdsLevelMark", "mcsDbObjectLevelMark", "NanoSPDS", 0, true},
    {"spdsRelationMark", "mcsDbObjectRelationMark", "NanoSPDS", 0, true},
    {"SECTIONLINE", "AcDbSectionSymbol", "ObjectDBX Classes", 0, true},
    {"DRAWINGVIEW", "AcDbViewBorder", "ObjectDBX Classes", 0, true},
    {"ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", "AcDbAnnotScaleObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_BLKREFOBJECTCONTEXTDATA_CLASS", "AcDbBlkrefObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_TEXTOBJECTCONTEXTDATA_CLASS", "AcDbTextObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", "AcDbMTextObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", "AcDbAlignedDimensionObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS", "AcDbAngularDimensionObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS", "AcDbDiametricDimensionObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_RADIMOBJECTCONTEXTDATA_CLASS", "AcDbRadialDimensionObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", "AcDbRadialDimensionLargeObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", "AcDbOrdinateDimensionObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", "AcDbMLeaderObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", "AcDbMTextAttributeObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_LEADEROBJECTCONTEXTDATA_CLASS", "AcDbLeaderObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_FCFOBJECTCONTEXTDATA_CLASS", "AcDbFcfObjectContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_HATCHSCALECONTEXTDATA_CLASS", "AcDbHatchScaleContextData", "ObjectDBX Classes", 0, false},
    {"ACDB_HATCHVIEWCONTEXTDATA_CLASS", "AcDbHatchViewContextData", "ObjectDBX Classes", 0, false},
    {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", "ObjectDBX Classes", 0, false},
    {"ACDBPLACEHOLDER", "AcDbPlaceHolder", "ObjectDBX Classes", 0, false},
    {"LAYOUT", "AcDbLayout", "ObjectDBX Classes", 0, false},
    {"DICTIONARYVAR", "AcDbDictionaryVar", "ObjectDBX Classes", 0, false},
    {"TABLESTYLE", "AcDbTableStyle", "ObjectDBX Classes", 1025, false},
    {"MATERIAL", "AcDbMaterial", "ObjectDBX Classes", 1025, false},
    {"VISUALSTYLE", "AcDbVisualStyle", "ObjectDBX Classes", 4095, false},
    {"SCALE", "AcDbScale", "ObjectDBX Classes", 1153, false},
    {"MLEADERSTYLE", "AcDbMLeaderStyle", "ACDB_MLEADERSTYLE_CLASS", 4095, false},
    {"CELLSTYLEMAP", "AcDbCellStyleMap", "ObjectDBX Classes", 1025, false},
    {"ACDSRECORD", "AcDsRecord", "AcDsData", 0, false},
    {"ACDSSCHEMA", "AcDsSchema", "AcDsData", 0, false},
    {"XRECORD", "AcDbXrecord", "ObjectDBX Classes", 0, false},
    {"SORTENTSTABLE", "AcDbSortentsTable", "ObjectDBX Classes", 0, false},
    {"BREAKDATA", "AcDbBreakData", "ObjectDBX Classes", 0, false},
    {"BREAKPOINTREF", "AcDbBreakPointRef", "ObjectDBX Classes", 0, false},
    {"IDBUFFER", "AcDbIdBuffer", "ObjectDBX Classes", 0, false},
    {"INDEX", "AcDbIndex", "ObjectDBX Classes", 0, false},
    {"LAYER_INDEX", "AcDbLayerIndex", "ObjectDBX Classes", 0, false},
    {"PARTIAL_VIEWING_FILTER", "OdDbPartialViewingFilter", "PartialViewing|Partial viewing filter|https://vorn.invalid", 0, false},
    {"WIPEOUTVARIABLES", "AcDbWipeoutVariables", "WipeOut|AutoCAD Express Tool|expresstools@vorn.invalid", 0, false},
    {"DIMASSOC", "AcDbDimAssoc", "AcDbDimAssoc|Product Desc:     AcDim ARX App For Dimension|Company:          Vorn|WEB Address:      https://vorn.invalid", 0, false},
    {"TABLECONTENT", "AcDbTableContent", "ObjectDBX Classes", 1025, false},
    {"TABLEGEOMETRY", "AcDbTableGeometry", "ObjectDBX Classes", 1025, false},
    {"Format", "mcsDbObjectFormat", "NanoSPDS", 0, true},
    {"RASTERVARIABLES", "AcDbRasterVariables", "ISM", 0, false},
    {"IMAGEDEF", "AcDbRasterImageDef", "ISM", 0, false},
    {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", "ISM", 1, false},
    {"DBCOLOR", "AcDbColor", "ObjectDBX Classes", 1025, false},
    {"GEODATA", "AcDbGeoData", "ObjectDBX Classes", 1025, false},
    {"PDFDEFINITION", "AcDbPdfDefinition", "ObjectDBX Classes", 1, false},
    {"DWFDEFINITION", "AcDbDwfDefinition", "ObjectDBX Classes", 1, false},
    {"DGNDEFINITION", "AcDbDgnDefinition", "ObjectDBX Classes", 1, false},
    {"SPATIAL_FILTER", "AcDbSpatialFilter", "ObjectDBX Classes", 1, false},
    {"PLOTSETTINGS", "AcDbPlotSettings", "ObjectDBX Classes", 0, false},
    {"GROUP", "AcDbGroup", "ObjectDBX Classes", 0, false},
    {"MLINESTYLE", "AcDbMlineStyle", "ObjectDBX Classes", 0, false},
};

// Stops the build when a row is lost or added by accident. A deliberate change to the table must
// change this count too; the loops and reservations below take their size from the table itself
// and need no edit.
static_assert(std::size(kStandardClasses) == 260);

// The classes a DWG file may carry in its classes section, in writing order.
constexpr std::array<std::string_view, 38> kDwgClassNames = {
    "ACDBDICTIONARYWDFLT", "DICTIONARYVAR",  "LAYOUT",           "ACDBPLACEHOLDER", "PLOTSETTINGS",
    "SCALE",               "MESH",           "ACAD_TABLE",       "WIPEOUT",         "IMAGE",
    "PDFREFERENCE",        "DWFREFERENCE",   "DGNREFERENCE",     "MULTILEADER",     "OLE2FRAME",
    "MLINE",               "TABLESTYLE",     "MATERIAL",         "VISUALSTYLE",     "MLEADERSTYLE",
    "CELLSTYLEMAP",        "XRECORD",        "SORTENTSTABLE",    "WIPEOUTVARIABLES", "DIMASSOC",
    "TABLECONTENT",        "TABLEGEOMETRY",  "RASTERVARIABLES",  "IMAGEDEF",        "IMAGEDEF_REACTOR",
    "DBCOLOR",             "GEODATA",        "PDFDEFINITION",    "DWFDEFINITION",   "DGNDEFINITION",
    "SPATIAL_FILTER",      "GROUP",          "MLINESTYLE"};

// Turns a table row into a full DxfClass. The class number and the instance count are left as
// DxfClass::make gives them, since numbering happens only when the class goes into a collection.
DxfClass from_descriptor(const ClassDescriptor& descriptor) {
  DxfClass c = DxfClass::make(descriptor.dxf_name, descriptor.cpp_class_name);
  c.application_name = descriptor.application;
  c.proxy_flags = descriptor.proxy_flags;
  // The DWG format marks a class whose instances are entities with 498 (0x1F2) and one whose
  // instances are objects with 499 (0x1F3). MESH thus gets 498 and LAYOUT 499.
  c.item_class_id = descriptor.is_entity ? 498 : 499;
  c.is_an_entity = descriptor.is_entity;
  // A view makes the comparisons below compare text; with the bare const char pointer, == against
  // a literal would compare addresses.
  std::string_view name = descriptor.dxf_name;
  // The five association classes named in these two branches carry explicit version numbers; the
  // other rows keep the defaults of DxfClass. The match is exact and case-sensitive, so renaming
  // one of these rows in the table without changing it here silently drops its versions.
  if (name == "ACDBASSOCNETWORK" || name == "ACDBASSOCVARIABLE" || name == "ACDBASSOC2DCONSTRAINTGROUP") {
    c.dwg_version = 27;
    c.maintenance_version = 45;
  } else if (name == "ACDBASSOCGEOMDEPENDENCY" || name == "ACDBASSOCVALUEDEPENDENCY") {
    // Same version as the branch above, but maintenance version 29 instead of 45, which is why the
    // two groups are tested apart.
    c.dwg_version = 27;
    c.maintenance_version = 29;
  }
  return c;
}

}  // namespace

// Fills in the two names and leaves the remaining members at their defaults. The arguments are
// taken by value and moved, so a caller that passes a temporary pays for no second copy. The DXF
// name is stored as given; upper-casing is done for the index key, never on the stored name.
DxfClass DxfClass::make(std::string dxf_name, std::string cpp_class_name) {
  DxfClass c;
  c.dxf_name = std::move(dxf_name);
  c.cpp_class_name = std::move(cpp_class_name);
  return c;
}

// Looks the name up through the index, which maps the name key to a position in the class list.
// The result points into that list: an insert may reallocate it and reindex replaces it, so the
// pointer must not be kept across either. An unknown name gives null.
const DxfClass* ClassCollection::find(std::string_view name) const {
  auto it = m_index.find(name_key(name));
  // The position is used without a range check, so every method that changes the list must leave
  // the index agreeing with it.
  return it == m_index.end() ? nullptr : &classes[it->second];
}

// Uses the same key as find, so for one name the two agree: this is true exactly when find gives a
// non-null pointer.
bool ClassCollection::contains(std::string_view name) const { return m_index.count(name_key(name)) != 0; }

// The class numbers in use and the largest of them, so a batch of inserts
// numbers its classes in one pass instead of rescanning the list each time.
class ClassNumberUse {
 public:
  // Takes a snapshot of the numbers in the list. It does not follow later changes, so whoever
  // appends a class while using this object must also call add, as insert_numbered does.
  explicit ClassNumberUse(const std::vector<DxfClass>& classes) {
    for (const DxfClass& c : classes) add(c.class_number);
  }
  // Constant-time test of one number, whatever the length of the class list.
  bool taken(int16_t number) const {
    // The conversion to unsigned maps the signed range onto indices 0 to 65535, so negative
    // numbers, which arise when numbering wraps, get bits of their own: -1 becomes 65535. Without
    // it a negative number would give a wrong word index.
    const auto bit = static_cast<uint16_t>(number);
    // The upper ten bits choose the word and the lower six the bit within it. For 500 that is word
    // 7 (500 / 64) and bit 52 (500 - 448).
    return (m_used[bit >> 6] >> (bit & 63)) & 1u;
  }
  // The largest number in signed order, so a wrapped negative number counts as smaller than 500.
  // Gives 0 when nothing has been added.
  int16_t largest() const { return m_largest; }
  // Marks a number as used and raises the maximum if needed. Adding the same number twice changes
  // nothing, so lists in which two classes share a number are accepted.
  void add(int16_t number) {
    const auto bit = static_cast<uint16_t>(number);
    // The one must be 64 bits wide before the shift: bit positions run up to 63, and shifting a
    // plain int that far is undefined.
    m_used[bit >> 6] |= uint64_t{1} << (bit & 63);
    // The first number is taken whatever its value. Without the m_any test a list that holds only
    // negative numbers would report 0, the initial value, as its largest.
    if (!m_any || number > m_largest) m_largest = number;
    m_any = true;
  }

 private:
  // One bit for each 16-bit value: 65536 / 64 = 1024 words, or 8 KB, starting out all zero. The
  // vector keeps them on the heap, and its fixed size means that any converted number is a valid
  // index.
  std::vector<uint64_t> m_used = std::vector<uint64_t>(65536 / 64);
  int16_t m_largest = 0;
  // Tells an empty set, where m_largest is only a placeholder, from one whose largest number
  // really is 0.
  bool m_any = false;
};

// Adds a single class, or updates its count if the name is known. Each call scans the whole list
// and sets up a fresh number table, so a loop over many classes should use insert_all.
void ClassCollection::insert(DxfClass dxf_class) {
  ClassNumberUse use(classes);
  insert_numbered(std::move(dxf_class), use);
}

// Gives the same result as calling insert for each class in turn, but scans the existing list only
// once. The order of the batch is kept, and a name that occurs twice in it is handled like one
// already in the collection: the later one only updates the count.
void ClassCollection::insert_all(std::vector<DxfClass> batch) {
  ClassNumberUse use(classes);
  for (DxfClass& c : batch) insert_numbered(std::move(c), use);
}

// The common step of insert and insert_all. It relies on `use` holding the number of every class
// now in the list, and keeps that true by adding the number of the class it appends. The class
// list, the index and `use` must change together here.
void ClassCollection::insert_numbered(DxfClass dxf_class, ClassNumberUse& use) {
  // Computed before the class is moved away, and used for both the search and the new index entry,
  // so the name is converted only once.
  std::string key = name_key(dxf_class.dxf_name);
  auto it = m_index.find(key);
  if (it != m_index.end()) {
    // For a known name only the instance count is taken over. The number, flags, versions and
    // spelling of the class already present stand, so numbers that records already refer to do not
    // change.
    classes[it->second].instance_count = dxf_class.instance_count;
    return;
  }
  // Numbers below 500 count as not assigned, since classes are numbered from 500 upward. Negative
  // values fall in here as well and are replaced. A number of 500 or more is kept as the caller
  // gave it.
  if (dxf_class.class_number < 500) {
    // Class numbers are 16-bit and wrap, as in the file format.
    auto number = static_cast<int16_t>(static_cast<uint16_t>(500 + classes.size()));
    // The position-based number collides when the list has gaps. With two classes numbered 500 and
    // 502, the first try is 500 + 2 = 502, which is taken, so the new class gets 502 + 1 = 503;
    // the gap at 501 stays. With a single class numbered 600 the first try, 501, is free and is
    // used, so numbers need not rise along the list.
    if (use.taken(number)) number = static_cast<int16_t>(static_cast<uint16_t>(use.largest()) + 1);
    dxf_class.class_number = number;
  }
  // Also needed for numbers the caller supplied, so that the next class of the same batch does not
  // get one of them.
  use.add(dxf_class.class_number);
  // The size before the append is the position the new class will have, so this line must come
  // before the push_back. The key is moved from here and is not used again.
  m_index[std::move(key)] = classes.size();
  classes.push_back(std::move(dxf_class));
}

// Appends a class exactly as given: the number is neither checked nor assigned, and an equal name
// does not stop it, unlike in insert. If the name is already present, both classes stay in the
// list and the index goes over to the new one, which find then returns.
void ClassCollection::push_class(DxfClass dxf_class) {
  m_index[name_key(dxf_class.dxf_name)] = classes.size();
  classes.push_back(std::move(dxf_class));
}

// Cuts the list down to the classes named in kDwgClassNames and numbers the rest without gaps from
// 500. From MESH 500, HELIX 501 and SCALE 502, HELIX is dropped and SCALE becomes 501. Class
// numbers read before the call may therefore belong to another class afterwards, and must be
// looked up again by name.
void ClassCollection::reindex() {
  std::vector<DxfClass> kept;
  // The loop runs over the old list, so the classes that stay keep their relative order;
  // kDwgClassNames serves here only as a membership test, and its order has no influence.
  for (DxfClass& c : classes) {
    // A copy for the comparison only; a class that is kept retains the spelling of its name. The
    // known names are plain ASCII, so a name with other characters cannot match and ASCII
    // upper-casing is enough.
    std::string upper = vorn::ascii_uppercase(c.dxf_name);
    for (std::string_view known : kDwgClassNames) {
      if (upper == known) {
        // Moves the class out, leaving an emptied shell in the old list that nobody reads before
        // the list is replaced below.
        kept.push_back(std::move(c));
        // One match settles it. The class has been moved from at this point, so it must not be
        // pushed a second time.
        break;
      }
    }
  }
  classes = std::move(kept);
  // The old positions no longer fit the shortened list, and entries of dropped classes would lead
  // find to a wrong class or past the end.
  m_index.clear();
  for (size_t i = 0; i < classes.size(); ++i) {
    // Overwrites every number, including ones that came from a file or a caller, so number and
    // position are tied together: the class at position i has number 500 + i.
    classes[i].class_number = static_cast<int16_t>(500 + i);
    // These keys have to equal what name_key gives for the same names, because find searches with
    // that. If push_class left two classes of one name, both are kept with numbers of their own
    // and the later one ends up in the index.
    m_index[vorn::ascii_uppercase(classes[i].dxf_name)] = i;
  }
}

// Makes a fresh list of all table rows on each call, in table order. The classes are not yet
// numbered for any collection; that is done when they are inserted.
std::vector<DxfClass> build_class_list() {
  std::vector<DxfClass> out;
  out.reserve(std::size(kStandardClasses));
  for (const ClassDescriptor& d : kStandardClasses) out.push_back(from_descriptor(d));
  return out;
}

// Adds the standard classes a collection does not have yet, behind those it has. Classes already
// present keep their position, number and count, and a second call adds nothing, since every name
// is then found.
void register_standard_classes(ClassCollection& collection) {
  std::vector<DxfClass> missing;
  missing.reserve(std::size(kStandardClasses));
  // The list is a temporary that the range loop keeps alive until its end, so its classes can be
  // moved out rather than copied.
  for (DxfClass& c : build_class_list()) {
    // The test is more than a shortcut: inserting a name that is already present would overwrite
    // its instance count with the default of the fresh class.
    if (!collection.contains(c.dxf_name)) missing.push_back(std::move(c));
  }
  // Inserted as one batch, so the numbers in use are gathered once rather than once for each of up
  // to 260 classes. Collecting first also keeps the collection unchanged while it is being tested.
  collection.insert_all(std::move(missing));
}

}  // namespace kestrand
