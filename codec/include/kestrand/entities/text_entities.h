// Entity records of the text-like kinds: TEXT, MTEXT, ATTDEF, ATTRIB, SHAPE and
// TOLERANCE. Angles are radians; TEXT, ATTDEF, ATTRIB and SHAPE points are in the
// OCS of their normal, MTEXT and TOLERANCE points in world coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrand/entities/entity_common.h"

namespace kestrand {

// An optionally present, owned, deep-copied record (used for the embedded MTEXT
// of attributes and position markers).
template <class T>
class OwnedBox {
 public:
  OwnedBox() = default;
  OwnedBox(T value) : m_value(std::make_unique<T>(std::move(value))) {}
  OwnedBox(const OwnedBox& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
  OwnedBox(OwnedBox&&) noexcept = default;
  OwnedBox& operator=(const OwnedBox& other) {
    if (this != &other) m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
    return *this;
  }
  OwnedBox& operator=(OwnedBox&&) noexcept = default;
  OwnedBox& operator=(T value) {
    m_value = std::make_unique<T>(std::move(value));
    return *this;
  }

  bool has_value() const { return m_value != nullptr; }
  explicit operator bool() const { return has_value(); }
  T* get() { return m_value.get(); }
  const T* get() const { return m_value.get(); }
  T& operator*() { return *m_value; }
  const T& operator*() const { return *m_value; }
  T* operator->() { return m_value.get(); }
  const T* operator->() const { return m_value.get(); }
  void reset() { m_value.reset(); }

 private:
  std::unique_ptr<T> m_value;
};

struct Text {
  CadEntityCommon common;
  std::string text;
  std::string style_name = "Standard";
  Vector3 insertion_point;
  // Set only for an aligned text, so kept out of line.
  OutOfLineOptional<Vector3> alignment_point;
  double height = 1.0;
  double rotation = 0.0;
  double width_factor = 1.0;
  double oblique_angle = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  double thickness = 0.0;
  std::int16_t generation_flags = 0;     // 2 backwards, 4 upside down
  std::uint8_t horizontal_alignment = 0;  // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  std::uint8_t vertical_alignment = 0;    // 0 baseline, 1 bottom, 2 middle, 3 top
};

struct MText {
  CadEntityCommon common;
  std::string text;
  std::string style_name = "Standard";
  Vector3 insertion_point;
  std::optional<Vector3> x_axis_direction;
  double rotation = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  double height = 1.0;
  double reference_width = 10.0;
  std::optional<double> defined_height;
  double line_spacing_factor = 1.0;
  std::uint8_t line_spacing_style = 1;  // 1 at least, 2 exact
  std::uint8_t attachment_point = 1;    // 1-9, top-left to bottom-right
  std::uint8_t drawing_direction = 1;   // 1 left to right, 3 top to bottom, 5 by style
  double horizontal_width = 0.0;
  double vertical_height = 0.0;
  std::int32_t background_fill_flags = 0;
  CadColor background_color = CadColor::by_layer();
  double background_scale = 1.5;
  std::int32_t background_transparency = 0;
  std::int16_t column_type = 0;
  std::int32_t column_count = 0;
  bool column_flow_reversed = false;
  bool column_auto_height = false;
  double column_width = 0.0;
  double column_gutter = 0.0;
  std::vector<double> column_heights;
  // One further flag byte, 0 by default; no reader sets it and no writer writes it.
  std::uint8_t further_flag = 0;

  // The MTEXT defaults with the text taken over (first) or copied (second);
  // the copying one is the record's plain constructor, `make` as `new` is reserved.
  static MText from_owned_text(std::string text, const Vector3& insertion_point);
  static MText make(std::string_view text, const Vector3& insertion_point);

  KESTRAND_DECLARE_SPECIAL_MEMBERS(MText);
};

struct AttDef {
  CadEntityCommon common;
  std::string tag;
  std::string prompt;
  std::string text;
  std::string style_name = "Standard";
  Vector3 insertion_point;
  Vector3 alignment_point;
  double height = 2.5;
  double rotation = 0.0;
  double width_factor = 1.0;
  double oblique_angle = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  OwnedBox<MText> embedded_mtext;
  bool invisible = false;
  bool constant = false;
  bool verify = false;
  bool preset = false;
  bool flag_bit4 = false;
  bool flag_bit7 = false;
  std::int16_t generation_flags = 0;
  std::int16_t field_length = 0;
  std::uint16_t line_count = 1;
  bool is_multiline = false;
  bool lock_position = false;
  std::uint8_t vertical_alignment = 0;
  std::uint8_t mtext_flag = 0;  // 2 multiline attribute, 4 constant multiline definition
  std::uint8_t horizontal_alignment = 0;

  // DXF group 70: invisible 1, constant 2, verify 4, preset 8, bit 16, bit 128.
  std::int16_t attribute_flags() const;
  void set_attribute_flags(std::int16_t value);

  // The ATTDEF defaults holding the tag, prompt and default value as given
  // (`make`, as `new` is reserved).
  static AttDef make(std::string tag, std::string prompt, std::string default_value);
};

struct Attrib {
  CadEntityCommon common;
  std::string tag;
  std::string text;
  std::string style_name = "Standard";
  Vector3 insertion_point;
  Vector3 alignment_point;
  double height = 2.5;
  double rotation = 0.0;
  double width_factor = 1.0;
  double oblique_angle = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  OwnedBox<MText> embedded_mtext;
  std::uint64_t reserved_word = 0;  // kept; no operation reads it
  bool invisible = false;
  bool constant = false;
  bool verify = false;
  bool preset = false;
  bool flag_bit4 = false;
  bool flag_bit7 = false;
  std::int16_t generation_flags = 0;
  std::int16_t field_length = 0;
  std::int16_t line_count = 1;
  bool is_multiline = false;
  std::uint8_t lock_position = 0;
  std::uint8_t vertical_alignment = 0;
  std::uint8_t mtext_flag = 0;
  std::uint8_t horizontal_alignment = 0;

  // DXF group 70: invisible 1, constant 2, verify 4, preset 8, bit 16, bit 128.
  std::int16_t attribute_flags() const;
  void set_attribute_flags(std::int16_t value);

  // An attribute with the given tag and value and every other field at its default.
  static Attrib make(std::string tag, std::string text);
};

struct Shape {
  CadEntityCommon common;
  std::optional<std::uint64_t> style_handle;
  std::string shape_name;
  // The name of the text style that holds the shape, as an AC1009 record names it.
  std::string style_name;
  Vector3 insertion_point;  // OCS of `normal`
  double size = 1.0;
  double rotation = 0.0;
  double width_factor = 1.0;
  double oblique_angle = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  double thickness = 0.0;
  std::int32_t shape_number = 0;

  // A new SHAPE: no style, empty name, size and width factor 1, normal
  // (0, 0, 1), zero elsewhere.
  static Shape new_default() { return Shape{}; }
};

struct Tolerance {
  CadEntityCommon common;
  std::uint64_t dimension_style_handle = 0;
  std::string text;  // lines separated by "^J"
  std::string dimension_style_name = "Standard";
  Vector3 insertion_point;
  Vector3 x_direction{1.0, 0.0, 0.0};
  Vector3 normal{0.0, 0.0, 1.0};
  double height = 0.18;
  double gap = 0.09;
  std::int16_t legacy_value = 0;

  static Tolerance new_default() { return Tolerance{}; }
};

}  // namespace kestrand
