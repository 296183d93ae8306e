// The OBJECTS step of the render and section family: the record is read by
// its typed reader and stored; the document keeps the settings of its first
// section view style, and a record whose counts were cut gets a warning.
#include <memory>
#include <string>
#include <utility>

#include "io/dwg/object_decoders.h"
#include "io/dxf/reader/section_reader/object_render_section_reader.h"
#include "core/cad_error.h"

namespace kestrand {

CadResult<void> read_render_section_path(ObjectReadContext& context) {
  RenderSectionRead read = KESTRAND_TRY(read_render_section_record(
      context.stream(), context.type_name(), static_cast<std::uint8_t>(context.format_version)));
  const std::uint64_t handle = read.object.common.handle;
  if (read.capped) {
    push_notification(context.notifications, 2,
                      "DXF: The " + std::string(context.type_name()) + " object " + alternate_upper_hex(handle) +
                          " lists more entries than the reader keeps; the rest were left out.");
  }
  if (!context.section_view_style && read.object.record) {
    if (const auto* style = std::get_if<SectionViewStyle>(&read.object.record->body)) {
      context.section_view_style = section_view_style_summary(*style);
    }
  }
  store_object(context, handle, std::move(read.object));
  return {};
}

}  // namespace kestrand
