// The readers of the extended-object members that several class-based objects
// share: the render-settings head, point-cloud definitions and colour ramps and
// the view representations; and the member reader by class name.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "kestrand/io/dwg/dwg_stream_readers/merged_reader.h"
#include "kestrand/objects/extended_object_bodies.h"

namespace kestrand {
namespace object_reading {

RenderSettingsCommon read_render_settings_common(MergedReader& r, DwgVersion version, bool rapid,
                                                 bool read_predefined);
PointCloudDef read_point_cloud_def_body(MergedReader& r);
std::vector<PointCloudColorRamp> read_point_cloud_color_ramps(MergedReader& r);
ViewRep read_view_rep(MergedReader& r);
ViewRepSourceFixedPart read_view_rep_model_space_source(MergedReader& r);

// The members of the render, section, point-cloud, view-representation,
// filter and manager families, for `DwgObjectReader::read_object_by_class`,
// by the upper-cased class name: nothing, and no bit read, for a name that
// names none of them. VBA_PROJECT before AC1015 also gives nothing.
void read_extended_member_by_class(std::optional<ExtendedObjectBody>& out, MergedReader& r, std::string_view upper,
                                   DwgVersionClass version_class, DwgVersion version);

}  // namespace object_reading
}  // namespace kestrand
