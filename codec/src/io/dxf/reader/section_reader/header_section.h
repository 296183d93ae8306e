// The HEADER section: the drawing's header variables, its summary texts and
// version; $ACADVER and $DWGCODEPAGE also choose the code page of the rest of
// the stream.
#pragma once

#include <span>
#include <string_view>
#include <variant>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/reader/section_reader.h"

namespace kestrand {

CadResult<void> read_header_section(DxfSectionReader& reader, CadDocument& document);

// A 2D header point: exactly two pairs are used; a real value sets x when its
// code's last two digits are below 20, else y. A name pair (code 9) is not
// used: it is pushed back and ends the point.
CadResult<void> read_header_point(DxfPairStream& stream, HeaderPoint2& point);
// A 3D header point: up to three pairs whose codes end in 10..39 set x, y or
// z; the first other pair is pushed back and ends the point.
CadResult<void> read_header_value(DxfPairStream& stream, Vector3& point);

// How one header variable's value is taken.
enum class HeaderRule : std::uint8_t {
  Real,
  Angle,  // degrees in the file, radians in the field
  Int16,
  Int32,
  Int64,
  Int16Clamp2,
  Text,
  FlagIsOne,
  FlagPositive,
  FlagBool,
  FlagBoolElseTrue,
  Colour,
  Character,
  Point2,
  Point3,
  ClampedReal,
  Ignored,
  Version,
  CodePage,
  HandSeed,
  TextTwice,  // the header field and the summary field of the same name
  SummaryText,
  CustomTag,
  CustomValue,
  ViewReal,
  ViewAngle,
  ViewInt16,
  ViewPoint2,  // read as a 3D point, x and y kept
  ViewPoint3,
};

using HeaderField =
    std::variant<std::monostate, double HeaderVariables::*, std::int16_t HeaderVariables::*,
                 std::int32_t HeaderVariables::*, std::int64_t HeaderVariables::*, bool HeaderVariables::*,
                 std::string HeaderVariables::*, CadColor HeaderVariables::*, Vector3 HeaderVariables::*,
                 HeaderPoint2 HeaderVariables::*, double HeaderViewSettings::*, std::int16_t HeaderViewSettings::*,
                 Vector3 HeaderViewSettings::*, HeaderPoint2 HeaderViewSettings::*, std::string SummaryInfo::*>;

struct HeaderVariableRule {
  std::string_view name;
  HeaderRule rule;
  HeaderField field;
};

// Every recognised variable name with its rule and field.
std::span<const HeaderVariableRule> header_variable_rules();
const HeaderVariableRule* find_header_variable(std::string_view name);

}  // namespace kestrand
