// The HEADER section of release 12 output: the few variables release 12 has,
// with defaults for values it cannot take.
#include <algorithm>

#include "io/dxf/writer/r12/r12_writer_p.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {
namespace {

// Writes each variable as a group 9 name followed by its value, straight from the document's
// header. The scales and the text size go through a fallback when not above zero (NaN included),
// and unit and precision codes are clamped. Current layer and style names come from the context's
// name mappers, which must be filled first. Single writes go unchecked; the writer's recorded
// error is returned at the end.
double positive_or(double value, double fallback) { return value > 0.0 ? value : fallback; }

void header_variable(TextWriter& writer, std::string_view name) { writer.write_string(9, name); }

}  // namespace

CadResult<void> write_r12_header_section(R12WriterContext& context) {
  TextWriter& w = context.writer;
  const HeaderVariables& h = context.document.header;
  w.write_string(0, "SECTION");
  w.write_string(2, "HEADER");
  header_variable(w, "$ACADVER");
  w.write_string(1, "AC1009");
  if (!h.dwgcodepage.empty()) {
    header_variable(w, "$DWGCODEPAGE");
    w.write_string(3, h.dwgcodepage);
  }
  header_variable(w, "$INSBASE");
  w.write_point3d(10, h.insbase);
  header_variable(w, "$EXTMIN");
  w.write_point3d(10, h.extmin);
  header_variable(w, "$EXTMAX");
  w.write_point3d(10, h.extmax);
  header_variable(w, "$LIMMIN");
  w.write_point2d(10, h.limmin.x, h.limmin.y);
  header_variable(w, "$LIMMAX");
  w.write_point2d(10, h.limmax.x, h.limmax.y);
  header_variable(w, "$ORTHOMODE");
  w.write_i16(70, h.orthomode ? 1 : 0);
  header_variable(w, "$FILLMODE");
  w.write_i16(70, h.fillmode ? 1 : 0);
  header_variable(w, "$LTSCALE");
  w.write_double(40, positive_or(h.ltscale, 1.0));
  header_variable(w, "$TEXTSIZE");
  w.write_double(40, positive_or(h.textsize, 2.5));
  header_variable(w, "$CLAYER");
  // Must match a name in the LAYER table; "0" is the fallback because that table adds it when the
  // drawing lacks it.
  w.write_string(8, mapped_r12_name(context.layer_names, h.clayer).value_or("0"));
  header_variable(w, "$TEXTSTYLE");
  w.write_string(7, mapped_r12_name(context.style_names, h.textstyle).value_or("STANDARD"));
  header_variable(w, "$DIMSTYLE");
  w.write_string(2, mapped_r12_name(context.dimstyle_names, h.dimstyle).value_or("STANDARD"));
  header_variable(w, "$DIMSCALE");
  w.write_double(40, positive_or(h.dimscale, 1.0));
  header_variable(w, "$LUNITS");
  // Clamped to the five linear unit codes, so 0 becomes 1 and 9 becomes 5.
  w.write_i16(70, std::clamp<std::int16_t>(h.lunits, 1, 5));
  header_variable(w, "$LUPREC");
  w.write_i16(70, std::clamp<std::int16_t>(h.luprec, 0, 8));
  header_variable(w, "$AUNITS");
  w.write_i16(70, std::clamp<std::int16_t>(h.aunits, 0, 4));
  header_variable(w, "$AUPREC");
  w.write_i16(70, std::clamp<std::int16_t>(h.auprec, 0, 8));
  header_variable(w, "$ANGBASE");
  // Stored in radians, written in degrees: pi/2 goes out as 90.
  w.write_double(50, h.angbase * kDegreesPerRadian);
  header_variable(w, "$ANGDIR");
  w.write_i16(70, h.angdir);
  header_variable(w, "$PDMODE");
  w.write_i16(70, h.pdmode);
  header_variable(w, "$PDSIZE");
  w.write_double(40, h.pdsize);
  header_variable(w, "$HANDLING");
  // 0 tells readers that the entities carry no handles.
  w.write_i16(70, 0);
  w.write_string(0, "ENDSEC");
  return r12_status(w);
}

}  // namespace kestrand
