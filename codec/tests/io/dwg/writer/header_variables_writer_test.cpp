// The header section writer against the header reader: every kept header
// value of every release comes back, the fixed rows hold their values, and
// the clamps and packed flags are applied.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "io/dwg/dwg_crc.h"
#include "io/dwg/dwg_stream_readers/bit_reader.h"
#include "io/dwg/dwg_stream_writers/header_section.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "io/dwg/header_reader.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

// In ascending order, from the R13 layout to the newest. The tests that loop over this list meet
// each change of layout: the R2000 values, the R2004 ones, the separate streams from AC1021 and
// the wider frame.
constexpr DwgVersion kReleases[] = {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015,
                                    DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                    DwgVersion::AC1027, DwgVersion::AC1032};

// A header whose every kept value differs from a new drawing's.
HeaderVariables distinctive_header() {
  // A value that the writer drops or the reader skips comes back as the default, and so differs
  // from what is set here. When a field is added to the header, give it a non-default value here
  // and a line in expected_back, or the round trip cannot tell whether it is stored.
  HeaderVariables hv;
  hv.handseed = 0x1F4;
  // Needs more than 32 bits, so a writer or reader that keeps only the low half would show.
  hv.requiredversions = 0x123456789;
  hv.dimpost = "<>mm";
  hv.dimapost = "[]in";
  // Ends in a letter outside ASCII, so the text passes through the code page before AC1021 and
  // through UTF-16 from then on.
  hv.hyperlinkbase = "http://example.org/é";
  hv.fingerprintguid = "{11111111-2222-3333-4444-555555555555}";
  hv.versionguid = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
  hv.insbase = {1.5, 2.5, 3.5};
  hv.extmin = {-10.0, -20.0, -30.0};
  hv.extmax = {10.0, 20.0, 30.0};
  hv.pextmin = {-1.0, -2.0, 0.0};
  hv.pextmax = {1.0, 2.0, 0.0};
  hv.limmin = {-5.0, -6.0};
  hv.limmax = {420.0, 297.0};
  hv.ucsorg = {7.0, 8.0, 9.0};
  hv.ucsxdir = {0.0, 1.0, 0.0};
  hv.ucsydir = {-1.0, 0.0, 0.0};
  hv.ltscale = 2.5;
  hv.celtscale = 0.75;
  hv.textsize = 3.25;
  hv.tracewid = 0.125;
  hv.sketchinc = 0.2;
  hv.elevation = 4.0;
  hv.pelevation = 5.0;
  hv.thickness = 0.5;
  hv.filletrad = 1.25;
  hv.chamfera = 0.3;
  hv.chamferb = 0.4;
  hv.plinewid = 0.6;
  hv.pdsize = 0.7;
  hv.angbase = 0.8;
  hv.dimscale = 2.0;
  hv.dimasz = 0.2;
  hv.dimexo = 0.07;
  hv.dimdli = 0.4;
  hv.dimexe = 0.19;
  hv.dimtxt = 0.25;
  hv.dimcen = 0.1;
  hv.dimgap = 0.11;
  hv.dimrnd = 0.01;
  hv.dimdle = 0.02;
  hv.dimtp = 0.03;
  hv.dimtm = 0.04;
  hv.dimtsz = 0.05;
  hv.dimtvp = 0.06;
  hv.dimaltf = 2.54;
  hv.dimlfac = 1.5;
  hv.dimtfac = 0.9;
  hv.dimfxl = 2.0;
  hv.dimjogang = 0.5;
  hv.dwfprec_3d = 3.0;
  hv.psolwidth = 0.5;
  hv.psolheight = 8.0;
  // Dates are stored as days and milliseconds, so the fractions are chosen to be whole
  // milliseconds: 0.5 day is 43,200,000 and 0.125 day is 10,800,000. That lets the round trip be
  // compared for exact equality.
  hv.tdcreate = 2451544.5;
  hv.tdupdate = 2460000.25;
  hv.tdindwg = 0.125;
  hv.latitude = 48.0;
  hv.longitude = 11.5;
  hv.lunits = 4;
  hv.luprec = 2;
  hv.aunits = 1;
  hv.auprec = 3;
  hv.angdir = 1;
  hv.attmode = 2;
  hv.osmode = 37;
  hv.pdmode = 3;
  hv.splinetype = 5;
  hv.splinesegs = 12;
  hv.surftab1 = 7;
  hv.surftab2 = 9;
  hv.surftype = 8;
  hv.surfu = 11;
  hv.surfv = 13;
  hv.maxactvp = 48;
  hv.skpoly = 1;
  hv.attdia = false;
  hv.coords = 0;
  hv.dimtad = 1;
  hv.dimzin = 8;
  hv.dimaltd = 3;
  hv.dimlunit = 4;
  hv.dimdec = 2;
  hv.dimtdec = 3;
  hv.dimaltu = 4;
  hv.dimalttd = 1;
  hv.dimaunit = 1;
  hv.dimadec = 2;
  hv.dimjust = 2;
  hv.dimtolj = 0;
  hv.dimtzin = 4;
  hv.dimaltz = 8;
  hv.dimalttz = 12;
  hv.dimatfit = 1;
  hv.dimdsep = 44;
  hv.dimtmove = 2;
  hv.dimfrac = 1;
  hv.dimtfill = 2;
  hv.dimlwd = 25;
  hv.dimlwe = 50;
  // Must be a standard line weight, because the file holds an index into the list of weights. A
  // value such as 17 would come back as Default.
  hv.celweight = 35;
  hv.insunits = 4;
  hv.xclipframe = 1;
  hv.dwfframe = 1;
  hv.dgnframe = 2;
  hv.regenmode = false;
  hv.fillmode = false;
  hv.psltscale = false;
  hv.tilemode = false;
  hv.worldview = false;
  hv.visretain = false;
  hv.pstylemode = false;
  hv.dispsilh = false;
  hv.dimtih = false;
  hv.dimtoh = false;
  hv.showhist = false;
  hv.lightglyphdisplay = false;
  hv.tilemodelightsynch = false;
  hv.realworldscale = false;
  hv.orthomode = true;
  hv.qtextmode = true;
  hv.mirrtext = true;
  hv.plinegen = true;
  hv.plimcheck = true;
  hv.lwdisplay = true;
  hv.splframe = true;
  hv.solidhist = true;
  hv.dimtol = true;
  hv.dimlim = true;
  hv.dimse1 = true;
  hv.dimse2 = true;
  hv.dimalt = true;
  hv.dimtofl = true;
  hv.dimtix = true;
  hv.dimsoxd = true;
  hv.dimsah = true;
  hv.dimsd1 = true;
  hv.dimsd2 = true;
  hv.cecolor = CadColor::index(3);
  hv.dimclrd = CadColor::index(1);
  hv.dimclre = CadColor::index(2);
  hv.dimclrt = CadColor::index(4);
  hv.dimtfillclr = CadColor::index(5);
  hv.interferecolor = CadColor::index(6);
  // Handles are handed out from one counter, so no two fields share a value and a field read from
  // its neighbour's place shows. The 44 fields run from 0x20 to 0x2B4B.
  std::uint64_t next = 0x20;
  for (std::uint64_t* handle : {&hv.clayer_handle,
                                &hv.textstyle_handle,
                                &hv.celtype_handle,
                                &hv.dimstyle_handle,
                                &hv.cmlstyle_handle,
                                &hv.dimtxsty_handle,
                                &hv.dimltype_handle,
                                &hv.dimltex1_handle,
                                &hv.dimltex2_handle,
                                &hv.viewport_header_handle,
                                &hv.cmaterial_handle,
                                &hv.pucs_ortho_ref_handle,
                                &hv.ucs_ortho_ref_handle,
                                &hv.block_control_handle,
                                &hv.layer_control_handle,
                                &hv.style_control_handle,
                                &hv.linetype_control_handle,
                                &hv.view_control_handle,
                                &hv.ucs_control_handle,
                                &hv.vport_control_handle,
                                &hv.appid_control_handle,
                                &hv.dimstyle_control_handle,
                                &hv.vx_control_handle,
                                &hv.named_objects_dictionary_handle,
                                &hv.group_dictionary_handle,
                                &hv.mlinestyle_dictionary_handle,
                                &hv.layouts_dictionary_handle,
                                &hv.plotsettings_dictionary_handle,
                                &hv.plotstyles_dictionary_handle,
                                &hv.materials_dictionary_handle,
                                &hv.colors_dictionary_handle,
                                &hv.visualstyle_dictionary_handle,
                                &hv.model_space_block_handle,
                                &hv.paper_space_block_handle,
                                &hv.bylayer_linetype_handle,
                                &hv.byblock_linetype_handle,
                                &hv.continuous_linetype_handle,
                                &hv.dimblk_handle,
                                &hv.dimblk1_handle,
                                &hv.dimblk2_handle,
                                &hv.dimldrblk_handle,
                                &hv.ucsname_handle,
                                &hv.pucsname_handle,
                                &hv.ucsbase_handle}) {
    *handle = next;
    next += 0x101;  // one and two significant bytes
  }
  hv.pucsorthoview = 2;
  hv.ucsorthoview = 3;
  // Settings with a value of their own in the header record, each away from a new drawing's.
  hv.dimaso = false;
  hv.dimsho = false;
  hv.limcheck = true;
  hv.blipmode = true;
  hv.usrtimer = false;
  hv.attreq = false;
  hv.delobj = false;
  hv.proxygraphics = 0;
  hv.dragmode = 1;
  hv.treedepth = 2020;
  hv.pickstyle = 3;
  hv.useri1 = 11;
  // Negative, so that the sign has to survive the 16-bit encoding.
  hv.useri2 = -12;
  hv.useri3 = 13;
  hv.useri4 = 14;
  hv.useri5 = 300;
  hv.shadedge = 1;
  hv.shadedif = 40;
  hv.isolines = 16;
  hv.cmljust = 2;
  hv.textqlty = 75;
  hv.userr1 = 1.5;
  hv.userr2 = -2.5;
  hv.userr3 = 3.25;
  hv.userr4 = 4.125;
  hv.userr5 = 1e6;
  hv.chamferc = 0.9;
  hv.chamferd = 0.35;
  hv.facetres = 2.5;
  hv.cmlscale = 20.0;
  hv.menu = "custom";
  hv.tdusrtimer = 1.75;
  hv.psvpscale = 0.5;
  hv.pinsbase = {2.0, 3.0, 4.0};
  hv.plimmin = {-1.0, -2.0};
  hv.plimmax = {297.0, 210.0};
  hv.pucsorg = {5.0, 6.0, 0.5};
  hv.pucsxdir = {0.0, 1.0, 0.0};
  hv.pucsydir = {-1.0, 0.0, 0.0};
  hv.dimupt = true;
  hv.dimazin = 3;
  hv.dimaltrnd = 0.25;
  // These names have no tie to the arrow block handles set above, and the writer does not match
  // them up. Releases before AC1015 give back the texts, later ones the handles.
  hv.dimblk = "_DOT";
  hv.dimblk1 = "_OPEN";
  hv.dimblk2 = "_SMALL";
  hv.stylesheet = "mono.stb";
  hv.endcaps = 2;
  hv.joinstyle = 3;
  hv.xedit = false;
  hv.extnames = false;
  hv.olestartup = true;
  // With the value 3 the header also holds the current plot-style handle, so the full round trip
  // runs through that extra field as well.
  hv.cepsntype = 3;
  hv.sortents = 96;
  hv.indexctl = 3;
  hv.hidetext = 0;
  hv.dimassoc = 1;
  hv.halogap = 5;
  hv.obscolor = 8;
  hv.intersectioncolor = 9;
  hv.obsltype = 4;
  hv.intersectiondisplay = 1;
  hv.projectname = "Bridge";
  hv.cameradisplay = true;
  hv.stepspersec = 5.0;
  hv.stepsize = 12.0;
  hv.lenslength = 35.0;
  hv.cameraheight = 1.7;
  hv.loftang1 = 0.25;
  hv.loftang2 = 0.75;
  hv.loftmag1 = 1.5;
  hv.loftmag2 = 2.5;
  hv.loftparam = 3;
  hv.loftnormals = 2;
  hv.northdirection = 0.125;
  hv.timezone = 1000;
  hv.shadowplanelocation = -2.5;
  return hv;
}

// Writes the whole framed section and reads it back with the same release, maintenance version and
// code page. These must agree: the release and the maintenance version decide whether the frame
// has the extra zero word, and the code page decides how the texts before AC1021 are decoded. A
// failure comes back in the result, so callers check ok() before they use the value.
CadResult<HeaderVariables> round_trip(DwgVersion version, const HeaderVariables& hv, std::uint8_t maintenance = 0) {
  const Bytes section = write_dwg_header_section(version, hv, maintenance, CodePage::windows_1252());
  return check_header_section(section, version, maintenance, CodePage::windows_1252());
}

// The values the reader takes back for the release, the rest as a new drawing has them.
HeaderVariables expected_back(DwgVersion version, const HeaderVariables& in) {
  // The flags are cumulative, in spite of their names: r2000 holds for AC1015 and everything after
  // it, so an AC1032 header goes through the r2000, r2004 and r2007 blocks alike. Just r13_14 and
  // the test of !r2004 below pick out older releases.
  const bool r13_14 = !version_at_least(version, DwgVersion::AC1015);
  const bool r2000 = !r13_14;
  const bool r2004 = version_at_least(version, DwgVersion::AC1018);
  const bool r2007 = version_at_least(version, DwgVersion::AC1021);
  // Starts from the defaults and copies over only what the release stores. A field without a line
  // for the release is therefore expected at its default, which also catches a reader that fills a
  // field it should leave alone.
  HeaderVariables out;
  out.handseed = in.handseed;
  // Present from AC1027 on, later than the other groups, so it has a test of its own.
  if (version_at_least(version, DwgVersion::AC1027)) out.requiredversions = in.requiredversions;
  out.dimpost = in.dimpost;
  out.dimapost = in.dimapost;
  out.insbase = in.insbase;
  out.extmin = in.extmin;
  out.extmax = in.extmax;
  out.pextmin = in.pextmin;
  out.pextmax = in.pextmax;
  out.limmin = in.limmin;
  out.limmax = in.limmax;
  out.ucsorg = in.ucsorg;
  out.ucsxdir = in.ucsxdir;
  out.ucsydir = in.ucsydir;
  // A braced list in a range-for needs members of one type, which is why the fields are split into
  // loops by type. A member of another type put into the wrong list does not compile.
  for (auto member : {&HeaderVariables::ltscale, &HeaderVariables::celtscale, &HeaderVariables::textsize,
                      &HeaderVariables::tracewid, &HeaderVariables::sketchinc, &HeaderVariables::elevation,
                      &HeaderVariables::pelevation, &HeaderVariables::thickness, &HeaderVariables::filletrad,
                      &HeaderVariables::chamfera, &HeaderVariables::chamferb, &HeaderVariables::plinewid,
                      &HeaderVariables::pdsize, &HeaderVariables::angbase, &HeaderVariables::dimscale,
                      &HeaderVariables::dimasz, &HeaderVariables::dimexo, &HeaderVariables::dimdli,
                      &HeaderVariables::dimexe, &HeaderVariables::dimtxt, &HeaderVariables::dimcen,
                      &HeaderVariables::dimgap, &HeaderVariables::dimrnd, &HeaderVariables::dimdle,
                      &HeaderVariables::dimtp, &HeaderVariables::dimtm, &HeaderVariables::dimtsz,
                      &HeaderVariables::dimtvp, &HeaderVariables::dimaltf, &HeaderVariables::dimlfac,
                      &HeaderVariables::dimtfac, &HeaderVariables::tdcreate, &HeaderVariables::tdupdate,
                      &HeaderVariables::tdindwg}) {
    out.*member = in.*member;
  }
  // One stored date fills both the plain and the universal field on reading. The input sets just
  // TDCREATE and TDUPDATE, so these are what the universal fields are expected to hold.
  out.tducreate = in.tdcreate;
  out.tduupdate = in.tdupdate;
  // OSMODE, COORDS, DRAGMODE and PICKSTYLE are missing from the 16-bit lists on purpose: they are
  // expected just before AC1015 and are copied in the r13_14 block.
  for (auto member : {&HeaderVariables::lunits, &HeaderVariables::luprec, &HeaderVariables::aunits,
                      &HeaderVariables::auprec, &HeaderVariables::angdir, &HeaderVariables::attmode,
                      &HeaderVariables::pdmode, &HeaderVariables::splinetype, &HeaderVariables::splinesegs,
                      &HeaderVariables::surftab1, &HeaderVariables::surftab2, &HeaderVariables::surftype,
                      &HeaderVariables::surfu, &HeaderVariables::surfv, &HeaderVariables::maxactvp,
                      &HeaderVariables::skpoly, &HeaderVariables::dimtad, &HeaderVariables::dimzin,
                      &HeaderVariables::dimaltd, &HeaderVariables::dimdec, &HeaderVariables::dimtdec,
                      &HeaderVariables::dimaltu, &HeaderVariables::dimalttd, &HeaderVariables::dimadec,
                      &HeaderVariables::dimjust, &HeaderVariables::dimtolj, &HeaderVariables::dimtzin,
                      &HeaderVariables::dimaltz, &HeaderVariables::dimalttz, &HeaderVariables::dimatfit}) {
    out.*member = in.*member;
  }
  for (auto member : {&HeaderVariables::regenmode, &HeaderVariables::fillmode, &HeaderVariables::psltscale,
                      &HeaderVariables::tilemode, &HeaderVariables::worldview, &HeaderVariables::visretain,
                      &HeaderVariables::dispsilh, &HeaderVariables::dimtih, &HeaderVariables::dimtoh,
                      &HeaderVariables::orthomode, &HeaderVariables::qtextmode, &HeaderVariables::mirrtext,
                      &HeaderVariables::plinegen, &HeaderVariables::plimcheck, &HeaderVariables::splframe,
                      &HeaderVariables::dimtol, &HeaderVariables::dimlim, &HeaderVariables::dimse1,
                      &HeaderVariables::dimse2, &HeaderVariables::dimalt, &HeaderVariables::dimtofl,
                      &HeaderVariables::dimtix, &HeaderVariables::dimsoxd, &HeaderVariables::dimsah,
                      &HeaderVariables::dimsd1, &HeaderVariables::dimsd2}) {
    out.*member = in.*member;
  }
  for (auto member : {&HeaderVariables::cecolor, &HeaderVariables::dimclrd, &HeaderVariables::dimclre,
                      &HeaderVariables::dimclrt}) {
    out.*member = in.*member;
  }
  // Handles found in all eight releases. Those that came with a later release, or were dropped by
  // one, are copied in the blocks below.
  for (auto member : {&HeaderVariables::clayer_handle,
                      &HeaderVariables::textstyle_handle,
                      &HeaderVariables::celtype_handle,
                      &HeaderVariables::dimstyle_handle,
                      &HeaderVariables::cmlstyle_handle,
                      &HeaderVariables::dimtxsty_handle,
                      &HeaderVariables::block_control_handle,
                      &HeaderVariables::layer_control_handle,
                      &HeaderVariables::style_control_handle,
                      &HeaderVariables::linetype_control_handle,
                      &HeaderVariables::view_control_handle,
                      &HeaderVariables::ucs_control_handle,
                      &HeaderVariables::vport_control_handle,
                      &HeaderVariables::appid_control_handle,
                      &HeaderVariables::dimstyle_control_handle,
                      &HeaderVariables::named_objects_dictionary_handle,
                      &HeaderVariables::group_dictionary_handle,
                      &HeaderVariables::mlinestyle_dictionary_handle,
                      &HeaderVariables::model_space_block_handle,
                      &HeaderVariables::paper_space_block_handle,
                      &HeaderVariables::bylayer_linetype_handle,
                      &HeaderVariables::byblock_linetype_handle,
                      &HeaderVariables::continuous_linetype_handle,
                      &HeaderVariables::ucsname_handle,
                      &HeaderVariables::pucsname_handle}) {
    out.*member = in.*member;
  }
  for (auto member : {&HeaderVariables::dimaso, &HeaderVariables::dimsho, &HeaderVariables::limcheck,
                      &HeaderVariables::usrtimer, &HeaderVariables::dimupt}) {
    out.*member = in.*member;
  }
  for (auto member : {&HeaderVariables::proxygraphics, &HeaderVariables::treedepth, &HeaderVariables::useri1,
                      &HeaderVariables::useri2, &HeaderVariables::useri3, &HeaderVariables::useri4,
                      &HeaderVariables::useri5, &HeaderVariables::shadedge, &HeaderVariables::shadedif,
                      &HeaderVariables::isolines, &HeaderVariables::cmljust, &HeaderVariables::textqlty}) {
    out.*member = in.*member;
  }
  for (auto member : {&HeaderVariables::userr1, &HeaderVariables::userr2, &HeaderVariables::userr3,
                      &HeaderVariables::userr4, &HeaderVariables::userr5, &HeaderVariables::chamferc,
                      &HeaderVariables::chamferd, &HeaderVariables::facetres, &HeaderVariables::cmlscale,
                      &HeaderVariables::tdusrtimer}) {
    out.*member = in.*member;
  }
  out.menu = in.menu;
  out.pinsbase = in.pinsbase;
  out.plimmin = in.plimmin;
  out.plimmax = in.plimmax;
  out.pucsorg = in.pucsorg;
  out.pucsxdir = in.pucsxdir;
  out.pucsydir = in.pucsydir;
  // These settings are read from R13 and R14 headers and not from later ones. The arrow blocks are
  // among them as names, and from AC1015 on handles take their place.
  if (r13_14) {
    out.osmode = in.osmode;
    out.attdia = in.attdia;
    out.coords = in.coords;
    out.blipmode = in.blipmode;
    out.attreq = in.attreq;
    out.delobj = in.delobj;
    out.dragmode = in.dragmode;
    out.pickstyle = in.pickstyle;
    out.dimblk = in.dimblk;
    out.dimblk1 = in.dimblk1;
    out.dimblk2 = in.dimblk2;
  }
  // Dropped from AC1018 on, so this covers AC1012, AC1014 and AC1015, one release more than the
  // block above.
  if (!r2004) {
    out.viewport_header_handle = in.viewport_header_handle;
    out.vx_control_handle = in.vx_control_handle;
  }
  if (r2000) {
    out.pucs_ortho_ref_handle = in.pucs_ortho_ref_handle;
    out.ucs_ortho_ref_handle = in.ucs_ortho_ref_handle;
    out.pucsorthoview = in.pucsorthoview;
    out.ucsorthoview = in.ucsorthoview;
    out.dimaunit = in.dimaunit;
    out.dimfrac = in.dimfrac;
    out.dimlunit = in.dimlunit;
    out.dimdsep = in.dimdsep;
    out.dimtmove = in.dimtmove;
    out.dimlwd = in.dimlwd;
    out.dimlwe = in.dimlwe;
    out.hyperlinkbase = in.hyperlinkbase;
    out.layouts_dictionary_handle = in.layouts_dictionary_handle;
    out.plotsettings_dictionary_handle = in.plotsettings_dictionary_handle;
    out.plotstyles_dictionary_handle = in.plotstyles_dictionary_handle;
    // The line weight, LWDISPLAY, XEDIT, EXTNAMES, PSTYLEMODE, OLESTARTUP, ENDCAPS and JOINSTYLE
    // are packed into one flags word, so an error in that word can upset several of the fields
    // copied here at once.
    out.celweight = in.celweight;
    out.lwdisplay = in.lwdisplay;
    out.pstylemode = in.pstylemode;
    out.insunits = in.insunits;
    out.fingerprintguid = in.fingerprintguid;
    out.versionguid = in.versionguid;
    out.psvpscale = in.psvpscale;
    out.ucsbase_handle = in.ucsbase_handle;
    out.dimblk_handle = in.dimblk_handle;
    out.dimblk1_handle = in.dimblk1_handle;
    out.dimblk2_handle = in.dimblk2_handle;
    out.dimldrblk_handle = in.dimldrblk_handle;
    out.dimazin = in.dimazin;
    out.dimaltrnd = in.dimaltrnd;
    out.stylesheet = in.stylesheet;
    out.endcaps = in.endcaps;
    out.joinstyle = in.joinstyle;
    out.xedit = in.xedit;
    out.extnames = in.extnames;
    out.olestartup = in.olestartup;
    out.cepsntype = in.cepsntype;
  }
  if (r2004) {
    out.materials_dictionary_handle = in.materials_dictionary_handle;
    out.colors_dictionary_handle = in.colors_dictionary_handle;
    out.xclipframe = in.xclipframe;
    for (auto member : {&HeaderVariables::sortents, &HeaderVariables::indexctl, &HeaderVariables::hidetext,
                        &HeaderVariables::dimassoc, &HeaderVariables::halogap, &HeaderVariables::obscolor,
                        &HeaderVariables::intersectioncolor, &HeaderVariables::obsltype,
                        &HeaderVariables::intersectiondisplay}) {
      out.*member = in.*member;
    }
    out.projectname = in.projectname;
  }
  if (r2007) {
    // From AC1021 on. CMATERIAL and the three dimension linetypes are handles, which these
    // releases write to a stream of their own, apart from the numbers and the texts.
    out.cmaterial_handle = in.cmaterial_handle;
    out.visualstyle_dictionary_handle = in.visualstyle_dictionary_handle;
    out.dimltype_handle = in.dimltype_handle;
    out.dimltex1_handle = in.dimltex1_handle;
    out.dimltex2_handle = in.dimltex2_handle;
    out.dimfxl = in.dimfxl;
    out.dimjogang = in.dimjogang;
    out.dimtfill = in.dimtfill;
    out.dimtfillclr = in.dimtfillclr;
    out.dwfprec_3d = in.dwfprec_3d;
    out.solidhist = in.solidhist;
    out.showhist = in.showhist;
    out.psolwidth = in.psolwidth;
    out.psolheight = in.psolheight;
    out.latitude = in.latitude;
    out.longitude = in.longitude;
    out.lightglyphdisplay = in.lightglyphdisplay;
    out.tilemodelightsynch = in.tilemodelightsynch;
    out.dwfframe = in.dwfframe;
    out.dgnframe = in.dgnframe;
    out.realworldscale = in.realworldscale;
    out.interferecolor = in.interferecolor;
    out.cameradisplay = in.cameradisplay;
    for (auto member : {&HeaderVariables::stepspersec, &HeaderVariables::stepsize, &HeaderVariables::lenslength,
                        &HeaderVariables::cameraheight, &HeaderVariables::loftang1, &HeaderVariables::loftang2,
                        &HeaderVariables::loftmag1, &HeaderVariables::loftmag2, &HeaderVariables::northdirection,
                        &HeaderVariables::shadowplanelocation}) {
      out.*member = in.*member;
    }
    out.loftparam = in.loftparam;
    out.loftnormals = in.loftnormals;
    out.timezone = in.timezone;
  }
  return out;
}

TEST(HeaderVariablesWriter, EveryKeptValueReadsBackInEveryRelease) {
  const HeaderVariables in = distinctive_header();
  for (const DwgVersion version : kReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    auto back = round_trip(version, in);
    ASSERT_TRUE(back.ok()) << back.error().message();
    // Compares the whole structure, so a value that turns up in a release that does not store it
    // fails just as a lost one does.
    EXPECT_EQ(back.value(), expected_back(version, in));
    // The larger AC1024/AC1027 frame with its zero word reads the same.
    if (version == DwgVersion::AC1027) {
      auto wide = round_trip(version, in, 4);
      ASSERT_TRUE(wide.ok());
      EXPECT_EQ(wide.value(), back.value());
    }
  }
}

// Before R2007 the header's texts are stored in the drawing's code page: the
// euro sign is byte 0x80 in windows-1252 but 0x88 in windows-1251, so a text
// written in the wrong one reads back as another letter.
TEST(HeaderVariablesWriter, TextsUseTheDrawingCodePageBeforeR2007) {
  const CodePage cyrillic = CodePage::of(TextEncoding::Windows1251);
  HeaderVariables in;
  // The second letter, U+0416, exists in windows-1251 but not in windows-1252, so a fallback to
  // the western code page could not store it at all.
  in.dimpost = "\u20AC <> \u0416";
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(static_cast<int>(version));
    const Bytes section = write_dwg_header_section(version, in, 0, cyrillic);
    auto back = check_header_section(section, version, 0, cyrillic);
    ASSERT_TRUE(back.ok()) << back.error().message();
    EXPECT_EQ(back.value().dimpost, in.dimpost);
  }
}

// Every 16-bit setting with a value past one byte, each its own: a BS row
// written as BL or as RC, or a row written from its neighbour, shows. The
// dimension settings that R13/R14 keep in one byte are compared from AC1015.
TEST(HeaderVariablesWriter, ShortSettingsPastOneByteReadBack) {
  using Member = std::int16_t HeaderVariables::*;
  // Compared in all releases, which does not mean that all releases store them: COORDS is read
  // back before AC1015 only, INSUNITS from then on. That is why the loop below checks these
  // against expected_back and not against the input.
  const Member every_release[] = {
      &HeaderVariables::proxygraphics, &HeaderVariables::dragmode,      &HeaderVariables::treedepth,
      &HeaderVariables::lunits,        &HeaderVariables::luprec,        &HeaderVariables::aunits,
      &HeaderVariables::auprec,        &HeaderVariables::attmode,       &HeaderVariables::coords,
      &HeaderVariables::pdmode,        &HeaderVariables::pickstyle,     &HeaderVariables::useri1,
      &HeaderVariables::useri2,        &HeaderVariables::useri3,        &HeaderVariables::useri4,
      &HeaderVariables::useri5,        &HeaderVariables::splinesegs,    &HeaderVariables::surfu,
      &HeaderVariables::surfv,         &HeaderVariables::surftype,      &HeaderVariables::surftab1,
      &HeaderVariables::surftab2,      &HeaderVariables::splinetype,    &HeaderVariables::shadedge,
      &HeaderVariables::shadedif,      &HeaderVariables::maxactvp,      &HeaderVariables::isolines,
      &HeaderVariables::cmljust,       &HeaderVariables::textqlty,      &HeaderVariables::pucsorthoview,
      &HeaderVariables::ucsorthoview,  &HeaderVariables::dimadec,       &HeaderVariables::dimdec,
      &HeaderVariables::dimtdec,       &HeaderVariables::dimaltu,       &HeaderVariables::dimalttd,
      &HeaderVariables::dimtfill,      &HeaderVariables::dimazin,       &HeaderVariables::dimaunit,
      &HeaderVariables::dimfrac,       &HeaderVariables::dimlunit,
      &HeaderVariables::dimtmove,      &HeaderVariables::dimlwd,        &HeaderVariables::dimlwe,
      &HeaderVariables::insunits,      &HeaderVariables::cepsntype,     &HeaderVariables::obscolor,
      &HeaderVariables::intersectioncolor, &HeaderVariables::loftparam};
  const Member byte_in_r13[] = {&HeaderVariables::dimtad,  &HeaderVariables::dimzin,  &HeaderVariables::dimaltd,
                                &HeaderVariables::dimtolj, &HeaderVariables::dimjust, &HeaderVariables::dimatfit,
                                &HeaderVariables::dimtzin, &HeaderVariables::dimaltz, &HeaderVariables::dimalttz};
  HeaderVariables in = distinctive_header();
  // Each assignment adds 7 first, so the values start at 307 and end at 706, all different and all
  // above 255. Kept in one byte, 307 would come back as 51. CEPSNTYPE also gets such a value and
  // is no longer 3, so this test covers headers without a plot-style handle.
  std::int16_t value = 300;
  for (Member member : every_release) in.*member = value += 7;
  for (Member member : byte_in_r13) in.*member = value += 7;
  for (const DwgVersion version : kReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    auto back = round_trip(version, in);
    ASSERT_TRUE(back.ok()) << back.error().message();
    const HeaderVariables expected = expected_back(version, in);
    // The value printed on failure is unique to its member, so it tells which setting went wrong.
    for (Member member : every_release) EXPECT_EQ(back.value().*member, expected.*member) << in.*member;
    // R13 and R14 have one byte for the settings of the second list, so values from 650 up cannot
    // come back there.
    if (!version_at_least(version, DwgVersion::AC1015)) continue;
    for (Member member : byte_in_r13) EXPECT_EQ(back.value().*member, in.*member) << in.*member;
  }
}

// UNITMODE, which only the view settings of a header keep, goes out as the BS
// at the first bit where the two sections differ.
TEST(HeaderVariablesWriter, UnitModeComesFromTheViewSettings) {
  // UNITMODE has no field that a round trip could compare, so the test finds its place in the
  // stream by writing the same header twice, with and without the setting, and looking for the
  // first difference.
  for (const DwgVersion version : kReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    HeaderVariables plain;
    HeaderVariables set = plain;
    // The view settings are optional and a new header has none. Without them the writer puts out
    // 0.
    set.view_settings.emplace();
    set.view_settings->unitmode = 1;
    // Gives the bare data without the frame, so no marker, size or CRC lies between the start of
    // the bytes and the values.
    auto section_of = [&](const HeaderVariables& hv) {
      HeaderStreamWriter writer(version, CodePage::windows_1252());
      write_header_variables(writer, version, hv);
      return std::move(writer).into_bytes();
    };
    const Bytes without = section_of(plain);
    const Bytes with = section_of(set);
    // From AC1021 on the section starts with its bit size, which differs too.
    std::size_t bit = version_at_least(version, DwgVersion::AC1021) ? 32 : 0;
    // Bits count from the high end of each byte. A BS of 0 is the code 10 and a BS of 1 is the
    // code 01 followed by a byte, so the two differ in their very first bit. The first difference
    // is therefore the start of the value and a reader can be placed right on it.
    while (bit < without.size() * 8 &&
           ((without[bit / 8] ^ with[bit / 8]) & (0x80 >> (bit % 8))) == 0) {
      ++bit;
    }
    // Stops here if the two sections are equal, which would mean that UNITMODE was not written.
    // Seeking to the end and reading on would only hide that.
    ASSERT_LT(bit, without.size() * 8);
    BitReader before(make_dwg_bytes(without), version);
    BitReader after(make_dwg_bytes(with), version);
    before.seek_bits(static_cast<std::int64_t>(bit));
    after.seek_bits(static_cast<std::int64_t>(bit));
    EXPECT_EQ(before.read_bit_short(), 0);
    EXPECT_EQ(after.read_bit_short(), 1);
  }
}

// SOLIDHIST is true for any non-zero byte; LIGHTGLYPHDISPLAY keeps the byte as
// read. The writer only writes 0 or 1, so the byte is patched to 2 where the
// two sections first differ.
TEST(HeaderVariablesWriter, R2007BytesReadAsStored) {
  // The set function has to change the value away from its default, or the two sections would not
  // differ: SOLIDHIST is off by default and LIGHTGLYPHDISPLAY on, so one is switched on and the
  // other off. The lambdas capture nothing, so they convert to plain function pointers.
  struct Case {
    const char* name;
    void (*set)(HeaderVariables&);
    bool (*check)(const HeaderVariables&);
  };
  const Case cases[] = {
      {"SOLIDHIST", [](HeaderVariables& h) { h.solidhist = true; },
       [](const HeaderVariables& h) { return h.solidhist; }},
      {"LIGHTGLYPHDISPLAY", [](HeaderVariables& h) { h.lightglyphdisplay = 0; },
       [](const HeaderVariables& h) { return h.lightglyphdisplay == 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeaderVariables plain;
    HeaderVariables changed = plain;
    c.set(changed);
    auto section_of = [](const HeaderVariables& hv) {
      HeaderStreamWriter writer(DwgVersion::AC1021, CodePage::windows_1252());
      write_header_variables(writer, DwgVersion::AC1021, hv);
      return std::move(writer).into_bytes();
    };
    Bytes bytes = section_of(plain);
    const Bytes other = section_of(changed);
    // Both settings are raw bytes of fixed length, so changing one moves nothing that follows it.
    ASSERT_EQ(bytes.size(), other.size());
    // Skips the 32 bits of the section's size, which come first from AC1021 on.
    std::size_t bit = 32;
    while (bit < bytes.size() * 8 && ((bytes[bit / 8] ^ other[bit / 8]) & (0x80 >> (bit % 8))) == 0) ++bit;
    ASSERT_LT(bit, bytes.size() * 8);
    // The values differ in the byte's lowest bit, its last one in the stream.
    const std::size_t start = bit - 7;
    // The byte need not start on a byte boundary of the stream, so it is replaced bit by bit and
    // may spread over two bytes. All eight bits are written, the zeros too, so nothing of the old
    // value remains.
    for (std::size_t i = 0; i < 8; ++i) {
      const std::size_t at = start + i;
      const bool one = i == 6;  // the byte 0000 0010
      const auto mask = static_cast<std::uint8_t>(0x80 >> (at % 8));
      bytes[at / 8] = static_cast<std::uint8_t>(one ? (bytes[at / 8] | mask) : (bytes[at / 8] & ~mask));
    }
    // Opens the bare data and not a framed section, so the patched bytes need no new CRC.
    auto streams = open_header_section_reader(std::move(bytes), DwgVersion::AC1021, CodePage::windows_1252());
    ASSERT_TRUE(streams.ok());
    HeaderVariables read;
    read_header_variables(streams.value(), DwgVersion::AC1021, read);
    EXPECT_TRUE(c.check(read));
  }
}

// A universal date that is set wins over the plain one, and 0 or NaN counts as not set. So
// 2451544.5 is written when TDUCREATE is 0, as day 2451544 and 43,200,000 milliseconds, while
// TDUUPDATE's 20.75 replaces TDUPDATE's 10.25.
TEST(HeaderVariablesWriter, DatesAreDayAndMillisecondPairs) {
  HeaderVariables hv;
  hv.tdcreate = 2451544.5;
  hv.tducreate = 0.0;
  hv.tdupdate = 10.25;
  hv.tduupdate = 20.75;  // written instead of TDUPDATE
  auto back = round_trip(DwgVersion::AC1015, hv);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value().tdcreate, 2451544.5);
  EXPECT_EQ(back.value().tdupdate, 20.75);
  hv.tducreate = 3.0;
  EXPECT_EQ(round_trip(DwgVersion::AC1015, hv).value().tdcreate, 3.0);
  // NaN must be caught before it is turned into whole numbers, since converting it to an integer
  // is undefined in C++. The plain date, here 0, is written in its place.
  hv.tducreate = std::nan("");
  hv.tdcreate = 0.0;
  EXPECT_EQ(round_trip(DwgVersion::AC1015, hv).value().tdcreate, 0.0);
}

// Days and milliseconds past the signed 32-bit range saturate at its ends.
TEST(HeaderVariablesWriter, DatesPastTheDayRangeSaturate) {
  constexpr double kMax = 2147483647.0, kMin = -2147483648.0;
  HeaderVariables hv;
  hv.tdcreate = 3e9;
  hv.tdupdate = -3e9;
  auto back = round_trip(DwgVersion::AC1015, hv);
  ASSERT_TRUE(back.ok());
  // Both halves end at the limit, the milliseconds too, although 3e9 has no fraction. The reader
  // adds them up, so the date comes back as the largest day count plus 2147483647 / 86400000,
  // which is about 24.86 days.
  EXPECT_DOUBLE_EQ(back.value().tdcreate, kMax + kMax / 86400000.0);
  EXPECT_DOUBLE_EQ(back.value().tdupdate, kMin + kMin / 86400000.0);
}

// Byte settings of R2007 and later kept within 0 .. 2.
TEST(HeaderVariablesWriter, ByteSettingsClampedToTheirRange) {
  const struct {
    std::int16_t stored;
    std::int16_t written;
  } cases[] = {{5, 2}, {-1, 0}, {1, 1}};
  // Covers both sides of the range and a value inside it: 5 is cut to 2, -1 is raised to 0 and 1
  // passes unchanged. SHOWHIST and DWFFRAME get the same value, as they share the range.
  for (const auto& c : cases) {
    HeaderVariables hv;
    hv.showhist = c.stored;
    hv.dwfframe = c.stored;
    auto back = round_trip(DwgVersion::AC1021, hv);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value().showhist, c.written) << c.stored;
    EXPECT_EQ(back.value().dwfframe, c.written) << c.stored;
  }
}

// Two kinds of correction. DIMJOGANG and the 3D DWF precision are held between a lower and an
// upper limit, so 9.0 becomes 6.0. The solid width and height are replaced by 0.25 and 4.0 when
// they are not positive, while 1.5 and 2.5 pass unchanged.
TEST(HeaderVariablesWriter, ClampedValuesOfR2007AndLater) {
  struct Case {
    double jog;
    double dwf;
    double width;
    double height;
    // What the reader must give back for the four inputs above, in the same order. The comparison
    // is exact, so the limits in the writer have to be these very doubles.
    double jog_back;
    double dwf_back;
    double width_back;
    double height_back;
  };
  // The last row matters because a comparison with NaN is false: a plain test for "too small" lets
  // it through. It has to end up with the same values as the row of zeros.
  const Case cases[] = {
      {0.0, 0.0, 0.0, -1.0, 0.0872665, 1.0, 0.25, 4.0},
      {3.0, 9.0, 1.5, 2.5, std::numbers::pi / 2.0, 6.0, 1.5, 2.5},
      {std::nan(""), std::nan(""), std::nan(""), std::nan(""), 0.0872665, 1.0, 0.25, 4.0},
  };
  for (const Case& c : cases) {
    HeaderVariables hv;
    hv.dimjogang = c.jog;
    hv.dwfprec_3d = c.dwf;
    hv.psolwidth = c.width;
    hv.psolheight = c.height;
    auto back = round_trip(DwgVersion::AC1021, hv);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value().dimjogang, c.jog_back);
    EXPECT_EQ(back.value().dwfprec_3d, c.dwf_back);
    EXPECT_EQ(back.value().psolwidth, c.width_back);
    EXPECT_EQ(back.value().psolheight, c.height_back);
  }
}

TEST(HeaderVariablesWriter, LineWeightFlagsAndColoursByRelease) {
  struct Case {
    std::int16_t celweight;
    std::int16_t back;
  };
  // 17 is no standard weight: index 31, read back as Default.
  for (const Case c : {Case{-1, -1}, Case{-2, -2}, Case{-3, -3}, Case{25, 25}, Case{17, -3}, Case{211, 211}}) {
    HeaderVariables hv;
    hv.celweight = c.celweight;
    EXPECT_EQ(round_trip(DwgVersion::AC1015, hv).value().celweight, c.back) << c.celweight;
  }
  // AC1015 has room for a colour index only, so this near-red comes back as index 1. From AC1018
  // on the red, green and blue values are kept as they are.
  HeaderVariables hv;
  hv.cecolor = CadColor::rgb(255, 0, 1);
  EXPECT_EQ(round_trip(DwgVersion::AC1015, hv).value().cecolor, CadColor::index(1));
  EXPECT_EQ(round_trip(DwgVersion::AC1018, hv).value().cecolor, CadColor::rgb(255, 0, 1));
}

// Each switch packed into the line-weight flags word comes back alone in both
// states, so no switch can land on a neighbour's bit or an unread one.
TEST(HeaderVariablesWriter, PackedFlagSwitchesReadBackAlone) {
  constexpr bool HeaderVariables::*kSwitches[] = {&HeaderVariables::lwdisplay, &HeaderVariables::xedit,
                                                  &HeaderVariables::extnames, &HeaderVariables::pstylemode,
                                                  &HeaderVariables::olestartup};
  // Five switches in two states make ten headers. In each, one switch is the opposite of the other
  // four, so a shared or swapped bit changes a second value and is caught. Testing both states
  // also covers a bit that is stored inverted.
  for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
    for (const bool on : {false, true}) {
      SCOPED_TRACE(testing::Message() << "switch " << i << " on " << on);
      HeaderVariables hv;
      // All switches are set first and the one under test afterwards. The other way round, this
      // loop would overwrite it.
      for (const auto member : kSwitches) hv.*member = !on;
      hv.*kSwitches[i] = on;
      auto back = round_trip(DwgVersion::AC1015, hv);
      ASSERT_TRUE(back.ok()) << back.error().message();
      for (std::size_t j = 0; j < std::size(kSwitches); ++j) {
        EXPECT_EQ(back.value().*kSwitches[j], i == j ? on : !on) << "read switch " << j;
      }
    }
  }
}

// ENDCAPS and JOINSTYLE share the flags word at bits 5-6 and 7-8: each comes
// back from its own two bits, whatever the other holds.
TEST(HeaderVariablesWriter, EndCapsAndJoinStyleComeBackFromTheirOwnBits) {
  // The pairs 1, 2 and 2, 1 show a swap of the two fields. The pairs 3, 0 and 0, 3 put a full
  // field beside an empty one, so a bit that spills over shows. As an example, 1 and 2 add 1 << 5
  // and 2 << 7 to the word, which is 288.
  const std::pair<std::int16_t, std::int16_t> cases[] = {{1, 2}, {3, 0}, {0, 3}, {2, 1}};
  for (const auto& [endcaps, joinstyle] : cases) {
    SCOPED_TRACE(testing::Message() << endcaps << " " << joinstyle);
    HeaderVariables hv;
    hv.endcaps = endcaps;
    hv.joinstyle = joinstyle;
    auto back = round_trip(DwgVersion::AC1018, hv);
    ASSERT_TRUE(back.ok()) << back.error().message();
    EXPECT_EQ(back.value().endcaps, endcaps);
    EXPECT_EQ(back.value().joinstyle, joinstyle);
  }
}

// Pins the start of the stream bit by bit, which a round trip cannot do: a reader and a writer
// that share a mistake would still agree with each other.
TEST(HeaderVariablesWriter, FixedPrologueBytes) {
  // BD code 0 and the raw double 412148564080.0, then three BD 1.0 (code 1),
  // then T "m": BS code 1, the byte 1 and 'm'.
  HeaderStreamWriter writer(DwgVersion::AC1015, CodePage::windows_1252());
  write_header_variables(writer, DwgVersion::AC1015, HeaderVariables{});
  const Bytes data = std::move(writer).into_bytes();
  // 00 | 00 00 1C 00 7E FD 57 42 | 01 01 01 | 01 00000001 01101101
  const Bytes expected = {0x00, 0x00, 0x07, 0x00, 0x1F, 0xBF, 0x55, 0xD0, 0x95, 0x40, 0x5B};
  ASSERT_GE(data.size(), expected.size());
  // The prologue up to the letter takes 2 + 64 + 6 + 2 + 8 + 8 = 90 bits, so the eleven whole
  // bytes compared here hold 88 of them. The last two bits of 'm' share the twelfth byte with the
  // next value. The two-bit code in front also shifts the raw double: its byte 1C appears as 07.
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 11), expected);
}

// Measures the end of the data by bit position, because to_bytes pads the last byte and would hide
// a difference of a few bits.
TEST(HeaderVariablesWriter, ReleaseTails) {
  // AC1012 stops after the standard line types; AC1014 and AC1015 add four BS
  // -1 (code 0 and 0xFFFF); AC1018 adds BL 0, BL 0 and B 0 after them.
  HeaderVariables hv;
  auto bits_of = [&](DwgVersion version) {
    HeaderStreamWriter writer(version, CodePage::windows_1252());
    write_header_variables(writer, version, hv);
    return writer.main().bit_position();
  };
  const std::uint64_t r14 = bits_of(DwgVersion::AC1014);
  const std::uint64_t r13 = bits_of(DwgVersion::AC1012);
  // A BS of -1 takes a two-bit code and 16 bits, so four of them make 72. The equality also says
  // that AC1012 and AC1014 headers have the same length in all that comes before.
  EXPECT_EQ(r14 - r13, 4u * 18u);
  HeaderStreamWriter tail(DwgVersion::AC1018, CodePage::windows_1252());
  write_header_variables(tail, DwgVersion::AC1018, hv);
  const auto end = static_cast<std::int64_t>(tail.main().bit_position());
  BitReader reader(make_dwg_bytes(tail.main().to_bytes()), DwgVersion::AC1018);
  // The AC1018 tail is 72 bits of trailing shorts, two bits for each of the two zero BL values and
  // one for the B, 77 in all. Another value added to the end of that release changes this number.
  reader.seek_bits(end - 77);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reader.read_bit_short(), -1);
  EXPECT_EQ(reader.read_bit_long(), 0);
  EXPECT_EQ(reader.read_bit_long(), 0);
  EXPECT_FALSE(reader.read_bit());
  // Ending exactly on the written end shows that no further value follows the ones just read.
  EXPECT_EQ(reader.bit_position(), end);
}

// The data cut within the trailing values: an R14 header reads the values
// that still fit and keeps no error; an R2000 header must hold all of them,
// and the bit reader's length check names the cut.
TEST(HeaderVariablesWriter, TrailingValuesCutShort) {
  struct Case {
    DwgVersion version;
    bool fails;
  };
  for (const Case c : {Case{DwgVersion::AC1014, false}, Case{DwgVersion::AC1015, true}}) {
    SCOPED_TRACE(static_cast<int>(c.version));
    HeaderStreamWriter writer(c.version, CodePage::windows_1252());
    write_header_variables(writer, c.version, HeaderVariables{});
    const std::uint64_t bits = writer.main().bit_position();
    Bytes data = writer.main().to_bytes();
    // Counts from the true bit length and not from the padded bytes. Taking off 18 bits removes
    // the fourth trailing value, and rounding down to whole bytes can take up to seven bits of the
    // third as well.
    data.resize(static_cast<std::size_t>((bits - 18) / 8));  // the last of the four trailing values is cut
    auto streams = open_header_section_reader(std::move(data), c.version, CodePage::windows_1252());
    ASSERT_TRUE(streams.ok());
    HeaderVariables read;
    read_header_variables(streams.value(), c.version, read);
    // Reading the variables gives no result to test here. The bit reader remembers the first error
    // it met, so that is where a cut must show, or for AC1014 must not.
    const std::optional<CadError> error = std::get<BitReader>(streams.value()).first_error();
    EXPECT_EQ(error.has_value(), c.fails);
    if (error) {
      EXPECT_TRUE(error->text().starts_with("Truncated DWG stream at bit ")) << error->text();
    }
  }
}

// The current plot-style handle is present only when CEPSNTYPE is 3; the
// reader must take it then and only then, or every later value shifts. The
// R2004 dictionaries come after the R2000 ones and the visual-style one only
// from R2007 on.
TEST(HeaderVariablesWriter, PlotStyleHandleAndReleaseDictionaries) {
  struct Case {
    DwgVersion version;
    std::int16_t cepsntype;
  };
  // Bit lengths of two AC1015 headers that differ in CEPSNTYPE alone, compared after the loop.
  std::uint64_t bits_with_handle = 0;
  std::uint64_t bits_without = 0;
  for (const Case c : {Case{DwgVersion::AC1015, 3}, Case{DwgVersion::AC1015, 1}, Case{DwgVersion::AC1018, 3}}) {
    SCOPED_TRACE(static_cast<int>(c.version) * 10 + c.cepsntype);
    HeaderVariables hv;
    hv.cepsntype = c.cepsntype;
    // The two GUID texts and the model space handle are checked after reading to show that nothing
    // shifted. A plot-style handle read when there is none, or missed when there is one, would
    // garble them.
    hv.fingerprintguid = "{FINGERPRINT}";
    hv.versionguid = "{VERSION}";
    hv.materials_dictionary_handle = 0x51;
    hv.colors_dictionary_handle = 0x52;
    hv.visualstyle_dictionary_handle = 0x53;
    hv.sortents = 17;
    hv.model_space_block_handle = 0x1F;
    HeaderStreamWriter writer(c.version, CodePage::windows_1252());
    write_header_variables(writer, c.version, hv);
    const std::uint64_t bits = writer.main().bit_position();
    // The conditional picks the variable that is assigned. The AC1018 header is left out, since
    // the values that release adds would change the length as well.
    if (c.version == DwgVersion::AC1015) (c.cepsntype == 3 ? bits_with_handle : bits_without) = bits;
    auto streams = open_header_section_reader(writer.main().to_bytes(), c.version, CodePage::windows_1252());
    ASSERT_TRUE(streams.ok());
    HeaderVariables read;
    read_header_variables(streams.value(), c.version, read);
    EXPECT_FALSE(std::get<BitReader>(streams.value()).first_error().has_value());
    EXPECT_EQ(read.cepsntype, c.cepsntype);
    EXPECT_EQ(read.fingerprintguid, "{FINGERPRINT}");
    EXPECT_EQ(read.versionguid, "{VERSION}");
    EXPECT_EQ(read.model_space_block_handle, 0x1Fu);
    const bool r2004 = c.version == DwgVersion::AC1018;
    // The same dictionary handles are set for both releases. The older one has no place for them,
    // so they come back as 0 and the reader must not look for them.
    EXPECT_EQ(read.materials_dictionary_handle, r2004 ? 0x51u : 0u);
    EXPECT_EQ(read.colors_dictionary_handle, r2004 ? 0x52u : 0u);
    EXPECT_EQ(read.visualstyle_dictionary_handle, 0u);
    // 127 is the default of SORTENTS and shows that the 17 was neither written nor read before
    // AC1018.
    EXPECT_EQ(read.sortents, r2004 ? 17 : 127);
  }
  // CEPSNTYPE itself takes the same room in both headers, as 3 and 1 are both one-byte values, so
  // the eight bits belong to the handle alone.
  EXPECT_EQ(bits_with_handle - bits_without, 8u);  // one null handle reference
}

TEST(HeaderVariablesWriter, NullHandlesAreOneByte) {
  // A header of null handles: HANDSEED 0x00 in the main stream, each
  // reference code << 4 alone.
  HeaderVariables hv;
  // The seed is written to the main stream, so it does not count among the bytes checked below.
  hv.handseed = 0;
  HeaderStreamWriter writer(DwgVersion::AC1021, CodePage::windows_1252());
  write_header_variables(writer, DwgVersion::AC1021, hv);
  const Bytes handles = writer.handles().to_bytes();
  ASSERT_FALSE(handles.empty());
  // The high half of the byte is the reference code, here 5 or 3, and the low half is the number
  // of handle bytes that follow. For a null handle that number is 0, so nothing comes after it and
  // every byte of the stream must be one of these two.
  for (const std::uint8_t b : handles) EXPECT_TRUE(b == 0x50 || b == 0x30) << int(b);
  // Every text went to the text stream as UTF-16: "m" and the menu "acad".
  const Bytes text = writer.text().to_bytes();
  // The five characters of the two texts alone take ten bytes in UTF-16, before any length is
  // counted.
  EXPECT_GT(text.size(), 10u);
}

// A weight must match exactly: 26, 212 and -4 each lie next to a known value, yet they get 31 and
// not the neighbour's index. As 31 is also the index of Default, a weight that is not in the list
// cannot be told from Default when it is read back.
TEST(LineWeightIndex, StandardWeightsAndTheRest) {
  struct Case {
    LineWeight weight;
    std::uint8_t index;
  };
  for (const Case c : {Case{LineWeight::of(0), 0}, Case{LineWeight::of(211), 23}, Case{LineWeight::of(212), 31},
                       Case{LineWeight::of(25), 7}, Case{LineWeight::of(26), 31}, Case{LineWeight::of(-4), 31},
                       Case{LineWeight::by_layer(), 29}, Case{LineWeight::by_block(), 30},
                       Case{LineWeight::by_default(), 31}}) {
    EXPECT_EQ(line_weight_dwg_index(c.weight), c.index) << c.weight.value;
  }
}

// The first check pins the checksum function on a known input, so that the later ones, which
// compute their expected CRC with it, rest on something fixed.
TEST(HeaderSectionFrame, CrcAndTrailers) {
  const Bytes abc = {'a', 'b', 'c'};
  EXPECT_EQ(dwg_crc16(abc, 0xC0C1), 0x6B39);
  // Empty AC1015 data: 38 bytes, the CRC that of the four zero size bytes.
  const Bytes empty = frame_header_section(DwgVersion::AC1015, 0, {});
  // The start marker takes 16 bytes, the size 4, the CRC 2 and the end marker 16, which makes 38
  // with no data.
  ASSERT_EQ(empty.size(), 38u);
  const std::uint16_t crc = dwg_crc16(Bytes{0, 0, 0, 0}, 0xC0C1);
  // The low byte comes first here, whereas the chunks of the handle map store the high byte of
  // their CRC first.
  EXPECT_EQ(empty[20], crc & 0xFF);
  EXPECT_EQ(empty[21], crc >> 8);
  const Bytes start{0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9, 0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
  const Bytes end{0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56, 0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
  EXPECT_EQ(Bytes(empty.begin(), empty.begin() + 16), start);
  EXPECT_EQ(Bytes(empty.end() - 16, empty.end()), end);
  // AC1027 above maintenance 3 and AC1032 carry the zero word under the CRC.
  const Bytes wide = frame_header_section(DwgVersion::AC1032, 0, abc);
  // The size word says 3 and counts the data alone, not the zero word behind it. The CRC covers
  // the size, the zero word and the data, but neither of the markers.
  const std::uint16_t wide_crc = dwg_crc16(Bytes{3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c'}, 0xC0C1);
  // The CRC starts at byte 27: 16 for the marker, 4 for the size, 4 for the zero word and 3 for
  // the data.
  EXPECT_EQ(wide[27] | (wide[28] << 8), wide_crc);
  // AC1021 has no zero word even at maintenance 9, but it does have eight bytes after the end
  // marker, which gives 49.
  EXPECT_EQ(frame_header_section(DwgVersion::AC1021, 9, abc).size(), 16u + 4 + 3 + 2 + 16 + 8);
}

// The zero word under the CRC: AC1032 always, AC1024 and AC1027 from
// maintenance version 4, no other release.
TEST(HeaderSectionFrame, ZeroWordByReleaseAndMaintenance) {
  struct Case {
    DwgVersion version;
    std::uint8_t maintenance;
    bool zero_word;
  };
  // For AC1024 and AC1027 the maintenance versions 3 and 4 stand on either side of the limit.
  // AC1032 is tried at 0, where a test of the maintenance version alone would fail, and the older
  // releases at 9, where it would wrongly add the word.
  const Case cases[] = {
      {DwgVersion::AC1024, 3, false}, {DwgVersion::AC1024, 4, true},  {DwgVersion::AC1027, 3, false},
      {DwgVersion::AC1027, 4, true},  {DwgVersion::AC1032, 0, true},  {DwgVersion::AC1021, 9, false},
      {DwgVersion::AC1018, 9, false}, {DwgVersion::AC1015, 9, false},
  };
  const Bytes abc = {'a', 'b', 'c'};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.version)) + " maintenance " + std::to_string(c.maintenance));
    const Bytes framed = frame_header_section(c.version, c.maintenance, abc);
    // From AC1018 on eight more bytes follow the end marker, whether or not the zero word is
    // there.
    const std::size_t trailer = version_at_least(c.version, DwgVersion::AC1018) ? 8 : 0;
    // With three bytes of data the section takes 41 bytes for AC1015, 49 with the trailer and 53
    // with both the trailer and the zero word.
    EXPECT_EQ(framed.size(), 16u + 4 + (c.zero_word ? 4 : 0) + 3 + 2 + 16 + trailer);
  }
}

}  // namespace
}  // namespace kestrand
