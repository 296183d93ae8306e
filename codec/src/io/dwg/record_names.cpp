#include "io/dwg/record_names.h"

#include <cstdlib>

#include "tables/name_key.h"

namespace kestrand {

std::optional<std::string> strip_numbered_suffix(std::string_view name) {
  const std::size_t at = name.rfind(" @ ");
  if (at == std::string_view::npos || at == 0 || at + 3 >= name.size()) return std::nullopt;
  if (name.find_first_not_of("0123456789", at + 3) != std::string_view::npos) return std::nullopt;
  return std::string(name.substr(0, at));
}

std::vector<ExtendedDataItem> build_design_center_xdata(std::int16_t units) {
  return {ExtendedDataItem::string("DesignCenter Data"), ExtendedDataItem::open_brace(), ExtendedDataItem::int16(1),
          ExtendedDataItem::int16(units), ExtendedDataItem::close_brace()};
}

std::string decoder_failure_message(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text != nullptr ? std::string(text) : std::string("Record decoder failed");
  } catch (const std::exception& error) {
    // A standard exception is this language's text-carrying failure, so its text counts as the failure's text.
    return error.what();
  } catch (...) {
  }
  return "Record decoder failed";
}

DxfClass prepare_class_entry(const DxfClass& entry, const std::map<std::uint16_t, std::uint32_t>& counts,
                             bool writer_flag) {
  static constexpr std::string_view kKeepZombieFlag[] = {"SCALE",         "LAYOUT",          "PLOTSETTINGS",
                                                         "DICTIONARYVAR", "ACDBPLACEHOLDER", "ACDBDICTIONARYWDFLT"};
  // `was_a_proxy` is the class's was-a-zombie flag (group 280), under the class record's own field name.
  DxfClass out = entry;
  const auto it = counts.find(static_cast<std::uint16_t>(out.class_number));
  if (it != counts.end()) {
    // A class the object writer wrote records of is counted and never a zombie.
    out.instance_count = static_cast<std::int32_t>(it->second);
    out.was_a_proxy = false;
  } else if (writer_flag && out.dwg_version == 0 && out.maintenance_version == 0) {
    out.instance_count = 0;
    bool keep = false;
    for (const std::string_view name : kKeepZombieFlag) keep = keep || vorn::equals_ignoring_ascii_case(out.dxf_name, name);
    if (!keep) out.was_a_proxy = true;
  }
  // Any other class is copied unchanged, its count included.
  return out;
}

std::vector<DxfClass> prepare_classes_for_writing(const std::vector<DxfClass>& classes,
                                                  const std::map<std::uint16_t, std::uint32_t>& counts,
                                                  bool writer_flag) {
  std::vector<DxfClass> out;
  out.reserve(classes.size());
  for (const DxfClass& entry : classes) out.push_back(prepare_class_entry(entry, counts, writer_flag));
  return out;
}

}  // namespace kestrand
