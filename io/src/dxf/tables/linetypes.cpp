// LTYPE records: the pattern elements (dashes, gaps, dots, and text or shape
// elements with their style, scale, rotation and offsets), at most 256.
#include <cstdint>

#include "dxf/tables/tables_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

// Finds a linetype's elements in one pass: a group 49 opens an element, and the groups after it
// fill that element until the next 49.
void read_linetype_record(Tags record, doc::Drawing& drawing, ImportReferences& refs, TableIndexes& indexes) {
  const dxf::DxfTag* name_tag = first_tag(record, 2);
  if (name_tag == nullptr) return;
  std::string name = name_tag->text();
  if (name.empty()) return;
  const std::string key = ascii_lowercase(name);
  // The first definition of a name wins; the defaults of a new drawing cannot be redefined.
  if (indexes.linetypes.contains(key)) return;
  // Tested before the key is inserted, so a linetype refused here is not indexed as present.
  if (drawing.linetypes.size() >= kMaxTableEntries) return;
  indexes.linetypes.insert(key);

  doc::Linetype lt;
  lt.name = std::move(name);
  doc::LinetypeElement* current = nullptr;
  auto complex = [&] { return current && (current->text || current->shape); };
  for (const auto& t : record) {
    // Codes from 1000 up are extended data, not pattern groups.
    if (t.code >= 1000) break;
    if (t.code == 49) {
      // The linetype is kept with the elements read so far and counted once, since the loop ends
      // here. The counter stops at its maximum instead of wrapping to zero.
      if (lt.pattern.size() >= kMaxLinetypeElements) {
        if (refs.cut_linetypes != UINT64_MAX) ++refs.cut_linetypes;
        break;
      }
      lt.pattern.push_back({});
      // Growing the vector can move its elements, so the pointer is taken again after each push.
      current = &lt.pattern.back();
      current->length = tag_number(t);
      continue;
    }
    if (current == nullptr) continue;
    switch (t.code) {
      case 74: {
        const std::int64_t flags = t.as_int();
        current->rotation_absolute = (flags & 1) != 0;
        // An empty text or a zero shape number marks the kind of element, and the groups below are
        // ignored until it is set. Text is tested first, so flags 6 give a text element.
        if ((flags & 2) != 0) current->text = std::string{};
        else if ((flags & 4) != 0) current->shape = std::uint16_t{0};
        break;
      }
      case 75:
        if (current->shape) {
          const std::int64_t v = t.as_int();
          current->shape = static_cast<std::uint16_t>(v >= 0 && v <= 65535 ? v : 0);
        }
        break;
      case 9:
        if (current->text) current->text = t.text();
        break;
      case 46:
        if (complex()) current->scale = tag_number(t);
        break;
      case 50:
        if (complex()) current->rotation = tag_number(t);
        break;
      case 44:
        if (complex()) current->offset_x = tag_number(t);
        break;
      case 45:
        if (complex()) current->offset_y = tag_number(t);
        break;
      case 340:
        if (complex()) {
          // Trimmed and upper-cased before the lookup; a handle that is not found clears the
          // style.
          const auto found = indexes.style_by_handle.find(ascii_uppercase(trim_unicode_space(t.text())));
          if (found != indexes.style_by_handle.end()) current->style = found->second;
          else current->style.reset();
        }
        break;
      default: break;
    }
  }
  lt.description = first_text(record, 3);
  drawing.linetypes.push_back(std::move(lt));
}

}  // namespace vorn::io
