// The records the object body readers return: one per non-graphical record
// type, holding the fields in the order and with the meaning the record
// decoder copies into the codec's objects. Fields a release does not store keep
// the fixed defaults given here, so one record type serves every release.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/line_weight.h"
#include "kestrand/core/vector3.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/objects/data_object_bodies.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/objects/dynamic_block_bodies.h"
#include "kestrand/objects/extended_object_bodies.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/objects/linetype_style_bodies.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/objects/material_bodies.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/objects/mleader_context_bodies.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/objects/solid_history_bodies.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/objects/style_bodies.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/objects/table_content_bodies.h"
#include "kestrand/objects/cad_object.h"

namespace kestrand {

// DICTIONARY and ACDBDICTIONARYWDFLT.
struct DictionaryBody {
  // Entry i belongs to reference_codes[i], so sorting, inserting or erasing has to be done on both
  // vectors alike. With duplicates kept, a search for the first match and one for the last can
  // return different targets.
  std::vector<DictionaryEntry> entries;  // file order, duplicates kept
  // Per entry, the code its handle was stored with (3 for a hard-owned
  // target, written to DXF as 360; 2 for a soft-owned one, 350).
  std::vector<std::uint8_t> reference_codes;
  std::int16_t cloning = 0;              // group 281
  bool hard_owner = false;               // group 280
  friend bool operator==(const DictionaryBody&, const DictionaryBody&) = default;
};

// Holds the dictionary as a member instead of deriving from it, so code for plain dictionaries can
// be given that member unchanged.
struct DictionaryWithDefaultBody {
  DictionaryBody dictionary;
  // A plain integer, so a default that was never set and a stored handle of 0 look the same.
  std::uint64_t default_entry = 0;  // group 340
  friend bool operator==(const DictionaryWithDefaultBody&, const DictionaryWithDefaultBody&) = default;
};

struct DictionaryVarBody {
  std::string value;        // group 1
  std::uint8_t schema = 0;  // group 280
  friend bool operator==(const DictionaryVarBody&, const DictionaryVarBody&) = default;
};

// An object handle of an XRECORD with its reference kind: 1 soft owner,
// 2 hard owner, 3 soft pointer, 4 hard pointer, 0 anything else.
struct XrecordHandle {
  std::uint64_t value = 0;
  // Starts at the catch-all 0, so a handle whose kind was never set is not taken for one of the
  // four known kinds.
  std::uint8_t kind = 0;
  friend bool operator==(const XrecordHandle&, const XrecordHandle&) = default;
};

// The content is held twice, as raw bytes and as decoded items. Nothing here keeps the two in
// step: changing an item leaves data as it was, so a writer has to know which of them is current.
struct XrecordBody {
  std::vector<std::uint8_t> data;  // the packed item block as read
  std::vector<DataItem> items;
  std::vector<XrecordHandle> object_handles;
  // Signed and separate from data.size(). Check the sign before using it as a length, since -1
  // converted to an unsigned size becomes the largest value of that type.
  std::int32_t data_byte_count = 0;
  std::int16_t cloning = 0;  // group 280
  // Starts true, so a reader that gives up partway through the items has to clear it explicitly.
  bool parsed_completely = true;
  friend bool operator==(const XrecordBody&, const XrecordBody&) = default;
};

struct PlotSettingsBody {
  std::string page_setup_name;  // 1
  std::string printer_name;     // 2
  std::string paper_size;       // 4
  std::string style_sheet;      // 7
  // The plot view is given by this name or by plot_view_handle, depending on the release. The one
  // not stored keeps its default, empty or 0, so code that needs the view has to look at both.
  std::string plot_view_name;   // 6, AC1012 to AC1015 only
  std::int16_t layout_flags = 0;                      // 70
  // The empty braces matter: without them the four doubles would be indeterminate in a
  // default-initialised record. Index 0 is the left margin (40) and index 3 the top one (43).
  std::array<double, 4> margins{};                    // 40-43: left, bottom, right, top
  double paper_width = 0.0;                           // 44
  double paper_height = 0.0;                          // 45
  double origin_x = 0.0;                              // 46
  double origin_y = 0.0;                              // 47
  std::int16_t paper_units = 0;                       // 72
  std::int16_t rotation = 0;                          // 73
  std::int16_t plot_type = 0;                         // 74
  // Follows the order of the groups, whose numbers are not contiguous: index 1 is group 49 and
  // index 2 is group 140.
  std::array<double, 4> window{};                     // 48, 49, 140, 141
  double real_world_units = 0.0;                      // 142
  // Both halves of the ratio start at 0, so check for zero before dividing by either.
  double drawing_units = 0.0;                         // 143
  std::int16_t standard_scale_type = 0;               // 75
  double scale_factor = 0.0;                          // 147
  double image_origin_x = 0.0;                        // 148
  double image_origin_y = 0.0;                        // 149
  std::int16_t shade_plot_mode = 0;                   // 76
  std::int16_t shade_plot_resolution = 0;             // 77
  std::int16_t shade_plot_custom_dpi = 0;             // 78
  std::uint64_t plot_view_handle = 0;                 // 6, from AC1018
  std::uint64_t shade_plot_handle = 0;                // 333, from AC1021
  friend bool operator==(const PlotSettingsBody&, const PlotSettingsBody&) = default;
};

// The plot settings and the layout's own fields reuse group numbers: 1 is plot.page_setup_name and
// name, 70 is plot.layout_flags and flags, 76 is plot.shade_plot_mode and orthographic_type. A
// group number alone therefore does not identify a field.
struct LayoutBody {
  PlotSettingsBody plot;
  std::string name;                   // 1
  std::int16_t tab_order = 0;         // 71
  std::int16_t flags = 0;             // 70
  Vector3 insertion_base;             // 12
  // Two x, y pairs laid flat: limits[0] and limits[1] are groups 10 and 20, limits[2] and
  // limits[3] are groups 11 and 21.
  std::array<double, 4> limits{};     // 10, 20, 11, 21
  Vector3 ucs_origin;                 // 13
  Vector3 ucs_x_axis;                 // 16
  Vector3 ucs_y_axis;                 // 17
  double elevation = 0.0;             // 146
  std::int16_t orthographic_type = 0; // 76
  Vector3 extents_min;                // 14
  Vector3 extents_max;                // 15
  // Not derived from viewports; code that adds or removes a handle there has to update this count
  // itself.
  std::int32_t viewport_count = 0;
  std::uint64_t block_record = 0;          // 330
  std::uint64_t last_active_viewport = 0;  // 331
  std::uint64_t base_ucs = 0;              // 346
  std::uint64_t named_ucs = 0;             // 345
  std::vector<std::uint64_t> viewports;
  friend bool operator==(const LayoutBody&, const LayoutBody&) = default;
};

struct GroupBody {
  std::string description;       // 300
  // Kept as a 16-bit number, unlike the bool below, so a stored value other than 0 or 1 is not
  // lost.
  std::uint16_t unnamed = 0;     // 70
  bool selectable = false;       // 71
  std::vector<std::uint64_t> entities;  // 340
  friend bool operator==(const GroupBody&, const GroupBody&) = default;
};

// Entities are drawn in ascending order of sort_handle, not of their own handle: entity 0x2A with
// sort handle 0x10 comes before entity 0x15 with sort handle 0x20.
struct SortEntsEntry {
  std::uint64_t sort_handle = 0;  // 5
  std::uint64_t entity = 0;       // 331
  friend bool operator==(const SortEntsEntry&, const SortEntsEntry&) = default;
};

struct SortEntsTableBody {
  std::vector<SortEntsEntry> entries;
  std::uint64_t block_record = 0;  // 330
  friend bool operator==(const SortEntsTableBody&, const SortEntsTableBody&) = default;
};

struct ScaleBody {
  std::string name;            // 300
  // The scale is the quotient of the two units: 1 paper unit to 50 drawing units gives 1 / 50 =
  // 0.02. Both start at 0, so an unfilled record has no usable quotient.
  double paper_units = 0.0;    // 140
  double drawing_units = 0.0;  // 141
  std::int16_t flag = 0;       // 70
  bool unit_scale = false;     // 290
  friend bool operator==(const ScaleBody&, const ScaleBody&) = default;
};

struct MLineStyleElementBody {
  double offset = 0.0;         // 49
  // The number means nothing without the release: 5 is the index 5 before AC1032 but the handle 5
  // in AC1032. The type is signed, so a negative index can be held as well.
  std::int64_t linetype = 0;   // 6: an index before AC1032, a handle value in AC1032
  CadColor color = CadColor::by_layer();  // 62
  friend bool operator==(const MLineStyleElementBody&, const MLineStyleElementBody&) = default;
};

struct MLineStyleBody {
  std::string name;         // 2
  std::string description;  // 3
  std::int16_t flags = 0;   // 70
  CadColor fill_color = CadColor::by_layer();  // 62
  double start_angle = 0.0;  // 51
  double end_angle = 0.0;    // 52
  std::vector<MLineStyleElementBody> elements;
  friend bool operator==(const MLineStyleBody&, const MLineStyleBody&) = default;
};

struct ImageDefBody {
  std::int32_t class_version = 0;  // 90
  // Width and height are the image size in pixels, while pixel_width and pixel_height are the size
  // of one pixel: 800 pixels of 0.01 units each make an image 8 units wide.
  double width = 0.0;              // 10
  double height = 0.0;             // 20
  std::string file_path;           // 1
  bool loaded = false;             // 280
  std::uint8_t resolution_units = 0;  // 281
  double pixel_width = 0.0;        // 11
  double pixel_height = 0.0;       // 21
  friend bool operator==(const ImageDefBody&, const ImageDefBody&) = default;
};

struct RasterVariablesBody {
  std::int32_t class_version = 0;  // 90
  std::int16_t image_frame = 0;    // 70
  std::int16_t image_quality = 0;  // 71
  std::int16_t units = 0;          // 72
  friend bool operator==(const RasterVariablesBody&, const RasterVariablesBody&) = default;
};

// PDFDEFINITION, DWFDEFINITION and DGNDEFINITION.
struct UnderlayDefinitionBody {
  // One type serves all three definition kinds and has no field telling them apart, so the caller
  // has to keep the kind alongside the record.
  std::string file_name;  // 1
  std::string name;       // 2: sheet, page or model
  friend bool operator==(const UnderlayDefinitionBody&, const UnderlayDefinitionBody&) = default;
};

}  // namespace kestrand
