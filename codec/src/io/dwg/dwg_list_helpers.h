// Small list readers of the DWG record decoder (bit-coded double runs, values
// paired with handle references, MLINESTYLE element linetypes) and the
// gathering of the class records a drawing needs for DWG export.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/classes.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "kestrand/core/cad_color.h"
#include "kestrand/document/dwg_version.h"

namespace kestrand {

// Reads end - start bit doubles from the record's main stream (none when
// start >= end).
std::vector<double> read_bd_list(MergedReader& reader, std::int32_t start, std::int32_t end);

// One handle reference per value, in the order of the values: (handle, value).
std::vector<std::pair<std::uint64_t, double>> read_handle_pairs(MergedReader& reader,
                                                                const std::vector<double>& values);

struct MLineStyleElementReference {
  double offset = 0.0;
  CadColor color = CadColor::by_layer();
  std::uint64_t linetype = 0;  // an index before AC1032, a handle from AC1032 on
};

struct MLineStyleElementLinetype {
  std::string linetype_name;
  double offset = 0.0;
  CadColor color = CadColor::by_layer();
  friend bool operator==(const MLineStyleElementLinetype&, const MLineStyleElementLinetype&) = default;
};

// Turns the elements' linetype references into names. Up to AC1027 the
// reference indexes `linetype_names` (the file's linetype table order; 32767
// means "ByLayer"); from AC1032 on it is a handle looked up in
// `names_by_handle`. Unresolved references give "BYLAYER".
std::vector<MLineStyleElementLinetype> mline_style_element_linetypes(
    const std::vector<MLineStyleElementReference>& elements, const std::vector<std::string>& linetype_names,
    const std::unordered_map<std::uint64_t, std::string>& names_by_handle, DwgVersion version);

// Gathers each needed class record once, in the order of the names (the
// entities' type names, then the objects' type names, then further names, as
// the DWG writer lists them), each a copy of the record as stored: names
// without a class, and names whose class (by its upper-cased DXF name) was
// already taken, yield nothing.
std::vector<DxfClass> gather_class_records(const std::vector<std::string_view>& names,
                                           const ClassCollection& classes);

}  // namespace kestrand
