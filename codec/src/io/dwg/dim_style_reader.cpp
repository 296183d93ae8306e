// The DIMSTYLE record: one layout for R13/R14 and one for R2000 and later,
// then the text style, arrow block and line-type handles.
#include "io/dwg/table_record_readers.h"

#include <optional>

#include "core/cad_color.h"

namespace kestrand {

namespace {

// The entry flags: up to R2004 the 64 flag, the external-reference index (256
// for a resolved reference) and the dependency bit; from R2007 one word whose
// value 256 stands for both external-reference flags.
void read_prefix(MergedReader& r, DwgVersionClass vc, DimStyleRecord& style) {
  // The two layouts consume different amounts of the stream, so a wrong version class here would
  // shift each value read after the prefix.
  if (vc <= 3) {
    style.referenced = r.read_bit();
    // Only an exact 256 marks the reference as resolved; any other stored index, 0 or 5 for
    // example, gives false and is not kept.
    style.xref_resolved = r.read_bit_short() == 256;
    style.xref_dependent = r.read_bit();
  } else {
    style.xref_resolved = r.read_bit_short() == 256;
    // No separate 64 flag is read in this layout, so `referenced` keeps the value it had before
    // the call.
    style.xref_dependent = style.xref_resolved;
  }
}

// A colour variable: its colour number (a true colour gives the nearest colour
// index) and, for a true colour, the RGB value beside it.
void read_dim_style_color(MergedReader& r, std::int16_t& number, std::optional<std::uint32_t>& rgb) {
  const CadColor color = r.read_color_without_names();
  number = cad_color_to_number(color);
  // Assigned in both cases, so a palette colour also clears an RGB value left from before.
  rgb = color.is_rgb() ? std::optional<std::uint32_t>(color.rgb24()) : std::nullopt;
}

}  // namespace

// Fills the defaults first, then overwrites whatever the release stores: name, entry flags, one of
// two variable layouts, handles. The values carry no tags, so the order and type of the reads are
// the format itself; a moved, added or missing read misplaces those that follow.
DwgDimStyleRecord read_dim_style(MergedReader& r, DwgVersionClass vc) {
  DwgDimStyleRecord read;
  DimStyleRecord& s = read.record;
  // The values a release without the variable keeps.
  s.dimscale = 1.0;
  // Defaults matter most where a branch has no read: R13/R14 leaves dimlunit, dimdsep, dimatfit,
  // dimlwd and dimlwe as set here, the later layout leaves dimunit at 2, and classes below 4 keep
  // dimfxl and dimjogang at 0.
  s.dimasz = 0.18;
  s.dimexo = 0.0625;
  s.dimdli = 0.38;
  s.dimexe = 0.18;
  s.dimtxt = 0.18;
  s.dimcen = 0.09;
  s.dimaltf = 25.4;
  s.dimlfac = 1.0;
  s.dimtfac = 1.0;
  s.dimgap = 0.09;
  s.dimfxl = 0.0;
  s.dimjogang = 0.0;
  s.dimtih = true;
  s.dimtoh = true;
  s.dimsah = false;
  s.dimaltd = 2;
  s.dimdec = 4;
  s.dimtdec = 4;
  s.dimaltu = 2;
  s.dimalttd = 2;
  s.dimlunit = 2;
  s.dimdsep = 46;
  s.dimtolj = 1;
  s.dimatfit = 3;
  s.dimunit = 2;
  s.dimtad = 0;
  s.dimzin = 0;
  s.dimtzin = 0;
  s.dimlwd = 0;
  s.dimlwe = 0;
  s.dimpost.clear();
  s.name = r.read_text();
  read_prefix(r, vc, s);
  // Colours are kept as numbers: 0 ByBlock, 256 ByLayer, 257 the special
  // colour, a true colour its nearest palette index with its RGB value beside.
  if (vc <= 1) {
    s.dimtol = r.read_bit();
    s.dimlim = r.read_bit();
    s.dimtih = r.read_bit();
    s.dimtoh = r.read_bit();
    s.dimse1 = r.read_bit();
    s.dimse2 = r.read_bit();
    s.dimalt = r.read_bit();
    s.dimtofl = r.read_bit();
    s.dimsah = r.read_bit();
    s.dimtix = r.read_bit();
    s.dimsoxd = r.read_bit();
    // A raw char in this layout but a bit short in the later one, as are dimzin, dimtolj and
    // dimtad. The encodings differ in size, so the two branches cannot share these reads.
    s.dimaltd = r.read_raw_char();
    s.dimzin = r.read_raw_char();
    s.dimsd1 = r.read_bit();
    s.dimsd2 = r.read_bit();
    s.dimtolj = r.read_raw_char();
    s.dimjust = r.read_raw_char();
    s.dimfit = r.read_raw_char();
    s.dimupt = r.read_bit();
    s.dimtzin = r.read_raw_char();
    s.dimaltz = r.read_raw_char();
    s.dimalttz = r.read_raw_char();
    s.dimtad = r.read_raw_char();
    s.dimunit = r.read_bit_short();
    s.dimaunit = r.read_bit_short();
    s.dimdec = r.read_bit_short();
    s.dimtdec = r.read_bit_short();
    s.dimaltu = r.read_bit_short();
    s.dimalttd = r.read_bit_short();
    // The pointer list is the stream order of these 17 doubles; reordering it would swap values
    // silently, as they all have the same type.
    for (double* value : {&s.dimscale, &s.dimasz, &s.dimexo, &s.dimdli, &s.dimexe, &s.dimrnd, &s.dimdle, &s.dimtp,
                          &s.dimtm, &s.dimtxt, &s.dimcen, &s.dimtsz, &s.dimaltf, &s.dimlfac, &s.dimtvp, &s.dimtfac,
                          &s.dimgap}) {
      *value = r.read_bit_double();
    }
    s.dimpost = r.read_text();
    s.dimapost = r.read_text();
    // Arrow blocks are stored by name here, so the handle fields and their presence flags further
    // down stay untouched for this layout.
    s.dimblk_name = r.read_text();
    s.dimblk1_name = r.read_text();
    s.dimblk2_name = r.read_text();
    read_dim_style_color(r, s.dimclrd, s.dimclrd_rgb);
    read_dim_style_color(r, s.dimclre, s.dimclre_rgb);
    read_dim_style_color(r, s.dimclrt, s.dimclrt_rgb);
  } else {
    s.dimpost = r.read_text();
    s.dimapost = r.read_text();
    // Stops after dimtm because R2007 puts its own fields next; dimtxt and the remaining doubles
    // follow the flags below.
    for (double* value : {&s.dimscale, &s.dimasz, &s.dimexo, &s.dimdli, &s.dimexe, &s.dimrnd, &s.dimdle, &s.dimtp,
                          &s.dimtm}) {
      *value = r.read_bit_double();
    }
    if (vc >= 4) {
      s.dimfxl = r.read_bit_double();
      s.dimjogang = r.read_bit_double();
      s.dimtfill = r.read_bit_short();
      read_dim_style_color(r, s.dimtfillclr, s.dimtfillclr_rgb);
    }
    s.dimtol = r.read_bit();
    s.dimlim = r.read_bit();
    s.dimtih = r.read_bit();
    s.dimtoh = r.read_bit();
    s.dimse1 = r.read_bit();
    s.dimse2 = r.read_bit();
    s.dimtad = r.read_bit_short();
    s.dimzin = r.read_bit_short();
    s.dimazin = r.read_bit_short();
    if (vc >= 4) s.dimarcsym = r.read_bit_short();
    for (double* value : {&s.dimtxt, &s.dimcen, &s.dimtsz, &s.dimaltf, &s.dimlfac, &s.dimtvp, &s.dimtfac, &s.dimgap,
                          &s.dimaltrnd}) {
      *value = r.read_bit_double();
    }
    s.dimalt = r.read_bit();
    s.dimaltd = r.read_bit_short();
    s.dimtofl = r.read_bit();
    s.dimsah = r.read_bit();
    s.dimtix = r.read_bit();
    s.dimsoxd = r.read_bit();
    read_dim_style_color(r, s.dimclrd, s.dimclrd_rgb);
    read_dim_style_color(r, s.dimclre, s.dimclre_rgb);
    read_dim_style_color(r, s.dimclrt, s.dimclrt_rgb);
    // Same rule as for the doubles: list order is stream order. dimunit is absent because this
    // layout stores dimlunit and dimfrac instead.
    for (std::int16_t* value : {&s.dimadec, &s.dimdec, &s.dimtdec, &s.dimaltu, &s.dimalttd, &s.dimaunit, &s.dimfrac,
                                &s.dimlunit, &s.dimdsep, &s.dimtmove, &s.dimjust}) {
      *value = r.read_bit_short();
    }
    s.dimsd1 = r.read_bit();
    s.dimsd2 = r.read_bit();
    s.dimtolj = r.read_bit_short();
    s.dimtzin = r.read_bit_short();
    s.dimaltz = r.read_bit_short();
    s.dimalttz = r.read_bit_short();
    s.dimupt = r.read_bit();
    s.dimatfit = r.read_bit_short();
    if (vc >= 4) s.dimfxlon = r.read_bit();
    // These fields sit before the two line weights, so they must be consumed here for dimlwd and
    // dimlwe to be read correctly.
    if (vc >= 5) {
      s.dimtxtdirection = r.read_bit();
      s.alt_subunit_factor = r.read_bit_double();
      s.alt_subunit_suffix = r.read_text();
      s.subunit_factor = r.read_bit_double();
      s.subunit_suffix = r.read_text();
    }
    s.dimlwd = r.read_bit_short();
    s.dimlwe = r.read_bit_short();
  }
  // The value is dropped, but the bit is part of the record and has to be consumed.
  r.read_bit();
  s.xref_block_handle = r.read_handle_reference();
  s.dimtxsty = r.read_handle_reference();
  if (vc >= 2) {
    s.dimldrblk = r.read_handle_reference();
    s.dimblk = r.read_handle_reference();
    s.dimblk1 = r.read_handle_reference();
    s.dimblk2 = r.read_handle_reference();
    // Set whatever the handles hold, so a stored null handle can be told from a release that
    // stores no arrow handles.
    read.dimldrblk_present = true;
    read.dimblk_present = true;
    read.dimblk1_present = true;
    read.dimblk2_present = true;
  }
  if (vc >= 4) {
    s.dimltype = r.read_handle_reference();
    s.dimltex1 = r.read_handle_reference();
    s.dimltex2 = r.read_handle_reference();
  }
  return read;
}

}  // namespace kestrand
