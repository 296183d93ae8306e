// The first handle of the range a DXF write reserves, and the fixed class-name tables.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "document/cad_document.h"
#include "document/classes.h"
#include "io/dxf/writer/section_writer.h"
#include "objects/assoc_class_names.h"
#include "objects/cad_object.h"
#include "support/class_names.h"

namespace kestrand {
namespace {

// The steps build on one document, and each adds a handle higher than any before it, so the
// expected result is that handle plus one. The rising order matters: if a later step used a lower
// handle, a collection the function skips would go unnoticed.
TEST(HandleCounts, NextFreeHandleLooksEverywhere) {
  CadDocument document;
  // With no higher handle in use, next_handle itself is the answer and nothing is added to it:
  // 0x100 stays 0x100. A handle in use gives the one after it, so 0x2A0 gives 0x2A1.
  document.next_handle = 0x100;
  EXPECT_EQ(next_free_handle(document), 0x100u);

  Line line;
  line.common.handle = 0x2A0;
  document.push_entity(line);
  EXPECT_EQ(next_free_handle(document), 0x2A1u);

  // The record's own handle 0x30 is far below the highest so far, so only the listed entity handle
  // 0x500 can raise the result. No entity is stored under 0x500; being listed in a block record is
  // enough.
  BlockRecord block;
  block.name = "B";
  block.handle = 0x30;
  block.entity_handles = {0x500};
  document.block_records.insert(block);
  EXPECT_EQ(next_free_handle(document), 0x501u);

  // The insert gets the low handle 0x40, so the result moves to 0x601 only if the search goes down
  // into the insert's attributes.
  Insert insert;
  insert.common.handle = 0x40;
  Attrib attribute;
  attribute.common.handle = 0x600;
  insert.attributes.push_back(attribute);
  document.push_entity(insert);
  EXPECT_EQ(next_free_handle(document), 0x601u) << "attribute handles count";

  // The handle is given here as the insertion key, while the table itself is left at its defaults.
  document.objects.insert(0x700, SortEntsTable{});
  EXPECT_EQ(next_free_handle(document), 0x701u) << "object handles count";

  // The record's own handle 0x31 is low again, which leaves block_entity as the one new candidate
  // for the highest handle.
  BlockRecord with_ends;
  with_ends.name = "E";
  with_ends.handle = 0x31;
  with_ends.block_entity = 0x7A0;
  document.block_records.insert(with_ends);
  EXPECT_EQ(next_free_handle(document), 0x7A1u) << "BLOCK entity handles count";
  // The record is changed in place after it was inserted, so the result must come from the current
  // contents at each call and not from a maximum noted on insertion. Both end handles are now set,
  // and the larger one, 0x7B0, decides.
  document.block_records.get_mut("E")->end_block_entity = 0x7B0;
  EXPECT_EQ(next_free_handle(document), 0x7B1u) << "ENDBLK entity handles count";

  UcsRecord ucs;
  ucs.name = "U";
  ucs.handle = 0x800;
  document.ucss.insert(ucs);
  EXPECT_EQ(next_free_handle(document), 0x801u) << "symbol table records count";

  VxRecord vx;
  vx.name = "VX";
  vx.handle = 0x900;
  document.vx_table.insert(vx);
  EXPECT_EQ(next_free_handle(document), 0x901u) << "reserved handles must not collide with VX records";
}

// The handles a DXF write hands out: VERTEX and SEQEND records only for 2D
// polylines written as POLYLINE, only sub-records without a handle, a SEQEND
// only after attributes, one sort handle per SORTENTSTABLE entry, one per
// layer without a handle, and nothing else.
TEST(HandleCounts, WriteAllocatedHandlesFollowTheCountingRules) {
  // Five vertices make the two outcomes easy to tell apart: written as POLYLINE the entity takes 5
  // VERTEX handles and 1 SEQEND handle, 6 in all, otherwise 0. The flagged vertex sits in the
  // middle, so looking at the first or last vertex alone would not find it.
  const auto polyline_2d = [](std::int16_t flags, std::uint8_t vertex_flags) {
    Polyline2D p;
    p.flags = flags;
    p.vertices.resize(5);
    p.vertices[2].flags = vertex_flags;
    return p;
  };
  // A handle of 0 stands for an attribute without one. For {0x31, 0, 0x33} one attribute needs a
  // handle and the SEQEND needs another, which gives 2; an empty list needs neither and gives 0.
  const auto insert_with = [](std::vector<std::uint64_t> handles) {
    Insert insert;
    for (const std::uint64_t handle : handles) {
      Attrib a;
      a.common.handle = handle;
      insert.attributes.push_back(a);
    }
    return insert;
  };
  // Each entry already holds two nonzero handles, yet the write still takes one new handle per
  // entry, so 4 entries count as 4.
  const auto sortents = [](std::size_t entries) {
    SortEntsTable table;
    for (std::size_t i = 0; i < entries; ++i) table.entries.emplace_back(0x10 + i, 0x10 + i);
    return table;
  };
  // The fill function puts the content into a fresh document, and count is the number of handles
  // the write is expected to take for the given version.
  struct Case {
    const char* what;
    std::function<void(CadDocument&)> fill;
    DwgVersion version;
    std::uint64_t count;
  };
  // The lambdas that capture by reference use the helpers above, so the table must not outlive
  // this scope. For AC1015, polyline flags 1 and 129 (128 + 1) cost nothing, while flag 2 costs 6;
  // flag 1 costs 6 for AC1014, and one flagged vertex is enough to cost 6 for AC1018.
  const Case cases[] = {
      {"empty document", [](CadDocument&) {}, DwgVersion::AC1015, 0},
      {"closed 2D polyline for AC1015", [&](CadDocument& d) { d.push_entity(polyline_2d(1, 0)); }, DwgVersion::AC1015, 0},
      {"closed 2D polyline for AC1014", [&](CadDocument& d) { d.push_entity(polyline_2d(1, 0)); }, DwgVersion::AC1014, 6},
      {"curve-fit 2D polyline for AC1015", [&](CadDocument& d) { d.push_entity(polyline_2d(2, 0)); }, DwgVersion::AC1015, 6},
      {"closed 2D polyline with linetype generation for AC1015",
       [&](CadDocument& d) { d.push_entity(polyline_2d(129, 0)); }, DwgVersion::AC1015, 0},
      {"2D polyline with a flagged vertex", [&](CadDocument& d) { d.push_entity(polyline_2d(128, 1)); }, DwgVersion::AC1018, 6},
      {"insert with one attribute of three without a handle",
       [&](CadDocument& d) { d.push_entity(insert_with({0x31, 0, 0x33})); }, DwgVersion::AC1015, 2},
      {"insert without attributes", [&](CadDocument& d) { d.push_entity(insert_with({})); }, DwgVersion::AC1015, 0},
      {"sort table with 4 entries", [&](CadDocument& d) { d.objects.insert(0x40, sortents(4)); }, DwgVersion::AC1015, 4},
      {"3D polyline with one vertex without a handle",
       [](CadDocument& d) {
         // Vertices 0 and 1 have handles and vertex 2 has none, so the count is 1 for that vertex
         // plus 1 for the SEQEND.
         Polyline3D p;
         p.vertices.resize(3);
         p.vertices[0].handle = 0x51;
         p.vertices[1].handle = 0x52;
         d.push_entity(p);
       },
       DwgVersion::AC1015, 2},
      {"polyface mesh with its SEQEND handle",
       [](CadDocument& d) {
         // Vertex 1 and the single face lack handles, which makes 2. The SEQEND already has 0x63
         // and adds nothing.
         PolyfaceMesh m;
         m.vertices.resize(2);
         m.vertices[0].common.handle = 0x61;
         m.faces.resize(1);
         m.seqend_handle = 0x63;
         d.push_entity(m);
       },
       DwgVersion::AC1015, 2},
      {"polyface mesh whose SEQEND handle is 0",
       [](CadDocument& d) {
         // A stored SEQEND handle of 0 counts as missing, so the mesh takes one handle even with
         // no vertices or faces.
         PolyfaceMesh m;
         m.seqend_handle = 0;
         d.push_entity(m);
       },
       DwgVersion::AC1015, 1},
      {"plain polyline, every vertex and its SEQEND",
       [](CadDocument& d) {
         // Two vertices and a SEQEND make 3.
         Polyline p;
         p.vertices.resize(2);
         d.push_entity(p);
       },
       DwgVersion::AC1015, 3},
      {"polygon mesh with one vertex without a handle",
       [](CadDocument& d) {
         // Vertex 0 is the one without a handle; with the SEQEND that makes 2.
         PolygonMesh m;
         m.vertices.resize(2);
         m.vertices[1].common.handle = 0x71;
         d.push_entity(m);
       },
       DwgVersion::AC1015, 2},
      {"layer without a handle",
       [](CadDocument& d) {
         // The handle is left unset on purpose of the count: this layer alone accounts for the 1
         // expected.
         LayerRecord layer;
         layer.name = "Walls";
         d.layers.insert(layer);
       },
       DwgVersion::AC1015, 1},
  };
  // Each case starts from a new document, so the counts do not add up from one case to the next.
  for (const Case& c : cases) {
    CadDocument document;
    c.fill(document);
    EXPECT_EQ(count_write_allocated_handles(document, c.version), c.count) << c.what;
  }
}

// The checks at 50 and 51 pin the upper edge of the type names, and an index without a name gives
// an empty string. Lookups by name ignore letter case but compare the whole name, and an unknown
// entity name gives -1.
TEST(ClassNames, Tables) {
  EXPECT_EQ(extended_object_type_name(0), "");
  EXPECT_EQ(extended_object_type_name(49), "ACDBVIEWREP");
  EXPECT_EQ(extended_object_type_name(50), "ACDBVIEWREPMODELSPACESOURCE");
  EXPECT_EQ(extended_object_type_name(51), "");
  EXPECT_EQ(extended_entity_kind_from_name("xygripentity"), 70);
  // XYGRIPENTITY is a known name, but with BLOCK in front it is a different one: a match on the
  // end of the name is not enough.
  EXPECT_EQ(extended_entity_kind_from_name("BLOCKXYGRIPENTITY"), -1);
  EXPECT_EQ(extended_entity_kind_from_name(""), -1);
  // No name gives kind 64, the angular constraint parameter entity's name included.
  EXPECT_EQ(extended_entity_kind_from_name("BLOCKANGULARCONSTRAINTPARAMETERENTITY"), -1);
  EXPECT_EQ(extended_entity_kind_from_name("XYPARAMETERENTITY"), 63);
  EXPECT_EQ(extended_entity_kind_from_name("FlipGripEntity"), 65);
  EXPECT_TRUE(is_auxiliary_object_class("Acad_Evaluation_Graph"));
  EXPECT_TRUE(is_auxiliary_object_class("blockxygrip"));
  // The trailing space is part of the name, so this is not BLOCKXYGRIP.
  EXPECT_FALSE(is_auxiliary_object_class("BLOCKXYGRIP "));
  // This name is recognised with _VERSION at its end, or without the ACDB_ in front, but not in
  // this form.
  EXPECT_FALSE(is_auxiliary_object_class("ACDB_DYNAMICBLOCKPURGEPREVENTER"));
}

// Every dynamic-block parameter and grip entity name, with the kind it gives.
TEST(ClassNames, EveryExtendedEntityKindName) {
  // The kinds run from 56 to 70 without 64, so they cannot be worked out from the position alone:
  // the first eight names give 56 plus their index, the remaining six 57 plus their index.
  const std::pair<const char*, std::int64_t> kinds[] = {
      {"ALIGNMENTPARAMETERENTITY", 56}, {"BASEPOINTPARAMETERENTITY", 57}, {"FLIPPARAMETERENTITY", 58},
      {"LINEARPARAMETERENTITY", 59}, {"POINTPARAMETERENTITY", 60}, {"ROTATIONPARAMETERENTITY", 61},
      {"VISIBILITYPARAMETERENTITY", 62}, {"XYPARAMETERENTITY", 63}, {"FLIPGRIPENTITY", 65},
      {"LINEARGRIPENTITY", 66}, {"POLARGRIPENTITY", 67}, {"ROTATIONGRIPENTITY", 68},
      {"VISIBILITYGRIPENTITY", 69}, {"XYGRIPENTITY", 70}};
  for (const auto& [name, kind] : kinds) EXPECT_EQ(extended_entity_kind_from_name(name), kind) << name;
}

// Every dynamic-block class the writer can only copy whole is recognised:
// a name missed here loses the record's bytes on a DWG write.
TEST(ClassNames, EveryAuxiliaryClassIsRecognised) {
  // Names that differ only by a prefix, such as EVALUATION_GRAPH and ACAD_EVALUATION_GRAPH, are
  // separate entries because the lookup compares whole names.
  const char* const names[] = {
      "BLOCKXYGRIP", "BLOCKFLIPGRIP", "BLOCKPOLARGRIP", "BLOCKFLIPACTION", "BLOCKLINEARGRIP", "BLOCKLOOKUPGRIP",
      "BLOCKMOVEACTION", "BLOCKARRAYACTION", "BLOCKSCALEACTION", "BLOCKXYPARAMETER", "EVALUATION_GRAPH",
      "BLOCKLOOKUPACTION", "BLOCKROTATEACTION", "BLOCKROTATIONGRIP", "BLOCKALIGNMENTGRIP", "BLOCKFLIPPARAMETER",
      "BLOCKSTRETCHACTION", "BLOCKUSERPARAMETER", "BLOCKPOINTPARAMETER", "BLOCKPOLARPARAMETER", "BLOCKREPRESENTATION",
      "BLOCKVISIBILITYGRIP", "BLOCKLINEARPARAMETER", "BLOCKLOOKUPPARAMETER", "BLOCKPROPERTIESTABLE",
      "DYNAMICBLOCKPROXYNODE", "ACAD_EVALUATION_GRAPH", "BLOCKROTATIONPARAMETER", "BLOCKPOLARSTRETCHACTION",
      "BLOCKBASEPOINTPARAMETER", "BLOCKALIGNMENTPARAMETER", "BLOCKPARAMDEPENDENCYBODY", "BLOCKPROPERTIESTABLEGRIP",
      "ACDB_DYNAMICBLOCKPROXYNODE", "BLOCKGRIPLOCATIONCOMPONENT", "DYNAMICBLOCKPURGEPREVENTER",
      "ACDBBLOCKPARAMDEPENDENCYBODY", "ACDB_BLOCKREPRESENTATION_DATA", "BLOCKLINEARCONSTRAINTPARAMETER",
      "BLOCKRADIALCONSTRAINTPARAMETER", "BLOCKALIGNEDCONSTRAINTPARAMETER", "BLOCKANGULARCONSTRAINTPARAMETER",
      "BLOCKVERTICALCONSTRAINTPARAMETER", "BLOCKDIAMETRICCONSTRAINTPARAMETER", "BLOCKHORIZONTALCONSTRAINTPARAMETER",
      "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION",
  };
  for (const char* name : names) EXPECT_TRUE(is_auxiliary_object_class(name)) << name;
}

// Whatever the letter case of the input, the result is the class name in its mixed-case AcDb
// spelling, or nullopt for an unknown name.
TEST(ClassNames, AssociativeFamily) {
  using Name = std::optional<std::string_view>;
  EXPECT_EQ(classify_class_name("assocnetwork"), Name("AcDbAssocNetwork"));
  EXPECT_EQ(classify_class_name("ACDBASSOCNETWORK"), Name("AcDbAssocNetwork"));
  EXPECT_EQ(classify_class_name("dimassoc"), Name("AcDbDimAssoc"));
  EXPECT_EQ(classify_class_name("AcDbPersSubentManager"), Name("AcDbPersSubentManager"));
  EXPECT_EQ(classify_class_name("ACDBPERSUBENTMGR"), std::nullopt);
  // The AcDb prefix may be left off for AssocNetwork and AssocAlignedDimActionBody, but not for
  // this class or for CenterMarkActionBody.
  EXPECT_EQ(classify_class_name("PERSSUBENTMANAGER"), std::nullopt);
  // The spelling without the "d" of Aligned is accepted as a second name, and the result carries
  // the full spelling.
  EXPECT_EQ(classify_class_name("AcDbAssocAligneDimActionBody"), Name("AcDbAssocAlignedDimActionBody"));
  EXPECT_EQ(classify_class_name("AssocAlignedDimActionBody"), Name("AcDbAssocAlignedDimActionBody"));
  EXPECT_EQ(classify_class_name("CenterMarkActionBody"), std::nullopt);
  EXPECT_EQ(classify_class_name("acdbcentermarkactionbody"), Name("AcDbCenterMarkActionBody"));
  // The common prefix of the family is not a class by itself, so a prefix test alone would be too
  // wide.
  EXPECT_EQ(classify_class_name("ACDBASSOC"), std::nullopt);
  EXPECT_EQ(classify_class_name("AcDbAssocNetwork "), std::nullopt);
  EXPECT_EQ(classify_class_name(""), std::nullopt);
  EXPECT_TRUE(is_assoc_class_name("AcDbAssocRestoreEntityStateActionBody"));
  // This goes the other way: from the AcDb spelling to the upper-case name without its prefix.
  EXPECT_EQ(canonical_class_name("AcDbAssocNetwork"), "ASSOCNETWORK");
}

// Every associative class of the standard class list, named as the class list
// of a file names it, is taken as that class (a DWG record of a class missed
// here is not read as an associative object).
TEST(ClassNames, EveryAssociativeClassOfTheStandardListIsClassified) {
  for (const DxfClass& listed : build_class_list()) {
    // Classes outside this prefix, such as AcDbDimAssoc, are passed over here; the test above
    // checks that one by name.
    if (!listed.cpp_class_name.starts_with("AcDbAssoc")) continue;
    SCOPED_TRACE(listed.dxf_name);
    // The DXF name and the C++ class name must both lead to the same class, since either may be
    // the name looked up.
    EXPECT_EQ(classify_class_name(listed.dxf_name), std::optional<std::string_view>(listed.cpp_class_name));
    EXPECT_EQ(classify_class_name(listed.cpp_class_name), std::optional<std::string_view>(listed.cpp_class_name));
  }
}

}  // namespace
}  // namespace kestrand
