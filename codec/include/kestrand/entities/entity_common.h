// The common data at the start of every codec entity record, and the small
// value types that the entity records and the entity interface share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/matrix4.h"
#include "kestrand/core/vector3.h"
#include "kestrand/entities/extended_data.h"
#include "kestrand/entities/shared_name.h"

namespace kestrand {

// A two-dimensional point or vector (clip boundaries, hatch edges, seed points).
struct Point2d {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point2d&, const Point2d&) = default;
};

// Result of the bounding-box operation. Kinds without geometry answer the zero box.
struct BoundingBox {
  Vector3 min;
  Vector3 max;
  friend bool operator==(const BoundingBox&, const BoundingBox&) = default;
};

// Options of the text-aware matrix and mirror operations. `text_width` is the
// run width of a one-line text when the caller knows it; `mirror_text` asks for
// text mirrored with the geometry (otherwise it is kept readable);
// `mirror_hatch_pattern` asks for a hatch pattern mirrored with its boundary.
struct TextMirrorOptions {
  std::optional<double> text_width;
  bool mirror_text = false;
  bool mirror_hatch_pattern = false;
};

// Entity transparency: a kind byte and an amount byte (0 opaque, 255 fully
// transparent) that counts only for the explicit kind.
struct CadTransparency {
  enum class Kind : std::uint8_t { ByLayer = 0, ByBlock = 1, Value = 2 };
  Kind kind = Kind::ByLayer;
  std::uint8_t amount = 0;

  static constexpr CadTransparency by_layer() { return {Kind::ByLayer, 0}; }
  static constexpr CadTransparency by_block() { return {Kind::ByBlock, 0}; }
  static constexpr CadTransparency value(std::uint8_t amount) { return {Kind::Value, amount}; }

  // DXF group 440: top byte 1 is ByBlock, 2 or 3 an explicit alpha in the low
  // byte, anything else ByLayer.
  static constexpr CadTransparency from_dxf(std::int32_t raw) {
    const auto bits = static_cast<std::uint32_t>(raw);
    const std::uint32_t top = bits >> 24;
    if (top == 1) return by_block();
    if (top == 2 || top == 3) return value(static_cast<std::uint8_t>(255u - (bits & 0xFFu)));
    return by_layer();
  }
  // The group 440 value to write; none for ByLayer, which is not written.
  constexpr std::optional<std::int32_t> to_dxf() const {
    switch (kind) {
      case Kind::ByLayer: return std::nullopt;
      case Kind::ByBlock: return 0x01000000;
      case Kind::Value: return static_cast<std::int32_t>(0x02000000u | (255u - amount));
    }
    return std::nullopt;
  }

  friend bool operator==(const CadTransparency&, const CadTransparency&) = default;
};

// Derived geometry of an entity. What it holds is the business of whoever fills
// it; the entity model only shares it between copies and releases it whenever
// the entity's geometry changes.
struct CachedGeometry {
  virtual ~CachedGeometry() = default;
};

// An entity record as read from a DWG file (the record body without its size
// and CRC), kept so that an unchanged entity can be written back byte for byte.
struct SourceRecord {
  std::vector<std::uint8_t> data;
  std::uint64_t handle_stream_bits = 0;
  std::uint8_t version = 0;  // DwgVersion of the file the bytes came from
  friend bool operator==(const SourceRecord&, const SourceRecord&) = default;
};

// A shared, read-only SourceRecord that copies cheaply and compares by what
// it holds, so that two reads of one file give equal records.
class SharedSourceRecord {
 public:
  SharedSourceRecord() = default;
  template <class T>
  SharedSourceRecord(std::shared_ptr<T> record) : record_(std::move(record)) {}
  const SourceRecord* get() const { return record_.get(); }
  const SourceRecord* operator->() const { return record_.get(); }
  const SourceRecord& operator*() const { return *record_; }
  explicit operator bool() const { return record_ != nullptr; }
  void reset() { record_.reset(); }
  friend bool operator==(const SharedSourceRecord& a, const SharedSourceRecord& b) {
    if (a.record_ == b.record_) return true;
    return a.record_ && b.record_ && *a.record_ == *b.record_;
  }
  friend bool operator==(const SharedSourceRecord& a, std::nullptr_t) { return !a.record_; }

 private:
  std::shared_ptr<const SourceRecord> record_;
};

// A DWG-side record that the entity model keeps and copies without reading it.
struct AuxiliaryRecord {
  struct Entry {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::vector<Entry> entries;
  std::int16_t value = 0;
  std::uint8_t flag = 0;
  friend bool operator==(const AuxiliaryRecord&, const AuxiliaryRecord&) = default;
};

// Declares the default constructor, copy and move members and destructor of a
// large record, to be defined (as defaults) in one .cpp file with
// KESTRAND_DEFINE_SPECIAL_MEMBERS: their code is then generated once, not in
// every file that copies or destroys the record.
#define KESTRAND_DECLARE_SPECIAL_MEMBERS(Type) \
  Type();                                     \
  Type(const Type& other);                    \
  Type(Type&& other) noexcept;                \
  Type& operator=(const Type& other);         \
  Type& operator=(Type&& other) noexcept;     \
  ~Type()

#define KESTRAND_DEFINE_SPECIAL_MEMBERS(Type)                 \
  Type::Type() = default;                                     \
  Type::Type(const Type& other) = default;                    \
  Type::Type(Type&& other) noexcept = default;                \
  Type& Type::operator=(const Type& other) = default;         \
  Type& Type::operator=(Type&& other) noexcept = default;     \
  Type::~Type() = default

// An optional value kept out of line: an empty one costs one pointer, a set
// one a separate allocation. For the rarely set members of the common entity
// data, so that the common record stays small; it reads and assigns like
// `std::optional<T>` and copies its value deeply.
template <class T>
class OutOfLineOptional {
 public:
  using value_type = T;

  OutOfLineOptional() noexcept = default;
  OutOfLineOptional(std::nullopt_t) noexcept {}
  OutOfLineOptional(const T& value) : m_value(std::make_unique<T>(value)) {}
  OutOfLineOptional(T&& value) : m_value(std::make_unique<T>(std::move(value))) {}
  OutOfLineOptional(const std::optional<T>& value) : m_value(value ? std::make_unique<T>(*value) : nullptr) {}
  OutOfLineOptional(const OutOfLineOptional& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
  OutOfLineOptional(OutOfLineOptional&&) noexcept = default;
  OutOfLineOptional& operator=(const OutOfLineOptional& other) {
    if (this != &other) assign(other.m_value.get());
    return *this;
  }
  OutOfLineOptional& operator=(OutOfLineOptional&&) noexcept = default;
  OutOfLineOptional& operator=(std::nullopt_t) noexcept {
    m_value.reset();
    return *this;
  }
  OutOfLineOptional& operator=(const std::optional<T>& value) {
    assign(value ? &*value : nullptr);
    return *this;
  }
  OutOfLineOptional& operator=(std::optional<T>&& value) {
    if (value) {
      emplace(std::move(*value));
    } else {
      m_value.reset();
    }
    return *this;
  }
  // Any value a T can be made from (a handle number, a text, a byte list).
  template <class U = T>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, OutOfLineOptional> &&
             !std::is_same_v<std::decay_t<U>, std::optional<T>> && !std::is_same_v<std::decay_t<U>, std::nullopt_t>)
  OutOfLineOptional& operator=(U&& value) {
    emplace(std::forward<U>(value));
    return *this;
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    if (m_value) {
      *m_value = T(std::forward<Args>(args)...);
    } else {
      m_value = std::make_unique<T>(std::forward<Args>(args)...);
    }
    return *m_value;
  }
  void reset() noexcept { m_value.reset(); }

  bool has_value() const noexcept { return m_value != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  T& operator*() { return *m_value; }
  const T& operator*() const { return *m_value; }
  T* operator->() { return m_value.get(); }
  const T* operator->() const { return m_value.get(); }
  T& value() {
    if (!m_value) throw std::bad_optional_access();
    return *m_value;
  }
  const T& value() const {
    if (!m_value) throw std::bad_optional_access();
    return *m_value;
  }
  template <class U>
  T value_or(U&& fallback) const {
    return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
  }
  // The value as a `std::optional` (a copy).
  std::optional<T> to_optional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }
  operator std::optional<T>() const { return to_optional(); }

  friend bool operator==(const OutOfLineOptional& a, const OutOfLineOptional& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || *a == *b;
  }
  friend bool operator==(const OutOfLineOptional& a, std::nullopt_t) { return !a.has_value(); }
  friend bool operator==(const OutOfLineOptional& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || *a == *b;
  }
  template <class U>
    requires(!std::is_same_v<std::decay_t<U>, OutOfLineOptional> && !std::is_same_v<std::decay_t<U>, std::optional<T>> &&
             !std::is_same_v<std::decay_t<U>, std::nullopt_t>)
  friend bool operator==(const OutOfLineOptional& a, const U& b) {
    return a.has_value() && *a == b;
  }

 private:
  void assign(const T* value) {
    if (value == nullptr) {
      m_value.reset();
    } else if (m_value) {
      *m_value = *value;
    } else {
      m_value = std::make_unique<T>(*value);
    }
  }

  std::unique_ptr<T> m_value;
};

// What an AC1009 entity record carries beyond its DXF groups: the viewport
// index stored after its handle, and those of its child records (vertices,
// attributes and the closing SEQEND), one per child in order.
struct R12EntityMetadata {
  std::optional<std::uint16_t> viewport_index;
  std::vector<std::optional<std::uint16_t>> child_viewport_indexes;
  friend bool operator==(const R12EntityMetadata&, const R12EntityMetadata&) = default;
};

// The members of the common entity data that few entities set, kept together
// in one block that an entity without any of them does without.
struct CommonExtras {
  std::optional<std::string> color_name;
  std::optional<std::vector<std::uint8_t>> proxy_graphics;
  std::optional<std::uint64_t> color_handle;
  std::optional<std::uint64_t> full_visual_style;
  std::optional<std::uint64_t> face_visual_style;
  std::optional<std::uint64_t> edge_visual_style;
  std::optional<std::uint64_t> material_handle;
  std::optional<std::uint64_t> plot_style_handle;
  std::optional<AuxiliaryRecord> auxiliary_record;
  std::optional<R12EntityMetadata> r12_metadata;
  // Shared between copies, whose reference counts go up.
  std::shared_ptr<const CachedGeometry> cached_geometry;
  // A layer or linetype handle too large for the common data's 32 bits; read
  // and set through `layer_handle()` and `linetype_handle()`.
  std::optional<std::uint64_t> wide_layer_handle;
  std::optional<std::uint64_t> wide_linetype_handle;

  // True when no member is set.
  bool unused() const {
    return !color_name && !proxy_graphics && !color_handle && !full_visual_style && !face_visual_style &&
           !edge_visual_style && !material_handle && !plot_style_handle && !auxiliary_record && !r12_metadata &&
           !cached_geometry && !wide_layer_handle && !wide_linetype_handle;
  }
};

// The properties every entity shares. A default-constructed value is the
// common data every new entity starts from: handle 0, owner 0, layer "0", an
// empty linetype (ByLayer), linetype scale 1.0, colour, line weight and
// transparency ByLayer, visible, no optional member set, no cached geometry.
// Copying deep-copies every member except the two shared references
// (`raw_record` and the cached geometry), whose reference counts go up.
//
// The record is kept small because every entity carries one: the layer and
// linetype names are shared texts; the reactors, the extended data, the
// extension dictionary and the preserved DWG record cost a pointer each while
// unset; the members are ordered so that no padding falls between them, and
// the small DWG flags share a byte; the members few
// entities set (colour-book name and handle, proxy graphics, visual styles,
// material and plot-style handles, the auxiliary record, the cached geometry)
// share one out-of-line block, read through the accessors of the same name
// and set through the `set_` ones. The layer and linetype handles are kept as
// 32-bit numbers with a presence bit each (a larger one goes to the
// out-of-line block). The special members are defined in
// entity_records.cpp, so that their code is generated once for the codec.
struct CadEntityCommon {
  std::uint64_t handle = 0;
  std::uint64_t owner_handle = 0;
  SharedName layer{std::string_view("0")};
  SharedName linetype;
  double linetype_scale = 1.0;
  CadColor color = CadColor::by_layer();
  LineWeight line_weight = LineWeight::by_layer();

 private:
  // The handles when they fit in 32 bits (see `layer_handle()`).
  std::uint32_t m_layer_handle = 0;
  std::uint32_t m_linetype_handle = 0;

 public:
  CadTransparency transparency;
  bool invisible = false;
  // The DWG material and plot-style flags are two bits each, the data-storage
  // flag one bit: the three share one byte.
  std::uint8_t material_flags : 2 = 0;
  std::uint8_t plot_style_flags : 2 = 0;
  std::uint8_t reserved_flag : 1 = 0;
  std::uint8_t shadow_flags = 0;
  // Space of the entity: 1 paper space; none lets the writers derive it.
  std::optional<std::uint8_t> entity_mode;

 private:
  std::uint8_t m_handles_set = 0;  // bit 0 layer handle, bit 1 linetype handle

 public:
  OutOfLineOptional<std::uint64_t> extension_dictionary;
  RareVector<std::uint64_t> reactors;
  ExtendedData extended_data;
  // The preserved DWG record of an entity read from DWG; the document drops it
  // whenever the entity is changed, so the DWG writer encodes it anew. A plain
  // shared pointer: every entity read from DWG holds one, so keeping it out of
  // line would cost DWG reads a further allocation per entity.
  std::shared_ptr<const SourceRecord> raw_record;

  KESTRAND_DECLARE_SPECIAL_MEMBERS(CadEntityCommon);

  std::optional<std::uint64_t> layer_handle() const {
    return handle_member(m_layer_handle, 1u, &CommonExtras::wide_layer_handle);
  }
  std::optional<std::uint64_t> linetype_handle() const {
    return handle_member(m_linetype_handle, 2u, &CommonExtras::wide_linetype_handle);
  }
  void set_layer_handle(std::optional<std::uint64_t> value) {
    set_handle_member(m_layer_handle, 1u, &CommonExtras::wide_layer_handle, value);
  }
  void set_linetype_handle(std::optional<std::uint64_t> value) {
    set_handle_member(m_linetype_handle, 2u, &CommonExtras::wide_linetype_handle, value);
  }

  // The rarely set members (see above). Reading one that was never set
  // allocates nothing; setting one to nothing releases the block once it
  // holds nothing else.
  const CommonExtras& extras() const { return m_extras ? *m_extras : no_extras(); }
  const std::optional<std::string>& color_name() const { return extras().color_name; }
  const std::optional<std::vector<std::uint8_t>>& proxy_graphics() const { return extras().proxy_graphics; }
  const std::optional<std::uint64_t>& color_handle() const { return extras().color_handle; }
  const std::optional<std::uint64_t>& full_visual_style() const { return extras().full_visual_style; }
  const std::optional<std::uint64_t>& face_visual_style() const { return extras().face_visual_style; }
  const std::optional<std::uint64_t>& edge_visual_style() const { return extras().edge_visual_style; }
  const std::optional<std::uint64_t>& material_handle() const { return extras().material_handle; }
  const std::optional<std::uint64_t>& plot_style_handle() const { return extras().plot_style_handle; }
  const std::optional<AuxiliaryRecord>& auxiliary_record() const { return extras().auxiliary_record; }
  const std::shared_ptr<const CachedGeometry>& cached_geometry() const { return extras().cached_geometry; }
  const std::optional<R12EntityMetadata>& r12_metadata() const { return extras().r12_metadata; }

  void set_color_name(std::optional<std::string> value) { set_extra(&CommonExtras::color_name, std::move(value)); }
  void set_proxy_graphics(std::optional<std::vector<std::uint8_t>> value) {
    set_extra(&CommonExtras::proxy_graphics, std::move(value));
  }
  void set_color_handle(std::optional<std::uint64_t> value) { set_extra(&CommonExtras::color_handle, value); }
  void set_full_visual_style(std::optional<std::uint64_t> value) { set_extra(&CommonExtras::full_visual_style, value); }
  void set_face_visual_style(std::optional<std::uint64_t> value) { set_extra(&CommonExtras::face_visual_style, value); }
  void set_edge_visual_style(std::optional<std::uint64_t> value) { set_extra(&CommonExtras::edge_visual_style, value); }
  void set_material_handle(std::optional<std::uint64_t> value) { set_extra(&CommonExtras::material_handle, value); }
  void set_plot_style_handle(std::optional<std::uint64_t> value) { set_extra(&CommonExtras::plot_style_handle, value); }
  void set_auxiliary_record(std::optional<AuxiliaryRecord> value) {
    set_extra(&CommonExtras::auxiliary_record, std::move(value));
  }
  void set_r12_metadata(std::optional<R12EntityMetadata> value) {
    set_extra(&CommonExtras::r12_metadata, std::move(value));
  }
  void set_cached_geometry(std::shared_ptr<const CachedGeometry> value) {
    set_extra(&CommonExtras::cached_geometry, std::move(value));
  }
  // The block of rare members for changing them in place, or null when none
  // is set (nothing is allocated).
  CommonExtras* extras_if_set() { return m_extras ? &*m_extras : nullptr; }

  // Drops this entity's reference to its derived geometry.
  void release_cached_geometry() { set_cached_geometry(nullptr); }

  // DXF group 348: fills the first visual-style handle that is still unset; a
  // fourth one is ignored.
  void add_visual_style_handle(std::uint64_t handle);

 private:
  static const CommonExtras& no_extras();
  using WideHandle = std::optional<std::uint64_t> CommonExtras::*;
  std::optional<std::uint64_t> handle_member(std::uint32_t member, std::uint8_t bit, WideHandle wide) const {
    if ((m_handles_set & bit) == 0) return std::nullopt;
    const std::optional<std::uint64_t>& large = extras().*wide;
    return large ? large : std::optional<std::uint64_t>(member);
  }
  void set_handle_member(std::uint32_t& member, std::uint8_t bit, WideHandle wide, std::optional<std::uint64_t> value) {
    m_handles_set = static_cast<std::uint8_t>(value ? (m_handles_set | bit) : (m_handles_set & ~bit));
    const bool fits = !value || *value <= UINT32_MAX;
    member = fits ? static_cast<std::uint32_t>(value.value_or(0)) : 0;
    set_extra(wide, fits ? std::nullopt : value);
  }
  template <class Member, class Value>
  void set_extra(Member CommonExtras::*member, Value&& value) {
    const bool set = static_cast<bool>(value);
    if (!set && !m_extras) return;
    if (!m_extras) m_extras.emplace();
    (*m_extras).*member = std::forward<Value>(value);
    if (!set && m_extras->unused()) m_extras.reset();
  }

  OutOfLineOptional<CommonExtras> m_extras;
};

}  // namespace kestrand
