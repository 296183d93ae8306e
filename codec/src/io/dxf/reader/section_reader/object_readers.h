// The object readers that read_object dispatches to. Each reads the pairs of
// one object up to the next 0 pair (pushed back) or the end of the stream and
// stores its object in the context's object map under the object's handle;
// a stream error is returned and nothing is stored.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/dxf/reader/section_reader/object_read_context.h"

namespace kestrand {

CadResult<void> read_group_object(ObjectReadContext& context);
CadResult<void> read_layout_object(ObjectReadContext& context);
CadResult<void> read_xrecord_object(ObjectReadContext& context);
CadResult<void> read_field_object(ObjectReadContext& context);
CadResult<void> read_field_list_object(ObjectReadContext& context);
CadResult<void> read_image_definition_object(ObjectReadContext& context);
CadResult<void> read_dictionary(ObjectReadContext& context);
CadResult<void> read_dictionary_with_default(ObjectReadContext& context);
CadResult<void> read_visual_style(ObjectReadContext& context);
CadResult<void> read_mleader_style(ObjectReadContext& context);
// PDFDEFINITION (kind 0), DWFDEFINITION (1), DGNDEFINITION (2).
CadResult<void> read_underlay_definition(ObjectReadContext& context, std::uint8_t kind);
CadResult<void> read_raster_variables(ObjectReadContext& context);
CadResult<void> read_image_definition_reactor(ObjectReadContext& context);
CadResult<void> read_spatial_filter(ObjectReadContext& context);
CadResult<void> read_object_context_data(std::string_view type_name, ObjectReadContext& context);
CadResult<void> read_generic_object(std::string_view type_name, ObjectReadContext& context);

}  // namespace kestrand
