// The TABLES section of release 12 output: the eight tables, with the default
// records release 12 expects first where the drawing lacks them, and values
// release 12 cannot take replaced.
#include <algorithm>
#include <cmath>

#include "io/dxf/writer/r12/r12_writer_p.h"
#include "vorn/base/text.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {
namespace {

// Writes the eight tables in a fixed order, each as a TABLE header with a record count, its
// records and ENDTAB. Since the count comes before the records, each writer first finds out which
// records it will write and whether a default must be added. Record names come from the context's
// name mappers, which must be filled beforehand; a name without a mapping takes the table's
// default name. Write errors collect in the shared TextWriter and are turned into a result between
// tables.
constexpr std::int16_t kR12TableCountLimit = 32767;

// Zero, negative and NaN all give the fallback, since the comparison is false for each of them.
double positive_value_or(double value, double fallback) { return value > 0.0 ? value : fallback; }

// Leaves the table open: the caller writes the records and ENDTAB. The count is capped before the
// cast, because 40000 cast straight to 16 bits would come out as -25536.
void open_table(TextWriter& w, std::string_view name, std::size_t count) {
  w.write_string(0, "TABLE");
  w.write_string(2, name);
  w.write_i16(70, static_cast<std::int16_t>(std::min<std::size_t>(count, kR12TableCountLimit)));
}

// Writes exactly one record, always named *ACTIVE: the first viewport of that name (letter case
// ignored), or a view made from the drawing extents. Other viewports are not written.
void write_r12_vport_table(R12WriterContext& context) {
  TextWriter& w = context.writer;
  open_table(w, "VPORT", 1);
  w.write_string(0, "VPORT");
  w.write_string(2, "*ACTIVE");
  w.write_i16(70, 0);
  const VPortRecord* active = nullptr;
  for (const auto& [key, record] : context.document.vports) {
    if (record.name.size() == 7 && vorn::equals_ignoring_ascii_case(record.name, "*Active")) {
      active = &record;
      break;
    }
  }
  if (active != nullptr) {
    const VPortRecord& v = *active;
    w.write_point2d(10, v.lower_left.x, v.lower_left.y);
    w.write_point2d(11, v.upper_right.x, v.upper_right.y);
    w.write_point2d(12, v.view_center.x, v.view_center.y);
    w.write_point2d(13, v.snap_base.x, v.snap_base.y);
    w.write_point2d(14, v.snap_spacing.x, v.snap_spacing.y);
    w.write_point2d(15, v.grid_spacing.x, v.grid_spacing.y);
    w.write_point3d(16, v.view_direction);
    w.write_point3d(17, v.view_target);
    w.write_double(40, positive_value_or(v.view_height, 1.0));
    w.write_double(41, positive_value_or(v.aspect_ratio, 1.0));
    w.write_double(42, positive_value_or(v.lens_length, 50.0));
    w.write_double(43, v.front_clip);
    w.write_double(44, v.back_clip);
    w.write_double(50, v.snap_rotation * kDegreesPerRadian);
    w.write_double(51, v.view_twist * kDegreesPerRadian);
    w.write_i16(71, 0);
    // A percentage below 1 is raised to 1.
    w.write_i16(72, std::max<std::int16_t>(v.circle_zoom_percent, 1));
    w.write_i16(73, v.fast_zoom ? 1 : 0);
    w.write_i16(74, 3);
    w.write_i16(75, v.snap_on ? 1 : 0);
    w.write_i16(76, v.grid_on ? 1 : 0);
    w.write_i16(77, v.snap_style ? 1 : 0);
    w.write_i16(78, v.snap_isopair);
  } else {
    const Vector3& lo = context.document.header.extmin;
    const Vector3& hi = context.document.header.extmax;
    double cx = 0.0;
    double cy = 0.0;
    double height = 100.0;
    // Extents count only if they have a positive size in both x and y; otherwise the view stays at
    // the origin with height 100. Extents from (0, 0) to (200, 100) give centre (100, 50) and
    // height 110, a tenth more than the drawing's height.
    if (hi.x > lo.x && hi.y > lo.y) {
      cx = (lo.x + hi.x) * 0.5;
      cy = (lo.y + hi.y) * 0.5;
      height = 1.1 * (hi.y - lo.y);
    }
    w.write_point2d(10, 0.0, 0.0);
    w.write_point2d(11, 1.0, 1.0);
    w.write_point2d(12, cx, cy);
    w.write_point3d(16, 0.0, 0.0, 1.0);
    w.write_double(40, height);
    w.write_double(41, 1.5);
    w.write_double(42, 50.0);
    w.write_i16(71, 0);
    w.write_i16(72, 100);
    w.write_i16(73, 1);
    w.write_i16(74, 3);
  }
  w.write_string(0, "ENDTAB");
}

void write_r12_ltype_table(R12WriterContext& context) {
  TextWriter& w = context.writer;
  std::vector<const LineTypeRecord*> records;
  bool has_continuous = false;
  for (const auto& [key, record] : context.document.line_types) {
    // ByLayer and ByBlock are references, not patterns, so they get no record. Skipping them here
    // also keeps them out of the count written below.
    if (is_r12_bylayer_or_byblock(record.name)) continue;
    records.push_back(&record);
    has_continuous = has_continuous || (record.name.size() == 10 &&
                                        vorn::equals_ignoring_ascii_case(record.name, "CONTINUOUS"));
  }
  // The extra one is the CONTINUOUS record added below; the two conditions have to stay the same
  // or the count is off.
  open_table(w, "LTYPE", records.size() + (has_continuous ? 0 : 1));
  if (!has_continuous) {
    w.write_string(0, "LTYPE");
    w.write_string(2, "CONTINUOUS");
    w.write_i16(70, 0);
    w.write_string(3, "Solid line");
    w.write_i16(72, 65);
    w.write_i16(73, 0);
    w.write_double(40, 0.0);
  }
  for (const LineTypeRecord* record : records) {
    // At most 12 elements are written, and the same limit drives group 73 and the loop over group
    // 49, so they agree.
    const std::size_t m = std::min<std::size_t>(record->elements.size(), 12);
    double length = record->pattern_length;
    // A missing length is rebuilt from the written elements. Gaps are stored as negative lengths,
    // hence the absolute values: 0.5 and -0.25 give 0.75. The negated test also catches NaN.
    if (!(length > 0.0)) {
      length = 0.0;
      for (std::size_t i = 0; i < m; ++i) length += std::fabs(record->elements[i].length);
    }
    w.write_string(0, "LTYPE");
    w.write_string(2, mapped_r12_name(context.linetype_names, record->name).value_or("CONTINUOUS"));
    w.write_i16(70, 0);
    w.write_string(3, record->description);
    w.write_i16(72, 65);
    w.write_i16(73, static_cast<std::int16_t>(m));
    w.write_double(40, length);
    for (std::size_t i = 0; i < m; ++i) w.write_double(49, record->elements[i].length);
  }
  w.write_string(0, "ENDTAB");
}

// The colour number of a LAYER record: never ByLayer or ByBlock, 7 for those.
std::int16_t r12_layer_color_number(CadColor color) {
  // The result is never 0, which the layer writer relies on when it negates the number for a layer
  // that is off. Index 0 becomes 7, and an RGB colour is reduced to a number between 1 and 255.
  if (color.is_index()) return color.index_value() == 0 ? 7 : color.index_value();
  if (color.is_rgb()) return std::clamp<std::int16_t>(cad_color_to_number(color), 1, 255);
  return 7;
}

void write_r12_layer_table(R12WriterContext& context) {
  TextWriter& w = context.writer;
  const auto& layers = context.document.layers;
  bool has_zero = false;
  // Layer "0" has to exist because it is the fallback for layer names that have no mapping, here
  // and in the header.
  for (const auto& [key, layer] : layers) has_zero = has_zero || layer.name == "0";
  open_table(w, "LAYER", layers.size() + (has_zero ? 0 : 1));
  if (!has_zero) {
    w.write_string(0, "LAYER");
    w.write_string(2, "0");
    w.write_i16(70, 0);
    w.write_i16(62, 7);
    w.write_string(6, "CONTINUOUS");
  }
  for (const auto& [key, layer] : layers) {
    const std::int16_t color = r12_layer_color_number(layer.color);
    std::string linetype = "CONTINUOUS";
    // A layer cannot take its linetype from a layer or block, so those names, like an empty or
    // unmapped one, end as CONTINUOUS.
    if (!layer.line_type.empty() && !is_r12_bylayer_or_byblock(layer.line_type)) {
      linetype = mapped_r12_name(context.linetype_names, layer.line_type).value_or("CONTINUOUS");
    }
    w.write_string(0, "LAYER");
    w.write_string(2, mapped_r12_name(context.layer_names, layer.name).value_or("0"));
    // Bit 1 is frozen and bit 4 is locked; a layer that is both writes 5.
    w.write_i16(70, (layer.frozen ? 1 : 0) + 4 * (layer.locked ? 1 : 0));
    // The sign carries the on/off state: colour 3 is written as -3 when the layer is off.
    w.write_i16(62, layer.off ? -color : color);
    w.write_string(6, linetype);
  }
  w.write_string(0, "ENDTAB");
}

}  // namespace

CadResult<void> write_r12_style_table(R12WriterContext& context) {
  TextWriter& w = context.writer;
  std::vector<const TextStyleRecord*> records;
  bool has_standard = false;
  for (const auto& [key, style] : context.document.text_styles) {
    // Styles without a name are left out, as no text could refer to them by name; they must stay
    // out of the count as well.
    if (style.name.empty()) continue;
    records.push_back(&style);
    has_standard = has_standard || (style.name.size() == 8 && vorn::equals_ignoring_ascii_case(style.name, "STANDARD"));
  }
  open_table(w, "STYLE", records.size() + (has_standard ? 0 : 1));
  if (!has_standard) {
    w.write_string(0, "STYLE");
    w.write_string(2, "STANDARD");
    w.write_i16(70, 0);
    w.write_double(40, 0.0);
    w.write_double(41, 1.0);
    w.write_double(50, 0.0);
    w.write_i16(71, 0);
    w.write_double(42, 2.5);
    w.write_string(3, "txt");
    w.write_string(4, "");
  }
  for (const TextStyleRecord* style : records) {
    w.write_string(0, "STYLE");
    w.write_string(2, mapped_r12_name(context.style_names, style->name).value_or("STANDARD"));
    w.write_i16(70, (style->shape_file ? 1 : 0) + 4 * (style->vertical ? 1 : 0));
    // Passed on unchanged, unlike the width factor, because a height of 0 is valid and means that
    // the height is not fixed.
    w.write_double(40, style->fixed_height);
    w.write_double(41, positive_value_or(style->width_factor, 1.0));
    w.write_double(50, style->oblique_angle * kDegreesPerRadian);
    // Bit 2 mirrors the text left to right and bit 4 turns it upside down; both together give 6.
    w.write_i16(71, 2 * (style->backwards ? 1 : 0) + 4 * (style->upside_down ? 1 : 0));
    w.write_double(42, positive_value_or(style->last_height, 2.5));
    // The font file wins, then the family name; with neither, "txt" is written so that the style
    // still names a font.
    const std::string& font = !style->font_file.empty() ? style->font_file : style->font_family;
    w.write_string(3, font.empty() ? std::string_view("txt") : std::string_view(font));
    w.write_string(4, style->big_font_file);
  }
  w.write_string(0, "ENDTAB");
  return r12_status(w);
}

// Writes the TABLE header with a count of 0 but no ENDTAB; the caller must add it, as the section
// writer does for VIEW and UCS.
CadResult<void> write_r12_empty_table(R12WriterContext& context, std::string_view table_name) {
  open_table(context.writer, table_name, 0);
  return r12_status(context.writer);
}

// Registers ACAD as the only application name, whatever the drawing holds.
CadResult<void> write_r12_appid_table(R12WriterContext& context) {
  TextWriter& w = context.writer;
  open_table(w, "APPID", 1);
  w.write_string(0, "APPID");
  w.write_string(2, "ACAD");
  w.write_i16(70, 0);
  w.write_string(0, "ENDTAB");
  return r12_status(w);
}

// Writes every dimension style, after a bare STANDARD record if the drawing has none. That record
// holds just a name and flags, so a reader uses its own defaults for the variables.
CadResult<void> write_r12_dimstyle_table(R12WriterContext& context) {
  TextWriter& w = context.writer;
  const auto& styles = context.document.dim_styles;
  bool has_standard = false;
  for (const auto& [key, style] : styles) {
    has_standard = has_standard || (style.name.size() == 8 && vorn::equals_ignoring_ascii_case(style.name, "STANDARD"));
  }
  open_table(w, "DIMSTYLE", styles.size() + (has_standard ? 0 : 1));
  if (!has_standard) {
    w.write_string(0, "DIMSTYLE");
    w.write_string(2, "STANDARD");
    w.write_i16(70, 0);
  }
  for (const auto& [key, d] : styles) {
    w.write_string(0, "DIMSTYLE");
    w.write_string(2, mapped_r12_name(context.dimstyle_names, d.name).value_or("STANDARD"));
    w.write_i16(70, 0);
    w.write_string(3, d.dimpost);
    w.write_string(4, d.dimapost);
    // A scale of zero or less is written as 1.0.
    w.write_double(40, positive_value_or(d.dimscale, 1.0));
    w.write_double(41, d.dimasz);
    w.write_double(42, d.dimexo);
    w.write_double(43, d.dimdli);
    w.write_double(44, d.dimexe);
    w.write_double(45, d.dimrnd);
    w.write_double(46, d.dimdle);
    w.write_double(47, d.dimtp);
    w.write_double(48, d.dimtm);
    w.write_double(140, d.dimtxt);
    w.write_double(141, d.dimcen);
    w.write_double(142, d.dimtsz);
    w.write_double(143, d.dimaltf);
    // Only zero is replaced. A negative factor is kept, since its sign has a meaning: it limits
    // the factor to dimensions in paper space.
    w.write_double(144, d.dimlfac == 0.0 ? 1.0 : d.dimlfac);
    w.write_double(145, d.dimtvp);
    w.write_double(146, positive_value_or(d.dimtfac, 1.0));
    w.write_double(147, d.dimgap);
    w.write_i16(71, d.dimtol ? 1 : 0);
    w.write_i16(72, d.dimlim ? 1 : 0);
    w.write_i16(73, d.dimtih ? 1 : 0);
    w.write_i16(74, d.dimtoh ? 1 : 0);
    w.write_i16(75, d.dimse1 ? 1 : 0);
    w.write_i16(76, d.dimse2 ? 1 : 0);
    w.write_i16(77, d.dimtad);
    w.write_i16(78, d.dimzin);
    w.write_i16(170, d.dimalt ? 1 : 0);
    w.write_i16(171, d.dimaltd);
    w.write_i16(172, d.dimtofl ? 1 : 0);
    w.write_i16(173, d.dimsah ? 1 : 0);
    w.write_i16(174, d.dimtix ? 1 : 0);
    w.write_i16(175, d.dimsoxd ? 1 : 0);
    w.write_i16(176, d.dimclrd);
    w.write_i16(177, d.dimclre);
    w.write_i16(178, d.dimclrt);
  }
  w.write_string(0, "ENDTAB");
  return r12_status(w);
}

// LTYPE comes before LAYER, so the linetypes a layer names are already defined when a reader
// reaches it.
CadResult<void> write_r12_tables_section(R12WriterContext& context) {
  TextWriter& w = context.writer;
  w.write_string(0, "SECTION");
  w.write_string(2, "TABLES");
  write_r12_vport_table(context);
  write_r12_ltype_table(context);
  write_r12_layer_table(context);
  // The first three writers return nothing, so their errors are picked up here before the work
  // goes on.
  KESTRAND_TRY(r12_status(w));
  KESTRAND_TRY(write_r12_style_table(context));
  KESTRAND_TRY(write_r12_empty_table(context, "VIEW"));
  // Closes the table that write_r12_empty_table left open.
  w.write_string(0, "ENDTAB");
  KESTRAND_TRY(write_r12_empty_table(context, "UCS"));
  w.write_string(0, "ENDTAB");
  KESTRAND_TRY(write_r12_appid_table(context));
  KESTRAND_TRY(write_r12_dimstyle_table(context));
  w.write_string(0, "ENDSEC");
  return r12_status(w);
}

}  // namespace kestrand
