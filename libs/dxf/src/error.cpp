// Display texts of the tag reader's failures.
#include <fmt/format.h>

#include "vorn/dxf/error.h"

namespace vorn::dxf {

// Picks the message by `kind`, filling in just the fields that kind uses: `line` and `text` for a
// bad group code, `count` and `limit` for too many tags, `count` for lack of memory; a value
// outside the enumeration reads as NotDxf.
std::string DxfError::fmt() const {
  switch (kind) {
    case DxfErrorKind::NotDxf:
      return "not a DXF file";
    case DxfErrorKind::BadGroupCode:
      return fmt::format("line {}: bad group code `{}`", line, text);
    case DxfErrorKind::UnexpectedEof:
      return "unexpected end of file";
    case DxfErrorKind::TooManyTags:
      return fmt::format(
          "drawing too large: {} DXF group codes, more than the {} Tolverin reads (set TOLVERIN_MAX_DXF_TAGS to read "
          "more)",
          count, limit);
    case DxfErrorKind::OutOfMemory:
      return fmt::format("not enough memory to read this drawing's {} DXF group codes", count);
  }
  return "not a DXF file";
}

}  // namespace vorn::dxf
