// CLASSES section loop.
#include "io/dxf/reader/section_reader/classes_section.h"

#include <limits>
#include <vector>

#include "io/dxf/reader/section_reader/group_values.h"

namespace kestrand {

namespace {

// One CLASS record after its 0 pair, up to the next 0 pair (pushed back).
CadResult<DxfClass> read_class_record(DxfPairStream& stream) {
  DxfClass entry = DxfClass::make(std::string(), std::string());
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) return entry;
    if (pair->code == 0) {
      stream.push_back(std::move(*pair));
      return entry;
    }
    switch (pair->code) {
      case 1: entry.dxf_name = std::move(pair->text); break;
      case 2: entry.cpp_class_name = std::move(pair->text); break;
      case 3: entry.application_name = std::move(pair->text); break;
      case 90:
        if (const auto value = pair_as_int32(*pair)) entry.proxy_flags = static_cast<std::uint16_t>(*value & 0xFFFF);
        break;
      case 91:
        if (const auto value = pair_as_int32(*pair)) entry.instance_count = *value;
        break;
      case 280:
        if (const auto value = pair_as_int16(*pair)) entry.was_a_proxy = *value != 0;
        break;
      case 281:
        if (const auto value = pair_as_int16(*pair)) {
          entry.is_an_entity = *value != 0;
          entry.item_class_id = entry.is_an_entity ? 498 : 499;
        }
        break;
      default: break;
    }
  }
}

// The named CLASS records up to ENDSEC, in file order.
CadResult<void> read_class_records(DxfSectionReader& reader, std::vector<DxfClass>& read) {
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(reader.stream.next_group_pair());
    if (!pair) return {};
    if (pair->code != 0) continue;
    if (pair->text == "ENDSEC") return {};
    if (pair->text != "CLASS") continue;
    DxfClass entry = KESTRAND_TRY(read_class_record(reader.stream));
    if (!entry.dxf_name.empty()) read.push_back(std::move(entry));
  }
}

}  // namespace

CadResult<void> read_classes_section(DxfSectionReader& reader, CadDocument& document) {
  // The classes go in as one batch, numbered as if inserted one by one: a
  // class number is looked up among the numbers in use once per section, not
  // once per class, so a file listing very many classes reads in linear time.
  // The classes read before a failure are kept, as they were one by one.
  std::vector<DxfClass> read;
  CadResult<void> result = read_class_records(reader, read);
  document.classes.insert_all(std::move(read));
  return result;
}

}  // namespace kestrand
