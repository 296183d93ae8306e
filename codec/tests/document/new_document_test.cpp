/*
 * Pins down the document that new_document() builds: the fixed handles of its records and objects,
 * the links between them, the header values and the standard styles. Each test builds its own
 * document or header, so nothing carries over and the tests can run in any order. Handles appear
 * as plain numbers, and one that the first test ties to a record comes back in later tests as an
 * owner, a header handle or a style reference. Changing one default handle therefore means
 * changing several tests.
 */
#include <gtest/gtest.h>

#include "document/cad_document.h"

using namespace kestrand;

// The records are checked in rising handle order: layer 16, line types 17 to 19, text style 20,
// model space with its two block entities 21 to 23, paper space 24, dimension style 27,
// application ids 28 to 31 and viewport 32. The tables have handles of their own, and those
// checked here lie below 16.
TEST(NewDocument, TablesAndRecordsAtFixedHandles) {
  CadDocument doc = new_document();
  ASSERT_EQ(doc.layers.size(), 1u);
  EXPECT_EQ(doc.layers.get("0")->handle, 16u);
  ASSERT_EQ(doc.line_types.size(), 3u);
  const char* line_types[] = {"Continuous", "ByLayer", "ByBlock"};
  // Position counts as well as name: entry i must carry handle 17 + i, so ByBlock at index 2 has
  // 19. The size is asserted first because the loop indexes the entries directly.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.line_types.entries()[i].second.name, line_types[i]);
    EXPECT_EQ(doc.line_types.entries()[i].second.handle, 17 + i);
  }
  // The record is named Continuous, so finding it by a lowercase name also shows that the lookup
  // ignores case.
  EXPECT_EQ(doc.line_types.get("continuous")->description, "Solid line");
  EXPECT_EQ(doc.text_styles.get("Standard")->handle, 20u);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->handle, 21u);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->block_entity, 22u);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->end_block_entity, 23u);
  EXPECT_EQ(doc.block_records.get("*Paper_Space")->handle, 24u);
  EXPECT_EQ(doc.dim_styles.get("Standard")->handle, 27u);
  // A link by handle: 20 is the Standard text style checked above, so the two numbers must change
  // together.
  EXPECT_EQ(doc.dim_styles.get("Standard")->dimtxsty, 20u);
  const char* apps[] = {"ACAD", "AcadAnnotative", "AcCmTransparency", "AcAecLayerStandard"};
  // Same scheme as the line types, starting at 28: AcAecLayerStandard at index 3 has handle 31,
  // right before the viewport's 32.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(doc.app_ids.entries()[i].second.name, apps[i]);
    EXPECT_EQ(doc.app_ids.entries()[i].second.handle, 28 + i);
  }
  EXPECT_EQ(doc.vports.get("*Active")->handle, 32u);
  EXPECT_EQ(doc.layers.handle, 2u);
  EXPECT_EQ(doc.line_types.handle, 5u);
  EXPECT_EQ(doc.vx_table.handle, 11u);
  // The header keeps its own copies of handles that also sit in the tables, and both must agree: 2
  // is the layer table, 21 and 24 are the two block records, and 19 is the ByBlock line type.
  EXPECT_EQ(doc.header.layer_control_handle, 2u);
  EXPECT_EQ(doc.header.model_space_block_handle, 21u);
  EXPECT_EQ(doc.header.paper_space_block_handle, 24u);
  EXPECT_EQ(doc.header.dimltype_handle, 19u);
  // Block record and layout point at each other. This is the direction from record to layout; the
  // next test checks the way back, from layout 46 to record 21 and from layout 47 to record 24.
  EXPECT_EQ(doc.block_records.get("*Model_Space")->layout, 46u);
  EXPECT_EQ(doc.block_records.get("*Paper_Space")->layout, 47u);
}

TEST(NewDocument, DictionariesLayoutsAndSeeds) {
  CadDocument doc = new_document();
  // 49 is the first free handle, one past the last default object at 48. The document's counter
  // and the seed in the header must give the same number.
  EXPECT_EQ(doc.next_handle, 49u);
  EXPECT_EQ(doc.header.handseed, 49u);
  const Dictionary* root = doc.objects.find_as<Dictionary>(12);
  // ASSERT rather than EXPECT, because it leaves the test at once; with EXPECT the next line would
  // go on to dereference a null pointer.
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->entries.size(), 10u);
  EXPECT_EQ(root->entries[0].name, "ACAD_GROUP");
  EXPECT_EQ(root->entries[0].handle, 33u);
  EXPECT_EQ(root->entries[9].name, "ACAD_TABLESTYLE");
  // find_as takes the expected type along with the handle, so this also checks that object 37 is a
  // dictionary with a default and not a plain one.
  const auto* plot_styles = doc.objects.find_as<DictionaryWithDefault>(37);
  ASSERT_NE(plot_styles, nullptr);
  // The default entry is a handle and not an object, so the placeholder it names has to exist as
  // object 48 in its own right.
  EXPECT_EQ(plot_styles->default_entry, 48u);
  EXPECT_NE(doc.objects.find_as<PlaceHolder>(48), nullptr);
  const Layout* model = doc.objects.find_as<Layout>(46);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->name, "Model");
  EXPECT_EQ(model->flags, 1);
  EXPECT_EQ(model->block_record, 21u);
  EXPECT_EQ(model->extents_max, (Vector3{12, 9, 0}));
  EXPECT_EQ(doc.objects.find_as<Layout>(47)->tab_order, 1);
  EXPECT_EQ(doc.objects.find_as<MLeaderStyle>(44)->text_style, 20u);
  EXPECT_EQ(doc.objects.find_as<CadTableStyle>(45)->cell_styles[2].text_style, 20u);
  EXPECT_EQ(doc.objects.find_as<MLineStyle>(43)->elements.size(), 2u);
  // Both layouts: their own name, flags, tab order, block record and owner,
  // every other value the same.
  struct LayoutCase {
    uint64_t handle;
    const char* name;
    int16_t flags;
    int16_t tab_order;
    uint64_t block_record;
  };
  // Values run in field order: handle, name, flags, tab order, block record. Only the model layout
  // has flags 1, and tab order starts at 0 with it.
  for (const LayoutCase& c : {LayoutCase{46, "Model", 1, 0, 21}, LayoutCase{47, "Layout1", 0, 1, 24}}) {
    // Adds the layout's name to each failure message until the end of this pass, since the checks
    // below read the same for both layouts.
    SCOPED_TRACE(c.name);
    const Layout* layout = doc.objects.find_as<Layout>(c.handle);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->name, c.name);
    EXPECT_EQ(layout->flags, c.flags);
    EXPECT_EQ(layout->tab_order, c.tab_order);
    EXPECT_EQ(layout->block_record, c.block_record);
    // The object stores its own handle besides being found under it, and the two must not drift
    // apart.
    EXPECT_EQ(layout->common.handle, c.handle);
    // 35 is the ACAD_LAYOUT dictionary, the third root entry (33 + 2). Both layouts belong to it
    // and not to their block records.
    EXPECT_EQ(layout->common.owner, 35u);
    EXPECT_EQ(layout->limits_min, (Point2Value{0, 0}));
    EXPECT_EQ(layout->limits_max, (Point2Value{0, 0}));
    EXPECT_EQ(layout->extents_min, (Vector3{0, 0, 0}));
    EXPECT_EQ(layout->extents_max, (Vector3{12, 9, 0}));
    EXPECT_EQ(layout->ucs_x_axis, (Vector3{1, 0, 0}));
    EXPECT_EQ(layout->ucs_y_axis, (Vector3{0, 1, 0}));
    EXPECT_TRUE(layout->extra_pairs.empty());
  }
  // The standard multiline style: offsets 0.5 and -0.5, BYLAYER, colour ByLayer.
  const MLineStyle& mline = *doc.objects.find_as<MLineStyle>(43);
  // 34 is the ACAD_MLINESTYLE dictionary, so the style hangs under its own dictionary and not
  // directly under the root.
  EXPECT_EQ(mline.common.owner, 34u);
  ASSERT_EQ(mline.elements.size(), 2u);
  EXPECT_EQ(mline.elements[0].offset, 0.5);
  EXPECT_EQ(mline.elements[1].offset, -0.5);
  for (const MLineStyleElement& element : mline.elements) {
    // An exact comparison: the element spells the name in capitals, while the line type record in
    // the table is named ByLayer.
    EXPECT_EQ(element.line_type, "BYLAYER");
    EXPECT_EQ(element.color, CadColor::by_layer());
  }
  // 17 fits the root dictionary at 12 plus the sixteen objects from 33 to 48. Table records such
  // as layer 16 have handles from the same range of numbers but are not counted here.
  EXPECT_EQ(doc.objects.size(), 17u);
  EXPECT_FALSE(doc.objects.contains(13));

  ASSERT_EQ(doc.classes.size(), 260u);
  // The six classes of the new document itself come first, in this order.
  const std::pair<const char*, const char*> first_classes[] = {
      {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"}, {"DICTIONARYVAR", "AcDbDictionaryVar"},
      {"LAYOUT", "AcDbLayout"},                             {"ACDBPLACEHOLDER", "AcDbPlaceHolder"},
      {"PLOTSETTINGS", "AcDbPlotSettings"},                 {"SCALE", "AcDbScale"}};
  // Class numbers start at 500 and follow the position, so SCALE at index 5 has 505. The index is
  // streamed into each check to show which class failed.
  for (size_t i = 0; i < 6; ++i) {
    const DxfClass& c = doc.classes.classes[i];
    EXPECT_EQ(c.dxf_name, first_classes[i].first) << i;
    EXPECT_EQ(c.cpp_class_name, first_classes[i].second) << i;
    EXPECT_EQ(c.class_number, 500 + static_cast<int>(i)) << i;
    EXPECT_EQ(c.application_name, "ObjectDBX Classes") << i;
    EXPECT_EQ(c.proxy_flags, 0) << i;
    EXPECT_EQ(c.instance_count, 0) << i;
    EXPECT_FALSE(c.is_an_entity) << i;
  }
  // The numbering carries on into the classes after the first six: the last of the 260, at index
  // 259, has 500 + 259 = 759.
  EXPECT_EQ(doc.classes.classes[6].class_number, 506);
  EXPECT_EQ(doc.classes.classes[259].class_number, 759);

  EXPECT_TRUE(doc.entities.empty());
  EXPECT_TRUE(doc.notifications.entries.empty());
  EXPECT_EQ(doc.notifications.dropped_errors, 0u);
  EXPECT_EQ(doc.notifications.dropped_notifications, 0u);
  EXPECT_EQ(doc.version, DwgVersion::AC1032);
  // 255 means that no source release is recorded, which is why the effective release two lines
  // below comes out as the document's own.
  EXPECT_EQ(doc.source_version, 255);
  EXPECT_EQ(doc.maintenance_version, 0);
  EXPECT_EQ(doc.effective_source_version(), DwgVersion::AC1032);
  EXPECT_FALSE(doc.preview.has_value());
  EXPECT_FALSE(doc.file_header_record.has_value());
  EXPECT_TRUE(doc.raw_record_objects.empty());
  EXPECT_TRUE(doc.child_owners.empty());
  EXPECT_FALSE(doc.section_view_style.has_value());
  EXPECT_EQ(doc.header.dwgcodepage, "ANSI_1252");
  EXPECT_EQ(doc.header.clayer, "0");

  // A second call must give the same objects and header, handles and seed included. It would fail
  // if handle numbering carried on from the first document. The comparison comes before an entity
  // is added, while doc is still as built.
  CadDocument again = new_document();
  EXPECT_TRUE(again.objects == doc.objects);
  EXPECT_EQ(again.header, doc.header);

  Line line;
  // The first entity added gets the handle that next_handle announced, 49, so it cannot collide
  // with a default object.
  EXPECT_EQ(doc.add_entity(CadEntity(line)).value(), 49u);
}

// A document that records no source release counts as read from its own
// release; a recorded one is used as it stands.
TEST(NewDocument, SourceReleaseFallsBackToTheDocumentRelease) {
  CadDocument doc = new_document();
  // An older release than the default AC1032, so that a fallback to the document's release can be
  // told apart from a result that is simply the newest one.
  doc.version = DwgVersion::AC1018;
  EXPECT_EQ(doc.effective_source_version(), DwgVersion::AC1018);
  doc.source_version = static_cast<uint8_t>(DwgVersion::AC1024);
  EXPECT_EQ(doc.effective_source_version(), DwgVersion::AC1024);
  doc.source_version = 200;  // no release: treated like 255
  EXPECT_EQ(doc.effective_source_version(), DwgVersion::AC1018);
  // Every release up to the newest counts as recorded; the number after it does not.
  for (DwgVersion recorded : {DwgVersion::AC1009, DwgVersion::AC1027, DwgVersion::AC1032}) {
    // The document still says AC1018 here, so a result equal to the recorded release can only have
    // come from source_version.
    doc.source_version = static_cast<uint8_t>(recorded);
    EXPECT_EQ(doc.effective_source_version(), recorded);
  }
  // The first number past the newest release. When a release is added to the enum after AC1032,
  // this line and the list above have to move with it.
  doc.source_version = static_cast<uint8_t>(DwgVersion::AC1032) + 1;
  EXPECT_EQ(doc.effective_source_version(), DwgVersion::AC1018);
}

// Every header handle the new document sets, with the default seeds: the
// control objects, the current and standard records and the eight standard
// dictionaries.
TEST(NewDocument, HeaderHandlesNameTheDefaultRecords) {
  CadDocument doc = new_document();
  const HeaderVariables& h = doc.header;
  // Each row holds a label, the value found and the value expected. Several variables share one
  // record: $CELTYPE and ByLayer are both 18, $TEXTSTYLE and the dimension text style both 20, and
  // the three dimension line types all 19. No row expects 4, as the control handles go from 3 to
  // 5.
  const std::pair<const char*, std::pair<uint64_t, uint64_t>> cases[] = {
      {"block record control", {h.block_control_handle, 1}},
      {"layer control", {h.layer_control_handle, 2}},
      {"text style control", {h.style_control_handle, 3}},
      {"line type control", {h.linetype_control_handle, 5}},
      {"view control", {h.view_control_handle, 6}},
      {"UCS control", {h.ucs_control_handle, 7}},
      {"viewport control", {h.vport_control_handle, 8}},
      {"application id control", {h.appid_control_handle, 9}},
      {"dimension style control", {h.dimstyle_control_handle, 10}},
      {"VX control", {h.vx_control_handle, 11}},
      {"named objects", {h.named_objects_dictionary_handle, 12}},
      {"$CLAYER", {h.clayer_handle, 16}},
      {"Continuous", {h.continuous_linetype_handle, 17}},
      {"$CELTYPE", {h.celtype_handle, 18}},
      {"ByLayer", {h.bylayer_linetype_handle, 18}},
      {"ByBlock", {h.byblock_linetype_handle, 19}},
      {"$TEXTSTYLE", {h.textstyle_handle, 20}},
      {"$DIMSTYLE", {h.dimstyle_handle, 27}},
      {"dimension text style", {h.dimtxsty_handle, 20}},
      {"dimension line type", {h.dimltype_handle, 19}},
      {"first extension line type", {h.dimltex1_handle, 19}},
      {"second extension line type", {h.dimltex2_handle, 19}},
      {"ACAD_GROUP", {h.group_dictionary_handle, 33}},
      {"ACAD_MLINESTYLE", {h.mlinestyle_dictionary_handle, 34}},
      {"ACAD_LAYOUT", {h.layouts_dictionary_handle, 35}},
      {"ACAD_PLOTSETTINGS", {h.plotsettings_dictionary_handle, 36}},
      {"ACAD_PLOTSTYLENAME", {h.plotstyles_dictionary_handle, 37}},
      {"ACAD_MATERIAL", {h.materials_dictionary_handle, 38}},
      {"ACAD_COLOR", {h.colors_dictionary_handle, 39}},
      {"ACAD_VISUALSTYLE", {h.visualstyle_dictionary_handle, 40}},
      {"$CMLSTYLE", {h.cmlstyle_handle, 43}},
  };
  for (const auto& [what, values] : cases) EXPECT_EQ(values.first, values.second) << what;

  // The root dictionary's entries in their order, each naming its handle.
  const char* root_names[] = {"ACAD_GROUP",    "ACAD_MLINESTYLE", "ACAD_LAYOUT",      "ACAD_PLOTSETTINGS",
                              "ACAD_PLOTSTYLENAME", "ACAD_MATERIAL", "ACAD_COLOR", "ACAD_VISUALSTYLE",
                              "ACAD_MLEADERSTYLE", "ACAD_TABLESTYLE"};
  const Dictionary* root = doc.objects.find_as<Dictionary>(12);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->entries.size(), 10u);
  // The order of the entries fixes the handles: index 0 is ACAD_GROUP at 33 and index 9 is
  // ACAD_TABLESTYLE at 42. A new entry in the middle would break this pairing for those after it.
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(root->entries[i].name, root_names[i]);
    EXPECT_EQ(root->entries[i].handle, 33 + i);
  }
  // Each default object is owned by the dictionary that lists it.
  const std::pair<uint64_t, uint64_t> owners[] = {{33, 12}, {34, 12}, {41, 12}, {42, 12}, {43, 34},
                                                  {44, 41}, {45, 42}, {46, 35}, {47, 35}, {48, 37}};
  // Pairs are object, then owner. Dictionaries such as 41 belong to the root at 12, while the
  // style in it, 44, belongs to 41. The placeholder 48 belongs to 37, the dictionary that uses it
  // as default.
  for (const auto& [object, owner] : owners) {
    ASSERT_NE(doc.objects.find(object), nullptr) << object;
    EXPECT_EQ(doc.objects.find(object)->owner(), owner) << object;
  }
  const LayerRecord& layer = *doc.layers.get("0");
  EXPECT_EQ(layer.color, CadColor::index(7));
  EXPECT_EQ(layer.line_type, "Continuous");
  EXPECT_TRUE(layer.plot);
  EXPECT_EQ(doc.text_styles.get("Standard")->font_file, "txt");
}

// The header defaults of a new drawing. The dimension values differ from those
// of a new dimension style record ($DIMEXO 0.0625 against 0.625, $DIMTAD 0
// against 1), so each is checked under its own variable.
TEST(NewDocument, HeaderDefaults) {
  // The header is taken out as an object of its own, so it stays valid after the temporary
  // document is gone.
  const HeaderVariables h = new_document().header;
  // The doubles are compared exactly, without a tolerance. That works because the defaults are
  // stored values and not results of a calculation; $DIMJOGANG is pi/4 written out to full double
  // precision.
  const std::pair<const char*, std::pair<double, double>> reals[] = {
      {"$LTSCALE", {h.ltscale, 1.0}},     {"$TEXTSIZE", {h.textsize, 2.5}},   {"$TRACEWID", {h.tracewid, 0.05}},
      {"$SKETCHINC", {h.sketchinc, 0.1}}, {"$DIMSCALE", {h.dimscale, 1.0}},   {"$DIMASZ", {h.dimasz, 0.18}},
      {"$DIMEXO", {h.dimexo, 0.0625}},    {"$DIMDLI", {h.dimdli, 0.38}},      {"$DIMEXE", {h.dimexe, 0.18}},
      {"$DIMTXT", {h.dimtxt, 0.18}},      {"$DIMCEN", {h.dimcen, 0.09}},      {"$DIMGAP", {h.dimgap, 0.09}},
      {"$DIMALTF", {h.dimaltf, 25.4}},    {"$DIMJOGANG", {h.dimjogang, 0.7853981633974483}},
      {"$3DDWFPREC", {h.dwfprec_3d, 2.0}}, {"$PSOLWIDTH", {h.psolwidth, 0.25}}, {"$PSOLHEIGHT", {h.psolheight, 4.0}},
      {"latitude", {h.latitude, 37.795}}, {"longitude", {h.longitude, -122.394}},
  };
  for (const auto& [name, values] : reals) EXPECT_EQ(values.first, values.second) << name;
  // The last row reads a header built on its own, whose seed is 1. In a new document the seed is
  // 49, so new_document() has to raise it after handing out the default handles.
  const std::pair<const char*, std::pair<int, int>> integers[] = {
      {"$LUNITS", {h.lunits, 2}},         {"$LUPREC", {h.luprec, 4}},         {"$ATTMODE", {h.attmode, 1}},
      {"$SPLINETYPE", {h.splinetype, 6}}, {"$SPLINESEGS", {h.splinesegs, 8}}, {"$MAXACTVP", {h.maxactvp, 64}},
      {"$SURFTAB1", {h.surftab1, 6}},     {"$SURFTAB2", {h.surftab2, 6}},     {"$SURFTYPE", {h.surftype, 6}},
      {"$SURFU", {h.surfu, 6}},           {"$SURFV", {h.surfv, 6}},           {"$SKPOLY", {h.skpoly, 0}},
      {"$DIMTAD", {h.dimtad, 0}},         {"$DIMZIN", {h.dimzin, 0}},         {"$DIMALTD", {h.dimaltd, 2}},
      {"$DIMDEC", {h.dimdec, 4}},         {"$DIMALTTD", {h.dimalttd, 4}},     {"$DIMTOLJ", {h.dimtolj, 1}},
      {"$DIMATFIT", {h.dimatfit, 3}},     {"$DIMDSEP", {h.dimdsep, 46}},      {"$DIMLWD", {h.dimlwd, -2}},
      {"$CELWEIGHT", {h.celweight, -1}},  {"$XCLIPFRAME", {h.xclipframe, 2}}, {"$DGNFRAME", {h.dgnframe, 0}},
      {"$DIMSAH", {h.dimsah, 0}},         {"$DIMTIH", {h.dimtih, 1}},         {"$PSTYLEMODE", {h.pstylemode, 1}},
      {"$LWDISPLAY", {h.lwdisplay, 0}},   {"$HANDSEED of the header alone", {int(HeaderVariables{}.handseed), 1}},
  };
  for (const auto& [name, values] : integers) EXPECT_EQ(values.first, values.second) << name;
  // The extents start inverted, with the minimum far above the maximum. This stands for an empty
  // box: the first point compared against it replaces both corners.
  EXPECT_EQ(h.extmin, (Vector3{1e20, 1e20, 1e20}));
  EXPECT_EQ(h.extmax, (Vector3{-1e20, -1e20, -1e20}));
  EXPECT_EQ(h.celtype, "ByLayer");
  EXPECT_EQ(h.cmleaderstyle, "Standard");
  // New entities take their colour from the layer, while the four dimension colours take it from
  // the block. Mixing up the two special values would still give a valid colour, so each is
  // checked.
  EXPECT_EQ(h.cecolor, CadColor::by_layer());
  EXPECT_EQ(h.dimclrd, CadColor::by_block());
  EXPECT_EQ(h.dimclre, CadColor::by_block());
  EXPECT_EQ(h.dimclrt, CadColor::by_block());
  EXPECT_EQ(h.dimtfillclr, CadColor::by_block());
  EXPECT_EQ(h.interferecolor, CadColor::index(1));
}

// The on/off switches of a default header, each under the variable the DXF
// writers write it as: fourteen start on, nineteen off.
TEST(NewDocument, HeaderDefaultSwitches) {
  // A bare header and not the one from new_document(), so these are the defaults of the struct
  // itself. $PSTYLEMODE, $LWDISPLAY, $DIMTIH and $DIMSAH are also in the table of the test above,
  // which shows that a new document keeps them.
  const HeaderVariables h{};
  const std::pair<const char*, std::pair<int, int>> switches[] = {
      {"$REGENMODE", {h.regenmode, 1}},   {"$FILLMODE", {h.fillmode, 1}},     {"$PSLTSCALE", {h.psltscale, 1}},
      {"$TILEMODE", {h.tilemode, 1}},     {"$WORLDVIEW", {h.worldview, 1}},   {"$VISRETAIN", {h.visretain, 1}},
      {"$PSTYLEMODE", {h.pstylemode, 1}}, {"$DISPSILH", {h.dispsilh, 1}},     {"$DIMTIH", {h.dimtih, 1}},
      {"$DIMTOH", {h.dimtoh, 1}},         {"$SHOWHIST", {h.showhist, 1}},     {"$LIGHTGLYPHDISPLAY", {h.lightglyphdisplay, 1}},
      {"$TILEMODELIGHTSYNCH", {h.tilemodelightsynch, 1}},                     {"$REALWORLDSCALE", {h.realworldscale, 1}},
      {"$ORTHOMODE", {h.orthomode, 0}},   {"$QTEXTMODE", {h.qtextmode, 0}},   {"$MIRRTEXT", {h.mirrtext, 0}},
      {"$PLINEGEN", {h.plinegen, 0}},     {"$PLIMCHECK", {h.plimcheck, 0}},   {"$LWDISPLAY", {h.lwdisplay, 0}},
      {"$SPLFRAME", {h.splframe, 0}},     {"$SOLIDHIST", {h.solidhist, 0}},   {"$DIMTOL", {h.dimtol, 0}},
      {"$DIMLIM", {h.dimlim, 0}},         {"$DIMSE1", {h.dimse1, 0}},         {"$DIMSE2", {h.dimse2, 0}},
      {"$DIMALT", {h.dimalt, 0}},         {"$DIMTOFL", {h.dimtofl, 0}},       {"$DIMTIX", {h.dimtix, 0}},
      {"$DIMSOXD", {h.dimsoxd, 0}},       {"$DIMSAH", {h.dimsah, 0}},         {"$DIMSD1", {h.dimsd1, 0}},
      {"$DIMSD2", {h.dimsd2, 0}},
  };
  // The name is streamed because the loop has a single check for all rows; without it a failure
  // would show only two numbers.
  for (const auto& [name, values] : switches) EXPECT_EQ(values.first, values.second) << name;
}

// The values of the standard records and styles a new document starts with.
TEST(NewDocument, StandardRecordAndStyleValues) {
  CadDocument doc = new_document();
  const LayerRecord& layer = *doc.layers.get("0");
  EXPECT_EQ(layer.line_weight, LineWeight::by_default());
  EXPECT_EQ(layer.transparency_value, 0);
  // One check for all four flags: it fails if any of them is set, without saying which.
  EXPECT_FALSE(layer.frozen || layer.off || layer.locked || layer.frozen_in_new_viewports);
  EXPECT_EQ(layer.plot_style_handle, 0u);
  // All three line types are without a pattern: no elements and a pattern length of 0. ByLayer and
  // ByBlock are full records here just like Continuous.
  for (const auto& entry : doc.line_types) {
    EXPECT_EQ(entry.second.alignment, U'A') << entry.second.name;
    EXPECT_TRUE(entry.second.elements.empty()) << entry.second.name;
    EXPECT_EQ(entry.second.pattern_length, 0.0) << entry.second.name;
  }
  EXPECT_EQ(doc.line_types.get("ByLayer")->description, "");
  const TextStyleRecord& text = *doc.text_styles.get("Standard");
  EXPECT_EQ(text.big_font_file, "");

  const MLeaderStyle& leader = *doc.objects.find_as<MLeaderStyle>(44);
  const CadTableStyle& table = *doc.objects.find_as<CadTableStyle>(45);
  const Layout& model = *doc.objects.find_as<Layout>(46);
  // Same row layout as above: label, then found and expected value. The first cell style has its
  // own text height of 0.18, while the other two share 0.25.
  const std::pair<const char*, std::pair<double, double>> reals[] = {
      {"text fixed height", {text.fixed_height, 0.0}},
      {"text width factor", {text.width_factor, 1.0}},
      {"text oblique angle", {text.oblique_angle, 0.0}},
      {"text last height", {text.last_height, 2.5}},
      {"mleader 40", {leader.first_segment_angle, 0.0}},
      {"mleader 41", {leader.second_segment_angle, 0.0}},
      {"mleader 42", {leader.landing_gap, 0.09}},
      {"mleader 43", {leader.dogleg_length, 0.36}},
      {"mleader 44", {leader.arrow_size, 0.18}},
      {"mleader 45", {leader.text_height, 0.18}},
      {"mleader 46", {leader.align_space, 0.0}},
      {"mleader 47", {leader.block_scale_x, 1.0}},
      {"mleader 49", {leader.block_scale_y, 1.0}},
      {"mleader 140", {leader.block_scale_z, 1.0}},
      {"mleader 141", {leader.block_rotation, 0.0}},
      {"mleader 142", {leader.scale, 1.0}},
      {"mleader 143", {leader.break_gap, 0.125}},
      {"table style 40", {table.horizontal_margin, 0.06}},
      {"table style 41", {table.vertical_margin, 0.06}},
      {"first cell style height", {table.cell_styles[0].text_height, 0.18}},
      {"second cell style height", {table.cell_styles[1].text_height, 0.25}},
      {"third cell style height", {table.cell_styles[2].text_height, 0.25}},
      {"layout limits max x", {model.limits_max.x, 0.0}},
      {"layout limits max y", {model.limits_max.y, 0.0}},
      {"layout elevation", {model.elevation, 0.0}},
  };
  for (const auto& [what, values] : reals) EXPECT_EQ(values.first, values.second) << what;
  // The alignments split the same way as the heights: 5 for the first cell style and 2 for the
  // other two.
  const std::pair<const char*, std::pair<int, int>> integers[] = {
      {"mleader 90", {leader.max_points, 2}},          {"mleader 170", {leader.content_type, 2}},
      {"mleader 171", {leader.draw_order, 0}},         {"mleader 172", {leader.leader_type, 0}},
      {"mleader 173", {leader.text_left_attachment, 1}}, {"mleader 174", {leader.text_angle_type, 1}},
      {"mleader 175", {leader.text_alignment, 1}},     {"mleader 176", {leader.block_connection, 0}},
      {"mleader 177", {leader.text_right_attachment, 0}}, {"mleader 178", {leader.text_attachment_direction, 1}},
      {"first cell style alignment", {table.cell_styles[0].alignment, 5}},
      {"second cell style alignment", {table.cell_styles[1].alignment, 2}},
      {"third cell style alignment", {table.cell_styles[2].alignment, 2}},
  };
  for (const auto& [what, values] : integers) EXPECT_EQ(values.first, values.second) << what;
  EXPECT_EQ(leader.name, "Standard");
  // The leader style refers to no line type, arrow head or block of its own; all three must be
  // unset.
  EXPECT_FALSE(leader.leader_line_type || leader.arrow_head || leader.block_content);
  for (const CadColor& color : {leader.leader_line_color, leader.text_color, leader.block_color}) {
    EXPECT_EQ(color, CadColor::by_block());
  }
  EXPECT_EQ(table.name, "Standard");
  ASSERT_EQ(table.cell_styles.size(), 3u);
  // The text style is stored twice, by name and by handle. Both must mean the same record,
  // Standard at 20.
  for (const CellStyle& style : table.cell_styles) {
    EXPECT_EQ(style.text_style_name, "Standard");
    EXPECT_EQ(style.text_style, 20u);
  }
  EXPECT_EQ(model.ucs_x_axis, (Vector3{1, 0, 0}));
  EXPECT_EQ(model.ucs_y_axis, (Vector3{0, 1, 0}));
  EXPECT_EQ(model.common.owner, 35u);
}
