// The classes-section frame with its CRC.
#include "io/dwg/dwg_stream_writers/classes_section_frame.h"

#include <gtest/gtest.h>

#include "io/dwg/dwg_crc.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ClassesSectionFrame, WorkedExamples) {
  const Bytes abc{'a', 'b', 'c'};
  const Bytes r2004 = frame_classes_section(DwgVersion::AC1018, 0, abc);
  ASSERT_EQ(r2004.size(), 49u);
  EXPECT_EQ((Bytes(r2004.begin() + 16, r2004.begin() + 25)), (Bytes{3, 0, 0, 0, 'a', 'b', 'c', 0xCA, 0x5B}));
  EXPECT_EQ((Bytes(r2004.end() - 8, r2004.end())), Bytes(8, 0));
  const Bytes start{0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5, 0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
  const Bytes end{0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A, 0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
  EXPECT_EQ((Bytes(r2004.begin(), r2004.begin() + 16)), start);
  EXPECT_EQ((Bytes(r2004.begin() + 25, r2004.begin() + 41)), end);

  const Bytes r2018 = frame_classes_section(DwgVersion::AC1032, 0, abc);
  EXPECT_EQ((Bytes(r2018.begin() + 16, r2018.begin() + 29)),
            (Bytes{3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 0xCA, 0x10}));

  const Bytes empty = frame_classes_section(DwgVersion::AC1015, 0, {});
  ASSERT_EQ(empty.size(), 38u);
  EXPECT_EQ(empty[20], 0x3D);
  EXPECT_EQ(empty[21], 0xC0);
  EXPECT_EQ((Bytes(empty.end() - 16, empty.end())), end);
  EXPECT_EQ(dwg_crc16(Bytes{0, 0, 0, 0}, 0xC0C1), 0xC03D);

  EXPECT_EQ(frame_classes_section(DwgVersion::AC1024, 3, abc).size(), 49u);
  EXPECT_EQ(frame_classes_section(DwgVersion::AC1024, 4, abc).size(), 53u);
}

}  // namespace
}  // namespace kestrand
