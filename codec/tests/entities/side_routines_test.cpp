// Side routines of the readers and writers: class-name checks, handle remapping
// and reference collection, the R2004 page task, the DWG version text, the
// dictionary entry filter, the class lookup and the SAT value text.
#include "io/dwg/compression/ac18_page_compression.h"
#include "io/dwg/compression/lz77_compressor.h"
#include "entities/chunked_bytes.h"
#include "entities/dwg_writer_lookups.h"
#include "entities/record_class_names.h"
#include "entities/record_handles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "document/cad_document.h"
#include "entities/table_entity.h"
#include "support/acis_value_text.h"

namespace kestrand {
namespace {

// The comparison ignores case but covers the whole name, so a trailing X or a missing ViewRep part
// fails. An absent name is accepted as input and gives a negative answer.
TEST(ClassNames, view_rep_block_reference_classes) {
  EXPECT_TRUE(is_view_rep_block_reference_class(std::string_view("AcDbViewRepBlockReference")));
  EXPECT_TRUE(is_view_rep_block_reference_class(std::string_view("acidblockreference")));
  EXPECT_FALSE(is_view_rep_block_reference_class(std::string_view("AcDbViewRepBlockReferenceX")));
  EXPECT_FALSE(is_view_rep_block_reference_class(std::string_view("AcDbBlockReference")));
  EXPECT_FALSE(is_view_rep_block_reference_class(std::nullopt));
  const std::string_view name = "ACIDBLOCKREFERENCE";
  // The result is a view of the caller's own characters, with their original spelling, and not of
  // a stored constant. The string passed in must therefore outlive the result.
  EXPECT_EQ(is_view_rep_block_reference_class(name)->data(), name.data());
}

// A class name that is already given wins, even over a record name the table knows. Otherwise the
// record name is looked up without regard to case, and a name that is not in the table gives no
// value.
TEST(ClassNames, classify_record_class) {
  EXPECT_EQ(classify_record_class(std::string("Given"), "DIMASSOC"), "Given");
  EXPECT_EQ(classify_record_class(std::nullopt, "dimassoc"), "AcDbDimAssoc");
  EXPECT_EQ(classify_record_class(std::nullopt, "ASSOCNETWORK"), "AcDbAssocNetwork");
  EXPECT_EQ(classify_record_class(std::nullopt, "PERSUBENTMGR"), "AcDbPersSubentManager");
  EXPECT_EQ(classify_record_class(std::nullopt, "acdbassocloftedsurfaceactionbody"), "AcDbAssocLoftedSurfaceActionBody");
  // The record name has a single D where the class name has two, so the class cannot be derived by
  // putting AcDb before the record name. PERSUBENTMGR shows the same; each pair has to be listed
  // as it is spelled.
  EXPECT_EQ(classify_record_class(std::nullopt, "ASSOCALIGNEDIMACTIONBODY"), "AcDbAssocAlignedDimActionBody");
  EXPECT_FALSE(classify_record_class(std::nullopt, "LINE").has_value());
  EXPECT_FALSE(classify_record_class(std::nullopt, "CENTERMARKACTIONBODY").has_value());
}

// A handle found in the map is replaced, one that is missing from it, such as 0x99, keeps its
// value, and an absent one stays absent. Repeated handles are each replaced, so both 0x10 entries
// become 0x20.
TEST(EntityHandleRemap, cell_style_format_records) {
  TableEntityFormat format;
  format.handles = {0x10, std::nullopt, 0x11, 0x10, 0x99};
  // The middle entry is left as constructed, so the walk over the entries also meets one without a
  // handle.
  format.entries.resize(3);
  format.entries[0].handle = 0x11;
  format.entries[2].handle = 0x12;
  const std::unordered_map<std::uint64_t, std::uint64_t> map{{0x10, 0x20}, {0x11, 0x11}, {0x12, 0x22}};
  remap_cell_style_handles(format, map);
  EXPECT_EQ(format.handles[0], 0x20u);
  EXPECT_FALSE(format.handles[1].has_value());
  EXPECT_EQ(format.handles[2], 0x11u);
  EXPECT_EQ(format.handles[3], 0x20u);
  EXPECT_EQ(format.handles[4], 0x99u);
  EXPECT_EQ(format.entries[0].handle, 0x11u);
  EXPECT_FALSE(format.entries[1].handle.has_value());
  EXPECT_EQ(format.entries[2].handle, 0x22u);

  // With an empty map each lookup misses, so the record comes out as it went in.
  TableEntityFormat untouched = format;
  remap_cell_style_handles(untouched, std::unordered_map<std::uint64_t, std::uint64_t>{});
  EXPECT_EQ(untouched.handles, format.handles);
}

// One call walks a single handle, two lists, an optional handle and a list of entries, applying
// the same rule to each: replace on a hit, keep on a miss. The 3 in the second list has no mapping
// and survives.
TEST(EntityHandleRemap, object_record_fields_in_order) {
  struct Entry {
    std::optional<std::uint64_t> handle;
  };
  std::uint64_t handle = 1;
  std::vector<std::uint64_t> first{1, 2};
  std::vector<std::uint64_t> second{3, 2};
  std::optional<std::uint64_t> optional = 1;
  std::optional<std::uint64_t> absent;
  std::vector<Entry> entries{{2}, {std::nullopt}};
  const std::unordered_map<std::uint64_t, std::uint64_t> map{{1, 10}, {2, 20}};
  // The accessor spells out a reference return type because the new handle is written through it.
  // Without that, the lambda would return a copy of the optional and the entries would keep their
  // old handles.
  remap_object_record_handles(handle, first, second, optional, entries,
                              [](Entry& e) -> std::optional<std::uint64_t>& { return e.handle; }, map);
  EXPECT_EQ(handle, 10u);
  EXPECT_EQ(first, (std::vector<std::uint64_t>{10, 20}));
  EXPECT_EQ(second, (std::vector<std::uint64_t>{3, 20}));
  EXPECT_EQ(optional, 10u);
  EXPECT_EQ(entries[0].handle, 20u);
  EXPECT_FALSE(entries[1].handle.has_value());

  // An absent optional handle stays absent; an empty map changes nothing.
  remap_object_record_handles(handle, first, second, absent, entries,
                              [](Entry& e) -> std::optional<std::uint64_t>& { return e.handle; }, map);
  EXPECT_FALSE(absent.has_value());
  remap_object_record_handles(handle, first, second, optional, entries,
                              [](Entry& e) -> std::optional<std::uint64_t>& { return e.handle; },
                              std::unordered_map<std::uint64_t, std::uint64_t>{});
  // The handle was mapped from 1 to 10 by the first call and stays 10 in the second, since 10 is
  // not a key of the map. Were old and new handles to overlap, a repeated pass would map values
  // twice.
  EXPECT_EQ(handle, 10u);
  EXPECT_EQ(second, (std::vector<std::uint64_t>{3, 20}));
}

// Both the group code and the stored type must match: the string under 330 is skipped although it
// reads like a handle, and so is the handle under 340. The result keeps list order.
TEST(References, collect_reference_handles_takes_handles_under_330) {
  const std::vector<DataItem> items{
      {330, HandleValue{0x1A}}, {330, std::string("1B")}, {340, HandleValue{0x1C}}, {330, HandleValue{0x1D}}};
  EXPECT_EQ(collect_reference_handles(items), (std::vector<std::uint64_t>{0x1A, 0x1D}));
  EXPECT_TRUE(collect_reference_handles({}).empty());
}

TEST(References, preservation_key_scan) {
  const std::vector<DataItem> items{{1, std::string("before")},
                                    {1, std::string("ACAD_ROUNDTRIP_PRE2007_TABLESTYLE")},
                                    {90, std::int32_t{4}},
                                    {102, std::string("{END")},
                                    {1, std::string("tail")}};
  // The scan hands out pointers into items, so the vector must stay alive and must not reallocate
  // while they are in use.
  PreservationKeyScan scan(items);
  // Items ahead of the key are passed over, and the first one returned is the item holding the key
  // itself.
  EXPECT_EQ(scan.next(), &items[1]);
  // nth counts from zero at the current position: after items[1] was taken, nth(1) skips items[2]
  // and returns items[3]. The group 102 item does not stop the scan, which runs on to the end of
  // the list.
  EXPECT_EQ(scan.nth(1), &items[3]);
  EXPECT_EQ(scan.next(), &items[4]);
  EXPECT_EQ(scan.next(), nullptr);
  // The span covers just the item before the key, so the scan finds no start and yields null at
  // once.
  PreservationKeyScan missing(std::span<const DataItem>(items.data(), 1));
  EXPECT_EQ(missing.next(), nullptr);
  PreservationKeyScan far(items);
  EXPECT_EQ(far.nth(10), nullptr);
}

// The R2004 coder on a buffer, with a table of its own.
std::vector<std::uint8_t> lz77_of(std::span<const std::uint8_t> buffer) {
  // A new table for each call keeps matches from an earlier buffer out of this result, which makes
  // the output depend on the buffer alone.
  auto table = std::make_unique<Lz77Table>();
  return compress_lz77(*table, buffer, 0, static_cast<std::uint32_t>(buffer.size()));
}

TEST(Ac18Pages, pages_are_padded_then_compressed_whole) {
  const std::vector<std::uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The fields are the page offset, the size of the data and the data itself. The offset and the
  // size of 10 come back unchanged even though the page is filled up to 16 bytes.
  const Ac18PageInput page{0x100, 10, data};
  const Ac18CompressedPage plain = compress_ac18_page(16, false, page);
  EXPECT_EQ(plain.offset, 0x100u);
  EXPECT_EQ(plain.data_size, 10u);
  const std::vector<std::uint8_t> padded{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(plain.bytes, padded);
  // The padding is compressed with the data: the coder's output for the whole
  // 16-byte page, not for the 10 data bytes.
  const Ac18CompressedPage packed = compress_ac18_page(16, true, page);
  EXPECT_EQ(packed.offset, 0x100u);
  EXPECT_EQ(packed.data_size, 10u);
  EXPECT_EQ(packed.bytes, lz77_of(padded));
  EXPECT_NE(packed.bytes, lz77_of(data));
  // With a page size equal to the data size there is nothing to pad, so the bytes come back as
  // given.
  const Ac18CompressedPage full = compress_ac18_page(10, false, page);
  EXPECT_EQ(full.bytes, data);

  // A page that repeats compresses, and every call starts from a fresh table.
  std::vector<std::uint8_t> repeated(4096);
  // The values repeat every 7 bytes, which gives the coder long matches; the zero padding up to
  // 8192 adds another run.
  for (std::size_t i = 0; i < repeated.size(); ++i) repeated[i] = static_cast<std::uint8_t>(i % 7);
  // Each page holds a span into repeated, so that vector must outlive the pages and keep its
  // storage until both kinds of compression are done.
  std::vector<Ac18PageInput> pages;
  // Offsets and sizes differ from page to page, from 4096 bytes down to 2196, so results returned
  // in the wrong order would show below.
  for (std::uint64_t i = 0; i < 20; ++i) {
    pages.push_back({i * 8192, 4096 - i * 100, std::span<const std::uint8_t>(repeated).first(4096 - i * 100)});
  }
  const auto parallel = compress_ac18_pages(8192, true, pages);
  ASSERT_EQ(parallel.size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // The batch must give, byte for byte, what compressing each page alone gives, at the same
    // position in the list.
    const auto sequential = compress_ac18_page(8192, true, pages[i]);
    EXPECT_EQ(parallel[i].offset, pages[i].offset);
    EXPECT_EQ(parallel[i].data_size, pages[i].data_size);
    EXPECT_EQ(parallel[i].bytes, sequential.bytes);
    EXPECT_LT(parallel[i].bytes.size(), 8192u);
  }
}

// A value outside the enumeration gives the same text as the Unknown enumerator, so callers get a
// printable string for whatever value a cast produces.
TEST(DwgWriter, version_text) {
  EXPECT_EQ(dwg_version_text(DwgVersion::AC1018), "AC1018");
  EXPECT_EQ(dwg_version_text(DwgVersion::Unknown), "Unknown");
  EXPECT_EQ(dwg_version_text(DwgVersion::AC1032), "AC1032");
  EXPECT_EQ(dwg_version_text(static_cast<DwgVersion>(42)), "Unknown");
  EXPECT_EQ(dwg_version_text(DwgVersion::AC1009), "AC1009");
  // The first value past the last release is no release either.
  EXPECT_EQ(dwg_version_text(static_cast<DwgVersion>(10)), "Unknown");
}

// A byte run is split into 4096-byte pieces numbered from 0; collecting puts
// the pieces back in number order, pieces of the same number in list order.
TEST(ChunkedBytes, split_numbers_pieces_and_collect_orders_them_stably) {
  // Two full pieces and a remainder: 8197 bytes split into 4096, 4096 and 5. The last piece keeps
  // its short length and is not padded.
  std::vector<std::uint8_t> run(2 * 4096 + 5);
  for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<std::uint8_t>(i * 7);
  const ChunkedBytes chunks = split_into_chunks(run);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[1].index, 1u);
  EXPECT_EQ(chunks[2].bytes, std::vector<std::uint8_t>(run.end() - 5, run.end()));
  EXPECT_EQ(collect_entry_refs(chunks), run);
  // An empty run gives no pieces at all, not one empty piece.
  EXPECT_TRUE(split_into_chunks(std::span<const std::uint8_t>()).empty());
  // Each piece is its bytes followed by its number. Number 0 occurs twice, holding 1 and then 2,
  // and number 1 holds 3 and then 4; a sort that is not stable could exchange either pair and
  // break the sequence 1 to 5.
  const ChunkedBytes shuffled = {{{5}, 2}, {{1}, 0}, {{3}, 1}, {{2}, 0}, {{4}, 1}};
  EXPECT_EQ(collect_entry_refs(shuffled), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
}

// An entry passes when its name is not the excluded one, its handle is not zero and the callback
// accepts the handle. The name test respects case, so acad_layout in lower case passes where
// ACAD_LAYOUT does not.
TEST(DwgWriter, dictionary_entry_filter) {
  const auto writes_all = [](std::uint64_t) { return true; };
  EXPECT_FALSE(object_kind_filter("ACAD_LAYOUT", 0x1A, writes_all));
  EXPECT_TRUE(object_kind_filter("acad_layout", 0x1A, writes_all));
  EXPECT_FALSE(object_kind_filter("ACAD_GROUP", 0, writes_all));
  EXPECT_TRUE(object_kind_filter("ACAD_GROUP", 0x1B, writes_all));
  EXPECT_FALSE(object_kind_filter("ACAD_GROUP", 0x1B, [](std::uint64_t) { return false; }));
}

TEST(DwgWriter, class_lookup) {
  std::vector<DxfClass> classes{DxfClass::make("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"),
                                DxfClass::make("ACDBPLACEHOLDER", "AcDbPlaceHolder")};
  // The first candidate matches no class, so the search goes on to the second, which matches
  // although its case differs. With either list empty there is no result.
  const auto found = find_class_definition({"nothing", "acdbplaceholder"}, classes);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->dxf_name, "ACDBPLACEHOLDER");
  EXPECT_EQ(found->cpp_class_name, "AcDbPlaceHolder");
  EXPECT_FALSE(find_class_definition({}, classes).has_value());
  EXPECT_FALSE(find_class_definition({"ACDBPLACEHOLDER"}, {}).has_value());
}

// Writes each double as its 8 bytes, lowest first. Shifting the bit pattern gives this order on
// any host; 1.0, for instance, becomes six zero bytes followed by 0xF0 and 0x3F.
std::vector<std::uint8_t> doubles(std::initializer_list<double> values) {
  std::vector<std::uint8_t> out;
  for (double v : values) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  return out;
}

TEST(SatValueText, every_kind) {
  struct Case {
    AcisToken value;
    std::string text;
  };
  // A raw token shows as its decoded value where that works, and otherwise as <sab:type:size>,
  // with the type in two hex digits and the size counting all payload bytes. So type 7 with a
  // length byte of 2 and the bytes 0xFF 0xFE, which are not valid UTF-8, gives <sab:07:3>, while
  // the same layout holding hi gives @2 hi. Type 18 carries its length in four bytes. Type 22 with
  // two doubles gets 0 as its third number.
  const Case cases[] = {
      {AcisToken::word("body"), "body"},
      {AcisToken::pointer(-1), "$-1"},
      {AcisToken::pointer(12), "$12"},
      {AcisToken::integer_value(-7), "-7"},
      {AcisToken::real_value(3.0), "3.0"},
      {AcisToken::real_value(0.25), "0.25"},
      {AcisToken::counted_string("hello world"), "@11 hello world"},
      {AcisToken::position(1.5, -2, 0.1), "1.5 -2 0.1"},
      {AcisToken::logical(true), "TRUE"},
      {AcisToken::logical(false), "FALSE"},
      {AcisToken::terminator(), "#"},
      {AcisToken::keyword("forward"), "forward"},
      {AcisToken::raw(19, doubles({1, 2.5, -3})), "1 2.5 -3"},
      {AcisToken::raw(22, doubles({1.5, 2})), "1.5 2 0"},
      {AcisToken::raw(15, {}), "{"},
      {AcisToken::raw(16, {}), "}"},
      {AcisToken::raw(7, {0x02, 0xFF, 0xFE}), "<sab:07:3>"},
      {AcisToken::raw(0x11, {1, 2}), "<sab:11:2>"},
      // Integers before other numbers: an integral double is written without ".0".
      {AcisToken::raw(4, {5, 0, 0, 0}), "5"},
      {AcisToken::raw(6, doubles({2})), "2"},
      {AcisToken::raw(6, doubles({0.5})), "0.5"},
      // Counted strings: types 13 and 14 give the bare text, the others "@" and the length.
      {AcisToken::raw(7, {0x02, 'h', 'i'}), "@2 hi"},
      {AcisToken::raw(18, {0x02, 0, 0, 0, 'h', 'i'}), "@2 hi"},
      {AcisToken::raw(13, {0x02, 'o', 'k'}), "ok"},
      {AcisToken::raw(14, {0x02, 'o', 'k'}), "ok"},
  };
  // The expected text doubles as the failure message, which identifies the row that failed.
  for (const auto& c : cases) EXPECT_EQ(acis_value_text(c.value), c.text) << c.text;
}

TEST(TableRecordDefaults, symbol_table_records_start_from_their_defaults) {
  const LayerRecord layer = LayerRecord::named("0");
  EXPECT_EQ(layer.color, CadColor::index(7));
  EXPECT_EQ(layer.line_type, "Continuous");
  EXPECT_EQ(layer.line_weight, LineWeight::by_default());
  EXPECT_TRUE(layer.plot);
  EXPECT_FALSE(layer.off || layer.frozen || layer.locked);
  const VPortRecord vport = VPortRecord::named("*Active");
  EXPECT_EQ(vport.view_height, 10.0);
  EXPECT_EQ(vport.snap_spacing.x, 0.5);
  EXPECT_EQ(vport.view_center.x, 0.0);
  // Whole records are compared, so a default that differed from one call to the next, or between a
  // literal and a std::string name, would show here.
  EXPECT_EQ(DimStyleRecord::named("Standard"), DimStyleRecord::named(std::string("Standard")));
}

}  // namespace
}  // namespace kestrand
