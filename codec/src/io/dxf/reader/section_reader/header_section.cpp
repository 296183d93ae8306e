// HEADER section reader.
#include "io/dxf/reader/section_reader/header_section.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "core/code_page.h"
#include "io/dwg/version_info.h"
#include "io/dxf/reader/section_reader/group_values.h"
#include "vorn/base/numbers.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

namespace {

// The type of each field pointer must suit its rule: apply_header_value and read_header_variable
// ask header_member for one fixed type per rule and dereference the result unchecked. A Real entry
// needs a double member, an Int16 entry a std::int16_t member, and a View entry a member of
// HeaderViewSettings. Two names may share a field, as $DIMATFIT and $DIMFIT do; the one that comes
// later in the stream then wins. A new name must also fit the length limits in
// find_header_variable.
const HeaderVariableRule kHeaderVariableRules[] = {
    {"$ACADVER", HeaderRule::Version, std::monostate{}},
    {"$ACADMAINTVER", HeaderRule::Ignored, std::monostate{}},
    {"$DWGCODEPAGE", HeaderRule::CodePage, &HeaderVariables::dwgcodepage},
    {"$HANDSEED", HeaderRule::HandSeed, std::monostate{}},
    {"$REQUIREDVERSIONS", HeaderRule::Int64, &HeaderVariables::requiredversions},
    {"$FINGERPRINTGUID", HeaderRule::Text, &HeaderVariables::fingerprintguid},
    {"$VERSIONGUID", HeaderRule::Text, &HeaderVariables::versionguid},
    {"$PROJECTNAME", HeaderRule::Text, &HeaderVariables::projectname},
    {"$MENU", HeaderRule::Text, &HeaderVariables::menu},
    {"$STYLESHEET", HeaderRule::Text, &HeaderVariables::stylesheet},
    {"$LASTSAVEDBY", HeaderRule::TextTwice, &HeaderVariables::lastsavedby},
    {"$HYPERLINKBASE", HeaderRule::TextTwice, &HeaderVariables::hyperlinkbase},
    {"$EXTNAMES", HeaderRule::FlagBool, &HeaderVariables::extnames},
    {"$XEDIT", HeaderRule::FlagBool, &HeaderVariables::xedit},
    {"$OLESTARTUP", HeaderRule::FlagBool, &HeaderVariables::olestartup},
    {"$PROXYGRAPHICS", HeaderRule::Int16, &HeaderVariables::proxygraphics},
    {"$INDEXCTL", HeaderRule::Int16, &HeaderVariables::indexctl},
    {"$SORTENTS", HeaderRule::Int16, &HeaderVariables::sortents},
    {"$TREEDEPTH", HeaderRule::Int16, &HeaderVariables::treedepth},
    {"$MEASUREMENT", HeaderRule::Int16, &HeaderVariables::measurement},
    {"$DELOBJ", HeaderRule::FlagIsOne, &HeaderVariables::delobj},
    {"$TITLE", HeaderRule::SummaryText, &SummaryInfo::title},
    {"$SUBJECT", HeaderRule::SummaryText, &SummaryInfo::subject},
    {"$AUTHOR", HeaderRule::SummaryText, &SummaryInfo::author},
    {"$KEYWORDS", HeaderRule::SummaryText, &SummaryInfo::keywords},
    {"$COMMENTS", HeaderRule::SummaryText, &SummaryInfo::comments},
    {"$REVISIONNUMBER", HeaderRule::SummaryText, &SummaryInfo::revision_number},
    {"$CUSTOMPROPERTYTAG", HeaderRule::CustomTag, std::monostate{}},
    {"$CUSTOMPROPERTY", HeaderRule::CustomValue, std::monostate{}},
    {"$INSBASE", HeaderRule::Point3, &HeaderVariables::insbase},
    {"$EXTMIN", HeaderRule::Point3, &HeaderVariables::extmin},
    {"$EXTMAX", HeaderRule::Point3, &HeaderVariables::extmax},
    {"$LIMMIN", HeaderRule::Point2, &HeaderVariables::limmin},
    {"$LIMMAX", HeaderRule::Point2, &HeaderVariables::limmax},
    {"$LIMCHECK", HeaderRule::FlagIsOne, &HeaderVariables::limcheck},
    {"$LUNITS", HeaderRule::Int16, &HeaderVariables::lunits},
    {"$LUPREC", HeaderRule::Int16, &HeaderVariables::luprec},
    {"$AUNITS", HeaderRule::Int16, &HeaderVariables::aunits},
    {"$AUPREC", HeaderRule::Int16, &HeaderVariables::auprec},
    {"$ANGDIR", HeaderRule::Int16, &HeaderVariables::angdir},
    {"$INSUNITS", HeaderRule::Int16, &HeaderVariables::insunits},
    {"$ANGBASE", HeaderRule::Angle, &HeaderVariables::angbase},
    {"$CLAYER", HeaderRule::Text, &HeaderVariables::clayer},
    {"$CELTYPE", HeaderRule::Text, &HeaderVariables::celtype},
    {"$TEXTSTYLE", HeaderRule::Text, &HeaderVariables::textstyle},
    {"$CMLSTYLE", HeaderRule::Text, &HeaderVariables::cmlstyle},
    {"$CTABLESTYLE", HeaderRule::Text, &HeaderVariables::ctablestyle},
    {"$CMLEADERSTYLE", HeaderRule::Text, &HeaderVariables::cmleaderstyle},
    {"$CANNOSCALE", HeaderRule::Text, &HeaderVariables::annotation_scale},
    {"$CECOLOR", HeaderRule::Colour, &HeaderVariables::cecolor},
    {"$CELTSCALE", HeaderRule::Real, &HeaderVariables::celtscale},
    {"$LTSCALE", HeaderRule::Real, &HeaderVariables::ltscale},
    {"$TEXTSIZE", HeaderRule::Real, &HeaderVariables::textsize},
    {"$ELEVATION", HeaderRule::Real, &HeaderVariables::elevation},
    {"$THICKNESS", HeaderRule::Real, &HeaderVariables::thickness},
    {"$TRACEWID", HeaderRule::Real, &HeaderVariables::tracewid},
    {"$PLINEWID", HeaderRule::Real, &HeaderVariables::plinewid},
    {"$PDSIZE", HeaderRule::Real, &HeaderVariables::pdsize},
    {"$CMLSCALE", HeaderRule::Real, &HeaderVariables::cmlscale},
    {"$CANNOSCALEVALUE", HeaderRule::Real, &HeaderVariables::cannoscale_value},
    {"$CELWEIGHT", HeaderRule::Int16, &HeaderVariables::celweight},
    {"$CEPSNTYPE", HeaderRule::Int16, &HeaderVariables::cepsntype},
    {"$ATTMODE", HeaderRule::Int16, &HeaderVariables::attmode},
    {"$PDMODE", HeaderRule::Int16, &HeaderVariables::pdmode},
    {"$CMLJUST", HeaderRule::Int16, &HeaderVariables::cmljust},
    {"$ENDCAPS", HeaderRule::Int16, &HeaderVariables::endcaps},
    {"$JOINSTYLE", HeaderRule::Int16, &HeaderVariables::joinstyle},
    {"$HALOGAP", HeaderRule::Int16, &HeaderVariables::halogap},
    {"$HIDETEXT", HeaderRule::Int16, &HeaderVariables::hidetext},
    {"$PSLTSCALE", HeaderRule::FlagIsOne, &HeaderVariables::psltscale},
    {"$PLINEGEN", HeaderRule::FlagIsOne, &HeaderVariables::plinegen},
    {"$FILLMODE", HeaderRule::FlagIsOne, &HeaderVariables::fillmode},
    {"$QTEXTMODE", HeaderRule::FlagIsOne, &HeaderVariables::qtextmode},
    {"$MIRRTEXT", HeaderRule::FlagIsOne, &HeaderVariables::mirrtext},
    {"$ATTREQ", HeaderRule::FlagIsOne, &HeaderVariables::attreq},
    {"$ATTDIA", HeaderRule::FlagIsOne, &HeaderVariables::attdia},
    {"$LWDISPLAY", HeaderRule::FlagBool, &HeaderVariables::lwdisplay},
    {"$DIMADEC", HeaderRule::Int16, &HeaderVariables::dimadec},
    {"$DIMALTD", HeaderRule::Int16, &HeaderVariables::dimaltd},
    {"$DIMALTTD", HeaderRule::Int16, &HeaderVariables::dimalttd},
    {"$DIMALTTZ", HeaderRule::Int16, &HeaderVariables::dimalttz},
    {"$DIMALTU", HeaderRule::Int16, &HeaderVariables::dimaltu},
    {"$DIMALTZ", HeaderRule::Int16, &HeaderVariables::dimaltz},
    {"$DIMASSOC", HeaderRule::Int16, &HeaderVariables::dimassoc},
    {"$DIMATFIT", HeaderRule::Int16, &HeaderVariables::dimatfit},
    {"$DIMAUNIT", HeaderRule::Int16, &HeaderVariables::dimaunit},
    {"$DIMAZIN", HeaderRule::Int16, &HeaderVariables::dimazin},
    {"$DIMDEC", HeaderRule::Int16, &HeaderVariables::dimdec},
    {"$DIMFRAC", HeaderRule::Int16, &HeaderVariables::dimfrac},
    {"$DIMJUST", HeaderRule::Int16, &HeaderVariables::dimjust},
    {"$DIMLUNIT", HeaderRule::Int16, &HeaderVariables::dimlunit},
    {"$DIMLWD", HeaderRule::Int16, &HeaderVariables::dimlwd},
    {"$DIMLWE", HeaderRule::Int16, &HeaderVariables::dimlwe},
    {"$DIMTAD", HeaderRule::Int16, &HeaderVariables::dimtad},
    {"$DIMTDEC", HeaderRule::Int16, &HeaderVariables::dimtdec},
    {"$DIMTFILL", HeaderRule::Int16, &HeaderVariables::dimtfill},
    {"$DIMTMOVE", HeaderRule::Int16, &HeaderVariables::dimtmove},
    {"$DIMTOLJ", HeaderRule::Int16, &HeaderVariables::dimtolj},
    {"$DIMTZIN", HeaderRule::Int16, &HeaderVariables::dimtzin},
    {"$DIMZIN", HeaderRule::Int16, &HeaderVariables::dimzin},
    {"$DIMALT", HeaderRule::FlagIsOne, &HeaderVariables::dimalt},
    {"$DIMASO", HeaderRule::FlagIsOne, &HeaderVariables::dimaso},
    {"$DIMLIM", HeaderRule::FlagIsOne, &HeaderVariables::dimlim},
    {"$DIMSAH", HeaderRule::FlagIsOne, &HeaderVariables::dimsah},
    {"$DIMSD1", HeaderRule::FlagIsOne, &HeaderVariables::dimsd1},
    {"$DIMSD2", HeaderRule::FlagIsOne, &HeaderVariables::dimsd2},
    {"$DIMSE1", HeaderRule::FlagIsOne, &HeaderVariables::dimse1},
    {"$DIMSE2", HeaderRule::FlagIsOne, &HeaderVariables::dimse2},
    {"$DIMSHO", HeaderRule::FlagIsOne, &HeaderVariables::dimsho},
    {"$DIMSOXD", HeaderRule::FlagIsOne, &HeaderVariables::dimsoxd},
    {"$DIMTIH", HeaderRule::FlagIsOne, &HeaderVariables::dimtih},
    {"$DIMTIX", HeaderRule::FlagIsOne, &HeaderVariables::dimtix},
    {"$DIMTOFL", HeaderRule::FlagIsOne, &HeaderVariables::dimtofl},
    {"$DIMTOH", HeaderRule::FlagIsOne, &HeaderVariables::dimtoh},
    {"$DIMTOL", HeaderRule::FlagIsOne, &HeaderVariables::dimtol},
    {"$DIMUPT", HeaderRule::FlagIsOne, &HeaderVariables::dimupt},
    {"$DIMALTF", HeaderRule::Real, &HeaderVariables::dimaltf},
    {"$DIMALTRND", HeaderRule::Real, &HeaderVariables::dimaltrnd},
    {"$DIMASZ", HeaderRule::Real, &HeaderVariables::dimasz},
    {"$DIMCEN", HeaderRule::Real, &HeaderVariables::dimcen},
    {"$DIMDLE", HeaderRule::Real, &HeaderVariables::dimdle},
    {"$DIMDLI", HeaderRule::Real, &HeaderVariables::dimdli},
    {"$DIMEXE", HeaderRule::Real, &HeaderVariables::dimexe},
    {"$DIMEXO", HeaderRule::Real, &HeaderVariables::dimexo},
    {"$DIMFXL", HeaderRule::Real, &HeaderVariables::dimfxl},
    {"$DIMGAP", HeaderRule::Real, &HeaderVariables::dimgap},
    {"$DIMJOGANG", HeaderRule::Real, &HeaderVariables::dimjogang},
    {"$DIMLFAC", HeaderRule::Real, &HeaderVariables::dimlfac},
    {"$DIMRND", HeaderRule::Real, &HeaderVariables::dimrnd},
    {"$DIMSCALE", HeaderRule::Real, &HeaderVariables::dimscale},
    {"$DIMTFAC", HeaderRule::Real, &HeaderVariables::dimtfac},
    {"$DIMTM", HeaderRule::Real, &HeaderVariables::dimtm},
    {"$DIMTP", HeaderRule::Real, &HeaderVariables::dimtp},
    {"$DIMTSZ", HeaderRule::Real, &HeaderVariables::dimtsz},
    {"$DIMTVP", HeaderRule::Real, &HeaderVariables::dimtvp},
    {"$DIMTXT", HeaderRule::Real, &HeaderVariables::dimtxt},
    {"$DIMAPOST", HeaderRule::Text, &HeaderVariables::dimapost},
    {"$DIMBLK", HeaderRule::Text, &HeaderVariables::dimblk},
    {"$DIMBLK1", HeaderRule::Text, &HeaderVariables::dimblk1},
    {"$DIMBLK2", HeaderRule::Text, &HeaderVariables::dimblk2},
    {"$DIMLDRBLK", HeaderRule::Text, &HeaderVariables::dimldrblk},
    {"$DIMPOST", HeaderRule::Text, &HeaderVariables::dimpost},
    {"$DIMSTYLE", HeaderRule::Text, &HeaderVariables::dimstyle},
    {"$DIMCLRD", HeaderRule::Colour, &HeaderVariables::dimclrd},
    {"$DIMCLRE", HeaderRule::Colour, &HeaderVariables::dimclre},
    {"$DIMCLRT", HeaderRule::Colour, &HeaderVariables::dimclrt},
    {"$DIMTFILLCLR", HeaderRule::Colour, &HeaderVariables::dimtfillclr},
    {"$DIMDSEP", HeaderRule::Character, &HeaderVariables::dimdsep},
    {"$DIMFIT", HeaderRule::Int16, &HeaderVariables::dimatfit},
    {"$ORTHOMODE", HeaderRule::FlagIsOne, &HeaderVariables::orthomode},
    {"$REGENMODE", HeaderRule::FlagIsOne, &HeaderVariables::regenmode},
    {"$BLIPMODE", HeaderRule::FlagIsOne, &HeaderVariables::blipmode},
    {"$WORLDVIEW", HeaderRule::FlagIsOne, &HeaderVariables::worldview},
    {"$VISRETAIN", HeaderRule::FlagIsOne, &HeaderVariables::visretain},
    {"$DRAGMODE", HeaderRule::Int16, &HeaderVariables::dragmode},
    {"$COORDS", HeaderRule::Int16, &HeaderVariables::coords},
    {"$PICKSTYLE", HeaderRule::Int16, &HeaderVariables::pickstyle},
    {"$USERI1", HeaderRule::Int16, &HeaderVariables::useri1},
    {"$USERI2", HeaderRule::Int16, &HeaderVariables::useri2},
    {"$USERI3", HeaderRule::Int16, &HeaderVariables::useri3},
    {"$USERI4", HeaderRule::Int16, &HeaderVariables::useri4},
    {"$USERI5", HeaderRule::Int16, &HeaderVariables::useri5},
    {"$OSMODE", HeaderRule::Int32, &HeaderVariables::osmode},
    {"$FILLETRAD", HeaderRule::Real, &HeaderVariables::filletrad},
    {"$CHAMFERA", HeaderRule::Real, &HeaderVariables::chamfera},
    {"$CHAMFERB", HeaderRule::Real, &HeaderVariables::chamferb},
    {"$CHAMFERC", HeaderRule::Real, &HeaderVariables::chamferc},
    {"$CHAMFERD", HeaderRule::Real, &HeaderVariables::chamferd},
    {"$SKETCHINC", HeaderRule::Real, &HeaderVariables::sketchinc},
    {"$USERR1", HeaderRule::Real, &HeaderVariables::userr1},
    {"$USERR2", HeaderRule::Real, &HeaderVariables::userr2},
    {"$USERR3", HeaderRule::Real, &HeaderVariables::userr3},
    {"$USERR4", HeaderRule::Real, &HeaderVariables::userr4},
    {"$USERR5", HeaderRule::Real, &HeaderVariables::userr5},
    {"$SKPOLY", HeaderRule::Int16Clamp2, &HeaderVariables::skpoly},
    {"$SKTOLERANCE", HeaderRule::ClampedReal, &HeaderVariables::sktolerance},
    {"$SPLINETYPE", HeaderRule::Int16, &HeaderVariables::splinetype},
    {"$SPLINESEGS", HeaderRule::Int16, &HeaderVariables::splinesegs},
    {"$SURFU", HeaderRule::Int16, &HeaderVariables::surfu},
    {"$SURFV", HeaderRule::Int16, &HeaderVariables::surfv},
    {"$SURFTYPE", HeaderRule::Int16, &HeaderVariables::surftype},
    {"$SURFTAB1", HeaderRule::Int16, &HeaderVariables::surftab1},
    {"$SURFTAB2", HeaderRule::Int16, &HeaderVariables::surftab2},
    {"$ISOLINES", HeaderRule::Int16, &HeaderVariables::isolines},
    {"$SHADEDGE", HeaderRule::Int16, &HeaderVariables::shadedge},
    {"$SHADEDIF", HeaderRule::Int16, &HeaderVariables::shadedif},
    {"$TEXTQLTY", HeaderRule::Int16, &HeaderVariables::textqlty},
    {"$OBSCOLOR", HeaderRule::Int16, &HeaderVariables::obscolor},
    {"$OBSLTYPE", HeaderRule::Int16, &HeaderVariables::obsltype},
    {"$INTERSECTIONDISPLAY", HeaderRule::Int16, &HeaderVariables::intersectiondisplay},
    {"$INTERSECTIONCOLOR", HeaderRule::Int16, &HeaderVariables::intersectioncolor},
    {"$LOFTPARAM", HeaderRule::Int16, &HeaderVariables::loftparam},
    {"$LOFTNORMALS", HeaderRule::Int16, &HeaderVariables::loftnormals},
    {"$DWFFRAME", HeaderRule::Int16, &HeaderVariables::dwfframe},
    {"$DGNFRAME", HeaderRule::Int16, &HeaderVariables::dgnframe},
    {"$XCLIPFRAME", HeaderRule::Int16, &HeaderVariables::xclipframe},
    {"$SPLFRAME", HeaderRule::FlagIsOne, &HeaderVariables::splframe},
    {"$DISPSILH", HeaderRule::FlagIsOne, &HeaderVariables::dispsilh},
    {"$SOLIDHIST", HeaderRule::FlagIsOne, &HeaderVariables::solidhist},
    {"$FACETRES", HeaderRule::Real, &HeaderVariables::facetres},
    {"$LOFTANG1", HeaderRule::Real, &HeaderVariables::loftang1},
    {"$LOFTANG2", HeaderRule::Real, &HeaderVariables::loftang2},
    {"$LOFTMAG1", HeaderRule::Real, &HeaderVariables::loftmag1},
    {"$LOFTMAG2", HeaderRule::Real, &HeaderVariables::loftmag2},
    {"$PSOLWIDTH", HeaderRule::Real, &HeaderVariables::psolwidth},
    {"$PSOLHEIGHT", HeaderRule::Real, &HeaderVariables::psolheight},
    {"$3DDWFPREC", HeaderRule::Real, &HeaderVariables::dwfprec_3d},
    {"$INTERFERECOLOR", HeaderRule::Colour, &HeaderVariables::interferecolor},
    {"$SHOWHIST", HeaderRule::Int16Clamp2, &HeaderVariables::showhist},
    {"$UCSBASE", HeaderRule::Text, &HeaderVariables::ucsbase},
    {"$UCSNAME", HeaderRule::Text, &HeaderVariables::ucsname},
    {"$PUCSNAME", HeaderRule::Text, &HeaderVariables::pucsname},
    {"$UCSORG", HeaderRule::Point3, &HeaderVariables::ucsorg},
    {"$UCSXDIR", HeaderRule::Point3, &HeaderVariables::ucsxdir},
    {"$UCSYDIR", HeaderRule::Point3, &HeaderVariables::ucsydir},
    {"$PUCSORG", HeaderRule::Point3, &HeaderVariables::pucsorg},
    {"$PUCSXDIR", HeaderRule::Point3, &HeaderVariables::pucsxdir},
    {"$PUCSYDIR", HeaderRule::Point3, &HeaderVariables::pucsydir},
    {"$UCSORTHOVIEW", HeaderRule::Int16, &HeaderVariables::ucsorthoview},
    {"$PUCSORTHOVIEW", HeaderRule::Int16, &HeaderVariables::pucsorthoview},
    {"$TILEMODE", HeaderRule::FlagIsOne, &HeaderVariables::tilemode},
    {"$PLIMCHECK", HeaderRule::FlagIsOne, &HeaderVariables::plimcheck},
    {"$MAXACTVP", HeaderRule::Int16, &HeaderVariables::maxactvp},
    {"$PINSBASE", HeaderRule::Point3, &HeaderVariables::pinsbase},
    {"$PEXTMIN", HeaderRule::Point3, &HeaderVariables::pextmin},
    {"$PEXTMAX", HeaderRule::Point3, &HeaderVariables::pextmax},
    {"$PLIMMIN", HeaderRule::Point2, &HeaderVariables::plimmin},
    {"$PLIMMAX", HeaderRule::Point2, &HeaderVariables::plimmax},
    {"$PELEVATION", HeaderRule::Real, &HeaderVariables::pelevation},
    {"$PSVPSCALE", HeaderRule::Real, &HeaderVariables::psvpscale},
    {"$PSTYLEMODE", HeaderRule::FlagBool, &HeaderVariables::pstylemode},
    {"$VIEWCTR", HeaderRule::ViewPoint3, &HeaderViewSettings::viewctr},
    {"$VIEWDIR", HeaderRule::ViewPoint3, &HeaderViewSettings::viewdir},
    {"$TARGET", HeaderRule::ViewPoint3, &HeaderViewSettings::target},
    {"$VIEWSIZE", HeaderRule::ViewReal, &HeaderViewSettings::viewsize},
    {"$FRONTZ", HeaderRule::ViewReal, &HeaderViewSettings::frontz},
    {"$BACKZ", HeaderRule::ViewReal, &HeaderViewSettings::backz},
    {"$VIEWMODE", HeaderRule::ViewInt16, &HeaderViewSettings::viewmode},
    {"$VIEWRES", HeaderRule::ViewInt16, &HeaderViewSettings::viewres},
    {"$FASTZOOM", HeaderRule::ViewInt16, &HeaderViewSettings::fastzoom},
    {"$FLATLAND", HeaderRule::ViewInt16, &HeaderViewSettings::flatland},
    {"$UCSICON", HeaderRule::ViewInt16, &HeaderViewSettings::ucsicon},
    {"$UNITMODE", HeaderRule::ViewInt16, &HeaderViewSettings::unitmode},
    {"$SNAPMODE", HeaderRule::ViewInt16, &HeaderViewSettings::snapmode},
    {"$SNAPSTYLE", HeaderRule::ViewInt16, &HeaderViewSettings::snapstyle},
    {"$SNAPISOPAIR", HeaderRule::ViewInt16, &HeaderViewSettings::snapisopair},
    {"$GRIDMODE", HeaderRule::ViewInt16, &HeaderViewSettings::gridmode},
    {"$AXISMODE", HeaderRule::ViewInt16, &HeaderViewSettings::axismode},
    {"$SNAPBASE", HeaderRule::ViewPoint2, &HeaderViewSettings::snapbase},
    {"$SNAPUNIT", HeaderRule::ViewPoint2, &HeaderViewSettings::snapunit},
    {"$GRIDUNIT", HeaderRule::ViewPoint2, &HeaderViewSettings::gridunit},
    {"$AXISUNIT", HeaderRule::ViewPoint2, &HeaderViewSettings::axisunit},
    {"$SNAPANG", HeaderRule::ViewAngle, &HeaderViewSettings::snapang},
    {"$VIEWTWIST", HeaderRule::Real, &HeaderVariables::viewtwist},
    {"$LENSLENGTH", HeaderRule::Real, &HeaderVariables::lenslength},
    {"$CAMERAHEIGHT", HeaderRule::Real, &HeaderVariables::cameraheight},
    {"$STEPSPERSEC", HeaderRule::Real, &HeaderVariables::stepspersec},
    {"$STEPSIZE", HeaderRule::Real, &HeaderVariables::stepsize},
    {"$SHADOWPLANELOCATION", HeaderRule::Real, &HeaderVariables::shadowplanelocation},
    {"$LATITUDE", HeaderRule::Real, &HeaderVariables::latitude},
    {"$LONGITUDE", HeaderRule::Real, &HeaderVariables::longitude},
    {"$NORTHDIRECTION", HeaderRule::Real, &HeaderVariables::northdirection},
    {"$CAMERADISPLAY", HeaderRule::FlagBool, &HeaderVariables::cameradisplay},
    {"$LIGHTGLYPHDISPLAY", HeaderRule::FlagPositive, &HeaderVariables::lightglyphdisplay},
    {"$TILEMODELIGHTSYNCH", HeaderRule::FlagPositive, &HeaderVariables::tilemodelightsynch},
    {"$REALWORLDSCALE", HeaderRule::FlagBoolElseTrue, &HeaderVariables::realworldscale},
    {"$TIMEZONE", HeaderRule::Int32, &HeaderVariables::timezone},
    {"$TDCREATE", HeaderRule::Real, &HeaderVariables::tdcreate},
    {"$TDUCREATE", HeaderRule::Real, &HeaderVariables::tducreate},
    {"$TDUPDATE", HeaderRule::Real, &HeaderVariables::tdupdate},
    {"$TDUUPDATE", HeaderRule::Real, &HeaderVariables::tduupdate},
    {"$TDINDWG", HeaderRule::Real, &HeaderVariables::tdindwg},
    {"$TDUSRTIMER", HeaderRule::Real, &HeaderVariables::tdusrtimer},
    {"$USRTIMER", HeaderRule::FlagIsOne, &HeaderVariables::usrtimer},
};

// What one call carries between variables.
struct HeaderReadState {
  // Tells a later $ACADVER that a code page name is already stored and may have to be applied
  // again.
  bool code_page_seen = false;
  // True from a custom property's tag until its value arrives, so the value knows whether an entry
  // is waiting for it.
  bool custom_property_pending = false;
};

// Strict test for the number 1: an integer 2 or -1 gives false, and so does a pair that is neither
// boolean nor integer. An integer outside the 16-bit range yields an empty optional, which
// compares unequal to 1.
bool header_flag_is_one(const DxfPair& pair) {
  if (pair.value.is_bool()) return pair.value.detail != 0;
  return pair_as_int16(pair) == std::optional<std::int16_t>(1) && pair.value.is_int();
}

// Creates the view settings on first use, so calling this has a side effect: a document whose
// header holds no view variable keeps them absent. Call it only when a view field is about to be
// written or read.
HeaderViewSettings& view_settings(CadDocument& document) {
  if (!document.header.view_settings) document.header.view_settings.emplace();
  return *document.header.view_settings;
}

// Turns a table entry's member pointer into a pointer to that member inside the given record. The
// result is null when the entry holds a pointer of another type, so Record and T must both match
// what the table stores.
template <class Record, class T>
T* header_member(Record& record, const HeaderField& field) {
  // The inner star unwraps the variant's content and the .* operator then applies that member
  // pointer to the record.
  if (const auto* member = std::get_if<T Record::*>(&field)) return &(record.**member);
  return nullptr;
}

// The pair that holds the variable's value; none at the end of the stream or
// when the next pair is another variable's name, which is left for the loop.
CadResult<std::optional<DxfPair>> header_value_pair(DxfPairStream& stream) {
  std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
  // A name pair taken as a value would lose the variable it names, so it is given back.
  if (pair && pair->code == 9) {
    stream.push_back(std::move(*pair));
    return std::optional<DxfPair>();
  }
  return pair;
}

// An unknown name leaves the stream's current code page as it is.
void apply_code_page_name(DxfPairStream& stream, const std::string& name) {
  if (const auto page = code_page_from_name(name)) stream.set_code_page(*page);
}

// Compares the enumerators' numbers, so it relies on DwgVersion being numbered in release order.
// DXF text is UTF-8 from AC1021 on, whatever code page the header names.
bool is_utf8_release(DwgVersion version) {
  return static_cast<std::uint8_t>(version) >= static_cast<std::uint8_t>(DwgVersion::AC1021);
}

DwgVersion header_version_of(std::string_view text) {
  const std::uint8_t number = parse_dwg_version(text);
  // The bounds are checked before the cast so that a number beyond the newest release handled here
  // becomes Unknown and not an enumerator-less value. Raise the upper bound when a newer release
  // is added.
  if (number == 0 || number > static_cast<std::uint8_t>(DwgVersion::AC1032)) return DwgVersion::Unknown;
  return static_cast<DwgVersion>(number);
}

// Applies one value pair by a rule that takes a single pair.
void apply_header_value(const HeaderVariableRule& rule, const DxfPair& pair, DxfPairStream& stream,
                        CadDocument& document, HeaderReadState& state) {
  HeaderVariables& header = document.header;
  const HeaderField& field = rule.field;
  switch (rule.rule) {
    case HeaderRule::Real:
      // As in the other numeric rules below, a value that does not convert leaves the field with
      // what it held before, normally its default.
      if (const auto value = pair_as_real(pair)) *header_member<HeaderVariables, double>(header, field) = *value;
      return;
    case HeaderRule::Angle:
      // The stream gives degrees and the field holds radians: 90 is stored as about 1.5708.
      if (const auto value = pair_as_real(pair)) {
        *header_member<HeaderVariables, double>(header, field) = *value * kRadiansPerDegree;
      }
      return;
    case HeaderRule::ClampedReal:
      // Limits the value to 0..1, so 1.7 is stored as 1 and -0.2 as 0. Infinities and NaN are
      // sorted out first and give 0.5, since std::clamp would let a NaN through.
      if (const auto value = pair_as_real(pair)) {
        *header_member<HeaderVariables, double>(header, field) = std::isfinite(*value) ? std::clamp(*value, 0.0, 1.0) : 0.5;
      }
      return;
    case HeaderRule::Int16:
      if (const auto value = pair_as_int16(pair)) *header_member<HeaderVariables, std::int16_t>(header, field) = *value;
      return;
    case HeaderRule::Int16Clamp2:
      // Out-of-range settings move to the nearest end of 0..2 and are not dropped: 5 is stored as
      // 2 and -1 as 0.
      if (const auto value = pair_as_int16(pair)) {
        *header_member<HeaderVariables, std::int16_t>(header, field) = std::clamp<std::int16_t>(*value, 0, 2);
      }
      return;
    case HeaderRule::Int32:
      if (const auto value = pair_as_int32(pair)) *header_member<HeaderVariables, std::int32_t>(header, field) = *value;
      return;
    case HeaderRule::Int64:
      // Takes the integer at its full width, without the range test that the narrower rules go
      // through.
      if (const auto value = pair.value.as_int()) *header_member<HeaderVariables, std::int64_t>(header, field) = *value;
      return;
    // Copies the pair's text as it stands, without trimming, and an empty text replaces the old
    // value too.
    case HeaderRule::Text: *header_member<HeaderVariables, std::string>(header, field) = pair.text; return;
    // Unlike the numeric rules, this one writes in every case: a pair that does not hold 1 sets
    // the field to false and does not keep the default.
    case HeaderRule::FlagIsOne: *header_member<HeaderVariables, bool>(header, field) = header_flag_is_one(pair); return;
    case HeaderRule::FlagPositive:
      // The flag is stored as a byte holding 0 or 1: 3 becomes 1, while 0 and -1 become 0.
      if (const auto value = pair_as_int16(pair)) *header_member<HeaderVariables, std::uint8_t>(header, field) = *value > 0 ? 1 : 0;
      return;
    // A pair without a boolean value turns the flag off; the rule after the next return differs
    // just in turning it on.
    case HeaderRule::FlagBool:
      *header_member<HeaderVariables, bool>(header, field) = pair.value.as_bool().value_or(false);
      return;
    case HeaderRule::FlagBoolElseTrue:
      *header_member<HeaderVariables, bool>(header, field) = pair.value.as_bool().value_or(true);
      return;
    case HeaderRule::Colour:
      // The value here is a plain colour number, not a packed colour, so it goes through
      // cad_color_from_number and not color_from_raw_value.
      if (const auto value = pair_as_int16(pair)) *header_member<HeaderVariables, CadColor>(header, field) = cad_color_from_number(*value);
      return;
    case HeaderRule::Character:
      // Keeps the low byte as the character code: 46 stays 46, a full stop, and 302 (0x12E) is
      // reduced to 46 as well.
      if (const auto value = pair_as_int16(pair)) {
        *header_member<HeaderVariables, std::int16_t>(header, field) = static_cast<std::int16_t>(*value & 0xFF);
      }
      return;
    // Version and code page depend on each other but may come in either order, so both cases
    // settle the stream's encoding. A UTF-8 release overrides any code page name seen so far.
    case HeaderRule::Version: {
      document.version = header_version_of(pair.text);
      if (is_utf8_release(document.version)) {
        stream.set_code_page(CodePage::of(TextEncoding::Utf8));
      } else if (state.code_page_seen) {
        // The name was read while the version was not yet known, so it is applied again now that
        // the release is known to use it.
        apply_code_page_name(stream, header.dwgcodepage);
      }
      return;
    }
    case HeaderRule::CodePage:
      header.dwgcodepage = pair.text;
      // The name is stored in the header in any case, but the stream switches to it only when the
      // version known so far does not call for UTF-8. If $ACADVER comes later, its case makes the
      // final choice, which is why the flag below is set even when nothing was applied.
      if (!is_utf8_release(document.version)) apply_code_page_name(stream, header.dwgcodepage);
      state.code_page_seen = true;
      return;
    case HeaderRule::HandSeed:
      // Uses the parser directly because parse_hex_u64 turns bad text into 0, which would
      // overwrite the seed; here bad text leaves it alone.
      if (const auto seed = vorn::parse_hex_uint64(pair.text)) header.handseed = *seed;
      return;
    case HeaderRule::TextTwice: {
      std::string* own = header_member<HeaderVariables, std::string>(header, field);
      *own = pair.text;
      // Both variables of this rule also live in the summary info. The address of the member just
      // written tells which one this is, so a further TextTwice entry needs its own line here or
      // its second copy is not made.
      if (own == &header.lastsavedby) document.summary_info.last_saved_by = pair.text;
      if (own == &header.hyperlinkbase) document.summary_info.hyperlink_base = pair.text;
      return;
    }
    case HeaderRule::SummaryText:
      *header_member<SummaryInfo, std::string>(document.summary_info, field) = pair.text;
      return;
    case HeaderRule::CustomTag:
      // The entry is added at once with an empty value, so a tag that no value follows is still
      // kept, and two tags in a row make two entries.
      document.summary_info.custom_properties.emplace_back(pair.text, std::string());
      state.custom_property_pending = true;
      return;
    case HeaderRule::CustomValue: {
      auto& properties = document.summary_info.custom_properties;
      // A value completes the waiting entry; without one it gets an entry of its own with an empty
      // name. The sequence tag A, value 1, value 2 therefore gives (A, 1) and ("", 2).
      if (state.custom_property_pending && !properties.empty()) {
        properties.back().second = pair.text;
      } else {
        properties.emplace_back(std::string(), pair.text);
      }
      // Cleared after either branch, so that a second value cannot overwrite the one just stored.
      state.custom_property_pending = false;
      return;
    }
    case HeaderRule::ViewReal:
      // The value is converted before view_settings is called, so a bad pair does not create the
      // settings record.
      if (const auto value = pair_as_real(pair)) {
        *header_member<HeaderViewSettings, double>(view_settings(document), field) = *value;
      }
      return;
    case HeaderRule::ViewAngle:
      // Degrees to radians as for Angle, but stored in the view settings.
      if (const auto value = pair_as_real(pair)) {
        *header_member<HeaderViewSettings, double>(view_settings(document), field) = *value * kRadiansPerDegree;
      }
      return;
    case HeaderRule::ViewInt16:
      if (const auto value = pair_as_int16(pair)) {
        *header_member<HeaderViewSettings, std::int16_t>(view_settings(document), field) = *value;
      }
      return;
    // An Ignored variable has its value pair taken from the stream and dropped here. The point
    // rules do not reach this switch, because read_header_variable returns before calling it; they
    // are listed to complete the cases.
    case HeaderRule::Ignored:
    case HeaderRule::Point2:
    case HeaderRule::Point3:
    case HeaderRule::ViewPoint2:
    case HeaderRule::ViewPoint3: return;
  }
}

// Reads the value of one recognised variable.
CadResult<void> read_header_variable(const HeaderVariableRule& rule, DxfPairStream& stream, CadDocument& document,
                                     HeaderReadState& state) {
  // Points span several pairs, so they are read straight from the stream here; the remaining rules
  // take a single pair further down.
  switch (rule.rule) {
    case HeaderRule::Point2:
      // The reader writes into the document's own field, so a coordinate missing from the stream
      // keeps its earlier value. The same holds for Point3.
      return read_header_point(stream, *header_member<HeaderVariables, HeaderPoint2>(document.header, rule.field));
    case HeaderRule::Point3:
      return read_header_value(stream, *header_member<HeaderVariables, Vector3>(document.header, rule.field));
    case HeaderRule::ViewPoint2:
    case HeaderRule::ViewPoint3: {
      HeaderViewSettings& view = view_settings(document);
      // View points are gathered in a local first and then replace the field whole, so a missing
      // coordinate takes the value of a default-constructed Vector3 and not the field's earlier
      // one.
      Vector3 point;
      // The three-pair reader serves two-coordinate variables too: after codes 10 and 20 it meets
      // the next name pair, code 9, gives it back and stops. A third coordinate, if there is one,
      // is read and left out of the HeaderPoint2.
      KESTRAND_TRY(read_header_value(stream, point));
      if (rule.rule == HeaderRule::ViewPoint3) {
        *header_member<HeaderViewSettings, Vector3>(view, rule.field) = point;
      } else {
        *header_member<HeaderViewSettings, HeaderPoint2>(view, rule.field) = HeaderPoint2{point.x, point.y};
      }
      return {};
    }
    default: break;
  }
  std::optional<DxfPair> pair = KESTRAND_TRY(header_value_pair(stream));
  // With no value pair, at the end of the stream or directly before another name, the field is
  // left untouched and reading goes on without an error.
  if (pair) apply_header_value(rule, *pair, stream, document, state);
  return {};
}

// Drops the pairs of a variable nobody reads, up to the next 9 or 0 pair.
CadResult<void> skip_header_variable(DxfPairStream& stream) {
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    // Running out of pairs is not an error here; the section loop meets the same end on its next
    // read.
    if (!pair) return {};
    // The stopping pair is given back because read_header_section must see it itself: a 9 names
    // the next variable and a 0 may be the ENDSEC that closes the section.
    if (pair->code == 9 || pair->code == 0) {
      stream.push_back(std::move(*pair));
      return {};
    }
  }
}

}  // namespace

// The view refers to a table with static storage, so it stays valid for the whole run and callers
// need not copy it.
std::span<const HeaderVariableRule> header_variable_rules() { return kHeaderVariableRules; }

const HeaderVariableRule* find_header_variable(std::string_view name) {
  // A cheap length test spares the hash lookup for names that cannot match. The limits come from
  // the table: $MENU has 5 characters and $INTERSECTIONDISPLAY has 20, so they must be widened
  // before a shorter or longer name is added, or that name is not found.
  if (name.size() < 5 || name.size() > 20) return nullptr;
  // Built once, on the first call that passes the length test; the language makes this
  // initialisation thread-safe. The map is deliberately never deleted, so lookups still work while
  // other static objects are being destroyed.
  static const auto* const by_name = [] {
    auto* map = new std::unordered_map<std::string_view, const HeaderVariableRule*>();
    // If a name were listed twice, emplace would keep the first entry. The stored pointers stay
    // valid because the table is a static array.
    for (const HeaderVariableRule& rule : kHeaderVariableRules) map->emplace(rule.name, &rule);
    return map;
  }();
  // The match is exact, including the leading dollar sign and letter case.
  const auto found = by_name->find(name);
  return found == by_name->end() ? nullptr : found->second;
}

// Reads at most two pairs and updates the point in place, so an axis that is not given keeps its
// value.
CadResult<void> read_header_point(DxfPairStream& stream, HeaderPoint2& point) {
  for (int read = 0; read < 2; ++read) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    // The end of the stream uses up one turn and is not an error, so the loop still ends after two
    // turns.
    if (!pair) continue;
    // A short point never swallows the next variable's name pair, which would lose that variable.
    if (pair->code == 9) {
      stream.push_back(std::move(*pair));
      return {};
    }
    const auto value = pair_as_real(*pair);
    // A pair without a real value is consumed and counts as one of the two; its axis is not
    // changed.
    if (!value) continue;
    // The remainder makes codes such as 110 and 120 behave like 10 and 20. A remainder of 20 or
    // more counts as Y and anything lower as X, so the order of the two pairs does not matter.
    if (pair->code % 100 >= 20) {
      point.y = *value;
    } else {
      point.x = *value;
    }
  }
  return {};
}

// Reads up to three coordinate pairs in any order and updates the point in place. A point given
// with codes 10 and 20 alone keeps its Z, since the pair after them ends the reading.
CadResult<void> read_header_value(DxfPairStream& stream, Vector3& point) {
  for (int read = 0; read < 3; ++read) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) continue;
    const std::int32_t axis = pair->code % 100;
    // A remainder outside 10..39 means the pair is not a coordinate. It goes back to the stream,
    // so neither a name pair (9) nor a section end (0) is lost when the point is short.
    if (axis < 10 || axis > 39) {
      stream.push_back(std::move(*pair));
      return {};
    }
    const auto value = pair_as_real(*pair);
    // The pair is already consumed and uses up one of the three turns, but its axis keeps the
    // earlier value.
    if (!value) continue;
    if (axis < 20) {
      point.x = *value;
    } else if (axis < 30) {
      point.y = *value;
    } else {
      point.z = *value;
    }
  }
  return {};
}

// Walks the section from one name pair to the next, and each variable's reader takes its own value
// pairs from the same stream. This works because those readers give back a name pair they meet, so
// the loop finds it on its next turn.
CadResult<void> read_header_section(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  // One state per call: the code page and custom property flags must last across variables but not
  // into another read.
  HeaderReadState state;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    // A stream that ends without ENDSEC is accepted, and the variables read so far are kept.
    if (!pair) return {};
    if (pair->code == 0) {
      // The ENDSEC pair is consumed, so the caller goes on after it. Other 0 pairs are passed over
      // and do not end the section.
      if (pair->text == "ENDSEC") return {};
      continue;
    }
    // Also drops value pairs a variable's reader left behind. For example, $LIMMIN given with
    // codes 10, 20 and 30 has two pairs read as its point, and the 30 is discarded here.
    if (pair->code != 9) continue;
    if (const HeaderVariableRule* rule = find_header_variable(pair->text)) {
      KESTRAND_TRY(read_header_variable(*rule, stream, document, state));
    } else {
      // An unknown variable may carry any number of pairs, so they are dropped as a group up to
      // the next name or 0 pair, and the document is not changed.
      KESTRAND_TRY(skip_header_variable(stream));
    }
  }
}

}  // namespace kestrand
