// Bodies of the point-cloud objects (definitions, reactors, colour map), the
// spatial index, layer filter and partial viewing index, the macro project
// with its compound file, the animation paths, device properties, the
// coordination-model definition, the context data and sub-entity managers,
// the map image and the four kinds without a payload.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "io/dxf/reader/section_reader/object_render_bodies.h"
#include "support/compound_file.h"

namespace kestrand {
namespace {

// Turns the pairs of one object into a typed body picked by a kind number. The entry point at the
// end tries four group readers in turn; each compares the kind with the types it knows, so the
// first body found wins and an unknown kind gives an empty result. Values are requested by
// subclass marker and group code, and since several fields often share a code, the order of the
// requests decides which value lands in which field. This limit goes with the counts read from the
// record before a list is reserved and filled.
constexpr std::size_t kIndexListLimit = 100000;

// Casting a double that does not fit to an integer is undefined in C++, so NaN becomes 0 and both
// ends are clamped before the cast. The cast drops the fraction toward zero, so a caller that
// wants another rounding must floor or round first.
std::int32_t saturated_int32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

SpatialIndex read_spatial_index(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbSpatialIndex";
  SpatialIndex s;
  // The update time is a day number with the time of day as its fraction.
  const double time = p.real("AcDbIndex", 40);
  // Floor rather than truncation keeps the remaining fraction non-negative for negative times too:
  // -1.25 splits into day -2 and fraction 0.75.
  const double day = std::floor(time);
  s.julian_day = saturated_int32(day);
  // A day has 86400000 milliseconds, so a time of 100.25 gives day 100 and 21600000. An infinite
  // time makes the difference NaN, which is stored as 0.
  s.milliseconds = saturated_int32(std::round((time - day) * 86400000.0));
  // These share code 40 with the update time and are told apart by the marker: the time is under
  // AcDbIndex, these under AcDbSpatialIndex.
  for (double& value : s.reals) value = p.real(m, 40);
  const std::size_t n = p.count(p.i32(m, 90), kIndexListLimit);
  s.handles.reserve(n);
  for (std::size_t i = 0; i < n; ++i) s.handles.push_back(p.handle(m, 330));
  // A second 90 and the binary chunks are requested here, but their values are not stored in the
  // index.
  p.i32(m, 90);
  p.pairs.get_binary_chunks(m);
  return s;
}

// The bytes of hexadecimal texts: trimmed, two digits a byte; a pair holding
// a non-digit adds nothing and a last single digit is ignored.
std::vector<std::uint8_t> hex_text_bytes(const std::vector<std::string>& texts) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<std::uint8_t> bytes;
  for (const std::string& raw : texts) {
    const std::string_view text = trim_white_space(raw);
    // Stepping by two whatever the digits are keeps later bytes aligned after a bad pair: 4AZZ0F
    // gives 0x4A and 0x0F.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
      const int high = digit(text[i]);
      const int low = digit(text[i + 1]);
      if (high >= 0 && low >= 0) bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
  }
  return bytes;
}

// Serves both the plain and the Ex definition, which use the same groups under different markers;
// hence the marker is a parameter.
PointCloudDef read_point_cloud_def(RenderBodyPairs& p, std::string_view m) {
  PointCloudDef d;
  d.class_version = p.i32(m, 90);
  d.source_file = p.text(m, 1);
  d.valid = p.flag(m, 280);
  d.point_count = static_cast<std::uint64_t>(p.i64(m, 160));
  d.extents_min = p.point(m, 10);
  d.extents_max = p.point(m, 11);
  return d;
}

// Reads one length-prefixed list of ramps. The colour map calls it twice in a row, so it must
// request exactly the values of one list, or the second list would start at the wrong value.
std::vector<PointCloudColorRamp> read_point_cloud_color_ramps(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbPointCloudColorMap";
  const std::size_t n = p.count(p.i32(m, 90), kIndexListLimit);
  std::vector<PointCloudColorRamp> ramps;
  ramps.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    PointCloudColorRamp ramp;
    ramp.name = p.text(m, 1);
    ramp.value = p.i16(m, 70);
    // The step count uses the same code 90 as the ramp count, so it has to be read inside the
    // loop, just before its own steps.
    const std::size_t colors = p.count(p.i32(m, 90), kIndexListLimit);
    ramp.steps.reserve(colors);
    for (std::size_t k = 0; k < colors; ++k) {
      PointCloudColorStep step;
      step.color = p.i32(m, 91);
      step.flag = p.flag(m, 290);
      ramp.steps.push_back(step);
    }
    // Shares code 1 with the ramp name, so it is requested after the name and before the name of
    // the next ramp.
    ramp.second_text = p.text(m, 1);
    ramps.push_back(std::move(ramp));
  }
  return ramps;
}

std::optional<ExtendedObjectBody> read_point_cloud_body(RenderBodyPairs& p, std::size_t kind) {
  if (kind == render_body_kind<PointCloudDef>()) return read_point_cloud_def(p, "AcDbPointCloudDef");
  if (kind == render_body_kind<PointCloudDefEx>()) {
    return PointCloudDefEx{read_point_cloud_def(p, "AcDbPointCloudDefEx")};
  }
  if (kind == render_body_kind<PointCloudDefReactor>()) {
    return PointCloudDefReactor{p.i32("AcDbPointCloudDefReactor", 90)};
  }
  if (kind == render_body_kind<PointCloudDefReactorEx>()) {
    return PointCloudDefReactorEx{p.i32("AcDbPointCloudDefReactorEx", 90)};
  }
  if (kind == render_body_kind<PointCloudColorMap>()) {
    constexpr std::string_view m = "AcDbPointCloudColorMap";
    PointCloudColorMap map;
    map.class_version = p.i16(m, 70);
    // The scheme names must be taken before the ramps, whose names and second texts also use code
    // 1 under this marker.
    for (std::string& scheme : map.schemes) scheme = p.text(m, 1);
    map.first_ramps = read_point_cloud_color_ramps(p);
    map.second_ramps = read_point_cloud_color_ramps(p);
    return map;
  }
  return std::nullopt;
}

std::optional<ExtendedObjectBody> read_filter_project_body(RenderBodyPairs& p, std::size_t kind) {
  if (kind == render_body_kind<SpatialIndex>()) return read_spatial_index(p);
  if (kind == render_body_kind<LayerFilter>()) {
    constexpr std::string_view m = "AcDbLayerFilter";
    LayerFilter f;
    const std::size_t n = p.count(p.i32(m, 90), kIndexListLimit);
    f.names.reserve(n);
    for (std::size_t i = 0; i < n; ++i) f.names.push_back(p.text(m, 8));
    return f;
  }
  if (kind == render_body_kind<PartialViewingIndex>()) {
    constexpr std::string_view m = "OdDbPartialViewingIndex";
    PartialViewingIndex index;
    // The count is taken before the flag, but the flag does not affect the loop: entries are read
    // by count alone.
    const std::size_t n = p.count(p.i32(m, 90), kIndexListLimit);
    index.has_entries = p.flag(m, 290);
    index.entries.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      PartialViewingEntry entry;
      entry.extents_min = p.point(m, 10);
      entry.extents_max = p.point(m, 11);
      entry.object = p.handle(m, 330);
      index.entries.push_back(entry);
    }
    return index;
  }
  if (kind == render_body_kind<VbaProject>()) {
    constexpr std::string_view m = "AcDbVbaProject";
    // The 90 value is dropped. The content comes from the binary chunks, which are decoded from
    // hexadecimal text to bytes and then parsed as a compound file.
    p.i32(m, 90);
    return VbaProject{read_compound_file(hex_text_bytes(p.pairs.get_binary_chunks(m)))};
  }
  return std::nullopt;
}

std::optional<ExtendedObjectBody> read_path_device_body(RenderBodyPairs& p, std::size_t kind) {
  if (kind == render_body_kind<MotionPath>()) {
    constexpr std::string_view m = "AcDbMotionPath";
    MotionPath path;
    path.class_version = p.i32(m, 90);
    // Three handles share code 340, so the order camera, target, view is what tells them apart.
    path.camera_path = p.handle(m, 340);
    path.target_path = p.handle(m, 340);
    path.view = p.handle(m, 340);
    // The frame count and rate use code 90 like the class version above, so these three requests
    // must stay in this order.
    path.frame_count = p.i16(m, 90);
    path.frame_rate = p.i16(m, 90);
    path.corner_deceleration = p.flag(m, 290);
    return path;
  }
  if (kind == render_body_kind<CurvePath>()) {
    constexpr std::string_view m = "AcDbCurvePath";
    CurvePath path;
    path.class_version = p.i32(m, 90);
    path.curve = p.handle(m, 340);
    return path;
  }
  if (kind == render_body_kind<PointPath>()) {
    constexpr std::string_view m = "AcDbPointPath";
    PointPath path;
    path.class_version = p.i16(m, 90);
    path.point = p.point(m, 10);
    return path;
  }
  if (kind == render_body_kind<TvDeviceProperties>()) {
    constexpr std::string_view m = "AcDbTvDeviceProperties";
    TvDeviceProperties d;
    d.class_version = p.i32(m, 90);
    d.value70 = p.i16(m, 70);
    d.value91 = p.i32(m, 91);
    for (std::size_t i = 0; i < d.values160.size(); ++i) {
      // The group code grows with the index: element 0 comes from 160, element 1 from 161.
      d.values160[i] = static_cast<std::uint64_t>(p.i64(m, 160 + static_cast<std::int32_t>(i)));
    }
    d.value92 = p.i32(m, 92);
    d.reals = {p.real(m, 40), p.real(m, 41)};
    return d;
  }
  if (kind == render_body_kind<NavisworksModelDef>()) {
    constexpr std::string_view m = "AcDbNavisworksModelDef";
    NavisworksModelDef d;
    d.class_version = p.i16(m, 70);
    d.path = p.text(m, 1);
    d.first_flag = p.flag(m, 290);
    d.extents_min = p.point(m, 10);
    d.extents_max = p.point(m, 11);
    // Both flags use code 290, so the first request fills first_flag and this one second_flag.
    d.second_flag = p.flag(m, 290);
    return d;
  }
  return std::nullopt;
}

std::optional<ExtendedObjectBody> read_manager_body(RenderBodyPairs& p, std::size_t kind) {
  if (kind == render_body_kind<ContextDataManager>()) {
    constexpr std::string_view m = "AcDbContextDataManager";
    ContextDataManager manager;
    manager.manager = p.handle(m, 340);
    const std::size_t sets = p.count(p.i32(m, 90), kIndexListLimit);
    manager.sub_managers.reserve(sets);
    for (std::size_t i = 0; i < sets; ++i) {
      ContextSubManager set;
      // The manager's own handle also uses 340 and was taken first; from here on each 340 belongs
      // to one set. The set count is in 90 and the entry count in 91.
      set.handle = p.handle(m, 340);
      const std::size_t n = p.count(p.i32(m, 91), kIndexListLimit);
      set.entries.reserve(n);
      for (std::size_t k = 0; k < n; ++k) {
        ContextDataEntry entry;
        entry.handle = p.handle(m, 350);
        entry.name = p.text(m, 3);
        set.entries.push_back(std::move(entry));
      }
      manager.sub_managers.push_back(std::move(set));
    }
    return manager;
  }
  if (kind == render_body_kind<PersSubentMgr>()) {
    constexpr std::string_view m = "AcDbPersSubentManager";
    PersSubentMgr manager;
    for (std::int32_t& word : manager.words) word = p.i32(m, 90);
    // Both lists are length-prefixed, and their lengths and entries share code 90 with the words
    // above, so one request too many or too few shifts all that follows. After the words, the
    // values 2, 7, 8, 1, 9 give first = {7, 8} and second = {9}.
    for (std::vector<std::int32_t>* list : {&manager.first, &manager.second}) {
      const std::size_t n = p.count(p.i32(m, 90), kIndexListLimit);
      list->reserve(n);
      for (std::size_t i = 0; i < n; ++i) list->push_back(p.i32(m, 90));
    }
    return manager;
  }
  if (kind == render_body_kind<GeoMapImage>()) {
    constexpr std::string_view m = "AcDbGeomapImage";
    GeoMapImage image;
    image.class_version = p.i32(m, 90);
    image.position = p.point(m, 10);
    image.size = {p.real(m, 13), p.real(m, 23)};
    image.display_options = p.i16(m, 70);
    image.display = p.flag(m, 280);
    image.brightness = static_cast<std::uint8_t>(p.i16(m, 281));
    image.contrast = static_cast<std::uint8_t>(p.i16(m, 282));
    image.fade = static_cast<std::uint8_t>(p.i16(m, 283));
    return image;
  }
  // These kinds have no data to read. The empty body still tells the caller that the kind was
  // recognised, unlike the nullopt below.
  if (kind == render_body_kind<AcmeCommandHistory>()) return AcmeCommandHistory{};
  if (kind == render_body_kind<AcmeScope>()) return AcmeScope{};
  if (kind == render_body_kind<AcmeStateMgr>()) return AcmeStateMgr{};
  if (kind == render_body_kind<CsacDocumentOptions>()) return CsacDocumentOptions{};
  return std::nullopt;
}

}  // namespace

// A group reader that does not know the kind returns before it requests any pair, so trying them
// in turn consumes nothing. A new kind needs a branch in just one of them.
std::optional<ExtendedObjectBody> read_index_path_body(RenderBodyPairs& p, std::size_t kind) {
  if (auto body = read_point_cloud_body(p, kind)) return body;
  if (auto body = read_filter_project_body(p, kind)) return body;
  if (auto body = read_path_device_body(p, kind)) return body;
  return read_manager_body(p, kind);
}

}  // namespace kestrand
