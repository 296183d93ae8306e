// The data every DWG object record (and, further, every entity record) holds
// after its type: own handle, extended data, owner, reactors, extension
// dictionary and, for entities, graphics, layer, linetype, colour and the rest.
// Type-specific readers call one of these first and then read their own fields
// from the same merged reader; neither fails (bad data leaves zeros and an error
// in the merged reader, checked once by the caller).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "kestrand/io/dwg/dwg_stream_readers/object_reader.h"

namespace kestrand {

struct ObjectCommonData {
  bool has_extension_dictionary = false;
  std::uint64_t extension_dictionary = 0;
  ObjectHandleAndEed handle_and_eed;
  std::vector<std::uint64_t> reactors;
  std::uint64_t owner = 0;
  bool has_binary_data = false;
};

struct EntityCommonData {
  ObjectHandleAndEed handle_and_eed;
  std::optional<std::vector<std::uint8_t>> graphics;
  std::uint8_t entity_mode = 0;
  std::uint64_t owner = 0;
  std::vector<std::uint64_t> reactors;
  bool has_extension_dictionary = false;
  std::uint64_t extension_dictionary = 0;
  bool has_binary_data = false;
  std::uint64_t layer = 0;
  std::uint8_t linetype_flags = 0;
  std::uint64_t linetype = 0;
  std::uint64_t previous_entity = 0;
  std::uint64_t next_entity = 0;
  bool has_links = false;
  CadColor color = CadColor::by_layer();
  CadTransparency transparency = CadTransparency::by_layer();
  std::optional<std::uint64_t> color_book;
  double linetype_scale = 1.0;
  std::uint8_t material_flags = 0;
  std::uint64_t material = 0;
  std::uint8_t shadow_flags = 0;
  std::uint8_t plot_style_flags = 0;
  std::uint64_t plot_style = 0;
  std::array<std::optional<std::uint64_t>, 3> visual_styles;
  bool invisible = false;
  std::uint8_t lineweight = 0;
};

ObjectCommonData read_object_common_data(const DwgObjectReader& reader, MergedReader& merged,
                                         std::uint16_t type_code);
EntityCommonData read_entity_common_data(const DwgObjectReader& reader, MergedReader& merged,
                                         std::uint16_t type_code);

}  // namespace kestrand
