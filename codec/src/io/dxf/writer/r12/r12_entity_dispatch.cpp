// The release 12 entity writer: one treatment per entity kind (a native
// record, a polyline through sampled points, a line for a ray, a block
// reference or the primitives of a hatch, or the pieces of the general
// explode written again through this writer).
#include "entities/new_insert.h"
#include "geometry/explode_dispatch.h"
#include "io/dxf/writer/r12/r12_curve_sampling.h"
#include "io/dxf/writer/r12/r12_writer_p.h"

namespace kestrand {
namespace {

// Pieces of an explode nest at most this deep; deeper ones are dropped.
constexpr unsigned kR12ExplodeDepthLimit = 7;

// Hands each piece back to the entity writer, which may break it up again; this recursion is why
// the depth is passed along.
CadResult<void> write_r12_pieces(R12WriterContext& context, const std::vector<CadEntity>& pieces, bool paper,
                                 unsigned depth) {
  for (const CadEntity& piece : pieces) KESTRAND_TRY(write_r12_entity(context, piece, paper, depth));
  return {};
}

CadResult<void> write_r12_exploded(R12WriterContext& context, const CadEntity& entity, bool paper, unsigned depth) {
  // Ends the recursion when an explode keeps giving kinds that need another explode. Reaching the
  // limit counts as success. An entity at depth 7 is still exploded, and its pieces at depth 8 are
  // written if they need no explode themselves.
  if (depth > kR12ExplodeDepthLimit) return {};
  return write_r12_pieces(context, explode_entity(entity), paper, depth + 1);
}

// A ray or construction line as a LINE of the unbounded length.
CadResult<void> write_r12_unbounded_line(R12WriterContext& context, const CadEntityCommon& common,
                                         const Vector3& base, const Vector3& direction, bool both_ways, bool paper,
                                         unsigned depth) {
  const double length = direction.length();
  // A zero direction is kept as it is, so the line starts and ends at the base point instead of
  // dividing by zero.
  const Vector3 unit = length > 0.0 ? direction / length : direction;
  Line line;
  line.common = common;
  // With a base of (0, 0, 0), a direction of (0, 5, 0) and an unbounded length of 1000, a ray runs
  // from the base to (0, 1000, 0), and a construction line from (0, -1000, 0) to the same end.
  line.start = both_ways ? base - unit * context.unbounded_length : base;
  line.end = base + unit * context.unbounded_length;
  // The depth is not raised, since a LINE is written natively and is not exploded further.
  return write_r12_entity(context, CadEntity(std::move(line)), paper, depth);
}

// A hatch whose handle is listed in hatch_blocks becomes a reference to that block; any other is
// broken into pieces in place. The pieces are SOLIDs, LINEs and POINTs.
CadResult<void> write_r12_hatch(R12WriterContext& context, const Hatch& hatch, bool paper, unsigned depth) {
  if (!context.hatch_blocks.empty()) {
    if (auto found = context.hatch_blocks.find(hatch.common.handle); found != context.hatch_blocks.end()) {
      TextWriter& w = context.writer;
      w.write_string(0, "INSERT");
      write_r12_common_groups(context, hatch.common, paper);
      w.write_string(2, found->second);
      // The reference is placed at the origin and writes no scale or rotation of its own, so the
      // block it names has to hold the hatch in its final position.
      w.write_point3d(10, 0.0, 0.0, 0.0);
      return r12_status(w);
    }
  }
  return write_r12_pieces(context, hatch_to_r12_entities(hatch), paper, depth + 1);
}

// Three forms are tried in turn: the native record, an INSERT of the dimension's own block, and
// the explode. A false result from write_r12_dimension leads on to the other two.
CadResult<void> write_r12_dimension_entity(R12WriterContext& context, const CadEntity& entity,
                                           const Dimension& dimension, bool paper, unsigned depth) {
  if (write_r12_dimension(context, dimension, paper)) return r12_status(context.writer);
  const std::string& block = dimension.data().block_name;
  // The INSERT is used only if the block has a name in the release 12 table; otherwise the
  // reference would have no registered name to point to.
  if (!block.empty() && mapped_r12_name(context.block_names, block)) {
    Insert insert = new_insert(block, {0.0, 0.0, 0.0});
    // The reference takes over the dimension's common properties.
    insert.common = dimension.common();
    write_r12_insert(context, insert, paper);
    return r12_status(context.writer);
  }
  return write_r12_exploded(context, entity, paper, depth);
}

}  // namespace

CadResult<void> write_r12_entity(R12WriterContext& context, const CadEntity& entity, bool in_paper_space,
                                 unsigned depth) {
  // These two writers go first and report by their result whether they took the entity. The switch
  // below therefore sees only what both of them declined.
  if (write_r12_simple_entity(context, entity, in_paper_space) ||
      write_r12_polyline_entity(context, entity, in_paper_space)) {
    return r12_status(context.writer);
  }
  // There is no default branch, so a compiler that warns about unhandled enumerators can point out
  // a newly added kind. Each get_if is dereferenced without a test because kind() has already
  // named the type held.
  switch (entity.kind()) {
    case EntityKind::Text: write_r12_text(context, *entity.get_if<Text>(), in_paper_space); break;
    case EntityKind::AttDef: write_r12_attdef(context, *entity.get_if<AttDef>(), in_paper_space); break;
    case EntityKind::Attrib: write_r12_attrib(context, *entity.get_if<Attrib>(), in_paper_space); break;
    case EntityKind::Insert: write_r12_insert(context, *entity.get_if<Insert>(), in_paper_space); break;
    case EntityKind::Dimension:
      return write_r12_dimension_entity(context, entity, *entity.get_if<Dimension>(), in_paper_space, depth);
    case EntityKind::Hatch: return write_r12_hatch(context, *entity.get_if<Hatch>(), in_paper_space, depth);
    case EntityKind::Ray: {
      const Ray& ray = *entity.get_if<Ray>();
      return write_r12_unbounded_line(context, ray.common, ray.base_point, ray.direction, false, in_paper_space,
                                      depth);
    }
    case EntityKind::XLine: {
      const XLine& xline = *entity.get_if<XLine>();
      return write_r12_unbounded_line(context, xline.common, xline.base_point, xline.direction, true,
                                      in_paper_space, depth);
    }
    // These kinds are markers, not drawn entities, and write nothing here.
    case EntityKind::Block:
    case EntityKind::BlockEnd:
    case EntityKind::Seqend: break;
    // Written natively above.
    case EntityKind::Point:
    case EntityKind::Line:
    case EntityKind::Circle:
    case EntityKind::Arc:
    case EntityKind::Ellipse:
    case EntityKind::Polyline:
    case EntityKind::Polyline2D:
    case EntityKind::Polyline3D:
    case EntityKind::LwPolyline:
    case EntityKind::Spline:
    case EntityKind::Helix:
    case EntityKind::Solid:
    case EntityKind::Face3D:
    case EntityKind::PolyfaceMesh:
    // One of these kinds arrives here only when both writers above declined it; nothing is written
    // for it and the writing goes on.
    case EntityKind::PolygonMesh: break;
    // Kinds release 12 lacks: whatever the explode makes of them.
    case EntityKind::MText:
    case EntityKind::Viewport:
    case EntityKind::Leader:
    case EntityKind::MultiLeader:
    case EntityKind::MLine:
    case EntityKind::Mesh:
    case EntityKind::RasterImage:
    case EntityKind::Solid3D:
    case EntityKind::Region:
    case EntityKind::Body:
    case EntityKind::Surface:
    case EntityKind::TableEntity:
    case EntityKind::Tolerance:
    case EntityKind::Wipeout:
    case EntityKind::Shape:
    case EntityKind::Underlay:
    case EntityKind::Ole2Frame:
    case EntityKind::Light:
    case EntityKind::SectionLine:
    case EntityKind::DrawingView:
    case EntityKind::ExtendedEntity:
    // The result of the explode is written at one depth more, so an unknown kind that explodes to
    // nothing leaves no record.
    case EntityKind::UnknownEntity: return write_r12_exploded(context, entity, in_paper_space, depth);
  }
  return r12_status(context.writer);
}

}  // namespace kestrand
