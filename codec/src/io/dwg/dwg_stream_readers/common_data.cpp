/*
 * Reads the fields that stand at the front of DWG objects and entities, before the data of their
 * own type. The stream carries no field tags, so each read must happen in exactly this order and
 * under exactly these version conditions, or the fields after it are misread. Both readers share
 * the helpers for reactors and the extension dictionary, and fields absent from a version keep
 * their initial values. Failures stay in the merged reader for the caller to check.
 */
#include "io/dwg/dwg_stream_readers/common_data.h"

#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

namespace {

std::vector<std::uint64_t> read_reactors(MergedReader& merged) {
  const std::int32_t count = merged.read_checked_count();
  std::vector<std::uint64_t> reactors;
  reactors.reserve(object_reading::handle_list_room(merged, count));
  // The loop stops at the first failure, so a bad count can't spin on. The list may then be
  // shorter than the count and end with the value of the failed read.
  for (std::int32_t i = 0; i < count && !merged.any_failed(); ++i) reactors.push_back(merged.read_handle_reference());
  return reactors;
}

// Classes 1 and 2 store the handle (0 = none); later classes a "none" bit first.
void read_extension_dictionary(DwgVersionClass version_class, MergedReader& merged, bool& present,
                               std::uint64_t& handle) {
  if (version_class <= 2) {
    handle = merged.read_handle_reference();
    present = handle != 0;
    return;
  }
  // A set bit means no dictionary: nothing more is read, and both outputs keep what the caller put
  // in them.
  if (merged.read_bit()) return;
  present = true;
  handle = merged.read_handle_reference();
}

}  // namespace

ObjectCommonData read_object_common_data(const DwgObjectReader& reader, MergedReader& merged,
                                         std::uint16_t type_code) {
  ObjectCommonData data;
  const DwgVersionClass version_class = reader.version_class();
  data.handle_and_eed = read_object_handle_and_eed(reader, merged, type_code);
  // Class 1 gives the start of its handles here, so it has to be set before the owner, the first
  // handle read in this function.
  if (version_class == 1) merged.set_handle_stream_start(merged.read_raw_long());
  data.owner = merged.read_handle_reference();
  data.reactors = read_reactors(merged);
  read_extension_dictionary(version_class, merged, data.has_extension_dictionary, data.extension_dictionary);
  if (version_at_least(reader.version(), DwgVersion::AC1027)) data.has_binary_data = merged.read_bit();
  return data;
}

EntityCommonData read_entity_common_data(const DwgObjectReader& reader, MergedReader& merged,
                                         std::uint16_t type_code) {
  EntityCommonData data;
  const DwgVersionClass version_class = reader.version_class();
  data.handle_and_eed = read_object_handle_and_eed(reader, merged, type_code);
  if (merged.read_bit()) {
    const std::int64_t size = version_class <= 4 ? std::int64_t{merged.read_raw_long()}
                                                 : static_cast<std::int64_t>(merged.read_bit_long_long());
    // The stored size is checked before it is cast to unsigned, where a negative one would become
    // huge.
    const std::int64_t checked = merged.checked_count_per_item(size, 8);
    data.graphics = merged.read_bytes(static_cast<std::uint64_t>(checked));
  }
  if (version_class == 1) merged.set_handle_stream_start(merged.read_raw_long());
  data.entity_mode = merged.read_2bits();
  // Only mode 0 stores an owner handle; for other modes nothing is read and the owner stays unset.
  if (data.entity_mode == 0) data.owner = merged.read_handle_reference();
  data.reactors = read_reactors(merged);
  read_extension_dictionary(version_class, merged, data.has_extension_dictionary, data.extension_dictionary);
  if (version_at_least(reader.version(), DwgVersion::AC1027)) data.has_binary_data = merged.read_bit();
  if (version_class == 1) {
    data.layer = merged.read_handle_reference();
    if (!merged.read_bit()) {
      // Class 1 has one bit instead of flags. Setting 3 gives callers the same sign as in later
      // classes that an explicit linetype handle was read.
      data.linetype_flags = 3;
      data.linetype = merged.read_handle_reference();
    }
  }
  // The class test comes first so that later classes don't consume a bit they lack. A clear bit
  // means that both neighbour handles follow.
  if (version_class <= 2 && !merged.read_bit()) {
    data.previous_entity = merged.read_handle_reference();
    data.next_entity = merged.read_handle_reference();
    data.has_links = true;
  }
  if (version_class == 1) {
    data.color = merged.read_color_without_names();
  } else {
    const EncColor enc = merged.main().read_enc_color();
    data.color = enc.color;
    data.transparency = enc.transparency;
    // The colour read above only flags the book; its handle is fetched here, before the linetype
    // scale.
    if (version_class >= 3 && enc.book) data.color_book = merged.read_handle_reference();
  }
  data.linetype_scale = merged.read_bit_double();
  if (version_class == 1) {
    data.invisible = merged.read_bit_short() != 0;
    // Class 1 ends here: its layer and linetype were read earlier, and it stores none of the
    // fields below.
    return data;
  }
  data.layer = merged.read_handle_reference();
  data.linetype_flags = merged.read_2bits();
  if (data.linetype_flags == 3) data.linetype = merged.read_handle_reference();
  if (version_class >= 4) {
    data.material_flags = merged.read_2bits();
    if (data.material_flags == 3) data.material = merged.read_handle_reference();
    data.shadow_flags = merged.read_raw_char();
  }
  data.plot_style_flags = merged.read_2bits();
  if (data.plot_style_flags == 3) data.plot_style = merged.read_handle_reference();
  if (version_class >= 5) {
    for (auto& style : data.visual_styles) {
      if (merged.read_bit()) style = merged.read_handle_reference();
    }
  }
  // This is the bit-short coding spelled out and reduced to a truth value: code 2 stands for 0,
  // hence visible, and code 3 for 256, hence invisible.
  switch (merged.read_2bits()) {
    case 0: data.invisible = merged.read_raw_short() != 0; break;
    case 1: data.invisible = merged.read_raw_char() != 0; break;
    case 2: data.invisible = false; break;
    default: data.invisible = true; break;
  }
  data.lineweight = merged.read_raw_char();
  return data;
}

}  // namespace kestrand
