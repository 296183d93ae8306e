// The HEADER section: release marker, code page, summary information and the
// header variables in their fixed order with their release gates.
#include <algorithm>
#include <cmath>

#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand {
namespace {

constexpr const char* kReleaseNames[] = {"UNKNOWN", "AC1009", "AC1012", "AC1014", "AC1015",
                                         "AC1018",  "AC1021", "AC1024", "AC1027", "AC1032"};

class Emitter {
 public:
  explicit Emitter(DxfGroupWriter& w) : w_(w) {}
  void flag(const char* name, bool value) { name_(name), w_.write_i16(70, value ? 1 : 0); }
  void int16(const char* name, std::int64_t value, std::int32_t code = 70) { name_(name), w_.write_i16(code, value); }
  void real(const char* name, double value, std::int32_t code = 40) { name_(name), w_.write_double(code, value); }
  void text(const char* name, std::string_view value, std::int32_t code) { name_(name), w_.write_string(code, value); }
  void color(const char* name, CadColor value, std::int32_t code) { name_(name), w_.write_color(code, value); }
  void byte(const char* name, std::uint8_t value) { name_(name), w_.write_byte(280, value); }
  void bool290(const char* name, bool value) { name_(name), w_.write_bool(290, value); }
  void point3(const char* name, const Vector3& p) { name_(name), w_.write_point3d(10, p); }
  void point2(const char* name, double x, double y) { name_(name), w_.write_point2d(10, x, y); }

 private:
  // Returns an int so that it can open a comma expression.
  int name_(const char* name) {
    w_.write_string(9, name);
    return 0;
  }
  DxfGroupWriter& w_;
};

// The emitters of the variables whose value the section chooses or takes from
// outside the header; the others go through the Emitter by value kind.
void emit_header_handseed(DxfGroupWriter& w, std::uint64_t handle_limit) {
  w.write_string(9, "$HANDSEED");
  w.write_handle(5, handle_limit);
}

void emit_header_celweight(DxfGroupWriter& w, std::int16_t lineweight) {
  Emitter(w).int16("$CELWEIGHT", lineweight, 370);
}

void emit_header_dimlim(DxfGroupWriter& w, bool dimlim) { Emitter(w).flag("$DIMLIM", dimlim); }

bool is_standard_style_name(std::string_view name) { return equals_ignoring_ascii_case(name, "Standard"); }

std::uint8_t clamp_0_2(std::int64_t value) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 2)); }

}  // namespace

bool is_accepted_lineweight(std::int16_t value) {
  static constexpr std::int16_t kAccepted[] = {0,   5,   9,   13,  14,  15,  16,  18,  20,  23,  25,  30,  35,  40,
                                               45,  50,  53,  55,  60,  65,  70,  75,  78,  80,  85,  90,  95,  100,
                                               103, 105, 109, 112, 118, 120, 125, 130, 135, 140, 145, 150, 155, 158,
                                               160, 165, 170, 175, 180, 185, 190, 195, 200, 205, 209, 211};
  return std::find(std::begin(kAccepted), std::end(kAccepted), value) != std::end(kAccepted);
}

std::vector<const std::pair<std::string, std::string>*> collect_named_custom_properties(
    const std::vector<std::pair<std::string, std::string>>& properties) {
  std::vector<const std::pair<std::string, std::string>*> named;
  for (const auto& property : properties) {
    if (!property.first.empty()) named.push_back(&property);
  }
  return named;
}

void write_summary_info(DxfGroupWriter& w, const CadDocument& document) {
  const SummaryInfo& s = document.summary_info;
  const auto entry = [&w](const char* name, std::string_view value) {
    if (value.empty()) return;
    w.write_string(9, name);
    w.write_string(1, value);
  };
  const std::vector<const std::pair<std::string, std::string>*> named =
      collect_named_custom_properties(s.custom_properties);
  entry("$TITLE", s.title);
  entry("$SUBJECT", s.subject);
  entry("$AUTHOR", s.author);
  entry("$KEYWORDS", s.keywords);
  entry("$COMMENTS", s.comments);
  const std::string& saved_by = !s.last_saved_by.empty() ? s.last_saved_by : document.header.lastsavedby;
  if (!saved_by.empty() || !named.empty()) {
    w.write_string(9, "$LASTSAVEDBY");
    w.write_string(1, saved_by);
  }
  entry("$REVISIONNUMBER", s.revision_number);
  for (const auto* property : named) {
    w.write_string(9, "$CUSTOMPROPERTYTAG");
    w.write_string(1, property->first);
    w.write_string(9, "$CUSTOMPROPERTY");
    w.write_string(1, property->second);
  }
}

CadResult<void> write_header_section(SectionWriterContext& c, const CadDocument& document) {
  DxfGroupWriter& w = c.writer;
  const HeaderVariables& h = document.header;
  const bool r2000 = c.at_least(DwgVersion::AC1015);
  const bool r2007 = c.at_least(DwgVersion::AC1021);
  Emitter e(w);
  w.write_string(0, "SECTION");
  w.write_string(2, "HEADER");
  const std::size_t release = static_cast<std::size_t>(c.version);
  w.write_string(9, "$ACADVER");
  w.write_string(1, kReleaseNames[release < 10 ? release : 0]);
  if (c.version == DwgVersion::AC1032) {
    w.write_string(9, "$ACADMAINTVER");
    w.write_i32(90, 377);
  } else if (r2000) {
    w.write_string(9, "$ACADMAINTVER");
    w.write_i16(70, 0);
  }
  w.write_string(9, "$DWGCODEPAGE");
  w.write_string(3, h.dwgcodepage);
  if (c.at_least(DwgVersion::AC1018)) write_summary_info(w, document);

  emit_header_handseed(w, c.handle_limit);
  e.point3("$INSBASE", h.insbase);
  e.point3("$EXTMIN", h.extmin);
  e.point3("$EXTMAX", h.extmax);
  e.point2("$LIMMIN", h.limmin.x, h.limmin.y);
  e.point2("$LIMMAX", h.limmax.x, h.limmax.y);
  e.flag("$ORTHOMODE", h.orthomode);
  e.int16("$OSMODE", h.osmode);
  e.flag("$REGENMODE", h.regenmode);
  e.flag("$FILLMODE", h.fillmode);
  e.flag("$QTEXTMODE", h.qtextmode);
  e.flag("$MIRRTEXT", h.mirrtext);
  e.real("$LTSCALE", h.ltscale);
  e.int16("$ATTMODE", h.attmode);
  e.real("$TEXTSIZE", h.textsize);
  e.real("$TRACEWID", h.tracewid);
  e.real("$ELEVATION", h.elevation);
  e.real("$THICKNESS", h.thickness);
  e.real("$FILLETRAD", h.filletrad);
  e.real("$CHAMFERA", h.chamfera);
  e.real("$CHAMFERB", h.chamferb);
  e.real("$SKETCHINC", h.sketchinc);
  e.int16("$SKPOLY", std::clamp<std::int64_t>(h.skpoly, 0, 2));
  e.text("$TEXTSTYLE", h.textstyle, 7);
  e.text("$CMLSTYLE", h.cmlstyle, 2);
  if (!h.ctablestyle.empty() && !is_standard_style_name(h.ctablestyle)) e.text("$CTABLESTYLE", h.ctablestyle, 2);
  if (!h.cmleaderstyle.empty() && !is_standard_style_name(h.cmleaderstyle)) {
    e.text("$CMLEADERSTYLE", h.cmleaderstyle, 2);
  }
  e.text("$CLAYER", h.clayer, 8);
  e.text("$CELTYPE", h.celtype, 6);
  e.color("$CECOLOR", h.cecolor, 62);
  const bool weight_kept =
      h.celweight == -1 || h.celweight == -2 || h.celweight == -3 || is_accepted_lineweight(h.celweight);
  emit_header_celweight(w, weight_kept ? h.celweight : std::int16_t{-1});
  e.real("$CELTSCALE", h.celtscale);
  e.flag("$DISPSILH", h.dispsilh);
  e.bool290("$LWDISPLAY", h.lwdisplay);
  e.int16("$LUNITS", h.lunits);
  e.int16("$LUPREC", h.luprec);
  e.int16("$AUNITS", h.aunits);
  e.int16("$AUPREC", h.auprec);
  e.real("$ANGBASE", h.angbase * kDegreesPerRadian, 50);
  e.int16("$ANGDIR", h.angdir);
  e.int16("$MEASUREMENT", h.measurement);
  e.int16("$INSUNITS", h.insunits);
  if (r2000) {
    const std::string& base =
        !document.summary_info.hyperlink_base.empty() ? document.summary_info.hyperlink_base : h.hyperlinkbase;
    if (!base.empty()) e.text("$HYPERLINKBASE", base, 1);
  }
  e.int16("$PDMODE", h.pdmode);
  e.real("$PDSIZE", h.pdsize);
  e.flag("$PLINEGEN", h.plinegen);
  e.flag("$PSLTSCALE", h.psltscale);
  e.real("$DIMSCALE", h.dimscale);
  e.real("$DIMASZ", h.dimasz);
  e.real("$DIMEXO", h.dimexo);
  e.real("$DIMDLI", h.dimdli);
  e.real("$DIMRND", h.dimrnd);
  e.real("$DIMDLE", h.dimdle);
  e.real("$DIMEXE", h.dimexe);
  e.real("$DIMTP", h.dimtp);
  e.real("$DIMTM", h.dimtm);
  e.real("$DIMTXT", h.dimtxt);
  e.real("$DIMCEN", h.dimcen);
  e.real("$DIMTSZ", h.dimtsz);
  e.flag("$DIMTOL", h.dimtol);
  emit_header_dimlim(w, h.dimlim);
  e.flag("$DIMTIH", h.dimtih);
  e.flag("$DIMTOH", h.dimtoh);
  e.flag("$DIMSE1", h.dimse1);
  e.flag("$DIMSE2", h.dimse2);
  e.int16("$DIMTAD", h.dimtad);
  e.int16("$DIMZIN", h.dimzin);
  e.color("$DIMCLRD", h.dimclrd, 70);
  e.color("$DIMCLRE", h.dimclre, 70);
  e.color("$DIMCLRT", h.dimclrt, 70);
  e.real("$DIMGAP", h.dimgap);
  e.flag("$DIMALT", h.dimalt);
  e.int16("$DIMALTD", h.dimaltd);
  e.real("$DIMALTF", h.dimaltf);
  e.real("$DIMLFAC", h.dimlfac);
  e.flag("$DIMTOFL", h.dimtofl);
  e.real("$DIMTVP", h.dimtvp);
  e.flag("$DIMTIX", h.dimtix);
  e.flag("$DIMSOXD", h.dimsoxd);
  e.flag("$DIMSAH", h.dimsah);
  e.text("$DIMPOST", h.dimpost, 1);
  e.text("$DIMAPOST", h.dimapost, 1);
  e.text("$DIMSTYLE", h.dimstyle, 2);
  e.int16("$DIMLUNIT", h.dimlunit);
  e.int16("$DIMDEC", h.dimdec);
  e.int16("$DIMTDEC", h.dimtdec);
  e.int16("$DIMALTU", h.dimaltu);
  e.int16("$DIMALTTD", h.dimalttd);
  e.int16("$DIMAUNIT", h.dimaunit);
  e.int16("$DIMADEC", h.dimadec);
  e.int16("$DIMJUST", h.dimjust);
  e.flag("$DIMSD1", h.dimsd1);
  e.flag("$DIMSD2", h.dimsd2);
  e.int16("$DIMTOLJ", h.dimtolj);
  e.int16("$DIMTZIN", h.dimtzin);
  e.int16("$DIMALTZ", h.dimaltz);
  e.int16("$DIMALTTZ", h.dimalttz);
  e.int16("$DIMATFIT", h.dimatfit);
  e.int16("$DIMDSEP", h.dimdsep);
  e.int16("$DIMTMOVE", h.dimtmove);
  e.int16("$DIMFRAC", h.dimfrac);
  e.int16("$DIMLWD", h.dimlwd);
  e.int16("$DIMLWE", h.dimlwe);
  e.real("$DIMTFAC", h.dimtfac);
  if (r2007) {
    e.real("$DIMFXL", h.dimfxl);
    e.real("$DIMJOGANG", std::clamp(h.dimjogang, 0.0872665, 1.5707963267948966));
    e.int16("$DIMTFILL", h.dimtfill);
    e.color("$DIMTFILLCLR", h.dimtfillclr, 70);
  }
  e.flag("$SPLFRAME", h.splframe);
  if (r2000) e.byte("$XCLIPFRAME", clamp_0_2(h.xclipframe));
  if (r2007) {
    e.byte("$DWFFRAME", clamp_0_2(h.dwfframe));
    e.byte("$DGNFRAME", clamp_0_2(h.dgnframe));
    e.byte("$SOLIDHIST", h.solidhist ? 1 : 0);
    e.byte("$SHOWHIST", static_cast<std::uint8_t>(std::clamp<int>(h.showhist, 0, 2)));
    e.real("$3DDWFPREC", std::clamp(h.dwfprec_3d, 1.0, 6.0));
    e.real("$PSOLWIDTH", h.psolwidth > 0.0 ? h.psolwidth : 0.25);
    e.real("$PSOLHEIGHT", h.psolheight > 0.0 ? h.psolheight : 4.0);
    e.byte("$LIGHTGLYPHDISPLAY", h.lightglyphdisplay != 0 ? 1 : 0);
    e.byte("$TILEMODELIGHTSYNCH", h.tilemodelightsynch != 0 ? 1 : 0);
    e.bool290("$REALWORLDSCALE", h.realworldscale);
    e.color("$INTERFERECOLOR", h.interferecolor, 62);
  }
  e.int16("$SPLINETYPE", h.splinetype);
  e.int16("$SPLINESEGS", h.splinesegs);
  e.int16("$SURFTAB1", h.surftab1);
  e.int16("$SURFTAB2", h.surftab2);
  e.int16("$SURFTYPE", h.surftype);
  e.int16("$SURFU", h.surfu);
  e.int16("$SURFV", h.surfv);
  e.flag("$WORLDVIEW", h.worldview);
  e.real("$PELEVATION", h.pelevation);
  e.real("$PLINEWID", h.plinewid);
  e.int16("$MAXACTVP", h.maxactvp);
  e.flag("$TILEMODE", h.tilemode);
  e.flag("$PLIMCHECK", h.plimcheck);
  e.flag("$VISRETAIN", h.visretain);
  e.bool290("$PSTYLEMODE", h.pstylemode);
  e.real("$TDCREATE", h.tdcreate);
  if (r2000) e.real("$TDUCREATE", h.tducreate != 0.0 ? h.tducreate : h.tdcreate);
  e.real("$TDUPDATE", h.tdupdate);
  if (r2000) e.real("$TDUUPDATE", h.tduupdate != 0.0 ? h.tduupdate : h.tdupdate);
  e.real("$TDINDWG", h.tdindwg);
  if (r2000 && !h.fingerprintguid.empty()) e.text("$FINGERPRINTGUID", h.fingerprintguid, 2);
  if (r2000 && !h.versionguid.empty()) e.text("$VERSIONGUID", h.versionguid, 2);
  // Only a header that keeps its view settings carries the unit mode.
  if (h.view_settings) e.int16("$UNITMODE", h.view_settings->unitmode);
  e.point3("$UCSORG", h.ucsorg);
  e.point3("$UCSXDIR", h.ucsxdir);
  e.point3("$UCSYDIR", h.ucsydir);
  w.write_string(0, "ENDSEC");
  return c.status();
}

CadResult<void> write_classes_section(SectionWriterContext& c, const CadDocument& document) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "SECTION");
  w.write_string(2, "CLASSES");
  for (const DxfClass& dxf_class : document.classes.classes) {
    w.write_string(0, "CLASS");
    w.write_string(1, dxf_class.dxf_name);
    w.write_string(2, dxf_class.cpp_class_name);
    w.write_string(3, dxf_class.application_name);
    w.write_i32(90, static_cast<std::uint32_t>(dxf_class.proxy_flags));
    if (c.at_least(DwgVersion::AC1018)) w.write_i32(91, dxf_class.instance_count);
    w.write_byte(280, dxf_class.was_a_proxy ? 1 : 0);
    w.write_byte(281, dxf_class.is_an_entity ? 1 : 0);
  }
  w.write_string(0, "ENDSEC");
  return c.status();
}

namespace {

void write_acds_property_records(DxfGroupWriter& w, std::int32_t index) {
  w.write_string(101, "ACDSRECORD");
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
  w.write_byte(280, 7);
  w.write_i16(282, 1);
}

void write_data_schema(DxfGroupWriter& w, std::int32_t number, std::string_view name, std::string_view property) {
  w.write_string(0, "ACDSSCHEMA");
  w.write_i32(90, number);
  w.write_string(1, name);
  w.write_string(2, "AcDbDs::ID");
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

void write_acds_builtin_schemas(DxfGroupWriter& w) {
  struct Schema {
    std::int32_t number;
    const char* name;
    const char* property;
    std::uint8_t kind;
    std::int32_t value;
  };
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
    if (schema.number == 5) w.write_i16(284, 1);
  }
}

CadResult<void> write_acdsdata_section(SectionWriterContext& c) {
  if (c.acds_records.empty()) return c.status();
  DxfGroupWriter& w = c.writer;
  const auto records = std::move(c.acds_records);
  c.acds_records.clear();
  w.write_string(0, "SECTION");
  w.write_string(2, "ACDSDATA");
  w.write_i16(70, 2);
  w.write_i16(71, 2);
  write_data_schema(w, 0, "AcDb_Thumbnail_Schema", "Thumbnail_Data");
  write_asm_data_schema(w);
  write_acds_builtin_schemas(w);
  for (const auto& [handle, bytes] : records) {
    w.write_string(0, "ACDSRECORD");
    w.write_i32(90, 1);
    w.write_string(2, "AcDbDs::ID");
    w.write_byte(280, 10);
    w.write_handle(320, handle);
    w.write_string(2, "ASM_Data");
    w.write_byte(280, 15);
    w.write_i32(94, static_cast<std::int64_t>(bytes.size()));
    w.write_binary_pieces(310, bytes);
    if (w.failed()) return c.status();
  }
  w.write_string(0, "ENDSEC");
  return c.status();
}

}  // namespace kestrand
