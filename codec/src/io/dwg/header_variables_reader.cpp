// The header variables of the AcDb:Header body, in the release's fixed order:
// prologue, mode flags, integer and real settings, dates, current entities,
// paper and model space geometry, dimension variables, table-control and
// dictionary handles, the later releases' settings and the trailing values.
// Values the document does not keep are read and dropped.
#include <variant>

#include "io/dwg/header_reader.h"
#include "io/dwg/record_decoder.h"

namespace kestrand {

namespace {

// Where each kind of value comes from: numbers from the main stream, texts and
// handles from their own streams from R2007 on.
struct HeaderSource {
  // Bound by reference to the caller's stream, so each read here moves the position and error
  // state that check_header_section looks at afterwards. When merged is set, this is that reader's
  // own main stream and the two advance together.
  BitReader& main;
  MergedReader* merged = nullptr;

  bool b() { return main.read_bit(); }
  std::int16_t bs() { return main.read_bit_short(); }
  std::int32_t bl() { return main.read_bit_long(); }
  double bd() { return main.read_bit_double(); }
  std::uint8_t rc() { return main.read_raw_char(); }
  Vector3 p3() {
    const auto p = main.read_3bd();
    return {p[0], p[1], p[2]};
  }
  HeaderPoint2 p2() {
    const auto p = main.read_2rd();
    return {p[0], p[1]};
  }
  std::string t() { return merged ? merged->read_text() : main.read_variable_text(); }
  // Like t(), this picks its source by whether merged is set, so the long sequence below needs no
  // branches for where texts and handles lie.
  std::uint64_t h() { return merged ? merged->read_handle_reference() : MergedReader::read_handle_in(main, 0); }
  CadColor cmc() { return merged ? merged->read_color_without_names() : main.read_cmc_color(); }
  // A date is two longs, whole days and then milliseconds of the day, joined into one day number:
  // 2451545 and 43200000 give 2451545.5. The two reads are separate statements because the order
  // of evaluation inside one expression would not be fixed.
  double date() {
    const std::int32_t days = bl();
    const std::int32_t ms = bl();
    return days + ms / 86400000.0;
  }
  void skip_bd(int n) {
    for (int i = 0; i < n; ++i) bd();
  }
};

// Two code bits and, for codes 1 and 0, 8 or 16 more bits.
bool trailing_bs_fits(const BitReader& main) {
  const std::int64_t end = static_cast<std::int64_t>(main.byte_length() * 8);
  const std::int64_t at = main.bit_position();
  // The code itself takes two bits, so with fewer left there is nothing to look at.
  if (end - at < 2) return false;
  // The code is read from a copy, which leaves the position of main where the real read must
  // start.
  BitReader probe = main;
  const std::uint8_t code = probe.read_2bits();
  // Codes 2 and 3 carry no further bits, so the code alone is enough for them. With 9 bits left
  // and code 1 the answer is false, since 8 are needed and only 7 follow the code.
  const std::int64_t need = code == 0 ? 16 : (code == 1 ? 8 : 0);
  return end - at - 2 >= need;
}

}  // namespace

// The order of the statements is the file layout: values have no tags, so one read added, dropped
// or moved shifts everything after it in that stream. Nothing here checks for errors; the caller
// takes the first stream error once this returns. Fields that a release does not store keep the
// value hv came in with.
void read_header_variables(HeaderStreams& streams, DwgVersion version, HeaderVariables& hv) {
  MergedReader* merged = std::get_if<MergedReader>(&streams);
  HeaderSource s{merged ? merged->main() : std::get<BitReader>(streams), merged};
  const auto at_least = [&](DwgVersion floor) { return version_at_least(version, floor); };
  // Exact opposite of r2000, so where a field is read under both conditions, only one of the two
  // reads runs for a given file.
  const bool r13_14 = !at_least(DwgVersion::AC1015);
  const bool r2000 = at_least(DwgVersion::AC1015);
  const bool r2004 = at_least(DwgVersion::AC1018);
  const bool r2007 = at_least(DwgVersion::AC1021);
  const bool r2010 = at_least(DwgVersion::AC1024);
  const bool r2013 = at_least(DwgVersion::AC1027);

  // Prologue.
  if (r2013) hv.requiredversions = static_cast<std::int64_t>(s.main.read_bit_long_long());
  // Dropped values are still read, since their bit lengths vary and reading is how the position of
  // the next value is found.
  s.skip_bd(4);
  for (int i = 0; i < 4; ++i) s.t();
  s.bl();
  s.bl();
  if (r13_14) s.bs();
  if (!r2004) hv.viewport_header_handle = s.h();

  // Mode flags.
  hv.dimaso = s.b();
  hv.dimsho = s.b();
  if (r13_14) s.b();
  hv.plinegen = s.b();
  hv.orthomode = s.b();
  hv.regenmode = s.b();
  hv.fillmode = s.b();
  hv.qtextmode = s.b();
  hv.psltscale = s.b();
  hv.limcheck = s.b();
  if (r13_14) hv.blipmode = s.b();
  if (r2004) s.b();
  hv.usrtimer = s.b();
  hv.skpoly = s.b() ? 1 : 0;
  hv.angdir = s.b() ? 1 : 0;
  hv.splframe = s.b();
  if (r13_14) {
    hv.attreq = s.b();
    hv.attdia = s.b();
  }
  hv.mirrtext = s.b();
  hv.worldview = s.b();
  if (r13_14) s.b();
  hv.tilemode = s.b();
  hv.plimcheck = s.b();
  hv.visretain = s.b();
  if (r13_14) hv.delobj = s.b();
  hv.dispsilh = s.b();
  s.b();

  // Integer settings.
  hv.proxygraphics = s.bs();
  if (r13_14) hv.dragmode = s.bs();
  hv.treedepth = s.bs();
  hv.lunits = s.bs();
  hv.luprec = s.bs();
  hv.aunits = s.bs();
  hv.auprec = s.bs();
  if (r13_14) hv.osmode = s.bs();
  hv.attmode = s.bs();
  if (r13_14) hv.coords = s.bs();
  hv.pdmode = s.bs();
  if (r13_14) hv.pickstyle = s.bs();
  if (r2004) {
    s.bl();
    s.bl();
    s.bl();
  }
  hv.useri1 = s.bs();
  hv.useri2 = s.bs();
  hv.useri3 = s.bs();
  hv.useri4 = s.bs();
  hv.useri5 = s.bs();
  hv.splinesegs = s.bs();
  hv.surfu = s.bs();
  hv.surfv = s.bs();
  hv.surftype = s.bs();
  hv.surftab1 = s.bs();
  hv.surftab2 = s.bs();
  hv.splinetype = s.bs();
  hv.shadedge = s.bs();
  hv.shadedif = s.bs();
  s.bs();  // UNITMODE keeps its default
  hv.maxactvp = s.bs();
  hv.isolines = s.bs();
  hv.cmljust = s.bs();
  hv.textqlty = s.bs();

  // Real settings.
  hv.ltscale = s.bd();
  hv.textsize = s.bd();
  hv.tracewid = s.bd();
  hv.sketchinc = s.bd();
  hv.filletrad = s.bd();
  hv.thickness = s.bd();
  hv.angbase = s.bd();
  hv.pdsize = s.bd();
  hv.plinewid = s.bd();
  hv.userr1 = s.bd();
  hv.userr2 = s.bd();
  hv.userr3 = s.bd();
  hv.userr4 = s.bd();
  hv.userr5 = s.bd();
  hv.chamfera = s.bd();
  hv.chamferb = s.bd();
  hv.chamferc = s.bd();
  hv.chamferd = s.bd();
  hv.facetres = s.bd();
  hv.cmlscale = s.bd();
  hv.celtscale = s.bd();

  // Menu, dates, current colour and entities.
  hv.menu = s.t();
  hv.tdcreate = s.date();
  // One creation date is read and serves both fields; the same goes for the update date below.
  hv.tducreate = hv.tdcreate;
  hv.tdupdate = s.date();
  hv.tduupdate = hv.tdupdate;
  if (r2004) {
    s.bl();
    s.bl();
    s.bl();
  }
  hv.tdindwg = s.date();
  hv.tdusrtimer = s.date();
  hv.cecolor = s.cmc();
  // Taken from the main stream even when a merged reader is present, unlike the handles around it.
  // Going through s.h() there would use up one entry of the handle stream and shift each handle
  // that follows.
  hv.handseed = MergedReader::read_handle_in(s.main, 0);
  hv.clayer_handle = s.h();
  hv.textstyle_handle = s.h();
  hv.celtype_handle = s.h();
  if (r2007) hv.cmaterial_handle = s.h();
  hv.dimstyle_handle = s.h();
  hv.cmlstyle_handle = s.h();
  if (r2000) hv.psvpscale = s.bd();

  // Paper space.
  hv.pinsbase = s.p3();
  hv.pextmin = s.p3();
  hv.pextmax = s.p3();
  hv.plimmin = s.p2();
  hv.plimmax = s.p2();
  hv.pelevation = s.bd();
  hv.pucsorg = s.p3();
  hv.pucsxdir = s.p3();
  hv.pucsydir = s.p3();
  // Kept rather than dropped, like the model-space UCS handles and the arrow
  // blocks below: without them the builder could not give back these names.
  hv.pucsname_handle = s.h();
  if (r2000) {
    hv.pucs_ortho_ref_handle = s.h();
    hv.pucsorthoview = s.bs();
    s.h();  // PUCSBASE
    // Six points are read and dropped here and again in the model space part. They must stay in
    // step with the r2000 condition, or the geometry after them is misread.
    for (int i = 0; i < 6; ++i) s.p3();
  }
  // Model space.
  hv.insbase = s.p3();
  hv.extmin = s.p3();
  hv.extmax = s.p3();
  hv.limmin = s.p2();
  hv.limmax = s.p2();
  hv.elevation = s.bd();
  hv.ucsorg = s.p3();
  hv.ucsxdir = s.p3();
  hv.ucsydir = s.p3();
  hv.ucsname_handle = s.h();
  if (r2000) {
    hv.ucs_ortho_ref_handle = s.h();
    hv.ucsorthoview = s.bs();
    hv.ucsbase_handle = s.h();
    for (int i = 0; i < 6; ++i) s.p3();
    // From R2000 on these two texts follow the model space block; the older layout has them after
    // dimgap, together with the arrow block names.
    hv.dimpost = s.t();
    hv.dimapost = s.t();
  }

  // Dimension variables.
  if (r13_14) {
    // The older layout groups its flags and small numbers ahead of the real values. Several
    // numbers are single raw bytes here, such as dimaltd and dimzin, while the R2000 layout
    // further down reads the same fields as bit shorts, so the two branches cannot be merged.
    hv.dimtol = s.b();
    hv.dimlim = s.b();
    hv.dimtih = s.b();
    hv.dimtoh = s.b();
    hv.dimse1 = s.b();
    hv.dimse2 = s.b();
    hv.dimalt = s.b();
    hv.dimtofl = s.b();
    hv.dimsah = s.b();
    hv.dimtix = s.b();
    hv.dimsoxd = s.b();
    hv.dimaltd = s.rc();
    hv.dimzin = s.rc();
    hv.dimsd1 = s.b();
    hv.dimsd2 = s.b();
    hv.dimtolj = s.rc();
    hv.dimjust = s.rc();
    hv.dimatfit = s.rc();
    hv.dimupt = s.b();
    hv.dimtzin = s.rc();
    hv.dimaltz = s.rc();
    hv.dimalttz = s.rc();
    hv.dimtad = s.rc();
    s.bs();
    hv.dimadec = s.bs();
    hv.dimdec = s.bs();
    hv.dimtdec = s.bs();
    hv.dimaltu = s.bs();
    hv.dimalttd = s.bs();
    hv.dimtxsty_handle = s.h();
  }
  hv.dimscale = s.bd();
  hv.dimasz = s.bd();
  hv.dimexo = s.bd();
  hv.dimdli = s.bd();
  hv.dimexe = s.bd();
  hv.dimrnd = s.bd();
  hv.dimdle = s.bd();
  hv.dimtp = s.bd();
  hv.dimtm = s.bd();
  if (r2007) {
    hv.dimfxl = s.bd();
    hv.dimjogang = s.bd();
    hv.dimtfill = s.bs();
    hv.dimtfillclr = s.cmc();
  }
  if (r2000) {
    hv.dimtol = s.b();
    hv.dimlim = s.b();
    hv.dimtih = s.b();
    hv.dimtoh = s.b();
    hv.dimse1 = s.b();
    hv.dimse2 = s.b();
    hv.dimtad = s.bs();
    hv.dimzin = s.bs();
    hv.dimazin = s.bs();
  }
  if (r2007) s.bs();
  hv.dimtxt = s.bd();
  hv.dimcen = s.bd();
  hv.dimtsz = s.bd();
  hv.dimaltf = s.bd();
  hv.dimlfac = s.bd();
  hv.dimtvp = s.bd();
  hv.dimtfac = s.bd();
  hv.dimgap = s.bd();
  if (r13_14) {
    hv.dimpost = s.t();
    hv.dimapost = s.t();
    // Arrow blocks are stored by name in this layout and by handle from R2000 on, so a given file
    // fills either these texts or the dimblk handles.
    hv.dimblk = s.t();
    hv.dimblk1 = s.t();
    hv.dimblk2 = s.t();
  }
  if (r2000) {
    hv.dimaltrnd = s.bd();
    hv.dimalt = s.b();
    hv.dimaltd = s.bs();
    hv.dimtofl = s.b();
    hv.dimsah = s.b();
    hv.dimtix = s.b();
    hv.dimsoxd = s.b();
  }
  hv.dimclrd = s.cmc();
  hv.dimclre = s.cmc();
  hv.dimclrt = s.cmc();
  if (r2000) {
    hv.dimadec = s.bs();
    hv.dimdec = s.bs();
    hv.dimtdec = s.bs();
    hv.dimaltu = s.bs();
    hv.dimalttd = s.bs();
    hv.dimaunit = s.bs();
    hv.dimfrac = s.bs();
    hv.dimlunit = s.bs();
    // Keeps the low byte alone, going through an unsigned type so that a negative short does not
    // spread its sign: 0xFF2C becomes 0x2C, which is 44, the comma.
    hv.dimdsep = static_cast<std::int16_t>(static_cast<std::uint16_t>(s.bs()) & 0xFF);
    hv.dimtmove = s.bs();
    hv.dimjust = s.bs();
    hv.dimsd1 = s.b();
    hv.dimsd2 = s.b();
    hv.dimtolj = s.bs();
    hv.dimtzin = s.bs();
    hv.dimaltz = s.bs();
    hv.dimalttz = s.bs();
    hv.dimupt = s.b();
    hv.dimatfit = s.bs();
  }
  if (r2007) s.b();
  // None of these five values is kept, but two are texts, so skipping them would also shift the
  // text stream.
  if (r2010) {
    s.b();
    s.bd();
    s.t();
    s.bd();
    s.t();
  }
  if (r2000) {
    hv.dimtxsty_handle = s.h();
    hv.dimldrblk_handle = s.h();
    hv.dimblk_handle = s.h();
    hv.dimblk1_handle = s.h();
    hv.dimblk2_handle = s.h();
  }
  if (r2007) {
    hv.dimltype_handle = s.h();
    hv.dimltex1_handle = s.h();
    hv.dimltex2_handle = s.h();
  }
  if (r2000) {
    hv.dimlwd = s.bs();
    hv.dimlwe = s.bs();
  }

  // Table controls and the first dictionaries.
  hv.block_control_handle = s.h();
  hv.layer_control_handle = s.h();
  hv.style_control_handle = s.h();
  hv.linetype_control_handle = s.h();
  hv.view_control_handle = s.h();
  hv.ucs_control_handle = s.h();
  hv.vport_control_handle = s.h();
  hv.appid_control_handle = s.h();
  hv.dimstyle_control_handle = s.h();
  if (!r2004) hv.vx_control_handle = s.h();
  hv.group_dictionary_handle = s.h();
  hv.mlinestyle_dictionary_handle = s.h();
  hv.named_objects_dictionary_handle = s.h();

  // R2000 and later settings.
  if (r2000) {
    s.bs();
    s.bs();
    hv.hyperlinkbase = s.t();
    hv.stylesheet = s.t();
    hv.layouts_dictionary_handle = s.h();
    hv.plotsettings_dictionary_handle = s.h();
    hv.plotstyles_dictionary_handle = s.h();
    if (r2004) {
      hv.materials_dictionary_handle = s.h();
      hv.colors_dictionary_handle = s.h();
    }
    if (r2007) hv.visualstyle_dictionary_handle = s.h();
    if (r2013) s.h();
    // One long packs several settings. With 0x2A5D the low five bits give line weight index 29,
    // bits 5 and 6 give endcaps 2, bits 7 and 8 give joinstyle 0, and extnames and pstylemode are
    // on.
    const auto flags = static_cast<std::uint32_t>(s.bl());
    hv.celweight = line_weight_from_index(static_cast<std::uint8_t>(flags & 0x1F)).to_dxf();
    hv.endcaps = static_cast<std::int16_t>((flags >> 5) & 0x3);
    hv.joinstyle = static_cast<std::int16_t>((flags >> 7) & 0x3);
    // This bit and the next are stored inverted, a set bit meaning off: 0x2A5D has 0x200 set and
    // 0x400 clear, so lwdisplay is false and xedit true.
    hv.lwdisplay = (flags & 0x200) == 0;
    hv.xedit = (flags & 0x400) == 0;
    hv.extnames = (flags & 0x800) != 0;
    hv.pstylemode = (flags & 0x2000) != 0;
    hv.olestartup = (flags & 0x4000) != 0;
    hv.insunits = s.bs();
    hv.cepsntype = s.bs();
    // The extra handle is present for type 3 alone. Reading it for another type would take the
    // paper space block handle in its place and shift the rest.
    if (hv.cepsntype == 3) s.h();
    hv.fingerprintguid = s.t();
    hv.versionguid = s.t();
  }

  // R2004 and later settings.
  if (r2004) {
    hv.sortents = s.rc();
    hv.indexctl = s.rc();
    hv.hidetext = s.rc();
    hv.xclipframe = s.rc();
    hv.dimassoc = s.rc();
    hv.halogap = s.rc();
    hv.obscolor = s.bs();
    hv.intersectioncolor = s.bs();
    hv.obsltype = s.rc();
    hv.intersectiondisplay = s.rc();
    hv.projectname = s.t();
  }

  // Space blocks and standard line types.
  hv.paper_space_block_handle = s.h();
  hv.model_space_block_handle = s.h();
  hv.bylayer_linetype_handle = s.h();
  hv.byblock_linetype_handle = s.h();
  hv.continuous_linetype_handle = s.h();
  // The AC1012 sequence ends with these handles, so the trailing shorts are not even tried.
  if (version == DwgVersion::AC1012) return;

  if (r2007) {
    hv.cameradisplay = s.b();
    s.bl();
    s.bl();
    s.bd();
    hv.stepspersec = s.bd();
    hv.stepsize = s.bd();
    hv.dwfprec_3d = s.bd();
    hv.lenslength = s.bd();
    hv.cameraheight = s.bd();
    hv.solidhist = s.rc() != 0;
    hv.showhist = s.rc();
    hv.psolwidth = s.bd();
    hv.psolheight = s.bd();
    hv.loftang1 = s.bd();
    hv.loftang2 = s.bd();
    hv.loftmag1 = s.bd();
    hv.loftmag2 = s.bd();
    hv.loftparam = s.bs();
    hv.loftnormals = s.rc();
    hv.latitude = s.bd();
    hv.longitude = s.bd();
    hv.northdirection = s.bd();
    hv.timezone = s.bl();
    hv.lightglyphdisplay = s.rc();
    hv.tilemodelightsynch = s.rc();
    hv.dwfframe = s.rc();
    hv.dgnframe = s.rc();
    hv.realworldscale = s.b();
    hv.interferecolor = s.cmc();
    // Three handles are dropped, yet they have to be taken from their stream in this place.
    s.h();
    s.h();
    s.h();
    s.rc();
    hv.shadowplanelocation = s.bd();
  }

  if (version == DwgVersion::AC1014) {
    // An AC1014 body may end before all four shorts, and a read across the end would become a
    // stream error that makes check_header_section refuse the whole header. Each short is
    // therefore read only if it fits, and the loop stops at the first that does not.
    for (int i = 0; i < 4 && !s.main.failed() && trailing_bs_fits(s.main); ++i) s.bs();
    return;
  }
  // Later releases read the four shorts without a check, so a body cut off here is reported as an
  // error.
  for (int i = 0; i < 4; ++i) s.bs();
  if (r2004) {
    s.bl();
    s.bl();
    s.b();
  }
}

}  // namespace kestrand
