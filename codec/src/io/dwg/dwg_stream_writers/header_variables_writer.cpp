// The header variables of the AcDb:Header body, written in the release's fixed
// order (the order the header reader takes them back in). Every variable comes
// from the document's header; the rows no variable stands for, and a few the
// format fixes, are written as constants.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "io/dwg/dwg_stream_writers/header_section.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

namespace {

// Numbers to the main stream, texts to the text stream and handles to the
// handle stream (all three the same stream before AC1021).
struct HeaderSink {
  // Held by reference: the sink keeps no data of its own, and the order of calls on it is the
  // order within each stream.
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
  // Splits a day number into whole days and milliseconds of the day: 2451545.25 becomes 2451545
  // and 21600000. A NaN gives 0 for both parts.
  void date(double x) {
    const std::int32_t day = saturate(x);
    bl(day);
    bl(saturate((x - static_cast<double>(day)) * 86400000.0));
  }

  // Truncation toward zero, saturated to the signed 32-bit range; NaN gives 0.
  static std::int32_t saturate(double x) {
    // NaN has to be caught first, because it fails both range tests and would reach the cast,
    // which is undefined for it. The range tests guard the cast in the same way.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
  }
};

// Inside lo..hi; a NaN gives lo.
double clamp_value(double x, double lo, double hi) {
  // Written as a negated test because NaN fails every comparison and so lands here too.
  if (!(x >= lo)) return lo;
  return x > hi ? hi : x;
}

// Goes through the unsigned type and keeps the low eight bits: -1 becomes 0xFF and 256 becomes 0.
std::uint8_t low_byte(std::int16_t v) { return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF); }

// Packs several settings into one word above the line weight index: endcaps from bit 5, joinstyle
// from bit 7, single flags higher up. With endcaps 2 and joinstyle 1 these add 0x40 and 0x80.
std::uint32_t celweight_flags(const HeaderVariables& hv) {
  std::uint32_t flags = line_weight_dwg_index(LineWeight::from_dxf(hv.celweight));
  flags |= (static_cast<std::uint32_t>(hv.endcaps) & 3) << 5;
  flags |= (static_cast<std::uint32_t>(hv.joinstyle) & 3) << 7;
  // These two flags are inverted: the bit is set when the setting is off.
  if (!hv.lwdisplay) flags |= 0x200;
  if (!hv.xedit) flags |= 0x400;
  flags |= static_cast<std::uint32_t>(hv.extnames ? 1 : 0) << 11;
  flags |= static_cast<std::uint32_t>(hv.pstylemode ? 1 : 0) << 13;
  flags |= static_cast<std::uint32_t>(hv.olestartup ? 1 : 0) << 14;
  return flags;
}

}  // namespace

// The fields carry no names or tags in the stream, so a reader finds each by position and type
// alone. Adding, dropping or moving one call shifts everything after it in that stream, and a
// fixed row must be written even when its value means nothing.
void write_header_variables(HeaderStreamWriter& writer, DwgVersion version, const HeaderVariables& hv) {
  HeaderSink s{writer};
  // The flags below are cumulative lower bounds, except r13_14, which is the exact opposite of
  // r2000. AC1024 sets r2000, r2004, r2007 and r2010 but not r2013.
  const auto at_least = [&](DwgVersion floor) { return version_at_least(version, floor); };
  const bool r13_14 = !at_least(DwgVersion::AC1015);
  const bool r2000 = at_least(DwgVersion::AC1015);
  const bool r2004 = at_least(DwgVersion::AC1018);
  const bool r2007 = at_least(DwgVersion::AC1021);
  const bool r2010 = at_least(DwgVersion::AC1024);
  const bool r2013 = at_least(DwgVersion::AC1027);
  const Vector3 origin{0.0, 0.0, 0.0};

  // Prologue.
  if (r2013) writer.main().write_bit_long_long(static_cast<std::uint64_t>(hv.requiredversions));
  // These rows are the same for each document. The empty texts still count, as each puts its zero
  // length in the stream.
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
  // Written only before AC1018; vx_control_handle further down follows the same rule.
  if (!r2004) s.h(5, hv.viewport_header_handle);

  // Mode flags.
  s.b(hv.dimaso);
  s.b(hv.dimsho);
  if (r13_14) s.b(false);  // DIMSAV
  s.b(hv.plinegen);
  s.b(hv.orthomode);
  s.b(hv.regenmode);
  s.b(hv.fillmode);
  s.b(hv.qtextmode);
  s.b(hv.psltscale);
  s.b(hv.limcheck);
  if (r13_14) s.b(hv.blipmode);
  if (r2004) s.b(false);
  s.b(hv.usrtimer);
  // Integer settings stored as one bit: any nonzero value, such as 2, becomes 1.
  s.b(hv.skpoly != 0);
  s.b(hv.angdir != 0);
  s.b(hv.splframe);
  if (r13_14) {
    s.b(hv.attreq);
    s.b(hv.attdia);
  }
  s.b(hv.mirrtext);
  s.b(hv.worldview);
  if (r13_14) s.b(false);  // WIREFRAME
  s.b(hv.tilemode);
  s.b(hv.plimcheck);
  s.b(hv.visretain);
  if (r13_14) s.b(hv.delobj);
  s.b(hv.dispsilh);
  s.b(false);  // PELLIPSE

  // Integer settings.
  s.bs(hv.proxygraphics);
  // The r13_14 rows in this block sit between rows common to all releases, so they cannot be
  // gathered into one branch without changing the order.
  if (r13_14) s.bs(hv.dragmode);
  s.bs(hv.treedepth);
  s.bs(hv.lunits);
  s.bs(hv.luprec);
  s.bs(hv.aunits);
  s.bs(hv.auprec);
  if (r13_14) s.bs(hv.osmode);
  s.bs(hv.attmode);
  if (r13_14) s.bs(hv.coords);
  s.bs(hv.pdmode);
  if (r13_14) s.bs(hv.pickstyle);
  if (r2004) {
    s.bl(0);
    s.bl(0);
    s.bl(0);
  }
  for (const std::int16_t v : {hv.useri1, hv.useri2, hv.useri3, hv.useri4, hv.useri5}) s.bs(v);
  s.bs(hv.splinesegs);
  s.bs(hv.surfu);
  s.bs(hv.surfv);
  s.bs(hv.surftype);
  s.bs(hv.surftab1);
  s.bs(hv.surftab2);
  s.bs(hv.splinetype);
  s.bs(hv.shadedge);
  s.bs(hv.shadedif);
  // Without view settings the row is still written, as 0. The typed zero gives both branches the
  // same type.
  s.bs(hv.view_settings ? hv.view_settings->unitmode : std::int16_t{0});  // UNITMODE
  s.bs(hv.maxactvp);
  s.bs(hv.isolines);
  s.bs(hv.cmljust);
  s.bs(hv.textqlty);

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
  for (const double v : {hv.userr1, hv.userr2, hv.userr3, hv.userr4, hv.userr5}) s.bd(v);
  s.bd(hv.chamfera);
  s.bd(hv.chamferb);
  s.bd(hv.chamferc);
  s.bd(hv.chamferd);
  s.bd(hv.facetres);
  s.bd(hv.cmlscale);
  s.bd(hv.celtscale);

  // Menu, dates, current colour and entities.
  s.t(hv.menu);
  // A value of 0.0 counts as unset here, and the date then comes from tdcreate. The update date
  // below falls back in the same way.
  s.date(hv.tducreate != 0.0 ? hv.tducreate : hv.tdcreate);
  s.date(hv.tduupdate != 0.0 ? hv.tduupdate : hv.tdupdate);
  if (r2004) {
    s.bl(0);
    s.bl(0);
    s.bl(0);
  }
  s.date(hv.tdindwg);
  s.date(hv.tdusrtimer);
  s.cmc(hv.cecolor);
  // Bypasses s.h, which would send it to the handle stream; with code 0 it stays among the numbers
  // at this exact place.
  writer.main().write_handle_reference(0, hv.handseed);
  s.h(5, hv.clayer_handle);
  s.h(5, hv.textstyle_handle);
  s.h(5, hv.celtype_handle);
  if (r2007) s.h(5, hv.cmaterial_handle);
  s.h(5, hv.dimstyle_handle);
  s.h(5, hv.cmlstyle_handle);
  if (r2000) s.bd(hv.psvpscale);

  // Paper space.
  s.p3(hv.pinsbase);
  s.p3(hv.pextmin);
  s.p3(hv.pextmax);
  s.p2(hv.plimmin);
  s.p2(hv.plimmax);
  s.bd(hv.pelevation);
  s.p3(hv.pucsorg);
  s.p3(hv.pucsxdir);
  s.p3(hv.pucsydir);
  s.h(5, hv.pucsname_handle);
  // This group, and its model space counterpart below, exists from AC1015 on. The six points have
  // no field in the header and are written as zeros.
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
  s.h(5, hv.ucsname_handle);
  if (r2000) {
    s.h(5, hv.ucs_ortho_ref_handle);
    s.bs(hv.ucsorthoview);
    s.h(5, hv.ucsbase_handle);
    for (int i = 0; i < 6; ++i) s.p3(origin);
    // Written here from AC1015 on and further down, next to the block names, for older releases.
    // The two conditions exclude each other, so each text goes out once.
    s.t(hv.dimpost);
    s.t(hv.dimapost);
  }

  // Dimension variables.
  if (r13_14) {
    // Older releases take the dimension flags ahead of the sizes and store several settings as
    // single bytes. Later ones spread the same fields over the r2000 blocks below as bit shorts,
    // so a new field needs a place in both layouts.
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
    // Only the low byte is stored here, so a value outside 0 to 255 does not survive in these
    // releases.
    s.rc(low_byte(hv.dimaltd));
    s.rc(low_byte(hv.dimzin));
    s.b(hv.dimsd1);
    s.b(hv.dimsd2);
    s.rc(low_byte(hv.dimtolj));
    s.rc(low_byte(hv.dimjust));
    s.rc(low_byte(hv.dimatfit));
    s.b(hv.dimupt);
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
    // Keeps the stored angle inside the range: 0 or NaN is written as 0.0872665 and 2.0 as pi/2.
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
    s.bs(hv.dimazin);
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
    // Arrow blocks are stored by name in these releases; from AC1015 on the handles further down
    // take their place.
    s.t(hv.dimpost);
    s.t(hv.dimapost);
    s.t(hv.dimblk);
    s.t(hv.dimblk1);
    s.t(hv.dimblk2);
  }
  if (r2000) {
    s.bd(hv.dimaltrnd);
    s.b(hv.dimalt);
    s.bs(hv.dimaltd);
    s.b(hv.dimtofl);
    s.b(hv.dimsah);
    s.b(hv.dimtix);
    s.b(hv.dimsoxd);
  }
  // The layout of a colour depends on the release as well: write_color_by_version picks a plain
  // number or the longer form by version class.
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
    s.b(hv.dimupt);
    s.bs(hv.dimatfit);
  }
  if (r2007) s.b(false);  // DIMFXLON
  // No header field feeds these five rows, but leaving one out would misplace the values after it.
  if (r2010) {
    s.b(false);  // DIMTXTDIRECTION
    s.bd(0.0);   // DIMALTMZF
    s.t("");     // DIMALTMZS
    s.bd(0.0);   // DIMMZF
    s.t("");     // DIMMZS
  }
  if (r2000) {
    s.h(5, hv.dimtxsty_handle);
    s.h(5, hv.dimldrblk_handle);
    s.h(5, hv.dimblk_handle);
    s.h(5, hv.dimblk1_handle);
    s.h(5, hv.dimblk2_handle);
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
  s.h(3, hv.block_control_handle);
  s.h(3, hv.layer_control_handle);
  s.h(3, hv.style_control_handle);
  s.h(3, hv.linetype_control_handle);
  s.h(3, hv.view_control_handle);
  s.h(3, hv.ucs_control_handle);
  s.h(3, hv.vport_control_handle);
  s.h(3, hv.appid_control_handle);
  s.h(3, hv.dimstyle_control_handle);
  if (!r2004) s.h(3, hv.vx_control_handle);
  s.h(5, hv.group_dictionary_handle);
  s.h(5, hv.mlinestyle_dictionary_handle);
  s.h(3, hv.named_objects_dictionary_handle);

  // R2000 and later settings.
  if (r2000) {
    s.bs(1);   // TSTACKALIGN
    s.bs(70);  // TSTACKSIZE
    s.t(hv.hyperlinkbase);
    s.t(hv.stylesheet);
    s.h(5, hv.layouts_dictionary_handle);
    s.h(5, hv.plotsettings_dictionary_handle);
    s.h(5, hv.plotstyles_dictionary_handle);
    if (r2004) {
      s.h(5, hv.materials_dictionary_handle);
      s.h(5, hv.colors_dictionary_handle);
    }
    if (r2007) s.h(5, hv.visualstyle_dictionary_handle);
    // A null handle fills this place from AC1027 on, so that the later handles keep their
    // positions.
    if (r2013) s.h(5, 0);
    s.bl(static_cast<std::int32_t>(celweight_flags(hv)));
    s.bs(hv.insunits);
    s.bs(hv.cepsntype);
    // This row depends on the value written just before it and not on the release: it is present
    // only when cepsntype is 3, which a reader already knows by then.
    if (hv.cepsntype == 3) s.h(5, 0);  // CPSNID
    s.t(hv.fingerprintguid);
    s.t(hv.versionguid);
  }

  // R2004 and later settings.
  if (r2004) {
    // One byte each, cut to the low eight bits; obscolor and intersectioncolor in the middle of
    // the group are bit shorts.
    s.rc(low_byte(hv.sortents));
    s.rc(low_byte(hv.indexctl));
    s.rc(low_byte(hv.hidetext));
    s.rc(low_byte(hv.xclipframe));
    s.rc(low_byte(hv.dimassoc));
    s.rc(low_byte(hv.halogap));
    s.bs(hv.obscolor);
    s.bs(hv.intersectioncolor);
    s.rc(low_byte(hv.obsltype));
    s.rc(low_byte(hv.intersectiondisplay));
    s.t(hv.projectname);
  }

  // Space blocks and standard line types.
  s.h(5, hv.paper_space_block_handle);
  s.h(5, hv.model_space_block_handle);
  s.h(5, hv.bylayer_linetype_handle);
  s.h(5, hv.byblock_linetype_handle);
  s.h(5, hv.continuous_linetype_handle);

  if (r2007) {
    s.b(hv.cameradisplay);
    s.bl(0);
    s.bl(0);
    s.bd(0.0);
    s.bd(hv.stepspersec);
    s.bd(hv.stepsize);
    // Out of range values are pulled to the nearest limit, so 0 is stored as 1.0 and 9 as 6.0.
    s.bd(clamp_value(hv.dwfprec_3d, 1.0, 6.0));
    s.bd(hv.lenslength);
    s.bd(hv.cameraheight);
    s.rc(hv.solidhist ? 1 : 0);
    // Clamped before it is narrowed to a byte; otherwise -1 would be stored as 255 and not as 0.
    s.rc(static_cast<std::uint8_t>(std::clamp<int>(hv.showhist, 0, 2)));
    // Zero, negative and NaN sizes fail the test and are replaced by the defaults 0.25 and 4.0.
    s.bd(hv.psolwidth > 0.0 ? hv.psolwidth : 0.25);
    s.bd(hv.psolheight > 0.0 ? hv.psolheight : 4.0);
    s.bd(hv.loftang1);
    s.bd(hv.loftang2);
    s.bd(hv.loftmag1);
    s.bd(hv.loftmag2);
    s.bs(hv.loftparam);
    s.rc(low_byte(hv.loftnormals));
    s.bd(hv.latitude);
    s.bd(hv.longitude);
    s.bd(hv.northdirection);
    s.bl(hv.timezone);
    s.rc(hv.lightglyphdisplay != 0 ? 1 : 0);
    s.rc(hv.tilemodelightsynch != 0 ? 1 : 0);
    s.rc(static_cast<std::uint8_t>(std::clamp<std::int16_t>(hv.dwfframe, 0, 2)));
    s.rc(static_cast<std::uint8_t>(std::clamp<std::int16_t>(hv.dgnframe, 0, 2)));
    s.b(hv.realworldscale);
    s.cmc(hv.interferecolor);
    // Null handles hold the places of three references that the header keeps no field for.
    s.h(5, 0);  // INTERFEREOBJVS
    s.h(5, 0);  // INTERFEREVPVS
    s.h(5, 0);  // DRAGVS
    s.rc(0);  // CSHADOW
    s.bd(hv.shadowplanelocation);
  }

  // For AC1012 the data ends here; the four shorts below belong to the other releases.
  if (version == DwgVersion::AC1012) return;
  // -1 has no short form in write_bit_short, so each of these takes 18 bits: the two-bit code and
  // the full value.
  for (int i = 0; i < 4; ++i) s.bs(-1);
  if (r2004) {
    s.bl(0);
    s.bl(0);
    s.b(false);
  }
}

}  // namespace kestrand
