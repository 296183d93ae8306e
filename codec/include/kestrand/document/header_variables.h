// HeaderVariables: the codec document's header variables. Members are named
// after the DXF header variables the writers emit them as (without "$"); the
// default values are those of a new drawing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/vector3.h"

namespace kestrand {

struct HeaderPoint2 {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const HeaderPoint2&, const HeaderPoint2&) = default;
};

// Values of an AC1009 file header that no DXF variable carries, kept so that
// reading such a file and writing it again gives them back. Each is named by
// the file offset of its value.
struct R12HeaderKeptValues {
  // 16-bit words at 304, 344, 793, 879, 881, 883, 885, 887, 1335 and 1337.
  std::array<std::int16_t, 10> words{};
  // Flags at 506, 739, 831, 931, 932, 985 and 987.
  std::array<bool, 7> flags{};
  // Reals at 889, 897, 905, 913, 921, 1115 and 1123.
  std::array<double, 7> reals{};
  // Points at 1511, 1535 and 1559.
  std::array<Vector3, 3> points{};
  double date_823 = 0.0;
  // Texts at 758, 1150 and 1183.
  std::array<std::string, 3> texts;
  std::uint64_t value_1262 = 0;
  friend bool operator==(const R12HeaderKeptValues&, const R12HeaderKeptValues&) = default;
};

// The view settings of the current viewport, as the HEADER section or an
// AC1009 file header gives them; absent until the first of them is read. The four texts, the real
// after `viewsize` and the four reals after `backz` belong to no header
// variable and keep their defaults.
struct HeaderViewSettings {
  std::array<std::string, 4> texts;
  Vector3 viewctr{0.0, 0.0, 0.0};
  double viewsize = 10.0;
  double view_aspect = 1.0;
  Vector3 viewdir{0.0, 0.0, 1.0};
  Vector3 target{0.0, 0.0, 0.0};
  HeaderPoint2 snapunit{0.5, 0.5};
  HeaderPoint2 snapbase;
  double snapang = 0.0;  // radians
  HeaderPoint2 gridunit{0.5, 0.5};
  HeaderPoint2 axisunit;
  double frontz = 0.0;
  double backz = 0.0;
  std::array<double, 4> view_factors{1.0, 1.0, 1.0, 1.0};
  int16_t snapmode = 0;
  int16_t snapstyle = 0;
  int16_t snapisopair = 0;
  int16_t gridmode = 0;
  int16_t axismode = 0;
  int16_t viewres = 100;
  int16_t fastzoom = 1;
  int16_t viewmode = 0;
  int16_t flatland = 0;
  int16_t ucsicon = 3;
  int16_t unitmode = 0;
  friend bool operator==(const HeaderViewSettings&, const HeaderViewSettings&) = default;
};

struct HeaderVariables {
  // Handle seed ("$HANDSEED"): one past the largest handle in use.
  uint64_t handseed = 1;

  // Texts.
  std::string dwgcodepage = "ANSI_1252";
  std::string textstyle = "Standard";
  std::string dimstyle = "Standard";
  std::string cmlstyle = "Standard";
  std::string ctablestyle = "Standard";
  std::string cmleaderstyle = "Standard";
  std::string clayer = "0";
  std::string celtype = "ByLayer";
  std::string dimpost;
  std::string dimapost;
  std::string hyperlinkbase;
  std::string fingerprintguid;
  std::string versionguid;
  std::string lastsavedby;
  std::string annotation_scale = "1:1";

  // Points.
  Vector3 insbase{0.0, 0.0, 0.0};
  Vector3 extmin{1e20, 1e20, 1e20};
  Vector3 extmax{-1e20, -1e20, -1e20};
  Vector3 pextmin{1e20, 1e20, 1e20};
  Vector3 pextmax{-1e20, -1e20, -1e20};
  HeaderPoint2 limmin;
  HeaderPoint2 limmax;
  Vector3 ucsorg{0.0, 0.0, 0.0};
  Vector3 ucsxdir{1.0, 0.0, 0.0};
  Vector3 ucsydir{0.0, 1.0, 0.0};

  // Reals.
  double ltscale = 1.0;
  double celtscale = 1.0;
  double textsize = 2.5;
  double tracewid = 0.05;
  double sketchinc = 0.1;
  double elevation = 0.0;
  double pelevation = 0.0;
  double thickness = 0.0;
  double filletrad = 0.0;
  double chamfera = 0.0;
  double chamferb = 0.0;
  double plinewid = 0.0;
  double pdsize = 0.0;
  double angbase = 0.0;
  double dimscale = 1.0;
  double dimasz = 0.18;
  double dimexo = 0.0625;
  double dimdli = 0.38;
  double dimexe = 0.18;
  double dimtxt = 0.18;
  double dimcen = 0.09;
  double dimgap = 0.09;
  double dimrnd = 0.0;
  double dimdle = 0.0;
  double dimtp = 0.0;
  double dimtm = 0.0;
  double dimtsz = 0.0;
  double dimtvp = 0.0;
  double dimaltf = 25.4;
  double dimlfac = 1.0;
  double dimtfac = 1.0;
  double dimfxl = 1.0;
  double dimjogang = 0.7853981633974483;
  double dwfprec_3d = 2.0;
  double psolwidth = 0.25;
  double psolheight = 4.0;
  double tdcreate = 0.0;
  double tducreate = 0.0;
  double tdupdate = 0.0;
  double tduupdate = 0.0;
  double tdindwg = 0.0;
  double latitude = 37.795;
  double longitude = -122.394;

  // Integers.
  int16_t lunits = 2;
  int16_t luprec = 4;
  int16_t aunits = 0;
  int16_t auprec = 0;
  int16_t angdir = 0;
  int16_t measurement = 0;
  int16_t insunits = 0;
  int16_t attmode = 1;
  int32_t osmode = 0;
  int16_t pdmode = 0;
  int16_t splinetype = 6;
  int16_t splinesegs = 8;
  int16_t surftab1 = 6;
  int16_t surftab2 = 6;
  int16_t surftype = 6;
  int16_t surfu = 6;
  int16_t surfv = 6;
  int16_t maxactvp = 64;
  int16_t skpoly = 0;
  int16_t dimtad = 0;
  int16_t dimzin = 0;
  int16_t dimaltd = 2;
  int16_t dimlunit = 2;
  int16_t dimdec = 4;
  int16_t dimtdec = 4;
  int16_t dimaltu = 2;
  int16_t dimalttd = 4;
  int16_t dimaunit = 0;
  int16_t dimadec = 0;
  int16_t dimjust = 0;
  int16_t dimtolj = 1;
  int16_t dimtzin = 0;
  int16_t dimaltz = 0;
  int16_t dimalttz = 0;
  int16_t dimatfit = 3;
  int16_t dimdsep = 46;
  int16_t dimtmove = 0;
  int16_t dimfrac = 0;
  int16_t dimtfill = 0;
  int16_t dimlwd = -2;
  int16_t dimlwe = -2;
  int16_t celweight = -1;
  int16_t xclipframe = 2;
  int16_t dwfframe = 2;
  int16_t dgnframe = 0;
  int16_t showhist = 1;

  // Flags.
  bool regenmode = true;
  bool fillmode = true;
  bool psltscale = true;
  bool tilemode = true;
  bool worldview = true;
  bool visretain = true;
  bool pstylemode = true;
  bool dispsilh = true;
  bool dimtih = true;
  bool dimtoh = true;
  bool realworldscale = true;
  bool orthomode = false;
  bool qtextmode = false;
  bool mirrtext = false;
  bool plinegen = false;
  bool plimcheck = false;
  bool lwdisplay = false;
  bool splframe = false;
  bool solidhist = false;
  bool dimtol = false;
  bool dimlim = false;
  bool dimse1 = false;
  bool dimse2 = false;
  bool dimalt = false;
  bool dimtofl = false;
  bool dimtix = false;
  bool dimsoxd = false;
  bool dimsah = false;
  bool dimsd1 = false;
  bool dimsd2 = false;

  // Colours.
  CadColor cecolor = CadColor::by_layer();
  CadColor dimclrd = CadColor::by_block();
  CadColor dimclre = CadColor::by_block();
  CadColor dimclrt = CadColor::by_block();
  CadColor dimtfillclr = CadColor::by_block();
  CadColor interferecolor = CadColor::index(1);

  // Further variables of the HEADER section.
  int64_t requiredversions = 0;
  std::string projectname;
  std::string menu = "acad";
  std::string stylesheet;
  bool extnames = true;
  bool xedit = true;
  bool olestartup = false;
  int16_t proxygraphics = 1;
  int16_t indexctl = 0;
  int16_t sortents = 127;
  int16_t treedepth = 3020;
  bool delobj = true;
  bool limcheck = false;
  double cmlscale = 1.0;
  int16_t cepsntype = 0;
  int16_t cmljust = 0;
  int16_t endcaps = 0;
  int16_t joinstyle = 0;
  int16_t halogap = 0;
  int16_t hidetext = 1;
  bool attreq = true;
  bool attdia = true;
  int16_t dimassoc = 2;
  int16_t dimazin = 0;
  bool dimaso = true;
  bool dimsho = true;
  bool dimupt = false;
  double dimaltrnd = 0.0;
  std::string dimblk;
  std::string dimblk1;
  std::string dimblk2;
  std::string dimldrblk;
  bool blipmode = false;
  int16_t dragmode = 2;
  int16_t coords = 2;
  int16_t pickstyle = 1;
  int16_t useri1 = 0;
  int16_t useri2 = 0;
  int16_t useri3 = 0;
  int16_t useri4 = 0;
  int16_t useri5 = 0;
  double chamferc = 0.0;
  double chamferd = 0.0;
  double userr1 = 0.0;
  double userr2 = 0.0;
  double userr3 = 0.0;
  double userr4 = 0.0;
  double userr5 = 0.0;
  double sktolerance = 0.5;
  int16_t isolines = 4;
  int16_t shadedge = 3;
  int16_t shadedif = 70;
  int16_t textqlty = 50;
  int16_t obscolor = 257;
  int16_t obsltype = 0;
  int16_t intersectiondisplay = 0;
  int16_t intersectioncolor = 257;
  int16_t loftparam = 7;
  int16_t loftnormals = 1;
  double facetres = 0.5;
  double loftang1 = 1.5707963267948966;
  double loftang2 = 1.5707963267948966;
  double loftmag1 = 0.0;
  double loftmag2 = 0.0;
  std::string ucsbase;
  std::string ucsname;
  std::string pucsname;
  Vector3 pucsorg{0.0, 0.0, 0.0};
  Vector3 pucsxdir{1.0, 0.0, 0.0};
  Vector3 pucsydir{0.0, 1.0, 0.0};
  Vector3 pinsbase{0.0, 0.0, 0.0};
  HeaderPoint2 plimmin;
  HeaderPoint2 plimmax{12.0, 9.0};
  double psvpscale = 0.0;
  double viewtwist = 0.0;
  double lenslength = 50.0;
  double cameraheight = 0.0;
  double stepspersec = 2.0;
  double stepsize = 6.0;
  double shadowplanelocation = 0.0;
  double northdirection = 0.0;
  bool cameradisplay = false;
  int32_t timezone = -8000;
  double tdusrtimer = 0.0;
  bool usrtimer = true;
  std::optional<HeaderViewSettings> view_settings;

  // Handles of the current settings, as the DWG header holds them.
  uint64_t clayer_handle = 0;
  uint64_t textstyle_handle = 0;
  uint64_t celtype_handle = 0;
  uint64_t dimstyle_handle = 0;
  uint64_t cmlstyle_handle = 0;
  uint64_t dimtxsty_handle = 0;
  uint64_t dimltype_handle = 0;
  uint64_t dimltex1_handle = 0;
  uint64_t dimltex2_handle = 0;
  // The current viewport entity header (R13 to R2000) and material (R2007+).
  uint64_t viewport_header_handle = 0;
  uint64_t cmaterial_handle = 0;
  // Orthographic reference UCSs and orthographic view kinds of paper space
  // and model space (R2000+).
  uint64_t pucs_ortho_ref_handle = 0;
  uint64_t ucs_ortho_ref_handle = 0;
  int16_t pucsorthoview = 0;
  int16_t ucsorthoview = 0;
  // The records the named settings refer to in a DWG header from R2000 on:
  // the arrow blocks of DIMBLK, DIMBLK1, DIMBLK2 and DIMLDRBLK and the UCSs of
  // UCSNAME, PUCSNAME (every release) and UCSBASE.
  uint64_t dimblk_handle = 0;
  uint64_t dimblk1_handle = 0;
  uint64_t dimblk2_handle = 0;
  uint64_t dimldrblk_handle = 0;
  uint64_t ucsname_handle = 0;
  uint64_t pucsname_handle = 0;
  uint64_t ucsbase_handle = 0;

  // Table control handles, in the order block records, layers, text styles,
  // line types, views, UCSs, viewports, application ids, dimension styles, VX.
  uint64_t block_control_handle = 0;
  uint64_t layer_control_handle = 0;
  uint64_t style_control_handle = 0;
  uint64_t linetype_control_handle = 0;
  uint64_t view_control_handle = 0;
  uint64_t ucs_control_handle = 0;
  uint64_t vport_control_handle = 0;
  uint64_t appid_control_handle = 0;
  uint64_t dimstyle_control_handle = 0;
  uint64_t vx_control_handle = 0;

  uint64_t named_objects_dictionary_handle = 0;
  // "ACAD_GROUP", "ACAD_MLINESTYLE", "ACAD_LAYOUT", "ACAD_PLOTSETTINGS",
  // "ACAD_PLOTSTYLENAME", "ACAD_MATERIAL", "ACAD_COLOR", "ACAD_VISUALSTYLE".
  uint64_t group_dictionary_handle = 0;
  uint64_t mlinestyle_dictionary_handle = 0;
  uint64_t layouts_dictionary_handle = 0;
  uint64_t plotsettings_dictionary_handle = 0;
  uint64_t plotstyles_dictionary_handle = 0;
  uint64_t materials_dictionary_handle = 0;
  uint64_t colors_dictionary_handle = 0;
  uint64_t visualstyle_dictionary_handle = 0;

  uint64_t model_space_block_handle = 0;
  uint64_t paper_space_block_handle = 0;
  uint64_t bylayer_linetype_handle = 0;
  uint64_t byblock_linetype_handle = 0;
  uint64_t continuous_linetype_handle = 0;

  // The lighting switches keep the stored value, which may be 2.
  uint8_t lightglyphdisplay = 1;
  uint8_t tilemodelightsynch = 1;

  // The value of the current annotation scale `annotation_scale` (CANNOSCALE):
  // paper units divided by drawing units of the SCALE object it names.
  double cannoscale_value = 1.0;

  // What only an AC1009 file header holds.
  R12HeaderKeptValues r12_kept;

  friend bool operator==(const HeaderVariables&, const HeaderVariables&) = default;
};

}  // namespace kestrand
