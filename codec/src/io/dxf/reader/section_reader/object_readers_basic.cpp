// Inline readers of small objects: GROUP, LAYOUT, IMAGEDEF, the underlay
// definitions, RASTERVARIABLES, IMAGEDEF_REACTOR and the spatial filter.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/objects/data_object_bodies.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_readers.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// Consumes an application group up to and including the next 102 pair; the
// handles of `wanted` inside are handed to `take`. A 0 pair ends the group
// (pushed back) as the end of the stream does; false then tells the caller
// that the object ended too.
template <typename Take>
CadResult<bool> read_layout_group(DxfPairStream& stream, std::int32_t wanted, Take take) {
  // Whichever 102 pair comes next closes the group, whatever its text, so a nested opening would
  // close it too. Wanted handles that strict_handle does not accept are dropped without ending the
  // read, and pairs of other codes are consumed and ignored.
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return false;
    if (pair->code == 102) return true;
    if (pair->code == wanted) {
      if (const auto handle = strict_handle(*pair)) take(*handle);
    }
  }
}

// Parses in 64 bits and checks the range before narrowing, so 40000 gives no value instead of
// wrapping to -25536. Callers then leave their field as it was.
std::optional<std::int16_t> decimal_int16(std::string_view text) {
  const auto value = parse_int64_value(text);
  if (!value || *value < std::numeric_limits<std::int16_t>::min() || *value > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  return static_cast<std::int16_t>(*value);
}

// One collected AcDbPlotSettings group of a LAYOUT, applied by its code.
void apply_layout_plot_group(PlotSettingsData& plot, std::int32_t code, const std::string& text) {
  // The trimmed view serves the numeric and handle codes; names and paths are stored with their
  // white space as read.
  const std::string_view trimmed = trim_white_space(text);
  switch (code) {
    case 1: plot.page_setup_name = text; return;
    case 2: plot.printer_name = text; return;
    case 4: plot.paper_size = text; return;
    case 6: plot.plot_view_name = text; return;
    case 7: plot.style_sheet = text; return;
    default: break;
  }
  // One parse serves all the real codes, so the ranges here must cover each case of the inner
  // switch. A new real code outside them would never reach its case.
  if ((code >= 40 && code <= 49) || (code >= 140 && code <= 143) || (code >= 147 && code <= 149)) {
    const auto value = parse_double_value(trimmed);
    if (!value) return;
    switch (code) {
      // The four margins are indexed by code, so 42 lands in margins[2]. The window is split over
      // two code runs: 48 and 49 fill window[0] and window[1], 140 and 141 fill window[2] and
      // window[3].
      case 40: case 41: case 42: case 43: plot.margins[code - 40] = *value; return;
      case 44: plot.paper_width = *value; return;
      case 45: plot.paper_height = *value; return;
      case 46: plot.origin_x = *value; return;
      case 47: plot.origin_y = *value; return;
      case 48: plot.window[0] = *value; return;
      case 49: plot.window[1] = *value; return;
      case 140: plot.window[2] = *value; return;
      case 141: plot.window[3] = *value; return;
      case 142: plot.scale_numerator = *value; return;
      case 143: plot.scale_denominator = *value; return;
      case 147: plot.scale_factor = *value; return;
      case 148: plot.image_origin_x = *value; return;
      case 149: plot.image_origin_y = *value; return;
      default: return;
    }
  }
  // The bounds match the seven table entries, which must stay in code order because the code is
  // the index: 75 gives fields[3], the standard scale type. Widening the range without adding an
  // entry would read past the table.
  if (code >= 72 && code <= 78) {
    const auto value = decimal_int16(trimmed);
    if (!value) return;
    std::int16_t* const fields[] = {&plot.paper_units,     &plot.rotation,
                                    &plot.plot_type,       &plot.standard_scale_type,
                                    &plot.shade_plot_mode, &plot.shade_plot_resolution,
                                    &plot.shade_plot_custom_dpi};
    *fields[code - 72] = *value;
    return;
  }
  if (code == 70) {
    // The flag word keeps all sixteen bits: the fourteen flag bits and the
    // numeric bits 256 and 32768.
    if (const auto value = parse_int32_value(trimmed)) plot.layout_flags = static_cast<std::int16_t>(*value & 0xFFFF);
    return;
  }
  if (code == 333) {
    if (const auto handle = vorn::parse_hex_uint64(trimmed)) plot.shade_plot_handle = *handle;
  }
}

// This setter and the two after it share one rule: a pair that does not convert leaves the field
// at its earlier value, be it a default or the result of an earlier pair with the same code.
void set_layout_real(double& field, const DxfPair& pair) {
  if (const auto v = pair_as_real(pair)) field = *v;
}

void set_layout_int16(std::int16_t& field, const DxfPair& pair) {
  if (const auto v = pair_as_int16(pair)) field = *v;
}

void set_object_handle(std::uint64_t& field, const DxfPair& pair) {
  if (const auto v = strict_handle(pair)) field = *v;
}

// Handles pairs that follow the AcDbLayout marker. Codes such as 1 and 70 also occur among the
// plot settings with another meaning (page setup name and plot flags there, layout name and layout
// flags here), so the caller must route by subclass before calling this.
void apply_layout_pair(Layout& layout, const DxfPair& pair) {
  switch (pair.code) {
    case 1: layout.name = pair.text; return;
    case 70: set_layout_int16(layout.flags, pair); return;
    case 71: set_layout_int16(layout.tab_order, pair); return;
    case 10: set_layout_real(layout.limits_min.x, pair); return;
    case 20: set_layout_real(layout.limits_min.y, pair); return;
    case 11: set_layout_real(layout.limits_max.x, pair); return;
    case 21: set_layout_real(layout.limits_max.y, pair); return;
    case 12: set_layout_real(layout.insertion_base.x, pair); return;
    case 22: set_layout_real(layout.insertion_base.y, pair); return;
    case 32: set_layout_real(layout.insertion_base.z, pair); return;
    case 14: set_layout_real(layout.extents_min.x, pair); return;
    case 24: set_layout_real(layout.extents_min.y, pair); return;
    case 34: set_layout_real(layout.extents_min.z, pair); return;
    case 15: set_layout_real(layout.extents_max.x, pair); return;
    case 25: set_layout_real(layout.extents_max.y, pair); return;
    case 35: set_layout_real(layout.extents_max.z, pair); return;
    case 146: set_layout_real(layout.elevation, pair); return;
    case 13: set_layout_real(layout.ucs_origin.x, pair); return;
    case 23: set_layout_real(layout.ucs_origin.y, pair); return;
    case 33: set_layout_real(layout.ucs_origin.z, pair); return;
    case 16: set_layout_real(layout.ucs_x_axis.x, pair); return;
    case 26: set_layout_real(layout.ucs_x_axis.y, pair); return;
    case 36: set_layout_real(layout.ucs_x_axis.z, pair); return;
    case 17: set_layout_real(layout.ucs_y_axis.x, pair); return;
    case 27: set_layout_real(layout.ucs_y_axis.y, pair); return;
    case 37: set_layout_real(layout.ucs_y_axis.z, pair); return;
    case 76: set_layout_int16(layout.ucs_orthographic_type, pair); return;
    case 330: set_object_handle(layout.block_record, pair); return;
    case 331: set_object_handle(layout.last_active_viewport, pair); return;
    case 345: set_object_handle(layout.named_ucs, pair); return;
    case 346: set_object_handle(layout.base_ucs, pair); return;
    default: return;
  }
}

// Saturating conversion of a pixel count given as a real.
std::uint32_t saturated_u32(double value) {
  // NaN has to be caught here because it fails each ordered comparison and would otherwise reach
  // the cast, which is undefined for values outside the target range. Zero and negative values
  // also give 0.
  if (std::isnan(value) || value <= 0.0) return 0;
  if (value >= 4294967295.0) return 4294967295u;
  // The value now lies strictly between 0 and 4294967295, so the cast is defined; it drops the
  // fraction, and 640.9 becomes 640.
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// Collects the member handles in file order, duplicates included. With repeated single-value codes
// the last usable pair wins.
CadResult<void> read_group_object(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  Group group;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    switch (pair->code) {
      case 5: set_object_handle(group.common.handle, *pair); break;
      case 70:
        // Any nonzero value counts as true; a value that does not convert keeps the flag the Group
        // started with.
        if (const auto v = pair_as_int16(*pair)) group.unnamed = *v != 0;
        break;
      case 71:
        if (const auto v = pair_as_int16(*pair)) group.selectable = *v != 0;
        break;
      case 300: group.description = pair->text; break;
      case 330: set_object_handle(group.common.owner, *pair); break;
      case 340:
        if (const auto handle = strict_handle(*pair)) group.entities.push_back(*handle);
        break;
      default: break;
    }
  }
  // Copied out before the call because the evaluation order of arguments is unspecified, and the
  // group is given up by the move. The other readers here store their objects in the same way. If
  // no usable 5 pair was read, the handle is the one the object started with.
  const std::uint64_t handle = group.common.handle;
  store_object(context, handle, std::move(group));
  return {};
}

// A small state machine over subclass markers: a 100 pair selects the part, and the part decides
// what the following codes mean. Plot settings are collected first and applied after the loop,
// while common and layout pairs take effect at once.
CadResult<void> read_layout_object(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  enum class Part { Common, PlotSettings, Layout };
  Layout layout = Layout::with_name("");
  Part part = Part::Common;
  // Set by the first 330 of the common part even when its handle does not convert, so a later 330
  // in that part cannot become the owner.
  bool owner_taken = false;
  std::vector<std::pair<std::int32_t, std::string>> plot_groups;
  bool ended = false;
  while (!ended) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    // Tested before the part, so a group is recognised under any subclass and its handles never
    // reach the plot settings or layout codes. A 102 pair with other text, a stray closing brace
    // included, is skipped alone, and the pairs after it are read as ordinary ones.
    if (pair->code == 102) {
      if (pair->text == "{ACAD_REACTORS") {
        // A false result means the object ended inside the group. The negation carries that to the
        // outer loop, which stops and leaves the pushed back 0 pair to whoever reads the next
        // object.
        ended = !KESTRAND_TRY(read_layout_group(stream, 330, [&](std::uint64_t h) { layout.common.reactors.push_back(h); }));
      } else if (pair->text == "{ACAD_XDICTIONARY") {
        // If the group holds several 360 handles, the last one stays as the extension dictionary.
        ended = !KESTRAND_TRY(read_layout_group(stream, 360, [&](std::uint64_t h) { layout.common.extension_dictionary = h; }));
      }
      continue;
    }
    if (pair->code == 100) {
      // A marker with any other text leaves the part as it is, so the pairs after it are still
      // read as belonging to the part before.
      if (pair->text == "AcDbPlotSettings") part = Part::PlotSettings;
      else if (pair->text == "AcDbLayout") part = Part::Layout;
      continue;
    }
    switch (part) {
      case Part::Common:
        if (pair->code == 5) {
          set_object_handle(layout.common.handle, *pair);
        } else if (pair->code == 330 && !owner_taken) {
          owner_taken = true;
          set_object_handle(layout.common.owner, *pair);
        }
        break;
      // The text is moved out of the pair, which is why the pair in this loop is not const as it
      // is in the other readers.
      case Part::PlotSettings: plot_groups.emplace_back(pair->code, std::move(pair->text)); break;
      case Part::Layout: apply_layout_pair(layout, *pair); break;
    }
  }
  // Applied in file order, so a repeated code ends with its last parsable value. This must come
  // before the next line, which moves the list into the layout; there the pairs survive in full,
  // including those already applied.
  for (const auto& [code, text] : plot_groups) apply_layout_plot_group(layout.plot, code, text);
  layout.extra_pairs = std::move(plot_groups);
  const std::uint64_t handle = layout.common.handle;
  store_object(context, handle, std::move(layout));
  return {};
}

CadResult<void> read_image_definition_object(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  ImageDefinition definition;
  // A definition counts as not loaded until a 280 pair with a nonzero value says otherwise.
  definition.loaded = false;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    switch (pair->code) {
      case 1: definition.file_name = pair->text; break;
      case 5: set_object_handle(definition.common.handle, *pair); break;
      case 330: set_object_handle(definition.common.owner, *pair); break;
      // Codes 10 and 20 hold the image size as reals while the record stores whole pixels, hence
      // the saturating conversion. Codes 11 and 21 hold the size of one pixel and stay real.
      case 10:
        if (const auto v = pair_as_real(*pair)) definition.size.x = saturated_u32(*v);
        break;
      case 20:
        if (const auto v = pair_as_real(*pair)) definition.size.y = saturated_u32(*v);
        break;
      case 11: set_layout_real(definition.pixel_size.x, *pair); break;
      case 21: set_layout_real(definition.pixel_size.y, *pair); break;
      case 280:
        if (const auto v = pair_as_int16(*pair)) definition.loaded = *v != 0;
        break;
      default: break;
    }
  }
  const std::uint64_t handle = definition.common.handle;
  store_object(context, handle, std::move(definition));
  return {};
}

CadResult<void> read_underlay_definition(ObjectReadContext& context, std::uint8_t kind) {
  DxfPairStream& stream = context.stream();
  UnderlayDefinition definition;
  definition.format = kind;
  bool in_reactors = false;
  std::string application;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    switch (pair->code) {
      case 1: definition.file_name = pair->text; break;
      case 2: definition.page_name = pair->text; break;
      case 5: set_object_handle(definition.common.handle, *pair); break;
      // Opening the reactor group turns the flag on, and any other 102 pair, such as the closing
      // brace, turns it off. It decides whether a 330 is one more reactor or the owner.
      case 102: in_reactors = pair->text == "{ACAD_REACTORS"; break;
      case 330:
        if (const auto handle = strict_handle(*pair)) {
          if (in_reactors) definition.common.reactors.push_back(*handle);
          else definition.common.owner = *handle;
        }
        break;
      // The application name stays in force for all 1000 strings up to the next 1001, so a NOLOAD
      // string counts under ACAD but not under another application's data.
      case 1001: application = pair->text; break;
      case 1000:
        if (vorn::equals_ignoring_ascii_case(application, "ACAD") && vorn::equals_ignoring_ascii_case(pair->text, "NOLOAD"))
          definition.not_loaded = true;
        break;
      default: break;
    }
  }
  const std::uint64_t handle = definition.common.handle;
  store_object(context, handle, std::move(definition));
  return {};
}

CadResult<void> read_raster_variables(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  RasterVariables variables;
  // The value a record keeps when it has no usable 70 pair; the other fields keep the defaults of
  // RasterVariables.
  variables.display_frame = 1;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    switch (pair->code) {
      case 5: set_object_handle(variables.common.handle, *pair); break;
      case 330: set_object_handle(variables.common.owner, *pair); break;
      case 70: set_layout_int16(variables.display_frame, *pair); break;
      case 71: set_layout_int16(variables.display_quality, *pair); break;
      case 72: set_layout_int16(variables.units, *pair); break;
      case 90:
        if (const auto v = pair_as_int32(*pair)) variables.class_version = *v;
        break;
      default: break;
    }
  }
  const std::uint64_t handle = variables.common.handle;
  store_object(context, handle, std::move(variables));
  return {};
}

CadResult<void> read_image_definition_reactor(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  ImageDefinitionReactor reactor;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    // Every 330 overwrites: in a file that carries the owner and the image
    // handle of the reactor subclass, the later one ends as the owner.
    if (pair->code == 5) set_object_handle(reactor.common.handle, *pair);
    else if (pair->code == 330) set_object_handle(reactor.common.owner, *pair);
  }
  const std::uint64_t handle = reactor.common.handle;
  store_object(context, handle, std::move(reactor));
  return {};
}

// Fills a SpatialFilterBody from the pairs and turns it into the item list of the stored filter at
// the end. Code 40 is shared by the front clip distance and both matrices, so these values are
// sorted out by position.
CadResult<void> read_spatial_filter(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  SpatialFilter filter;
  SpatialFilterBody body;
  body.normal = Vector3{0.0, 0.0, 1.0};
  body.display_boundary = true;
  // Three rows of four values, the last of each row being the translation. A filter with too few
  // matrix values keeps the identity for the transform they would have filled.
  constexpr std::array<double, 12> kIdentityRows{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0};
  body.inverse_block_transform = kIdentityRows;
  body.clip_transform = kIdentityRows;
  // Holds an x until its y arrives. A 20 without a waiting x adds no point, and each 20 clears the
  // slot even when its own value is unusable, so an old x cannot join a later y. Two 10 pairs in a
  // row keep the later x.
  std::optional<double> pending_x;
  bool front_clipping = false;
  std::vector<double> values_40;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    const std::optional<double> real = pair_as_real(*pair);
    switch (pair->code) {
      case 5: set_object_handle(filter.common.handle, *pair); break;
      case 330: set_object_handle(filter.common.owner, *pair); break;
      case 10:
        if (real) pending_x = real;
        break;
      case 20:
        if (real && pending_x) body.boundary.push_back(Point2Value{*pending_x, *real});
        pending_x.reset();
        break;
      case 11: if (real) body.origin.x = *real; break;
      case 21: if (real) body.origin.y = *real; break;
      case 31: if (real) body.origin.z = *real; break;
      case 210: if (real) body.normal.x = *real; break;
      case 220: if (real) body.normal.y = *real; break;
      case 230: if (real) body.normal.z = *real; break;
      case 71: {
        const auto v = pair_as_int16(*pair);
        // The two flags fall back differently: an unreadable 71 turns the boundary display on,
        // whereas an unreadable 72 below turns front clipping off.
        body.display_boundary = v ? *v != 0 : true;
        break;
      }
      case 72: {
        const auto v = pair_as_int16(*pair);
        front_clipping = v && *v != 0;
        break;
      }
      case 40:
        if (!real) break;
        // With clipping on, the first 40 is the clip distance and the rest are matrix values.
        // Given 72 = 1 and then 25 values, value 1 is the distance and values 2 to 25 fill the two
        // matrices. This depends on 72 coming before the first 40; once a matrix value has been
        // collected, no later 40 is taken as the distance.
        if (front_clipping && !body.front_clip && values_40.empty()) body.front_clip = real;
        else values_40.push_back(*real);
        break;
      case 41: if (real) body.back_clip = real; break;
      default: break;
    }
  }
  // Each matrix is copied whole or not at all: 23 values fill the inverse block transform and
  // leave the clip transform as identity, and values past the 24th are ignored. Both copies must
  // precede spatial_filter_items, which builds the items from the body.
  if (values_40.size() >= 12) std::copy_n(values_40.begin(), 12, body.inverse_block_transform.begin());
  if (values_40.size() >= 24) std::copy_n(values_40.begin() + 12, 12, body.clip_transform.begin());
  filter.data.items = spatial_filter_items(body);
  const std::uint64_t handle = filter.common.handle;
  store_object(context, handle, std::move(filter));
  return {};
}

}  // namespace kestrand
