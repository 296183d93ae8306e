// IMAGEDEF, RASTERVARIABLES, WIPEOUTVARIABLES and underlay definition bodies.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

// Checks the bodies of image definitions, the two variables records and underlay definitions by
// writing a record with RecordBuilder and passing its reader to the matching DwgObjectReader
// method. Distinct values reveal exchanged fields, and several releases are used because texts
// move out of the main stream from AC1021 on.
TEST(ImageDefReader, SizesAreRawDoubles) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1021}) {
    RecordBuilder b(version);
    b.main.write_bit_long(70000);
    b.main.write_raw_double(640.0);
    b.main.write_raw_double(480.0);
    b.write_text("C:/maps/site.png");
    b.main.write_bit(true);
    b.main.write_raw_char(2);
    b.main.write_raw_double(1.0);  // a BD would spend two bits on 1.0
    b.main.write_raw_double(0.5);
    MergedReader r = b.reader();
    ImageDefBody out;
    DwgObjectReader::read_image_def(out, r);
    EXPECT_EQ(out, (ImageDefBody{70000, 640.0, 480.0, "C:/maps/site.png", true, 2, 1.0, 0.5}));
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

TEST(ImageDefReader, VariablesRecords) {
  RecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_long(0);
  b.main.write_bit_short(1);
  b.main.write_bit_short(1);
  b.main.write_bit_short(5);
  MergedReader r = b.reader();
  RasterVariablesBody out;
  DwgObjectReader::read_raster_variables(out, r);
  EXPECT_EQ(out, (RasterVariablesBody{0, 1, 1, 5}));

  // Distinct values: class version, frame, quality and units in that order.
  RecordBuilder d(DwgVersion::AC1032);
  d.main.write_bit_long(70000);
  d.main.write_bit_short(2);
  d.main.write_bit_short(0);
  // A value above 255 needs the 16-bit form of the BS, so a reader that takes one byte fails here.
  d.main.write_bit_short(300);
  MergedReader dr = d.reader();
  DwgObjectReader::read_raster_variables(out, dr);
  EXPECT_EQ(out, (RasterVariablesBody{70000, 2, 0, 300}));
  EXPECT_EQ(dr.first_stream_error(), std::nullopt);

  RecordBuilder w(DwgVersion::AC1018);
  w.main.write_2bits(3);  // BS code 3: the value 256
  MergedReader wr = w.reader();
  // The record is a single BS, so the value is returned directly and there is no body to fill.
  EXPECT_EQ(DwgObjectReader::read_wipeout_variables(wr), 256);
}

TEST(UnderlayDefinitionReader, TextsFromTheStreamOfTheRelease) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    RecordBuilder b(version);
    b.write_text("plan.pdf");
    b.write_text("2");
    MergedReader r = b.reader();
    UnderlayDefinitionBody out;
    DwgObjectReader::read_underlay_definition(out, r);
    EXPECT_EQ(out.file_name, "plan.pdf");
    EXPECT_EQ(out.name, "2");
    // From AC1021 on the main stream stays untouched. Before that each text costs a 10-bit length
    // (two code bits and a byte) plus 8 bits per character: 74 for "plan.pdf" and 18 for "2",
    // together 92.
    EXPECT_EQ(r.main().bit_position(), version_at_least(version, DwgVersion::AC1021) ? 0 : (10 + 8 * 8) + (10 + 8));
  }
}

}  // namespace
}  // namespace kestrand
