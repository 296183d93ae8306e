/*
 * Turns one entity record into an entity object and files it in the chunk. The dispatch code picks
 * a case. That case lets a reader consume the body from the stream, maps the result onto the
 * entity with out-of-range values replaced, moves the common data in and pushes the entity.
 * Attributes are the exception: they are staged under their owner's handle. Codes without a case
 * here go through a chain of family decoders until one takes the record. Without the reader
 * header, the whole decoder shrinks to a stub that refuses every record.
 */
#include "io/dwg/entity_decoders.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include <fmt/format.h>

#include "entities/new_insert.h"
#include "entities/record_class_names.h"

// The body readers live with the object reader; this file calls those that
// exist and leaves every other type to be kept raw by the caller.
#if __has_include("io/dwg/dwg_stream_readers/object_reader/entities/entity_records.h")
#define KESTRAND_HAS_ENTITY_READERS 1
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_records.h"
#include "io/dwg/entity_decoders_p.h"
#else
// Selects the stub decoder at the end of the file; table_name_or lies outside the switch and is
// built either way.
#define KESTRAND_HAS_ENTITY_READERS 0
#endif

namespace kestrand {

// Looks the handle up once and returns a copy, so the result does not depend on the map or on the
// fallback's storage. Only a missing handle gives the fallback: an entry whose name is empty is
// returned as it is.
std::string table_name_or(const std::unordered_map<std::uint64_t, std::string>& names, std::uint64_t handle,
                          std::string_view fallback) {
  // A single find, not operator[], which could not be used on a const map and would add an entry
  // for an unknown handle.
  const auto it = names.find(handle);
  return it == names.end() ? std::string(fallback) : it->second;
}

#if KESTRAND_HAS_ENTITY_READERS

namespace {

using entity_decoding::block_name_for_handle;
using entity_decoding::push_decoded_entity;
using entity_decoding::push_staged_attribute;
using entity_decoding::text_style_name_for_handle;

// Shared by TEXT and both attribute kinds. It copies the alignments unchecked, so clamp_alignments
// has to run afterwards, and it leaves the alignment point and the thickness to the caller because
// the kinds treat them differently.
template <class Target>
void copy_text_data(const DecodeContext& context, const TextDataRecord& data, Target& out) {
  out.text = data.text;
  out.style_name = text_style_name_for_handle(context, data.style_handle);
  out.insertion_point = data.insertion_point;
  out.height = data.height;
  out.rotation = data.rotation;
  out.width_factor = data.width_factor;
  out.oblique_angle = data.oblique_angle;
  out.normal = data.extrusion;
  out.generation_flags = static_cast<std::int16_t>(data.generation_flags);
  out.horizontal_alignment = static_cast<std::uint8_t>(data.horizontal_alignment);
  out.vertical_alignment = static_cast<std::uint8_t>(data.vertical_alignment);
}

// Alignments outside their ranges read as left and baseline.
template <class Target>
void clamp_alignments(const TextDataRecord& data, Target& out) {
  // Tests the record's values, not the narrowed copies in `out`: a value such as 258 is cut to 2
  // in 8 bits and would look valid there. Run before copy_text_data, the resets would be
  // overwritten.
  if (data.horizontal_alignment > 5) out.horizontal_alignment = 0;
  if (data.vertical_alignment < 1 || data.vertical_alignment > 3) out.vertical_alignment = 0;
}

// The lines of an attribute value: one more than the "\P" breaks it holds.
std::size_t attribute_line_count(std::string_view value) {
  // Starts at one, so an empty value counts as one line; "a\Pb\Pc" holds two breaks and gives 3.
  // The search resumes two characters on, past the break just counted.
  std::size_t lines = 1;
  for (std::size_t at = value.find("\\P"); at != std::string_view::npos; at = value.find("\\P", at + 2)) ++lines;
  return lines;
}

// The attribute flags of a record's flag byte, one per bit value.
struct AttributeFlags {
  // The order of these fields matters, since attribute_flags_from_bits fills them by position;
  // swapping two of them would swap their meaning without a compile error.
  bool invisible = false;  // 1
  bool constant = false;   // 2
  bool verify = false;     // 4
  bool preset = false;     // 8
  bool flag_bit4 = false;  // 16
  bool flag_bit7 = false;  // 128
};

// Bits 32 and 64 have no field and are dropped. For example 137 is 128 + 8 + 1 and sets flag_bit7,
// preset and invisible.
AttributeFlags attribute_flags_from_bits(std::uint8_t bits) {
  return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0, (bits & 128) != 0};
}

// Fills the part that ATTRIB and ATTDEF have in common. The text must be copied first, because the
// line count further down is taken from `out.text`, not from the record.
template <class Target>
void copy_attribute(const DecodeContext& context, const AttributeRecord& r, Target& out) {
  copy_text_data(context, r.data, out);
  clamp_alignments(r.data, out);
  // The attribute kinds hold the alignment point as a plain point, so it is
  // kept as read even where TEXT would leave it out.
  out.alignment_point = r.data.alignment_point;
  // Capped at the largest value the field's type can hold, so that a text with very many breaks
  // cannot wrap to a small or negative count.
  out.line_count = static_cast<decltype(out.line_count)>(std::min<std::size_t>(
      attribute_line_count(out.text), static_cast<std::size_t>(std::numeric_limits<decltype(out.line_count)>::max())));
  out.tag = r.tag;
  out.field_length = r.field_length;
  const AttributeFlags flags = attribute_flags_from_bits(r.flags);
  out.invisible = flags.invisible;
  out.constant = flags.constant;
  out.verify = flags.verify;
  out.preset = flags.preset;
  out.flag_bit4 = flags.flag_bit4;
  out.flag_bit7 = flags.flag_bit7;
  // Only types 2 and 4 are kept as the flag, everything else becomes 0. The multiline test below
  // is wider: type 3 counts as multiline while its flag is 0.
  out.mtext_flag = r.attribute_type == 2 || r.attribute_type == 4 ? r.attribute_type : 0;
  out.is_multiline = r.attribute_type >= 2;
  // Both conditions are needed: the pointer-like member may be empty even for a multiline type,
  // and a single-line attribute keeps no embedded text.
  if (out.is_multiline && r.embedded_mtext) out.embedded_mtext = entity_decoding::build_embedded_mtext(context, *r.embedded_mtext);
  out.lock_position = r.lock_position;
}

}  // namespace

// Maps an MTEXT record to the entity for both standalone MTEXT and the text embedded in an
// attribute, so a change to a fallback here affects both. The caller hands over the common data by
// value.
MText entity_decoding::mtext_from_record(const DecodeContext& context, const MTextRecord& r,
                                         CadEntityCommon common) {
  MText m;
  m.common = std::move(common);
  m.text = r.text;
  m.style_name = text_style_name_for_handle(context, r.style_handle);
  m.insertion_point = r.insertion_point;
  m.x_axis_direction = r.x_axis_direction;
  // The angle is derived, in radians, from the X axis direction, whose z part is ignored: (0, 1,
  // 0) gives about 1.571 and (1, 1, 0) about 0.785. The direction itself is kept beside it.
  m.rotation = std::atan2(r.x_axis_direction.y, r.x_axis_direction.x);
  m.normal = r.extrusion;
  m.height = r.text_height;
  m.reference_width = r.reference_width;
  // A height of 0 means none is defined, so the member then stays as a new MText has it.
  if (r.reference_height != 0.0) m.defined_height = r.reference_height;
  m.line_spacing_factor = r.line_spacing_factor;
  // Values outside their ranges fall back to the MTEXT defaults.
  m.line_spacing_style = r.line_spacing_style == 2 ? 2 : 1;
  // Attachment points run from 1 to 9; 0 or 12 becomes 1. The range is tested before the narrowing
  // cast, so no large value can wrap into it.
  m.attachment_point = r.attachment >= 1 && r.attachment <= 9 ? static_cast<std::uint8_t>(r.attachment) : 1;
  m.drawing_direction = r.drawing_direction == 3 || r.drawing_direction == 5
                            ? static_cast<std::uint8_t>(r.drawing_direction)
                            : 1;
  // The record keeps the text's extents height (DXF 43) before its width (42).
  m.vertical_height = r.extents_first;
  m.horizontal_width = r.extents_second;
  m.background_fill_flags = r.background_flags;
  m.background_color = r.background_color;
  m.background_scale = r.background_scale;
  m.background_transparency = r.background_transparency;
  m.column_type = static_cast<std::int16_t>(r.column_type);
  m.column_count = r.column_count;
  m.column_flow_reversed = r.column_flow_reversed;
  m.column_auto_height = r.column_auto_height;
  m.column_width = r.column_width;
  m.column_gutter = r.column_gutter;
  m.column_heights = r.column_heights;
  return m;
}

// Embedded text has no common entity data of its own, so it gets default values.
MText entity_decoding::build_embedded_mtext(const DecodeContext& context, const MTextRecord& record) {
  return mtext_from_record(context, record, CadEntityCommon{});
}

// `common` is moved from once a case claims the record, so after a true result the caller must not
// rely on its contents. No case of this switch touches it for a code it does not handle, which
// leaves it whole for the decoders tried afterwards.
bool decode_entity_body(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                        CadEntityCommon& common, DecodedChunk& chunk) {
  const DwgVersionClass vc = context.reader->version_class();
  const DwgVersion version = context.reader->version();
  switch (item.dispatch_code) {
    case 1: {
      TextDataRecord data;
      DwgObjectReader::read_text(data, record, vc);
      Text text;
      text.common = std::move(common);
      copy_text_data(context, data, text);
      // Only a text aligned other than left and baseline keeps its alignment point. The raw values
      // decide, so a horizontal alignment of 9 keeps the point although the alignment itself then
      // falls back to 0.
      if (data.horizontal_alignment != 0 || data.vertical_alignment != 0) text.alignment_point = data.alignment_point;
      clamp_alignments(data, text);
      text.thickness = data.thickness;
      push_decoded_entity(chunk, std::move(text));
      return true;
    }
    case 2: {
      AttributeRecord data;
      DwgObjectReader::read_attrib(data, record, vc, version);
      Attrib attrib = Attrib::make(data.tag, data.data.text);
      attrib.common = std::move(common);
      copy_attribute(context, data, attrib);
      // Taken from the attribute because `common` has already been moved from, and copied out
      // before the attribute itself is moved in the next call.
      const std::uint64_t owner = attrib.common.owner_handle;
      push_staged_attribute(chunk.attributes_by_owner, owner, std::move(attrib));
      return true;
    }
    case 3: {
      AttributeRecord data;
      DwgObjectReader::read_attdef(data, record, vc, version);
      AttDef attdef = AttDef::make(data.tag, data.prompt, data.data.text);
      attdef.common = std::move(common);
      copy_attribute(context, data, attdef);
      push_decoded_entity(chunk, std::move(attdef));
      return true;
    }
    // The name is the only thing read from the body here; the base point is set to the origin.
    case 4: {
      // The name as the record stores it; the repair step later gives every
      // BLOCK entity that a block record names that record's name.
      Block block = Block::make(record.read_text(), Vector3{0.0, 0.0, 0.0});
      block.common = std::move(common);
      push_decoded_entity(chunk, std::move(block));
      return true;
    }
    // Nothing is read from the body: the entity consists of its common data.
    case 5: {
      BlockEnd end;
      end.common = std::move(common);
      push_decoded_entity(chunk, std::move(end));
      return true;
    }
    // INSERT and MINSERT share the entity type. A MINSERT record contains a whole insert, which is
    // copied to `data` so that the mapping below serves both.
    case 7:
    case 8: {
      InsertRecord data;
      MInsertRecord multiple;
      std::optional<std::uint64_t> view_rep;
      if (item.dispatch_code == 8) {
        DwgObjectReader::read_minsert(multiple, record, vc);
        data = multiple.insert;
      } else {
        DwgObjectReader::read_insert(data, record, vc);
        // A view-representation block reference carries one more handle.
        const DxfClass* found =
            item.stored_type >= 500 ? context.reader->find_class(static_cast<std::uint16_t>(item.stored_type)) : nullptr;
        // Only stored types from 500 up are looked up as classes, and an unknown class passes as
        // no name. The extra handle has to be read straight after the insert body, since the
        // reader moves forward through the stream; a null handle leaves `view_rep` unset.
        if (is_view_rep_block_reference_class(found ? std::optional<std::string_view>(found->dxf_name) : std::nullopt)) {
          if (const std::uint64_t view = record.read_handle_reference(); view != 0) view_rep = view;
        }
      }
      Insert insert = new_insert(block_name_for_handle(context, data.block_header), data.insertion_point);
      insert.common = std::move(common);
      if (view_rep) insert.view_rep_handle = *view_rep;
      // A zero scale factor would collapse the block; the smallest kept is 1e-12.
      const auto least_scale = [](double f) { return std::fabs(f) < 1e-12 ? 1e-12 : f; };
      // The magnitude is tested, so a mirrored scale of -2 stays as it is, while 0 and -1e-13 both
      // become 1e-12.
      insert.scale_factors = Vector3{least_scale(data.scale.x), least_scale(data.scale.y), least_scale(data.scale.z)};
      insert.rotation = data.rotation;
      insert.normal = data.extrusion;
      // A plain INSERT keeps the counts and spacings that new_insert gave it.
      if (item.dispatch_code == 8) {
        insert.column_count = multiple.column_count;
        insert.row_count = multiple.row_count;
        insert.column_spacing = multiple.column_spacing;
        insert.row_spacing = multiple.row_spacing;
        insert.is_minsert = true;
      }
      push_decoded_entity(chunk, std::move(insert));
      return true;
    }
    // From here on the simple shapes need no intermediate record: the reader writes straight into
    // the entity, whose common data is already in place.
    case 17: {
      Arc arc;
      arc.common = std::move(common);
      DwgObjectReader::read_arc(arc, record);
      push_decoded_entity(chunk, std::move(arc));
      return true;
    }
    case 18: {
      Circle circle;
      circle.common = std::move(common);
      DwgObjectReader::read_circle(circle, record);
      push_decoded_entity(chunk, std::move(circle));
      return true;
    }
    case 19: {
      Line line;
      line.common = std::move(common);
      DwgObjectReader::read_line(line, record, vc);
      push_decoded_entity(chunk, std::move(line));
      return true;
    }
    case 27: {
      Point point;
      point.common = std::move(common);
      DwgObjectReader::read_point(point, record);
      push_decoded_entity(chunk, std::move(point));
      return true;
    }
    case 28: {
      Face3D face;
      face.common = std::move(common);
      DwgObjectReader::read_3dface(face, record, vc);
      push_decoded_entity(chunk, std::move(face));
      return true;
    }
    case 31:
    case 32: {
      Solid solid;
      solid.common = std::move(common);
      DwgObjectReader::read_solid(solid, record);
      // Set after the read, from the dispatch code, as this is the only thing that tells the two
      // kinds apart here.
      solid.is_trace = item.dispatch_code == 32;  // TRACE shares the SOLID layout
      push_decoded_entity(chunk, std::move(solid));
      return true;
    }
    case 35: {
      Ellipse ellipse;
      ellipse.common = std::move(common);
      DwgObjectReader::read_ellipse(ellipse, record);
      push_decoded_entity(chunk, std::move(ellipse));
      return true;
    }
    case 44: {
      MTextRecord data;
      DwgObjectReader::read_mtext(data, record, vc, version);
      push_decoded_entity(chunk, entity_decoding::mtext_from_record(context, data, std::move(common)));
      return true;
    }
    case 77: {
      LwPolylineRecord data;
      DwgObjectReader::read_lwpolyline(data, record, vc, false);
      LwPolyline polyline;
      polyline.common = std::move(common);
      // Moving the vertices leaves the plain number members of `data` intact, so the lines below
      // may still read them.
      polyline.vertices = std::move(data.vertices);
      polyline.constant_width = data.constant_width;
      polyline.elevation = data.elevation;
      polyline.thickness = data.thickness;
      polyline.normal = data.normal;
      // Each flag is one bit of the same word: 0x300 sets both `closed` and `plinegen`, 0x200 only
      // the first.
      polyline.closed = data.flags & 0x200;
      polyline.plinegen = data.flags & 0x100;
      push_decoded_entity(chunk, std::move(polyline));
      return true;
    }
    default:
      break;
  }
  using namespace entity_decoding;
  // The first decoder to return true ends the chain. One that refuses a record must do so before
  // reading from it or moving `common`, or the next would start at the wrong position or with
  // emptied data; decode_annotation_entity does this by refusing in its default case.
  return decode_polyline_entity(context, item, record, common, chunk) ||
         decode_dimension_entity(context, item, record, common, chunk) ||
         decode_curve_entity(context, item, record, common, chunk) ||
         decode_annotation_entity(context, item, record, common, chunk) ||
         decode_frame_entity(context, item, record, common, chunk) ||
         decode_modeler_entity(context, item, record, common, chunk) ||
         decode_extended_entity(context, item, record, common, chunk);
}

#else

// Takes nothing from the arguments, so the record and the common data are left as they came.
bool decode_entity_body(const DecodeContext&, const DecodeWorkItem&, MergedReader&, CadEntityCommon&, DecodedChunk&) {
  return false;
}

#endif

}  // namespace kestrand
