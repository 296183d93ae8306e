// Bodies of the view-representation family. All but the view rep itself are
// short fixed lists; the view rep walks parts with their curves, groups of
// handles and an optional label, every list drawing from the record-wide
// queues of its codes in reading order.
#include "io/dxf/reader/section_reader/object_render_bodies.h"

namespace kestrand {
namespace {

// Ceilings handed to p.count with each count read from the record, before that count drives a
// reserve or a loop. The smaller one is for the handles of a single named group.
constexpr std::size_t kViewRepListLimit = 100000;
constexpr std::size_t kViewRepGroupLimit = 10000;
constexpr std::string_view kViewRep = "AcDbViewRep";

// Keeps only the low eight bits: 255 stays 255, 256 becomes 0 and -1 becomes 255.
std::uint8_t view_rep_byte(std::int32_t value) { return static_cast<std::uint8_t>(value); }

// Each of the three lists takes a count and two words from the 90 queue before its elements, and
// an empty list still takes those three. A spline without elements therefore uses ten 90 values:
// one for word and three per list.
ViewRepSpline read_view_rep_spline(RenderBodyPairs& p) {
  constexpr std::string_view m = kViewRep;
  ViewRepSpline s;
  // Elements of a braced list are evaluated left to right, so the first 70 lands in the first
  // flag. The other braced reads in this file rely on the same rule; function arguments in
  // parentheses would have no fixed order.
  s.flags = {p.flag(m, 70), p.flag(m, 70)};
  s.word = static_cast<std::int16_t>(p.i32(m, 90));
  s.real = p.real(m, 40);
  for (std::size_t list = 0; list < 3; ++list) {
    const std::size_t n = p.count(p.i32(m, 90), kViewRepListLimit);
    s.list_words[list] = {p.i32(m, 90), p.i32(m, 90)};
    for (std::size_t i = 0; i < n; ++i) {
      // Both real lists continue the 40 queue after s.real: with counts 2 and 3, the first list
      // gets the spline's second and third reals and the second list the next three.
      if (list == 0) s.first.push_back(p.real(m, 40));
      else if (list == 1) s.second.push_back(p.real(m, 40));
      else s.points.push_back(p.point(m, 10));
    }
  }
  return s;
}

ViewRepGeometry read_view_rep_curve(RenderBodyPairs& p, std::int32_t type) {
  constexpr std::string_view m = kViewRep;
  if (type == 11) {
    ViewRepArc arc;
    for (Vector3& point : arc.points) point = p.point(m, 10);
    for (double& value : arc.reals) value = p.real(m, 40);
    return arc;
  }
  if (type == 19 || type == 23) return ViewRepSegment{{p.point(m, 10), p.point(m, 10)}};
  if (type == 42) return read_view_rep_spline(p);
  // Another type, say 5, takes no pairs and gives the empty alternative; the caller still keeps
  // the number in geometry_kind.
  return std::monostate{};
}

ViewRepItem read_view_rep_part(RenderBodyPairs& p) {
  constexpr std::string_view m = kViewRep;
  ViewRepItem part;
  part.words = {p.i32(m, 90), p.i32(m, 90)};
  const std::size_t sources = p.count(p.i32(m, 90), kViewRepListLimit);
  part.pairs.reserve(sources);
  // Handles and flags come from separate queues and are matched by index. With two sources, their
  // flags are the part's first two 290 values, part.flag is the third and final_flag the fourth,
  // since no curve reads 290.
  for (std::size_t i = 0; i < sources; ++i) {
    ViewRepHandleFlag source;
    source.handle = p.handle(m, 330);
    source.flag = p.flag(m, 290);
    part.pairs.push_back(source);
  }
  part.word = p.i32(m, 90);
  part.flag = p.flag(m, 290);
  part.geometry_kind = p.i32(m, 90);
  part.geometry = read_view_rep_curve(p, part.geometry_kind);
  part.final_flag = p.flag(m, 290);
  return part;
}

// Reads of one code must keep this order, because each takes the next value of that code's queue;
// a read added, dropped or moved shifts the later fields of the same code. Fields behind a list
// have no fixed position in the queues the list uses.
ViewRep read_view_rep(RenderBodyPairs& p) {
  constexpr std::string_view m = kViewRep;
  ViewRep v;
  for (std::int32_t& word : v.words) word = p.i32(m, 90);
  v.first_name = p.text(m, 1);
  v.words2 = {p.i32(m, 90), p.i32(m, 90)};
  v.second_name = p.text(m, 1);
  // The signed 64-bit value keeps its bits when stored unsigned, so -1 becomes
  // 18446744073709551615.
  v.value1 = static_cast<std::uint64_t>(p.i64(m, 160));
  v.flag1 = p.flag(m, 290);
  v.word3 = p.i32(m, 90);
  v.value2 = static_cast<std::uint64_t>(p.i64(m, 160));
  v.source.word90 = p.i32(m, 90);
  v.source.words70 = {p.i16(m, 70), p.i16(m, 70)};
  for (std::uint8_t& byte : v.source.bytes) byte = view_rep_byte(p.i32(m, 280));
  v.byte = view_rep_byte(p.i32(m, 280));
  for (double& value : v.transform) value = p.real(m, 40);
  v.word4 = p.i32(m, 90);
  v.value3 = static_cast<std::uint64_t>(p.i64(m, 160));
  v.words5 = {p.i32(m, 90), p.i32(m, 90)};
  const std::size_t parts = p.count(p.i32(m, 90), kViewRepListLimit);
  v.items.reserve(parts);
  for (std::size_t i = 0; i < parts; ++i) v.items.push_back(read_view_rep_part(p));
  // Four of these come from 330, behind the handles of the parts: if the parts held three sources
  // in all, they are the fourth to seventh 330 values.
  v.handles = {p.handle(m, 330), p.handle(m, 330), p.handle(m, 340), p.handle(m, 360),
               p.handle(m, 360), p.handle(m, 330), p.handle(m, 330)};
  v.point = {p.real(m, 10), p.real(m, 20)};
  v.real = p.real(m, 40);
  v.handle340 = p.handle(m, 340);
  v.flag2 = p.flag(m, 290);
  v.word70 = p.i16(m, 70);
  v.handles2 = {p.handle(m, 330), p.handle(m, 330)};
  const std::size_t groups = p.count(p.i32(m, 90), kViewRepListLimit);
  v.named_handles.reserve(groups);
  for (std::size_t i = 0; i < groups; ++i) {
    ViewRepNamedHandles group;
    group.name = p.text(m, 1);
    // The number of groups comes from 90, but the size of each group comes from 70, so the groups
    // continue the 70 queue after word70.
    const std::size_t n = p.count(p.i16(m, 70), kViewRepGroupLimit);
    group.handles.reserve(n);
    for (std::size_t k = 0; k < n; ++k) group.handles.push_back(p.handle(m, 330));
    v.named_handles.push_back(std::move(group));
  }
  // The 90 value is used up either way, while the 360 is taken only when it is nonzero; otherwise
  // optional_handle stays unset.
  if (p.i32(m, 90) != 0) v.optional_handle = p.handle(m, 360);
  v.flag3 = p.flag(m, 290);
  v.handle330 = p.handle(m, 330);
  v.words6 = {p.i32(m, 90), p.i32(m, 90)};
  v.value4 = static_cast<std::uint64_t>(p.i64(m, 160));
  v.words7 = {p.i32(m, 90), p.i32(m, 90)};
  v.value5 = static_cast<std::uint64_t>(p.i64(m, 160));
  // A false flag leaves v.block empty and takes nothing more. The label's entry count has its own
  // code, 91, so only label.word touches the 90 queue.
  if (p.flag(m, 290)) {
    ViewRepOptionalBlock label;
    label.text = p.text(m, 1);
    label.word = p.i32(m, 90);
    const std::size_t n = p.count(p.i32(m, 91), kViewRepListLimit);
    label.entries.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      ViewRepBlockEntry entry;
      entry.byte281 = view_rep_byte(p.i32(m, 281));
      entry.byte280 = view_rep_byte(p.i32(m, 280));
      entry.handle = p.handle(m, 332);
      label.entries.push_back(entry);
    }
    v.block = std::move(label);
  }
  // Third 340 of the record, after the one in v.handles and handle340; no list reads that code, so
  // its position does not shift.
  v.last_handle = p.handle(m, 340);
  return v;
}

// Holds no counted list, so each field has a fixed position in its code's queue. The source block
// is read as in read_view_rep: one 90, two 70s, then the 280 bytes.
ViewRepModelSpaceSource read_model_space_source(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbViewRepModelSpaceSource";
  ViewRepModelSpaceSource s;
  s.flag = p.flag(m, 290);
  for (std::int32_t& word : s.words) word = p.i32(m, 90);
  for (double& value : s.transform) value = p.real(m, 40);
  s.words2 = {p.i32(m, 90), p.i32(m, 90)};
  s.own_handle = p.handle(m, 5);
  s.source.word90 = p.i32(m, 90);
  s.source.words70 = {p.i16(m, 70), p.i16(m, 70)};
  for (std::uint8_t& byte : s.source.bytes) byte = view_rep_byte(p.i32(m, 280));
  s.handles = {p.handle(m, 330), p.handle(m, 330)};
  s.words3 = {p.i32(m, 90), p.i32(m, 90)};
  s.handle350 = p.handle(m, 350);
  return s;
}

}  // namespace

// The kind must be the index of one of the types tested here; for another kind the result is empty
// and no pair is taken.
std::optional<ExtendedObjectBody> read_view_rep_body(RenderBodyPairs& p, std::size_t kind) {
  if (kind == render_body_kind<ViewRep>()) return read_view_rep(p);
  if (kind == render_body_kind<ViewRepModelSpaceSource>()) return read_model_space_source(p);
  if (kind == render_body_kind<ViewRepOrientationDef>()) return ViewRepOrientationDef{};
  if (kind == render_body_kind<ViewRepSourceMgr>()) {
    constexpr std::string_view m = "AcDbViewRepSourceMgr";
    ViewRepSourceMgr s;
    s.flag = p.flag(m, 290);
    s.handle = p.handle(m, 350);
    s.word = p.i32(m, 90);
    return s;
  }
  if (kind == render_body_kind<ViewRepStandard>()) {
    ViewRepStandard s;
    for (std::int32_t& word : s.words) word = p.i32("AcDbViewRepStandard", 90);
    return s;
  }
  if (kind == render_body_kind<ViewRepOrientation>()) {
    constexpr std::string_view m = "AcDbViewRepOrientation";
    ViewRepOrientation s;
    s.vectors = {p.point(m, 10), p.point(m, 10), p.point(m, 210)};
    return s;
  }
  if (kind == render_body_kind<ViewRepSectionDefinition>()) {
    constexpr std::string_view m = "AcDbViewRepSectionDefinition";
    ViewRepSectionDefinition s;
    s.first = p.i32(m, 90);
    s.real = p.real(m, 40);
    s.second = p.i32(m, 90);
    s.third = p.i32(m, 90);
    return s;
  }
  if (kind == render_body_kind<SyModelSpaceViewSelSet>()) {
    // The marker differs from the type's name. The first 90 is the version and the second the
    // count, so 90 values of 1 and 2 mean version 1 with two handles.
    constexpr std::string_view m = "AcDbViewRepModelSpaceViewSelSet";
    SyModelSpaceViewSelSet s;
    s.class_version = p.i32(m, 90);
    const std::size_t n = p.count(p.i32(m, 90), kViewRepListLimit);
    s.handles.reserve(n);
    for (std::size_t i = 0; i < n; ++i) s.handles.push_back(p.handle(m, 330));
    return s;
  }
  return std::nullopt;
}

}  // namespace kestrand
