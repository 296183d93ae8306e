// The DWG classes section ("AcDb:Classes") of one release: the class records
// written through the record writer of the DWG bit streams, then framed by
// the section's sentinels, size and CRC. The writer and the framing belong to
// the DWG bit streams; they come in through two callables:
//   make_writer(version_class, version) -> Writer, where Writer offers
//     arm_size_placeholder()            records the position, writes 4 bytes 0
//     write_bit_short(uint16_t)         BS
//     write_bit_long(uint32_t)          BL
//     write_raw_char(uint8_t)           RC
//     write_bit(bool)                   B
//     write_variable_text(std::string_view)  T, to the text stream from class 4 on
//     into_record_bytes() -> std::vector<uint8_t>
//   frame(version, maintenance, data) -> std::vector<uint8_t>
// write_dwg_classes(version, classes, maintenance, code_page) of
// io/dwg/dwg_writer/class_list.h supplies both and is what the writer calls.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "document/cad_document.h"

namespace kestrand {

// The version class and the version byte the classes section is written with.
struct ClassSectionLayout {
  uint8_t version_class = 2;
  DwgVersion version = DwgVersion::Unknown;
  bool headed = false;            // AC1018 and later
  bool size_placeholder = false;  // AC1021 and later
};

ClassSectionLayout class_section_layout(DwgVersion version);

template <class MakeWriter, class Frame>
std::vector<uint8_t> write_dwg_classes(DwgVersion version, const std::vector<DxfClass>& classes, uint8_t maintenance,
                                       MakeWriter&& make_writer, Frame&& frame) {
  const ClassSectionLayout layout = class_section_layout(version);
  auto writer = make_writer(layout.version_class, layout.version);
  if (layout.size_placeholder) writer.arm_size_placeholder();
  if (layout.headed) {
    int16_t largest = 0;
    for (size_t i = 0; i < classes.size(); ++i) {
      if (i == 0 || classes[i].class_number > largest) largest = classes[i].class_number;
    }
    writer.write_bit_short(static_cast<uint16_t>(largest));
    writer.write_raw_char(0);
    writer.write_raw_char(0);
    writer.write_bit(true);
  }
  for (const DxfClass& c : classes) {
    writer.write_bit_short(static_cast<uint16_t>(c.class_number));
    writer.write_bit_short(c.proxy_flags);
    writer.write_variable_text(c.application_name);
    writer.write_variable_text(c.cpp_class_name);
    writer.write_variable_text(c.dxf_name);
    writer.write_bit(c.was_a_proxy);
    writer.write_bit_short(c.item_class_id);
    if (layout.headed) {
      writer.write_bit_long(static_cast<uint32_t>(c.instance_count));
      writer.write_bit_long(static_cast<uint32_t>(c.dwg_version));
      writer.write_bit_long(static_cast<uint32_t>(c.maintenance_version));
      writer.write_bit_long(static_cast<uint32_t>(c.extra_word_1));
      writer.write_bit_long(static_cast<uint32_t>(c.extra_word_2));
    }
  }
  std::vector<uint8_t> data = writer.into_record_bytes();
  return frame(version, maintenance, std::move(data));
}

}  // namespace kestrand
