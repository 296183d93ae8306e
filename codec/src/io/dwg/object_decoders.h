// The object cases of the record decoder: the body readers of non-graphical
// records called by dispatch code (fixed type codes and class-based records
// resolved through the classes section), and the codec object made from what
// they read. Small conversions the object cases share are declared here so
// they can be tested on their own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/extended_object_members.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/linetype_style_bodies.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/mleader_context_bodies.h"
#include "io/dwg/record_decoder.h"

namespace kestrand {

// Reads the body of a non-graphical record and stores the object in the chunk
// under the item's handle. False when the record has no reader yet (the
// caller keeps it raw). Reader faults stay in the record's streams.
bool decode_object_record(const DecodeContext& context, const DecodeWorkItem& item, const ObjectCommonData& data,
                          MergedReader& record, DecodedChunk& chunk);

// The object-context data record of an upper-cased class name whose layout
// is known; none (nothing read) for other names.
std::optional<ObjectContextData> read_object_context_data(MergedReader& record, std::string_view name,
                                                          DwgVersionClass version_class, DwgVersion version);

// The multileader context block of the codec from the one a DWG record holds
// (the record's texts and lists are moved out).
MultiLeaderContext multileader_context_from_record(MLeaderContextData& record);
// The same, copied into an existing context block (its roots are replaced).
void copy_multileader_context(MLeaderContextData& record, MultiLeaderContext& out);

// The handles a complex line-style component refers to: its one handle, the
// first handle of each pair, or the leading handle followed by the handle of
// each entry; empty for the other forms.
std::vector<std::uint64_t> record_handle_list(const LinetypeComponentBody& component);

// The settings the document keeps of a decoded section view style.
SectionViewStyleSummary section_view_style_summary(const SectionViewStyle& style);
// Reads those settings straight from a section view style record after its
// common data (`ac1032`: the record has the later header); an invalid summary
// (state 2) when the identifier height, arrow size or arrow extension is not
// finite. Non-finite offsets and end length read as 0. Stream faults stay in
// the record.
SectionViewStyleSummary read_section_view_style_summary(MergedReader& record, bool ac1032);

// True for the class names of annotation-scale context data records.
bool is_object_context_data_class(std::string_view name);

// The standard scale type of plot settings: 0 stays, 1..15 become 1, 16..31
// stay, anything else becomes 1.
std::uint8_t plot_standard_scale_from_number(std::int16_t number);

// An image size in pixels from the stored double: NaN and negatives give 0,
// values above 2^32-1 are clamped, the rest truncated.
std::uint32_t image_pixel_count(double stored);

// The plot window corners ordered so the first is the lower left one; a NaN
// component takes the other corner's value.
std::array<double, 4> normalized_plot_window(const std::array<double, 4>& window);

}  // namespace kestrand
