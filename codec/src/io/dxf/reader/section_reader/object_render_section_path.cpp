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
  if (read.capped) note_capped_object(context, handle);
  if (!context.section_view_style && read.object.record) {
    if (const auto* style = std::get_if<SectionViewStyle>(&read.object.record->body)) {
      context.section_view_style = section_view_style_summary(*style);
    }
  }
  store_object(context, handle, std::move(read.object));
  return {};
}

}  // namespace kestrand
