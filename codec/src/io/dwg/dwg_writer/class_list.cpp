/*
 * Brings the instance counts of the document's classes in line with the records written, and turns
 * a class list into the bytes of the classes section. collect_dwg_classes copies the list in order
 * through prepare_class_entry, leaving the document itself unchanged. write_dwg_classes hands the
 * shared layout routine two callbacks, one that creates a bit writer and one that frames the
 * finished record bytes. The counts have to be complete before the list is collected, since they
 * are copied into the entries.
 */
#include "io/dwg/dwg_writer/class_list.h"

#include <string_view>

#include "document/classes_section.h"
#include "io/dwg/dwg_stream_writers/classes_section_frame.h"
#include "io/dwg/dwg_stream_writers/merged_writer.h"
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
  // The cast only changes the signedness the bit writer expects; the bits stay the same, so 65535
  // passes as -1.
  void write_bit_short(std::uint16_t v) { m_writer.main.write_bit_short(static_cast<std::int16_t>(v)); }
  void write_bit_long(std::uint32_t v) { m_writer.main.write_bit_long(static_cast<std::int32_t>(v)); }
  void write_raw_char(std::uint8_t v) { m_writer.main.write_raw_char(v); }
  void write_bit(bool v) { m_writer.main.write_bit(v); }
  void write_variable_text(std::string_view v) { m_writer.write_text(v); }
  std::vector<std::uint8_t> into_record_bytes() { return m_writer.into_record_bytes(); }

 private:
  MergedWriter m_writer;
};

bool keeps_zombie_bit_clear(std::string_view name) {
  for (const std::string_view exempt :
       {"SCALE", "LAYOUT", "PLOTSETTINGS", "DICTIONARYVAR", "ACDBPLACEHOLDER", "ACDBDICTIONARYWDFLT"}) {
    if (vorn::equals_ignoring_ascii_case(name, exempt)) return true;
  }
  return false;
}

}  // namespace

DxfClass prepare_class_entry(const DxfClass& entry, const ClassInstanceCounts& counts, bool all_encoded) {
  DxfClass out = entry;
  const auto it = counts.find(static_cast<std::uint16_t>(entry.class_number));
  if (it != counts.end()) {
    // A count found for the class replaces the stored one whether or not all records were encoded.
    out.instance_count = static_cast<std::int32_t>(it->second);
  } else if (all_encoded) {
    // A missing count proves that the class has no records only when everything was encoded.
    // Otherwise the entry keeps the count it came with.
    out.instance_count = 0;
    // The mark is only ever set here, so a class that already carries it keeps it. With both
    // version words 0, an unused SCALE gets count 0 but no new mark.
    if (out.dwg_version == 0 && out.maintenance_version == 0 && !keeps_zombie_bit_clear(out.dxf_name)) {
      out.was_a_proxy = true;
    }
  }
  return out;
}

std::vector<DxfClass> collect_dwg_classes(const CadDocument& document, const ClassInstanceCounts& counts,
                                          bool all_encoded) {
  std::vector<DxfClass> out;
  out.reserve(document.classes.classes.size());
  for (const DxfClass& entry : document.classes.classes) out.push_back(prepare_class_entry(entry, counts, all_encoded));
  return out;
}

// The record layout lives with the document (document/classes_section.h); the
// bit writer and the framing come from here, as the codec's folders go one way.
std::vector<std::uint8_t> write_dwg_classes(DwgVersion version, const std::vector<DxfClass>& classes,
                                            std::uint8_t maintenance_version, CodePage code_page) {
  // This calls the overload that takes the two callbacks, not this function again.
  return write_dwg_classes(
      version, classes, maintenance_version,
      [code_page](DwgVersionClass version_class, DwgVersion layout_version) {
        return ClassRecordWriter(version_class, layout_version, code_page);
      },
      [](DwgVersion frame_version, std::uint8_t maintenance, std::vector<std::uint8_t> data) {
        return frame_classes_section(frame_version, maintenance, data);
      });
}

}  // namespace kestrand
