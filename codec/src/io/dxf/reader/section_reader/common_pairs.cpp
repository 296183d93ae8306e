// The common groups of entity records and the reactor and extension-dictionary
// application groups.
#include "io/dxf/reader/section_reader/common_pairs.h"

#include <string_view>
#include <utility>

#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/xdata_reader.h"

namespace kestrand {

namespace {

// Group 102: the two groups the common data keeps, other named groups skipped.
CadResult<void> read_common_application_group(DxfPairStream& stream, const DxfPair& pair, CadEntityCommon& common) {
  // The names below are compared exactly and with case, so surrounding blanks have to go first.
  const std::string_view name = trim_white_space(pair.text);
  if (name == "{ACAD_REACTORS") {
    // A later group of the same name replaces the earlier list instead of adding to it. If the
    // stream fails, the assignment is not reached and the old list stays.
    common.reactors = KESTRAND_TRY(read_reactors_group(stream));
  } else if (name == "{ACAD_XDICTIONARY") {
    common.extension_dictionary = KESTRAND_TRY(read_xdictionary_group(stream));
  } else if (!name.empty() && name.front() == '{') {
    // The whole block is passed over so that a 330 inside it cannot reach the caller's loop and be
    // taken for the owner handle. A 102 text without an opening brace consumes nothing more.
    KESTRAND_TRY(skip_group_block(stream));
  }
  return {};
}

// Group 1001: the whole extended-data run replaces the record's extended data;
// the pair that ended the run goes back for the caller's loop.
CadResult<void> read_common_xdata(DxfPairStream& stream, const DxfPair& pair, CadEntityCommon& common) {
  // The 1001 pair goes back first because read_xdata takes the run, its opening pair included,
  // from the stream.
  stream.push_back(pair);
  XdataRun run = KESTRAND_TRY(read_xdata(stream));
  common.extended_data = std::move(run.data);
  if (run.next) stream.push_back(std::move(*run.next));
  return {};
}

}  // namespace

// True means that the code belongs here, not that its value was good: a malformed number leaves
// the field as it was and the pair still counts as handled. Groups 62 and 420 both set the colour,
// so whichever comes later in the record wins.
CadResult<bool> read_common_entity_pair(DxfPairStream& stream, const DxfPair& pair, CadEntityCommon& common) {
  switch (pair.code) {
    case 5:
      if (const auto handle = pair_as_handle(pair)) common.handle = *handle;
      return true;
    case 6: common.linetype = SharedName(pair.text); return true;
    case 8: common.layer = SharedName(pair.text); return true;
    case 48:
      if (const auto scale = pair_as_real(pair)) common.linetype_scale = *scale;
      return true;
    case 60:
      if (const auto value = pair_as_int16(pair)) common.invisible = *value != 0;
      return true;
    case 62:
      if (const auto value = pair_as_int16(pair)) common.color = cad_color_from_number(*value);
      return true;
    case 67:
      // Comparing optionals makes an unreadable value simply unequal to 1. Any value other than 1
      // leaves the mode unchanged rather than resetting it.
      if (pair_as_int16(pair) == std::optional<std::int16_t>(1)) common.entity_mode = 1;
      return true;
    case 102: KESTRAND_TRY(read_common_application_group(stream, pair, common)); return true;
    case 330:
      if (const auto handle = pair_as_handle(pair)) common.owner_handle = *handle;
      return true;
    case 348:
      // Handles are added one by one here, unlike the single-valued fields around it.
      if (const auto handle = pair_as_handle(pair)) common.add_visual_style_handle(*handle);
      return true;
    case 370:
      if (const auto value = pair_as_int16(pair)) common.line_weight = line_weight_from_number(*value);
      return true;
    case 420:
      if (const auto color = true_color_from_raw_value(pair)) common.color = *color;
      return true;
    case 430: common.set_color_name(pair.text); return true;
    case 440:
      if (const auto value = pair_as_int32(pair)) common.transparency = transparency_from_raw_value(*value);
      return true;
    case 1001: KESTRAND_TRY(read_common_xdata(stream, pair, common)); return true;
    default: return false;
  }
}

CadResult<std::vector<std::uint64_t>> read_reactors_group(DxfPairStream& stream) {
  std::vector<std::uint64_t> reactors;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    // Any 102 pair closes the group, whatever its text, so a group nested inside would end it
    // early.
    if (!pair || pair->code == 102) break;
    if (pair->code != 330) continue;
    // An unreadable handle is dropped without a placeholder, so the list can be shorter than the
    // run of 330 pairs.
    if (const auto handle = pair_as_handle(*pair)) reactors.push_back(*handle);
  }
  return reactors;
}

CadResult<std::optional<std::uint64_t>> read_xdictionary_group(DxfPairStream& stream) {
  std::optional<std::uint64_t> dictionary;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair || pair->code == 102) break;
    if (pair->code != 360) continue;
    // An unreadable 360 does not erase a good one read before it.
    if (const auto handle = pair_as_handle(*pair)) dictionary = *handle;
  }
  return dictionary;
}

}  // namespace kestrand
