// The header variables of the AcDb:Header body, written in the release's fixed
// order (the order the header reader takes them back in). Values the document
// does not keep are written as the values of a new drawing; a few rows are
// fixed whatever the document holds.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "io/dwg/dwg_stream_writers/header_section.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

namespace {

// Settings of a new drawing for the header rows the document does not keep.
namespace unkept {
constexpr bool kDimaso = true;
constexpr bool kDimsho = true;
constexpr bool kLimcheck = false;
constexpr bool kBlipmode = false;
constexpr bool kUsrtimer = true;
constexpr bool kAttreq = true;
constexpr bool kDelobj = true;
constexpr std::int16_t kProxygraphics = 1;
constexpr std::int16_t kDragmode = 2;
constexpr std::int16_t kTreedepth = 3020;
constexpr std::int16_t kPickstyle = 1;
constexpr std::int16_t kShadedge = 3;
constexpr std::int16_t kShadedif = 70;
constexpr std::int16_t kIsolines = 4;
constexpr std::int16_t kCmljust = 0;
constexpr std::int16_t kTextqlty = 50;
constexpr double kFacetres = 0.5;
constexpr double kCmlscale = 1.0;
constexpr const char* kMenu = "acad";
constexpr HeaderPoint2 kPlimmax{12.0, 9.0};
constexpr std::int16_t kEndcaps = 0;
constexpr std::int16_t kJoinstyle = 0;
constexpr bool kXedit = true;
constexpr std::int16_t kExtnames = 1;
constexpr std::int16_t kOlestartup = 0;
constexpr std::int16_t kCepsntype = 0;
constexpr std::uint8_t kSortents = 127;
constexpr std::uint8_t kIndexctl = 0;
constexpr std::uint8_t kHidetext = 1;
constexpr std::uint8_t kDimassoc = 2;
constexpr std::int16_t kObscolor = 257;
constexpr std::int16_t kIntersectioncolor = 257;
constexpr double kStepspersec = 2.0;
constexpr double kStepsize = 6.0;
constexpr double kLenslength = 50.0;
constexpr double kLoftang = std::numbers::pi / 2.0;
constexpr std::int16_t kLoftparam = 7;
constexpr std::uint8_t kLoftnormals = 1;
constexpr std::int32_t kTimezone = -8000;
}  // namespace unkept

// Numbers to the main stream, texts to the text stream and handles to the
// handle stream (all three the same stream before AC1021).
struct HeaderSink {
  HeaderStreamWriter& w;

  void b(bool v) { w.main().write_bit(v); }
  void bs(std::int16_t v) { w.main().write_bit_short(v); }
  void bl(std::int32_t v) { w.main().write_bit_long(v); }
  void bd(double v) { w.main().write_bit_double(v); }
  void rc(std::uint8_t v) { w.main().write_raw_char(v); }
  void p3(const Vector3& p) { w.main().write_bd_point(p.x, p.y, p.z); }
  void p3(double x, double y, double z) { w.main().write_bd_point(x, y, z); }
  void p2(const HeaderPoint2& p) { w.main().write_2rd(p.x, p.y); }
  void t(std::string_view v) { w.text().write_variable_text(v); }
  void h(std::uint8_t code, std::uint64_t handle) { w.handles().write_handle_reference(code, handle); }
  void cmc(CadColor c) { w.main().write_color_by_version(c); }
  void date(double x) {
    const std::int32_t day = saturate(x);
    bl(day);
    bl(saturate((x - static_cast<double>(day)) * 86400000.0));
  }

  // Truncation toward zero, saturated to the signed 32-bit range; NaN gives 0.
  static std::int32_t saturate(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
  }
};

// Inside lo..hi; a NaN gives lo.
double clamp_value(double x, double lo, double hi) {
  if (!(x >= lo)) return lo;
  return x > hi ? hi : x;
}

std::uint8_t low_byte(std::int16_t v) { return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF); }

std::uint32_t celweight_flags(const HeaderVariables& hv) {
  std::uint32_t flags = line_weight_dwg_index(LineWeight::from_dxf(hv.celweight));
  flags |= static_cast<std::uint32_t>(unkept::kEndcaps) << 5;
  flags |= static_cast<std::uint32_t>(unkept::kJoinstyle) << 7;
  if (!hv.lwdisplay) flags |= 0x200;
  if (!unkept::kXedit) flags |= 0x400;
  flags |= static_cast<std::uint32_t>(unkept::kExtnames) << 11;
  flags |= static_cast<std::uint32_t>(hv.pstylemode ? 1 : 0) << 13;
  flags |= static_cast<std::uint32_t>(unkept::kOlestartup) << 14;
  return flags;
}

}  // namespace

void write_header_variables(HeaderStreamWriter& writer, DwgVersion version, const HeaderVariables& hv) {
  HeaderSink s{writer};
  const auto at_least = [&](DwgVersion floor) { return version_at_least(version, floor); };
  const bool r13_14 = !at_least(DwgVersion::AC1015);
  const bool r2000 = at_least(DwgVersion::AC1015);
  const bool r2004 = at_least(DwgVersion::AC1018);
  const bool r2007 = at_least(DwgVersion::AC1021);
  const bool r2010 = at_least(DwgVersion::AC1024);
  const bool r2013 = at_least(DwgVersion::AC1027);
  const Vector3 origin{0.0, 0.0, 0.0};

  // Prologue.
  if (r2013) writer.main().write_bit_long_long(0);  // REQUIREDVERSIONS
  s.bd(412148564080.0);
  s.bd(1.0);
  s.bd(1.0);
  s.bd(1.0);
  s.t("m");
  s.t("");
  s.t("");
  s.t("");
  s.bl(24);
  s.bl(0);
  if (r13_14) s.bs(0);
  if (!r2004) s.h(5, hv.viewport_header_handle);

  // Mode flags.
  s.b(unkept::kDimaso);
  s.b(unkept::kDimsho);
  if (r13_14) s.b(false);  // DIMSAV
  s.b(hv.plinegen);
  s.b(hv.orthomode);
  s.b(hv.regenmode);
  s.b(hv.fillmode);
  s.b(hv.qtextmode);
  s.b(hv.psltscale);
  s.b(unkept::kLimcheck);
  if (r13_14) s.b(unkept::kBlipmode);
  if (r2004) s.b(false);
  s.b(unkept::kUsrtimer);
  s.b(hv.skpoly != 0);
  s.b(hv.angdir != 0);
  s.b(hv.splframe);
  if (r13_14) {
    s.b(unkept::kAttreq);
    s.b(hv.attdia);
  }
  s.b(hv.mirrtext);
  s.b(hv.worldview);
  if (r13_14) s.b(false);  // WIREFRAME
  s.b(hv.tilemode);
  s.b(hv.plimcheck);
  s.b(hv.visretain);
  if (r13_14) s.b(unkept::kDelobj);
  s.b(hv.dispsilh);
  s.b(false);  // PELLIPSE

  // Integer settings.
  s.bs(unkept::kProxygraphics);
  if (r13_14) s.bs(unkept::kDragmode);
  s.bs(unkept::kTreedepth);
  s.bs(hv.lunits);
  s.bs(hv.luprec);
  s.bs(hv.aunits);
  s.bs(hv.auprec);
  if (r13_14) s.bs(hv.osmode);
  s.bs(hv.attmode);
  if (r13_14) s.bs(hv.coords);
  s.bs(hv.pdmode);
  if (r13_14) s.bs(unkept::kPickstyle);
  if (r2004) {
    s.bl(0);
    s.bl(0);
    s.bl(0);
  }
  for (int i = 0; i < 5; ++i) s.bs(0);  // USERI1-5
  s.bs(hv.splinesegs);
  s.bs(hv.surfu);
  s.bs(hv.surfv);
  s.bs(hv.surftype);
  s.bs(hv.surftab1);
  s.bs(hv.surftab2);
  s.bs(hv.splinetype);
  s.bs(unkept::kShadedge);
  s.bs(unkept::kShadedif);
  s.bs(0);  // UNITMODE
  s.bs(hv.maxactvp);
  s.bs(unkept::kIsolines);
  s.bs(unkept::kCmljust);
  s.bs(unkept::kTextqlty);

  // Real settings.
  s.bd(hv.ltscale);
  s.bd(hv.textsize);
  s.bd(hv.tracewid);
  s.bd(hv.sketchinc);
  s.bd(hv.filletrad);
  s.bd(hv.thickness);
  s.bd(hv.angbase);
  s.bd(hv.pdsize);
  s.bd(hv.plinewid);
  for (int i = 0; i < 5; ++i) s.bd(0.0);  // USERR1-5
  s.bd(hv.chamfera);
  s.bd(hv.chamferb);
  s.bd(0.0);  // CHAMFERC
  s.bd(0.0);  // CHAMFERD
  s.bd(unkept::kFacetres);
  s.bd(unkept::kCmlscale);
  s.bd(hv.celtscale);

  // Menu, dates, current colour and entities.
  s.t(unkept::kMenu);
  s.date(hv.tducreate != 0.0 ? hv.tducreate : hv.tdcreate);
  s.date(hv.tduupdate != 0.0 ? hv.tduupdate : hv.tdupdate);
  if (r2004) {
    s.bl(0);
    s.bl(0);
    s.bl(0);
  }
  s.date(hv.tdindwg);
  s.date(0.0);  // TDUSRTIMER
  s.cmc(hv.cecolor);
  writer.main().write_handle_reference(0, hv.handseed);
  s.h(5, hv.clayer_handle);
  s.h(5, hv.textstyle_handle);
  s.h(5, hv.celtype_handle);
  if (r2007) s.h(5, hv.cmaterial_handle);
  s.h(5, hv.dimstyle_handle);
  s.h(5, hv.cmlstyle_handle);
  if (r2000) s.bd(0.0);  // PSVPSCALE

  // Paper space.
  s.p3(origin);  // PINSBASE
  s.p3(hv.pextmin);
  s.p3(hv.pextmax);
  s.p2(HeaderPoint2{});  // PLIMMIN
  s.p2(unkept::kPlimmax);
  s.bd(hv.pelevation);
  s.p3(origin);             // PUCSORG
  s.p3(1.0, 0.0, 0.0);      // PUCSXDIR
  s.p3(0.0, 1.0, 0.0);      // PUCSYDIR
  s.h(5, 0);                // PUCSNAME
  if (r2000) {
    s.h(5, hv.pucs_ortho_ref_handle);
    s.bs(hv.pucsorthoview);
    s.h(5, 0);  // PUCSBASE
    for (int i = 0; i < 6; ++i) s.p3(origin);
  }

  // Model space.
  s.p3(hv.insbase);
  s.p3(hv.extmin);
  s.p3(hv.extmax);
  s.p2(hv.limmin);
  s.p2(hv.limmax);
  s.bd(hv.elevation);
  s.p3(hv.ucsorg);
  s.p3(hv.ucsxdir);
  s.p3(hv.ucsydir);
  s.h(5, 0);  // UCSNAME
  if (r2000) {
    s.h(5, hv.ucs_ortho_ref_handle);
    s.bs(hv.ucsorthoview);
    s.h(5, 0);  // UCSBASE
    for (int i = 0; i < 6; ++i) s.p3(origin);
    s.t(hv.dimpost);
    s.t(hv.dimapost);
  }

  // Dimension variables.
  if (r13_14) {
    s.b(hv.dimtol);
    s.b(hv.dimlim);
    s.b(hv.dimtih);
    s.b(hv.dimtoh);
    s.b(hv.dimse1);
    s.b(hv.dimse2);
    s.b(hv.dimalt);
    s.b(hv.dimtofl);
    s.b(hv.dimsah);
    s.b(hv.dimtix);
    s.b(hv.dimsoxd);
    s.rc(low_byte(hv.dimaltd));
    s.rc(low_byte(hv.dimzin));
    s.b(hv.dimsd1);
    s.b(hv.dimsd2);
    s.rc(low_byte(hv.dimtolj));
    s.rc(low_byte(hv.dimjust));
    s.rc(low_byte(hv.dimatfit));
    s.b(false);  // DIMUPT
    s.rc(low_byte(hv.dimtzin));
    s.rc(low_byte(hv.dimaltz));
    s.rc(low_byte(hv.dimalttz));
    s.rc(low_byte(hv.dimtad));
    s.bs(0);  // DIMUNIT
    s.bs(hv.dimadec);
    s.bs(hv.dimdec);
    s.bs(hv.dimtdec);
    s.bs(hv.dimaltu);
    s.bs(hv.dimalttd);
    s.h(5, hv.dimtxsty_handle);
  }
  s.bd(hv.dimscale);
  s.bd(hv.dimasz);
  s.bd(hv.dimexo);
  s.bd(hv.dimdli);
  s.bd(hv.dimexe);
  s.bd(hv.dimrnd);
  s.bd(hv.dimdle);
  s.bd(hv.dimtp);
  s.bd(hv.dimtm);
  if (r2007) {
    s.bd(hv.dimfxl);
    s.bd(clamp_value(hv.dimjogang, 0.0872665, std::numbers::pi / 2.0));
    s.bs(hv.dimtfill);
    s.cmc(hv.dimtfillclr);
  }
  if (r2000) {
    s.b(hv.dimtol);
    s.b(hv.dimlim);
    s.b(hv.dimtih);
    s.b(hv.dimtoh);
    s.b(hv.dimse1);
    s.b(hv.dimse2);
    s.bs(hv.dimtad);
    s.bs(hv.dimzin);
    s.bs(0);  // DIMAZIN
  }
  if (r2007) s.bs(0);  // DIMARCSYM
  s.bd(hv.dimtxt);
  s.bd(hv.dimcen);
  s.bd(hv.dimtsz);
  s.bd(hv.dimaltf);
  s.bd(hv.dimlfac);
  s.bd(hv.dimtvp);
  s.bd(hv.dimtfac);
  s.bd(hv.dimgap);
  if (r13_14) {
    s.t(hv.dimpost);
    s.t(hv.dimapost);
    s.t("");  // DIMBLK
    s.t("");  // DIMBLK1
    s.t("");  // DIMBLK2
  }
  if (r2000) {
    s.bd(0.0);  // DIMALTRND
    s.b(hv.dimalt);
    s.bs(hv.dimaltd);
    s.b(hv.dimtofl);
    s.b(hv.dimsah);
    s.b(hv.dimtix);
    s.b(hv.dimsoxd);
  }
  s.cmc(hv.dimclrd);
  s.cmc(hv.dimclre);
  s.cmc(hv.dimclrt);
  if (r2000) {
    s.bs(hv.dimadec);
    s.bs(hv.dimdec);
    s.bs(hv.dimtdec);
    s.bs(hv.dimaltu);
    s.bs(hv.dimalttd);
    s.bs(hv.dimaunit);
    s.bs(hv.dimfrac);
    s.bs(hv.dimlunit);
    s.bs(hv.dimdsep);
    s.bs(hv.dimtmove);
    s.bs(hv.dimjust);
    s.b(hv.dimsd1);
    s.b(hv.dimsd2);
    s.bs(hv.dimtolj);
    s.bs(hv.dimtzin);
    s.bs(hv.dimaltz);
    s.bs(hv.dimalttz);
    s.b(false);  // DIMUPT
    s.bs(hv.dimatfit);
  }
  if (r2007) s.b(false);  // DIMFXLON
  if (r2010) {
    s.b(false);  // DIMTXTDIRECTION
    s.bd(0.0);   // DIMALTMZF
    s.t("");     // DIMALTMZS
    s.bd(0.0);   // DIMMZF
    s.t("");     // DIMMZS
  }
  if (r2000) {
    s.h(5, hv.dimtxsty_handle);
    s.h(5, 0);  // DIMLDRBLK
    s.h(5, 0);  // DIMBLK
    s.h(5, 0);  // DIMBLK1
    s.h(5, 0);  // DIMBLK2
  }
  if (r2007) {
    s.h(5, hv.dimltype_handle);
    s.h(5, hv.dimltex1_handle);
    s.h(5, hv.dimltex2_handle);
  }
  if (r2000) {
    s.bs(hv.dimlwd);
    s.bs(hv.dimlwe);
  }

  // Table controls and the first dictionaries.
  s.h(3, hv.block_record_control);
  s.h(3, hv.layer_control);
  s.h(3, hv.text_style_control);
  s.h(3, hv.line_type_control);
  s.h(3, hv.view_control);
  s.h(3, hv.ucs_control);
  s.h(3, hv.vport_control);
  s.h(3, hv.app_id_control);
  s.h(3, hv.dim_style_control);
  if (!r2004) s.h(3, hv.vx_control);
  s.h(5, hv.group_dictionary);
  s.h(5, hv.mline_style_dictionary);
  s.h(3, hv.named_objects_dictionary);

  // R2000 and later settings.
  if (r2000) {
    s.bs(1);   // TSTACKALIGN
    s.bs(70);  // TSTACKSIZE
    s.t(hv.hyperlinkbase);
    s.t("");  // STYLESHEET
    s.h(5, hv.layout_dictionary);
    s.h(5, hv.plot_settings_dictionary);
    s.h(5, hv.plot_style_name_dictionary);
    if (r2004) {
      s.h(5, hv.material_dictionary);
      s.h(5, hv.color_dictionary);
    }
    if (r2007) s.h(5, hv.visual_style_dictionary);
    if (r2013) s.h(5, 0);
    s.bl(static_cast<std::int32_t>(celweight_flags(hv)));
    s.bs(hv.insunits);
    s.bs(unkept::kCepsntype);
    if (unkept::kCepsntype == 3) s.h(5, 0);  // CPSNID
    s.t(hv.fingerprintguid);
    s.t(hv.versionguid);
  }

  // R2004 and later settings.
  if (r2004) {
    s.rc(unkept::kSortents);
    s.rc(unkept::kIndexctl);
    s.rc(unkept::kHidetext);
    s.rc(low_byte(hv.xclipframe));
    s.rc(unkept::kDimassoc);
    s.rc(0);  // HALOGAP
    s.bs(unkept::kObscolor);
    s.bs(unkept::kIntersectioncolor);
    s.rc(0);  // OBSLTYPE
    s.rc(0);  // INTERSECTIONDISPLAY
    s.t("");  // PROJECTNAME
  }

  // Space blocks and standard line types.
  s.h(5, hv.paper_space_block_record);
  s.h(5, hv.model_space_block_record);
  s.h(5, hv.bylayer_line_type);
  s.h(5, hv.byblock_line_type);
  s.h(5, hv.continuous_line_type);

  if (r2007) {
    s.b(false);  // CAMERADISPLAY
    s.bl(0);
    s.bl(0);
    s.bd(0.0);
    s.bd(unkept::kStepspersec);
    s.bd(unkept::kStepsize);
    s.bd(clamp_value(hv.dwfprec_3d, 1.0, 6.0));
    s.bd(unkept::kLenslength);
    s.bd(0.0);  // CAMERAHEIGHT
    s.rc(hv.solidhist ? 1 : 0);
    s.rc(static_cast<std::uint8_t>(std::clamp<int>(hv.showhist, 0, 2)));
    s.bd(hv.psolwidth > 0.0 ? hv.psolwidth : 0.25);
    s.bd(hv.psolheight > 0.0 ? hv.psolheight : 4.0);
    s.bd(unkept::kLoftang);  // LOFTANG1
    s.bd(unkept::kLoftang);  // LOFTANG2
    s.bd(0.0);               // LOFTMAG1
    s.bd(0.0);               // LOFTMAG2
    s.bs(unkept::kLoftparam);
    s.rc(unkept::kLoftnormals);
    s.bd(hv.latitude);
    s.bd(hv.longitude);
    s.bd(0.0);  // NORTHDIRECTION
    s.bl(unkept::kTimezone);
    s.rc(hv.lightglyphdisplay);
    s.rc(hv.tilemodelightsynch);
    s.rc(static_cast<std::uint8_t>(std::clamp<std::int16_t>(hv.dwfframe, 0, 2)));
    s.rc(static_cast<std::uint8_t>(std::clamp<std::int16_t>(hv.dgnframe, 0, 2)));
    s.b(hv.realworldscale);
    s.cmc(hv.interferecolor);
    s.h(5, 0);  // INTERFEREOBJVS
    s.h(5, 0);  // INTERFEREVPVS
    s.h(5, 0);  // DRAGVS
    s.rc(0);    // CSHADOW
    s.bd(0.0);  // SHADOWPLANELOCATION
  }

  if (version == DwgVersion::AC1012) return;
  for (int i = 0; i < 4; ++i) s.bs(-1);
  if (r2004) {
    s.bl(0);
    s.bl(0);
    s.b(false);
  }
}

}  // namespace kestrand
