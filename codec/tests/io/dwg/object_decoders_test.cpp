// The object cases of the record decoder: record bodies written with the bit
// writer become the codec's objects, with the conversions the decoder makes;
// and object records of the shared sample drawings read through the whole DWG
// reader (cell style maps of older releases, associative surface records,
// hard-owned dictionary entries compared with the DXF twins).
#include "io/dwg/object_decoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

#include "io/dwg/dwg_reader.h"
#include "io/dwg/object_writer_readback.h"
#include "io/dwg/objects/object_record_builder.h"
#include "io/dwg/sample_dwg.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "objects/assoc_records.h"
#include "vorn/base/text.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

// A reader over placeholder bytes: the object cases use only its version and
// its class list.
DwgObjectReader make_reader(DwgVersion version, DwgClassMap classes = {}) {
  // The class list is taken by value and moved into the reader, so a caller can go on changing its
  // own map without touching this reader. The result is a value, and decode_reader puts its
  // address into the decode context, so a test must hold it in a local variable for as long as it
  // decodes.
  auto reader =
      DwgObjectReader::create(make_dwg_bytes(std::vector<std::uint8_t>(16, 0)), version, std::move(classes));
  EXPECT_TRUE(reader.ok());
  return std::move(reader).value();
}

// The two flags are independent. taken is what decode_object_record returned and failed is the
// fault state of the record afterwards: a truncated GROUP ends up taken and failed, a view
// representation too short for its handles not taken and failed, and an unknown class neither.
// object() points into chunk, so it lives no longer than this struct; tests therefore keep the
// Decoded in a local before they hold on to the object.
struct Decoded {
  bool taken = false;
  bool failed = false;
  DecodedChunk chunk;
  const CadObject* object() const { return chunk.objects.empty() ? nullptr : &chunk.objects.back().second; }
};

// Decodes one record from the reader given, so a test can shape its streams.
Decoded decode_reader(const DwgObjectReader& reader, std::int16_t code, MergedReader& record,
                      const TableNameMaps& names = {}, std::int16_t stored = 0, std::uint64_t owner = 0x0C) {
  // The context stores plain pointers to this set, to the names and to the reader. All of them
  // must stay alive until decode_object_record returns, which is why the set is a named local and
  // not a temporary in the assignment below.
  const std::unordered_set<std::int16_t> entity_classes;
  DecodeContext context;
  context.reader = &reader;
  context.names = &names;
  context.entity_class_numbers = &entity_classes;
  DecodeWorkItem item;
  item.handle = 0x2A;
  item.dispatch_code = code;
  // A stored type of 0 means "same as the dispatch code", so a test cannot pass a real stored type
  // of 0 through this helper.
  item.stored_type = stored != 0 ? stored : code;
  ObjectCommonData data;
  // These fixed values are what later checks compare with: owner 0x0C unless the test passes
  // another, one reactor 0x0C and the extension dictionary 0x77. They reach the decoder beside the
  // record and not through its bits, so a record body written by a test holds no common data.
  // Changing one here changes the expected values in many tests.
  data.owner = owner;
  data.reactors = {0x0C};
  data.has_extension_dictionary = true;
  data.extension_dictionary = 0x77;
  Decoded out;
  out.taken = decode_object_record(context, item, data, record, out.chunk);
  // Read errors are not returned; they stay in the record's reader. The state has to be asked for
  // after decoding, and a caller that looks at the return value alone would miss a truncated
  // record.
  out.failed = record.any_failed();
  return out;
}

// Each call makes a fresh MergedReader, so the same builder can be decoded several times and
// starts at its first bit each time. A test that must look at the reader afterwards, for example
// for its remaining bits or its first error message, makes the reader itself and calls
// decode_reader.
Decoded decode(const DwgObjectReader& reader, std::int16_t code, const RecordBuilder& b,
               const TableNameMaps& names = {}, std::int16_t stored = 0, std::uint64_t owner = 0x0C) {
  MergedReader record = b.reader();
  return decode_reader(reader, code, record, names, stored, owner);
}

// The names show the rule by its edges. OBJECTCONTEXTDATA alone is enough, with or without a
// prefix and suffix, but one missing letter or lower case is not. The two hatch names do not
// contain that word, since they read HATCHVIEWCONTEXTDATA and HATCHSCALECONTEXTDATA, so they need
// to be accepted separately. The empty name is refused.
TEST(ObjectDecoders, ContextDataClassNames) {
  struct Case {
    const char* name;
    bool context;
  };
  const Case cases[] = {{"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", true},
                        {"OBJECTCONTEXTDAT", false},
                        {"ACDB_objectcontextdata_CLASS", false},
                        {"ACDB_HATCHVIEWCONTEXTDATA_CLASS", true},
                        {"ACDB_HATCHSCALECONTEXTDATA_CLASS", true},
                        {"OBJECTCONTEXTDATA", true},
                        {"", false}};
  for (const Case& c : cases) EXPECT_EQ(is_object_context_data_class(c.name), c.context) << c.name;
}

TEST(ObjectDecoders, SmallConversions) {
  // The first element spells out the pair type because the type of a braced list cannot be deduced
  // from bare inner braces; the later elements take it from the first. Among the numbers, 0, 16
  // and 31 come back unchanged, while 7, 15, 40 and -3 give 1, so values on both sides of the kept
  // block and negative ones share one fallback.
  for (auto [n, expected] :
       {std::pair<std::int16_t, int>{0, 0}, {7, 1}, {15, 1}, {16, 16}, {31, 31}, {40, 1}, {-3, 1}}) {
    EXPECT_EQ(plot_standard_scale_from_number(n), expected) << n;
  }
  // The stored pixel count is a double and the result an unsigned 32-bit number. It is cut, not
  // rounded (1024.9 gives 1024), held at the ends of the range (-3.5 gives 0, 5e9 gives
  // 4294967295), and NaN gives 0. Converting such values directly would be undefined in C++, so
  // the limits have to be applied before the cast.
  for (auto [stored, expected] : {std::pair<double, std::uint32_t>{-3.5, 0},
                                  {5e9, 4294967295u},
                                  {1024.9, 1024},
                                  {std::nan(""), 0},
                                  {0.0, 0}}) {
    EXPECT_EQ(image_pixel_count(stored), expected) << stored;
  }
  // The window is x, y, x, y, and each axis is ordered by itself: the x values 10 and 2 change
  // places while 5 and 8 are already in order, which gives 2, 5, 10, 8.
  const auto window = normalized_plot_window({10, 5, 2, 8});
  EXPECT_EQ(window, (std::array<double, 4>{2, 5, 10, 8}));
  // A NaN on one corner takes the other corner's value on that axis. Here x is NaN and 4, so both
  // ends become 4 and the window has no width, but no NaN gets through to either end.
  const auto nan_window = normalized_plot_window({std::nan(""), 1, 4, 3});
  EXPECT_EQ(nan_window[0], 4.0);
  EXPECT_EQ(nan_window[2], 4.0);
}

// One record body per case and what the decoder makes of it.
struct BodyCase {
  const char* what;
  std::int16_t code;
  // Calls on b.main append data bits and write_handle appends a handle reference; the references
  // follow the main data as a sequence of their own. The order therefore matters within each
  // sequence and must be the order in which the decoder reads it. Swapping two calls of the same
  // sequence shifts all values after them.
  std::function<void(RecordBuilder&)> write;
  // The check runs after the shared assertions in the loop, so it can rely on there being one
  // object with handle 0x2A. An ASSERT inside the lambda leaves just the lambda, and the loop goes
  // on with the next case.
  std::function<void(const CadObject&)> check;
};

TEST(ObjectDecoders, FixedObjectKinds) {
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018);
  TableNameMaps names;
  names.views[0x31] = "DETAIL";
  // A linetype index in a record is a position in this list: 0 is CONTINUOUS and 1 is DASHED. The
  // list has two names on purpose, so that index 2 in the MLINESTYLE case is the first one past
  // its end.
  names.line_type_order = {"CONTINUOUS", "DASHED"};
  const std::vector<BodyCase> cases = {
      {"GROUP with unnamed value 2", 72,
       [](RecordBuilder& b) {
         b.write_text("doors");
         // The unnamed word is 2 and not the usual 1: any reading that compared it with 1 would
         // give false here. The body starts with the description and holds no group name, hence
         // the empty name in the check.
         b.main.write_bit_short(2);
         b.main.write_bit_short(1);
         b.main.write_bit_long(2);
         b.write_handle(0x50);
         b.write_handle(0x51);
       },
       [](const CadObject& o) {
         const Group* g = o.as<Group>();
         ASSERT_NE(g, nullptr);
         EXPECT_TRUE(g->name.empty());
         EXPECT_EQ(g->description, "doors");
         EXPECT_TRUE(g->unnamed);
         EXPECT_TRUE(g->selectable);
         EXPECT_EQ(g->entities, (std::vector<std::uint64_t>{0x50, 0x51}));
         EXPECT_EQ(g->common.owner, 0x0Cu);
       }},
      {"IMAGEDEF clamps its pixel size and resolution units", 124,
       [](RecordBuilder& b) {
         b.main.write_bit_long(0);
         // Both sizes lie outside an unsigned 32-bit number, one below and one above. They go
         // through the same conversion as image_pixel_count and come back as 0 and 4294967295,
         // held as doubles again in the definition.
         b.main.write_raw_double(-3.5);
         b.main.write_raw_double(5e9);
         b.write_text("photo.png");
         b.main.write_bit(true);
         // Resolution units 1 are replaced by 0, whereas the 5 of the next case is kept, so the
         // decoder accepts certain values and does not merely limit the number to a range from 0
         // to 5.
         b.main.write_raw_char(1);
         b.main.write_raw_double(0.5);
         b.main.write_raw_double(0.25);
       },
       [](const CadObject& o) {
         const ImageDefinition* d = o.as<ImageDefinition>();
         ASSERT_NE(d, nullptr);
         EXPECT_EQ(d->file_name, "photo.png");
         EXPECT_EQ(d->size.x, 0.0);
         EXPECT_EQ(d->size.y, 4294967295.0);
         EXPECT_EQ(d->resolution_units, 0);
         EXPECT_TRUE(d->loaded);
         EXPECT_EQ(d->pixel_size.y, 0.25);
       }},
      {"IMAGEDEF keeps resolution units 5 and its pixel counts truncated", 124,
       [](RecordBuilder& b) {
         b.main.write_bit_long(0);
         b.main.write_raw_double(1024.9);
         b.main.write_raw_double(std::nan(""));
         b.write_text("scan.tif");
         b.main.write_bit(false);
         b.main.write_raw_char(5);
         b.main.write_raw_double(1.0);
         b.main.write_raw_double(1.0);
       },
       [](const CadObject& o) {
         const ImageDefinition* d = o.as<ImageDefinition>();
         ASSERT_NE(d, nullptr);
         EXPECT_EQ(d->size.x, 1024.0);
         EXPECT_EQ(d->size.y, 0.0);
         EXPECT_EQ(d->resolution_units, 5);
       }},
      {"MLINESTYLE keeps the eight named flag bits and resolves element linetypes by index", 73,
       [](RecordBuilder& b) {
         b.write_text("DOUBLE");
         b.write_text("two lines");
         // Every bit set: bits 2, 3, 7 and 11 to 15 name nothing and go.
         b.main.write_bit_short(static_cast<std::int16_t>(0xFFFF));
         b.main.write_cmc_color(CadColor::by_layer());
         b.main.write_bit_double(1.0);
         b.main.write_bit_double(2.0);
         b.main.write_raw_char(3);
         // Three ways to a linetype name. 32767 is a special index that gives "ByLayer", 1 finds
         // DASHED in the table, and 2 is past the two names and falls back to "BYLAYER". The two
         // spellings differ, so the check can tell which path produced the name.
         for (const std::int16_t index : {std::int16_t{32767}, std::int16_t{1}, std::int16_t{2}}) {
           b.main.write_bit_double(0.5);
           b.main.write_cmc_color(CadColor::index(1));
           b.main.write_bit_short(index);
         }
       },
       [](const CadObject& o) {
         const MLineStyle* s = o.as<MLineStyle>();
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->name, "DOUBLE");
         // All sixteen bits go in and eight stay: bits 0, 1, 4, 5 and 6 make 0x73, and bits 8, 9
         // and 10 make 0x700, together 0x0773.
         EXPECT_EQ(s->flags, 0x0773);
         EXPECT_EQ(s->start_angle, 1.0);
         ASSERT_EQ(s->elements.size(), 3u);
         // The special index first, then the table bound (two names here).
         EXPECT_EQ(s->elements[0].line_type, "ByLayer");
         EXPECT_EQ(s->elements[1].line_type, "DASHED");
         EXPECT_EQ(s->elements[2].line_type, "BYLAYER");
       }},
      {"SORTENTSTABLE keeps one entry per entity with the later sort handle", 127,
       [](RecordBuilder& b) {
         b.main.write_bit_long(3);
         // The sort handles are written into the main data, unlike the block record and the
         // entities, which go through write_handle. Entries are paired by position, so this gives
         // 0x60 with 0x90, 0x61 with 0x91, and 0x60 again with 0x92.
         for (std::uint64_t sort : {0x90, 0x91, 0x92}) b.main.write_handle_reference(0, sort);
         b.write_handle(0x1F, 4);
         for (std::uint64_t entity : {0x60, 0x61, 0x60}) b.write_handle(entity);
       },
       [](const CadObject& o) {
         const SortEntsTable* t = o.as<SortEntsTable>();
         ASSERT_NE(t, nullptr);
         EXPECT_EQ(t->block_record, 0x1Fu);
         using Pair = std::pair<std::uint64_t, std::uint64_t>;
         // The repeated entity 0x60 keeps its first place in the list but takes the later sort
         // handle, 0x92 instead of 0x90. A map filled in order would give the same pairs, but the
         // check is on a vector, so the order counts too.
         EXPECT_EQ(t->entries, (std::vector<Pair>{{0x60, 0x92}, {0x61, 0x91}}));
       }},
      {"ACAD_PROXY_OBJECT keeps its class, format and data", 499,
       [](RecordBuilder& b) {
         b.main.write_bit_long(501);
         b.write_text("MYOBJ");
         b.main.write_bit_long(0x0003001B);  // maintenance 3, version 27
         b.main.write_bit(true);
         // What is left of the main data after the format bit is the proxy's payload. Its length
         // follows from where the main data ends and not from a count, so the check looks at the
         // first byte and not at the size.
         b.main.write_raw_char(0xA5);
         b.write_handle(0x55, 4);
       },
       [](const CadObject& o) {
         const ProxyObject* p = o.as<ProxyObject>();
         ASSERT_NE(p, nullptr);
         EXPECT_EQ(p->class_number, 501);
         EXPECT_EQ(p->class_name, "MYOBJ");
         EXPECT_EQ(p->version_code, 27);
         EXPECT_EQ(p->maintenance_version, 3);
         EXPECT_EQ(p->data_format, 1);
         ASSERT_FALSE(p->data.empty());
         EXPECT_EQ(p->data.front(), 0xA5);
         EXPECT_EQ(p->object_references, (std::vector<std::uint64_t>{0x55}));
         // The kept kind is one less than the handle code in the record: code 4 becomes 3 here,
         // and in the raw class record further down codes 2 and 5 become 1 and 4. Code that writes
         // these references back has to add the one again.
         EXPECT_EQ(p->reference_kinds, (std::vector<std::uint8_t>{3}));
         EXPECT_EQ(p->common.extension_dictionary, std::optional<std::uint64_t>(0x77));
       }},
      {"ACAD_PROXY_OBJECT splits a drawing format with its top bit set into two unsigned halves", 499,
       [](RecordBuilder& b) {
         b.main.write_bit_long(502);
         b.write_text("");
         // The word is split at bit 16. The low half 0x001B is version 27, and the high half
         // 0x8001 is 32769, which would turn negative if it were kept or shifted as a signed
         // 16-bit number.
         b.main.write_bit_long(static_cast<std::int32_t>(0x8001001Bu));
         b.main.write_bit(false);
       },
       [](const CadObject& o) {
         const ProxyObject* p = o.as<ProxyObject>();
         ASSERT_NE(p, nullptr);
         EXPECT_EQ(p->version_code, 27);
         EXPECT_EQ(p->maintenance_version, 0x8001);
         EXPECT_EQ(p->data_format, 0);
       }},
      {"XRECORD with cloning flag 6 keeps 0", 79,
       [](RecordBuilder& b) {
         b.main.write_bit_long(0);
         // 6 is the first cloning value past the accepted ones: it is stored as 0, while the 5 of
         // the next case is kept. The replacement is silent, since the shared loop expects the
         // record not to fail.
         b.main.write_bit_short(6);
       },
       [](const CadObject& o) {
         const XRecord* x = o.as<XRecord>();
         ASSERT_NE(x, nullptr);
         EXPECT_EQ(x->record_flag, 0);
         EXPECT_EQ(x->common.extension_dictionary, std::optional<std::uint64_t>(0x77));
       }},
      {"XRECORD with cloning flag 5 keeps it, and keeps its record whole", 79,
       [](RecordBuilder& b) {
         b.main.write_bit_long(0);
         b.main.write_bit_short(5);
       },
       [](const CadObject& o) {
         const XRecord* x = o.as<XRecord>();
         ASSERT_NE(x, nullptr);
         EXPECT_EQ(x->record_flag, 5);
         // An XRECORD carries a copy of its record beside the parsed values, and modified starts
         // out false. The pointer is asserted before it is followed, because a null one would end
         // the whole run and not just this case.
         ASSERT_NE(x->stored_record, nullptr);
         EXPECT_FALSE(x->stored_record->data.empty());
         EXPECT_FALSE(x->modified);
       }},
      {"SCALE", 126,
       [](RecordBuilder& b) {
         b.main.write_bit_short(0);
         b.write_text("1:50");
         b.main.write_bit_double(1.0);
         b.main.write_bit_double(50.0);
         b.main.write_bit(false);
       },
       [](const CadObject& o) {
         const Scale* s = o.as<Scale>();
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->name, "1:50");
         EXPECT_EQ(s->drawing_units, 50.0);
         EXPECT_FALSE(s->unit_scale);
       }},
      {"DICTIONARY keeps its entries in stored order and leaves reactors to the side tables", 42,
       [](RecordBuilder& b) {
         b.main.write_bit_long(2);
         b.main.write_bit_short(1);
         b.main.write_raw_char(1);
         b.write_text("ZED");
         b.write_handle(0x61, 2);
         b.write_text("ALPHA");
         b.write_handle(0x60, 2);
       },
       [](const CadObject& o) {
         const Dictionary* d = o.as<Dictionary>();
         ASSERT_NE(d, nullptr);
         ASSERT_EQ(d->entries.size(), 2u);
         EXPECT_EQ(d->entries[0].name, "ZED");
         EXPECT_EQ(d->entries[0].handle, 0x61u);
         EXPECT_EQ(d->entries[1].name, "ALPHA");
         EXPECT_EQ(d->hard_owner, 1);
         EXPECT_EQ(d->cloning, 1);
         EXPECT_EQ(d->common.owner, 0x0Cu);
         // The helper hands the decoder a reactor and an extension dictionary for each record, yet
         // a DICTIONARY comes out with neither, though its owner is copied. LONG_TRANSACTION below
         // gets the same input and keeps both, so this is a rule for the dictionary kind and not a
         // gap in the helper.
         EXPECT_TRUE(d->common.reactors.empty());
         EXPECT_FALSE(d->common.extension_dictionary.has_value());
       }},
      {"DICTIONARYVAR", 121,
       [](RecordBuilder& b) {
         b.main.write_raw_char(0);
         b.write_text("1:1");
       },
       [](const CadObject& o) {
         ASSERT_NE(o.as<DictionaryVariable>(), nullptr);
         EXPECT_EQ(o.as<DictionaryVariable>()->value, "1:1");
       }},
      {"DWFDEFINITION is an underlay definition of the DWF kind", 136,
       [](RecordBuilder& b) {
         b.write_text("plan.dwf");
         b.write_text("Sheet 1");
       },
       [](const CadObject& o) {
         const UnderlayDefinition* d = o.as<UnderlayDefinition>();
         ASSERT_NE(d, nullptr);
         EXPECT_EQ(d->format, 1);
         EXPECT_EQ(d->file_name, "plan.dwf");
         EXPECT_EQ(d->page_name, "Sheet 1");
         EXPECT_EQ(d->common.handle, 0x2Au);
         // The owning dictionary links the definition back when the drawing is written.
         EXPECT_EQ(d->common.owner, 0x0Cu);
       }},
      {"WIPEOUTVARIABLES", 130, [](RecordBuilder& b) { b.main.write_bit_short(1); },
       [](const CadObject& o) {
         ASSERT_NE(o.as<WipeoutVariables>(), nullptr);
         EXPECT_EQ(o.as<WipeoutVariables>()->display_frame, 1);
       }},
      {"RASTERVARIABLES", 128,
       [](RecordBuilder& b) {
         b.main.write_bit_long(0);
         b.main.write_bit_short(1);
         b.main.write_bit_short(0);
         b.main.write_bit_short(2);
       },
       [](const CadObject& o) {
         const RasterVariables* v = o.as<RasterVariables>();
         ASSERT_NE(v, nullptr);
         EXPECT_EQ(v->display_frame, 1);
         EXPECT_EQ(v->display_quality, 0);
         EXPECT_EQ(v->units, 2);
       }},
      {"ACDBPLACEHOLDER reads nothing", 80, [](RecordBuilder&) {},
       [](const CadObject& o) {
         ASSERT_NE(o.as<PlaceHolder>(), nullptr);
         EXPECT_EQ(o.handle(), 0x2Au);
       }},
      {"LONG_TRANSACTION keeps reactors and extension dictionary", 76, [](RecordBuilder&) {},
       [](const CadObject& o) {
         const MiscObject* m = o.as<MiscObject>();
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->kind, MiscObject::Kind::LongTransaction);
         EXPECT_EQ(m->common.reactors, (std::vector<std::uint64_t>{0x0C}));
         EXPECT_EQ(m->common.extension_dictionary, std::optional<std::uint64_t>(0x77));
       }},
      {"IMAGEDEF_REACTOR", 125, [](RecordBuilder& b) { b.main.write_bit_long(2); },
       [](const CadObject& o) { EXPECT_NE(o.as<ImageDefinitionReactor>(), nullptr); }},
      {"BLOCKREPRESENTATION data", 133,
       [](RecordBuilder& b) {
         // The body is a short and one block handle. The handle ends up in the object's data here,
         // and the same record also adds a pair to the chunk's representation_blocks, which
         // RecordsFillTheDocumentSideTables checks.
         b.main.write_bit_short(1);
         b.write_handle(0x44);
       },
       [](const CadObject& o) {
         const BlockEvaluationObject* e = o.as<BlockEvaluationObject>();
         ASSERT_NE(e, nullptr);
         EXPECT_EQ(e->dxf_name, "ACDB_BLOCKREPRESENTATION_DATA");
         EXPECT_EQ(e->class_name, "AcDbBlockRepresentationData");
         EXPECT_EQ(e->data.handles, (std::vector<std::uint64_t>{0x44}));
       }},
      {"FIELD with a real value", 138,
       [](RecordBuilder& b) {
         b.write_text("AcVar");
         b.write_text("\\AcVar Date");
         b.main.write_bit_long(0);  // child handles
         b.main.write_bit_long(1);  // object handles
         b.write_text("%lu2");      // format, before AC1021
         // The five numbers are 0 to 4, all different, so a reader that is off by one position
         // shows: the field state has to be 2, the third of them.
         for (int i = 0; i < 5; ++i) b.main.write_bit_long(i);
         b.write_text("");
         // The data type decides how the value after it is stored, so type 2 has to be followed by
         // a bit double. The object handle 0x99 is announced by the count of 1 near the start but
         // comes last, among the handle references.
         b.main.write_bit_long(2);  // data type: real
         b.main.write_bit_double(2.5);
         b.write_text("2.50");
         b.main.write_bit_long(4);
         b.main.write_bit_long(0);  // child values
         b.write_handle(0x99);
       },
       [](const CadObject& o) {
         const Field* f = o.as<Field>();
         ASSERT_NE(f, nullptr);
         EXPECT_EQ(f->evaluator_id, "AcVar");
         EXPECT_EQ(f->format, "%lu2");
         EXPECT_EQ(f->field_state, 2);
         EXPECT_EQ(f->value, TypedValue(2.5));
         EXPECT_EQ(f->value_string, "2.50");
         EXPECT_EQ(f->object_handles, (std::vector<std::uint64_t>{0x99}));
       }},
      {"FIELDLIST", 139,
       [](RecordBuilder& b) {
         b.main.write_bit_long(1);
         b.main.write_bit(true);
         b.write_handle(0x88);
       },
       [](const CadObject& o) {
         const FieldList* l = o.as<FieldList>();
         ASSERT_NE(l, nullptr);
         EXPECT_TRUE(l->flag);
         EXPECT_EQ(l->field_handles, (std::vector<std::uint64_t>{0x88}));
       }},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The builder and the reader must be of the same release, since each chooses its layout by its
    // own version; here both are AC1018. A new builder per case keeps one body's bits out of the
    // next.
    RecordBuilder b(DwgVersion::AC1018, 0x2A);
    c.write(b);
    const Decoded decoded = decode(reader, c.code, b, names);
    EXPECT_TRUE(decoded.taken);
    EXPECT_FALSE(decoded.failed);
    // This has to stop the test and not merely record a failure, because the lines below follow
    // object(), which is null when nothing was stored.
    ASSERT_EQ(decoded.chunk.objects.size(), 1u);
    EXPECT_EQ(decoded.chunk.objects[0].first, 0x2Au);
    EXPECT_EQ(decoded.object()->handle(), 0x2Au);
    c.check(*decoded.object());
  }
}

// An R14 file has no VBA_PROJECT layout: the decoder stores no object of its
// own and reads nothing, so its caller keeps the record's bytes raw.
TEST(ObjectDecoders, VbaProjectWithoutALayoutIsNotTaken) {
  const DwgObjectReader reader = make_reader(DwgVersion::AC1014);
  RecordBuilder b(DwgVersion::AC1014, 0x2A);
  b.main.write_bit_long(4);
  MergedReader record = b.reader();
  // The bits left are taken from the same reader before and after the decoding. Equal numbers
  // prove that not even the first value was read, which the caller needs if it is to keep the
  // record whole.
  const std::uint64_t before = record.main_bits_remaining();
  const Decoded decoded = decode_reader(reader, 81, record);
  EXPECT_FALSE(decoded.taken);
  EXPECT_FALSE(decoded.failed);
  EXPECT_TRUE(decoded.chunk.objects.empty());
  EXPECT_EQ(record.main_bits_remaining(), before);
}

// The small plot values as a PLOTSETTINGS or LAYOUT record stores them.
struct SmallPlotValues {
  // Four of the defaults are outside what a PLOTSETTINGS record keeps: units 3, rotation 4 and
  // plot type 9 become 0, 0 and 4, and shade resolution 6 becomes 2. Shade mode 2 is in range. A
  // LAYOUT written from the same values keeps rotation 4 and plot type 9, so these defaults show
  // the difference between the two kinds.
  std::int16_t paper_units = 3;
  std::int16_t rotation = 4;
  std::int16_t plot_type = 9;
  std::int16_t shade_mode = 2;
  std::int16_t shade_resolution = 6;
};

// This part is common to PLOTSETTINGS and the start of LAYOUT, so a change here moves the bits of
// both. The plot view at the end is the first handle reference, and a LAYOUT's own handles must be
// written after it.
void write_plot_settings(RecordBuilder& b, const SmallPlotValues& v) {
  b.write_text("Setup A");
  b.write_text("printer.pc3");
  // The flags word has its top bit set, so it needs the cast: 0x8101 does not fit a signed 16-bit
  // number as a positive value.
  b.main.write_bit_short(static_cast<std::int16_t>(0x8101));
  for (double m : {1.0, 2.0, 3.0, 4.0}) b.main.write_bit_double(m);
  b.main.write_bit_double(297.0);
  b.main.write_bit_double(210.0);
  b.write_text("ISO_A4");
  b.main.write_bit_double(5.0);
  b.main.write_bit_double(6.0);
  b.main.write_bit_short(v.paper_units);
  b.main.write_bit_short(v.rotation);
  b.main.write_bit_short(v.plot_type);
  // The window is written with its x corners the wrong way round, 10 before 2, so that a reader
  // which does not order them is caught.
  for (double w : {10.0, 5.0, 2.0, 8.0}) b.main.write_bit_double(w);
  b.main.write_bit_double(1.0);
  b.main.write_bit_double(50.0);
  b.write_text("mono.ctb");
  // Scale type 40 lies past the kept values, so a PLOTSETTINGS record gives 1, the same as
  // plot_standard_scale_from_number(40).
  b.main.write_bit_short(40);  // standard scale type
  b.main.write_bit_double(0.02);
  b.main.write_bit_double(7.0);
  b.main.write_bit_double(8.0);
  b.main.write_bit_short(v.shade_mode);
  b.main.write_bit_short(v.shade_resolution);
  b.main.write_bit_short(150);
  b.write_handle(0x31);  // plot view
}

// This overload changes the plot type alone. The other values stay at the defaults of
// SmallPlotValues, most of which are out of range.
void write_plot_settings(RecordBuilder& b, std::int16_t plot_type) {
  SmallPlotValues v;
  v.plot_type = plot_type;
  write_plot_settings(b, v);
}

// A FIELDLIST whose main data ends right after its count: the flag bit is
// refused by the main stream's own bit check, which records the truncation,
// and the list stays empty with the flag false.
TEST(ObjectDecoders, FieldListEndingAfterItsCount) {
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018);
  RecordBuilder b(DwgVersion::AC1018, 0x2A);
  b.main.write_bit_long(0);  // code 2: two bits
  b.main.write_bit(true);    // beyond the end limit set below
  MergedReader record = b.reader();
  // The limit falls right after the two bits of the count. The flag bit does exist in the buffer,
  // so it is the limit and not the end of the bytes that must refuse it.
  record.main().set_end_limit(2);
  const Decoded decoded = decode_reader(reader, 139, record);
  ASSERT_NE(decoded.object(), nullptr);
  const FieldList* list = decoded.object()->as<FieldList>();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->flag);
  EXPECT_TRUE(list->field_handles.empty());
  EXPECT_TRUE(decoded.failed);
  // rfind with position 0 can match at the very start alone, so this is a "starts with" check. The
  // text after the bit position is left open, and the whole message is printed if the check fails.
  EXPECT_EQ(record.main().first_error_message().rfind("Truncated DWG stream at bit 2", 0), 0u)
      << record.main().first_error_message();
}

// The record is written with plot type 9 and the other defaults, and each value outside its range
// gets its own fallback, not a common one: plot type 9 gives 4, rotation 4 gives 0, units 3 give 0
// and shade resolution 6 gives 2. The handle 0x31 becomes a name through the view table, since the
// settings keep the plot view by name.
TEST(ObjectDecoders, PlotSettingsAreBroughtIntoRange) {
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018);
  TableNameMaps names;
  names.views[0x31] = "DETAIL";
  RecordBuilder b(DwgVersion::AC1018, 0x2A);
  write_plot_settings(b, 9);
  const Decoded decoded = decode(reader, 122, b, names);
  ASSERT_TRUE(decoded.taken);
  EXPECT_FALSE(decoded.failed);
  const PlotSettings* settings = decoded.object()->as<PlotSettings>();
  ASSERT_NE(settings, nullptr);
  const PlotSettingsData& p = settings->plot;
  EXPECT_EQ(p.plot_type, 4);
  EXPECT_EQ(p.rotation, 0);
  EXPECT_EQ(p.paper_units, 0);
  EXPECT_EQ(p.shade_plot_resolution, 2);
  EXPECT_EQ(p.standard_scale_type, 1);
  EXPECT_EQ(p.window[0], 2.0);
  EXPECT_EQ(p.window[1], 5.0);
  EXPECT_EQ(p.window[2], 10.0);
  EXPECT_EQ(p.window[3], 8.0);
  EXPECT_EQ(p.plot_view_name, "DETAIL");
  EXPECT_EQ(settings->common.extension_dictionary, std::optional<std::uint64_t>(0x77));
}

// Each small plot value at the edges of its range, and stored values that are
// negative as 16-bit numbers (large as unsigned ones). The custom DPI is kept.
TEST(ObjectDecoders, PlotSettingsSmallValuesAtTheirEdges) {
  // The values stand in the order paper units, rotation, plot type, shade mode, shade resolution.
  // The highest ones kept are 2, 3, 5, 3 and 5, and one step further gives the fallbacks 0, 0, 4,
  // 0 and 2. For the paper units the third row goes below the lowest value of 1 instead, and its 0
  // is also the fallback. -1 tests a comparison of the upper bound alone on a signed number.
  struct Case {
    const char* name;
    SmallPlotValues stored;
    SmallPlotValues kept;
  } cases[] = {
      {"highest values in range", {2, 3, 5, 3, 5}, {2, 3, 5, 3, 5}},
      {"lowest values in range", {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
      {"one past the range", {0, 4, 6, 4, 6}, {0, 0, 4, 0, 2}},
      {"negative", {-1, -1, -1, -1, -1}, {0, 0, 4, 0, 2}},
  };
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordBuilder b(DwgVersion::AC1018, 0x2A);
    write_plot_settings(b, c.stored);
    // The temporary name table lives until the end of this full expression. That is long enough,
    // because the pointer to it is used only while decode runs.
    const Decoded decoded = decode(reader, 122, b, TableNameMaps{});
    ASSERT_TRUE(decoded.taken);
    const PlotSettings* settings = decoded.object()->as<PlotSettings>();
    ASSERT_NE(settings, nullptr);
    const PlotSettingsData& p = settings->plot;
    EXPECT_EQ(p.paper_units, c.kept.paper_units);
    EXPECT_EQ(p.rotation, c.kept.rotation);
    EXPECT_EQ(p.plot_type, c.kept.plot_type);
    EXPECT_EQ(p.shade_plot_mode, c.kept.shade_mode);
    EXPECT_EQ(p.shade_plot_resolution, c.kept.shade_resolution);
    EXPECT_EQ(p.shade_plot_custom_dpi, 150);
    // Without a name for the plot view's handle the view name stays empty.
    EXPECT_EQ(p.plot_view_name, "");
  }
}

// The stored values of a multileader style that the decoder brings into range.
struct MLeaderStyleValues {
  // The cases fill this struct by position, so a field added or moved here changes the meaning of
  // all rows in the table below. It is used twice per case, once for what the record stores and
  // once for what the style must keep.
  std::int16_t content_type, mleader_order, leader_order, leader_line_type;
  std::int32_t line_weight;
  std::int16_t left, right, angle, alignment, connection, direction, top, bottom;
  std::uint64_t arrowhead;
};

void write_mleader_style(RecordBuilder& b, const MLeaderStyleValues& v) {
  // From version class 5 on, which AC1024 reaches and AC1018 does not, the record starts with one
  // more short and ends with three more: direction, top and bottom. Both conditions in this
  // function must stay the same, or the bits no longer match the layout the decoder expects for
  // that release.
  const bool ac1024 = b.version_class() >= 5;
  if (ac1024) b.main.write_bit_short(2);
  b.main.write_bit_short(v.content_type);
  b.main.write_bit_short(v.mleader_order);
  b.main.write_bit_short(v.leader_order);
  b.main.write_bit_long(3);
  b.main.write_bit_double(0.1);
  b.main.write_bit_double(0.2);
  b.main.write_bit_short(v.leader_line_type);
  b.main.write_cmc_color(CadColor::index(1));
  b.write_handle(0x14);
  b.main.write_bit_long(v.line_weight);
  b.main.write_bit(true);  // landing
  b.main.write_bit_double(0.09);
  b.main.write_bit(false);  // dogleg
  b.main.write_bit_double(0.36);
  b.write_text("Callouts");
  b.write_handle(v.arrowhead);
  b.main.write_bit_double(0.18);
  b.write_text("Note");
  b.write_handle(0x16);
  for (std::int16_t value : {v.left, v.right, v.angle, v.alignment}) b.main.write_bit_short(value);
  b.main.write_cmc_color(CadColor::index(2));
  b.main.write_bit_double(0.25);
  b.main.write_bit(true);  // text frame
  b.main.write_bit(false);
  b.main.write_bit_double(4.0);
  // A null handle still has to be written, because the decoder reads one at this place whatever
  // its value. It becomes an empty optional in the style, not a handle of 0.
  b.write_handle(0);  // no block content
  b.main.write_cmc_color(CadColor::index(3));
  for (double scale : {1.0, 2.0, 3.0}) b.main.write_bit_double(scale);
  b.main.write_bit(true);
  b.main.write_bit_double(0.5);
  b.main.write_bit(true);
  b.main.write_bit_short(v.connection);
  b.main.write_bit_double(1.5);  // scale factor
  b.main.write_bit(true);        // annotative
  b.main.write_bit(false);       // property changed
  b.main.write_bit_double(0.125);
  if (ac1024) {
    b.main.write_bit_short(v.direction);
    // Top comes before bottom in the record, but the style keeps them under the group codes 273
    // for top and 272 for bottom. The values of the first AC1024 case differ, 11 and 10, so
    // exchanged codes would show.
    b.main.write_bit_short(v.top);
    b.main.write_bit_short(v.bottom);
  }
}

TEST(ObjectDecoders, MultileaderStyleValuesAreBroughtIntoRange) {
  struct Case {
    DwgVersion version;
    MLeaderStyleValues stored;
    MLeaderStyleValues kept;  // line weight as its DXF value, top and bottom as their kept items
  };
  // In the first row content 7 gives 2, leader order 2 gives 0, leader type 5 gives 1, text angle
  // 3 gives 1 and alignment 3 gives 0. Attachments are kept up to 10, and 11 gives 1. The second
  // row does the same for draw order, connection and direction, each 2 to 0. The third row asks
  // for direction 1 and attachments 5 in an AC1018 record, which has no place for them, so the
  // style has 0.
  const Case cases[] = {
      {DwgVersion::AC1024,
       {7, 1, 2, 5, -2, 10, 11, 3, 3, 1, 1, 11, 10, 0x15},
       {2, 1, 0, 1, -2, 10, 1, 1, 0, 1, 1, 1, 10, 0x15}},
      {DwgVersion::AC1024,
       {3, 2, 1, 2, -1, 0, 4, 2, 2, 2, 2, 0, 9, 0},
       {3, 0, 1, 2, -1, 0, 4, 2, 2, 0, 0, 0, 9, 0}},
      {DwgVersion::AC1018,
       {0, 0, 0, 0, 35, 1, 1, 0, 1, 0, 1, 5, 5, 0x15},
       {0, 0, 0, 0, 35, 1, 1, 0, 1, 0, 0, 0, 0, 0x15}},
      {DwgVersion::AC1018,
       {1, 0, 0, 0, -3, 1, 1, 0, 1, 0, 0, 0, 0, 0},
       {1, 0, 0, 0, -3, 1, 1, 0, 1, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version) + " weight " + std::to_string(c.stored.line_weight));
    const DwgObjectReader reader = make_reader(c.version);
    RecordBuilder b(c.version, 0x2A);
    write_mleader_style(b, c.stored);
    const Decoded decoded = decode(reader, 123, b);
    ASSERT_TRUE(decoded.taken);
    EXPECT_FALSE(decoded.failed);
    const MLeaderStyle* style = decoded.object()->as<MLeaderStyle>();
    ASSERT_NE(style, nullptr);
    // This finds the first extra item with the code and widens its 16 or 32-bit value, so the
    // check does not depend on the width the decoder chose. -99 stands for "no such item": no case
    // expects that value, so a missing item fails the comparison.
    const auto item = [&](std::int32_t code) -> std::int64_t {
      for (const DataItem& i : style->extra.items) {
        if (i.code != code) continue;
        if (const auto* v = std::get_if<std::int16_t>(&i.value)) return *v;
        if (const auto* v = std::get_if<std::int32_t>(&i.value)) return *v;
      }
      return -99;
    };
    const MLeaderStyleValues& k = c.kept;
    EXPECT_EQ(style->content_type, k.content_type);
    EXPECT_EQ(style->draw_order, k.mleader_order);
    EXPECT_EQ(item(172), k.leader_order);
    EXPECT_EQ(style->leader_type, k.leader_line_type);
    EXPECT_EQ(style->leader_line_weight.to_dxf(), k.line_weight);
    EXPECT_EQ(style->text_left_attachment, k.left);
    EXPECT_EQ(style->text_right_attachment, k.right);
    EXPECT_EQ(style->text_angle_type, k.angle);
    EXPECT_EQ(style->text_alignment, k.alignment);
    EXPECT_EQ(style->block_connection, k.connection);
    EXPECT_EQ(style->text_attachment_direction, k.direction);
    EXPECT_EQ(item(273), k.top);
    EXPECT_EQ(item(272), k.bottom);
    // The arrowhead follows the rule for null handles: 0 in the second and fourth rows becomes an
    // empty optional, and 0x15 is kept as it is.
    EXPECT_EQ(style->arrow_head, k.arrowhead != 0 ? std::optional<std::uint64_t>(k.arrowhead) : std::nullopt);
    EXPECT_EQ(style->block_content, std::nullopt);
    EXPECT_EQ(style->leader_line_type, std::optional<std::uint64_t>(0x14));
    EXPECT_EQ(style->description, "Callouts");
    EXPECT_EQ(style->default_text, "Note");
    EXPECT_TRUE(style->landing_enabled);
    EXPECT_FALSE(style->dogleg_enabled);
    EXPECT_TRUE(style->frame_text);
    EXPECT_TRUE(style->annotative);
    EXPECT_EQ(style->break_gap, 0.125);
    // The values taken as read, each distinct.
    EXPECT_EQ(style->max_points, 3);
    EXPECT_EQ(style->first_segment_angle, 0.1);
    EXPECT_EQ(style->second_segment_angle, 0.2);
    EXPECT_EQ(style->leader_line_color, CadColor::index(1));
    EXPECT_EQ(style->landing_gap, 0.09);
    EXPECT_EQ(style->dogleg_length, 0.36);
    EXPECT_EQ(style->arrow_size, 0.18);
    EXPECT_EQ(style->text_style, std::optional<std::uint64_t>(0x16));
    EXPECT_EQ(style->text_color, CadColor::index(2));
    EXPECT_EQ(style->text_height, 0.25);
    EXPECT_EQ(style->align_space, 4.0);
    EXPECT_EQ(style->block_color, CadColor::index(3));
    EXPECT_EQ(style->block_scale_x, 1.0);
    EXPECT_EQ(style->block_scale_y, 2.0);
    EXPECT_EQ(style->block_scale_z, 3.0);
    EXPECT_EQ(style->block_rotation, 0.5);
    EXPECT_EQ(style->scale, 1.5);
  }
}

// The same plot values as in the PLOTSETTINGS test go in, but plot type 9 and rotation 4 are kept
// as stored. The bringing into range belongs to the PLOTSETTINGS record alone. The view name is
// still looked up by handle in both kinds.
TEST(ObjectDecoders, LayoutKeepsItsPlotValues) {
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018);
  TableNameMaps names;
  names.views[0x31] = "DETAIL";
  RecordBuilder b(DwgVersion::AC1018, 0x2A);
  write_plot_settings(b, 9);
  b.write_text("Layout1");
  b.main.write_bit_short(1);       // tab order
  b.main.write_bit_short(5);       // flags
  b.main.write_bd_point(6, 7, 8);  // UCS origin
  b.main.write_2rd(4, 5);
  b.main.write_2rd(420, 297);
  b.main.write_bd_point(1, 2, 3);  // insertion base
  b.main.write_bd_point(0.6, 0.8, 0);
  b.main.write_bd_point(-0.8, 0.6, 0);
  b.main.write_bit_double(2.5);
  b.main.write_bit_short(3);
  b.main.write_bd_point(-1, -2, 0);
  b.main.write_bd_point(100, 50, 0);
  // With a count of 0 no viewport handles may follow. Raising it means writing that many more
  // handles, or the references at the end no longer fit what the decoder looks for.
  b.main.write_bit_long(0);  // viewport count
  // These four references come after the plot view's handle, which write_plot_settings has already
  // written. If that one were missing, each reference would move up a place and 0x1E would be
  // taken for the plot view.
  b.write_handle(0x1E, 4);   // block record
  b.write_handle(0, 4);      // last active viewport
  b.write_handle(0, 5);      // base UCS
  b.write_handle(0, 5);      // named UCS
  const Decoded decoded = decode(reader, 82, b, names);
  ASSERT_TRUE(decoded.taken);
  EXPECT_FALSE(decoded.failed);
  const Layout* layout = decoded.object()->as<Layout>();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->name, "Layout1");
  EXPECT_EQ(layout->plot.plot_type, 9);
  EXPECT_EQ(layout->plot.rotation, 4);
  EXPECT_EQ(layout->plot.plot_view_name, "DETAIL");
  EXPECT_EQ(layout->block_record, 0x1Eu);
  EXPECT_EQ(layout->limits_max.x, 420.0);
  EXPECT_EQ(layout->extents_max.y, 50.0);
  EXPECT_EQ(layout->tab_order, 1);
  EXPECT_EQ(layout->flags, 5);
  EXPECT_EQ(layout->insertion_base, (Vector3{1, 2, 3}));
  EXPECT_EQ(layout->limits_min, (Point2Value{4, 5}));
  EXPECT_EQ(layout->limits_max, (Point2Value{420, 297}));
  EXPECT_EQ(layout->ucs_origin, (Vector3{6, 7, 8}));
  EXPECT_EQ(layout->ucs_x_axis, (Vector3{0.6, 0.8, 0}));
  EXPECT_EQ(layout->ucs_y_axis, (Vector3{-0.8, 0.6, 0}));
  EXPECT_EQ(layout->elevation, 2.5);
  EXPECT_EQ(layout->ucs_orthographic_type, 3);
  EXPECT_EQ(layout->extents_min, (Vector3{-1, -2, 0}));
  EXPECT_EQ(layout->extents_max, (Vector3{100, 50, 0}));
  EXPECT_EQ(layout->common.reactors, (std::vector<std::uint64_t>{0x0C}));
}

// A TABLECONTENT of one row of three cells whose first two are merged: the
// decoder applies the merged range to the cells and keeps the style handle.
TEST(ObjectDecoders, TableContentCellsFollowTheirMergedRanges) {
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018);
  RecordBuilder b(DwgVersion::AC1018, 0x2A);
  // The short after the first number tells whether format data follow. 0 ends the format here,
  // whereas write_cell_style writes 1 and then the whole set of values. The lambda is called once
  // for each column, cell and row and once for the table, at the places where the record must have
  // a format even if it is empty.
  const auto absent_format = [&] {
    b.main.write_bit_long(1);
    b.main.write_bit_short(0);
  };
  b.write_text("Table");
  b.write_text("");
  b.main.write_bit_long(3);  // three columns
  for (int column = 0; column < 3; ++column) {
    b.write_text("");
    b.main.write_bit_long(0);  // custom data
    b.main.write_bit_long(0);  // no custom items
    absent_format();
    b.main.write_bit_long(0);  // style id
    b.main.write_bit_double(20.0);
  }
  // The number of cells is stored again in the row and is not taken from the column count, so the
  // two have to be kept equal by hand when the table's size is changed.
  b.main.write_bit_long(1);  // one row
  b.main.write_bit_long(3);  // of three cells
  for (int cell = 0; cell < 3; ++cell) {
    b.main.write_bit_long(0);  // state flags
    b.write_text("");
    b.main.write_bit_long(0);  // custom data
    b.main.write_bit_long(0);  // no custom items
    b.main.write_bit_long(0);  // no linked data
    b.main.write_bit_long(0);  // no contents
    absent_format();
    b.main.write_bit_long(0);  // style id
    b.main.write_bit_long(0);  // no geometry
  }
  b.main.write_bit_long(0);  // row custom data
  b.main.write_bit_long(0);
  absent_format();
  b.main.write_bit_long(0);
  b.main.write_bit_double(8.0);
  b.main.write_bit_long(0);  // no object handles
  absent_format();
  // Merged ranges: row 0, columns 0 to 1; the same again; one below the last row.
  b.main.write_bit_long(3);
  // Each range is top row, left column, bottom row, right column. 0, 0, 0, 1 covers the first two
  // cells; its repetition must not be applied or listed twice; and 5, 0, 5, 1 names a row that a
  // table of one row does not have, so it is dropped without failing the record.
  for (std::int32_t v : {0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 5, 1}) b.main.write_bit_long(v);
  b.write_handle(0x99);
  const Decoded decoded = decode(reader, 105, b);
  ASSERT_TRUE(decoded.taken);
  EXPECT_FALSE(decoded.failed);
  const TableContent* table = decoded.object()->as<TableContent>();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->content.has_value());
  ASSERT_EQ(table->content->rows.size(), 1u);
  const std::vector<TableContentCell>& cells = table->content->rows[0].cells;
  ASSERT_EQ(cells.size(), 3u);
  // The first cell of a range carries the spans, two columns by one row, and is not marked merged
  // itself; the cell it covers is marked. The third cell lies outside the range and keeps a span
  // of 1.
  EXPECT_EQ(cells[0].column_span, 2);
  EXPECT_EQ(cells[0].row_span, 1);
  EXPECT_EQ(cells[0].merged, 0);
  EXPECT_EQ(cells[1].merged, 1);
  EXPECT_EQ(cells[2].merged, 0);
  EXPECT_EQ(cells[2].column_span, 1);
  EXPECT_EQ(table->content->merged_ranges, (std::vector<CellRange>{CellRange{0, 0, 0, 1}}));
  EXPECT_EQ(table->last_handle, std::optional<std::uint64_t>(0x99));
}

// Dispatch codes from 500 up are class numbers here, looked up in the reader's class list. What
// happens next depends on the class found: a typed object, an associative record, a raw class
// record, or nothing at all, in which case the caller keeps the bytes.
TEST(ObjectDecoders, ClassBasedRecords) {
  DwgClassMap classes;
  // The key of the map and the number inside the class must agree, so the lambda sets both from
  // one argument. The reader is made after all classes are added, because it gets a copy of the
  // map as it is at that moment.
  const auto add = [&](std::uint16_t number, const char* name, const char* cpp) {
    DxfClass c = DxfClass::make(name, cpp);
    c.class_number = number;
    classes[number] = c;
  };
  add(500, "IdBuffer", "AcDbIdBuffer");
  add(501, "ACDBASSOCNETWORK", "AcDbAssocNetwork");
  add(502, "MCDBCONTAINER2", "McDbContainer2");
  add(503, "SOMETHING_ELSE", "AcDbSomething");
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018, classes);

  RecordBuilder buffer(DwgVersion::AC1018, 0x2A);
  buffer.main.write_raw_char(0);
  buffer.main.write_bit_long(1);
  buffer.write_handle(0x99);
  const Decoded id_buffer = decode(reader, 500, buffer);
  ASSERT_TRUE(id_buffer.taken);
  const MiscObject* misc = id_buffer.object()->as<MiscObject>();
  ASSERT_NE(misc, nullptr);
  EXPECT_EQ(misc->kind, MiscObject::Kind::IdBuffer);
  EXPECT_EQ(misc->handles, (std::vector<std::uint64_t>{0x99}));
  EXPECT_EQ(misc->common.owner, 0x0Cu);

  // A record its class reader cannot finish keeps the reader's fault, so the
  // record fails (the chunk decoder takes back what was stored); so does an
  // associative record too short for its body.
  RecordBuilder short_buffer(DwgVersion::AC1018, 0x2A);
  short_buffer.main.write_raw_char(0);
  // The count promises a million handles, and the record holds none. The decoder has to come back
  // with a fault and must not read, or make room for, what the count says.
  short_buffer.main.write_bit_long(1000000);
  EXPECT_TRUE(decode(reader, 500, short_buffer).failed);
  EXPECT_TRUE(decode(reader, 501, RecordBuilder(DwgVersion::AC1018, 0x2A)).failed);

  // A class read only as a raw payload becomes a raw class record: its
  // remaining main-stream bits and the handle references after them, each
  // with its kind, up to the first null handle.
  RecordBuilder container(DwgVersion::AC1018, 0x2A);
  container.main.write_raw_char(0x5A);
  container.main.write_raw_char(0x81);
  container.write_handle(0x31, 2);
  container.write_handle(0x32, 5);
  // The null reference ends the list, so the 0x33 after it is not kept. Two bytes of data make 16
  // bits and references 0x31 and 0x32 remain, with kinds 1 and 4.
  container.write_handle(0, 3);
  container.write_handle(0x33, 4);
  const Decoded raw = decode(reader, 502, container);
  ASSERT_TRUE(raw.taken);
  EXPECT_FALSE(raw.failed);
  const CustomObject* custom = raw.object()->as<CustomObject>();
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->class_name, "MCDBCONTAINER2");
  EXPECT_EQ(custom->object_class_name, "McDbContainer2");
  EXPECT_EQ(custom->raw_data, (std::vector<std::uint8_t>{0x5A, 0x81}));
  EXPECT_EQ(custom->raw_data_bits, 16u);
  EXPECT_EQ(custom->references, (std::vector<std::uint64_t>{0x31, 0x32}));
  EXPECT_EQ(custom->reference_kinds, (std::vector<std::uint8_t>{1, 4}));
  // The same bytes are kept a second time as DWG data together with the release they came from.
  // The release matters because the bits of a record are laid out differently from one release to
  // another.
  EXPECT_EQ(custom->dwg_data, (std::vector<std::uint8_t>{0x5A, 0x81}));
  EXPECT_EQ(custom->dwg_version, static_cast<std::uint8_t>(DwgVersion::AC1018));
  EXPECT_EQ(custom->common.reactors, (std::vector<std::uint64_t>{0x0C}));
  EXPECT_EQ(custom->common.extension_dictionary, std::optional<std::uint64_t>(0x77));

  // An unknown name and a class number missing from the class list: left to
  // the caller to keep raw.
  for (std::int16_t number : {503, 504}) {
    RecordBuilder empty(DwgVersion::AC1018, 0x2A);
    const Decoded decoded = decode(reader, number, empty);
    EXPECT_FALSE(decoded.taken) << number;
    EXPECT_FALSE(decoded.failed) << number;
    EXPECT_TRUE(decoded.chunk.objects.empty()) << number;
  }
}

// Class names are matched fully upper-cased, as the catalog matches them: a
// long s (U+017F) upper-cases to S, so this class is the raw-payload tracker.
TEST(ObjectDecoders, ClassNamesAreMatchedFullyUpperCased) {
  DwgClassMap classes;
  // The bytes C5 BF are the UTF-8 form of the long s. The hexadecimal escape ends there because
  // the letter t is not a hexadecimal digit; before a letter from a to f the literal would have to
  // be split.
  DxfClass c = DxfClass::make("aec_refedit_\xC5\xBFtatus_tracker", "AecDbRefEditStatusTracker");
  c.class_number = 500;
  classes[500] = c;
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018, classes);
  RecordBuilder record(DwgVersion::AC1018, 0x2A);
  record.main.write_raw_char(0x5A);
  const Decoded decoded = decode(reader, 500, record);
  ASSERT_TRUE(decoded.taken);
  EXPECT_FALSE(decoded.failed);
  const CustomObject* custom = decoded.object()->as<CustomObject>();
  ASSERT_NE(custom, nullptr);
  // The object keeps the upper-cased name and not the spelling of the class list, so it can be
  // compared directly with the known names. Upper-casing that handled ASCII letters alone would
  // leave the long s in place and miss the class.
  EXPECT_EQ(custom->class_name, "AEC_REFEDIT_STATUS_TRACKER");
  EXPECT_EQ(custom->raw_data, (std::vector<std::uint8_t>{0x5A}));
}

// A record read under an alias class name becomes the extended object of the
// member it holds and is named after it; so does the model-space source of a
// view representation, the last kind.
TEST(ObjectDecoders, ExtendedObjectsTakeTheKindOfTheirMember) {
  DwgClassMap classes;
  const auto add = [&](std::uint16_t number, const char* name, const char* cpp) {
    DxfClass c = DxfClass::make(name, cpp);
    c.class_number = number;
    classes[number] = c;
  };
  add(510, "PointCloudDef", "AcDbPointCloudDef");
  // This is the alias case: the class is listed as IBL_BACKGROUND, but its record is read as a
  // render environment, and the object must then be called RAPIDRTRENDERENVIRONMENT. The other
  // three keep their class names, apart from the upper-casing.
  add(511, "IBL_BACKGROUND", "AcDbIBLBackground");
  add(512, "ACDBVIEWREPORIENTATIONDEF", "AcDbViewRepOrientationDef");
  add(513, "ACDBVIEWREPMODELSPACESOURCE", "AcDbViewRepModelSpaceSource");
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018, classes);

  RecordBuilder cloud(DwgVersion::AC1018, 0x2A);
  cloud.main.write_bit_long(1);
  cloud.write_text("scan.rcp");
  cloud.main.write_bit(true);
  for (int i = 0; i < 8; ++i) cloud.main.write_raw_char(i == 0 ? 9 : 0);
  cloud.main.write_bd_point(0, 0, 0);
  cloud.main.write_bd_point(1, 1, 1);
  RecordBuilder environment(DwgVersion::AC1018, 0x2A);
  environment.main.write_bit_long(2);
  environment.main.write_bit(true);
  environment.write_text("sky.hdr");
  environment.main.write_bit_double(0.5);
  environment.main.write_bit(false);
  environment.write_handle(0x44);
  // The body stays empty. This kind must be made without reading a single bit, or the record would
  // fail for being too short.
  RecordBuilder orientation(DwgVersion::AC1018, 0x2A);
  RecordBuilder source(DwgVersion::AC1018, 0x2A);
  source.main.write_bit(true);
  for (int i = 0; i < 6; ++i) source.main.write_bit_long(i);
  // The indexes divisible by 5 among 0 to 15 are 0, 5, 10 and 15, the diagonal of a four by four
  // matrix, so these sixteen numbers are the identity.
  for (int i = 0; i < 16; ++i) source.main.write_bit_double(i % 5 == 0 ? 1.0 : 0.0);
  source.main.write_bit_long(7);
  source.main.write_bit_long(8);
  source.main.write_handle_reference(0, 0x2A);
  source.main.write_bit_long(3);
  source.main.write_bit_short(1);
  source.main.write_bit_short(2);
  for (int i = 0; i < 8; ++i) source.main.write_raw_char(static_cast<std::uint8_t>(i));
  source.write_handle(0x51);
  source.write_handle(0x52);
  // These two numbers continue the main data even though handles were written just before them.
  // The mixed order follows the reading order of the record and does not change the bits.
  source.main.write_bit_long(4);
  source.main.write_bit_long(5);
  source.write_handle(0x53);

  struct Case {
    std::int16_t number;
    // The cases point to the builders above instead of copying them, so the builders must stay in
    // scope until the loop has finished.
    const RecordBuilder* record;
    std::uint8_t kind;
    const char* name;
  };
  const Case cases[] = {{510, &cloud, 25, "ACDBPOINTCLOUDDEF"},
                        {511, &environment, 14, "RAPIDRTRENDERENVIRONMENT"},
                        {512, &orientation, 45, "ACDBVIEWREPORIENTATIONDEF"},
                        {513, &source, 50, "ACDBVIEWREPMODELSPACESOURCE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded decoded = decode(reader, c.number, *c.record);
    ASSERT_TRUE(decoded.taken);
    EXPECT_FALSE(decoded.failed);
    const ExtendedObject* object = decoded.object()->as<ExtendedObject>();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->sub_kind, c.kind);
    EXPECT_EQ(object_type_name(*decoded.object()), std::vector<std::string>{c.name});
  }
}

// A render preset's values become its DXF groups in the DXF order: each of
// the four flags its own 290, the environment image file after them. The
// flags are set so that no two neighbours agree.
TEST(ObjectDecoders, RenderSettingsGiveTheirGroupsInDxfOrder) {
  DwgClassMap classes;
  DxfClass c = DxfClass::make("RENDERSETTINGS", "AcDbRenderSettings");
  c.class_number = 514;
  classes[514] = c;
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018, classes);
  RecordBuilder b(DwgVersion::AC1018, 0x2A);
  b.main.write_bit_long(2);
  b.write_text("Draft");
  // The four flags alternate, so a reader that drops one, doubles one or reverses them gives a
  // different list.
  for (const bool flag : {true, false, true, false}) b.main.write_bit(flag);
  b.write_text("sky.png");
  b.write_text("quick");
  b.main.write_bit_long(3);
  const Decoded decoded = decode(reader, 514, b);
  ASSERT_TRUE(decoded.taken);
  EXPECT_FALSE(decoded.failed);
  const ExtendedObject* object = decoded.object()->as<ExtendedObject>();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object_type_name(*decoded.object()), std::vector<std::string>{"RENDERSETTINGS"});
  // Fog on, fog background off, back faces on, environment image off; no
  // predefined bit before AC1027, so the last flag is false.
  const std::vector<DataItem> expected = {
      {90, std::int32_t{2}}, {1, std::string("Draft")},   {290, true},         {290, false},
      {290, true},           {290, false},               {1, std::string("sky.png")},
      {1, std::string("quick")}, {90, std::int32_t{3}},  {290, false}};
  // The whole lists are compared, and an item's value is equal only if its type is equal too. That
  // is why the expected integers are written as 32-bit numbers and the texts as std::string: a 90
  // kept as a 16-bit number would fail although it prints the same.
  EXPECT_EQ(object->data.items, expected);
}

// The column heights and column records of an MTEXT context record.
std::pair<std::size_t, std::size_t> columns_of(const ObjectContextData& data) {
  const auto* mtext = std::get_if<MTextContext>(&data.payload);
  // A payload of another kind and an MTEXT without columns both give zeros, so the second number
  // tells "no column record" apart from "a column record without heights".
  if (mtext == nullptr || !mtext->columns) return {0, 0};
  return {mtext->columns->heights.size(), 1};
}

void write_mtext_context(RecordBuilder& b, std::int32_t column_type, bool auto_height, std::int32_t count) {
  b.main.write_bit_short(4);
  b.main.write_bit(true);
  b.main.write_bit_long(5);
  b.main.write_bd_point(1, 2, 0);
  b.main.write_bd_point(1, 0, 0);
  for (double size : {2.5, 10.0, 3.0, 4.0}) b.main.write_bit_double(size);
  b.main.write_bit_long(column_type);
  // Column type 0 ends the record here, and not even the count follows. For other types the count,
  // width, gap and two flags are there whatever their values.
  if (column_type != 0) {
    b.main.write_bit_long(count);
    b.main.write_bit_double(6.0);
    b.main.write_bit_double(0.5);
    b.main.write_bit(auto_height);
    b.main.write_bit(false);
    // The heights are written for any positive count, also where the decoder must keep none. A
    // negative count writes none, since the loop does not start. The scale handle after them is
    // still found in each case because the handle references have their own place and do not move
    // with the main data.
    for (std::int32_t i = 0; i < count; ++i) b.main.write_bit_double(7.0 + i);
  }
  b.write_handle(0x33);
}

TEST(ObjectDecoders, ContextDataLayouts) {
  struct Case {
    std::int32_t column_type;
    bool auto_height;
    std::int32_t count;
    std::size_t heights;
  };
  // Heights are kept for column type 2 without automatic height and with a positive count: three
  // of them in the second row. Automatic height, type 1 and a count of -2 each give an empty list
  // but still a column record, and none of them makes the record fail.
  const Case cases[] = {
      {0, false, 0, 0}, {2, false, 3, 3}, {2, true, 3, 0}, {1, false, 3, 0}, {2, false, -2, 0}};
  for (const Case& c : cases) {
    RecordBuilder b(DwgVersion::AC1018, 0x2A);
    write_mtext_context(b, c.column_type, c.auto_height, c.count);
    MergedReader r = b.reader();
    const auto context =
        read_object_context_data(r, "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", 3, DwgVersion::AC1018);
    ASSERT_TRUE(context.has_value());
    EXPECT_FALSE(r.any_failed()) << c.column_type;
    EXPECT_EQ(context->sub_kind, 3);
    EXPECT_EQ(context->scale, 0x33u) << c.column_type << " " << c.count;
    EXPECT_EQ(context->version, 4);
    EXPECT_TRUE(context->default_flag);
    EXPECT_EQ(columns_of(*context).first, c.heights);
    EXPECT_EQ(columns_of(*context).second, c.column_type == 0 ? 0u : 1u);
  }

  RecordBuilder text(DwgVersion::AC1018, 0x2A);
  text.main.write_bit_short(4);
  text.main.write_bit(false);
  text.main.write_bit_short(1);
  text.main.write_bit_double(0.5);
  // These are plain doubles, not bit doubles, and come as x, y, x, y: the insertion 1, 2 and then
  // the alignment 3, 4. Writing them as bit doubles would shorten 1.0 and shift everything after
  // it.
  for (double v : {1.0, 2.0, 3.0, 4.0}) text.main.write_raw_double(v);
  text.write_handle(0x34);
  MergedReader r = text.reader();
  const auto context = read_object_context_data(r, "ACDB_TEXTOBJECTCONTEXTDATA_CLASS", 3, DwgVersion::AC1018);
  ASSERT_TRUE(context.has_value());
  EXPECT_EQ(context->sub_kind, 2);
  EXPECT_EQ(context->scale, 0x34u);
  ASSERT_TRUE(std::holds_alternative<TextContext>(context->payload));
  const TextContext& placed = std::get<TextContext>(context->payload);
  EXPECT_EQ(placed.horizontal_mode, 1);
  EXPECT_EQ(placed.rotation, 0.5);
  EXPECT_EQ(placed.insertion, (Point2Value{1.0, 2.0}));
  EXPECT_EQ(placed.alignment, (Point2Value{3.0, 4.0}));

  // The reader for a layout needs the exact class name. One more letter at the end gives nothing,
  // and so does the general context class, which has no layout here. Nothing is read in either
  // case, so the same empty record serves both calls.
  RecordBuilder other(DwgVersion::AC1018, 0x2A);
  MergedReader none = other.reader();
  EXPECT_FALSE(
      read_object_context_data(none, "ACDB_TEXTOBJECTCONTEXTDATA_CLASSX", 3, DwgVersion::AC1018).has_value());
  EXPECT_FALSE(
      read_object_context_data(none, "ACDB_OBJECTCONTEXTDATA_CLASS", 3, DwgVersion::AC1018).has_value());
}

// The six dimension context classes: each its stored kind, and one point or
// two before the scale handle and the second handle.
TEST(ObjectDecoders, DimensionContextPointsByClass) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    bool two_points;
  };
  const Case cases[] = {
      {"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", 0, false},  {"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS", 1, false},
      {"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS", 2, true},   {"ACDB_RADIMOBJECTCONTEXTDATA_CLASS", 3, false},
      {"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", 4, true}, {"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordBuilder b(DwgVersion::AC1018, 0x2A);
    b.main.write_bit_short(3);
    b.main.write_bit(true);
    b.main.write_raw_double(1.5);
    b.main.write_raw_double(2.5);
    b.main.write_bit(true);  // 294
    b.main.write_bit_double(0.75);
    b.main.write_bit(false);                                                    // 293
    // The numbers after the bits are the DXF groups they become. The five here alternate, and the
    // three after the byte do not mirror them, so a shift by one bit changes the expected array.
    for (const bool f : {true, false, true, false, true}) b.main.write_bit(f);  // 298, 291, 70, 292, 71
    b.main.write_raw_char(6);
    for (const bool f : {false, true, true}) b.main.write_bit(f);  // 295, 296, 297
    b.main.write_bd_point(4, 5, 6);
    // Whether a second point is stored depends on the class alone; nothing in the record says so.
    // A class put in the wrong group would read a point too few or too many, and the one-point
    // classes must leave the second point at zero.
    if (c.two_points) b.main.write_bd_point(7, 8, 9);
    b.write_handle(0x36);
    b.write_handle(0x37);
    MergedReader r = b.reader();
    const auto context = read_object_context_data(r, c.name, 3, DwgVersion::AC1018);
    ASSERT_TRUE(context.has_value());
    EXPECT_FALSE(r.any_failed());
    EXPECT_EQ(context->sub_kind, 4);
    EXPECT_EQ(context->dimension_kind, c.kind);
    EXPECT_EQ(context->version, 3);
    EXPECT_EQ(context->scale, 0x36u);
    ASSERT_TRUE(std::holds_alternative<DimensionContext>(context->payload));
    const DimensionContext& d = std::get<DimensionContext>(context->payload);
    EXPECT_EQ(d.text_position, (Point2Value{1.5, 2.5}));
    EXPECT_EQ(d.value_140, 0.75);
    // The array starts with 293 and then 294, while the record stores 294 first and 293 only after
    // the double. The other eight follow in record order. Here 294 is true and 293 false, which
    // gives false, true at the start.
    EXPECT_EQ(d.flags,
              (std::array<bool, 10>{false, true, true, false, true, false, true, false, true, true}));
    EXPECT_EQ(d.value_280, 6);
    EXPECT_EQ(d.first_point, (Vector3{4, 5, 6}));
    EXPECT_EQ(d.second_point, (c.two_points ? Vector3{7, 8, 9} : Vector3{}));
    EXPECT_EQ(d.block, 0x37u);
  }
}

// The block reference, tolerance and plain annotation-scale contexts: their
// fields in order, then the scale handle, which a null handle leaves 0.
TEST(ObjectDecoders, BlockReferenceToleranceAndScaleContexts) {
  {
    RecordBuilder b(DwgVersion::AC1018, 0x2A);
    b.main.write_bit_short(2);
    b.main.write_bit(false);
    b.main.write_bit_double(0.25);
    b.main.write_bd_point(1, 2, 3);
    b.main.write_bd_point(4, 5, 6);
    b.write_handle(0x40);
    // The 77 stands right behind the last value of the layout. When the test reads it back from
    // the same reader, one bit read too few or too many by the decoder gives another number, which
    // the checks on the fields alone might not show.
    b.main.write_bit_short(77);
    MergedReader r = b.reader();
    const auto context =
        read_object_context_data(r, "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS", 3, DwgVersion::AC1018);
    ASSERT_TRUE(context.has_value());
    EXPECT_EQ(r.read_bit_short(), 77) << "the layout is read exactly";
    EXPECT_FALSE(r.any_failed());
    EXPECT_EQ(context->sub_kind, 1);
    EXPECT_EQ(context->version, 2);
    EXPECT_FALSE(context->default_flag);
    EXPECT_EQ(context->scale, 0x40u);
    ASSERT_TRUE(std::holds_alternative<BlockRefContext>(context->payload));
    const BlockRefContext& block = std::get<BlockRefContext>(context->payload);
    EXPECT_EQ(block.rotation, 0.25);
    EXPECT_EQ(block.insertion, (Vector3{1, 2, 3}));
    EXPECT_EQ(block.scale_factors, (Vector3{4, 5, 6}));
  }
  {
    RecordBuilder b(DwgVersion::AC1018, 0x2A);
    b.main.write_bit_short(1);
    b.main.write_bit(true);
    b.main.write_bd_point(7, 8, 9);
    b.main.write_bd_point(0, 1, 0);
    // The null handle is written, so the record is complete; the context then has scale 0 and no
    // fault. The caller uses this 0 to leave the scale out of its side table.
    b.write_handle(0);
    b.main.write_bit_short(77);
    MergedReader r = b.reader();
    const auto context =
        read_object_context_data(r, "ACDB_FCFOBJECTCONTEXTDATA_CLASS", 3, DwgVersion::AC1018);
    ASSERT_TRUE(context.has_value());
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(context->sub_kind, 8);
    EXPECT_EQ(context->scale, 0u);
    ASSERT_TRUE(std::holds_alternative<ToleranceContext>(context->payload));
    EXPECT_EQ(std::get<ToleranceContext>(context->payload).insertion, (Vector3{7, 8, 9}));
    EXPECT_EQ(std::get<ToleranceContext>(context->payload).direction, (Vector3{0, 1, 0}));
  }
  {
    RecordBuilder b(DwgVersion::AC1018, 0x2A);
    b.main.write_bit_short(4);
    b.main.write_bit(true);
    b.write_handle(0x41);
    b.main.write_bit_short(77);
    MergedReader r = b.reader();
    const auto context =
        read_object_context_data(r, "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", 3, DwgVersion::AC1018);
    ASSERT_TRUE(context.has_value());
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(context->sub_kind, 0);
    EXPECT_EQ(context->version, 4);
    EXPECT_TRUE(context->default_flag);
    EXPECT_EQ(context->scale, 0x41u);
  }
}

// A LEADER context reads its counted points, then three points and a flag; a
// count the record's bits cannot hold reads no points.
TEST(ObjectDecoders, LeaderContextPointsAndTheirCount) {
  // The second count, 100000, is followed by no vertex list at all. The decoder has to compare the
  // count with the bits that are left before it reads, and must then take no vertices. In that
  // case the fields after the list are not checked, because their place is no longer certain.
  for (const std::int32_t stored : {2, 100000}) {
    SCOPED_TRACE(stored);
    RecordBuilder b(DwgVersion::AC1018, 0x2A);
    b.main.write_bit_short(1);
    b.main.write_bit(false);
    b.main.write_bit_long(stored);
    if (stored == 2) {
      b.main.write_bd_point(1, 1, 0);
      b.main.write_bd_point(2, 2, 0);
    }
    b.main.write_bd_point(3, 0, 0);
    b.main.write_bit(true);
    b.main.write_bd_point(4, 0, 0);
    b.main.write_bd_point(5, 0, 0);
    b.write_handle(0x38);
    MergedReader r = b.reader();
    const auto context =
        read_object_context_data(r, "ACDB_LEADEROBJECTCONTEXTDATA_CLASS", 3, DwgVersion::AC1018);
    ASSERT_TRUE(context.has_value());
    EXPECT_EQ(context->sub_kind, 7);
    ASSERT_TRUE(std::holds_alternative<LeaderContext>(context->payload));
    const LeaderContext& leader = std::get<LeaderContext>(context->payload);
    if (stored == 2) {
      EXPECT_FALSE(r.any_failed());
      EXPECT_EQ(leader.vertices, (std::vector<Vector3>{{1, 1, 0}, {2, 2, 0}}));
      EXPECT_EQ(leader.point_11, (Vector3{3, 0, 0}));
      EXPECT_TRUE(leader.flag_290);
      EXPECT_EQ(leader.point_12, (Vector3{4, 0, 0}));
      EXPECT_EQ(leader.point_13, (Vector3{5, 0, 0}));
      EXPECT_EQ(context->scale, 0x38u);
    } else {
      EXPECT_TRUE(leader.vertices.empty());
    }
  }
}

TEST(ObjectDecoders, MultileaderContextRecord) {
  RecordBuilder b(DwgVersion::AC1018, 0x2A);
  b.main.write_bit_short(2);
  b.main.write_bit(true);
  // In this record the scale is the first handle, as the leader content that follows may contain
  // handles of its own when it has roots, text or a block. This body has none of them.
  b.write_handle(0x35);
  // Two things have to say "no roots": the count and the seven flags after it. Seven flags follow
  // in this layout when the count is 0, so leaving them out would shift the content scale.
  b.main.write_bit_long(0);                             // no roots by count...
  for (int i = 0; i < 7; ++i) b.main.write_bit(false);  // ...nor by flags
  b.main.write_bit_double(2.0);
  b.main.write_bd_point(1, 2, 3);
  b.main.write_bit_double(0.25);
  b.main.write_bit_double(0.5);
  b.main.write_bit_double(0.75);
  // The four shorts begin with the left and right attachments, 3 and 4, which the checks below
  // tell apart by their values.
  for (std::int16_t v : {3, 4, 1, 1}) b.main.write_bit_short(v);
  b.main.write_bit(false);  // no text
  b.main.write_bit(false);  // no block
  b.main.write_bd_point(7, 8, 9);
  b.main.write_bd_point(1, 0, 0);
  b.main.write_bd_point(0, 1, 0);
  b.main.write_bit(true);
  MergedReader r = b.reader();
  const auto context =
      read_object_context_data(r, "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", 3, DwgVersion::AC1018);
  ASSERT_TRUE(context.has_value());
  EXPECT_FALSE(r.any_failed());
  EXPECT_EQ(context->sub_kind, 5);
  EXPECT_EQ(context->version, 2);
  EXPECT_EQ(context->scale, 0x35u);
  ASSERT_TRUE(std::holds_alternative<MLeaderContextRecord>(context->payload));
  const MLeaderContextRecord& record = std::get<MLeaderContextRecord>(context->payload);
  EXPECT_EQ(record.context.content_scale, 2.0);
  EXPECT_EQ(record.context.content_base_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(record.context.text_height, 0.25);
  EXPECT_EQ(record.context.landing_gap, 0.75);
  EXPECT_EQ(record.context.text_left_attachment, 3);
  EXPECT_EQ(record.context.text_right_attachment, 4);
  EXPECT_EQ(record.context.plane_origin, (Vector3{7, 8, 9}));
  EXPECT_TRUE(record.context.plane_normal_reversed);
  EXPECT_TRUE(record.context.roots.empty());
  // Releases before R2010 store no top and bottom attachments.
  EXPECT_EQ(record.top_attachment, 9);
  EXPECT_EQ(record.bottom_attachment, 9);
}

// An attribute with an embedded MTEXT has a second object inside its record, with its own common
// data, version, text box and scale. The cases change what surrounds it: the dictionary flag, and
// from AC1027 one bit more. The embedded scale 0x42 is the last handle, so it comes out right only
// if the decoder has counted all handles before it correctly.
TEST(ObjectDecoders, MTextAttributeContextWithAndWithoutItsMText) {
  struct Case {
    DwgVersion version;
    bool embedded;
    bool without_dictionary;
  };
  const Case cases[] = {{DwgVersion::AC1018, false, true},
                        {DwgVersion::AC1018, true, true},
                        {DwgVersion::AC1024, true, false},
                        {DwgVersion::AC1027, true, false}};
  for (const Case& c : cases) {
    RecordBuilder b(c.version, 0x2A);
    b.main.write_bit_short(4);
    b.main.write_bit(true);
    b.main.write_bit_short(2);
    b.main.write_bit_double(0.5);
    for (double v : {1.0, 2.0, 3.0, 4.0}) b.main.write_raw_double(v);
    b.main.write_bit(c.embedded);
    b.write_handle(0x33);
    if (c.embedded) {
      // The embedded object brings its own reactor count and "no dictionary" flag in the main
      // data, and the handles these announce follow at the end: owner, reactor, dictionary, scale.
      // The count of 1 here and the single reactor handle 0x41 below belong together.
      b.main.write_bit_long(1);  // one reactor
      b.main.write_bit(c.without_dictionary);
      if (c.version >= DwgVersion::AC1027) b.main.write_bit(false);
      b.main.write_bit_short(3);
      b.main.write_bit(false);
      b.main.write_bit_long(5);
      b.main.write_bd_point(1, 1, 0);
      b.main.write_bd_point(1, 0, 0);
      for (double size : {2.5, 10.0, 3.0, 4.0}) b.main.write_bit_double(size);
      b.main.write_bit_long(0);
      b.write_handle(0x40);  // owner
      b.write_handle(0x41);  // reactor
      // The dictionary handle exists only when the flag above is false. If the decoder ignored the
      // flag, it would take 0x43 for the scale in the AC1024 and AC1027 cases, or run past the
      // last handle in the AC1018 one.
      if (!c.without_dictionary) b.write_handle(0x43);
      b.write_handle(0x42);  // annotation scale of the embedded context
    }
    MergedReader r = b.reader();
    const auto context = read_object_context_data(r, "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS",
                                                  dwg_version_class(c.version), c.version);
    ASSERT_TRUE(context.has_value());
    EXPECT_FALSE(r.any_failed()) << static_cast<int>(c.version);
    EXPECT_EQ(context->sub_kind, 6);
    EXPECT_EQ(context->scale, 0x33u);
    ASSERT_TRUE(std::holds_alternative<MTextAttributeContext>(context->payload));
    const MTextAttributeContext& attribute = std::get<MTextAttributeContext>(context->payload);
    EXPECT_EQ(attribute.value_70, 2);
    EXPECT_EQ(attribute.rotation, 0.5);
    EXPECT_EQ(attribute.alignment, (Point2Value{3.0, 4.0}));
    EXPECT_EQ(attribute.embedded_flag, c.embedded);
    ASSERT_EQ(attribute.embedded.has_value(), c.embedded);
    // Without an embedded object the optional is empty, and the checks below would read through
    // it. The equality asserted just before makes this test of the case flag enough.
    if (!c.embedded) continue;
    EXPECT_EQ(attribute.embedded->version, 3);
    EXPECT_EQ(attribute.embedded->scale, 0x42u) << static_cast<int>(c.version);
    EXPECT_EQ(attribute.embedded->mtext.attachment, 5);
    EXPECT_EQ(attribute.embedded->mtext.sizes[1], 10.0);
    EXPECT_FALSE(attribute.embedded->mtext.columns.has_value());
  }
}

// Hatch-scale data: one pattern line with two dashes, base point, scale and
// two loops, the first a closed polyline path, the second without a path.
void write_hatch_scale_data(RecordBuilder& b) {
  // One pattern line: the first of the five doubles is its angle, then come its dash count and the
  // dashes, where the negative one is a gap. The counts are written by hand, so adding a dash or a
  // loop means changing the number in front as well.
  b.main.write_bit_short(1);
  for (double v : {0.25, 1.0, 2.0, 3.0, 4.0}) b.main.write_bit_double(v);
  b.main.write_bit_short(2);
  b.main.write_bit_double(0.5);
  b.main.write_bit_double(-0.25);
  for (double v : {5.0, 6.0, 0.0, 2.0}) b.main.write_bit_double(v);
  b.main.write_bit_long(2);
  b.main.write_bit_long(2);
  // A false bit here means that the path follows. The second loop writes true in the same place
  // and then ends, which the decoder reports as edges_omitted. The sense is the reverse of a "has
  // path" flag, so it is easy to turn round by mistake.
  b.main.write_bit(false);
  b.main.write_bit(false);  // no bulges
  b.main.write_bit(true);   // closed
  b.main.write_bit_long(3);
  // Without bulges a vertex is two plain doubles, so these six numbers make the three vertices
  // counted above. With bulges the vertices would need one number more each.
  for (double v : {0.0, 0.0, 1.0, 0.0, 1.0, 1.0}) b.main.write_raw_double(v);
  b.main.write_bit_long(1);
  b.main.write_bit(true);
}

TEST(ObjectDecoders, HatchScaleAndViewContexts) {
  for (const bool view : {false, true}) {
    RecordBuilder b(DwgVersion::AC1018, 0x2A);
    b.main.write_bit_short(1);
    b.main.write_bit(false);
    // The scale context has the scale handle as its single reference. The view context has two,
    // the scale 0x37 and then the view 0x38, together with a point, an angle and a flag after the
    // hatch data. Both share the data in between, so one writer serves both.
    if (!view) b.write_handle(0x36);
    write_hatch_scale_data(b);
    if (view) {
      b.main.write_bd_point(7, 8, 0);
      b.main.write_bit_double(0.5);
      b.main.write_bit(true);
      b.write_handle(0x37);
      b.write_handle(0x38);
    }
    MergedReader r = b.reader();
    const auto context = read_object_context_data(
        r, view ? "ACDB_HATCHVIEWCONTEXTDATA_CLASS" : "ACDB_HATCHSCALECONTEXTDATA_CLASS", 3,
        DwgVersion::AC1018);
    ASSERT_TRUE(context.has_value());
    EXPECT_FALSE(r.any_failed()) << view;
    EXPECT_EQ(context->sub_kind, view ? 10 : 9);
    EXPECT_EQ(context->scale, view ? 0x37u : 0x36u);
    ASSERT_TRUE(std::holds_alternative<HatchContextData>(context->payload));
    const HatchContextData& hatch = std::get<HatchContextData>(context->payload);
    ASSERT_EQ(hatch.pattern_lines.size(), 1u);
    EXPECT_EQ(hatch.pattern_lines[0].angle, 0.25);
    EXPECT_EQ(hatch.pattern_lines[0].dashes, (std::vector<double>{0.5, -0.25}));
    EXPECT_EQ(hatch.base_point, (Vector3{5, 6, 0}));
    EXPECT_EQ(hatch.scale_factor, 2.0);
    ASSERT_EQ(hatch.loops.size(), 2u);
    EXPECT_EQ(hatch.loops[0].flags, 2);
    ASSERT_TRUE(hatch.loops[0].edges.has_value());
    ASSERT_EQ(hatch.loops[0].edges->size(), 1u);
    const auto* polyline = std::get_if<PolylineEdge>(&hatch.loops[0].edges->front());
    ASSERT_NE(polyline, nullptr);
    EXPECT_EQ(polyline->vertices.size(), 3u);
    EXPECT_TRUE(polyline->closed);
    EXPECT_TRUE(hatch.loops[1].edges_omitted);
    EXPECT_FALSE(hatch.loops[1].edges.has_value());
    EXPECT_EQ(hatch.view, view ? 0x38u : 0u);
    EXPECT_EQ(hatch.view_point, view ? (Vector3{7, 8, 0}) : Vector3{});
    EXPECT_EQ(hatch.view_flag, view);
  }
}

TEST(ObjectDecoders, RecordsFillTheDocumentSideTables) {
  DwgClassMap classes;
  // All the classes get the same C++ class name, so the decoder can tell them apart by the DXF
  // name alone.
  const auto add = [&](std::uint16_t number, const char* name) {
    DxfClass c = DxfClass::make(name, "AcDbSomething");
    c.class_number = number;
    classes[number] = c;
  };
  add(510, "ACDBVIEWREP");
  add(511, "ACDBVIEWREPSECTIONDEFINITION");
  add(512, "ACDB_TEXTOBJECTCONTEXTDATA_CLASS");
  add(513, "ACDB_SOMEOBJECTCONTEXTDATA_CLASS");
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018, classes);

  RecordBuilder representation(DwgVersion::AC1018, 0x2A);
  representation.main.write_bit_short(1);
  representation.write_handle(0x60);
  const Decoded block = decode(reader, 133, representation);
  ASSERT_TRUE(block.taken);
  // The pair is the record's own handle and the block it represents. It is filed in addition to
  // the object, which the chunk has as well.
  EXPECT_EQ(block.chunk.representation_blocks,
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0x2A, 0x60}}));

  // View representations keep their 22 handles without the trailing nulls.
  for (const bool all_null : {false, true}) {
    RecordBuilder view(DwgVersion::AC1018, 0x2A);
    // Handles 0 and 2 get 0x70 and 0x72, and the other twenty are null. The null between them
    // stays, because the position of a handle has a meaning, while the nineteen at the end are cut
    // off. With all of them null the list is empty, but the record still has its entry.
    for (int i = 0; i < 22; ++i) view.write_handle(!all_null && (i == 0 || i == 2) ? 0x70 + i : 0);
    const Decoded decoded = decode(reader, 510, view);
    // The record is not taken although its handles were filed: the side table gets its list, and
    // the caller still keeps the record's bytes raw.
    EXPECT_FALSE(decoded.taken);
    ASSERT_EQ(decoded.chunk.view_rep_handle_lists.size(), 1u);
    EXPECT_EQ(decoded.chunk.view_rep_handle_lists[0].second,
              all_null ? std::vector<std::uint64_t>{} : (std::vector<std::uint64_t>{0x70, 0, 0x72}));
  }
  // A view representation too short for its handles leaves the fault in the
  // record, which fails.
  RecordBuilder short_view(DwgVersion::AC1018, 0x2A);
  const Decoded short_decoded = decode(reader, 510, short_view);
  EXPECT_FALSE(short_decoded.taken);
  EXPECT_TRUE(short_decoded.failed);

  RecordBuilder section(DwgVersion::AC1018, 0x2A);
  // The body has no bits at all. The owner in the side table comes from the common data, so this
  // record neither fails nor needs reading.
  const Decoded owner = decode(reader, 511, section);
  EXPECT_EQ(owner.chunk.section_definition_owners, std::vector<std::uint64_t>{0x0C});
  // One without an owner adds nothing.
  EXPECT_TRUE(decode(reader, 511, section, {}, 0, 0).chunk.section_definition_owners.empty());

  // Many section definitions list each owner once, in first-seen order, with
  // a look-up per record.
  {
    constexpr std::uint64_t kCount = 100'000;
    const std::unordered_set<std::int16_t> entity_classes;
    const TableNameMaps names;
    DecodeContext context;
    context.reader = &reader;
    context.names = &names;
    context.entity_class_numbers = &entity_classes;
    DecodeWorkItem item;
    item.handle = 0x2A;
    item.dispatch_code = 511;
    item.stored_type = 511;
    // One chunk collects all the records here, whereas decode would start a new one for each call.
    // The rule that an owner is listed once works within a chunk, so the loop must call
    // decode_object_record directly.
    DecodedChunk chunk;
    std::vector<std::uint64_t> expected;
    const auto started = std::chrono::steady_clock::now();
    for (int pass = 0; pass < 2; ++pass) {
      for (std::uint64_t i = 0; i < (pass == 0 ? kCount : kCount / 5); ++i) {
        ObjectCommonData data;
        // The second pass names owners again, backwards, and some none.
        data.owner = pass == 0 ? 0x100000 + i : (i % 7 == 0 ? 0 : 0x100000 + kCount - 1 - i);
        if (pass == 0) expected.push_back(data.owner);
        // The reader moves forward as it is read, so each record gets a new one from the same
        // empty builder.
        MergedReader record = section.reader();
        decode_object_record(context, item, data, record, chunk);
      }
    }
    // Each record costs some tens of microseconds under the sanitizers; a
    // scan of the list per record adds billions of comparisons.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_TRUE(chunk.section_definition_owners == expected);
  }

  // A context record read here and one of a class without a layout both file
  // their annotation scale.
  RecordBuilder text(DwgVersion::AC1018, 0x2A);
  text.main.write_bit_short(4);
  text.main.write_bit(false);
  text.main.write_bit_short(1);
  text.main.write_bit_double(0.5);
  for (double v : {1.0, 2.0, 3.0, 4.0}) text.main.write_raw_double(v);
  text.write_handle(0x34);
  const Decoded read_context = decode(reader, 512, text);
  ASSERT_TRUE(read_context.taken);
  EXPECT_EQ(read_context.chunk.context_data_scales,
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0x2A, 0x34}}));
  RecordBuilder other(DwgVersion::AC1018, 0x2A);
  other.write_handle(0x35);
  // This class counts as context data by its name but has no layout of its own. The record's first
  // handle is taken as its scale, 0x35, and filed, while the record itself is left to the caller.
  const Decoded kept_raw = decode(reader, 513, other);
  EXPECT_FALSE(kept_raw.taken);
  EXPECT_EQ(kept_raw.chunk.context_data_scales,
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0x2A, 0x35}}));
  RecordBuilder null_scale(DwgVersion::AC1018, 0x2A);
  null_scale.write_handle(0);
  // The null scale is held back from the table on both paths, for a class without a layout here
  // and for a decoded TEXT context below. A pair with 0 would point the record to an object that
  // cannot exist.
  EXPECT_TRUE(decode(reader, 513, null_scale).chunk.context_data_scales.empty());
  // A context read here with a null scale is taken but files no scale.
  RecordBuilder null_text(DwgVersion::AC1018, 0x2A);
  null_text.main.write_bit_short(4);
  null_text.main.write_bit(false);
  null_text.main.write_bit_short(1);
  null_text.main.write_bit_double(0.5);
  for (double v : {1.0, 2.0, 3.0, 4.0}) null_text.main.write_raw_double(v);
  null_text.write_handle(0);
  const Decoded unscaled = decode(reader, 512, null_text);
  EXPECT_TRUE(unscaled.taken);
  EXPECT_TRUE(unscaled.chunk.context_data_scales.empty());
}

TEST(ObjectDecoders, DimensionContextKeepsItsFlagsInWrittenOrder) {
  RecordBuilder b(DwgVersion::AC1018, 0x2A);
  b.main.write_bit_short(3);
  b.main.write_bit(false);
  b.main.write_raw_double(4.0);
  b.main.write_raw_double(5.0);
  b.main.write_bit(true);  // 294
  b.main.write_bit_double(1.25);
  // 293, 298, 291, 70, 292, 71
  for (bool flag : {false, true, false, true, false, true}) b.main.write_bit(flag);
  b.main.write_raw_char(9);
  for (bool flag : {true, false, true}) b.main.write_bit(flag);  // 295 to 297
  b.main.write_bd_point(1, 2, 3);
  b.main.write_bd_point(4, 5, 6);
  b.write_handle(0x35);
  b.write_handle(0x36);
  MergedReader r = b.reader();
  const auto context =
      read_object_context_data(r, "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", 3, DwgVersion::AC1018);
  ASSERT_TRUE(context.has_value());
  EXPECT_FALSE(r.any_failed());
  EXPECT_EQ(context->dimension_kind, 4);
  EXPECT_EQ(context->scale, 0x35u);
  ASSERT_TRUE(std::holds_alternative<DimensionContext>(context->payload));
  const DimensionContext& d = std::get<DimensionContext>(context->payload);
  EXPECT_EQ(d.block, 0x36u);
  EXPECT_EQ(d.text_position, (Point2Value{4.0, 5.0}));
  EXPECT_EQ(d.value_140, 1.25);
  EXPECT_EQ(d.value_280, 9);
  // In the order 293, 294, 298, 291, 70, 292, 71, 295, 296, 297: the two first bits of the record
  // change places, so the true 294 stands second. The last three are true, false, true here and
  // false, true, true in the test of all six classes, so a fixed pattern could not pass both.
  const std::array<bool, 10> flags = {false, true, true, false, true, false, true, true, false, true};
  EXPECT_EQ(d.flags, flags);
  EXPECT_EQ(d.first_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(d.second_point, (Vector3{4, 5, 6}));
}

// A cell style of the richer layout with no data but its borders: `borders`
// single-edge borders.
void write_cell_style(RecordBuilder& b, std::int32_t borders, const char* name) {
  b.main.write_bit_long(1);
  // The 1 says that format data follow, up to the borders; the empty formats of the TABLECONTENT
  // test write 0 here and stop.
  b.main.write_bit_short(1);
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  // The colours are written in the same form whatever the builder's release. The material test
  // uses write_color_by_version instead, which follows the release, so the two calls must not be
  // exchanged.
  b.main.write_cmc_color(CadColor::by_layer());
  b.main.write_bit_long(0);
  for (int i = 0; i < 4; ++i) b.main.write_bit_long(i == 2 ? 512 : 0);
  b.write_text("");
  b.main.write_bit_double(0.0);
  b.main.write_bit_double(1.0);
  b.main.write_bit_long(5);
  b.main.write_cmc_color(CadColor::index(3));
  b.write_handle(0x11);
  b.main.write_bit_double(2.5);
  b.main.write_bit_short(0);
  b.main.write_bit_long(borders);
  for (std::int32_t i = 0; i < borders; ++i) {
    // The edge is one bit of a mask: borders 0 to 5 give 1, 2, 4, 8, 16 and 32. From border 6 on
    // the bits repeat, which the tests use to write more borders than a cell has edges.
    b.main.write_bit_long(1 << (i % 6));
    b.main.write_bit_long(0);
    b.main.write_bit_long(1);
    b.main.write_cmc_color(CadColor::by_block());
    b.main.write_bit_long(-2);
    b.write_handle(0);
    b.main.write_bit_long(0);
    b.main.write_bit_double(1.125);
  }
  // The id 1, the class 2 and then the name end a style. They are the same numbers for each style
  // written here, so a test that tells styles apart has to do so by name or by the entry number
  // written in front.
  b.main.write_bit_long(1);
  b.main.write_bit_long(2);
  b.write_text(name);
}

// Cell style maps keep their colours in the AC1018 form in every release.
TEST(ObjectDecoders, CellStyleMapColoursInEveryRelease) {
  DwgClassMap classes;
  DxfClass map_class = DxfClass::make("CELLSTYLEMAP", "AcDbCellStyleMap");
  map_class.class_number = 500;
  classes[500] = map_class;
  for (const DwgVersion version :
       {DwgVersion::AC1012, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024}) {
    SCOPED_TRACE(testing::version_name(version));
    const DwgObjectReader reader = make_reader(version, classes);
    RecordBuilder b(version, 0x2A);
    b.main.write_bit_long(2);
    write_cell_style(b, 6, "_TITLE");
    write_cell_style(b, 6, "_DATA");
    const Decoded decoded = decode(reader, 500, b);
    ASSERT_TRUE(decoded.taken);
    EXPECT_FALSE(decoded.failed);
    const MiscObject* map = decoded.object()->as<MiscObject>();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->cell_styles.size(), 2u);
    // The checks look at the second style. Its values stand after all the colours and six borders
    // of the first, so one colour read in a wrong form would have moved them.
    EXPECT_EQ(map->cell_styles[1].text_height, 2.5);
    EXPECT_EQ(map->cell_styles[1].text_color, CadColor::index(3));
    EXPECT_EQ(map->cell_styles[1].text_style, 0x11u);
    // Six borders are exactly the limit, so nothing may be reported; eight give a report in
    // CappedListsAreReported.
    EXPECT_TRUE(decoded.chunk.diagnostics.empty());
  }
}

// The cell styles of a cell style map and the named cell styles of a table
// style keep their names, ids and classes.
TEST(ObjectDecoders, CellStylesKeepTheirNamesAndIds) {
  DwgClassMap classes;
  DxfClass map_class = DxfClass::make("CELLSTYLEMAP", "AcDbCellStyleMap");
  map_class.class_number = 500;
  classes[500] = map_class;
  const DwgObjectReader reader = make_reader(DwgVersion::AC1027, classes);
  const std::vector<std::string> names = {"_TITLE", "_HEADER", "_DATA", "Notes"};

  RecordBuilder map(DwgVersion::AC1027, 0x2A);
  map.main.write_bit_long(static_cast<std::int32_t>(names.size()));
  for (const std::string& name : names) write_cell_style(map, 0, name.c_str());
  RecordBuilder style(DwgVersion::AC1027, 0x2A);
  style.main.write_raw_char(0);
  style.write_text("Table");
  style.main.write_bit_long(0);
  style.main.write_bit_long(0);
  style.write_handle(0);
  // The table's own cell style comes before the count of the named ones and has no number in
  // front. It must not turn up in named_cell_styles, which the size check below would show.
  write_cell_style(style, 0, "");
  style.main.write_bit_long(static_cast<std::int32_t>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The entry number, 1 to 4 here, belongs to the table style's list. The style that follows has
    // its own id, which is 1 each time, so the check for id 1 also shows that the two numbers are
    // not mixed up.
    style.main.write_bit_long(static_cast<std::int32_t>(i + 1));
    write_cell_style(style, 2, names[i].c_str());
  }

  const Decoded decoded_map = decode(reader, 500, map);
  const Decoded decoded_style = decode(reader, 106, style);
  ASSERT_TRUE(decoded_map.taken);
  ASSERT_TRUE(decoded_style.taken);
  EXPECT_FALSE(decoded_map.failed);
  EXPECT_FALSE(decoded_style.failed);
  const MiscObject* cell_style_map = decoded_map.object()->as<MiscObject>();
  const CadTableStyle* table_style = decoded_style.object()->as<CadTableStyle>();
  ASSERT_NE(cell_style_map, nullptr);
  ASSERT_NE(table_style, nullptr);
  for (const std::vector<CellStyle>* list : {&cell_style_map->cell_styles, &table_style->named_cell_styles}) {
    ASSERT_EQ(list->size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ((*list)[i].name, names[i]);
      EXPECT_EQ((*list)[i].id, 1);
      EXPECT_EQ((*list)[i].class_id, 2);
    }
  }
  // The three row styles carry no name of their own.
  for (const CellStyle& row : table_style->cell_styles) EXPECT_EQ(row.name, "");
}

// An AC1024-form table style keeps what it stores around its cell styles
// (leading byte, the whole flags word, second word, style handle, the table's
// own cell style, the entry numbers) through decoding and a DWG write.
// A table style of the releases before AC1021 keeps its three row styles'
// text and fill colours and fill switches through a write and a read.
TEST(ObjectDecoders, TableStyleRowColoursComeBackInTheRowForm) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(testing::version_name(version));
    CadDocument document = new_document();
    CadTableStyle style = CadTableStyle::make("Rows");
    const std::array<CadColor, 3> fills = {CadColor::index(1), CadColor::index(5), CadColor::rgb(10, 20, 30)};
    const std::array<CadColor, 3> texts = {CadColor::index(2), CadColor::index(6), CadColor::index(7)};
    // The middle row has its fill switched off but still has a fill colour, index 5. The colour
    // must come back all the same, so neither the writer nor the reader may drop it because of the
    // switch.
    const std::array<bool, 3> fill_on = {true, false, true};
    for (std::size_t i = 0; i < 3; ++i) {
      style.cell_styles[i].fill_color = fills[i];
      style.cell_styles[i].text_color = texts[i];
      style.cell_styles[i].fill_on = fill_on[i];
    }
    const std::uint64_t handle = document.take_handle();
    CadObject object(style);
    object.set_handle(handle);
    // The handle and the owner have to be set before the object is moved into the document, since
    // the variable must not be used after the move. The handle itself was copied out earlier and
    // finds the object again after the round trip.
    object.set_owner(document.header.named_objects_dictionary_handle);
    document.objects.insert(handle, std::move(object));
    const ReadBack back = write_and_read_back(document, version);
    const CadTableStyle* read = back.document.objects.find_as<CadTableStyle>(handle);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->cell_styles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(read->cell_styles[i].fill_color, fills[i]);
      EXPECT_EQ(read->cell_styles[i].text_color, texts[i]);
      EXPECT_EQ(read->cell_styles[i].fill_on, fill_on[i]);
    }
  }
}

TEST(ObjectDecoders, TableStyleKeepsItsStoredValuesThroughAWrite) {
  const DwgObjectReader reader = make_reader(DwgVersion::AC1027);
  RecordBuilder b(DwgVersion::AC1027, 0x2A);
  b.main.write_raw_char(3);
  b.write_text("Kept");
  // The word has bits in both halves. The low half gives flags 1, which also suppresses the title;
  // the 5 in the high half is in raw_flags alone and would be lost if the writer made the word
  // anew from the flags.
  b.main.write_bit_long(0x00050001);
  b.main.write_bit_long(9);
  b.write_handle(0x44);
  write_cell_style(b, 2, "Own");
  // The numbers have gaps and do not start at 1, so a writer that simply counted the entries would
  // give 1, 2, 3 and fail.
  const std::vector<std::pair<std::int32_t, std::string>> entries = {
      {7, "_TITLE"}, {12, "_DATA"}, {40, "Notes"}};
  b.main.write_bit_long(static_cast<std::int32_t>(entries.size()));
  for (const auto& [number, name] : entries) {
    b.main.write_bit_long(number);
    write_cell_style(b, 1, name.c_str());
  }
  const Decoded decoded = decode(reader, 106, b);
  ASSERT_TRUE(decoded.taken);
  EXPECT_FALSE(decoded.failed);
  ASSERT_NE(decoded.object(), nullptr);
  const CadTableStyle* read = decoded.object()->as<CadTableStyle>();
  ASSERT_NE(read, nullptr);

  CadDocument document = new_document();
  // The object is copied, not moved, out of the chunk, because the pointer read above still points
  // there and is checked again at the end.
  CadObject object = *decoded.object();
  const std::uint64_t handle = document.take_handle();
  object.set_handle(handle);
  object.set_owner(document.header.named_objects_dictionary_handle);
  document.objects.insert(handle, std::move(object));
  const ReadBack back = write_and_read_back(document, DwgVersion::AC1032);
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  const CadTableStyle* written = back.document.objects.find_as<CadTableStyle>(handle);
  ASSERT_NE(written, nullptr);

  // The same checks run on the style as decoded from AC1027 bits and on the one that went through
  // an AC1032 write and read. The trace says which of the two failed.
  for (const CadTableStyle* style : {read, written}) {
    SCOPED_TRACE(style == read ? "decoded" : "written and read back");
    EXPECT_EQ(style->name, "Kept");
    EXPECT_EQ(style->leading_byte, std::optional<std::uint8_t>(3));
    EXPECT_EQ(style->raw_flags, std::optional<std::int32_t>(0x00050001));
    EXPECT_EQ(style->flags, 1);
    EXPECT_TRUE(style->suppress_title);
    EXPECT_EQ(style->second_word, 9);
    EXPECT_EQ(style->style_handle, 0x44u);
    ASSERT_TRUE(style->table_cell_style.has_value());
    EXPECT_EQ(style->table_cell_style->name, "Own");
    EXPECT_EQ(style->table_cell_style->id, 1);
    EXPECT_EQ(style->table_cell_style->class_id, 2);
    EXPECT_DOUBLE_EQ(style->table_cell_style->text_height, 2.5);
    ASSERT_TRUE(style->table_cell_style->map_data.has_value());
    EXPECT_EQ(style->table_cell_style->map_data->grid_formats.size(), 2u);
    EXPECT_EQ(style->cell_style_entry_numbers, (std::vector<std::int32_t>{7, 12, 40}));
    ASSERT_EQ(style->named_cell_styles.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
      EXPECT_EQ(style->named_cell_styles[i].name, entries[i].second);
  }
}

// Lists stored past the codec's limits are read through and named in the
// read diagnostics, once per record.
TEST(ObjectDecoders, CappedListsAreReported) {
  DwgClassMap classes;
  DxfClass map_class = DxfClass::make("CELLSTYLEMAP", "AcDbCellStyleMap");
  map_class.class_number = 500;
  classes[500] = map_class;
  const DwgObjectReader reader = make_reader(DwgVersion::AC1024, classes);

  RecordBuilder map(DwgVersion::AC1024, 0x2A);
  map.main.write_bit_long(1);
  // Eight borders are two more than the limit of 6. The extra ones still have to be read, because
  // the id, class and name of the style stand after them.
  write_cell_style(map, 8, "_DATA");
  map.main.write_bit_short(77);
  const Decoded capped_map = decode(reader, 500, map);
  ASSERT_TRUE(capped_map.taken);
  ASSERT_EQ(capped_map.chunk.diagnostics.size(), 1u);
  EXPECT_EQ(std::string(capped_map.chunk.diagnostics[0].code), "capped-list");
  EXPECT_EQ(capped_map.chunk.diagnostics[0].message,
            "DWG object 0x2A: 2 cell borders past the limit of 6 read and left out");

  RecordBuilder style(DwgVersion::AC1024, 0x2A);
  style.main.write_raw_char(0);
  style.write_text("Table");
  style.main.write_bit_long(0);
  style.main.write_bit_long(0);
  style.write_handle(0);
  write_cell_style(style, 6, "");
  // 66 styles are two past the limit of 64. The single style with seven borders is the fourth,
  // well inside the kept ones, so its extra border makes a second report. The table's own style
  // has six borders, which is allowed and reported nowhere.
  style.main.write_bit_long(66);
  for (std::int32_t i = 0; i < 66; ++i) {
    style.main.write_bit_long(i);
    write_cell_style(style, i == 3 ? 7 : 0, i == 3 ? "_TITLE" : "_DATA");
  }
  style.main.write_bit_short(77);
  const Decoded capped_style = decode(reader, 106, style);
  ASSERT_TRUE(capped_style.taken);
  EXPECT_FALSE(capped_style.failed);
  // One report for each kind of list, not for each style or border: the cell styles first, then
  // the borders, each with its total for the record.
  ASSERT_EQ(capped_style.chunk.diagnostics.size(), 2u);
  EXPECT_EQ(capped_style.chunk.diagnostics[0].message,
            "DWG object 0x2A: 2 cell styles past the limit of 64 read and left out");
  EXPECT_EQ(capped_style.chunk.diagnostics[1].message,
            "DWG object 0x2A: 1 cell borders past the limit of 6 read and left out");
}

// A line-style component of a type no reader decodes stays raw, and the
// diagnostics name the type.
TEST(ObjectDecoders, UndecodedLineStyleComponentIsNamed) {
  DwgClassMap classes;
  DxfClass point = DxfClass::make("LSPOINTCOMPONENT", "AcDbLSPointComponent");
  point.class_number = 500;
  classes[500] = point;
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018, classes);
  RecordBuilder b(DwgVersion::AC1018, 0x2A);
  b.write_text("BATTING");
  b.main.write_bit_long(9);
  b.main.write_bit_long(5);
  for (std::uint8_t i = 0; i < 16; ++i) b.main.write_raw_char(i);
  const Decoded decoded = decode(reader, 500, b);
  // Not taken means that the caller keeps the bytes; the diagnostic is the one trace the chunk has
  // of the record. The type that is named, 5, is the second number after the name.
  EXPECT_FALSE(decoded.taken);
  EXPECT_TRUE(decoded.chunk.objects.empty());
  ASSERT_EQ(decoded.chunk.diagnostics.size(), 1u);
  EXPECT_EQ(std::string(decoded.chunk.diagnostics[0].code), "undecoded-component");
  EXPECT_EQ(decoded.chunk.diagnostics[0].message,
            "DWG object 0x2A: line-style component of type 5 left undecoded");
}

// A line-style definition files its name and component handle; a component
// files its name, handle list, flag byte and value (a pattern component, which
// refers to nothing, an empty list). Each stays a line-style object.
TEST(ObjectDecoders, LineStyleRecordsFillTheirSideTables) {
  DwgClassMap classes;
  const auto add = [&](std::uint16_t number, const char* name) {
    DxfClass c = DxfClass::make(name, "AcDbLSSomething");
    c.class_number = number;
    classes[number] = c;
  };
  add(500, "LSDEFINITION");
  add(501, "LSSYMBOLCOMPONENT");
  add(502, "LSSTROKEPATTERNCOMPONENT");
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018, classes);
  // The common start of all three records: the name, a number, the component type and sixteen
  // bytes. The type has to suit the class, 0 for the definition, 1 for the symbol and 3 for the
  // stroke pattern, since a type without a reader leaves the record raw.
  const auto head = [](RecordBuilder& b, std::int32_t type) {
    b.write_text("DASHDOT");
    b.main.write_bit_long(1);
    b.main.write_bit_long(type);
    for (std::uint8_t i = 0; i < 16; ++i) b.main.write_raw_char(i);
  };

  RecordBuilder definition(DwgVersion::AC1018, 0x2A);
  head(definition, 0);
  definition.main.write_bit(true);
  definition.main.write_bit_double(1.0);
  definition.main.write_bit_double(2.0);
  definition.main.write_bit_long(3);
  for (int i = 0; i < 4; ++i) definition.main.write_bit(false);
  definition.write_handle(0x91);
  const Decoded defined = decode(reader, 500, definition);
  ASSERT_TRUE(defined.taken);
  EXPECT_FALSE(defined.failed);
  // The entry is the name, the component's handle 0x91 and the record's own handle. The handle of
  // the record stands twice, as the key of the pair and inside the entry, and both must agree.
  ASSERT_EQ(defined.chunk.linetype_style_components.size(), 1u);
  EXPECT_EQ(defined.chunk.linetype_style_components[0],
            (std::pair<std::uint64_t, LinetypeStyleComponentEntry>{0x2A, {"DASHDOT", 0x91, 0x2A}}));
  EXPECT_TRUE(defined.chunk.linetype_style_handle_lists.empty());

  RecordBuilder symbol(DwgVersion::AC1018, 0x2A);
  head(symbol, 1);
  symbol.main.write_bit_double(0.5);
  symbol.main.write_raw_char(7);
  symbol.main.write_bit_double(4.0);
  symbol.main.write_bit_double(5.0);
  symbol.main.write_bit(true);
  symbol.main.write_bit(false);
  symbol.write_handle(0x92);
  const Decoded symbolic = decode(reader, 501, symbol);
  ASSERT_TRUE(symbolic.taken);
  EXPECT_FALSE(symbolic.failed);
  EXPECT_TRUE(symbolic.chunk.linetype_style_components.empty());
  // A component goes into the other table than a definition, and never into both here. Its entry
  // has the value 0.5 and the flag byte 7 in the opposite order to the record, where the value
  // comes first.
  ASSERT_EQ(symbolic.chunk.linetype_style_handle_lists.size(), 1u);
  EXPECT_EQ(symbolic.chunk.linetype_style_handle_lists[0],
            (std::pair<std::uint64_t, LinetypeStyleHandleList>{0x2A, {"DASHDOT", {0x92}, 7, 0.5, 0x2A}}));

  RecordBuilder pattern(DwgVersion::AC1018, 0x2A);
  head(pattern, 3);
  pattern.main.write_bit_double(0.5);
  pattern.main.write_raw_char(7);
  pattern.main.write_bit(false);
  pattern.main.write_bit(false);
  pattern.main.write_bit_long(0);
  pattern.main.write_bit_double(0.0);
  pattern.main.write_bit_double(0.0);
  pattern.main.write_bit(false);
  pattern.main.write_bit(false);
  pattern.main.write_bit_long(0);
  const Decoded patterned = decode(reader, 502, pattern);
  ASSERT_TRUE(patterned.taken);
  EXPECT_FALSE(patterned.failed);
  EXPECT_TRUE(patterned.chunk.linetype_style_components.empty());
  // The pattern has no handles but gets an entry all the same, so a look-up can tell a component
  // without references from one that was not read.
  ASSERT_EQ(patterned.chunk.linetype_style_handle_lists.size(), 1u);
  EXPECT_EQ(patterned.chunk.linetype_style_handle_lists[0],
            (std::pair<std::uint64_t, LinetypeStyleHandleList>{0x2A, {"DASHDOT", {}, 7, 0.5, 0x2A}}));
}

TEST(ObjectDecoders, TruncatedBodyLeavesTheFaultInTheRecord) {
  const DwgObjectReader reader = make_reader(DwgVersion::AC1018);
  RecordBuilder b(DwgVersion::AC1018, 0x2A);
  b.main.write_bit_long(1000000);  // a group of a million entities in a few bits
  const Decoded decoded = decode(reader, 72, b);
  // Taken and failed together: the kind was recognised and the fault was found later. A caller
  // that trusted taken alone would store a group whose entity list is not what the record says.
  EXPECT_TRUE(decoded.taken);
  EXPECT_TRUE(decoded.failed);
}

// A section view style record body (AC1027 layout). Values are named after
// what the document keeps of them; the record ends after the end-line length
// unless `hatch_angles` is set, which writes the hatch angle count (0).
struct SectionViewStyleValues {
  // The defaults make a complete record with no arrowheads named, and the cases change single
  // fields. The values checked later are chosen to differ from each other, with the exception of
  // small integers, so that exchanged fields show.
  double identifier_height = 5.0;
  double arrow_size = 2.5;
  double arrow_extension = 1.5;
  double end_overshoot = 0.75;
  double identifier_offset = 3.0;
  double end_length = 4.0;
  std::int32_t identifier_position = 2;
  std::int32_t arrow_position = 3;
  std::int32_t flags = 0x2 | 0x20;
  std::uint64_t arrow_start = 0;
  std::uint64_t arrow_end = 0;
  bool hatch_angles = true;
};

void write_section_view_style(RecordBuilder& b, const SectionViewStyleValues& v) {
  // All the colours of the record are written alike. The settings under test hold no colour, so
  // the lambda is there to keep the later values in their right places.
  const auto color = [&b] {
    b.main.write_bit_short(0);
    b.main.write_bit_long(static_cast<std::int32_t>(0xC3000001u));
    b.main.write_raw_char(0);
  };
  b.main.write_bit_short(0);  // style header: version, description, modified
  b.write_text("style");
  b.main.write_bit(false);
  b.main.write_bit_short(1);  // class version
  b.main.write_bit_long(v.flags);
  b.write_handle(0x60);  // identifier text style
  color();
  b.main.write_bit_double(v.identifier_height);
  b.write_handle(v.arrow_start);
  b.write_handle(v.arrow_end);
  color();
  b.main.write_bit_double(v.arrow_size);
  b.write_text("IOQ");
  b.main.write_bit_double(v.arrow_extension);
  b.write_handle(0x61);  // plane line type
  b.main.write_bit_long(25);
  color();
  b.write_handle(0x62);  // bend line type
  b.main.write_bit_long(30);
  color();
  b.main.write_bit_double(1.25);  // bend length
  b.main.write_bit_double(v.end_overshoot);
  b.write_handle(0x63);  // label text style
  color();
  b.main.write_bit_double(3.5);  // label height
  b.main.write_bit_long(1);
  b.main.write_bit_double(0.5);
  b.main.write_bit_long(0);
  b.write_text("%<\\AcVar ViewType \\f \"%tc1\">%");
  color();
  color();
  b.write_text("ANSI31");
  b.main.write_bit_double(1.0);  // hatch scale
  b.main.write_bit_long(0);
  b.main.write_bit(true);
  b.main.write_bit(false);
  b.main.write_bit_long(v.identifier_position);
  b.main.write_bit_double(v.identifier_offset);
  b.main.write_bit_long(v.arrow_position);
  b.main.write_bit_double(v.end_length);
  // This count is the last value of the body. Without it the class reader cannot finish, but
  // everything the settings need has already been written, which is how the cases reach the second
  // way of filling them.
  if (v.hatch_angles) b.main.write_bit_long(0);
}

// A section view style the class reader takes always replaces the chunk's
// settings; when only the record's settings read (the class reader cannot
// finish it) they fill the settings while none are set. Non-finite offsets
// read as 0; a non-finite arrow size leaves the settings as they were.
TEST(ObjectDecoders, SectionViewStyleSettings) {
  DwgClassMap classes;
  DxfClass style = DxfClass::make("ACDBSECTIONVIEWSTYLE", "AcDbSectionViewStyle");
  style.class_number = 500;
  classes[500] = style;
  const DwgObjectReader reader = make_reader(DwgVersion::AC1027, classes);
  const std::unordered_set<std::int16_t> entity_classes;
  const TableNameMaps names;
  DecodeContext context;
  context.reader = &reader;
  context.names = &names;
  context.entity_class_numbers = &entity_classes;
  DecodeWorkItem item;
  item.handle = 0x2A;
  item.dispatch_code = 500;
  item.stored_type = 500;
  ObjectCommonData data;

  // The size 99 and state 0 appear in no result that is read from a record, so it is plain
  // afterwards whether the earlier settings were replaced or left alone.
  SectionViewStyleSummary earlier;
  earlier.arrow_size = 99.0;
  earlier.state = 0;
  SectionViewStyleSummary expected;
  expected.arrow_size = 2.5;
  expected.arrow_extension = 1.5;
  expected.identifier_height = 5.0;
  // The offsets are the identifier offset and then the end overshoot, two values that stand far
  // apart in the record.
  expected.offsets = {3.0, 0.75};
  expected.end_length = 4.0;
  expected.identifier_position = 2;
  expected.arrow_position = 3;
  expected.flag_bit1 = true;
  expected.flag_bit5 = true;
  expected.state = 1;

  struct Case {
    const char* what;
    SectionViewStyleValues values;
    std::optional<SectionViewStyleSummary> before;
    bool taken;
    std::function<std::optional<SectionViewStyleSummary>()> after;
  };
  SectionViewStyleValues arrows;
  arrows.arrow_start = 0x70;
  // 0x8 is bit 3 alone, in place of bits 1 and 5 in the default. One named arrowhead is enough to
  // change the state from 1 to 0.
  arrows.flags = 0x8;
  SectionViewStyleValues short_record;
  short_record.hatch_angles = false;
  // The infinite offset becomes 0 while the other, 2.5, is kept, so the case expects 0.0 and 2.5.
  // The arrow size is treated differently: NaN there makes the settings as a whole unusable.
  short_record.identifier_offset = std::numeric_limits<double>::infinity();
  short_record.end_overshoot = 2.5;
  SectionViewStyleValues bad_size = short_record;
  bad_size.arrow_size = std::nan("");
  const std::vector<Case> cases = {
      {"class reader, replaces earlier settings", {}, earlier, true, [&] { return expected; }},
      {"class reader, an arrowhead named", arrows, std::nullopt, true,
       [&] {
         SectionViewStyleSummary s = expected;
         s.arrow_start = 0x70;
         s.flag_bit1 = false;
         s.flag_bit3 = true;
         s.flag_bit5 = false;
         s.state = 0;
         return s;
       }},
      {"settings reader, none set yet", short_record, std::nullopt, false,
       [&] {
         SectionViewStyleSummary s = expected;
         s.offsets = {0.0, 2.5};
         return s;
       }},
      {"settings reader, settings already set", short_record, earlier, false, [&] { return earlier; }},
      {"settings reader, arrow size not finite", bad_size, std::nullopt, false,
       [] { return std::optional<SectionViewStyleSummary>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBuilder b(DwgVersion::AC1027, 0x2A);
    write_section_view_style(b, c.values);
    DecodedChunk chunk;
    // The chunk starts with the settings of an earlier record, if the case has any. This is the
    // state the two readers treat differently: the class reader writes over it, and the settings
    // reader leaves it alone.
    chunk.section_view_style = c.before;
    MergedReader record = b.reader();
    EXPECT_EQ(decode_object_record(context, item, data, record, chunk), c.taken);
    // The short record makes the class reader run past the end, yet no fault may be left in the
    // record. Otherwise the caller would count as damaged a record it can still keep raw.
    EXPECT_FALSE(record.any_failed());
    EXPECT_EQ(chunk.section_view_style, c.after());
  }

  // The settings reader alone: an invalid record gives state 2.
  RecordBuilder invalid(DwgVersion::AC1027, 0x2A);
  write_section_view_style(invalid, bad_size);
  MergedReader record = invalid.reader();
  EXPECT_EQ(read_section_view_style_summary(record, false).state, 2);
  EXPECT_FALSE(record.any_failed());
}

// A MATERIAL record whose diffuse map holds the procedural texture `texture`
// writes; the other maps take the current scene.
void write_material_with_texture(RecordBuilder& b, const std::function<void(RecordBuilder&)>& texture) {
  const auto colour = [&] {
    b.main.write_raw_char(0);
    b.main.write_bit_double(1.0);
  };
  const auto map = [&](std::uint8_t source) {
    b.main.write_bit_double(1.0);
    for (int i = 0; i < 3; ++i) b.main.write_raw_char(1);
    for (int i = 0; i < 16; ++i) b.main.write_bit_double(i % 5 == 0 ? 1.0 : 0.0);
    // The source byte decides what comes next: after 2 the texture must follow at once, and after
    // 0 nothing does. For that reason only the diffuse map is written with 2 and has the call to
    // texture right behind it.
    b.main.write_raw_char(source);
  };
  b.write_text("Oak");
  b.write_text("");
  colour();
  colour();
  map(2);
  texture(b);
  colour();
  map(0);
  b.main.write_bit_double(0.5);
  map(0);
  b.main.write_bit_double(1.0);
  map(0);
  map(0);
  b.main.write_bit_double(1.0);
  map(0);
  // From version class 4 on the record has six more numbers at its end. The condition has to
  // follow the builder's release, as the test runs the same writer for AC1015, AC1018 and AC1024.
  if (b.version_class() >= 4) {
    for (int i = 0; i < 3; ++i) b.main.write_bit_double(0.0);
    for (int i = 0; i < 3; ++i) b.main.write_bit_long(0);
  }
}

// A generic DWG texture becomes the node the DXF reader makes of the same
// texture's groups: every kind of value, a two-colour child, a child of
// another texture type, a nested list with its flag and a child of no value.
TEST(ObjectDecoders, MaterialTexturesMatchTheirDxfGroups) {
  using Write = std::function<void(RecordBuilder&)>;
  const auto generic = [](std::uint8_t code, const Write& data) {
    // The inner lambda copies the code and the data function. It is called long after generic has
    // returned, so references to the parameters would point to nothing.
    return [=](RecordBuilder& b) {
      b.main.write_bit_short(2);
      b.main.write_bit_short(code);
      data(b);
    };
  };
  struct Child {
    const char* name;
    std::string dxf;  // the child's node groups
    Write dwg;
    bool true_colour;  // only from AC1018, where colours carry an RGB value
  };
  // The index that stands for black in group 62 is asked from the codec and not written as a
  // number, so the DXF text stays right if the nearest colour is chosen in another way.
  const std::string black_number = std::to_string(cad_color_to_number(CadColor::rgb(0, 0, 0)));
  const std::vector<Child> children = {
      {"Flag", "277\n2\n291\n1\n", generic(1, [](RecordBuilder& b) { b.main.write_bit(true); }), false},
      {"Count", "277\n2\n271\n3\n", generic(2, [](RecordBuilder& b) { b.main.write_bit_short(3); }), false},
      {"Scale", "277\n2\n469\n0.25\n", generic(3, [](RecordBuilder& b) { b.main.write_bit_double(0.25); }),
       false},
      {"Index", "277\n2\n62\n5\n",
       generic(4, [](RecordBuilder& b) { b.main.write_color_by_version(CadColor::index(5)); }), false},
      {"ByLayer", "277\n2\n62\n256\n",
       generic(4, [](RecordBuilder& b) { b.main.write_color_by_version(CadColor::by_layer()); }), false},
      {"Red", "277\n2\n62\n1\n420\n16711680\n",
       generic(4, [](RecordBuilder& b) { b.main.write_color_by_version(CadColor::rgb(255, 0, 0)); }), true},
      {"Black", "277\n2\n62\n" + black_number + "\n420\n0\n",
       generic(4, [](RecordBuilder& b) { b.main.write_color_by_version(CadColor::rgb(0, 0, 0)); }), true},
      {"Label", "277\n2\n301\nGrain\n", generic(5, [](RecordBuilder& b) { b.write_text("Grain"); }), false},
      {"Rings", "277\n1\n280\n1\n465\n0.75\n97\n255\n281\n0\n466\n0.5\n",
       [](RecordBuilder& b) {
         b.main.write_bit_short(1);
         b.main.write_raw_char(1);
         b.main.write_bit_double(0.75);
         b.main.write_bit_long(255);
         // The byte sizes differ within the rings: one byte, a double, a 32-bit number, one byte,
         // a double, each matching one DXF group from 280 to 466.
         b.main.write_raw_char(0);
         b.main.write_bit_double(0.5);
       },
       false},
      {"Other", "277\n3\n", [](RecordBuilder& b) { b.main.write_bit_short(3); }, false},
      {"Nested", "277\n2\n300\nDepth\n277\n2\n271\n7\n292\n0\n",
       generic(6,
               [](RecordBuilder& b) {
                 b.main.write_bit_short(1);
                 b.write_text("Depth");
                 b.main.write_bit_short(2);
                 b.main.write_bit_short(2);
                 b.main.write_bit_short(7);
                 b.main.write_bit(false);
               }),
       false},
      // Last, so that the list's 292 follows it in the DXF groups.
      {"Empty", "277\n2\n",
       [](RecordBuilder& b) {
         b.main.write_bit_short(2);
         // The two bits are a complete bit short: code 2 means the value 0, with no further bits.
         // No data may follow it, and the child must come out as a node without a value.
         b.main.write_2bits(2);  // a kind word of no value
       },
       false},
  };
  const DwgVersion versions[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024};
  for (DwgVersion version : versions) {
    SCOPED_TRACE(testing::version_name(version));
    std::vector<const Child*> kept;
    for (const Child& child : children) {
      // For AC1015 the two true-colour children are left out of both forms, which leaves ten of
      // the twelve. Leaving them out of one form alone would make the comparison fail for a reason
      // that has nothing to do with the decoder.
      if (!child.true_colour || version >= DwgVersion::AC1018) kept.push_back(&child);
    }
    std::string dxf = "277\n2\n";
    for (const Child* child : kept) dxf += "300\n" + std::string(child->name) + "\n" + child->dxf;
    // The closing 292 is the flag of the outer list, true here, while the nested list has its own
    // 292 with 0. The DWG form writes the same flag after the last child.
    dxf += "292\n1\n";
    auto opened = open_dxf_pair_stream(dxf);
    ASSERT_TRUE(opened.ok());
    CadResult<std::optional<ProceduralMap>> twin = read_procedural_node(*opened.value(), 0);
    ASSERT_TRUE(twin.ok());
    ASSERT_TRUE(twin.value().has_value());
    // This makes sure the DXF side has read all the children before it is used as the measure. Two
    // trees cut short in the same place would be equal.
    ASSERT_EQ(twin.value()->children.size(), kept.size());

    RecordBuilder b(version, 0x2A);
    write_material_with_texture(b, [&](RecordBuilder& t) {
      t.main.write_bit_short(2);
      t.main.write_bit_short(6);
      // The count must be the number of children kept for this release, as the decoder has nothing
      // else to tell it where the list ends.
      t.main.write_bit_short(static_cast<std::int16_t>(kept.size()));
      for (const Child* child : kept) {
        t.write_text(child->name);
        child->dwg(t);
      }
      t.main.write_bit(true);
    });
    const Decoded decoded = decode(make_reader(version), 141, b);
    ASSERT_TRUE(decoded.taken);
    EXPECT_FALSE(decoded.failed);
    const Material* material = decoded.object()->as<Material>();
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(material->channels[0].procedural.has_value());
    const ProceduralMap& node = *material->channels[0].procedural;
    EXPECT_EQ(node, *twin.value());
    // The nodes have been compared as a whole already; this loop repeats it child by child so that
    // a failure names the kind of value. The second condition on the index keeps it inside the
    // decoded list if that one is shorter.
    for (std::size_t i = 0; i < kept.size() && i < node.children.size(); ++i) {
      EXPECT_EQ(node.children[i], twin.value()->children[i]) << kept[i]->name;
    }
    EXPECT_FALSE(material->channels[1].procedural.has_value());
  }
}

// ----- sample drawings -------------------------------------------------------

// The cell style maps of AC1015 and older files store their colours in the
// AC1018 form; they decode with every cell style.
TEST(SampleObjectRecords, CellStyleMapsOfOlderReleases) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_2000.dwg", "example_r14.dwg", "example_r13.dwg"}) {
    SCOPED_TRACE(name);
    const auto path = vorn::testdata::find_sample(root, name);
    auto result = read_sample_dwg(path, true);
    ASSERT_TRUE(result.ok()) << result.error().message();
    std::size_t maps = 0;
    for (const auto& [handle, object] : result.value().document.objects) {
      const MiscObject* map = object.as<MiscObject>();
      if (map == nullptr || map->kind != MiscObject::Kind::CellStyleMap) continue;
      ++maps;
      ASSERT_EQ(map->cell_styles.size(), 3u);
      for (const CellStyle& style : map->cell_styles) {
        EXPECT_EQ(style.data_type, 512);
        EXPECT_TRUE(style.text_height == 4.5 || style.text_height == 6.0) << style.text_height;
        EXPECT_TRUE(style.text_style.has_value());
      }
    }
    // The checks above run once for each map found, so without this count a drawing whose maps had
    // all stayed raw would pass.
    EXPECT_GE(maps, 1u);
  }
}

// The surface drawing's edge parameters and plane-surface body decode as
// their associative kinds.
TEST(SampleObjectRecords, SurfaceDrawingAssociativeRecords) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  auto result = read_sample_dwg(vorn::testdata::find_sample(root, "Surface.dwg"), true);
  ASSERT_TRUE(result.ok()) << result.error().message();
  const CadDocument& document = result.value().document;
  // The handles are those stored in the sample file, five records of kind 9 and three of kind 4.
  // They are looked up one by one, so a record that was kept raw fails as a null object and not as
  // a wrong kind.
  const std::pair<std::uint64_t, std::uint8_t> expected[] = {
      {0x2E3, 9}, {0x352, 9}, {0x36B, 9}, {0x419, 9}, {0x50F, 9}, {0x50C, 4}, {0x2E0, 4}, {0x368, 4},
  };
  for (const auto& [handle, kind] : expected) {
    SCOPED_TRACE(handle);
    const AssociativeObject* object = document.objects.find_as<AssociativeObject>(handle);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->sub_kind, kind);
  }
}

// The data table of TS1.dwg keeps its flags and the values of its real and
// integer columns, as its DXF twin lists them (groups 40 and 93).
TEST(SampleObjectRecords, DataTableKeepsItsCellValues) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  auto result = read_sample_dwg(vorn::testdata::find_sample(root, "TS1.dwg"), true);
  ASSERT_TRUE(result.ok()) << result.error().message();
  const ExtendedObject* object = nullptr;
  for (const auto& [handle, candidate] : result.value().document.objects) {
    const ExtendedObject* extended = candidate.as<ExtendedObject>();
    // The pointer goes into the document held by result, which has to stay alive to the end of the
    // test. If there were several data tables, the last one visited would be used.
    if (extended != nullptr && extended->data_table) object = extended;
  }
  ASSERT_NE(object, nullptr);
  ASSERT_TRUE(object->data_table.has_value());
  const DataTable& table = *object->data_table;
  EXPECT_EQ(table.flags, 2);
  ASSERT_EQ(table.columns.size(), 4u);
  const DataTableColumn& reals = table.columns[0];
  // The column's type decides what its cells hold: doubles for 2 and 32-bit integers for 1. Type
  // and size are asserted first, because std::get throws when the cell holds another type and
  // indexing does not check the size.
  ASSERT_EQ(reals.value_type, 2);
  ASSERT_EQ(reals.values.size(), 15u);
  EXPECT_EQ(std::get<double>(reals.values[0]), 4635.0);
  EXPECT_EQ(std::get<double>(reals.values[5]), 5786.0);
  const DataTableColumn& integers = table.columns[1];
  ASSERT_EQ(integers.value_type, 1);
  ASSERT_EQ(integers.values.size(), 15u);
  EXPECT_EQ(std::get<std::int32_t>(integers.values[0]), 0);
}

// Per dictionary of a DXF twin: the entry names, and those written with
// group 360.
struct TwinDictionary {
  std::set<std::string> names;
  std::set<std::string> hard_owned;
};

std::map<std::uint64_t, TwinDictionary> twin_hard_owned_entries(const std::filesystem::path& path) {
  std::map<std::uint64_t, TwinDictionary> out;
  std::ifstream in(path, std::ios::binary);
  std::string code_line;
  std::string value;
  bool in_dictionary = false;
  std::uint64_t handle = 0;
  std::string name;
  // DXF files put spaces before short group codes, and opening the file as binary leaves the
  // carriage return at the end of each line. Both have to go before a value is compared with a
  // name.
  const auto trim = [](std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    const auto start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
  };
  // A DXF file is pairs of lines, a code and its value. Both lines are read in one condition, so
  // the loop ends when either is missing and the two cannot get out of step.
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const int code = std::atoi(trim(code_line).c_str());
    value = trim(value);
    if (code == 0) {
      in_dictionary = value == "DICTIONARY";
      handle = 0;
      continue;
    }
    if (!in_dictionary) continue;
    // The handle is taken from the first group 5 of the dictionary and is hexadecimal. Group 0
    // sets it back to 0, which is how the next dictionary gets its own.
    if (code == 5 && handle == 0) handle = std::stoull(value, nullptr, 16);
    if (code == 3) name = value;
    // An entry is its name in group 3 and then its handle in 350 or 360. A 360 without a name
    // before it, such as the one that points to an extension dictionary, is not an entry and is
    // passed over. For this to work the name has to be cleared after use, as the last line of the
    // loop does.
    if ((code == 350 || code == 360) && !name.empty()) out[handle].names.insert(name);
    if (code == 360 && !name.empty()) out[handle].hard_owned.insert(name);
    if (code == 350 || code == 360) name.clear();
  }
  return out;
}

// An entry is written with 360 exactly when the DWG stored its handle as a
// hard owner, or the dictionary is a hard owner, or it is ACAD_FIELD (the DXF
// writer's rule); the twins agree with what the DWG reader keeps. (These
// drawings owe all their 360 entries to hard-owner dictionaries: no name
// comes from a hard-owner code where the twin writes 350.)
TEST(SampleObjectRecords, HardOwnedDictionaryEntriesMatchTheTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t compared = 0;
  for (const char* name :
       {"example_2000", "example_2004", "example_2007", "example_2010", "example_2013", "example_2018"}) {
    SCOPED_TRACE(name);
    const auto dwg = vorn::testdata::find_sample(root, std::string(name) + ".dwg");
    const auto dxf = vorn::testdata::find_sample(root, std::string(name) + ".dxf");
    auto result = read_sample_dwg(dwg, true);
    ASSERT_TRUE(result.ok()) << result.error().message();
    const auto twin = twin_hard_owned_entries(dxf);
    for (const auto& [handle, object] : result.value().document.objects) {
      const Dictionary* dictionary = object.as<Dictionary>();
      if (dictionary == nullptr) continue;
      // Entries the twin's writer left out (round-trip records) are not compared.
      const auto it = twin.find(handle);
      if (it == twin.end()) continue;
      std::set<std::string> written;
      for (const DictionaryEntry& entry : dictionary->entries) {
        // Only names that the twin has too are compared. An entry the DXF file does not have
        // cannot say which group it would have been written with.
        if (it->second.names.count(entry.name) == 0) continue;
        const bool owned = std::any_of(
            dictionary->hard_owned_names.begin(), dictionary->hard_owned_names.end(),
            [&](const std::string& n) { return vorn::equals_ignoring_ascii_case(n, entry.name); });
        if (owned || dictionary->hard_owner != 0 ||
            vorn::equals_ignoring_ascii_case(entry.name, "ACAD_FIELD")) {
          written.insert(entry.name);
        }
      }
      // The number of entries found is added up over all drawings, and the last check needs it to
      // be above zero. Otherwise empty sets on both sides would count as agreement.
      compared += written.size();
      EXPECT_EQ(written, it->second.hard_owned) << std::hex << handle;
    }
  }
  EXPECT_GT(compared, 0u);
}

// The cell styles of every CELLSTYLEMAP of a DXF file, in file order: the id
// (90), class (91) and name (300) between CELLSTYLE_BEGIN and CELLSTYLE_END.
struct TwinCellStyle {
  std::int32_t id = 0;
  std::int32_t class_id = 0;
  std::string name;
  // The defaulted operator compares id, then class, then name, in the order of the fields, and
  // also brings equality with it. Both the sorting and the comparison of the lists depend on it,
  // so moving a field changes the sort order.
  friend auto operator<=>(const TwinCellStyle&, const TwinCellStyle&) = default;
};

std::vector<TwinCellStyle> twin_cell_styles(const std::filesystem::path& path) {
  std::vector<TwinCellStyle> out;
  std::ifstream in(path, std::ios::binary);
  std::string code_line;
  std::string value;
  bool in_map = false;
  bool in_style = false;
  const auto trim = [](std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    const auto start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
  };
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const int code = std::atoi(trim(code_line).c_str());
    value = trim(value);
    if (code == 0) {
      // A new object ends both states at once, so a style that was not closed cannot take in
      // groups of the object after it.
      in_map = value == "CELLSTYLEMAP";
      in_style = false;
    } else if (!in_map) {
      continue;
    } else if (code == 1 && value == "CELLSTYLE_BEGIN") {
      in_style = true;
      // The style is added when its beginning is seen and filled in as its groups arrive. The
      // calls to back() below are valid because in_style is true only after this line has run.
      out.emplace_back();
    } else if (code == 309 && value == "CELLSTYLE_END") {
      // After the end mark, groups 90, 91 and 300 no longer belong to a style. Without this they
      // would overwrite the values of the style just read.
      in_style = false;
    } else if (in_style && code == 90) {
      out.back().id = std::atoi(value.c_str());
    } else if (in_style && code == 91) {
      out.back().class_id = std::atoi(value.c_str());
    } else if (in_style && code == 300) {
      out.back().name = value;
    }
  }
  return out;
}

// The cell styles of every release keep their names, ids and classes, as the
// cell style maps of the DXF twins list them: the named cell styles of the
// table styles (read from AC1024 and later records, restored from the cell
// style maps of older files), and those maps themselves where a file has them
// (the twins number their handles anew, so the styles are compared as one
// sorted list per drawing).
TEST(SampleObjectRecords, CellStyleNamesMatchTheTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t compared = 0;
  for (const char* name :
       {"example_2000", "example_2004", "example_2007", "example_2010", "example_2013", "example_2018"}) {
    SCOPED_TRACE(name);
    auto result = read_sample_dwg(vorn::testdata::find_sample(root, std::string(name) + ".dwg"), true);
    ASSERT_TRUE(result.ok()) << result.error().message();
    std::vector<TwinCellStyle> twin =
        twin_cell_styles(vorn::testdata::find_sample(root, std::string(name) + ".dxf"));
    std::vector<TwinCellStyle> read;
    std::vector<TwinCellStyle> mapped;
    for (const auto& [handle, object] : result.value().document.objects) {
      if (const MiscObject* map = object.as<MiscObject>();
          map && map->kind == MiscObject::Kind::CellStyleMap) {
        for (const CellStyle& style : map->cell_styles)
          mapped.push_back({style.id, style.class_id, style.name});
      } else if (const CadTableStyle* table_style = object.as<CadTableStyle>()) {
        for (const CellStyle& style : table_style->named_cell_styles) {
          read.push_back({style.id, style.class_id, style.name});
        }
      }
    }
    // Handles differ between a drawing and its twin, so the order in which objects are visited
    // says nothing. Sorted lists still compare how often a style occurs, which sets would not.
    std::sort(twin.begin(), twin.end());
    std::sort(read.begin(), read.end());
    std::sort(mapped.begin(), mapped.end());
    // The twin has to list at least one style, since two empty lists would be equal and prove
    // nothing.
    ASSERT_FALSE(twin.empty());
    EXPECT_EQ(read, twin);
    // Drawings without a cell style map are let through here, but not by the comparison before it:
    // the named styles of the table styles must match in each release.
    if (!mapped.empty()) {
      EXPECT_EQ(mapped, twin);
    }
    compared += read.size();
  }
  // Six drawings are read, so 18 is three styles for each on average.
  EXPECT_GE(compared, 18u);
}

// The parameter-based part of an AC1024 aligned-dimension action body: the
// integer before the value-parameter count, and no handle after it. The twin
// lists the parameter handle 393, then 397, 0 and 393 as the body's handles;
// a handle read after a count of 0 would shift them and overrun the record.
TEST(SampleObjectRecords, ParamBasedDimActionBodyMatchesTheTwin) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  auto result = read_sample_dwg(vorn::testdata::find_sample(root, "example_2010.dwg"), true);
  ASSERT_TRUE(result.ok()) << result.error().message();
  const CadObject* found = result.value().document.objects.find(0x392);
  ASSERT_NE(found, nullptr);
  const AssociativeObject* object = found->as<AssociativeObject>();
  ASSERT_NE(object, nullptr);
  // The object can exist without a record, so the pointer is checked before the variant inside it
  // is asked for its type.
  ASSERT_NE(object->record, nullptr);
  const AssocAnnotationBody* body = std::get_if<AssocAnnotationBody>(&object->record->value);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->kind, 2u);
  EXPECT_EQ(body->body_version, 1);
  EXPECT_EQ(body->params.parameters, std::vector<std::uint64_t>{0x393});
  EXPECT_EQ(body->params.value_parameter_count, 0);
  EXPECT_TRUE(body->params.value_parameters.empty());
  // The three handles follow the parameter list directly: 0x397, then 0, then 0x393. The null in
  // the middle is a real position and must be kept. One handle read too many before them would put
  // 0 into version_handle and move 0x393 to the front.
  EXPECT_EQ(body->version_handle, 0x397u);
  EXPECT_EQ(body->handles[0], 0u);
  EXPECT_EQ(body->handles[1], 0x393u);
}

}  // namespace
}  // namespace kestrand
