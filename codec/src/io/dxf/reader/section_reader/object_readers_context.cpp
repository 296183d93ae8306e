// Object context data: the per-scale copies of annotative texts, attributes,
// block references, dimensions, leaders, multileaders, tolerances and hatches.
// The common object pairs are settled while the pairs are read; every other
// pair is filed by subclass marker and read back by (marker, code) in a fixed
// order, which the format relies on.
#include <algorithm>
#include <cmath>
#include <string>

#include "io/dxf/reader/section_reader/entity_mleader_context.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_readers.h"
#include "io/dxf/reader/subclass_pairs.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {
namespace {

// Upper bound for one list, applied to counts read from the file before anything is reserved or
// looped over.
constexpr std::size_t kMaxContextListEntries = 100000;
// Marker of the annotation scale handle, and also the fallback under which MTEXT, leader and
// attribute contexts are looked up when their own subclass marker has no leading value.
constexpr std::string_view kAnnotScale = "AcDbAnnotScaleObjectContextData";
constexpr std::string_view kContextBase = "AcDbObjectContextData";

std::size_t context_count(std::int32_t n, std::size_t cap) {
  // The sign is tested before the cast, since -1 as size_t would become a huge number and be
  // clamped to the cap instead of to 0. With a cap of 100000, 250000 gives 100000.
  return n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), cap);
}

// Sub-kinds of the codec's context-data record.
enum ContextSubKind : std::uint8_t {
  // These numbers are stored in the record's sub_kind, so they are part of the data and cannot be
  // reordered freely.
  kAnnotScaleKind = 0, kBlkRefKind = 1, kTextKind = 2, kMTextKind = 3, kDimensionKind = 4, kMLeaderKind = 5,
  kMTextAttributeKind = 6, kLeaderKind = 7, kFcfKind = 8, kHatchScaleKind = 9, kHatchViewKind = 10,
};

// Maps an object type name to its payload. The dimension kind has a meaning for kDimensionKind
// rows and is 0 in the others.
struct ContextClass {
  std::string_view type_name;
  std::uint8_t sub_kind;
  std::uint8_t dimension_kind;
};

// The first row doubles as the fallback for names not listed, so it must stay first. The dimension
// kinds 0 to 5 index kDimensionSubclasses in read_object_context_data, and both tables must keep
// the same order.
constexpr ContextClass kContextClasses[] = {
    {"ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", kAnnotScaleKind, 0},
    {"ACDB_BLKREFOBJECTCONTEXTDATA_CLASS", kBlkRefKind, 0},
    {"ACDB_TEXTOBJECTCONTEXTDATA_CLASS", kTextKind, 0},
    {"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", kMTextKind, 0},
    {"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", kDimensionKind, 0},
    {"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS", kDimensionKind, 1},
    {"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS", kDimensionKind, 2},
    {"ACDB_RADIMOBJECTCONTEXTDATA_CLASS", kDimensionKind, 3},
    {"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", kDimensionKind, 4},
    {"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", kDimensionKind, 5},
    {"ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", kMTextAttributeKind, 0},
    {"ACDB_LEADEROBJECTCONTEXTDATA_CLASS", kLeaderKind, 0},
    {"ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", kMLeaderKind, 0},
    {"ACDB_FCFOBJECTCONTEXTDATA_CLASS", kFcfKind, 0},
    {"ACDB_HATCHSCALECONTEXTDATA_CLASS", kHatchScaleKind, 0},
    {"ACDB_HATCHVIEWCONTEXTDATA_CLASS", kHatchViewKind, 0},
};

// The y code is the x code plus 10, so code 11 reads the pair 11 and 21.
Point2Value context_point2(SubclassPairs& pairs, std::string_view name, std::int32_t code) {
  const double x = pairs.get_double(name, code);
  const double y = pairs.get_double(name, code + 10);
  return Point2Value{x, y};
}

// The MTEXT placement and columns after its attachment, location and
// direction have been read.
void read_mtext_sizes_and_columns(SubclassPairs& pairs, std::string_view s, MTextContext& mtext) {
  for (int i = 0; i < 4; ++i) mtext.sizes[i] = pairs.get_double(s, 40 + i);
  mtext.column_type = pairs.get_int32(s, 71);
  // Column type 0 means no columns: none of the column codes is read and the optional stays empty.
  if (mtext.column_type == 0) {
    mtext.columns.reset();
    return;
  }
  MTextContextColumns columns;
  columns.count = pairs.get_int32(s, 72);
  columns.width = pairs.get_double(s, 44);
  columns.gutter = pairs.get_double(s, 45);
  const std::int32_t auto_height = pairs.get_int32(s, 73);
  columns.auto_height = auto_height != 0;
  columns.flow_reversed = pairs.get_int32(s, 74) != 0;
  // Separate heights are read for column type 2 with automatic height off, one 46 value per
  // column, so a count of 3 reads three of them. The clamp limits the list while columns.count
  // keeps the number as read.
  if (mtext.column_type == 2 && auto_height == 0) {
    const std::size_t n = context_count(columns.count, kMaxContextListEntries);
    columns.heights.reserve(n);
    for (std::size_t i = 0; i < n; ++i) columns.heights.push_back(pairs.get_double(s, 46));
  }
  mtext.columns = std::move(columns);
}

// Entries one hatch context may build from its counts, over all its lists:
// each list keeps its own cap, and the record as a whole at most this many,
// so that a few small counts cannot build a huge record.
constexpr std::size_t kHatchContextEntryBudget = 1000000;

// The next count of `code`, clamped to 0..cap and to what the record's budget
// still allows; a cut by the budget sets `capped`.
struct HatchContextCounts {
  SubclassPairs& pairs;
  std::size_t entries = 0;
  bool capped = false;

  std::size_t take(std::int32_t code, std::size_t cap) {
    std::size_t n = context_count(pairs.get_int32("AcDbHatchObjectContextData", code), cap);
    // The inner min keeps the unsigned subtraction from wrapping below zero. With 950000 entries
    // used and a count of 100000, 50000 are left, so 50000 is returned and capped is set. A count
    // cut by its own list cap alone does not set it.
    const std::size_t left = kHatchContextEntryBudget - std::min(entries, kHatchContextEntryBudget);
    if (n > left) {
      n = left;
      capped = true;
    }
    entries += n;
    return n;
  }
};

}  // namespace

// The hatch pattern and boundary copy of a hatch context, read in the fixed
// order of its groups under "AcDbHatchObjectContextData"; `capped` tells
// whether the record's entry budget cut one of its counts.
HatchContextData read_hatch_context_data(SubclassPairs& pairs, bool& capped) {
  constexpr std::string_view h = "AcDbHatchObjectContextData";
  HatchContextData out;
  HatchContextCounts counts{pairs};
  const std::size_t lines = counts.take(78, 10000);
  for (std::size_t i = 0; i < lines; ++i) {
    HatchPatternLine line;
    // Angles of pattern lines and circular arcs come in degrees and are stored in radians.
    line.angle = pairs.get_double(h, 53) * kRadiansPerDegree;
    line.base_point.x = pairs.get_double(h, 43);
    line.base_point.y = pairs.get_double(h, 44);
    line.offset.x = pairs.get_double(h, 45);
    line.offset.y = pairs.get_double(h, 46);
    // The dash count is taken inside the loop, because each line has its own 79 value followed by
    // its own run of 49 values.
    const std::size_t dashes = counts.take(79, 10000);
    for (std::size_t k = 0; k < dashes; ++k) line.dashes.push_back(pairs.get_double(h, 49));
    out.pattern_lines.push_back(std::move(line));
  }
  out.scale_factor = pairs.get_double(h, 40);
  out.base_point = pairs.get_point3(h, 10);
  // The first 90 is the number of loops; each further 90, read just below, is the flag word of one
  // loop. The count must be taken first.
  const std::size_t loops = counts.take(90, kMaxContextListEntries);
  for (std::size_t i = 0; i < loops; ++i) {
    HatchContextLoop loop;
    loop.flags = pairs.get_int32(h, 90);
    // A nonzero 290 marks a loop stored without its edges. The loop is kept with its flags, and no
    // further codes are read for it.
    if (pairs.get_int32(h, 290) != 0) {
      loop.edges_omitted = true;
      out.loops.push_back(std::move(loop));
      continue;
    }
    std::vector<HatchEdge> edges;
    // Bit value 2 selects the polyline form: flags 7 (4 + 2 + 1) takes this branch, flags 5 (4 +
    // 1) takes the list of separate edges.
    if ((loop.flags & 2) != 0) {
      // In this form 72 tells whether bulges are present and 73 whether the polyline is closed. In
      // the edge list below, 72 is the edge type and 73 a direction or rational flag.
      const bool has_bulge = pairs.get_int32(h, 72) != 0;
      PolylineEdge polyline;
      polyline.closed = pairs.get_int32(h, 73) != 0;
      const std::size_t vertices = counts.take(93, kMaxContextListEntries);
      for (std::size_t v = 0; v < vertices; ++v) {
        HatchPolylineVertex vertex;
        vertex.x = pairs.get_double(h, 10);
        vertex.y = pairs.get_double(h, 20);
        // Code 42 is consumed only when the loop announces bulges; otherwise each vertex gets 0, a
        // straight segment.
        vertex.bulge = has_bulge ? pairs.get_double(h, 42) : 0.0;
        polyline.vertices.push_back(vertex);
      }
      // The whole polyline becomes a single entry of the loop's edge list, however many vertices
      // it has.
      edges.emplace_back(std::move(polyline));
    } else {
      const std::size_t count = counts.take(93, kMaxContextListEntries);
      for (std::size_t e = 0; e < count; ++e) {
        // Each edge begins with its type. A type outside 1 to 4 adds nothing, so the list can end
        // up shorter than its count.
        switch (pairs.get_int16(h, 72)) {
          case 1: {
            LineEdge line;
            line.start.x = pairs.get_double(h, 10);
            line.start.y = pairs.get_double(h, 20);
            line.end.x = pairs.get_double(h, 11);
            line.end.y = pairs.get_double(h, 21);
            edges.emplace_back(line);
            break;
          }
          case 2: {
            CircularArcEdge arc;
            arc.center.x = pairs.get_double(h, 10);
            arc.center.y = pairs.get_double(h, 20);
            arc.radius = pairs.get_double(h, 40);
            arc.start_angle = pairs.get_double(h, 50) * kRadiansPerDegree;
            arc.end_angle = pairs.get_double(h, 51) * kRadiansPerDegree;
            arc.counter_clockwise = pairs.get_int32(h, 73) != 0;
            edges.emplace_back(arc);
            break;
          }
          case 3: {
            EllipticArcEdge arc;
            arc.center.x = pairs.get_double(h, 10);
            arc.center.y = pairs.get_double(h, 20);
            arc.major_axis_end.x = pairs.get_double(h, 11);
            arc.major_axis_end.y = pairs.get_double(h, 21);
            arc.minor_ratio = pairs.get_double(h, 40);
            arc.start_angle = pairs.get_double(h, 50);
            arc.end_angle = pairs.get_double(h, 51);
            arc.counter_clockwise = pairs.get_int32(h, 73) != 0;
            edges.emplace_back(arc);
            break;
          }
          case 4: {
            SplineEdge spline;
            spline.degree = pairs.get_int32(h, 94);
            spline.rational = pairs.get_int32(h, 73) != 0;
            spline.periodic = pairs.get_int32(h, 74) != 0;
            // Both counts are taken before either list, so the knots have first claim on what is
            // left of the budget, then the control points.
            const std::size_t knots = counts.take(95, kMaxContextListEntries);
            const std::size_t controls = counts.take(96, kMaxContextListEntries);
            for (std::size_t k = 0; k < knots; ++k) spline.knots.push_back(pairs.get_double(h, 40));
            for (std::size_t k = 0; k < controls; ++k) {
              HatchSplineControlPoint point;
              point.x = pairs.get_double(h, 10);
              point.y = pairs.get_double(h, 20);
              // Weights are present in rational splines only; the others get 1.0, which leaves the
              // control points equally weighted.
              point.weight = spline.rational ? pairs.get_double(h, 42) : 1.0;
              spline.control_points.push_back(point);
            }
            const std::size_t fits = counts.take(97, kMaxContextListEntries);
            for (std::size_t k = 0; k < fits; ++k) {
              const double x = pairs.get_double(h, 11);
              spline.fit_points.push_back(Point2d{x, pairs.get_double(h, 21)});
            }
            // The tangents belong to the fit data and are read only when at least one fit point
            // was taken; otherwise they keep their defaults.
            if (fits > 0) {
              spline.start_tangent.x = pairs.get_double(h, 12);
              spline.start_tangent.y = pairs.get_double(h, 22);
              spline.end_tangent.x = pairs.get_double(h, 13);
              spline.end_tangent.y = pairs.get_double(h, 23);
            }
            edges.emplace_back(std::move(spline));
            break;
          }
          default: break;
        }
      }
    }
    loop.edges = std::move(edges);
    out.loops.push_back(std::move(loop));
  }
  // Overwrites the caller's flag with the outcome for this record, so the result must be used
  // before another record is read into the same variable.
  capped = counts.capped;
  return out;
}

// Works in two passes: the loop settles the common pairs and files the rest, then the switch
// builds the payload for the class. The second pass does not depend on how different subclasses
// were interleaved in the stream, only on the order of values within one marker and code.
CadResult<void> read_object_context_data(std::string_view type_name, ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  const auto found = std::find_if(std::begin(kContextClasses), std::end(kContextClasses),
                                  [&](const ContextClass& c) { return c.type_name == type_name; });
  const ContextClass cls = found == std::end(kContextClasses) ? kContextClasses[0] : *found;
  ObjectContextData data;
  data.sub_kind = cls.sub_kind;
  data.dimension_kind = cls.dimension_kind;
  // A multileader context starts as a new MULTILEADER's does, so a record
  // without its CONTEXT_DATA block (or with a partial one) keeps those values.
  MLeaderContextRecord mleader;
  mleader.context = new_multileader().context;
  SubclassPairs pairs;
  std::string subclass;
  std::string group;
  bool owner_set = false;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    const std::int32_t code = pair->code;
    // Only a 5 pair seen while the handle is still zero sets it; later ones are filed like any
    // other pair.
    if (code == 5 && data.common.handle == 0) {
      data.common.handle = parse_hex_u64(pair->text);
    } else if (code == 100) {
      subclass = pair->text;
    } else if (code == 102) {
      group = pair->text;
    } else if (code == 300 && cls.sub_kind == kMLeaderKind && pair->text.size() >= 12 &&
               pair->text.compare(0, 12, "CONTEXT_DATA") == 0) {
      KESTRAND_TRY(read_mleader_context_data(stream, mleader.context));
    } else if (code == 330 && group == "{ACAD_REACTORS") {
      data.common.reactors.push_back(parse_hex_u64(pair->text));
    } else if (code == 330 && group.empty() && !owner_set) {
      data.common.owner = parse_hex_u64(pair->text);
      owner_set = true;
    } else if (code == 360 && group == "{ACAD_XDICTIONARY") {
      data.common.extension_dictionary = parse_hex_u64(pair->text);
    } else {
      // Filed under the latest 100 marker, or under an empty name when none has come yet.
      pairs.push(subclass, code, std::move(pair->text));
    }
    // The closing 102 has just put the brace into group. Clearing it after the pair was handled
    // ends the group, so a following 330 can again count as the owner.
    if (group == "}") group.clear();
  }

  bool capped = false;
  // These reads take the first 70, 290 and 340 values of the two base markers. An attribute
  // context with embedded text repeats them, and its branch below relies on the first set having
  // been consumed here.
  data.version = pairs.get_int16(kContextBase, 70);
  data.default_flag = pairs.get_int32(kContextBase, 290) != 0;
  data.scale = pairs.get_handle(kAnnotScale, 340);
  switch (cls.sub_kind) {
    case kFcfKind: {
      constexpr std::string_view s = "AcDbFcfObjectContextData";
      ToleranceContext fcf;
      fcf.insertion = pairs.get_point3(s, 10);
      fcf.direction = pairs.get_point3(s, 11);
      data.payload = fcf;
      break;
    }
    case kTextKind: {
      constexpr std::string_view s = "AcDbTextObjectContextData";
      TextContext text;
      text.horizontal_mode = pairs.get_int16(s, 70);
      text.rotation = pairs.get_double(s, 50);
      text.insertion = context_point2(pairs, s, 10);
      text.alignment = context_point2(pairs, s, 11);
      data.payload = text;
      break;
    }
    case kBlkRefKind: {
      constexpr std::string_view s = "AcDbBlkRefObjectContextData";
      BlockRefContext block;
      block.rotation = pairs.get_double(s, 50);
      block.insertion = pairs.get_point3(s, 10);
      block.scale_factors.x = pairs.get_double(s, 41);
      block.scale_factors.y = pairs.get_double(s, 42);
      block.scale_factors.z = pairs.get_double(s, 43);
      data.payload = block;
      break;
    }
    case kHatchScaleKind: data.payload = read_hatch_context_data(pairs, capped); break;
    case kHatchViewKind: {
      constexpr std::string_view s = "AcDbHatchViewContextData";
      // The shared hatch part comes from its own marker; the view values are then read under the
      // view marker, so their codes 10, 51 and 290 do not mix with those of the pattern and loops.
      HatchContextData hatch = read_hatch_context_data(pairs, capped);
      hatch.view = pairs.get_handle(s, 330);
      hatch.view_point = pairs.get_point3(s, 10);
      hatch.view_angle = pairs.get_double(s, 51) * kRadiansPerDegree;
      hatch.view_flag = pairs.get_int32(s, 290) != 0;
      data.payload = std::move(hatch);
      break;
    }
    case kMTextKind: {
      MTextContext mtext;
      // Two arrangements are accepted, told apart by a 70 value under the MTEXT marker. There 10
      // is the insertion and 11 the direction; under the annotation scale marker the roles are
      // swapped. The rest is read alike from either marker.
      if (pairs.has_value("AcDbMTextObjectContextData", 70)) {
        constexpr std::string_view s = "AcDbMTextObjectContextData";
        mtext.attachment = pairs.get_int32(s, 70);
        mtext.insertion = pairs.get_point3(s, 10);
        mtext.direction = pairs.get_point3(s, 11);
        read_mtext_sizes_and_columns(pairs, s, mtext);
      } else {
        mtext.attachment = pairs.get_int32(kAnnotScale, 70);
        mtext.insertion = pairs.get_point3(kAnnotScale, 11);
        mtext.direction = pairs.get_point3(kAnnotScale, 10);
        read_mtext_sizes_and_columns(pairs, kAnnotScale, mtext);
      }
      data.payload = std::move(mtext);
      break;
    }
    // The marker is chosen once by where the vertex count sits, and all values are then taken from
    // it with the same codes. Each vertex consumes one 10, one 20 and one 30.
    case kLeaderKind: {
      const std::string_view s =
          pairs.has_value("AcDbLeaderObjectContextData", 70) ? "AcDbLeaderObjectContextData" : kAnnotScale;
      LeaderContext leader;
      const std::size_t n = context_count(pairs.get_int32(s, 70), kMaxContextListEntries);
      leader.vertices.reserve(n);
      for (std::size_t i = 0; i < n; ++i) {
        Vector3 v;
        v.x = pairs.get_double(s, 10);
        v.y = pairs.get_double(s, 20);
        v.z = pairs.get_double(s, 30);
        leader.vertices.push_back(v);
      }
      leader.point_11 = pairs.get_point3(s, 11);
      leader.flag_290 = pairs.get_int32(s, 290) != 0;
      leader.point_12 = pairs.get_point3(s, 12);
      leader.point_13 = pairs.get_point3(s, 13);
      data.payload = std::move(leader);
      break;
    }
    case kDimensionKind: {
      constexpr std::string_view s = "AcDbDimensionObjectContextData";
      DimensionContext dimension;
      dimension.block = pairs.get_handle(s, 2);
      dimension.flags[0] = pairs.get_int32(s, 293) != 0;
      dimension.text_position = context_point2(pairs, s, 10);
      dimension.flags[1] = pairs.get_int32(s, 294) != 0;
      dimension.value_140 = pairs.get_double(s, 140);
      // The order here sets the flag slots and is not numeric: 298 goes to flags[2], 291 to
      // flags[3], 70 to flags[4], 292 to flags[5] and 71 to flags[6]. Codes 295 to 297 then fill
      // flags[7] to flags[9].
      const std::int32_t codes[] = {298, 291, 70, 292, 71};
      for (std::size_t i = 0; i < 5; ++i) dimension.flags[2 + i] = pairs.get_int32(s, codes[i]) != 0;
      // Keeps the low byte as an unsigned number, so -1 is stored as 255.
      dimension.value_280 = static_cast<std::int16_t>(pairs.get_int16(s, 280) & 0xFF);
      for (std::size_t i = 0; i < 3; ++i) dimension.flags[7 + i] = pairs.get_int32(s, 295 + static_cast<std::int32_t>(i)) != 0;
      static constexpr std::string_view kDimensionSubclasses[] = {
          "AcDbAlignedDimensionObjectContextData",   "AcDbAngularDimensionObjectContextData",
          "AcDbDiametricDimensionObjectContextData", "AcDbRadialDimensionObjectContextData",
          "AcDbRadialDimensionLargeObjectContextData", "AcDbOrdinateDimensionObjectContextData"};
      // Common dimension values came from the shared marker; the definition points come from the
      // marker of the particular kind.
      const std::string_view k = kDimensionSubclasses[cls.dimension_kind];
      // Kinds 2 and 5 read two points from 11 and 12, kind 4 reads them from 12 and 13, and kinds
      // 0, 1 and 3 read one point from 11 and leave the second at its default.
      switch (cls.dimension_kind) {
        case 2:
          dimension.first_point = pairs.get_point3(k, 11);
          dimension.second_point = pairs.get_point3(k, 12);
          break;
        case 4:
          dimension.first_point = pairs.get_point3(k, 12);
          dimension.second_point = pairs.get_point3(k, 13);
          break;
        case 5:
          dimension.first_point = pairs.get_point3(k, 11);
          dimension.second_point = pairs.get_point3(k, 12);
          break;
        default: dimension.first_point = pairs.get_point3(k, 11); break;
      }
      data.payload = dimension;
      break;
    }
    case kMTextAttributeKind: {
      MTextAttributeContext attribute;
      // The text part and the attribute part choose their markers separately, so one can sit under
      // its own marker while the other falls back to the annotation scale marker.
      const std::string_view s1 =
          pairs.has_value("AcDbTextObjectContextData", 70) ? "AcDbTextObjectContextData" : kAnnotScale;
      attribute.value_70 = pairs.get_int16(s1, 70);
      attribute.rotation = pairs.get_double(s1, 50) * kRadiansPerDegree;
      attribute.insertion = context_point2(pairs, s1, 10);
      attribute.alignment = context_point2(pairs, s1, 11);
      const std::string_view s2 = pairs.has_value("AcDbMTextAttributeObjectContextData", 290)
                                      ? "AcDbMTextAttributeObjectContextData"
                                      : kAnnotScale;
      attribute.embedded_flag = pairs.get_int32(s2, 290) != 0;
      // The first 70 of the base marker was taken as data.version, so a value here is a second
      // one, belonging to the embedded text. Without it, the embedded flag stays set but no
      // embedded context is created.
      if (attribute.embedded_flag && pairs.has_value(kContextBase, 70)) {
        EmbeddedMTextContext embedded;
        embedded.version = pairs.get_int16(kContextBase, 70);
        embedded.default_flag = pairs.get_int32(kContextBase, 290) != 0;
        embedded.scale = pairs.get_handle(kAnnotScale, 340);
        // The embedded text uses the annotation scale arrangement, with 10 as direction and 11 as
        // insertion. If the attribute part above fell back to the same marker, its values have
        // been consumed by now, so this block must stay after those reads.
        embedded.mtext.attachment = pairs.get_int32(kAnnotScale, 70);
        embedded.mtext.direction = pairs.get_point3(kAnnotScale, 10);
        embedded.mtext.insertion = pairs.get_point3(kAnnotScale, 11);
        read_mtext_sizes_and_columns(pairs, kAnnotScale, embedded.mtext);
        attribute.embedded = std::move(embedded);
      }
      data.payload = std::move(attribute);
      break;
    }
    // This payload was filled while the stream was being read, so nothing is looked up in the
    // filed pairs.
    case kMLeaderKind: data.payload = std::move(mleader); break;
    default: break;
  }
  const std::uint64_t handle = data.common.handle;
  if (capped) note_capped_object(context, handle);
  // A zero scale means no scale handle and gets no map entry. For a repeated object handle the
  // later record's scale replaces the earlier one. Both this and the line above must run before
  // data is moved into the store.
  if (data.scale != 0) context.context_scale_map.insert_or_assign(handle, data.scale);
  store_object(context, handle, std::move(data));
  return {};
}

}  // namespace kestrand
