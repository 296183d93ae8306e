/*
 * Tests the class list of a drawing: lookup by name, insertion with automatic numbering,
 * registration of the standard classes and the reduction made before a DWG write. The tables in
 * the unnamed namespace hold the expected names, flags and application texts apart from the code
 * under test, and one case walks the registered list against them. Position matters, since the
 * standard classes are numbered from 500 in list order. A last case, independent of the classes,
 * compares the encoding, hash and page size looked up for AC1021 section names.
 */
#include "document/classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document/section_properties.h"

using kestrand::ClassCollection;
using kestrand::DxfClass;

namespace {

// Builds a class with a chosen number, for cases in which the number matters. The C++ class name
// is the same for all of them, which is enough because insert and find tell classes apart by their
// DXF name.
DxfClass numbered(const char* name, int16_t number) {
  DxfClass c = DxfClass::make(name, "AcDbX");
  c.class_number = number;
  return c;
}

// The standard class list as documented: every name, C++ class name, proxy flags, entity mark and
// application text, in order.
constexpr const char* kStandardList =
    "MESH (AcDbSubDMesh); ACAD_TABLE (AcDbTable); WIPEOUT (AcDbWipeout); IMAGE (AcDbRasterImage); "
    "PDFREFERENCE (AcDbPdfReference); DWFREFERENCE (AcDbDwfReference); DGNREFERENCE (AcDbDgnReference); "
    "PDFUNDERLAY (AcDbPdfReference); DWFUNDERLAY (AcDbDwfReference); DGNUNDERLAY (AcDbDgnReference); "
    "HELIX (AcDbHelix); LIGHT (AcDbLight); MULTILEADER (AcDbMLeader); OLE2FRAME (AcDbOle2Frame); MLINE "
    "(AcDbMline); "
    "ARC_DIMENSION (AcDbArcDimension); LARGE_RADIAL_DIMENSION (AcDbRadialDimensionLarge); CAMERA "
    "(AcDbCamera); "
    "SECTIONOBJECT (AcDbSection); ARCALIGNEDTEXT (AcDbArcAlignedText); RTEXT (AcDbRText); "
    "POSITIONMARKER (AcDbGeoPositionMarker); COORDINATION_MODEL (AcDbNavisworksModel); "
    "ACDBPOINTCLOUD (AcDbPointCloud); ACDBPOINTCLOUDEX (AcDbPointCloudEx); MPOLYGON (AcDbMPolygon); "
    "ALIGNMENTPARAMETERENTITY (AcDbBlockAlignmentParameterEntity); "
    "BASEPOINTPARAMETERENTITY (AcDbBlockBasepointParameterEntity); "
    "FLIPPARAMETERENTITY (AcDbBlockFlipParameterEntity); LINEARPARAMETERENTITY "
    "(AcDbBlockLinearParameterEntity); "
    "POINTPARAMETERENTITY (AcDbBlockPointParameterEntity); "
    "ROTATIONPARAMETERENTITY (AcDbBlockRotationParameterEntity); "
    "VISIBILITYPARAMETERENTITY (AcDbBlockVisibilityParameterEntity); FLIPGRIPENTITY "
    "(AcDbBlockFlipGripEntity); "
    "LINEARGRIPENTITY (AcDbBlockLinearGripEntity); POLARGRIPENTITY (AcDbBlockPolarGripEntity); "
    "ROTATIONGRIPENTITY (AcDbBlockRotationGripEntity); VISIBILITYGRIPENTITY (AcDbBlockVisibilityGripEntity); "
    "XYGRIPENTITY (AcDbBlockXYGripEntity); XYPARAMETERENTITY (AcDbBlockXYParameterEntity); "
    "BLOCKANGULARCONSTRAINTPARAMETERENTITY (AcDbBlockAngularConstraintParameterEntity); "
    "LOFTEDSURFACE (AcDbLoftedSurface); ACDBASSOCDEPENDENCY (AcDbAssocDependency); "
    "ACDBASSOCVALUEDEPENDENCY (AcDbAssocValueDependency); ACDBASSOCGEOMDEPENDENCY (AcDbAssocGeomDependency); "
    "ACDBASSOCACTION (AcDbAssocAction); ACDBASSOCNETWORK (AcDbAssocNetwork); "
    "ACDBASSOC2DCONSTRAINTGROUP (AcDbAssoc2dConstraintGroup); ACDBASSOCVARIABLE (AcDbAssocVariable); "
    "ACDBASSOCPERSSUBENTMANAGER (AcDbAssocPersSubentManager); "
    "ACDBASSOCCOMPOUNDACTIONPARAM (AcDbAssocCompoundActionParam); "
    "ACDBASSOCOSNAPPOINTREFACTIONPARAM (AcDbAssocOsnapPointRefActionParam); "
    "ACDBASSOCOBJECTACTIONPARAM (AcDbAssocObjectActionParam); ACDBASSOCPATHACTIONPARAM "
    "(AcDbAssocPathActionParam); "
    "ACDBASSOCEDGEACTIONPARAM (AcDbAssocEdgeActionParam); ACDBASSOCFACEACTIONPARAM "
    "(AcDbAssocFaceActionParam); "
    "ACDBASSOCVERTEXACTIONPARAM (AcDbAssocVertexActionParam); "
    "ACDBASSOCASMBODYACTIONPARAM (AcDbAssocAsmbodyActionParam); "
    "ACDBASSOCDIMDEPENDENCYBODY (AcDbAssocDimDependencyBody); "
    "ACDBASSOCPLANESURFACEACTIONBODY (AcDbAssocPlaneSurfaceActionBody); "
    "ACDBASSOCEXTENDSURFACEACTIONBODY (AcDbAssocExtendSurfaceActionBody); "
    "ACDBASSOCEXTRUDEDSURFACEACTIONBODY (AcDbAssocExtrudedSurfaceActionBody); "
    "ACDBASSOCLOFTEDSURFACEACTIONBODY (AcDbAssocLoftedSurfaceActionBody); "
    "ACDBASSOCNETWORKSURFACEACTIONBODY (AcDbAssocNetworkSurfaceActionBody); "
    "ACDBASSOCOFFSETSURFACEACTIONBODY (AcDbAssocOffsetSurfaceActionBody); "
    "ACDBASSOCREVOLVEDSURFACEACTIONBODY (AcDbAssocRevolvedSurfaceActionBody); "
    "ACDBASSOCTRIMSURFACEACTIONBODY (AcDbAssocTrimSurfaceActionBody); "
    "ACDBASSOCBLENDSURFACEACTIONBODY (AcDbAssocBlendSurfaceActionBody); "
    "ACDBASSOCPATCHSURFACEACTIONBODY (AcDbAssocPatchSurfaceActionBody); "
    "ACDBASSOCFILLETSURFACEACTIONBODY (AcDbAssocFilletSurfaceActionBody); "
    "ACDBASSOCSWEPTSURFACEACTIONBODY (AcDbAssocSweptSurfaceActionBody); "
    "ACDBASSOCEDGECHAMFERACTIONBODY (AcDbAssocEdgeChamferActionBody); "
    "ACDBASSOCEDGEFILLETACTIONBODY (AcDbAssocEdgeFilletActionBody); "
    "ACDBASSOCRESTOREENTITYSTATEACTIONBODY (AcDbAssocRestoreEntityStateActionBody); "
    "ACDBASSOCMLEADERACTIONBODY (AcDbAssocMLeaderActionBody); "
    "ACDBASSOCALIGNEDDIMACTIONBODY (AcDbAssocAlignedDimActionBody); "
    "ACDBASSOC3POINTANGULARDIMACTIONBODY (AcDbAssoc3PointAngularDimActionBody); "
    "ACDBASSOCORDINATEDIMACTIONBODY (AcDbAssocOrdinateDimActionBody); "
    "ACDBASSOCROTATEDDIMACTIONBODY (AcDbAssocRotatedDimActionBody); "
    "ACDBASSOCARRAYMODIFYPARAMETERS (AcDbAssocArrayModifyParameters); "
    "ACDBASSOCARRAYPATHPARAMETERS (AcDbAssocArrayPathParameters); "
    "ACDBASSOCARRAYPOLARPARAMETERS (AcDbAssocArrayPolarParameters); "
    "ACDBASSOCARRAYRECTANGULARPARAMETERS (AcDbAssocArrayRectangularParameters); "
    "ACDBASSOCARRAYACTIONBODY (AcDbAssocArrayActionBody); "
    "ACDBASSOCARRAYMODIFYACTIONBODY (AcDbAssocArrayModifyActionBody); PERSUBENTMGR (AcDbPersSubentManager); "
    "ACSH_BOOLEAN_CLASS (AcDbShBoolean); ACSH_BOX_CLASS (AcDbShBox); ACSH_BREP_CLASS (AcDbShBrep); "
    "ACSH_CHAMFER_CLASS (AcDbShChamfer); ACSH_CONE_CLASS (AcDbShCone); ACSH_CYLINDER_CLASS (AcDbShCylinder); "
    "ACSH_EXTRUSION_CLASS (AcDbShExtrusion); ACSH_FILLET_CLASS (AcDbShFillet); ACSH_HISTORY_CLASS "
    "(AcDbShHistory); "
    "ACSH_LOFT_CLASS (AcDbShLoft); ACSH_PYRAMID_CLASS (AcDbShPyramid); ACSH_REVOLVE_CLASS (AcDbShRevolve); "
    "ACSH_SPHERE_CLASS (AcDbShSphere); ACSH_SWEEP_CLASS (AcDbShSweep); ACSH_TORUS_CLASS (AcDbShTorus); "
    "ACSH_WEDGE_CLASS (AcDbShWedge); ACDB_BLOCKREPRESENTATION_DATA (AcDbBlockRepresentationData); "
    "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION (AcDbDynamicBlockPurgePreventer); "
    "ACDB_DYNAMICBLOCKPROXYNODE (AcDbDynamicBlockProxyNode); ACAD_EVALUATION_GRAPH (AcDbEvalGraph); "
    "BLOCKGRIPLOCATIONCOMPONENT (AcDbBlockGripExpr); BLOCKALIGNMENTPARAMETER (AcDbBlockAlignmentParameter); "
    "BLOCKALIGNMENTGRIP (AcDbBlockAlignmentGrip); BLOCKBASEPOINTPARAMETER (AcDbBlockBasepointParameter); "
    "BLOCKFLIPACTION (AcDbBlockFlipAction); BLOCKFLIPPARAMETER (AcDbBlockFlipParameter); "
    "BLOCKFLIPGRIP (AcDbBlockFlipGrip); BLOCKLINEARGRIP (AcDbBlockLinearGrip); "
    "BLOCKLOOKUPGRIP (AcDbBlockLookupGrip); BLOCKROTATIONGRIP (AcDbBlockRotationGrip); "
    "BLOCKMOVEACTION (AcDbBlockMoveAction); BLOCKROTATEACTION (AcDbBlockRotationAction); "
    "BLOCKSCALEACTION (AcDbBlockScaleAction); BLOCKVISIBILITYGRIP (AcDbBlockVisibilityGrip); "
    "BLOCKLINEARPARAMETER (AcDbBlockLinearParameter); BLOCKROTATIONPARAMETER (AcDbBlockRotationParameter); "
    "BLOCKXYPARAMETER (AcDbBlockXYParameter); BLOCKVISIBILITYPARAMETER (AcDbBlockVisibilityParameter); "
    "BLOCKPOLARPARAMETER (AcDbBlockPolarParameter); BLOCKPOLARGRIP (AcDbBlockPolarGrip); "
    "ACDBBLOCKPARAMDEPENDENCYBODY (AcDbBlockParameterDependencyBody); "
    "BLOCKPARAMDEPENDENCYBODY (AcDbBlockParameterDependencyBody); ACMECOMMANDHISTORY (AcMeCommandHistory); "
    "ACMESCOPE (AcMeScope); ACMESTATEMGR (AcMeStateMgr); CSACDOCUMENTOPTIONS (CDocDataContainer); "
    "BLOCKALIGNEDCONSTRAINTPARAMETER (AcDbBlockAlignedConstraintParameter); "
    "BLOCKANGULARCONSTRAINTPARAMETER (AcDbBlockAngularConstraintParameter); "
    "BLOCKARRAYACTION (AcDbBlockArrayAction); "
    "BLOCKDIAMETRICCONSTRAINTPARAMETER (AcDbBlockDiametricConstraintParameter); "
    "BLOCKHORIZONTALCONSTRAINTPARAMETER (AcDbBlockHorizontalConstraintParameter); "
    "BLOCKLINEARCONSTRAINTPARAMETER (AcDbBlockLinearConstraintParameter); "
    "BLOCKRADIALCONSTRAINTPARAMETER (AcDbBlockRadialConstraintParameter); "
    "BLOCKVERTICALCONSTRAINTPARAMETER (AcDbBlockVerticalConstraintParameter); "
    "BLOCKLOOKUPACTION (AcDbBlockLookupAction); BLOCKLOOKUPPARAMETER (AcDbBlockLookupParameter); "
    "BLOCKPOINTPARAMETER (AcDbBlockPointParameter); BLOCKPOLARSTRETCHACTION (AcDbBlockPolarStretchAction); "
    "BLOCKSTRETCHACTION (AcDbBlockStretchAction); BLOCKUSERPARAMETER (AcDbBlockUserParameter); "
    "BLOCKXYGRIP (AcDbBlockXYGrip); BLOCKPROPERTIESTABLE (AcDbBlockPropertiesTable); "
    "BLOCKPROPERTIESTABLEGRIP (AcDbBlockPropertiesTableGrip); SPATIAL_INDEX (AcDbSpatialIndex); "
    "LAYERFILTER (AcDbLayerFilter); PARTIAL_VIEWING_INDEX (OdDbPartialViewingIndex); VBA_PROJECT "
    "(AcDbVbaProject); "
    "SECTION_MANAGER (AcDbSectionManager); SECTION_SETTINGS (AcDbSectionSettings); LIGHTLIST "
    "(AcDbLightList); "
    "SUN (AcDbSun); SUNSTUDY (AcDbSunStudy); RENDERSETTINGS (AcDbRenderSettings); "
    "MENTALRAYRENDERSETTINGS (AcDbMentalRayRenderSettings); RAPIDRTRENDERSETTINGS "
    "(AcDbRapidRTRenderSettings); "
    "RENDERENVIRONMENT (AcDbRenderEnvironment); RENDERGLOBAL (AcDbRenderGlobal); RENDERENTRY "
    "(AcDbRenderEntry); "
    "RAPIDRTRENDERENVIRONMENT (AcDbIBLBackground); SKYLIGHT_BACKGROUND (AcDbSkyBackground); "
    "IMAGE_BACKGROUND (AcDbImageBackground); SOLID_BACKGROUND (AcDbSolidBackground); "
    "GROUND_PLANE_BACKGROUND (AcDbGroundPlaneBackground); GRADIENT_BACKGROUND (AcDbGradientBackground); "
    "ACDBCURVEPATH (AcDbCurvePath); ACDBMOTIONPATH (AcDbMotionPath); ACDBPOINTPATH (AcDbPointPath); "
    "TVDEVICEPROPERTIES (AcDbTvDeviceProperties); ACDBPOINTCLOUDDEF (AcDbPointCloudDef); "
    "ACDBPOINTCLOUDDEF_EX (AcDbPointCloudDefEx); ACDBPOINTCLOUDDEF_REACTOR (AcDbPointCloudDefReactor); "
    "ACDBPOINTCLOUDDEF_REACTOR_EX (AcDbPointCloudDefReactorEx); ACDBPOINTCLOUDCOLORMAP "
    "(AcDbPointCloudColorMap); "
    "NAVISWORKSMODELDEF (AcDbNavisworksModelDef); CONTEXTDATAMANAGER (AcDbContextDataManager); "
    "DATATABLE (AcDbDataTable); DATALINK (AcDbDataLink); ACDBPERSSUBENTMANAGER (AcDbPersSubentManager); "
    "GEOMAPIMAGE (AcDbGeomapImage); ACDBDETAILVIEWSTYLE (AcDbDetailViewStyle); "
    "ACDBSECTIONVIEWSTYLE (AcDbSectionViewStyle); ACAD_PROXY_ENTITY_WRAPPER (AcDbProxyEntityWrapper); "
    "ACAD_PROXY_OBJECT_WRAPPER (AcDbProxyObjectWrapper); AEC_REFEDIT_STATUS_TRACKER "
    "(AecDbRefEditStatusTracker); "
    "EXACXREFPANELOBJECT (ExAcXREFPanelObject); XREFPANELOBJECT (ExAcXREFPanelObject); "
    "NPOCOLLECTION (AcDbImpNonPersistentObjectsCollection); LSDEFINITION (AcDbLSDefinition); "
    "LSSYMBOLCOMPONENT (AcDbLSSymbolComponent); LSCOMPOUNDCOMPONENT (AcDbLSCompoundComponent); "
    "LSSTROKEPATTERNCOMPONENT (AcDbLSStrokePatternComponent); LSPOINTCOMPONENT (AcDbLSPointComponent); "
    "LSINTERNALCOMPONENT (AcDbLSInternalComponent); McDbContainer2 (McDbContainer2); Wall (PtDbWall); "
    "mcsDbObject (mcsDbObject); NOTEPOSITION (mcsDbObjectNotePosition); spdsLevelMark "
    "(mcsDbObjectLevelMark); "
    "spdsRelationMark (mcsDbObjectRelationMark); SECTIONLINE (AcDbSectionSymbol); DRAWINGVIEW "
    "(AcDbViewBorder); "
    "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS (AcDbAnnotScaleObjectContextData); "
    "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS (AcDbBlkrefObjectContextData); "
    "ACDB_TEXTOBJECTCONTEXTDATA_CLASS (AcDbTextObjectContextData); "
    "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS (AcDbMTextObjectContextData); "
    "ACDB_ALDIMOBJECTCONTEXTDATA_CLASS (AcDbAlignedDimensionObjectContextData); "
    "ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS (AcDbAngularDimensionObjectContextData); "
    "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS (AcDbDiametricDimensionObjectContextData); "
    "ACDB_RADIMOBJECTCONTEXTDATA_CLASS (AcDbRadialDimensionObjectContextData); "
    "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS (AcDbRadialDimensionLargeObjectContextData); "
    "ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS (AcDbOrdinateDimensionObjectContextData); "
    "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS (AcDbMLeaderObjectContextData); "
    "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS (AcDbMTextAttributeObjectContextData); "
    "ACDB_LEADEROBJECTCONTEXTDATA_CLASS (AcDbLeaderObjectContextData); "
    "ACDB_FCFOBJECTCONTEXTDATA_CLASS (AcDbFcfObjectContextData); "
    "ACDB_HATCHSCALECONTEXTDATA_CLASS (AcDbHatchScaleContextData); "
    "ACDB_HATCHVIEWCONTEXTDATA_CLASS (AcDbHatchViewContextData); ACDBDICTIONARYWDFLT "
    "(AcDbDictionaryWithDefault); "
    "ACDBPLACEHOLDER (AcDbPlaceHolder); LAYOUT (AcDbLayout); DICTIONARYVAR (AcDbDictionaryVar); "
    "TABLESTYLE (AcDbTableStyle); MATERIAL (AcDbMaterial); VISUALSTYLE (AcDbVisualStyle); SCALE (AcDbScale); "
    "MLEADERSTYLE (AcDbMLeaderStyle); CELLSTYLEMAP (AcDbCellStyleMap); ACDSRECORD (AcDsRecord); "
    "ACDSSCHEMA (AcDsSchema); XRECORD (AcDbXrecord); SORTENTSTABLE (AcDbSortentsTable); BREAKDATA "
    "(AcDbBreakData); "
    "BREAKPOINTREF (AcDbBreakPointRef); IDBUFFER (AcDbIdBuffer); INDEX (AcDbIndex); LAYER_INDEX "
    "(AcDbLayerIndex); "
    "PARTIAL_VIEWING_FILTER (OdDbPartialViewingFilter); WIPEOUTVARIABLES (AcDbWipeoutVariables); "
    "DIMASSOC (AcDbDimAssoc); TABLECONTENT (AcDbTableContent); TABLEGEOMETRY (AcDbTableGeometry); "
    "Format (mcsDbObjectFormat); RASTERVARIABLES (AcDbRasterVariables); IMAGEDEF (AcDbRasterImageDef); "
    "IMAGEDEF_REACTOR (AcDbRasterImageDefReactor); DBCOLOR (AcDbColor); GEODATA (AcDbGeoData); "
    "PDFDEFINITION (AcDbPdfDefinition); DWFDEFINITION (AcDbDwfDefinition); DGNDEFINITION "
    "(AcDbDgnDefinition); "
    "SPATIAL_FILTER (AcDbSpatialFilter); PLOTSETTINGS (AcDbPlotSettings); GROUP (AcDbGroup); "
    "MLINESTYLE (AcDbMlineStyle)";

// Names that share one pair of proxy flags and entity mark. The list test spreads the groups into
// a map by name, where a name put into two groups would keep the pair of the later one.
struct FlagGroup {
  uint16_t proxy_flags;
  // Also settles the expected item_class_id: 498 for an entity, 499 for an object.
  bool is_entity;
  // DXF names in the exact spelling of the registered list. The map lookup in the test respects
  // case, so Wall and spdsLevelMark must keep their lower-case letters.
  std::vector<std::string> names;
};

// Holds the classes that differ from the default of flags 0 and no entity mark. Entities with
// flags 0, such as HELIX, still need a group, or they would be expected as objects. Objects with
// flags 0, such as LAYOUT, have no entry and fall to the default. A new standard class therefore
// needs a place here if it is an entity or has flags other than 0.
const FlagGroup kFlagGroups[] = {
    {4095,
     true,
     {
         "MESH",
     }},
    {1025,
     true,
     {
         "ACAD_TABLE",
         "MULTILEADER",
     }},
    {127,
     true,
     {
         "WIPEOUT",
         "IMAGE",
         "ARCALIGNEDTEXT",
         "RTEXT",
         "MPOLYGON",
     }},
    {1,
     true,
     {
         "PDFREFERENCE",
         "DWFREFERENCE",
         "DGNREFERENCE",
         "PDFUNDERLAY",
         "DWFUNDERLAY",
         "DGNUNDERLAY",
         "OLE2FRAME",
         "MLINE",
     }},
    {1153,
     true,
     {
         "LIGHT",
     }},
    {0,
     true,
     {
         "HELIX",
         "ARC_DIMENSION",
         "LARGE_RADIAL_DIMENSION",
         "CAMERA",
         "SECTIONOBJECT",
         "POSITIONMARKER",
         "COORDINATION_MODEL",
         "ACDBPOINTCLOUD",
         "ACDBPOINTCLOUDEX",
         "ALIGNMENTPARAMETERENTITY",
         "BASEPOINTPARAMETERENTITY",
         "FLIPPARAMETERENTITY",
         "LINEARPARAMETERENTITY",
         "POINTPARAMETERENTITY",
         "ROTATIONPARAMETERENTITY",
         "VISIBILITYPARAMETERENTITY",
         "FLIPGRIPENTITY",
         "LINEARGRIPENTITY",
         "POLARGRIPENTITY",
         "ROTATIONGRIPENTITY",
         "VISIBILITYGRIPENTITY",
         "XYGRIPENTITY",
         "XYPARAMETERENTITY",
         "BLOCKANGULARCONSTRAINTPARAMETERENTITY",
         "LOFTEDSURFACE",
         "ACAD_PROXY_ENTITY_WRAPPER",
         "Wall",
         "mcsDbObject",
         "NOTEPOSITION",
         "spdsLevelMark",
         "spdsRelationMark",
         "SECTIONLINE",
         "DRAWINGVIEW",
         "Format",
     }},
    {1025,
     false,
     {
         "ACDBASSOCVALUEDEPENDENCY",
         "ACDBASSOCGEOMDEPENDENCY",
         "ACDBASSOCNETWORK",
         "ACDBASSOC2DCONSTRAINTGROUP",
         "ACDBASSOCVARIABLE",
         "ACDBPOINTCLOUDDEF_REACTOR_EX",
         "ACDBPOINTCLOUDCOLORMAP",
         "TABLESTYLE",
         "MATERIAL",
         "CELLSTYLEMAP",
         "TABLECONTENT",
         "TABLEGEOMETRY",
         "DBCOLOR",
         "GEODATA",
     }},
    {4095,
     false,
     {
         "CSACDOCUMENTOPTIONS",
         "VISUALSTYLE",
         "MLEADERSTYLE",
     }},
    {1024,
     false,
     {
         "ACDBPOINTCLOUDDEF_EX",
     }},
    {1153,
     false,
     {
         "SCALE",
     }},
    {1,
     false,
     {
         "IMAGEDEF_REACTOR",
         "PDFDEFINITION",
         "DWFDEFINITION",
         "DGNDEFINITION",
         "SPATIAL_FILTER",
     }},
};

// Names that share an application text other than the default one.
struct AppGroup {
  // Compared in full with application_name, so case and blanks count.
  const char* application;
  std::vector<std::string> names;
};

// A name without a group here is expected to carry "ObjectDBX Classes", unless the list test holds
// it back among its long texts. This table is independent of the flag groups: LIGHT stands there
// for its flags and here for SCENEOE.
const AppGroup kAppGroups[] = {
    {"ISM",
     {
         "IMAGE",
         "RASTERVARIABLES",
         "IMAGEDEF",
         "IMAGEDEF_REACTOR",
     }},
    {"SCENEOE",
     {
         "LIGHT",
         "LIGHTLIST",
         "SUN",
         "SUNSTUDY",
         "RENDERSETTINGS",
         "MENTALRAYRENDERSETTINGS",
         "RENDERENVIRONMENT",
         "RENDERGLOBAL",
         "RENDERENTRY",
         "RAPIDRTRENDERENVIRONMENT",
         "SKYLIGHT_BACKGROUND",
         "IMAGE_BACKGROUND",
         "SOLID_BACKGROUND",
         "GROUND_PLANE_BACKGROUND",
         "GRADIENT_BACKGROUND",
         "ACDBCURVEPATH",
         "ACDBMOTIONPATH",
         "ACDBPOINTPATH",
         "TVDEVICEPROPERTIES",
     }},
    {"ACDB_MLEADER_CLASS",
     {
         "MULTILEADER",
     }},
    {"ACDB_MLEADERSTYLE_CLASS",
     {
         "MLEADERSTYLE",
     }},
    {"AutoCAD Express Tools",
     {
         "ARCALIGNEDTEXT",
         "RTEXT",
     }},
    {"AcDbPointCloudObj",
     {
         "ACDBPOINTCLOUD",
         "ACDBPOINTCLOUDEX",
         "ACDBPOINTCLOUDDEF",
         "ACDBPOINTCLOUDDEF_EX",
         "ACDBPOINTCLOUDDEF_REACTOR",
         "ACDBPOINTCLOUDDEF_REACTOR_EX",
         "ACDBPOINTCLOUDCOLORMAP",
     }},
    {"AcMeServices",
     {
         "ACMECOMMANDHISTORY",
         "ACMESCOPE",
         "ACMESTATEMGR",
     }},
    {"AecArchBase",
     {
         "AEC_REFEDIT_STATUS_TRACKER",
     }},
    {"EXAC_ESW",
     {
         "EXACXREFPANELOBJECT",
         "XREFPANELOBJECT",
     }},
    {"DgnLS",
     {
         "LSDEFINITION",
         "LSSYMBOLCOMPONENT",
         "LSCOMPOUNDCOMPONENT",
         "LSSTROKEPATTERNCOMPONENT",
         "LSPOINTCOMPONENT",
         "LSINTERNALCOMPONENT",
     }},
    {"NanoSPDS",
     {
         "McDbContainer2",
         "Wall",
         "mcsDbObject",
         "NOTEPOSITION",
         "spdsLevelMark",
         "spdsRelationMark",
         "Format",
     }},
    {"AcDsData",
     {
         "ACDSRECORD",
         "ACDSSCHEMA",
     }},
};

}  // namespace

// Lookup folds case but does not trim, so a trailing blank makes another name, for find_class and
// contains alike.
TEST(ClassCollection, FindIgnoresCaseButNotBlanks) {
  ClassCollection classes;
  kestrand::insert_class(classes, DxfClass::make("LAYOUT", "AcDbLayout"));
  for (const char* name : {"layout", "LaYoUt", "LAYOUT"})
    ASSERT_NE(kestrand::find_class(classes, name), nullptr);
  EXPECT_EQ(kestrand::find_class(classes, "LAYOUT "), nullptr);
  EXPECT_FALSE(classes.contains("LAYOUT "));
}

// A second insert under the same name is an update and not a new entry. Of the fields checked,
// instance_count alone moves over (2 becomes 7); the C++ name, the flags 0 and the number stay as
// the first insert left them.
TEST(ClassCollection, InsertTwiceUpdatesOnlyInstanceCount) {
  ClassCollection classes;
  DxfClass first = DxfClass::make("LAYOUT", "AcDbLayout");
  first.instance_count = 2;
  classes.insert(first);
  // The lower-case name shows that the duplicate check ignores case, as the lookup does.
  DxfClass second = DxfClass::make("layout", "Other");
  second.instance_count = 7;
  second.proxy_flags = 5;
  classes.insert(second);
  ASSERT_EQ(classes.size(), 1u);
  EXPECT_EQ(classes.classes[0].instance_count, 7);
  EXPECT_EQ(classes.classes[0].cpp_class_name, "AcDbLayout");
  EXPECT_EQ(classes.classes[0].proxy_flags, 0);
  EXPECT_EQ(classes.classes[0].class_number, 500);
}

TEST(ClassCollection, NumberingTakesNextFreeNumber) {
  struct Case {
    // Numbers of the classes inserted beforehand, in list order. They are all 500 or more, so
    // insert keeps them as given.
    std::vector<int16_t> existing;
    int16_t inserted;
    int16_t expected;
  };
  // The expected numbers follow one pattern: 500 plus the count of classes held is used if it is
  // free, otherwise the class goes one past the largest. With 500, 503, 510 held, 503 is taken, so
  // 511 follows although 504 is free. With 600 alone, 501 is free and is used, so numbers need not
  // rise along the list. A given 600 beside an existing 600 stays, so insert does not keep numbers
  // unique.
  const Case cases[] = {
      {{500, 501, 502}, 0, 503}, {{500, 503, 510}, 0, 511}, {{600}, 600, 600},
      {{600}, 0, 501},           {{500, 501}, 0, 502},
      // 500 and more stay as given; below 500 (signed) the class is numbered.
      {{600}, 500, 500},         {{600}, 499, 501},       {{}, -1, 500},
  };
  for (const Case& c : cases) {
    // Each row needs a fresh collection, as the numbering depends on what is already held.
    ClassCollection classes;
    int i = 0;
    // The names C0, C1 and so on must differ, because a repeated name would update the earlier
    // class and leave the count too low.
    for (int16_t n : c.existing) classes.insert(numbered(("C" + std::to_string(i++)).c_str(), n));
    classes.insert(numbered("NEW", c.inserted));
    EXPECT_EQ(classes.find("NEW")->class_number, c.expected);
  }
}

// push_class appends without the checks of insert: the repeated name makes a second entry, and the
// numbers 1 and 2 are accepted although they lie below 500.
TEST(ClassCollection, PushClassKeepsDuplicates) {
  ClassCollection classes;
  classes.push_class(numbered("SCALE", 1));
  classes.push_class(numbered("SCALE", 2));
  ASSERT_EQ(classes.size(), 2u);
  // Of two entries with one name, the lookup leads to the one pushed last.
  EXPECT_EQ(classes.find("scale")->class_number, 2);
}

// Registers the standard classes three times: into an empty collection, into one that already has
// a standard name, and into one that already uses a number from the standard range.
TEST(ClassCollection, StandardClasses) {
  ClassCollection classes;
  kestrand::register_standard_classes(classes);
  // An ASSERT, since front() and back() below need a filled list.
  ASSERT_EQ(classes.size(), 260u);
  EXPECT_EQ(classes.classes.front().dxf_name, "MESH");
  EXPECT_EQ(classes.classes.front().class_number, 500);
  EXPECT_EQ(classes.classes.back().dxf_name, "MLINESTYLE");
  // 260 classes numbered from 500 without a gap end at 500 + 259 = 759.
  EXPECT_EQ(classes.classes.back().class_number, 759);
  const DxfClass* mesh = classes.find("MESH");
  EXPECT_EQ(mesh->proxy_flags, 4095);
  EXPECT_TRUE(mesh->is_an_entity);
  EXPECT_EQ(mesh->item_class_id, 498);
  const DxfClass* network = classes.find("ACDBASSOCNETWORK");
  // Five classes have version fields other than 0: three network classes and two dependency
  // classes. The list test further down checks this for all 260.
  EXPECT_EQ(network->dwg_version, 27);
  EXPECT_EQ(network->maintenance_version, 45);
  EXPECT_EQ(classes.find("IMAGEDEF")->application_name, "ISM");
  EXPECT_EQ(classes.find("SCALE")->proxy_flags, 1153);
  EXPECT_EQ(classes.find("LAYOUT")->item_class_id, 499);

  ClassCollection existing;
  // A different C++ name and a count of 7 make this entry recognisable after registration.
  DxfClass layout = DxfClass::make("LAYOUT", "Mine");
  layout.instance_count = 7;
  existing.insert(layout);
  kestrand::register_standard_classes(existing);
  // The LAYOUT already present takes the place of the standard one, so the size is 260 and not
  // 261.
  EXPECT_EQ(existing.size(), 260u);
  // A class present is left as it is, its instance count included.
  EXPECT_EQ(existing.find("layout")->cpp_class_name, "Mine");
  // A plain insert would overwrite the count with that of the standard class, which is 0, so
  // registration has to skip a name it finds.
  EXPECT_EQ(existing.find("layout")->instance_count, 7);

  // A number already taken moves every later standard class past the largest.
  ClassCollection taken;
  // 505 lies inside the range the standard classes take in an empty collection, so the numbering
  // runs into it.
  taken.insert(numbered("MINE", 505));
  kestrand::register_standard_classes(taken);
  // MINE is not a standard name, so it adds one to the 260.
  ASSERT_EQ(taken.size(), 261u);
  std::set<int16_t> numbers;
  // A set drops repeats, so 261 distinct values show that no two classes share a number.
  for (const DxfClass& c : taken.classes) numbers.insert(c.class_number);
  EXPECT_EQ(numbers.size(), 261u);
  // MINE sits at place 0, so the class at place 4 has four before it and gets 500 + 4. At place 5
  // the number 505 is taken and the class goes one past the largest, to 506. From there place i
  // gets 501 + i, which makes 761 at place 260.
  EXPECT_EQ(taken.classes[4].class_number, 504);
  EXPECT_EQ(taken.classes[5].class_number, 506);
  EXPECT_EQ(taken.classes.back().class_number, 761);
}

// Compares the registered list with the tables above in two passes: names and numbers by position,
// then flags, versions and application texts by name. A change to the standard list has to be made
// in the tables as well.
TEST(ClassCollection, StandardListMatchesTheDocumentedTable) {
  ClassCollection classes;
  kestrand::register_standard_classes(classes);
  // The size is settled first, so a missing class stops the test here before shifted places
  // produce a long run of mismatches.
  ASSERT_EQ(classes.size(), 260u);

  // Names and C++ class names, in order, numbered from 500.
  std::string_view rest = kStandardList;
  // Place in the registered list, moving in step with the table entry being parsed.
  size_t i = 0;
  // Takes entries of the form NAME (CppName) off the front until the text is used up. Adjacent
  // string literals join without line breaks, so an entry split over two source lines is still one
  // run of text here, provided the blank before the bracket is kept in one of the pieces.
  while (!rest.empty()) {
    const size_t open = rest.find(" (");
    const size_t close = rest.find(')');
    // Ends the test on a malformed entry: without a closing bracket the arithmetic on close below
    // would have no meaning.
    ASSERT_NE(close, std::string_view::npos);
    // Guards the index into the list when the table holds more entries than were registered.
    ASSERT_LT(i, classes.size());
    const DxfClass& c = classes.classes[i];
    EXPECT_EQ(c.dxf_name, rest.substr(0, open)) << i;
    // For "MESH (AcDbSubDMesh); " open is 4 and close is 18, so the C++ name starts at 6 and is 18
    // - 4 - 2 = 12 characters long.
    EXPECT_EQ(c.cpp_class_name, rest.substr(open + 2, close - open - 2)) << i;
    EXPECT_EQ(c.class_number, static_cast<int16_t>(500 + i)) << c.dxf_name;
    // Skips the bracket, the semicolon and the blank: with close at 18 the next entry starts at
    // 21. The last entry ends with its bracket, so close + 3 lies beyond the text there;
    // remove_prefix requires a count no larger than the size, hence the min.
    rest.remove_prefix(std::min(rest.size(), close + 3));
    ++i;
  }
  // Catches a table shorter than the registered list, which the guard inside the loop cannot see.
  EXPECT_EQ(i, 260u);

  // Proxy flags and entity mark: the listed groups, every other class an object with flags 0.
  std::map<std::string, std::pair<uint16_t, bool>> flags;
  // The groups are ordered by value while the classes are visited in list order, so the
  // expectations are first spread out by name.
  for (const FlagGroup& g : kFlagGroups) {
    for (const std::string& name : g.names) flags[name] = {g.proxy_flags, g.is_entity};
  }
  // Holds the names with an application text from the groups; absence means the default text.
  std::map<std::string, std::string> applications;
  for (const AppGroup& g : kAppGroups) {
    for (const std::string& name : g.names) applications[name] = g.application;
  }
  // Names the loop holds back from its application-text comparison. Their flags, versions and
  // counters are still checked like those of the others.
  const std::set<std::string> long_texts = {
      "MESH", "CSACDOCUMENTOPTIONS", "WIPEOUT", "WIPEOUTVARIABLES", "PARTIAL_VIEWING_FILTER", "DIMASSOC"};
  for (const DxfClass& c : classes.classes) {
    const auto f = flags.find(c.dxf_name);
    // A name in no group yields end(), which must not be dereferenced. It counts as flags 0 here
    // and as an object on the next line.
    const uint16_t proxy = f == flags.end() ? 0 : f->second.first;
    const bool entity = f != flags.end() && f->second.second;
    EXPECT_EQ(c.proxy_flags, proxy) << c.dxf_name;
    EXPECT_EQ(c.is_an_entity, entity) << c.dxf_name;
    // Derived from the entity mark instead of being listed, so the two fields have to agree in
    // every class.
    EXPECT_EQ(c.item_class_id, entity ? 498 : 499) << c.dxf_name;
    const std::string_view n = c.dxf_name;
    // These three share version 27 with the dependency pair below but have maintenance version 45
    // where the pair has 29, so two separate marks are needed.
    const bool network =
        n == "ACDBASSOCNETWORK" || n == "ACDBASSOCVARIABLE" || n == "ACDBASSOC2DCONSTRAINTGROUP";
    const bool dependency = n == "ACDBASSOCGEOMDEPENDENCY" || n == "ACDBASSOCVALUEDEPENDENCY";
    // The || binds tighter than the conditional operator, so this reads as (network or dependency)
    // ? 27 : 0.
    EXPECT_EQ(c.dwg_version, network || dependency ? 27 : 0) << n;
    EXPECT_EQ(c.maintenance_version, network ? 45 : dependency ? 29 : 0) << n;
    // From here the expected values are the same for all 260 classes: not a former proxy, no
    // instances counted, both extra words 0.
    EXPECT_FALSE(c.was_a_proxy) << n;
    EXPECT_EQ(c.instance_count, 0) << n;
    EXPECT_EQ(c.extra_word_1, 0) << n;
    EXPECT_EQ(c.extra_word_2, 0) << n;
    // Comes after the other checks, so the names held back miss the text comparison alone.
    if (long_texts.contains(c.dxf_name)) continue;
    const auto a = applications.find(c.dxf_name);
    EXPECT_EQ(c.application_name, a == applications.end() ? "ObjectDBX Classes" : a->second) << c.dxf_name;
  }
  EXPECT_EQ(classes.find("MESH")->application_name, "AcDbSubDMesh|Description: AutoCAD subD mesh");
  EXPECT_EQ(classes.find("CSACDOCUMENTOPTIONS")->application_name, "\"DERU003_CSAPP\"");
  // A reference into the collection; it stays valid because nothing is inserted or removed before
  // the test ends.
  const std::string& wipeout = classes.find("WIPEOUT")->application_name;
  // The beginning of the text is compared here, and the next check requires the full text to be
  // identical for WIPEOUTVARIABLES.
  EXPECT_TRUE(wipeout.starts_with("WipeOut|AutoCAD Express Tool|")) << wipeout;
  EXPECT_EQ(classes.find("WIPEOUTVARIABLES")->application_name, wipeout);
}

// reindex drops the classes outside the writer's list, then numbers the rest from 500 in their
// existing order, so the old numbers 510 to 512 do not survive.
TEST(ClassCollection, ReindexKeepsKnownClasses) {
  ClassCollection classes;
  classes.insert(numbered("SCALE", 510));
  // A standard class, and dropped all the same: being in the standard list is not enough to be
  // kept.
  classes.insert(numbered("ACSH_BOX_CLASS", 511));
  // Matched without regard to case, and kept in its own spelling.
  classes.insert(numbered("layout", 512));
  classes.reindex();
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes.classes[0].dxf_name, "SCALE");
  EXPECT_EQ(classes.classes[0].class_number, 500);
  EXPECT_EQ(classes.classes[1].dxf_name, "layout");
  EXPECT_EQ(classes.classes[1].class_number, 501);
  // The removal moves layout from place 2 to place 1, so the lookup by name has to follow the new
  // places.
  EXPECT_NE(classes.find("LAYOUT"), nullptr);
}

// Before a DWG write exactly the classes of the writer's list stay, in their
// own order, numbered from 500; a name with a trailing blank is not one of them.
TEST(ClassCollection, ReindexKeepsExactlyTheWritersClassList) {
  // A set sorts its names, so the order written here carries no meaning; the expected order is
  // taken from the registered list.
  const std::set<std::string> writer_list = {"ACDBDICTIONARYWDFLT",
                                             "DICTIONARYVAR",
                                             "LAYOUT",
                                             "ACDBPLACEHOLDER",
                                             "PLOTSETTINGS",
                                             "SCALE",
                                             "MESH",
                                             "ACAD_TABLE",
                                             "WIPEOUT",
                                             "IMAGE",
                                             "PDFREFERENCE",
                                             "DWFREFERENCE",
                                             "DGNREFERENCE",
                                             "MULTILEADER",
                                             "OLE2FRAME",
                                             "MLINE",
                                             "TABLESTYLE",
                                             "MATERIAL",
                                             "VISUALSTYLE",
                                             "MLEADERSTYLE",
                                             "CELLSTYLEMAP",
                                             "XRECORD",
                                             "SORTENTSTABLE",
                                             "WIPEOUTVARIABLES",
                                             "DIMASSOC",
                                             "TABLECONTENT",
                                             "TABLEGEOMETRY",
                                             "RASTERVARIABLES",
                                             "IMAGEDEF",
                                             "IMAGEDEF_REACTOR",
                                             "DBCOLOR",
                                             "GEODATA",
                                             "PDFDEFINITION",
                                             "DWFDEFINITION",
                                             "DGNDEFINITION",
                                             "SPATIAL_FILTER",
                                             "GROUP",
                                             "MLINESTYLE"};
  ClassCollection classes;
  kestrand::register_standard_classes(classes);
  // Copied before reindex, which removes the names outside the writer's list and with them the
  // full order.
  std::vector<std::string> standard_order;
  for (const DxfClass& c : classes.classes) standard_order.push_back(c.dxf_name);
  // push_class leaves the name with its blank and the number 900 as they are. If names were
  // trimmed before the comparison, this entry would survive as a second GROUP and the final
  // comparison would fail.
  classes.push_class(numbered("GROUP ", 900));
  classes.reindex();
  std::vector<std::string> expected;
  for (const std::string& name : standard_order)
    if (writer_list.contains(name)) expected.push_back(name);
  // Fails if a name in the writer's list is not among the registered classes, for instance after a
  // misspelling; the filter above would pass over it silently.
  ASSERT_EQ(expected.size(), writer_list.size());
  std::vector<std::string> kept;
  for (size_t i = 0; i < classes.classes.size(); ++i) {
    kept.push_back(classes.classes[i].dxf_name);
    EXPECT_EQ(classes.classes[i].class_number, static_cast<int16_t>(500 + i)) << kept.back();
    // Compares addresses and not names: the lookup must lead to the entry at its new place, not to
    // the one it had before the removal.
    EXPECT_EQ(classes.find(kept.back()), &classes.classes[i]) << kept.back();
  }
  // One comparison covers both which classes were kept and the order they stand in.
  EXPECT_EQ(kept, expected);
}

// The three lookups go by section name and answer with an optional value, which is empty for an
// unknown name.
TEST(SectionProperties, KnownAndUnknownNames) {
  // The fourteen sections of an AC1021 file; page size 0 stands for none.
  struct Row {
    const char* name;
    std::uint32_t encoding, hash, page_size;
  };
  const Row rows[] = {
      {"AcDb:Header", 4, 0x32B803D9, 0x800},       {"AcDb:Classes", 4, 0x3F54045F, 0xF800},
      {"AcDb:Handles", 4, 0x3F6E0450, 0xF800},     {"AcDb:Preview", 1, 0x40AA0473, 0x400},
      {"AcDb:AppInfo", 1, 0x3FA0043E, 0x300},      {"AcDb:Template", 4, 0x4A1404CE, 0x400},
      {"AcDb:Security", 1, 0x4A0204EA, 0xF800},    {"AcDb:AuxHeader", 4, 0x54F0050A, 0x800},
      {"AcDb:RevHistory", 4, 0x60A205B3, 0x1000},  {"AcDb:VBAProject", 1, 0x586E0544, 0},
      {"AcDb:AcDbObjects", 4, 0x674C05A9, 0xF800}, {"AcDb:SummaryInfo", 1, 0x717A060F, 0x80},
      {"AcDb:FileDepList", 1, 0x6C4205CA, 0x100},  {"AcDb:ObjFreeSpace", 4, 0x77E2061F, 0xF800},
  };
  for (const Row& row : rows) {
    // An empty optional is unequal to any value, so these comparisons also require the name to be
    // known.
    EXPECT_EQ(kestrand::ac21_section_encoding(row.name), row.encoding) << row.name;
    EXPECT_EQ(kestrand::ac21_section_hash(row.name), row.hash) << row.name;
    // AcDb:VBAProject is the row with 0: its encoding and hash are known while its page size is
    // absent, so an empty page size alone does not mean an unknown section.
    if (row.page_size == 0) {
      EXPECT_FALSE(kestrand::ac21_section_page_size(row.name).has_value()) << row.name;
    } else {
      EXPECT_EQ(kestrand::ac21_section_page_size(row.name), row.page_size) << row.name;
    }
  }
  // Unlike class names, section names are matched with case. A trailing blank makes the name
  // unknown, as it does for classes.
  for (const char* name : {"acdb:header", "AcDb:Header "}) {
    EXPECT_FALSE(kestrand::ac21_section_encoding(name).has_value());
    EXPECT_FALSE(kestrand::ac21_section_hash(name).has_value());
    EXPECT_FALSE(kestrand::ac21_section_page_size(name).has_value());
  }
}
