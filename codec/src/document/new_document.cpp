// The new document every reader starts from: header defaults, the ten tables
// with their control handles, the standard records, the root dictionary with
// its standard dictionaries and default objects, two layouts and the classes.
#include <utility>

#include "document/cad_document.h"
#include "document/new_document.h"

namespace kestrand {

// Builds a document in two phases: table records first, each taking its handle from the document,
// then a block of sixteen consecutive handles from which the dictionaries and default objects are
// numbered by fixed offsets. Small helpers fill a layout, a dictionary or a named record, and
// new_document ties the results together by handle. Cross references are plain numbers, so a
// handle written to the header, to a parent dictionary's entry and to the object's own owner field
// must agree. The order matters: the text style, line types and block records must exist before
// the objects and header fields that refer to them.
MLineStyle standard_mlinestyle() {
  MLineStyle style;
  style.name = "Standard";
  MLineStyleElement upper;
  upper.offset = 0.5;
  MLineStyleElement lower;
  lower.offset = -0.5;
  // The two elements lie 1.0 apart and centred on zero, with the positive offset first in the
  // list.
  style.elements = {upper, lower};
  return style;
}

// Fills both directions a layout needs: its owner is the layout dictionary and block_record is the
// space it shows. The block record's own link back to the layout is not set here; new_document
// writes it.
Layout default_layout(std::string name, uint64_t handle, uint64_t owner, uint64_t block_record, int16_t flags,
                      int16_t tab_order) {
  Layout layout;
  layout.common.handle = handle;
  layout.common.owner = owner;
  layout.name = std::move(name);
  // Reads layout.name, not the parameter, because name has already been moved from on the line
  // before.
  layout.plot.page_setup_name = layout.name;
  layout.plot.plot_type = 5;
  layout.block_record = block_record;
  layout.flags = flags;
  layout.tab_order = tab_order;
  return layout;
}

namespace {

// Leaving out the entries gives an empty dictionary that still has its handle and owner. The
// handles in the entries are not checked, so the caller must insert an object under each of them.
Dictionary make_dictionary(uint64_t handle, uint64_t owner, std::vector<DictionaryEntry> entries = {}) {
  Dictionary dictionary;
  dictionary.common.handle = handle;
  dictionary.common.owner = owner;
  dictionary.entries = std::move(entries);
  return dictionary;
}

template <typename T>
T named_record(std::string name) {
  T record;
  record.name = std::move(name);
  return record;
}

// The classes every new document starts with, numbered once: numbering the
// standard class list costs more than the rest of reading a small drawing.
const ClassCollection& new_document_classes() {
  // The static local runs the lambda on the first call only, and C++ makes that initialisation
  // thread-safe. Later calls return the same collection, which is const because all documents
  // start from it.
  static const ClassCollection classes = [] {
    ClassCollection built;
    const std::pair<const char*, const char*> first_classes[] = {
        {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"},
        {"DICTIONARYVAR", "AcDbDictionaryVar"},
        {"LAYOUT", "AcDbLayout"},
        {"ACDBPLACEHOLDER", "AcDbPlaceHolder"},
        {"PLOTSETTINGS", "AcDbPlotSettings"},
        {"SCALE", "AcDbScale"},
    };
    // These six go in before the standard list is registered, so insertion order is part of the
    // result.
    for (const auto& [dxf_name, cpp_name] : first_classes) insert_class(built, DxfClass::make(dxf_name, cpp_name));
    register_standard_classes(built);
    return built;
  }();
  return classes;
}

}  // namespace

CadDocument new_document() {
  // The tables and the entity index hash with the standard library's unseeded hash: no
  // lookup or order depends on a seed, so none is drawn.
  CadDocument document;
  HeaderVariables& header = document.header;

  // Fixed control handles; handle 4 is not used.
  header.block_control_handle = document.block_records.handle = 1;
  // Each chained assignment gives the table and its header field the same number; changing one
  // side alone would leave the header pointing at no table.
  header.layer_control_handle = document.layers.handle = 2;
  header.style_control_handle = document.text_styles.handle = 3;
  header.linetype_control_handle = document.line_types.handle = 5;
  header.view_control_handle = document.views.handle = 6;
  header.ucs_control_handle = document.ucss.handle = 7;
  header.vport_control_handle = document.vports.handle = 8;
  header.appid_control_handle = document.app_ids.handle = 9;
  header.dimstyle_control_handle = document.dim_styles.handle = 10;
  header.vx_control_handle = document.vx_table.handle = 11;
  // This is the number that root uses further down when the dictionary itself is inserted, so the
  // two must change together.
  header.named_objects_dictionary_handle = 12;

  LayerRecord layer = LayerRecord::named("0");
  layer.handle = document.take_handle();
  // The header copies the handle before the record is moved into the table. The same order is kept
  // for the other records below.
  header.clayer_handle = layer.handle;
  (void)document.layers.add(std::move(layer));

  LineTypeRecord continuous = named_record<LineTypeRecord>("Continuous");
  continuous.description = "Solid line";
  continuous.handle = document.take_handle();
  header.continuous_linetype_handle = continuous.handle;
  (void)document.line_types.add(std::move(continuous));

  LineTypeRecord by_layer = named_record<LineTypeRecord>("ByLayer");
  by_layer.handle = document.take_handle();
  // ByLayer is stored twice: as the current line type for new entities and as the fixed reference
  // to the ByLayer record.
  header.celtype_handle = by_layer.handle;
  header.bylayer_linetype_handle = by_layer.handle;
  (void)document.line_types.add(std::move(by_layer));

  LineTypeRecord by_block = named_record<LineTypeRecord>("ByBlock");
  by_block.handle = document.take_handle();
  header.byblock_linetype_handle = by_block.handle;
  (void)document.line_types.add(std::move(by_block));

  TextStyleRecord standard_text = named_record<TextStyleRecord>("Standard");
  standard_text.font_file = "txt";
  standard_text.handle = document.take_handle();
  // Kept in a local because the record is moved away next, while the dimension style, the header,
  // the multileader style and the table style all still need this handle.
  const uint64_t text_style = standard_text.handle;
  header.textstyle_handle = text_style;
  (void)document.text_styles.add(std::move(standard_text));

  for (const char* name : {"*Model_Space", "*Paper_Space"}) {
    BlockRecord record = BlockRecord::named(name);
    // Each space takes three handles, for the record and for its opening and closing block
    // entities, so this loop uses six in all.
    record.handle = document.take_handle();
    record.block_entity = document.take_handle();
    record.end_block_entity = document.take_handle();
    // The name decides which header field receives the handle; both fields are read again when the
    // two layouts are made.
    if (record.name == "*Model_Space") {
      header.model_space_block_handle = record.handle;
    } else {
      header.paper_space_block_handle = record.handle;
    }
    (void)document.block_records.add(std::move(record));
  }

  DimStyleRecord dim_style = DimStyleRecord::named("Standard");
  dim_style.handle = document.take_handle();
  dim_style.dimtxsty = text_style;
  header.dimstyle_handle = dim_style.handle;
  header.dimtxsty_handle = text_style;
  // The three dimension line types reuse the ByBlock handle, so the line type records have to be
  // created before this point.
  header.dimltype_handle = header.byblock_linetype_handle;
  header.dimltex1_handle = header.byblock_linetype_handle;
  header.dimltex2_handle = header.byblock_linetype_handle;
  (void)document.dim_styles.add(std::move(dim_style));

  for (const char* name : {"ACAD", "AcadAnnotative", "AcCmTransparency", "AcAecLayerStandard"}) {
    AppIdRecord app = named_record<AppIdRecord>(name);
    app.handle = document.take_handle();
    (void)document.app_ids.add(std::move(app));
  }

  VPortRecord active = VPortRecord::named("*Active");
  active.handle = document.take_handle();
  (void)document.vports.add(std::move(active));

  // Sixteen handles at once for the dictionaries and default objects.
  const uint64_t y = document.take_handle();
  // Only y came from take_handle, so the counter is moved past the whole block by hand. With y =
  // 100 the objects use 100 to 115 and the next free handle is 116. Adding another object at y +
  // 16 means raising both this sum and the seed below, or a later handle would collide with it.
  document.next_handle = y + 16;
  // The seed in the header has to equal next_handle, since both name the first handle not yet in
  // use.
  document.header.handseed = y + 16;
  header.group_dictionary_handle = y;
  header.mlinestyle_dictionary_handle = y + 1;
  header.layouts_dictionary_handle = y + 2;
  header.plotsettings_dictionary_handle = y + 3;
  header.plotstyles_dictionary_handle = y + 4;
  header.materials_dictionary_handle = y + 5;
  header.colors_dictionary_handle = y + 6;
  header.visualstyle_dictionary_handle = y + 7;
  header.cmlstyle_handle = y + 10;
  // The links to the layouts can be set only now, because the block records were stored before y
  // was known. The pointers are used without a test, which relies on the loop above having added
  // both names.
  document.block_records.get_mut("*Model_Space")->layout = y + 13;
  document.block_records.get_mut("*Paper_Space")->layout = y + 14;

  const uint64_t root = 12;
  ObjectMap& objects = document.objects;
  // The root has owner 0, as nothing contains it. Its ten entries cover y to y + 9, and each is
  // inserted below with root as owner. The dictionaries at y + 8 and y + 9 get no header field
  // here, so these entries are what leads to them.
  objects.insert(root, make_dictionary(root, 0,
                                       {{"ACAD_GROUP", y},
                                        {"ACAD_MLINESTYLE", y + 1},
                                        {"ACAD_LAYOUT", y + 2},
                                        {"ACAD_PLOTSETTINGS", y + 3},
                                        {"ACAD_PLOTSTYLENAME", y + 4},
                                        {"ACAD_MATERIAL", y + 5},
                                        {"ACAD_COLOR", y + 6},
                                        {"ACAD_VISUALSTYLE", y + 7},
                                        {"ACAD_MLEADERSTYLE", y + 8},
                                        {"ACAD_TABLESTYLE", y + 9}}));
  objects.insert(y, make_dictionary(y, root));
  objects.insert(y + 1, make_dictionary(y + 1, root, {{"Standard", y + 10}}));
  MLineStyle mline_style = standard_mlinestyle();
  // The pair is handle, then owner. With y = 100, dictionary 101 lists Standard as 110, and object
  // 110 names 101 as its owner.
  mline_style.common = {y + 10, y + 1};
  objects.insert(y + 10, std::move(mline_style));
  objects.insert(y + 8, make_dictionary(y + 8, root, {{"Standard", y + 11}}));
  MLeaderStyle mleader_style = MLeaderStyle::make("Standard");
  mleader_style.common = {y + 11, y + 8};
  mleader_style.text_style = text_style;
  objects.insert(y + 11, std::move(mleader_style));
  objects.insert(y + 9, make_dictionary(y + 9, root, {{"Standard", y + 12}}));
  CadTableStyle table_style = CadTableStyle::make("Standard");
  table_style.common = {y + 12, y + 9};
  table_style.set_text_style("Standard", text_style);
  objects.insert(y + 12, std::move(table_style));
  objects.insert(y + 2, make_dictionary(y + 2, root, {{"Model", y + 13}, {"Layout1", y + 14}}));
  // Each layout takes the block record handle saved in the header, which closes the loop with the
  // layout handles set on the records: Model pairs with y + 13 and Layout1 with y + 14.
  objects.insert(y + 13, default_layout("Model", y + 13, y + 2, header.model_space_block_handle, 1, 0));
  objects.insert(y + 14, default_layout("Layout1", y + 14, y + 2, header.paper_space_block_handle, 0, 1));
  objects.insert(y + 3, make_dictionary(y + 3, root));
  objects.insert(y + 5, make_dictionary(y + 5, root));
  objects.insert(y + 6, make_dictionary(y + 6, root));
  objects.insert(y + 7, make_dictionary(y + 7, root));
  DictionaryWithDefault plot_styles;
  plot_styles.common = {y + 4, root};
  plot_styles.entries = {{"Normal", y + 15}};
  // The default entry is the same object as Normal, so both must be changed if the placeholder
  // gets another handle.
  plot_styles.default_entry = y + 15;
  objects.insert(y + 4, std::move(plot_styles));
  PlaceHolder normal;
  normal.common = {y + 15, y + 4};
  objects.insert(y + 15, std::move(normal));

  // Assigning from the const reference leaves the shared collection untouched when this document's
  // classes change.
  document.classes = new_document_classes();
  return document;
}

}  // namespace kestrand
