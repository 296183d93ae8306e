// Dimension styles: the DimStyle record with its Standard and ISO-25 values,
// the DIM-variable table and override application. The JSON forms are in
// dim_style_json.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorn/color/color.h"

namespace vorn::doc {

// One override value as read: nothing (null), a flag, a signed or unsigned
// integer, a real, a text or a colour. A style field takes it after the
// conversions of apply_dim_overrides. Kept typed rather than as a JSON value
// so that dimension records stay small; dim_override_to_json gives the JSON
// value that the conversion rules are applied to.
struct DimOverrideValue {
  using Value = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, color::Color>;
  Value value;

  DimOverrideValue() = default;
  DimOverrideValue(std::nullptr_t) {}
  DimOverrideValue(bool flag) : value(flag) {}
  DimOverrideValue(int number) : value(std::int64_t{number}) {}
  DimOverrideValue(long number) : value(std::int64_t{number}) {}
  DimOverrideValue(long long number) : value(std::int64_t{number}) {}
  DimOverrideValue(unsigned number) : value(std::uint64_t{number}) {}
  DimOverrideValue(unsigned long number) : value(std::uint64_t{number}) {}
  DimOverrideValue(unsigned long long number) : value(std::uint64_t{number}) {}
  DimOverrideValue(double number) : value(number) {}
  DimOverrideValue(std::string text) : value(std::move(text)) {}
  DimOverrideValue(std::string_view text) : value(std::string(text)) {}
  DimOverrideValue(const char* text) : value(std::string(text)) {}
  DimOverrideValue(color::Color color) : value(color) {}

  friend bool operator==(const DimOverrideValue&, const DimOverrideValue&) = default;
};

// Override key (a DIM variable or a field name, any letter case) to a value;
// walked in ascending byte order of the keys.
using DimOverrides = std::map<std::string, DimOverrideValue>;

// Every setting that decides how a dimension is drawn. The members are named
// after the keys of the JSON form and declared in the order of its array form.
// The member initialisers are the values of the "Standard" style. Angles are in
// degrees; lineweights in hundredths of a millimetre (-1 by layer, -2 by block,
// -3 default).
struct DimStyle {
  std::string name = "Standard";
  double scale = 1.0;                                     // DIMSCALE
  double arrowSize = 0.18;                                // DIMASZ
  double extOffset = 0.0625;                              // DIMEXO
  double extExtend = 0.18;                                // DIMEXE
  double textHeight = 0.18;                               // DIMTXT
  double textGap = 0.09;                                  // DIMGAP
  std::uint8_t decimals = 4;                              // DIMDEC
  std::uint8_t angularDecimals = 0;                       // DIMADEC
  double linearFactor = 1.0;                              // DIMLFAC
  std::uint8_t textAbove = 0;                             // DIMTAD
  bool textInsideHorizontal = true;                       // DIMTIH
  bool textOutsideHorizontal = true;                      // DIMTOH
  std::string arrowBlock;                                 // DIMBLK
  double tickSize = 0.0;                                  // DIMTSZ
  color::Color dimLineColor = color::Color::by_block();   // DIMCLRD
  color::Color extLineColor = color::Color::by_block();   // DIMCLRE
  color::Color textColor = color::Color::by_block();      // DIMCLRT
  std::uint8_t textFill = 0;                              // DIMTFILL
  color::Color textFillColor = color::Color::by_block();  // DIMTFILLCLR
  std::string textStyle = "Standard";                     // DIMTXSTY
  std::string post;                                       // DIMPOST
  double centerMark = 0.09;                               // DIMCEN
  std::uint8_t zeroSuppression = 0;                       // DIMZIN
  std::uint8_t linearUnit = 2;                            // DIMLUNIT
  bool tolerance = false;                                 // DIMTOL
  double tolPlus = 0.0;                                   // DIMTP
  double tolMinus = 0.0;                                  // DIMTM
  double baselineSpacing = 0.38;                          // DIMDLI
  bool annotative = false;
  std::string arrowBlock1;                  // DIMBLK1
  std::string arrowBlock2;                  // DIMBLK2
  double dimLineExtend = 0.0;               // DIMDLE
  std::uint8_t textJust = 0;                // DIMJUST
  double round = 0.0;                       // DIMRND
  std::string decimalSeparator = ".";       // DIMDSEP
  std::uint8_t fractionFormat = 0;          // DIMFRAC
  bool limits = false;                      // DIMLIM
  std::uint8_t tolDecimals = 4;             // DIMTDEC
  double tolScale = 1.0;                    // DIMTFAC
  std::uint8_t tolZeroSuppression = 0;      // DIMTZIN
  bool alt = false;                         // DIMALT
  double altFactor = 25.4;                  // DIMALTF
  std::uint8_t altDecimals = 2;             // DIMALTD
  std::string altPost;                      // DIMAPOST
  double altRound = 0.0;                    // DIMALTRND
  std::uint8_t altUnit = 2;                 // DIMALTU
  std::uint8_t altZeroSuppression = 0;      // DIMALTZ
  std::uint8_t altTolDecimals = 2;          // DIMALTTD
  std::uint8_t altTolZeroSuppression = 0;   // DIMALTTZ
  std::uint8_t angularUnit = 0;             // DIMAUNIT
  bool suppressExt1 = false;                // DIMSE1
  bool suppressExt2 = false;                // DIMSE2
  bool suppressDim1 = false;                // DIMSD1
  bool suppressDim2 = false;                // DIMSD2
  std::uint8_t fit = 3;                     // DIMATFIT
  bool textInside = false;                  // DIMTIX
  bool suppressOutsideArrows = false;       // DIMSOXD
  bool forceLineInside = false;             // DIMTOFL
  std::uint8_t textMove = 0;                // DIMTMOVE
  double textVerticalPos = 0.0;             // DIMTVP
  std::uint8_t tolJust = 1;                 // DIMTOLJ
  std::uint8_t angularZeroSuppression = 0;  // DIMAZIN
  std::uint8_t arcSymbol = 0;               // DIMARCSYM
  std::string leaderArrowBlock;             // DIMLDRBLK
  std::string dimLinetype;                  // DIMLTYPE
  std::string extLinetype1;                 // DIMLTEX1
  std::string extLinetype2;                 // DIMLTEX2
  std::int16_t dimLineweight = -2;          // DIMLWD
  std::int16_t extLineweight = -2;          // DIMLWE
  bool fixedExt = false;                    // DIMFXLON
  double fixedExtLength = 1.0;              // DIMFXL
  double jogAngle = 45.0;                   // DIMJOGANG
  double jogHeight = 1.5;                   // DIMJAG
  double breakSize = 0.125;                 // DIMBREAKSIZE
  bool userPositionedText = false;          // DIMUPT
  std::uint8_t textDirection = 0;           // DIMTXTDIRECTION

  // The "Standard" style (the member initialisers).
  static DimStyle standard();
  // "ISO-25": Standard with the metric sizes and placement of that style.
  static DimStyle iso25();

  // A copy with the overrides applied (keys not applied are dropped); an empty
  // map gives an exact copy.
  static DimStyle with_overrides(const DimStyle& style, const DimOverrides& overrides);

  // The JSON object form: one member per field; a non-finite real is null.
  static nlohmann::json to_json_value(const DimStyle& style);

  friend bool operator==(const DimStyle&, const DimStyle&) = default;
};

// The number of DimStyle fields (members of the JSON form).
inline constexpr std::size_t kDimStyleFieldCount = 77;

// The field names in declared order.
const std::vector<std::string_view>& dim_style_field_names();

// The field that an override key sets: compared ignoring ASCII case with each
// DIM variable and then its field name, in table order; then "name" and
// "annotative". None for any other key.
std::optional<std::string_view> dim_var_field(std::string_view key);

// Applies the overrides in key order through the JSON form; returns the keys
// that were not applied, in the order met. Keys that lose to a later key naming
// the same field are skipped without being returned.
std::vector<std::string> apply_dim_overrides(DimStyle& style, const DimOverrides& overrides);

// The winning key of each field: keys walked in byte order, keys without a
// field or naming `name` left out, a later key naming the same field replacing
// the earlier one. The views point into the map's keys and the static names.
std::unordered_map<std::string_view, std::string_view> collect_dim_overrides(const DimOverrides& overrides);

}  // namespace vorn::doc
