// DIMSTYLE records: one field per dimension variable.
#include <utility>
#include <variant>

#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/record_sections.h"
#include "io/dxf/reader/section_reader/table_records.h"
#include "vorn/base/numbers.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

namespace {

using DimField = std::variant<double DimStyleRecord::*, std::int16_t DimStyleRecord::*, bool DimStyleRecord::*,
                              std::uint64_t DimStyleRecord::*, std::string DimStyleRecord::*>;

// Ties a group code to the record member it fills. The type of the member pointer held in the
// variant also decides how the pair's text is parsed.
struct DimCode {
  std::int32_t code;
  DimField field;
};

// Each code appears once, so the order of entries has no effect. A new variable needs only a line
// here if its member has one of the five variant types. Codes 294 and 295 share one field, and the
// later pair wins. Codes that read_dimstyle_record handles in its switch, such as 70 and 90, never
// get this far.
const DimCode kDimCodes[] = {
    {3, &DimStyleRecord::dimpost},       {4, &DimStyleRecord::dimapost},      {5, &DimStyleRecord::dimblk_name},
    {6, &DimStyleRecord::dimblk1_name},  {7, &DimStyleRecord::dimblk2_name},  {40, &DimStyleRecord::dimscale},
    {41, &DimStyleRecord::dimasz},       {42, &DimStyleRecord::dimexo},       {43, &DimStyleRecord::dimdli},
    {44, &DimStyleRecord::dimexe},       {45, &DimStyleRecord::dimrnd},       {46, &DimStyleRecord::dimdle},
    {47, &DimStyleRecord::dimtp},        {48, &DimStyleRecord::dimtm},        {49, &DimStyleRecord::dimfxl},
    {69, &DimStyleRecord::dimtfill},     {71, &DimStyleRecord::dimtol},       {72, &DimStyleRecord::dimlim},
    {73, &DimStyleRecord::dimtih},       {74, &DimStyleRecord::dimtoh},       {75, &DimStyleRecord::dimse1},
    {76, &DimStyleRecord::dimse2},       {77, &DimStyleRecord::dimtad},       {78, &DimStyleRecord::dimzin},
    {79, &DimStyleRecord::dimazin},      {140, &DimStyleRecord::dimtxt},      {141, &DimStyleRecord::dimcen},
    {142, &DimStyleRecord::dimtsz},      {143, &DimStyleRecord::dimaltf},     {144, &DimStyleRecord::dimlfac},
    {145, &DimStyleRecord::dimtvp},      {146, &DimStyleRecord::dimtfac},     {147, &DimStyleRecord::dimgap},
    {148, &DimStyleRecord::dimaltrnd},   {170, &DimStyleRecord::dimalt},      {171, &DimStyleRecord::dimaltd},
    {172, &DimStyleRecord::dimtofl},     {173, &DimStyleRecord::dimsah},      {174, &DimStyleRecord::dimtix},
    {175, &DimStyleRecord::dimsoxd},     {176, &DimStyleRecord::dimclrd},     {177, &DimStyleRecord::dimclre},
    {178, &DimStyleRecord::dimclrt},     {179, &DimStyleRecord::dimadec},     {270, &DimStyleRecord::dimunit},
    {271, &DimStyleRecord::dimdec},      {272, &DimStyleRecord::dimtdec},     {273, &DimStyleRecord::dimaltu},
    {274, &DimStyleRecord::dimalttd},    {275, &DimStyleRecord::dimaunit},    {276, &DimStyleRecord::dimfrac},
    {277, &DimStyleRecord::dimlunit},    {278, &DimStyleRecord::dimdsep},     {279, &DimStyleRecord::dimtmove},
    {280, &DimStyleRecord::dimjust},     {281, &DimStyleRecord::dimsd1},      {282, &DimStyleRecord::dimsd2},
    {283, &DimStyleRecord::dimtolj},     {284, &DimStyleRecord::dimtzin},     {285, &DimStyleRecord::dimaltz},
    {286, &DimStyleRecord::dimalttz},    {287, &DimStyleRecord::dimfit},      {288, &DimStyleRecord::dimupt},
    {289, &DimStyleRecord::dimatfit},    {290, &DimStyleRecord::dimfxlon},    {294, &DimStyleRecord::dimtxtdirection},
    {295, &DimStyleRecord::dimtxtdirection}, {340, &DimStyleRecord::dimtxsty}, {341, &DimStyleRecord::dimldrblk},
    {342, &DimStyleRecord::dimblk},      {343, &DimStyleRecord::dimblk1},     {344, &DimStyleRecord::dimblk2},
    {345, &DimStyleRecord::dimltype},    {346, &DimStyleRecord::dimltex1},    {347, &DimStyleRecord::dimltex2},
    {371, &DimStyleRecord::dimlwd},      {372, &DimStyleRecord::dimlwe},
};

// Null means that the code is no dimension variable, and the caller then ignores the pair.
const DimCode* dim_code(std::int32_t code) {
  for (const DimCode& entry : kDimCodes) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// The variant holds exactly one alternative, so one branch runs. A value that does not parse
// leaves the field alone, which keeps the default set before the loop; text is taken as it stands.
void apply_dim_code(DimStyleRecord& style, const DimCode& entry, const DxfPair& pair) {
  if (const auto* real = std::get_if<double DimStyleRecord::*>(&entry.field)) {
    // get_if returns a pointer to the stored member pointer, hence two stars: the inner one yields
    // the member pointer and the outer one is part of the member access operator.
    if (const auto value = pair_as_real(pair)) style.**real = *value;
  } else if (const auto* number = std::get_if<std::int16_t DimStyleRecord::*>(&entry.field)) {
    if (const auto value = pair_as_int16(pair)) style.**number = *value;
  } else if (const auto* flag = std::get_if<bool DimStyleRecord::*>(&entry.field)) {
    // Flags are read as integers, and any non-zero number, 2 as well as 1, gives true.
    if (const auto value = pair_as_int16(pair)) style.**flag = *value != 0;
  } else if (const auto* handle = std::get_if<std::uint64_t DimStyleRecord::*>(&entry.field)) {
    // Handles are hexadecimal text: "1F" is stored as 31.
    if (const auto value = vorn::parse_hex_uint64(pair.text)) style.**handle = *value;
  } else if (const auto* text = std::get_if<std::string DimStyleRecord::*>(&entry.field)) {
    style.**text = pair.text;
  }
}

}  // namespace

// Reads pairs up to the next 0 pair, which goes back for the caller, then resolves the text style
// and stores the record. An error from the stream inside the loop returns before the insert, so a
// half-read style is not stored.
CadResult<void> read_dimstyle_record(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  stream.set_xdata_capture(true);
  // This name stays when the record has no group 2.
  DimStyleRecord style = DimStyleRecord::named("Standard");
  // These values must be set before the loop: they stand for each variable that the record omits
  // or gives in unreadable form, and a good pair overwrites them.
  style.dimdli = 0.38;
  style.dimgap = 0.09;
  style.dimexe = 0.18;
  style.dimexo = 0.0625;
  style.dimsah = false;
  style.dimtih = true;
  style.dimtoh = true;
  style.dimtad = 0;
  style.dimdec = 4;
  style.dimzin = 0;
  style.dimaltd = 2;
  style.dimalttd = 2;
  style.dimtdec = 4;
  style.dimtolj = 1;
  style.dimtzin = 0;
  bool flags_seen = false;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) break;
    if (pair->code == 0) {
      stream.push_back(std::move(*pair));
      break;
    }
    // Inside this switch, continue fetches the next pair, while break leads on to the table
    // look-up below. A new case that ends in break would also be looked up in the table.
    switch (pair->code) {
      case 2: style.name = std::move(pair->text); continue;
      // The handle comes from 105 because code 5 is a block name in the table above.
      case 105:
        if (const auto handle = vorn::parse_hex_uint64(pair->text)) style.handle = *handle;
        continue;
      case 50:
        // The file gives degrees and the record keeps radians: 45 becomes about 0.785.
        if (const auto value = pair_as_real(*pair)) style.dimjogang = *value * kRadiansPerDegree;
        continue;
      case 70:
        if (const auto value = pair_as_int16(*pair)) {
          // Group 70 has two meanings, told apart by order. With 70/64 followed by 70/3, the first
          // marks the style as referenced and the second sets dimtfillclr to 3. Only a readable
          // value sets flags_seen, so after an unreadable first 70 the next one is taken as the
          // flags.
          if (flags_seen) {
            style.dimtfillclr = *value;
          } else {
            // The bits are tested independently: 48 is 16 + 32, so it sets the first two flags and
            // clears the third.
            style.xref_dependent = (*value & 16) != 0;
            style.xref_resolved = (*value & 32) != 0;
            style.referenced = (*value & 64) != 0;
            flags_seen = true;
          }
        }
        continue;
      case 90:
        if (const auto value = pair_as_int32(*pair)) {
          // Keeps the low 16 bits and reinterprets them as signed: 65537 becomes 1 and 65535
          // becomes -1. The unsigned steps make the truncation explicit.
          style.dimarcsym = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value)));
        }
        continue;
      case 1001:
        // Data of other applications is not read as a run. Its pairs come through the loop one at
        // a time and match nothing, since the table ends at code 372.
        if (pair->text == "AcadAnnotative") style.annotative = KESTRAND_TRY(read_annotative_xdata(stream, *pair));
        continue;
      default: break;
    }
    if (const DimCode* entry = dim_code(pair->code)) apply_dim_code(style, *entry, *pair);
  }
  // The text style named by handle: the first one read with that handle.
  if (style.dimtxsty != 0) {
    // Only text styles already in the document can match, so those read after this record are not
    // found. Without a match text_style_name keeps its initial value.
    for (const auto& entry : document.text_styles) {
      if (entry.second.handle != style.dimtxsty) continue;
      style.text_style_name = entry.second.name;
      break;
    }
  }
  // The style is moved from here, so every change to it has to come before this line.
  document.dim_styles.insert(std::move(style));
  reader.count_record();
  // By this point the style is stored and counted, so an error returned from here does not undo
  // either.
  return read_common_record_data(stream, document);
}

}  // namespace kestrand
