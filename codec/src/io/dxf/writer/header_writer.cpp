// The HEADER section: release marker, code page, summary information and the
// header variables in their fixed order with their release gates.
#include <algorithm>
#include <cmath>

#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand {
namespace {

// Writes the HEADER, CLASSES and ACDSDATA sections as groups through the DxfGroupWriter of a
// SectionWriterContext. For the header, write_header_section decides which variables the target
// release gets and in which order, an emitter per variable adds its name, group code and range
// limits, and a helper per value kind writes group 9 and the value. Errors stay in the writer: the
// header stops at the first one, while the class list runs on and reports it at the end. The
// ACDSDATA section takes the records out of the context, so that list must be filled before the
// call.
constexpr const char* kReleaseNames[] = {"UNKNOWN", "AC1009", "AC1012", "AC1014", "AC1015",
                                         "AC1018",  "AC1021", "AC1024", "AC1027", "AC1032"};

// The value kinds of the header variables. Each writes group 9 with the
// variable's name and then the value groups, and gives the first failed
// write's error; nothing more is written once a write has failed.
CadResult<void> written(const DxfGroupWriter& w) {
  // The writer keeps its error, so the same failure can be asked for again; the result here is a
  // copy of it and leaves the writer in its failed state.
  if (w.failed()) return *w.error();
  return {};
}
// True means that the value group may follow. The helpers below all test it, so a failed name is
// not followed by a value.
bool emit_name(DxfGroupWriter& w, std::string_view name) {
  w.write_string(9, name);
  return !w.failed();
}
// Booleans that travel as a 16-bit group go out as 0 or 1 under code 70. Variables that need a
// boolean group use emit_bool290 instead; the two are not interchangeable, since the group code
// tells a reader the type of the value.
CadResult<void> emit_flag(DxfGroupWriter& w, std::string_view name, bool value) {
  if (emit_name(w, name)) w.write_i16(70, value ? 1 : 0);
  return written(w);
}
// The code is a parameter because not all integers share one: $CELWEIGHT uses 370 and
// $ACADMAINTVER uses 90 for AC1032, while the other callers pass 70. The wide value type lets
// header fields of different widths come in without a cast; no range is checked here.
CadResult<void> emit_int16(DxfGroupWriter& w, std::string_view name, std::int32_t code, std::int64_t value) {
  if (emit_name(w, name)) w.write_i16(code, value);
  return written(w);
}
// Code 40 for lengths, factors, dates and angles kept in radians; $ANGBASE alone passes 50, with a
// value already turned into degrees.
CadResult<void> emit_real(DxfGroupWriter& w, std::string_view name, std::int32_t code, double value) {
  if (emit_name(w, name)) w.write_double(code, value);
  return written(w);
}
// An empty value is still written, as a name followed by an empty string. Callers that want a
// variable left out when it is empty must test for that before the call, as write_header_section
// does for the GUIDs and the hyperlink base.
CadResult<void> emit_text(DxfGroupWriter& w, std::string_view name, std::int32_t code,
                          std::string_view value) {
  if (emit_name(w, name)) w.write_string(code, value);
  return written(w);
}
CadResult<void> emit_handle(DxfGroupWriter& w, std::string_view name, std::int32_t code,
                            std::uint64_t value) {
  if (emit_name(w, name)) w.write_handle(code, value);
  return written(w);
}
// The colour number of the colour; a true colour as its nearest palette entry.
CadResult<void> emit_color(DxfGroupWriter& w, std::string_view name, std::int32_t code, CadColor value) {
  // The code differs by variable: the current colour and the interference colour use 62, while the
  // dimension colours use 70, as the dimension variables do for their integers.
  if (emit_name(w, name)) w.write_color(code, value);
  return written(w);
}
CadResult<void> emit_byte(DxfGroupWriter& w, std::string_view name, std::uint8_t value) {
  // The value must already fit a byte. The callers see to that by clamping, by masking or by
  // reducing the value to 0 or 1.
  if (emit_name(w, name)) w.write_byte(280, value);
  return written(w);
}
CadResult<void> emit_bool290(DxfGroupWriter& w, std::string_view name, bool value) {
  if (emit_name(w, name)) w.write_bool(290, value);
  return written(w);
}
// The three coordinates share one name and differ by ten in their codes, so x, y and z go out as
// 10, 20 and 30. The loop leaves after the first failed coordinate, which keeps the rule that
// nothing follows a failed write.
CadResult<void> emit_point3(DxfGroupWriter& w, std::string_view name, const Vector3& p) {
  if (!emit_name(w, name)) return written(w);
  for (const auto& [code, value] : {std::pair{10, p.x}, std::pair{20, p.y}, std::pair{30, p.z}}) {
    w.write_double(code, value);
    if (w.failed()) break;
  }
  return written(w);
}
// For the limits, which have no z: group 30 is not written at all, rather than written as zero.
CadResult<void> emit_point2(DxfGroupWriter& w, std::string_view name, double x, double y) {
  if (!emit_name(w, name)) return written(w);
  w.write_double(10, x);
  if (!w.failed()) w.write_double(20, y);
  return written(w);
}

// The clamp runs on the wide value and the narrowing comes after it. In the other order 256 would
// wrap to 0; this way it becomes 2, and -1 becomes 0.
std::uint8_t clamp_0_2(std::int64_t value) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 2));
}

// One emitter per header variable, in the order the section writes them.
CadResult<void> emit_header_handseed(DxfGroupWriter& w, std::uint64_t handle_limit) {
  // The value comes from the context's handle limit and not from the header of the document, so
  // the seed fits the handles of the output being written.
  return emit_handle(w, "$HANDSEED", 5, handle_limit);
}
CadResult<void> emit_header_insbase(DxfGroupWriter& w, const Vector3& value) {
  return emit_point3(w, "$INSBASE", value);
}
CadResult<void> emit_header_extmin(DxfGroupWriter& w, const Vector3& value) {
  return emit_point3(w, "$EXTMIN", value);
}
CadResult<void> emit_header_extmax(DxfGroupWriter& w, const Vector3& value) {
  return emit_point3(w, "$EXTMAX", value);
}
CadResult<void> emit_header_limmin(DxfGroupWriter& w, const HeaderPoint2& value) {
  return emit_point2(w, "$LIMMIN", value.x, value.y);
}
CadResult<void> emit_header_limmax(DxfGroupWriter& w, const HeaderPoint2& value) {
  return emit_point2(w, "$LIMMAX", value.x, value.y);
}
CadResult<void> emit_header_orthomode(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$ORTHOMODE", value);
}
CadResult<void> emit_header_osmode(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$OSMODE", 70, value);
}
CadResult<void> emit_header_regenmode(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$REGENMODE", value);
}
CadResult<void> emit_header_fillmode(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$FILLMODE", value);
}
CadResult<void> emit_header_qtextmode(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$QTEXTMODE", value);
}
CadResult<void> emit_header_mirrtext(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$MIRRTEXT", value);
}
CadResult<void> emit_header_ltscale(DxfGroupWriter& w, double value) {
  return emit_real(w, "$LTSCALE", 40, value);
}
CadResult<void> emit_header_attmode(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$ATTMODE", 70, value);
}
CadResult<void> emit_header_textsize(DxfGroupWriter& w, double value) {
  return emit_real(w, "$TEXTSIZE", 40, value);
}
CadResult<void> emit_header_tracewid(DxfGroupWriter& w, double value) {
  return emit_real(w, "$TRACEWID", 40, value);
}
CadResult<void> emit_header_elevation(DxfGroupWriter& w, double value) {
  return emit_real(w, "$ELEVATION", 40, value);
}
CadResult<void> emit_header_thickness(DxfGroupWriter& w, double value) {
  return emit_real(w, "$THICKNESS", 40, value);
}
CadResult<void> emit_header_filletrad(DxfGroupWriter& w, double value) {
  return emit_real(w, "$FILLETRAD", 40, value);
}
CadResult<void> emit_header_chamfera(DxfGroupWriter& w, double value) {
  return emit_real(w, "$CHAMFERA", 40, value);
}
CadResult<void> emit_header_chamferb(DxfGroupWriter& w, double value) {
  return emit_real(w, "$CHAMFERB", 40, value);
}
CadResult<void> emit_header_sketchinc(DxfGroupWriter& w, double value) {
  return emit_real(w, "$SKETCHINC", 40, value);
}
// Values outside 0 to 2 are pulled to the nearer end, so 5 is written as 2 and -1 as 0. It cannot
// share clamp_0_2 with the byte variables without a conversion back, as this one goes out as a
// 16-bit group.
CadResult<void> emit_header_skpoly(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$SKPOLY", 70, std::clamp<std::int64_t>(value, 0, 2));
}
// The codes of the name variables follow those that entities use for the same reference: 7 for a
// text style, 8 for a layer and 6 for a linetype. The named styles without a code of their own go
// under 2.
CadResult<void> emit_header_textstyle(DxfGroupWriter& w, std::string_view value) {
  return emit_text(w, "$TEXTSTYLE", 7, value);
}
CadResult<void> emit_header_cmlstyle(DxfGroupWriter& w, std::string_view value) {
  return emit_text(w, "$CMLSTYLE", 2, value);
}
CadResult<void> emit_header_ctablestyle(DxfGroupWriter& w, std::string_view value) {
  return emit_text(w, "$CTABLESTYLE", 2, value);
}
CadResult<void> emit_header_cmleaderstyle(DxfGroupWriter& w, std::string_view value) {
  return emit_text(w, "$CMLEADERSTYLE", 2, value);
}
CadResult<void> emit_header_clayer(DxfGroupWriter& w, std::string_view value) {
  return emit_text(w, "$CLAYER", 8, value);
}
CadResult<void> emit_header_celtype(DxfGroupWriter& w, std::string_view value) {
  return emit_text(w, "$CELTYPE", 6, value);
}
CadResult<void> emit_header_cecolor(DxfGroupWriter& w, CadColor value) {
  return emit_color(w, "$CECOLOR", 62, value);
}
// Written as it comes. The check against the accepted weights sits in write_header_section, so a
// new caller has to make the same check first.
CadResult<void> emit_header_celweight(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$CELWEIGHT", 370, value);
}
CadResult<void> emit_header_celtscale(DxfGroupWriter& w, double value) {
  return emit_real(w, "$CELTSCALE", 40, value);
}
CadResult<void> emit_header_dispsilh(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$DISPSILH", value);
}
CadResult<void> emit_header_lwdisplay(DxfGroupWriter& w, bool value) {
  return emit_bool290(w, "$LWDISPLAY", value);
}
CadResult<void> emit_header_lunits(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$LUNITS", 70, value);
}
CadResult<void> emit_header_luprec(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$LUPREC", 70, value);
}
CadResult<void> emit_header_aunits(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$AUNITS", 70, value);
}
CadResult<void> emit_header_auprec(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$AUPREC", 70, value);
}
// The header holds radians and group 50 holds degrees, so a base angle of 1.5707963 is written as
// about 90. The conversion belongs here and nowhere else, or it would be applied twice.
CadResult<void> emit_header_angbase(DxfGroupWriter& w, double radians) {
  return emit_real(w, "$ANGBASE", 50, radians * kDegreesPerRadian);
}
CadResult<void> emit_header_angdir(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$ANGDIR", 70, value);
}
CadResult<void> emit_header_measurement(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$MEASUREMENT", 70, value);
}
CadResult<void> emit_header_insunits(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$INSUNITS", 70, value);
}
CadResult<void> emit_header_hyperlinkbase(DxfGroupWriter& w, std::string_view value) {
  return emit_text(w, "$HYPERLINKBASE", 1, value);
}
CadResult<void> emit_header_pdmode(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$PDMODE", 70, value);
}
CadResult<void> emit_header_pdsize(DxfGroupWriter& w, double value) {
  return emit_real(w, "$PDSIZE", 40, value);
}
CadResult<void> emit_header_plinegen(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$PLINEGEN", value);
}
CadResult<void> emit_header_psltscale(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$PSLTSCALE", value);
}
CadResult<void> emit_header_dimscale(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMSCALE", 40, value);
}
CadResult<void> emit_header_dimasz(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMASZ", 40, value);
}
CadResult<void> emit_header_dimexo(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMEXO", 40, value);
}
CadResult<void> emit_header_dimdli(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMDLI", 40, value);
}
CadResult<void> emit_header_dimrnd(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMRND", 40, value);
}
CadResult<void> emit_header_dimdle(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMDLE", 40, value);
}
CadResult<void> emit_header_dimexe(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMEXE", 40, value);
}
CadResult<void> emit_header_dimtp(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMTP", 40, value);
}
CadResult<void> emit_header_dimtm(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMTM", 40, value);
}
CadResult<void> emit_header_dimtxt(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMTXT", 40, value);
}
CadResult<void> emit_header_dimcen(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMCEN", 40, value);
}
CadResult<void> emit_header_dimtsz(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMTSZ", 40, value);
}
CadResult<void> emit_header_dimtol(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMTOL", value); }
CadResult<void> emit_header_dimlim(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMLIM", value); }
CadResult<void> emit_header_dimtih(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMTIH", value); }
CadResult<void> emit_header_dimtoh(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMTOH", value); }
CadResult<void> emit_header_dimse1(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMSE1", value); }
CadResult<void> emit_header_dimse2(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMSE2", value); }
CadResult<void> emit_header_dimtad(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMTAD", 70, value);
}
CadResult<void> emit_header_dimzin(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMZIN", 70, value);
}
// The colours of the dimension line, extension line and text go under 70 and not under the usual
// colour code 62, so code and helper have to be kept together when one of them is changed.
CadResult<void> emit_header_dimclrd(DxfGroupWriter& w, CadColor value) {
  return emit_color(w, "$DIMCLRD", 70, value);
}
CadResult<void> emit_header_dimclre(DxfGroupWriter& w, CadColor value) {
  return emit_color(w, "$DIMCLRE", 70, value);
}
CadResult<void> emit_header_dimclrt(DxfGroupWriter& w, CadColor value) {
  return emit_color(w, "$DIMCLRT", 70, value);
}
CadResult<void> emit_header_dimgap(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMGAP", 40, value);
}
CadResult<void> emit_header_dimalt(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMALT", value); }
CadResult<void> emit_header_dimaltd(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMALTD", 70, value);
}
CadResult<void> emit_header_dimaltf(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMALTF", 40, value);
}
CadResult<void> emit_header_dimlfac(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMLFAC", 40, value);
}
CadResult<void> emit_header_dimtofl(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMTOFL", value); }
CadResult<void> emit_header_dimtvp(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMTVP", 40, value);
}
CadResult<void> emit_header_dimtix(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMTIX", value); }
CadResult<void> emit_header_dimsoxd(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMSOXD", value); }
CadResult<void> emit_header_dimsah(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMSAH", value); }
CadResult<void> emit_header_dimpost(DxfGroupWriter& w, std::string_view value) {
  return emit_text(w, "$DIMPOST", 1, value);
}
CadResult<void> emit_header_dimapost(DxfGroupWriter& w, std::string_view value) {
  return emit_text(w, "$DIMAPOST", 1, value);
}
CadResult<void> emit_header_dimstyle(DxfGroupWriter& w, std::string_view value) {
  return emit_text(w, "$DIMSTYLE", 2, value);
}
CadResult<void> emit_header_dimlunit(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMLUNIT", 70, value);
}
CadResult<void> emit_header_dimdec(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMDEC", 70, value);
}
CadResult<void> emit_header_dimtdec(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMTDEC", 70, value);
}
CadResult<void> emit_header_dimaltu(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMALTU", 70, value);
}
CadResult<void> emit_header_dimalttd(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMALTTD", 70, value);
}
CadResult<void> emit_header_dimaunit(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMAUNIT", 70, value);
}
CadResult<void> emit_header_dimadec(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMADEC", 70, value);
}
CadResult<void> emit_header_dimjust(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMJUST", 70, value);
}
CadResult<void> emit_header_dimsd1(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMSD1", value); }
CadResult<void> emit_header_dimsd2(DxfGroupWriter& w, bool value) { return emit_flag(w, "$DIMSD2", value); }
CadResult<void> emit_header_dimtolj(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMTOLJ", 70, value);
}
CadResult<void> emit_header_dimtzin(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMTZIN", 70, value);
}
CadResult<void> emit_header_dimaltz(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMALTZ", 70, value);
}
CadResult<void> emit_header_dimalttz(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMALTTZ", 70, value);
}
CadResult<void> emit_header_dimatfit(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMATFIT", 70, value);
}
CadResult<void> emit_header_dimdsep(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMDSEP", 70, value);
}
CadResult<void> emit_header_dimtmove(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMTMOVE", 70, value);
}
CadResult<void> emit_header_dimfrac(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMFRAC", 70, value);
}
CadResult<void> emit_header_dimlwd(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMLWD", 70, value);
}
CadResult<void> emit_header_dimlwe(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMLWE", 70, value);
}
CadResult<void> emit_header_dimtfac(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMTFAC", 40, value);
}
CadResult<void> emit_header_dimfxl(DxfGroupWriter& w, double value) {
  return emit_real(w, "$DIMFXL", 40, value);
}
// Stays in radians under code 40, unlike $ANGBASE. The limits are about 5 and 90 degrees, so an
// unset angle of 0 is written as 0.0872665 and an angle of 3 as 1.5707963267948966.
CadResult<void> emit_header_dimjogang(DxfGroupWriter& w, double radians) {
  return emit_real(w, "$DIMJOGANG", 40, std::clamp(radians, 0.0872665, 1.5707963267948966));
}
CadResult<void> emit_header_dimtfill(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$DIMTFILL", 70, value);
}
CadResult<void> emit_header_dimtfillclr(DxfGroupWriter& w, CadColor value) {
  return emit_color(w, "$DIMTFILLCLR", 70, value);
}
CadResult<void> emit_header_splframe(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$SPLFRAME", value);
}
// The frame variables and $SHOWHIST accept 0, 1 and 2; clamp_0_2 also does the narrowing that
// emit_byte needs.
CadResult<void> emit_header_xclipframe(DxfGroupWriter& w, std::int64_t value) {
  return emit_byte(w, "$XCLIPFRAME", clamp_0_2(value));
}
CadResult<void> emit_header_dwfframe(DxfGroupWriter& w, std::int64_t value) {
  return emit_byte(w, "$DWFFRAME", clamp_0_2(value));
}
CadResult<void> emit_header_dgnframe(DxfGroupWriter& w, std::int64_t value) {
  return emit_byte(w, "$DGNFRAME", clamp_0_2(value));
}
// Keeps the low eight bits instead of clamping: 3 stays 3, 257 becomes 1 and -1 becomes 255. This
// differs from $SHOWHIST, which is limited to 0 to 2.
CadResult<void> emit_header_solidhist(DxfGroupWriter& w, std::int64_t value) {
  return emit_byte(w, "$SOLIDHIST", static_cast<std::uint8_t>(value & 0xFF));
}
CadResult<void> emit_header_showhist(DxfGroupWriter& w, std::int64_t value) {
  return emit_byte(w, "$SHOWHIST", clamp_0_2(value));
}
// The precision is held between 1 and 6, so a header that leaves it at 0 still gives 1.0, and 9
// gives 6.0.
CadResult<void> emit_header_3ddwfprec(DxfGroupWriter& w, double value) {
  return emit_real(w, "$3DDWFPREC", 40, std::clamp(value, 1.0, 6.0));
}
CadResult<void> emit_header_psolwidth(DxfGroupWriter& w, double value) {
  return emit_real(w, "$PSOLWIDTH", 40, value);
}
CadResult<void> emit_header_psolheight(DxfGroupWriter& w, double value) {
  return emit_real(w, "$PSOLHEIGHT", 40, value);
}
// Any non-zero value counts as on, so 2 and -1 both give 1. Casting alone would not do: 256 would
// become 0.
CadResult<void> emit_header_lightglyphdisplay(DxfGroupWriter& w, std::int64_t value) {
  return emit_byte(w, "$LIGHTGLYPHDISPLAY", value != 0 ? 1 : 0);
}
CadResult<void> emit_header_tilemodelightsynch(DxfGroupWriter& w, std::int64_t value) {
  return emit_byte(w, "$TILEMODELIGHTSYNCH", value != 0 ? 1 : 0);
}
CadResult<void> emit_header_realworldscale(DxfGroupWriter& w, bool value) {
  return emit_bool290(w, "$REALWORLDSCALE", value);
}
CadResult<void> emit_header_interferecolor(DxfGroupWriter& w, CadColor value) {
  return emit_color(w, "$INTERFERECOLOR", 62, value);
}
CadResult<void> emit_header_splinetype(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$SPLINETYPE", 70, value);
}
CadResult<void> emit_header_splinesegs(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$SPLINESEGS", 70, value);
}
CadResult<void> emit_header_surftab1(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$SURFTAB1", 70, value);
}
CadResult<void> emit_header_surftab2(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$SURFTAB2", 70, value);
}
CadResult<void> emit_header_surftype(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$SURFTYPE", 70, value);
}
CadResult<void> emit_header_surfu(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$SURFU", 70, value);
}
CadResult<void> emit_header_surfv(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$SURFV", 70, value);
}
CadResult<void> emit_header_worldview(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$WORLDVIEW", value);
}
CadResult<void> emit_header_pelevation(DxfGroupWriter& w, double value) {
  return emit_real(w, "$PELEVATION", 40, value);
}
CadResult<void> emit_header_plinewid(DxfGroupWriter& w, double value) {
  return emit_real(w, "$PLINEWID", 40, value);
}
CadResult<void> emit_header_maxactvp(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$MAXACTVP", 70, value);
}
CadResult<void> emit_header_tilemode(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$TILEMODE", value);
}
CadResult<void> emit_header_plimcheck(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$PLIMCHECK", value);
}
CadResult<void> emit_header_visretain(DxfGroupWriter& w, bool value) {
  return emit_flag(w, "$VISRETAIN", value);
}
CadResult<void> emit_header_pstylemode(DxfGroupWriter& w, bool value) {
  return emit_bool290(w, "$PSTYLEMODE", value);
}
CadResult<void> emit_header_tdcreate(DxfGroupWriter& w, double value) {
  return emit_real(w, "$TDCREATE", 40, value);
}
// A time of zero counts as not set, and the local creation time takes its place. It is used as it
// is, with no shift for the time zone. With utc 0.0 and local 2459000.5 the variable holds
// 2459000.5.
CadResult<void> emit_header_tducreate(DxfGroupWriter& w, double utc, double local) {
  return emit_real(w, "$TDUCREATE", 40, utc != 0.0 ? utc : local);
}
CadResult<void> emit_header_tdupdate(DxfGroupWriter& w, double value) {
  return emit_real(w, "$TDUPDATE", 40, value);
}
// Same fallback as for the creation time, here from the local update time, so the variable is zero
// only if both times are.
CadResult<void> emit_header_tduupdate(DxfGroupWriter& w, double utc, double local) {
  return emit_real(w, "$TDUUPDATE", 40, utc != 0.0 ? utc : local);
}
CadResult<void> emit_header_tdindwg(DxfGroupWriter& w, double value) {
  return emit_real(w, "$TDINDWG", 40, value);
}
CadResult<void> emit_header_fingerprintguid(DxfGroupWriter& w, std::string_view value) {
  return emit_text(w, "$FINGERPRINTGUID", 2, value);
}
CadResult<void> emit_header_versionguid(DxfGroupWriter& w, std::string_view value) {
  return emit_text(w, "$VERSIONGUID", 2, value);
}
CadResult<void> emit_header_unitmode(DxfGroupWriter& w, std::int64_t value) {
  return emit_int16(w, "$UNITMODE", 70, value);
}
CadResult<void> emit_header_ucsorg(DxfGroupWriter& w, const Vector3& value) {
  return emit_point3(w, "$UCSORG", value);
}
CadResult<void> emit_header_ucsxdir(DxfGroupWriter& w, const Vector3& value) {
  return emit_point3(w, "$UCSXDIR", value);
}
CadResult<void> emit_header_ucsydir(DxfGroupWriter& w, const Vector3& value) {
  return emit_point3(w, "$UCSYDIR", value);
}

// ASCII case is ignored, so "STANDARD" and "standard" count as the same style. Used to leave out
// style variables that would just name the standard style.
bool is_standard_style_name(std::string_view name) { return equals_ignoring_ascii_case(name, "Standard"); }

}  // namespace

// Accepts only the weights listed: 13 passes, 12 and 17 do not. Negative values are refused as
// well, so a caller that allows the special weights below zero has to test for them itself, as
// write_header_section does with -1, -2 and -3.
bool is_valid_lineweight(std::int16_t value) {
  static constexpr std::int16_t kAccepted[] = {
      0,   5,   9,   13,  14,  15,  16,  18,  20,  23,  25,  30,  35,  40,  45,  50,  53,  55,
      60,  65,  70,  75,  78,  80,  85,  90,  95,  100, 103, 105, 109, 112, 118, 120, 125, 130,
      135, 140, 145, 150, 155, 158, 160, 165, 170, 175, 180, 185, 190, 195, 200, 205, 209, 211};
  // A plain search from front to back, so the table needs no particular order for the result to be
  // right.
  return std::find(std::begin(kAccepted), std::end(kAccepted), value) != std::end(kAccepted);
}

// Gives pointers into the vector passed in, so that vector must outlive the result and must not be
// changed while it is in use. Entries keep their order and repeated names stay. Only an empty name
// drops an entry; a named property with an empty value is kept.
std::vector<const std::pair<std::string, std::string>*> collect_named_custom_properties(
    const std::vector<std::pair<std::string, std::string>>& properties) {
  std::vector<const std::pair<std::string, std::string>*> named;
  // A starting size and not a limit; the list grows past four named properties as needed.
  named.reserve(4);
  for (const auto& property : properties) {
    if (!property.first.empty()) named.push_back(&property);
  }
  return named;
}

// Writes the document properties that have a value, then the custom ones as pairs of tag and
// value. The caller gates it by release, since nothing in here looks at the target version. On a
// failed write it returns the writer's error at once.
CadResult<void> write_summary_info(DxfGroupWriter& w, const CadDocument& document) {
  const SummaryInfo& s = document.summary_info;
  // One group; false once a write has failed, so that nothing more is written.
  const auto group = [&w](std::int32_t code, std::string_view text) {
    w.write_string(code, text);
    return !w.failed();
  };
  // An empty value counts as success and writes nothing, not even the name. False therefore means
  // a failed write and nothing else, which is what the chains of conditions below rely on.
  const auto entry = [&group](const char* name, std::string_view value) {
    return value.empty() || (group(9, name) && group(1, value));
  };
  // Collected before the first write because $LASTSAVEDBY, which comes earlier in the output than
  // the custom properties, depends on whether there are any.
  const std::vector<const std::pair<std::string, std::string>*> named =
      collect_named_custom_properties(s.custom_properties);
  // The order of the operands is the order of the output, and the chain stops at the first
  // failure. Moving an operand moves its variable in the file.
  if (!entry("$TITLE", s.title) || !entry("$SUBJECT", s.subject) || !entry("$AUTHOR", s.author) ||
      !entry("$KEYWORDS", s.keywords) || !entry("$COMMENTS", s.comments)) {
    return written(w);
  }
  // The name from the summary information wins; the header's own name is used only when that is
  // empty. Both can be empty, which the next condition has to deal with.
  const std::string& saved_by = !s.last_saved_by.empty() ? s.last_saved_by : document.header.lastsavedby;
  // Unlike the entries above, this variable can go out with an empty value: it is written whenever
  // there is a named custom property, even if nobody is recorded as the last to save. With no name
  // and no custom property it is left out.
  if ((!saved_by.empty() || !named.empty()) && !(group(9, "$LASTSAVEDBY") && group(1, saved_by))) return written(w);
  if (!entry("$REVISIONNUMBER", s.revision_number)) return written(w);
  for (const auto* property : named) {
    // Each property takes four groups: the tag's name and text, then the value's name and text. A
    // property "Client" with an empty value still gets its $CUSTOMPROPERTY with an empty string,
    // so tags and values stay paired.
    if (!(group(9, "$CUSTOMPROPERTYTAG") && group(1, property->first) && group(9, "$CUSTOMPROPERTY") &&
          group(1, property->second))) {
      break;
    }
  }
  return written(w);
}

// Each emitter's result goes through KESTRAND_TRY, so a failure leaves the function at that
// variable. The sequence of calls is the order in the file, and the release tests around some of
// them decide what an older target gets. The document is only read; defaults and limits are
// applied to the values on their way out.
CadResult<void> write_header_section(SectionWriterContext& c, const CadDocument& document) {
  DxfGroupWriter& w = c.writer;
  const HeaderVariables& h = document.header;
  // The two gates used most below: variables under r2000 need at least AC1015, those under r2007
  // at least AC1021. Taken once, as the target does not change during the section.
  const bool r2000 = c.at_least(DwgVersion::AC1015);
  const bool r2007 = c.at_least(DwgVersion::AC1021);
  // The first failed write ends the section: nothing more, not even ENDSEC.
  w.write_string(0, "SECTION");
  if (!w.failed()) w.write_string(2, "HEADER");
  KESTRAND_TRY(written(w));
  // The version's numeric value is the index into kReleaseNames, so that table has to follow the
  // order of the DwgVersion values. A value past its ten names falls back to the first entry,
  // "UNKNOWN", instead of reading beyond the end.
  const std::size_t release = static_cast<std::size_t>(c.version);
  KESTRAND_TRY(emit_text(w, "$ACADVER", 1, kReleaseNames[release < 10 ? release : 0]));
  // Three cases: AC1032 writes the maintenance version under code 90, the other releases from
  // AC1015 on write 0 under code 70, and older targets get no such variable.
  if (c.version == DwgVersion::AC1032) {
    KESTRAND_TRY(emit_int16(w, "$ACADMAINTVER", 90, 377));
  } else if (r2000) {
    KESTRAND_TRY(emit_int16(w, "$ACADMAINTVER", 70, 0));
  }
  KESTRAND_TRY(emit_text(w, "$DWGCODEPAGE", 3, h.dwgcodepage));
  // The document properties go between the code page and the handle seed, and only from AC1018 on.
  // For older targets they are dropped without an error.
  if (c.at_least(DwgVersion::AC1018)) KESTRAND_TRY(write_summary_info(w, document));

  KESTRAND_TRY(emit_header_handseed(w, c.handle_limit));
  KESTRAND_TRY(emit_header_insbase(w, h.insbase));
  KESTRAND_TRY(emit_header_extmin(w, h.extmin));
  KESTRAND_TRY(emit_header_extmax(w, h.extmax));
  KESTRAND_TRY(emit_header_limmin(w, h.limmin));
  KESTRAND_TRY(emit_header_limmax(w, h.limmax));
  KESTRAND_TRY(emit_header_orthomode(w, h.orthomode));
  KESTRAND_TRY(emit_header_osmode(w, h.osmode));
  KESTRAND_TRY(emit_header_regenmode(w, h.regenmode));
  KESTRAND_TRY(emit_header_fillmode(w, h.fillmode));
  KESTRAND_TRY(emit_header_qtextmode(w, h.qtextmode));
  KESTRAND_TRY(emit_header_mirrtext(w, h.mirrtext));
  KESTRAND_TRY(emit_header_ltscale(w, h.ltscale));
  KESTRAND_TRY(emit_header_attmode(w, h.attmode));
  KESTRAND_TRY(emit_header_textsize(w, h.textsize));
  KESTRAND_TRY(emit_header_tracewid(w, h.tracewid));
  KESTRAND_TRY(emit_header_elevation(w, h.elevation));
  KESTRAND_TRY(emit_header_thickness(w, h.thickness));
  KESTRAND_TRY(emit_header_filletrad(w, h.filletrad));
  KESTRAND_TRY(emit_header_chamfera(w, h.chamfera));
  KESTRAND_TRY(emit_header_chamferb(w, h.chamferb));
  KESTRAND_TRY(emit_header_sketchinc(w, h.sketchinc));
  KESTRAND_TRY(emit_header_skpoly(w, h.skpoly));
  KESTRAND_TRY(emit_header_textstyle(w, h.textstyle));
  KESTRAND_TRY(emit_header_cmlstyle(w, h.cmlstyle));
  // The table style and the multileader style are written only when they name something other than
  // the standard style. An empty name is left out too, so that no variable points to a style
  // without a name.
  if (!h.ctablestyle.empty() && !is_standard_style_name(h.ctablestyle)) {
    KESTRAND_TRY(emit_header_ctablestyle(w, h.ctablestyle));
  }
  if (!h.cmleaderstyle.empty() && !is_standard_style_name(h.cmleaderstyle)) {
    KESTRAND_TRY(emit_header_cmleaderstyle(w, h.cmleaderstyle));
  }
  KESTRAND_TRY(emit_header_clayer(w, h.clayer));
  KESTRAND_TRY(emit_header_celtype(w, h.celtype));
  KESTRAND_TRY(emit_header_cecolor(w, h.cecolor));
  // The three negative weights are let through here because is_valid_lineweight refuses everything
  // below zero. A weight of 25 is kept, while 17, which is not in the table, is replaced by -1.
  const bool weight_kept =
      h.celweight == -1 || h.celweight == -2 || h.celweight == -3 || is_valid_lineweight(h.celweight);
  // The braces give the fallback the type std::int16_t, so both arms of the choice have the same
  // type as the field.
  KESTRAND_TRY(emit_header_celweight(w, weight_kept ? h.celweight : std::int16_t{-1}));
  KESTRAND_TRY(emit_header_celtscale(w, h.celtscale));
  KESTRAND_TRY(emit_header_dispsilh(w, h.dispsilh));
  KESTRAND_TRY(emit_header_lwdisplay(w, h.lwdisplay));
  KESTRAND_TRY(emit_header_lunits(w, h.lunits));
  KESTRAND_TRY(emit_header_luprec(w, h.luprec));
  KESTRAND_TRY(emit_header_aunits(w, h.aunits));
  KESTRAND_TRY(emit_header_auprec(w, h.auprec));
  KESTRAND_TRY(emit_header_angbase(w, h.angbase));
  KESTRAND_TRY(emit_header_angdir(w, h.angdir));
  KESTRAND_TRY(emit_header_measurement(w, h.measurement));
  KESTRAND_TRY(emit_header_insunits(w, h.insunits));
  if (r2000) {
    // The summary information comes first and the header's value is the fallback. Both are strings
    // that live in the document, so a reference is enough and nothing is copied. If both are
    // empty, the variable is left out.
    const std::string& base = !document.summary_info.hyperlink_base.empty()
                                  ? document.summary_info.hyperlink_base
                                  : h.hyperlinkbase;
    if (!base.empty()) {
      KESTRAND_TRY(emit_header_hyperlinkbase(w, base));
    }
  }
  KESTRAND_TRY(emit_header_pdmode(w, h.pdmode));
  KESTRAND_TRY(emit_header_pdsize(w, h.pdsize));
  KESTRAND_TRY(emit_header_plinegen(w, h.plinegen));
  KESTRAND_TRY(emit_header_psltscale(w, h.psltscale));
  KESTRAND_TRY(emit_header_dimscale(w, h.dimscale));
  KESTRAND_TRY(emit_header_dimasz(w, h.dimasz));
  KESTRAND_TRY(emit_header_dimexo(w, h.dimexo));
  KESTRAND_TRY(emit_header_dimdli(w, h.dimdli));
  KESTRAND_TRY(emit_header_dimrnd(w, h.dimrnd));
  KESTRAND_TRY(emit_header_dimdle(w, h.dimdle));
  KESTRAND_TRY(emit_header_dimexe(w, h.dimexe));
  KESTRAND_TRY(emit_header_dimtp(w, h.dimtp));
  KESTRAND_TRY(emit_header_dimtm(w, h.dimtm));
  KESTRAND_TRY(emit_header_dimtxt(w, h.dimtxt));
  KESTRAND_TRY(emit_header_dimcen(w, h.dimcen));
  KESTRAND_TRY(emit_header_dimtsz(w, h.dimtsz));
  KESTRAND_TRY(emit_header_dimtol(w, h.dimtol));
  KESTRAND_TRY(emit_header_dimlim(w, h.dimlim));
  KESTRAND_TRY(emit_header_dimtih(w, h.dimtih));
  KESTRAND_TRY(emit_header_dimtoh(w, h.dimtoh));
  KESTRAND_TRY(emit_header_dimse1(w, h.dimse1));
  KESTRAND_TRY(emit_header_dimse2(w, h.dimse2));
  KESTRAND_TRY(emit_header_dimtad(w, h.dimtad));
  KESTRAND_TRY(emit_header_dimzin(w, h.dimzin));
  KESTRAND_TRY(emit_header_dimclrd(w, h.dimclrd));
  KESTRAND_TRY(emit_header_dimclre(w, h.dimclre));
  KESTRAND_TRY(emit_header_dimclrt(w, h.dimclrt));
  KESTRAND_TRY(emit_header_dimgap(w, h.dimgap));
  KESTRAND_TRY(emit_header_dimalt(w, h.dimalt));
  KESTRAND_TRY(emit_header_dimaltd(w, h.dimaltd));
  KESTRAND_TRY(emit_header_dimaltf(w, h.dimaltf));
  KESTRAND_TRY(emit_header_dimlfac(w, h.dimlfac));
  KESTRAND_TRY(emit_header_dimtofl(w, h.dimtofl));
  KESTRAND_TRY(emit_header_dimtvp(w, h.dimtvp));
  KESTRAND_TRY(emit_header_dimtix(w, h.dimtix));
  KESTRAND_TRY(emit_header_dimsoxd(w, h.dimsoxd));
  KESTRAND_TRY(emit_header_dimsah(w, h.dimsah));
  KESTRAND_TRY(emit_header_dimpost(w, h.dimpost));
  KESTRAND_TRY(emit_header_dimapost(w, h.dimapost));
  KESTRAND_TRY(emit_header_dimstyle(w, h.dimstyle));
  KESTRAND_TRY(emit_header_dimlunit(w, h.dimlunit));
  KESTRAND_TRY(emit_header_dimdec(w, h.dimdec));
  KESTRAND_TRY(emit_header_dimtdec(w, h.dimtdec));
  KESTRAND_TRY(emit_header_dimaltu(w, h.dimaltu));
  KESTRAND_TRY(emit_header_dimalttd(w, h.dimalttd));
  KESTRAND_TRY(emit_header_dimaunit(w, h.dimaunit));
  KESTRAND_TRY(emit_header_dimadec(w, h.dimadec));
  KESTRAND_TRY(emit_header_dimjust(w, h.dimjust));
  KESTRAND_TRY(emit_header_dimsd1(w, h.dimsd1));
  KESTRAND_TRY(emit_header_dimsd2(w, h.dimsd2));
  KESTRAND_TRY(emit_header_dimtolj(w, h.dimtolj));
  KESTRAND_TRY(emit_header_dimtzin(w, h.dimtzin));
  KESTRAND_TRY(emit_header_dimaltz(w, h.dimaltz));
  KESTRAND_TRY(emit_header_dimalttz(w, h.dimalttz));
  KESTRAND_TRY(emit_header_dimatfit(w, h.dimatfit));
  KESTRAND_TRY(emit_header_dimdsep(w, h.dimdsep));
  KESTRAND_TRY(emit_header_dimtmove(w, h.dimtmove));
  KESTRAND_TRY(emit_header_dimfrac(w, h.dimfrac));
  KESTRAND_TRY(emit_header_dimlwd(w, h.dimlwd));
  KESTRAND_TRY(emit_header_dimlwe(w, h.dimlwe));
  KESTRAND_TRY(emit_header_dimtfac(w, h.dimtfac));
  // The fixed extension length, the jog angle and the text fill of dimensions are left out for
  // targets before AC1021, while the dimension variables before them go to all targets.
  if (r2007) {
    KESTRAND_TRY(emit_header_dimfxl(w, h.dimfxl));
    KESTRAND_TRY(emit_header_dimjogang(w, h.dimjogang));
    KESTRAND_TRY(emit_header_dimtfill(w, h.dimtfill));
    KESTRAND_TRY(emit_header_dimtfillclr(w, h.dimtfillclr));
  }
  KESTRAND_TRY(emit_header_splframe(w, h.splframe));
  // The clip frame needs only AC1015, so it cannot move into the AC1021 block that follows without
  // being lost for the releases between.
  if (r2000) {
    KESTRAND_TRY(emit_header_xclipframe(w, h.xclipframe));
  }
  if (r2007) {
    KESTRAND_TRY(emit_header_dwfframe(w, h.dwfframe));
    KESTRAND_TRY(emit_header_dgnframe(w, h.dgnframe));
    KESTRAND_TRY(emit_header_solidhist(w, h.solidhist));
    KESTRAND_TRY(emit_header_showhist(w, h.showhist));
    KESTRAND_TRY(emit_header_3ddwfprec(w, h.dwfprec_3d));
    // A width that is zero, negative or NaN fails the comparison and is replaced by 0.25; the
    // height below is handled the same way with 4.0. A positive value such as 0.1 goes out
    // unchanged.
    KESTRAND_TRY(emit_header_psolwidth(w, h.psolwidth > 0.0 ? h.psolwidth : 0.25));
    KESTRAND_TRY(emit_header_psolheight(w, h.psolheight > 0.0 ? h.psolheight : 4.0));
    KESTRAND_TRY(emit_header_lightglyphdisplay(w, h.lightglyphdisplay));
    KESTRAND_TRY(emit_header_tilemodelightsynch(w, h.tilemodelightsynch));
    KESTRAND_TRY(emit_header_realworldscale(w, h.realworldscale));
    KESTRAND_TRY(emit_header_interferecolor(w, h.interferecolor));
  }
  KESTRAND_TRY(emit_header_splinetype(w, h.splinetype));
  KESTRAND_TRY(emit_header_splinesegs(w, h.splinesegs));
  KESTRAND_TRY(emit_header_surftab1(w, h.surftab1));
  KESTRAND_TRY(emit_header_surftab2(w, h.surftab2));
  KESTRAND_TRY(emit_header_surftype(w, h.surftype));
  KESTRAND_TRY(emit_header_surfu(w, h.surfu));
  KESTRAND_TRY(emit_header_surfv(w, h.surfv));
  KESTRAND_TRY(emit_header_worldview(w, h.worldview));
  KESTRAND_TRY(emit_header_pelevation(w, h.pelevation));
  KESTRAND_TRY(emit_header_plinewid(w, h.plinewid));
  KESTRAND_TRY(emit_header_maxactvp(w, h.maxactvp));
  KESTRAND_TRY(emit_header_tilemode(w, h.tilemode));
  KESTRAND_TRY(emit_header_plimcheck(w, h.plimcheck));
  KESTRAND_TRY(emit_header_visretain(w, h.visretain));
  KESTRAND_TRY(emit_header_pstylemode(w, h.pstylemode));
  KESTRAND_TRY(emit_header_tdcreate(w, h.tdcreate));
  // The UTC times are gated but the local ones are not. The local time is passed along as the
  // fallback, so a document that holds only local times still fills both variables.
  if (r2000) {
    KESTRAND_TRY(emit_header_tducreate(w, h.tducreate, h.tdcreate));
  }
  KESTRAND_TRY(emit_header_tdupdate(w, h.tdupdate));
  if (r2000) {
    KESTRAND_TRY(emit_header_tduupdate(w, h.tduupdate, h.tdupdate));
  }
  KESTRAND_TRY(emit_header_tdindwg(w, h.tdindwg));
  // Here two conditions must hold: the release has to know the variable and the document has to
  // carry a GUID. Neither GUID is made up when it is missing, and each is tested by itself, so one
  // can appear without the other.
  if (r2000 && !h.fingerprintguid.empty()) {
    KESTRAND_TRY(emit_header_fingerprintguid(w, h.fingerprintguid));
  }
  if (r2000 && !h.versionguid.empty()) {
    KESTRAND_TRY(emit_header_versionguid(w, h.versionguid));
  }
  // Only a header that keeps its view settings carries the unit mode.
  if (h.view_settings) {
    // The settings are optional and are reached only inside this test; without them the variable
    // is left out rather than written as 0.
    KESTRAND_TRY(emit_header_unitmode(w, h.view_settings->unitmode));
  }
  KESTRAND_TRY(emit_header_ucsorg(w, h.ucsorg));
  KESTRAND_TRY(emit_header_ucsxdir(w, h.ucsxdir));
  KESTRAND_TRY(emit_header_ucsydir(w, h.ucsydir));
  // Reached only when all variables went out. This last write is not tested by itself; the
  // context's status gives the result.
  w.write_string(0, "ENDSEC");
  return c.status();
}

// Writes one CLASS record for each entry, in the order of the document. An empty list still gives
// the section, with its start and end and nothing between. The writes are not tested one by one as
// in the header; a failure shows in the status returned at the end.
CadResult<void> write_classes_section(SectionWriterContext& c, const CadDocument& document) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "SECTION");
  w.write_string(2, "CLASSES");
  for (const DxfClass& dxf_class : document.classes.classes) {
    w.write_string(0, "CLASS");
    w.write_string(1, dxf_class.dxf_name);
    w.write_string(2, dxf_class.cpp_class_name);
    w.write_string(3, dxf_class.application_name);
    // The cast treats the flags as a plain bit word, so a set top bit is passed on as part of a
    // large positive number and not as a sign.
    w.write_i32(90, static_cast<std::uint32_t>(dxf_class.proxy_flags));
    // The instance count exists from AC1018 on. For older targets the record goes straight from
    // the flags to the two bytes, with no placeholder in between.
    if (c.at_least(DwgVersion::AC1018)) w.write_i32(91, dxf_class.instance_count);
    // Two neighbouring codes with different meanings: 280 tells whether the class was a proxy, 281
    // whether its objects are entities. Swapping them would still give a well-formed record with
    // the wrong content.
    w.write_byte(280, dxf_class.was_a_proxy ? 1 : 0);
    w.write_byte(281, dxf_class.is_an_entity ? 1 : 0);
  }
  w.write_string(0, "ENDSEC");
  return c.status();
}

namespace {

// Writes the four property records that follow a schema. Their group 90 runs from 2 to 5, which
// are the numbers write_acds_builtin_schemas gives to the schemas of the same property names, so
// the two functions have to be changed together.
void write_acds_property_records(DxfGroupWriter& w, std::int32_t index) {
  w.write_string(101, "ACDSRECORD");
  // The first two records refer to the schema by its number, passed in as index. The last two have
  // no group 95 and name the property "AcDbDs::ID" in group 1 instead.
  w.write_i32(95, index);
  w.write_i32(90, 2);
  w.write_string(2, "AcDbDs::TreatedAsObjectData");
  w.write_byte(280, 1);
  w.write_bool(291, true);
  w.write_string(101, "ACDSRECORD");
  w.write_i32(95, index);
  w.write_i32(90, 3);
  w.write_string(2, "AcDbDs::Legacy");
  w.write_byte(280, 1);
  w.write_bool(291, true);
  w.write_string(101, "ACDSRECORD");
  w.write_string(1, "AcDbDs::ID");
  w.write_i32(90, 4);
  w.write_string(2, "AcDs:Indexable");
  w.write_byte(280, 1);
  w.write_bool(291, true);
  w.write_string(101, "ACDSRECORD");
  w.write_string(1, "AcDbDs::ID");
  w.write_i32(90, 5);
  w.write_string(2, "AcDbDs::HandleAttribute");
  // This record alone has 7 in group 280 and an integer under 282, where the three before it have
  // 1 and a boolean under 291. The 7 matches the kind of schema 5 in write_acds_builtin_schemas.
  w.write_byte(280, 7);
  w.write_i16(282, 1);
}

// A schema with two properties: the ID, then the one named by the caller. The number is used
// twice, as the schema's own group 90 and, through write_acds_property_records, as the index in
// the records after it, so both agree by construction.
void write_data_schema(DxfGroupWriter& w, std::int32_t number, std::string_view name,
                       std::string_view property) {
  w.write_string(0, "ACDSSCHEMA");
  w.write_i32(90, number);
  w.write_string(1, name);
  w.write_string(2, "AcDbDs::ID");
  // The ID property has 10 in group 280 and the data property 15. The records in
  // write_acdsdata_section repeat these two values with the same two properties in the same order.
  w.write_byte(280, 10);
  w.write_i32(91, 8);
  w.write_string(2, property);
  w.write_byte(280, 15);
  w.write_i32(91, 0);
  write_acds_property_records(w, number);
}

// The schema of the modeler data that every ACDSRECORD of the section refers to.
void write_asm_data_schema(DxfGroupWriter& w) { write_data_schema(w, 1, "AcDb3DSolid_ASM_Data", "ASM_Data"); }

}  // namespace

// Writes schemas 2 to 5, which carry on from the numbers 0 and 1 that write_acdsdata_section gives
// to the thumbnail and the modeler data. Each describes a single property and has no property
// records after it, unlike the schemas of write_data_schema.
void write_acds_builtin_schemas(DxfGroupWriter& w) {
  struct Schema {
    std::int32_t number;
    const char* name;
    const char* property;
    std::uint8_t kind;
    std::int32_t value;
  };
  // The numbers are what the property records refer to by group 90, so an entry cannot be
  // renumbered here alone. The rows are written in the order of the table.
  static constexpr Schema kSchemas[] = {
      {2, "AcDbDs::TreatedAsObjectDataSchema", "AcDbDs::TreatedAsObjectData", 1, 0},
      {3, "AcDbDs::LegacySchema", "AcDbDs::Legacy", 1, 0},
      {4, "AcDbDs::IndexedPropertySchema", "AcDs:Indexable", 1, 0},
      {5, "AcDbDs::HandleAttributeSchema", "AcDbDs::HandleAttribute", 7, 1},
  };
  for (const Schema& schema : kSchemas) {
    w.write_string(0, "ACDSSCHEMA");
    w.write_i32(90, schema.number);
    w.write_string(1, schema.name);
    w.write_string(2, schema.property);
    w.write_byte(280, schema.kind);
    w.write_i32(91, schema.value);
    // Only the handle attribute schema has this extra group. The test goes by the number and not
    // by the kind, so renumbering that row would drop the group.
    if (schema.number == 5) w.write_i16(284, 1);
  }
}

// The writers of the modeler data have to put their records into the context before this runs,
// because the section is written from that list and not from the document.
CadResult<void> write_acdsdata_section(SectionWriterContext& c) {
  // With no records there is no section at all, not an empty one. The status is still returned, so
  // a failure from earlier output is not lost.
  if (c.acds_records.empty()) return c.status();
  DxfGroupWriter& w = c.writer;
  // The list is moved out, which spares a copy of the byte data and lets it be freed when the
  // function returns. The clear after it brings the moved-from list to a known empty state, so a
  // second call writes nothing.
  const auto records = std::move(c.acds_records);
  c.acds_records.clear();
  w.write_string(0, "SECTION");
  w.write_string(2, "ACDSDATA");
  w.write_i16(70, 2);
  w.write_i16(71, 2);
  // The schemas go before the records that use them, numbered in the order of writing: 0 here, 1
  // for the modeler data, then 2 to 5.
  write_data_schema(w, 0, "AcDb_Thumbnail_Schema", "Thumbnail_Data");
  write_asm_data_schema(w);
  write_acds_builtin_schemas(w);
  for (const auto& [handle, bytes] : records) {
    w.write_string(0, "ACDSRECORD");
    // The 1 is the number write_asm_data_schema gives to its schema. Changing one without the
    // other would tie the records to a different schema.
    w.write_i32(90, 1);
    w.write_string(2, "AcDbDs::ID");
    w.write_byte(280, 10);
    // The handle is the value of the ID property and links the bytes below to the object they
    // belong to.
    w.write_handle(320, handle);
    w.write_string(2, "ASM_Data");
    w.write_byte(280, 15);
    // The total size goes before the data, which follows in pieces of at most 127 bytes. For 300
    // bytes this group says 300 and three groups 310 come after it, with 127, 127 and 46 bytes. An
    // empty record gives size 0 and no 310 group.
    w.write_i32(94, static_cast<std::int64_t>(bytes.size()));
    w.write_binary_pieces(310, bytes);
    // Tested once per record, so a failed output does not run through the remaining data. The
    // section is then left without its ENDSEC, and the status carries the error.
    if (w.failed()) return c.status();
  }
  w.write_string(0, "ENDSEC");
  return c.status();
}

}  // namespace kestrand
