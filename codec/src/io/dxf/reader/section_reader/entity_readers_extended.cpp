// Extended entities (see the header): the dynamic-block parameter and grip
// entities (common data only), CAMERA (its linked view handle), Format
// (every pair kept as read), the coordination model (a placement and a unit
// factor from its 40 pairs), the OLE frame (its 310-319 bytes read as a
// compound file) and the REPEAT, ENDREP, LOAD and JUMP sequence records. The
// section object, the point clouds, the text-like kinds, the angular
// constraint parameter entity and the proxy entity have files of their own;
// LAYOUTPRINTCONFIG is read by the object sub-readers.
#include <array>
#include <limits>
#include <vector>
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/entity_extended.h"
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "support/class_names.h"
#include "support/compound_file.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// Tag of the generic dynamic-block entity, for a name without a kind.
constexpr std::uint64_t kGenericDynamicBlockTag = 16;

// Matched exactly against the upper-cased type name. The order carries no meaning, because the tag
// is looked up from the name and not from the position here.
constexpr std::array<std::string_view, 14> kDynamicBlockNames = {
    "ALIGNMENTPARAMETERENTITY", "BASEPOINTPARAMETERENTITY", "FLIPPARAMETERENTITY", "LINEARPARAMETERENTITY",
    "POINTPARAMETERENTITY",     "ROTATIONPARAMETERENTITY",  "VISIBILITYPARAMETERENTITY", "XYPARAMETERENTITY",
    "FLIPGRIPENTITY",           "LINEARGRIPENTITY",         "POLARGRIPENTITY",      "ROTATIONGRIPENTITY",
    "VISIBILITYGRIPENTITY",     "XYGRIPENTITY"};

// Tells read_extended_entity which branch reads the record. Several names can share one reading,
// as POINTCLOUD and ACDBPOINTCLOUD do, and a new value needs both a name in reading_of and a case
// in that switch.
enum class ExtendedReading : std::uint8_t {
  Camera,
  Format,
  DynamicBlock,
  CoordinationModel,
  OleFrame,
  Sequence,
  SectionObject,
  ArcAlignedText,
  RText,
  PositionMarker,
  PointCloud,
  PointCloudEx,
  ProxyEntity,
  LayoutPrintConfig,
  AngularConstraint
};

// The sub-kind of a sequence record: REPEAT 0, ENDREP 1, LOAD 2, JUMP 3.
std::optional<std::uint16_t> sequence_kind_of(std::string_view upper) {
  // The index in this array is the stored sub-kind, so the order must not change: JUMP is at index
  // 3 and gives 3. The switch that trims the sequence fields relies on the same numbers.
  constexpr std::array<std::string_view, 4> kNames = {"REPEAT", "ENDREP", "LOAD", "JUMP"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (upper == kNames[i]) return static_cast<std::uint16_t>(i);
  }
  return std::nullopt;
}

// The readings of the extended entities: a real or 0.0, a short or 0.
double real_or_zero(const DxfPair& pair) { return pair_as_real(pair).value_or(0.0); }
std::int16_t short_or_zero(const DxfPair& pair) { return pair_as_int16(pair).value_or(0); }

std::optional<ExtendedReading> reading_of(std::string_view upper) {
  // A quick way out for names that cannot match. LOAD and JUMP have 4 letters, and the angular
  // constraint name has 37. A new name outside that range needs the bounds moved, or it is never
  // compared.
  if (upper.size() < 4 || upper.size() > 37) return std::nullopt;
  if (upper == "CAMERA") return ExtendedReading::Camera;
  if (upper == "FORMAT") return ExtendedReading::Format;
  if (upper == "NAVISWORKSMODEL" || upper == "COORDINATION_MODEL") return ExtendedReading::CoordinationModel;
  if (upper == "OLEFRAME") return ExtendedReading::OleFrame;
  if (upper == "SECTIONOBJECT") return ExtendedReading::SectionObject;
  if (upper == "ARCALIGNEDTEXT") return ExtendedReading::ArcAlignedText;
  if (upper == "RTEXT") return ExtendedReading::RText;
  if (upper == "POSITIONMARKER" || upper == "GEOPOSITIONMARKER") return ExtendedReading::PositionMarker;
  if (upper == "POINTCLOUD" || upper == "ACDBPOINTCLOUD") return ExtendedReading::PointCloud;
  if (upper == "POINTCLOUDEX" || upper == "ACDBPOINTCLOUDEX") return ExtendedReading::PointCloudEx;
  if (upper == "ACAD_PROXY_ENTITY") return ExtendedReading::ProxyEntity;
  if (upper == "LAYOUTPRINTCONFIG") return ExtendedReading::LayoutPrintConfig;
  if (upper == "BLOCKANGULARCONSTRAINTPARAMETERENTITY") return ExtendedReading::AngularConstraint;
  // Sequence is chosen exactly when sequence_kind_of has a value, which is why the sequence branch
  // can dereference a second call without a check.
  if (sequence_kind_of(upper)) return ExtendedReading::Sequence;
  for (const std::string_view name : kDynamicBlockNames) {
    if (upper == name) return ExtendedReading::DynamicBlock;
  }
  return std::nullopt;
}

}  // namespace

// Takes the pairs that a payload does not claim. A pair that nobody wants is dropped without an
// error, since the answer of the common reader is checked for failure and not for whether it took
// the pair.
CadResult<void> read_extended_entity_pair(DxfPairStream& stream, const DxfPair& pair, CadEntityCommon& common) {
  switch (pair.code) {
    case 8: common.layer = SharedName(pair.text); return {};
    case 62:
      // An unreadable colour, like an unreadable line weight below, keeps the value already held.
      if (const auto color = color_of_pair(pair)) common.color = *color;
      return {};
    case 370:
      if (const auto weight = line_weight_of_pair(pair)) common.line_weight = *weight;
      return {};
    default: {
      CadResult<bool> taken = read_common_entity_pair(stream, pair, common);
      if (!taken.ok()) return std::move(taken).error();
      return {};
    }
  }
}

// An unknown name gives an empty optional before any pair is taken from the stream, so the caller
// can still read the record in another way. For a known name the record's pairs are read here, and
// a failure on the way is returned as the error.
CadResult<std::optional<ExtendedEntity>> read_extended_entity(DxfPairStream& stream, std::string_view type_name) {
  const std::string upper = vorn::ascii_uppercase(type_name);
  const std::optional<ExtendedReading> reading = reading_of(upper);
  if (!reading) return std::optional<ExtendedEntity>();
  ExtendedEntity entity;
  switch (*reading) {
    case ExtendedReading::Camera: {
      ExtendedCamera camera;
      KESTRAND_TRY(read_extended_entity_pairs(stream, entity.common, [&](const DxfPair& pair) {
        if (pair.code != 340) return false;
        camera.view_handle = parse_hex_u64(pair.text);
        return true;
      }));
      entity.payload = camera;
      break;
    }
    case ExtendedReading::Format: {
      ExtendedFormat format;
      KESTRAND_TRY(read_extended_entity_pairs(stream, entity.common, [&](const DxfPair& pair) {
        // Only pairs with a positive group code belong to the record's list.
        if (pair.code > 0) format.pairs.emplace_back(pair.code, pair.text);
        // Claims the markers alone. Other pairs go on to the common handling even though the list
        // has them, so a layer pair ends up both in the list and in the entity's common data.
        return pair.code == 100;
      }));
      entity.payload = std::move(format);
      break;
    }
    case ExtendedReading::DynamicBlock: {
      // Nothing but the markers is claimed, so the rest goes to the common handling, and the
      // parameter's or grip's own values are not kept.
      KESTRAND_TRY(read_extended_entity_pairs(stream, entity.common, [](const DxfPair& pair) { return pair.code == 100; }));
      DynamicBlockEntity dynamic;
      const std::int64_t kind = extended_entity_kind_from_name(upper);
      // A negative kind means that the name has no kind of its own, and it gets the generic tag
      // 16. The upper-cased name is kept beside the tag and still tells such entities apart.
      dynamic.inner_tag = kind >= 0 ? static_cast<std::uint64_t>(kind) : kGenericDynamicBlockTag;
      dynamic.name = upper;
      entity.payload = std::move(dynamic);
      break;
    }
    case ExtendedReading::SectionObject: {
      // This reader and the payload readers below fill entity.common through the reference while
      // they read, and return just the payload.
      entity.payload = KESTRAND_TRY(read_section_object_payload(stream, entity.common));
      break;
    }
    case ExtendedReading::ArcAlignedText:
      entity.payload = KESTRAND_TRY(read_arc_aligned_text_payload(stream, entity.common));
      break;
    case ExtendedReading::RText: entity.payload = KESTRAND_TRY(read_rtext_payload(stream, entity.common)); break;
    case ExtendedReading::PositionMarker:
      entity.payload = KESTRAND_TRY(read_position_marker_payload(stream, entity.common));
      break;
    case ExtendedReading::PointCloud:
      entity.payload = KESTRAND_TRY(read_point_cloud_payload(stream, entity.common));
      break;
    case ExtendedReading::PointCloudEx:
      entity.payload = KESTRAND_TRY(read_point_cloud_ex_payload(stream, entity.common));
      break;
    case ExtendedReading::AngularConstraint:
      entity.payload = KESTRAND_TRY(read_angular_constraint_entity(stream, entity.common));
      break;
    // These two read the whole record themselves.
    case ExtendedReading::ProxyEntity: return std::optional<ExtendedEntity>(KESTRAND_TRY(read_proxy_entity_data(stream)));
    // The result is a complete entity with its own common data, so the branch returns at once, and
    // the local entity is not used.
    case ExtendedReading::LayoutPrintConfig:
      return std::optional<ExtendedEntity>(KESTRAND_TRY(read_layout_print_config(stream)));
    case ExtendedReading::CoordinationModel: {
      ExtendedCoordinationModel model;
      std::size_t values = 0;
      KESTRAND_TRY(read_extended_entity_pairs(stream, entity.common, [&](const DxfPair& pair) {
        switch (pair.code) {
          case 40:
            // Sixteen placement values, then the unit factor; more are dropped.
            if (values < 16) model.placement.m[values] = real_or_zero(pair);
            if (values == 16) model.unit_factor = real_or_zero(pair);
            // Moves on after both tests, so one pair cannot meet both. The 1st pair fills m[0],
            // the 16th fills m[15], and the 17th finds 16 and sets the unit factor. The count then
            // rests at 17, where neither test holds.
            if (values < 17) ++values;
            return true;
          case 70: model.value_70 = short_or_zero(pair); return true;
          case 340: model.definition_handle = parse_hex_u64(pair.text); return true;
          case 100: return true;
          default: return false;
        }
      }));
      entity.payload = std::move(model);
      break;
    }
    case ExtendedReading::OleFrame: {
      ExtendedOleFrame frame;
      std::vector<std::uint8_t> bytes;
      KESTRAND_TRY(read_extended_entity_pairs(stream, entity.common, [&](const DxfPair& pair) {
        if (pair.code >= 310 && pair.code <= 319) {
          // The document is split over many pairs, and their bytes are joined in order of arrival.
          append_hex_bytes(bytes, pair.text);
          return true;
        }
        switch (pair.code) {
          case 70: frame.value_70 = short_or_zero(pair); return true;
          case 71: frame.value_71 = short_or_zero(pair); return true;
          // Claimed but not kept, so that these pairs do not reach the common handling.
          case 90: case 100: return true;
          default: return false;
        }
      }));
      // Has to wait for the end of the loop, because a single chunk is not a complete compound
      // file.
      frame.document = read_compound_file(bytes);
      entity.payload = std::move(frame);
      break;
    }
    case ExtendedReading::Sequence: {
      ExtendedLegacy record;
      // These three are held outside the record because the sub-kind decides where they go:
      // value_71 is used by ENDREP, value_90 by JUMP and text by LOAD.
      std::int16_t value_71 = 0;
      std::int32_t value_90 = 0;
      std::string text;
      KESTRAND_TRY(read_extended_entity_pairs(stream, entity.common, [&](const DxfPair& pair) {
        switch (pair.code) {
          case 1: text = pair.text; return true;
          case 40: record.real_40 = real_or_zero(pair); return true;
          case 41: record.real_41 = real_or_zero(pair); return true;
          case 70: record.value_70 = short_or_zero(pair); return true;
          case 71: value_71 = short_or_zero(pair); return true;
          case 90: {
            const std::optional<std::int32_t> v = pair_as_int32(pair);
            // A positive integer or a boolean is kept, and anything else becomes 0: 7 stays 7,
            // while -3 gives 0.
            value_90 = v && (*v > 0 || pair.value.is_bool()) ? *v : 0;
            return true;
          }
          case 100: return true;
          default: return false;
        }
      }));
      // Each sub-kind keeps only its own fields.
      record.legacy_kind = *sequence_kind_of(upper);
      // The loop above read the fields of all four sub-kinds alike, and this clears or fills what
      // differs. REPEAT keeps 70 and 40; ENDREP keeps 70, 71, 40 and 41; LOAD keeps the file name
      // alone; JUMP keeps 70 and 40 and puts its 90 value in value_71.
      switch (record.legacy_kind) {
        case 0: record.real_41 = 0.0; break;
        case 1: record.value_71 = value_71; break;
        case 2:
          record.file_name = std::move(text);
          record.value_70 = 0;
          record.real_40 = 0.0;
          record.real_41 = 0.0;
          break;
        default:
          record.value_71 = value_90;
          record.real_41 = 0.0;
          break;
      }
      entity.payload = std::move(record);
      break;
    }
  }
  return std::optional<ExtendedEntity>(std::move(entity));
}

}  // namespace kestrand
