// Sub-readers of four small objects: MLINESTYLE, DICTIONARYVAR, SORTENTSTABLE
// and WIPEOUTVARIABLES. Each handles its handle and owner itself and drops
// every code it does not know.
#include "core/cad_color.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "support/dictionary_names.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

// Each reader loops over next_object_pair until no pair is left, files the values by group code
// into a local record and returns it. Values that cannot be read leave the record's defaults
// alone. Pair order matters in two of them: line style elements take the properties that follow
// their offset, and the sort table joins an entity handle to the sort handle after it.
CadResult<MLineStyle> read_mlinestyle_object(DxfPairStream& stream) {
  MLineStyle style;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return style;
    switch (pair->code) {
      case 2: style.name = pair->text; break;
      case 3: style.description = pair->text; break;
      case 5:
        if (const auto h = strict_handle(*pair)) style.common.handle = *h;
        break;
      case 6:
        // A line type belongs to the element opened last; one that comes before any element is
        // dropped.
        if (!style.elements.empty()) style.elements.back().line_type = pair->text;
        break;
      case 49:
        if (const auto v = pair_as_real(*pair)) {
          // An offset opens a new element, and the 62 and 6 pairs after it fill that element until
          // the next 49.
          MLineStyleElement element;
          element.offset = *v;
          style.elements.push_back(std::move(element));
        }
        break;
      case 51:
        // The stream holds degrees and the record radians, so 90 is stored as about 1.5708.
        if (const auto v = pair_as_real(*pair)) style.start_angle = *v * kRadiansPerDegree;
        break;
      case 52:
        if (const auto v = pair_as_real(*pair)) style.end_angle = *v * kRadiansPerDegree;
        break;
      case 62:
        if (const auto v = pair_as_int16(*pair)) {
          const CadColor color = cad_color_from_number(*v);
          // The same code has two meanings by position: before the first element it is the fill
          // colour, afterwards the colour of the latest element.
          if (style.elements.empty()) style.fill_color = color;
          else style.elements.back().color = color;
        }
        break;
      case 330:
        if (const auto h = strict_handle(*pair)) style.common.owner = *h;
        break;
      default: break;
    }
  }
}

CadResult<DictionaryVariable> read_dictionaryvar_object(DxfPairStream& stream) {
  DictionaryVariable variable;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return variable;
    switch (pair->code) {
      case 1: variable.value = pair->text; break;
      case 5:
        if (const auto h = strict_handle(*pair)) variable.common.handle = *h;
        break;
      case 280:
        if (const auto v = pair_as_int16(*pair)) variable.schema = *v;
        break;
      case 330:
        if (const auto h = strict_handle(*pair)) variable.common.owner = *h;
        break;
      default: break;
    }
  }
}

// Interprets the pairs and also keeps them all as raw text, together with the format version they
// were read under.
CadResult<SortEntsTable> read_sortentstable_object(DxfPairStream& stream, DwgVersion format_version) {
  SortEntsTable table;
  table.dxf_pairs_version = static_cast<std::uint8_t>(format_version);
  std::vector<std::pair<std::int32_t, std::string>> raw;
  bool in_group = false;
  bool past_marker = false;
  std::optional<std::uint64_t> pending_entity;
  SortEntryIndex entry_index;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    // Copied before the switch, so pairs with unknown codes or unreadable handles are kept too.
    raw.emplace_back(pair->code, pair->text);
    const std::string_view trimmed = trim_white_space(pair->text);
    switch (pair->code) {
      // A different 100 marker turns this off again, and with it the reading of 330 as the block
      // record.
      case 100: past_marker = trimmed == "AcDbSortentsTable"; break;
      case 102: in_group = !trimmed.empty() && trimmed.front() == '{'; break;
      case 330: {
        const auto h = vorn::parse_hex_uint64(trimmed);
        // Before the marker, a 330 outside a group is the owner and one inside a group is ignored.
        // After the marker it names the block record.
        if (!in_group && !past_marker) {
          if (h) table.common.owner = *h;
          in_group = false;
          past_marker = false;
        } else if (past_marker) {
          if (h) table.block_record = *h;
        }
        break;
      }
      case 331:
        if (const auto h = strict_handle(*pair)) pending_entity = *h;
        break;
      case 5: {
        const auto h = strict_handle(*pair);
        if (!h) break;
        // A zero handle means the table's own has not been read yet, so the first 5 supplies it
        // and later ones are sort handles. With 5 = A0, 331 = 1B, 5 = 1C, the table is A0 and
        // entity 1B gets sort handle 1C.
        if (table.common.handle == 0) {
          table.common.handle = *h;
        } else if (pending_entity) {
          set_sort_handle(table, entry_index, *pending_entity, *h);
          // Cleared once used, so a further 5 without its own 331 adds no entry.
          pending_entity.reset();
        }
        break;
      }
      default: break;
    }
  }
  table.dxf_pairs = std::move(raw);
  return table;
}

CadResult<WipeoutVariables> read_wipeoutvariables_object(DxfPairStream& stream) {
  WipeoutVariables variables;
  // This value stands when the object has no readable 70.
  variables.display_frame = 1;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return variables;
    switch (pair->code) {
      case 5:
        if (const auto h = strict_handle(*pair)) variables.common.handle = *h;
        break;
      case 70:
        if (const auto v = pair_as_int16(*pair)) variables.display_frame = *v;
        break;
      case 330:
        if (const auto h = strict_handle(*pair)) variables.common.owner = *h;
        break;
      default: break;
    }
  }
}

}  // namespace kestrand
