// The entity dispatcher: build_record is the single door every record passes
// (never-drawn handles, cancellation, the vertex budget, plot-style selection,
// per-item layer numbers); build_entity applies the annotation-scale gate,
// resolves the display style and dispatches on the entity kind.
#pragma once

#include "builder_p.h"
#include "vorn/doc/tolerance_frame.h"
#include "linetype_p.h"
#include "style_p.h"

namespace vorn::render {

// What build_entity derives once per entity and hands to the kind builders.
struct EntityDraw {
  EntityDisplayStyle style;
  const doc::Linetype* pattern = nullptr;  // the line pattern (plot-style override applied)
  double tolerance = 0.001;                // chord tolerance in entity units
  float lineweight = 0.0f;
  std::uint8_t own_transparency = 0;       // the entity's capped transparency (before the fade)
  LinetypeBundle bundle;
};

void build_record(SceneBuilder& builder, const EntityContext& context, const doc::Entity& record);
void build_entity(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity);

// The default context of a top-level record.
EntityContext default_entity_context(const doc::Drawing& drawing, std::uint64_t source);

// Kind builders.
void draw_point(SceneBuilder& builder, const EntityContext& context, const doc::Point& point, const EntityDraw& draw);
void draw_lwpolyline(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                     const doc::LwPolyline& polyline, const EntityDraw& draw);
void draw_thin_lwpolyline(const LinetypeBundle& bundle, SceneBuilder& builder, const doc::LwPolyline& polyline,
                          double tolerance);
void build_block_reference(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                           const doc::InsertData& payload, ItemColor colour, std::uint8_t transparency);
EntityContext nested_entity_context(const EntityContext& parent, const doc::Entity& holder, const Affine2& local);
void build_embedded_records(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                            const std::vector<doc::Entity>& records, std::uint8_t transparency);
void draw_dimension(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                    const doc::Dimension& dimension, const EntityDraw& draw);
void build_hatch(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                 const doc::Hatch& hatch, const EntityDraw& draw);
void draw_leader(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                 const doc::Leader& leader, const EntityDraw& draw);
void draw_multileader(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                      const doc::MultiLeader& multileader, const EntityDraw& draw);
void draw_multiline(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                    const doc::MLine& mline, const EntityDraw& draw);
void draw_table(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                const doc::Table& table, const EntityDraw& draw);
void build_table_entity(SceneBuilder& builder, const EntityContext& context, const doc::Table& table,
                        ItemColor colour, float lineweight);
void build_tolerance_entity(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                            const doc::Tolerance& tolerance, const EntityDraw& draw);
// The frame of a TOLERANCE laid out with its dimension style's text style,
// text height, gap and the record's direction.
doc::ToleranceGeometry tolerance_frame_for_entity(const doc::Drawing& drawing,
                                                  const doc::Tolerance& tolerance);
// The points of one tolerance-frame piece: circles and arcs within the chord tolerance.
std::vector<Vec2> frame_piece_points(const doc::FramePrimitive& piece, double tolerance);
void build_pdf_underlay(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                        const doc::Underlay& underlay, ItemColor colour, float lineweight);

}  // namespace vorn::render
