// EntityInterface: the 39 operations every entity kind answers (accessors, box,
// translation, type name, transform, rotations, scalings, checked matrix
// application and mirrors). A CadEntity hands out an EntityInterface that pairs
// its record with the operation table of its kind.
//
// No operation reports an error: input an operation refuses (non-finite values,
// zero angles, degenerate axes, identity or non-finite matrices in the checked
// operations) leaves the entity unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kestrand/core/transform_math.h"
#include "kestrand/entities/entity_common.h"

namespace kestrand {

// The operation table of one kind; every entry takes the kind's record.
struct EntityOps {
  std::uint64_t (*handle)(const void*);                                  // 0
  void (*set_handle)(void*, std::uint64_t);                              // 1
  std::string_view (*layer)(const void*);                                // 2
  void (*set_layer)(void*, std::string);                                 // 3
  CadColor (*color)(const void*);                                        // 4
  void (*set_color)(void*, CadColor);                                    // 5
  LineWeight (*line_weight)(const void*);                                // 6
  void (*set_line_weight)(void*, LineWeight);                            // 7
  CadTransparency (*transparency)(const void*);                          // 8
  void (*set_transparency)(void*, CadTransparency);                      // 9
  bool (*is_invisible)(const void*);                                     // 10
  void (*set_invisible)(void*, bool);                                    // 11
  BoundingBox (*bounding_box)(const void*);                              // 12
  void (*translate)(void*, const Vector3&);                              // 13
  std::string_view (*type_name)(const void*);                            // 14
  void (*transform)(void*, const Matrix4&);                              // 15
  void (*rotate)(void*, const Vector3&, double);                         // 16
  void (*rotate_z_about)(void*, const Vector3&, double);                 // 17
  void (*rotate_about_axis_at)(void*, const Vector3&, const Vector3&, double);  // 18
  void (*rotate_about_line)(void*, const Vector3&, const Vector3&, double);     // 19
  void (*rotate_about)(void*, const RotationAxis&, double);              // 20
  void (*rotate_by_axis)(void*, const RotationAxis&, double);            // 21
  void (*rotate_around_axis)(void*, const Vector3&, const Vector3&, double);    // 22
  void (*rotate_z_to)(void*, const Vector3&, const Vector3&, const Vector3&);   // 23
  void (*rotate_axis_to)(void*, const Vector3&, const Vector3&, const Vector3&, const Vector3&);  // 24
  void (*scale)(void*, double);                                          // 25
  void (*scale_xyz)(void*, const Vector3&);                              // 26
  void (*scale_about)(void*, const Vector3&, const Vector3&);            // 27
  void (*apply_matrix)(void*, const Matrix4&);                           // 28
  void (*apply_matrix_with_options)(void*, const Matrix4&, const TextMirrorOptions&);  // 29
  void (*mirror_x)(void*);                                               // 30
  void (*mirror_y)(void*);                                               // 31
  void (*mirror_z)(void*);                                               // 32
  void (*mirror_about_line)(void*, Point2d, Point2d);                    // 33
  void (*mirror_across_line)(void*, Point2d, Point2d);                   // 34
  void (*mirror_about_line_with_options)(void*, Point2d, Point2d, const TextMirrorOptions&);  // 35
  void (*mirror)(void*, const MirrorPlane&);                             // 36
  void (*mirror_with_options)(void*, const MirrorPlane&, const TextMirrorOptions&);  // 37
  void (*mirror_about_plane)(void*, const Vector3&, const Vector3&);     // 38
};

// Read-only view of an entity through its kind's operation table.
class ConstEntityInterface {
 public:
  ConstEntityInterface(const void* record, const EntityOps& ops) : m_record(record), m_ops(&ops) {}

  std::uint64_t handle() const { return m_ops->handle(m_record); }
  // A view of the layer name, valid while the entity lives unchanged.
  std::string_view layer() const { return m_ops->layer(m_record); }
  CadColor color() const { return m_ops->color(m_record); }
  LineWeight line_weight() const { return m_ops->line_weight(m_record); }
  CadTransparency transparency() const { return m_ops->transparency(m_record); }
  // ATTRIB and ATTDEF also count their own attribute flag.
  bool is_invisible() const { return m_ops->is_invisible(m_record); }
  BoundingBox bounding_box() const { return m_ops->bounding_box(m_record); }
  // The DXF type name; static text.
  std::string_view type_name() const { return m_ops->type_name(m_record); }

 protected:
  const void* m_record;
  const EntityOps* m_ops;
};

// Read-write view of an entity through its kind's operation table.
class EntityInterface : public ConstEntityInterface {
 public:
  EntityInterface(void* record, const EntityOps& ops) : ConstEntityInterface(record, ops) {}

  void set_handle(std::uint64_t handle) { m_ops->set_handle(record(), handle); }
  void set_layer(std::string layer) { m_ops->set_layer(record(), std::move(layer)); }
  void set_color(CadColor color) { m_ops->set_color(record(), color); }
  void set_line_weight(LineWeight weight) { m_ops->set_line_weight(record(), weight); }
  void set_transparency(CadTransparency transparency) { m_ops->set_transparency(record(), transparency); }
  // ATTRIB and ATTDEF keep their own attribute flag.
  void set_invisible(bool invisible) { m_ops->set_invisible(record(), invisible); }

  void translate(const Vector3& offset) { m_ops->translate(record(), offset); }
  // Applies the matrix without any check.
  void transform(const Matrix4& m) { m_ops->transform(record(), m); }

  // Rotation about an axis through the origin. A zero or non-finite axis or a
  // non-finite angle leaves the entity unchanged.
  void rotate(const Vector3& axis, double angle) { m_ops->rotate(record(), axis, angle); }
  void rotate_z_about(const Vector3& center, double angle) { m_ops->rotate_z_about(record(), center, angle); }
  void rotate_about_axis_at(const Vector3& point, const Vector3& axis, double angle) {
    m_ops->rotate_about_axis_at(record(), point, axis, angle);
  }
  void rotate_about_line(const Vector3& p1, const Vector3& p2, double angle) {
    m_ops->rotate_about_line(record(), p1, p2, angle);
  }
  void rotate_about(const RotationAxis& axis, double angle) { m_ops->rotate_about(record(), axis, angle); }
  void rotate_by_axis(const RotationAxis& axis, double angle) { m_ops->rotate_by_axis(record(), axis, angle); }
  void rotate_around_axis(const Vector3& axis, const Vector3& point, double angle) {
    m_ops->rotate_around_axis(record(), axis, point, angle);
  }
  void rotate_z_to(const Vector3& center, const Vector3& from, const Vector3& to) {
    m_ops->rotate_z_to(record(), center, from, to);
  }
  void rotate_axis_to(const Vector3& center, const Vector3& axis, const Vector3& from, const Vector3& to) {
    m_ops->rotate_axis_to(record(), center, axis, from, to);
  }

  void scale(double factor) { m_ops->scale(record(), factor); }
  void scale_xyz(const Vector3& factors) { m_ops->scale_xyz(record(), factors); }
  void scale_about(const Vector3& factors, const Vector3& point) { m_ops->scale_about(record(), factors, point); }

  // Checked matrix application: the identity or a non-finite matrix changes nothing.
  void apply_matrix(const Matrix4& m) { m_ops->apply_matrix(record(), m); }
  void apply_matrix_with_options(const Matrix4& m, const TextMirrorOptions& options) {
    m_ops->apply_matrix_with_options(record(), m, options);
  }
  void mirror_x() { m_ops->mirror_x(record()); }
  void mirror_y() { m_ops->mirror_y(record()); }
  void mirror_z() { m_ops->mirror_z(record()); }
  // Mirror in the vertical plane through the line p1-p2 of the XY plane.
  void mirror_about_line(Point2d p1, Point2d p2) { m_ops->mirror_about_line(record(), p1, p2); }
  void mirror_across_line(Point2d p1, Point2d p2) { m_ops->mirror_across_line(record(), p1, p2); }
  void mirror_about_line_with_options(Point2d p1, Point2d p2, const TextMirrorOptions& options) {
    m_ops->mirror_about_line_with_options(record(), p1, p2, options);
  }
  void mirror(const MirrorPlane& plane) { m_ops->mirror(record(), plane); }
  void mirror_with_options(const MirrorPlane& plane, const TextMirrorOptions& options) {
    m_ops->mirror_with_options(record(), plane, options);
  }
  void mirror_about_plane(const Vector3& point, const Vector3& normal) {
    m_ops->mirror_about_plane(record(), point, normal);
  }

 private:
  void* record() const { return const_cast<void*>(m_record); }
};

}  // namespace kestrand
