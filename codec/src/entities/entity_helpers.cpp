// Box and OCS helpers shared by the kinds' interface bodies.
#include <cstdint>
#include <limits>

#include "entities/entity_operations.h"

namespace kestrand::entity_detail {
namespace {

// Unicode scalar values of UTF-8 text; an invalid byte counts as one character.
template <class F>
void for_each_code_point(std::string_view text, F f) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    std::uint32_t cp = lead;
    // The lead byte gives the sequence length and the top bits of the code point. Bytes that match
    // no branch, such as ASCII or a stray continuation byte, keep length 1 and their own value.
    if (lead >= 0xF0 && lead < 0xF5) {
      length = 4;
      cp = lead & 0x07u;
    } else if (lead >= 0xE0) {
      length = 3;
      cp = lead & 0x0Fu;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      cp = lead & 0x1Fu;
    }
    if (length > 1) {
      // The length test comes first, so a sequence cut off by the end of the text is never read
      // past it.
      bool valid = i + length <= text.size();
      for (std::size_t k = 1; valid && k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if ((byte & 0xC0u) != 0x80u) valid = false;
        // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
        cp = (cp << 6) | (byte & 0x3Fu);
      }
      if (!valid) {
        // Steps over the lead byte only, so the bytes after it are examined again on their own.
        length = 1;
        cp = lead;
      }
    }
    f(cp);
    i += length;
  }
}

bool is_wide(std::uint32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6);
}

}  // namespace

double text_character_units(std::string_view text) {
  double sum = 0.0;
  // A wide character counts 1.0 and any other 0.6, in units of the text height; "AB" gives 1.2.
  for_each_code_point(text, [&sum](std::uint32_t cp) { sum += is_wide(cp) ? 1.0 : 0.6; });
  return sum;
}

BoundingBox ordered_box(const BoundingBox& box) {
  // Each axis is ordered on its own: x values 5 and 2 become 2 and 5 even if y was already in
  // order.
  BoxFold fold(box.min);
  fold.add(box.max);
  return fold.box();
}

BoundingBox ocs_box_to_world(const BoundingBox& box, const Vector3& normal) {
  if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) return box;
  const OcsAxes axes = ocs_axes(normal);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Starts inverted, so the first corner with real numbers replaces both limits.
  BoxFold fold(BoundingBox{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}});
  // The three bits of the counter pick maximum or minimum per axis; corner 5 takes max x, min y,
  // max z. After a rotation any corner may be the extreme one, so all eight are needed.
  for (int corner = 0; corner < 8; ++corner) {
    const double x = (corner & 1) ? box.max.x : box.min.x;
    const double y = (corner & 2) ? box.max.y : box.min.y;
    const double z = (corner & 4) ? box.max.z : box.min.z;
    fold.add(axes.ax * x + axes.ay * y + axes.n * z);
  }
  return fold.box();
}

Vector3 world_vector_to_ocs(const Vector3& v, const Vector3& normal) {
  const OcsAxes axes = ocs_axes(normal);
  // For orthonormal axes these dot products undo the weighted sum of axes used in
  // ocs_box_to_world.
  return {axes.ax.dot(v), axes.ay.dot(v), axes.n.dot(v)};
}

BoundingBox text_box(std::string_view text, const Vector3& insertion_point, double height, double width_factor,
                     const Vector3& normal) {
  // "AB" at height 2.5 and width factor 1 is 1.2 * 2.5 = 3.0 wide.
  const double width = text_character_units(text) * height * width_factor;
  // A negative width factor or height lays the text the other way; the box is
  // ordered so that its minimum never exceeds its maximum.
  const BoundingBox ocs = ordered_box({insertion_point, insertion_point + Vector3{width, height, 0.0}});
  return ocs_box_to_world(ocs, normal);
}

}  // namespace kestrand::entity_detail
