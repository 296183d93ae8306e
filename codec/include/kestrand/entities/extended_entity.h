// The ExtendedEntity record (class-based and rarely used entity kinds the codec
// has no variant of its own for) and the UnknownEntity record (entities of a
// type the codec does not model, kept to be written back).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kestrand/entities/compound_file_records.h"
#include "kestrand/entities/data_item.h"
#include "kestrand/entities/entity_common.h"
#include "kestrand/entities/text_entities.h"

namespace kestrand {

struct ExtendedCamera {
  std::uint64_t view_handle = 0;
};

struct ExtendedSectionObject {
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> back_line_vertices;
  Vector3 vertical_direction{0.0, 0.0, 1.0};
  double top_height = 0.0;
  double bottom_height = 0.0;
  std::uint64_t geometry_settings_handle = 0;
  CadColor indicator_color = CadColor::by_layer();
  std::int32_t state = 0;
  std::int32_t flags = 0;
  std::int16_t value_70 = 0;
};

struct ExtendedArcAlignedText {
  std::string text;
  std::string font_name;
  std::string bigfont_name;
  std::string style_name;
  Vector3 center;
  double radius = 0.0;
  double width_factor = 1.0;
  double text_height = 0.0;
  double character_spacing = 0.0;
  double offset_from_arc = 0.0;
  double right_offset = 0.0;
  double left_offset = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  std::uint64_t arc_handle = 0;
  std::int32_t color = 0;
  std::array<std::int16_t, 5> values{};  // groups 71, 72, 73, 77, 78
  std::array<bool, 6> flags{};           // groups 70, 74, 75, 76, 79, 280
};

struct ExtendedRText {
  std::string style_name;
  std::string contents;
  Vector3 insertion_point;
  Vector3 normal{0.0, 0.0, 1.0};
  double rotation = 0.0;
  double height = 0.0;
  std::uint64_t style_handle = 0;
  std::int16_t flags = 0;
};

struct ExtendedPositionMarker {
  OwnedBox<MText> embedded_mtext;
  std::string notes;
  Vector3 position;
  double radius = 0.0;
  double landing_gap = 0.0;
  std::int32_t value_90 = 0;
  std::array<bool, 2> flags{};
  std::uint8_t value_280 = 0;
};

struct ExtendedCoordinationModel {
  Matrix4 placement{std::array<double, 16>{}};  // missing entries are 0
  double unit_factor = 1.0;
  std::uint64_t definition_handle = 0;
  std::int16_t value_70 = 0;
};

struct ExtendedPointCloud {
  std::string name;
  std::vector<std::string> names_2;
  std::string name_3;
  std::vector<std::string> further_names;
  Vector3 location;
  Vector3 extents_min;  // world coordinates
  Vector3 extents_max;
  std::uint64_t value_92 = 0;
  Vector3 point;
  Vector3 axis_x{1.0, 0.0, 0.0};
  Vector3 axis_y{0.0, 1.0, 0.0};
  Vector3 axis_z{0.0, 0.0, 1.0};
  std::uint64_t handle_330 = 0;
  std::uint64_t handle_360 = 0;
  std::array<double, 4> reals{};
  std::array<std::int16_t, 2> values{};
  bool flag_290 = false;
};

struct PointCloudCropRegion {
  std::vector<Vector3> points;
  Vector3 point_13;
  std::array<Vector3, 2> vectors_213{};
  std::int16_t value_280 = 0;
  std::array<bool, 2> flags{};
};

struct ExtendedPointCloudEx {
  std::string name;
  std::vector<std::string> names;
  std::vector<std::int32_t> values_93;
  std::array<std::string, 3> texts;
  std::vector<PointCloudCropRegion> crop_regions;
  Vector3 extents_min;  // in the cloud's own frame
  Vector3 extents_max;
  Vector3 location;
  Vector3 axis_x{1.0, 0.0, 0.0};
  Vector3 axis_y{0.0, 1.0, 0.0};
  Vector3 axis_z{0.0, 0.0, 1.0};
  std::uint64_t handle_340 = 0;
  std::uint64_t handle_360 = 0;
  std::array<double, 2> reals{};
  std::array<std::int32_t, 2> ints{};
  std::array<std::int16_t, 4> shorts{};
  std::array<bool, 6> flags{};
};

// A binary block cut into chunks of at most 127 bytes.
struct BinaryChunk {
  std::uint32_t index = 0;
  std::uint64_t start_bit = 0;
  std::uint64_t bit_count = 0;
  std::vector<std::uint8_t> bytes;
};

struct ChunkedBinaryData {
  std::vector<BinaryChunk> chunks;
  std::uint64_t total_bits = 0;
  std::uint8_t flag = 0;
};

// An object reference of a proxy: 1 soft owner, 2 hard owner, 3 soft pointer,
// 4 hard pointer.
struct ProxyObjectReference {
  std::uint64_t handle = 0;
  std::uint8_t kind = 0;
};

struct ExtendedProxyEntity {
  ChunkedBinaryData graphics;
  ChunkedBinaryData entity_data;
  std::uint64_t string_data_bits = 0;
  ChunkedBinaryData string_data;  // the bytes of the record's string stream (AC1021 and later)
  std::vector<ProxyObjectReference> references;
  std::int32_t class_id = 498;
  std::int32_t application_class_id = 0;
  std::int32_t drawing_version = 0;
  std::int32_t maintenance_version = 0;
  std::int16_t data_format = 0;
};

struct ExtendedOleFrame {
  // The OLE object's data, read as a compound file.
  CompoundPayload document;
  std::int16_t value_70 = 0;
  std::int16_t value_71 = 0;
};

struct ExtendedLayoutPrintConfig {
  std::optional<std::string> name;
  std::uint64_t value_64 = 0;
  std::int16_t value_a = 0;
  std::int16_t value_93 = 0;
  std::uint8_t source_version = 255;
};

struct ExtendedFormat {
  std::optional<std::string> name;
  std::vector<std::pair<std::int32_t, std::string>> pairs;
  std::uint64_t value_64 = 0;
  std::uint8_t source_version = 255;
};

// REPEAT (0), ENDREP (1), LOAD (2) or JUMP (3).
struct ExtendedLegacy {
  std::uint16_t legacy_kind = 0;
  std::string file_name;  // LOAD only
  std::int16_t value_70 = 0;
  std::int32_t value_71 = 0;
  double real_40 = 0.0;
  double real_41 = 0.0;
};

// A dynamic-block parameter or grip entity. The inner tag selects its name:
// tags 56-70 are the fifteen known parameter and grip kinds; 16 stands for a
// name the reader did not recognise.
struct AngularConstraintBody;
struct DynamicBlockEntity {
  std::uint64_t inner_tag = 16;
  std::string name;
  std::vector<std::pair<std::int32_t, std::string>> pairs;
  // The angular constraint parameter entity's body (kind 64), as read
  // (objects/dynamic_block_records.h); none for the other kinds.
  std::shared_ptr<const AngularConstraintBody> angular_constraint;
};

// One value of a custom entity record: the subclass marker in force when its
// pair was read (empty before any), the group code and the value typed by the
// code's kind.
struct CustomRecordValue {
  std::string subclass;
  DataItem::Value value;
  std::int32_t code = 0;
  friend bool operator==(const CustomRecordValue&, const CustomRecordValue&) = default;
};

// An entity of a class the codec does not model: restored from the codec's own
// registered-class record (class data and references), or a custom record read
// from DXF (its class name and its values in file order).
struct ExtendedNamed {
  std::string name;
  std::vector<std::uint8_t> class_data;
  std::vector<ProxyObjectReference> references;
  std::string class_name;
  std::vector<CustomRecordValue> values;
};

// The kind of an extended entity and its data, one alternative per kind in
// the order of ExtendedEntity::Kind.
using ExtendedEntityKind =
    std::variant<ExtendedCamera, ExtendedSectionObject, ExtendedArcAlignedText, ExtendedRText, ExtendedPositionMarker,
                 ExtendedCoordinationModel, ExtendedPointCloud, ExtendedPointCloudEx, ExtendedProxyEntity,
                 ExtendedOleFrame, ExtendedLayoutPrintConfig, ExtendedFormat, ExtendedLegacy, DynamicBlockEntity,
                 ExtendedNamed>;

struct ExtendedEntity {
  enum class Kind : std::uint8_t {
    Camera = 0,
    SectionObject = 1,
    ArcAlignedText = 2,
    RText = 3,
    PositionMarker = 4,
    CoordinationModel = 5,
    PointCloud = 6,
    PointCloudEx = 7,
    ProxyEntity = 8,
    OleFrame = 9,
    LayoutPrintConfig = 10,
    Format = 11,
    Legacy = 12,
    DynamicBlockEntity = 13,
    Named = 14,
  };

  CadEntityCommon common;
  ExtendedEntityKind payload;

  Kind kind() const { return static_cast<Kind>(payload.index()); }
  // The stored tag word of the payload: 73 + kind, or the inner tag of a
  // dynamic-block entity (below 73).
  std::uint64_t tag_word() const;
  // Decodes a stored tag word: value - 73 when value >= 73, else kind 13.
  static Kind kind_of_tag_word(std::uint64_t word);

  KESTRAND_DECLARE_SPECIAL_MEMBERS(ExtendedEntity);
};

struct UnknownEntity {
  CadEntityCommon common;
  std::string dxf_name;
  std::optional<std::vector<std::uint8_t>> raw_dwg_record;
  std::optional<std::vector<std::pair<std::int32_t, std::string>>> raw_pairs;
  std::int16_t dwg_object_type = 0;
  std::uint64_t handle_stream_bits = 0;
  std::uint8_t source_version = 255;  // 255: any version

  // An entity of that class name with default common data, no record bytes,
  // dispatch code 0 and no source version.
  static UnknownEntity from_class_name(std::string name);
  // The same entity from a borrowed type name (`make`, as `new` is reserved).
  static UnknownEntity make(std::string_view type_name);
};

}  // namespace kestrand
