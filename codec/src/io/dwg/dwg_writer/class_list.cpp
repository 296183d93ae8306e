#include "io/dwg/dwg_writer/class_list.h"

#include <string_view>

#include "document/classes_section.h"
#include "io/dwg/dwg_stream_writers/classes_section_frame.h"
#include "io/dwg/dwg_stream_writers/merged_writer.h"
#include "io/dwg/record_names.h"
#include "support/read_diagnostics.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// The class records' writer: the record writer of the DWG bit streams.
class ClassRecordWriter {
 public:
  ClassRecordWriter(DwgVersionClass version_class, DwgVersion version, CodePage code_page)
      : m_writer(version_class, version, code_page) {}

  void arm_size_placeholder() { m_writer.reserve_size_field(); }
  void write_bit_short(std::uint16_t v) { m_writer.main.write_bit_short(static_cast<std::int16_t>(v)); }
  void write_bit_long(std::uint32_t v) { m_writer.main.write_bit_long(static_cast<std::int32_t>(v)); }
  void write_raw_char(std::uint8_t v) { m_writer.main.write_raw_char(v); }
  void write_bit(bool v) { m_writer.main.write_bit(v); }
  void write_variable_text(std::string_view v) { m_writer.write_text(v); }
  std::vector<std::uint8_t> into_record_bytes() { return m_writer.into_record_bytes(); }

 private:
  MergedWriter m_writer;
};

}  // namespace

std::vector<DxfClass> collect_dwg_classes(const CadDocument& document, const ClassInstanceCounts& counts,
                                          bool all_encoded) {
  return prepare_classes_for_writing(document.classes.classes, counts, all_encoded);
}

std::vector<std::uint8_t> write_dwg_classes(DwgVersion version, const std::vector<DxfClass>& classes,
                                            std::uint8_t maintenance_version, CodePage code_page) {
  return write_dwg_classes_with(
      version, classes, maintenance_version,
      [code_page](DwgVersionClass version_class, DwgVersion layout_version) {
        return ClassRecordWriter(version_class, layout_version, code_page);
      },
      [](DwgVersion frame_version, std::uint8_t maintenance, std::vector<std::uint8_t> data) {
        return frame_classes_section(frame_version, maintenance, data);
      });
}

}  // namespace kestrand
