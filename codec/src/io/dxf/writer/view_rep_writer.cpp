// The ACDBVIEWREP object written from its decoded record: the fixed part, the
// view entries with their geometry, the handle block, the named handle lists
// and the optional entry block, in the order the record holds them.
#include <algorithm>
#include <limits>

#include "io/dxf/writer/extended_typed_writer.h"

namespace kestrand {
namespace {

// Emits one record as a flat run of groups through a DxfGroupWriter, with write_view_rep driving
// the order and the helpers writing the source, item and spline parts. The same few codes recur
// throughout, so a value is identified by its position, and moving or dropping one write shifts
// the meaning of those after it. Lists of varying length are preceded by a count, in most cases
// from view_rep_count, which caps the size at 2147483647 so that it cannot turn negative as a
// 32-bit value.
std::int64_t view_rep_count(std::size_t n) {
  return static_cast<std::int64_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// The bytes follow the two words with no count group of their own.
void write_view_rep_fixed_source(DxfGroupWriter& w, const ViewRepSourceFixedPart& source) {
  w.write_i32(90, source.word90);
  w.write_i16(70, source.words70[0]);
  w.write_i16(70, source.words70[1]);
  for (std::uint8_t byte : source.bytes) w.write_byte(280, byte);
}

// A spline's three lists each go out as their count, their two words and
// their values, as the record was read.
void write_view_rep_spline(DxfGroupWriter& w, const ViewRepSpline& s) {
  w.write_i16(70, s.flags[0] ? 1 : 0);
  w.write_i16(70, s.flags[1] ? 1 : 0);
  w.write_i32(90, s.word);
  w.write_double(40, s.real);
  // Gathering the sizes first lets one loop write the shared list header although the element
  // types differ.
  const std::size_t counts[3] = {s.first.size(), s.second.size(), s.points.size()};
  for (std::size_t list = 0; list < 3; ++list) {
    // With eight values in s.first this writes 90/8, the two words, then eight 40 groups. An empty
    // list still writes its three 90 groups.
    w.write_i32(90, view_rep_count(counts[list]));
    w.write_i32(90, s.list_words[list][0]);
    w.write_i32(90, s.list_words[list][1]);
    if (list == 0) {
      for (double value : s.first) w.write_double(40, value);
    } else if (list == 1) {
      for (double value : s.second) w.write_double(40, value);
    } else {
      // The third list holds points, so it uses point groups under code 10 instead of single
      // reals.
      for (const Vector3& point : s.points) w.write_point3d(10, point);
    }
  }
}

void write_view_rep_item(DxfGroupWriter& w, const ViewRepItem& item) {
  w.write_i32(90, item.words[0]);
  w.write_i32(90, item.words[1]);
  w.write_i32(90, view_rep_count(item.pairs.size()));
  for (const ViewRepHandleFlag& pair : item.pairs) {
    w.write_handle(330, pair.handle);
    w.write_bool(290, pair.flag);
  }
  w.write_i32(90, item.word);
  w.write_bool(290, item.flag);
  std::visit(
      [&](const auto& g) {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          // An item without geometry writes kind 0 and no data, whatever geometry_kind holds.
          w.write_i32(90, 0);
        } else {
          // The kind comes from the record and is not derived from the variant, so the two must
          // agree for the data that follows to be read correctly.
          w.write_i32(90, item.geometry_kind);
          if constexpr (std::is_same_v<T, ViewRepSegment>) {
            for (const Vector3& point : g.points) w.write_point3d(10, point);
          } else if constexpr (std::is_same_v<T, ViewRepArc>) {
            for (const Vector3& point : g.points) w.write_point3d(10, point);
            for (double value : g.reals) w.write_double(40, value);
          } else {
            // This branch takes every alternative not named above, so a new geometry type needs
            // its own case before it.
            write_view_rep_spline(w, g);
          }
        }
      },
      item.geometry);
  w.write_bool(290, item.final_flag);
}

}  // namespace

void write_view_rep(DxfGroupWriter& w, const ViewRep& v) {
  for (std::int32_t word : v.words) w.write_i32(90, word);
  w.write_string(1, v.first_name);
  w.write_i32(90, v.words2[0]);
  w.write_i32(90, v.words2[1]);
  w.write_string(1, v.second_name);
  // write_i64 takes a signed number, so a value with its top bit set appears as negative text.
  w.write_i64(160, static_cast<std::int64_t>(v.value1));
  w.write_bool(290, v.flag1);
  w.write_i32(90, v.word3);
  w.write_i64(160, static_cast<std::int64_t>(v.value2));
  write_view_rep_fixed_source(w, v.source);
  w.write_byte(280, v.byte);
  for (double value : v.transform) w.write_double(40, value);
  w.write_i32(90, v.word4);
  w.write_i64(160, static_cast<std::int64_t>(v.value3));
  w.write_i32(90, v.words5[0]);
  w.write_i32(90, v.words5[1]);

  w.write_i32(90, view_rep_count(v.items.size()));
  for (const ViewRepItem& item : v.items) write_view_rep_item(w, item);

  // Written one by one because the codes change between 330, 340 and 360 along the array; the
  // index order must stay.
  w.write_handle(330, v.handles[0]);
  w.write_handle(330, v.handles[1]);
  w.write_handle(340, v.handles[2]);
  w.write_handle(360, v.handles[3]);
  w.write_handle(360, v.handles[4]);
  w.write_handle(330, v.handles[5]);
  w.write_handle(330, v.handles[6]);
  w.write_point2d(10, v.point[0], v.point[1]);
  w.write_double(40, v.real);
  w.write_handle(340, v.handle340);
  w.write_bool(290, v.flag2);
  w.write_i16(70, v.word70);
  w.write_handle(330, v.handles2[0]);
  w.write_handle(330, v.handles2[1]);

  w.write_i32(90, view_rep_count(v.named_handles.size()));
  for (const ViewRepNamedHandles& list : v.named_handles) {
    w.write_string(1, list.name);
    // The stored count is one less than the handles that follow.
    w.write_i16(70, list.handles.empty() ? 0 : static_cast<std::int64_t>(list.handles.size()) - 1);
    for (std::uint64_t handle : list.handles) w.write_handle(330, handle);
  }

  // Presence is written as a 32-bit 1 or 0, while the block further down uses a 290 flag. The
  // handle group appears only after a 1.
  w.write_i32(90, v.optional_handle ? 1 : 0);
  if (v.optional_handle) w.write_handle(360, *v.optional_handle);
  w.write_bool(290, v.flag3);
  w.write_handle(330, v.handle330);
  w.write_i32(90, v.words6[0]);
  w.write_i32(90, v.words6[1]);
  w.write_i64(160, static_cast<std::int64_t>(v.value4));
  w.write_i32(90, v.words7[0]);
  w.write_i32(90, v.words7[1]);
  w.write_i64(160, static_cast<std::int64_t>(v.value5));
  w.write_bool(290, v.block.has_value());
  if (v.block) {
    w.write_string(1, v.block->text);
    w.write_i32(90, v.block->word);
    // This count uses code 91, unlike the 90 of the other lists, and in each entry 281 comes
    // before 280.
    w.write_i32(91, view_rep_count(v.block->entries.size()));
    for (const ViewRepBlockEntry& entry : v.block->entries) {
      w.write_byte(281, entry.byte281);
      w.write_byte(280, entry.byte280);
      w.write_handle(332, entry.handle);
    }
  }
  // Written whether or not the block is present.
  w.write_handle(340, v.last_handle);
}

}  // namespace kestrand
