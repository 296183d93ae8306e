/*
 * Walks the entities first and the object table second, and returns the first refusal it meets, or
 * an empty success. Two things are refused: a named colour when the target is below AC1018, asked
 * of the entities and of the attributes of an INSERT, and a custom record whose raw data does not
 * fit the target. The target is the version stored in the document itself.
 */
#include "io/dwg/dwg_writer/prewrite_check.h"

#include <fmt/format.h>

#include "io/dwg/version_info.h"

namespace kestrand {

namespace {

// Either a non-empty name or a non-zero handle is enough; an empty name together with handle 0
// counts as no named colour.
bool carries_named_color(const CadEntityCommon& common) {
  const auto& name = common.color_name();
  const auto& reference = common.color_handle();
  return (name && !name->empty()) || (reference && *reference != 0);
}

// Raw data fits a target when there is some, the target is not AC1009 and
// the data is marked for every release (0xFF) or for the target itself.
bool raw_data_fits(bool present, std::uint8_t data_release, DwgVersion target) {
  // AC1009 is ruled out even for data marked 0xFF, so a custom entity or object makes the check
  // fail for that target.
  return present && target != DwgVersion::AC1009 &&
         (data_release == 0xFF || data_release == static_cast<std::uint8_t>(target));
}

CadError custom_refusal(std::string_view what, std::string_view type_name, std::uint64_t handle, DwgVersion target) {
  return CadError::not_implemented(fmt::format("Cannot encode custom {} {} at handle {} as DWG {}: compatible raw DWG data is required",
                                               what, type_name, alternate_upper_hex(handle), dwg_version_name(target)));
}

}  // namespace

CadResult<void> check_writable_for_release(const CadDocument& document) {
  const DwgVersion target = document.version;
  const bool before_r2004 = !version_at_least(target, DwgVersion::AC1018);
  for (const SharedEntity& shared : document.entities) {
    // The null test has to come first, since the type tests and the reference below dereference
    // the pointer.
    if (!shared || shared->is<Block>() || shared->is<BlockEnd>()) continue;
    const CadEntity& entity = *shared;
    if (before_r2004) {
      // The attributes are tested before their INSERT, so an attribute's handle is the one
      // reported when both carry a named colour.
      if (const Insert* insert = entity.get_if<Insert>()) {
        for (const Attrib& attribute : insert->attributes) {
          if (carries_named_color(attribute.common)) {
            return CadError::not_implemented(fmt::format("Named color on attribute {} requires DWG R2004 or later",
                                                         alternate_upper_hex(attribute.common.handle)));
          }
        }
      }
      if (carries_named_color(entity.common())) {
        return CadError::not_implemented(fmt::format("Named color on entity {} requires DWG R2004 or later",
                                                     alternate_upper_hex(entity.common().handle)));
      }
    }
    if (const UnknownEntity* custom = entity.get_if<UnknownEntity>()) {
      if (!raw_data_fits(custom->raw_dwg_record.has_value(), custom->source_version, target)) {
        return custom_refusal("entity", custom->dxf_name, custom->common.handle, target);
      }
    }
  }
  // Ascending handles, so the object reported does not depend on hash order.
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    const PreservedRecord* custom = document.objects.find_as<PreservedRecord>(handle);
    if (custom == nullptr) continue;
    // Presence means non-empty bytes here, while the entity check asks whether the optional is
    // set.
    if (!raw_data_fits(!custom->dwg_data.empty(), custom->dwg_version, target)) {
      return custom_refusal("object", custom->record_name, handle, target);
    }
  }
  return {};
}

}  // namespace kestrand
