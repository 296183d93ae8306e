// The handles of object-context data records as the DWG object writer codes
// them: the scale as a hard pointer, a hatch view's view as a soft owner.
#include <gtest/gtest.h>

#include "io/dwg/object_writer_record_split.h"

namespace kestrand {
namespace {

TEST(ObjectWriterContexts, HatchViewScaleAndViewReferences) {
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    Scale scale;
    scale.name = "1:4";
    scale.drawing_units = 4.0;
    const std::uint64_t scale_handle = insert_test_object(document, CadObject(scale));
    HatchContextData hatch;
    hatch.view = document.header.model_space_block_handle;
    hatch.view_angle = 0.5;
    ObjectContextData context;
    context.sub_kind = 10;
    context.version = 4;
    context.scale = scale_handle;
    context.payload = hatch;
    const std::uint64_t handle = insert_test_object(document, CadObject(context));

    const ReadBack back = read_back_with_no_failure(document, target);
    WrittenRecord record = split_written_record(back, document, target, handle);
    EXPECT_EQ(read_coded_reference(record, handle), (std::pair<std::uint8_t, std::uint64_t>{5, scale_handle}));
    EXPECT_EQ(read_coded_reference(record, handle), (std::pair<std::uint8_t, std::uint64_t>{2, hatch.view}));
  }
}

}  // namespace
}  // namespace kestrand
