// The DIMSTYLE table records: one layout for AC1012/AC1014 and one for AC1015
// and later, with fields added from AC1018, AC1021 and AC1024.
#include <cmath>
#include <optional>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

namespace {

// DIMJOGANG is kept within the range the format accepts; NaN passes.
double clamped_jog_angle(double angle) {
  // NaN fails both comparisons and so comes back unchanged. For other input, 0 becomes 0.0873, 2.0
  // becomes 1.5708 and 0.7854 stays as it is.
  if (angle < 0.0873) return 0.0873;
  if (angle > 1.5708) return 1.5708;
  return angle;
}

// From class 3 on the whole colour is written; older classes have room for a number only, so a
// true colour is reduced by cad_color_to_number first.
void write_dim_color(DwgObjectWriter& writer, CadColor color) {
  if (writer.version_class >= 3) {
    writer.main().write_cmc_color(color);
  } else {
    writer.main().write_bit_short(cad_color_to_number(color));
  }
}

// A colour variable as a colour: the true colour when the style keeps one,
// else its colour number.
CadColor dim_color(std::int16_t number, const std::optional<std::uint32_t>& rgb) {
  // The true colour wins over the number whenever it is present, so a style with number 1 and an
  // rgb value is written from the rgb value, even in layouts that store only a number.
  return rgb ? CadColor::from_rgb24(*rgb) : cad_color_from_number(number);
}

// The fields carry no tags, so their position alone identifies them. This layout takes dimunit and
// dimfit, which the later one replaces with dimlunit, dimfrac, dimatfit and dimtmove.
void write_r13_dimstyle_body(DwgObjectWriter& writer, const DimStyleRecord& s) {
  BitWriter& m = writer.main();
  for (bool flag : {s.dimtol, s.dimlim, s.dimtih, s.dimtoh, s.dimse1, s.dimse2, s.dimalt, s.dimtofl, s.dimsah,
                    s.dimtix, s.dimsoxd}) {
    m.write_bit(flag);
  }
  // These settings take one raw byte here but a bit short in the later layout. The cast keeps the
  // low eight bits, so 258 would go out as 2.
  m.write_raw_char(static_cast<std::uint8_t>(s.dimaltd));
  m.write_raw_char(static_cast<std::uint8_t>(s.dimzin));
  m.write_bit(s.dimsd1);
  m.write_bit(s.dimsd2);
  m.write_raw_char(static_cast<std::uint8_t>(s.dimtolj));
  m.write_raw_char(static_cast<std::uint8_t>(s.dimjust));
  m.write_raw_char(static_cast<std::uint8_t>(s.dimfit));
  m.write_bit(s.dimupt);
  m.write_raw_char(static_cast<std::uint8_t>(s.dimtzin));
  m.write_raw_char(static_cast<std::uint8_t>(s.dimaltz));
  m.write_raw_char(static_cast<std::uint8_t>(s.dimalttz));
  m.write_raw_char(static_cast<std::uint8_t>(s.dimtad));
  for (std::int16_t value : {s.dimunit, s.dimaunit, s.dimdec, s.dimtdec, s.dimaltu, s.dimalttd}) {
    m.write_bit_short(value);
  }
  for (double value : {s.dimscale, s.dimasz, s.dimexo, s.dimdli, s.dimexe, s.dimrnd, s.dimdle, s.dimtp, s.dimtm,
                       s.dimtxt, s.dimcen, s.dimtsz, s.dimaltf, s.dimlfac, s.dimtvp, s.dimtfac, s.dimgap}) {
    m.write_bit_double(value);
  }
  // Arrow blocks are stored by name in this layout. Later versions store them as handles, which
  // write_dimstyle_records adds after the body.
  for (const std::string* text : {&s.dimpost, &s.dimapost, &s.dimblk_name, &s.dimblk1_name, &s.dimblk2_name}) {
    writer.text().write_variable_text(*text);
  }
  m.write_bit_short(cad_color_to_number(dim_color(s.dimclrd, s.dimclrd_rgb)));
  m.write_bit_short(cad_color_to_number(dim_color(s.dimclre, s.dimclre_rgb)));
  m.write_bit_short(cad_color_to_number(dim_color(s.dimclrt, s.dimclrt_rgb)));
}

// Versioned fields sit in the middle of the sequence, not at its end, so each version test must
// stay exactly where it is or every later field shifts for the reader.
void write_dimstyle_body(DwgObjectWriter& writer, const DimStyleRecord& s) {
  BitWriter& m = writer.main();
  const DwgVersionClass family = writer.version_class;
  writer.text().write_variable_text(s.dimpost);
  writer.text().write_variable_text(s.dimapost);
  for (double value : {s.dimscale, s.dimasz, s.dimexo, s.dimdli, s.dimexe, s.dimrnd, s.dimdle, s.dimtp, s.dimtm}) {
    m.write_bit_double(value);
  }
  if (family >= 4) {
    m.write_bit_double(s.dimfxl);
    m.write_bit_double(clamped_jog_angle(s.dimjogang));
    m.write_bit_short(s.dimtfill);
    // No version choice is needed here, because classes from 4 on take the full colour anyway.
    m.write_cmc_color(dim_color(s.dimtfillclr, s.dimtfillclr_rgb));
  }
  for (bool flag : {s.dimtol, s.dimlim, s.dimtih, s.dimtoh, s.dimse1, s.dimse2}) m.write_bit(flag);
  m.write_bit_short(s.dimtad);
  m.write_bit_short(s.dimzin);
  m.write_bit_short(s.dimazin);
  if (family >= 4) m.write_bit_short(s.dimarcsym);
  for (double value :
       {s.dimtxt, s.dimcen, s.dimtsz, s.dimaltf, s.dimlfac, s.dimtvp, s.dimtfac, s.dimgap, s.dimaltrnd}) {
    m.write_bit_double(value);
  }
  m.write_bit(s.dimalt);
  m.write_bit_short(s.dimaltd);
  m.write_bit(s.dimtofl);
  m.write_bit(s.dimsah);
  m.write_bit(s.dimtix);
  m.write_bit(s.dimsoxd);
  write_dim_color(writer, dim_color(s.dimclrd, s.dimclrd_rgb));
  write_dim_color(writer, dim_color(s.dimclre, s.dimclre_rgb));
  write_dim_color(writer, dim_color(s.dimclrt, s.dimclrt_rgb));
  for (std::int16_t value : {s.dimadec, s.dimdec, s.dimtdec, s.dimaltu, s.dimalttd, s.dimaunit, s.dimfrac, s.dimlunit,
                             s.dimdsep, s.dimtmove, s.dimjust}) {
    m.write_bit_short(value);
  }
  m.write_bit(s.dimsd1);
  m.write_bit(s.dimsd2);
  for (std::int16_t value : {s.dimtolj, s.dimtzin, s.dimaltz, s.dimalttz}) m.write_bit_short(value);
  m.write_bit(s.dimupt);
  m.write_bit_short(s.dimatfit);
  if (family >= 4) m.write_bit(s.dimfxlon);
  // The two text values go through writer.text() and the numbers through the main writer, so each
  // must keep its place within its own sequence.
  if (family >= 5) {
    m.write_bit(s.dimtxtdirection);
    m.write_bit_double(s.alt_subunit_factor);
    writer.text().write_variable_text(s.alt_subunit_suffix);
    m.write_bit_double(s.subunit_factor);
    writer.text().write_variable_text(s.subunit_suffix);
  }
  m.write_bit_short(s.dimlwd);
  m.write_bit_short(s.dimlwe);
}

}  // namespace

void write_dimstyle_records(DwgObjectWriter& writer) {
  const CadDocument& document = *writer.document;
  // The loop below works on copies, so the calls it makes do not run while the document's table is
  // being iterated.
  std::vector<DimStyleRecord> records;
  for (const auto& [key, record] : document.dim_styles) records.push_back(record);
  for (const DimStyleRecord& style : records) {
    // The list stays empty when annotative_extended_data returns nothing, and the record then gets
    // no extended data from here.
    RawEedBlocks blocks;
    if (auto annotative = annotative_extended_data(writer, style.handle, style.annotative)) {
      blocks.push_back(std::move(*annotative));
    }
    write_common_object_data(writer, 69, style.handle, document.dim_styles.handle, {}, 0, false, std::nullopt,
                             std::move(blocks), false);
    writer.text().write_variable_text(style.name);
    BitWriter& m = writer.main();
    if (writer.version_class <= 3) {
      m.write_bit(style.referenced);
      m.write_bit_short(style.xref_resolved ? 256 : 0);
      m.write_bit(style.xref_dependent);
    } else {
      // Later classes fold both xref flags into one value. A style that is dependent but not
      // resolved gives 256 here, while up to class 3 it gives 0 followed by a set bit.
      m.write_bit_short(style.xref_resolved || style.xref_dependent ? 256 : 0);
    }
    if (writer.version_class <= 1) {
      write_r13_dimstyle_body(writer, style);
    } else {
      write_dimstyle_body(writer, style);
    }
    m.write_bit(false);
    // Handle references are also identified by order alone: xref block, text style, then the arrow
    // blocks from class 2 and the linetypes from class 4.
    BitWriter& refs = writer.handles();
    refs.write_handle_reference(5, style.xref_block_handle);
    refs.write_handle_reference(5, style.dimtxsty);
    if (writer.version_class >= 2) {
      for (std::uint64_t handle : {style.dimldrblk, style.dimblk, style.dimblk1, style.dimblk2}) {
        refs.write_handle_reference(5, handle);
      }
    }
    if (writer.version_class >= 4) {
      for (std::uint64_t handle : {style.dimltype, style.dimltex1, style.dimltex2}) refs.write_handle_reference(5, handle);
    }
    finish_object_record(writer, style.handle);
  }
}

}  // namespace kestrand
