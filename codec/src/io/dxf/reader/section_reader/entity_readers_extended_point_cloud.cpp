// The point cloud extended entities: POINTCLOUD (also read as ACDBPOINTCLOUD)
// and POINTCLOUDEX (also ACDBPOINTCLOUDEX), whose crop records are read by a
// small state machine.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/entity_extended.h"
#include "io/dxf/reader/section_reader/entity_reader_loop.h"

namespace kestrand {
namespace {

double cloud_real(const DxfPair& pair) { return pair_as_real(pair).value_or(0.0); }
std::int16_t cloud_short(const DxfPair& pair) { return pair_as_int16(pair).value_or(0); }
std::int32_t cloud_long(const DxfPair& pair) { return pair_as_int32(pair).value_or(0); }
bool cloud_flag(const DxfPair& pair) { return cloud_short(pair) != 0; }
// A count: a positive 32-bit integer, a boolean as 0 or 1, else 0.
std::int32_t cloud_count(const DxfPair& pair) {
  // A negative count would make no sense to the loops that count down or compare sizes, so -4
  // becomes 0.
  const std::int32_t value = cloud_long(pair);
  return value > 0 ? value : 0;
}

// The placement every point cloud shares: points 10 to 12 and the three axes.
struct CloudPlacement {
  // Fed by the callers and not by apply, because the two records accept it on different terms:
  // POINTCLOUD takes 10, 20 and 30 only under its own marker, and POINTCLOUDEX takes them
  // anywhere.
  PointAccumulator origin;
  std::array<PointAccumulator, 2> extents;  // 11, 12
  std::array<PointAccumulator, 3> axes;     // 210, 211, 212

  // Feeds the axes and the extents; false for any other code.
  bool apply(const DxfPair& pair) {
    switch (pair.code) {
      case 11: case 21: case 31: return extents[0].accept(pair);
      case 12: case 22: case 32: return extents[1].accept(pair);
      case 210: case 220: case 230: return axes[0].accept(pair);
      case 211: case 221: case 231: return axes[1].accept(pair);
      case 212: case 222: case 232: return axes[2].accept(pair);
      default: return false;
    }
  }
  template <class Cloud>
  void finish(Cloud& cloud) const {
    // A missing point becomes a default vector, but a missing axis becomes its unit axis, so a
    // cloud without axis pairs keeps a usable orientation. The template works for both cloud types
    // because they name these members alike.
    cloud.location = origin.finish().value_or(Vector3{});
    cloud.extents_min = extents[0].finish().value_or(Vector3{});
    cloud.extents_max = extents[1].finish().value_or(Vector3{});
    cloud.axis_x = axes[0].finish().value_or(Vector3{1.0, 0.0, 0.0});
    cloud.axis_y = axes[1].finish().value_or(Vector3{0.0, 1.0, 0.0});
    cloud.axis_z = axes[2].finish().value_or(Vector3{0.0, 0.0, 1.0});
  }
};

// One crop record while its pairs arrive.
struct CropUnderConstruction {
  PointCloudCropRegion crop;
  PointAccumulator origin;
  PointAccumulator x_direction;
  PointAccumulator y_direction;
  PointAccumulator vertex;
  // Also marks the phase of the crop. While it is empty, point 13 is the crop's origin; once the
  // 93 pair has set it, point 13 is the next vertex.
  std::optional<std::int32_t> vertex_count;
  bool flag_seen = false;

  // Moves the crop out, so it can be called just once. finish_crop discards the object right after
  // the call.
  PointCloudCropRegion finish() {
    crop.point_13 = origin.finish().value_or(Vector3{});
    crop.vectors_213[0] = x_direction.finish().value_or(Vector3{1.0, 0.0, 0.0});
    crop.vectors_213[1] = y_direction.finish().value_or(Vector3{0.0, 1.0, 0.0});
    return std::move(crop);
  }
};

// Call apply for the pairs in order and finish once at the end. The cloud is held by reference and
// must outlive this object, and it is not complete until finish has run.
class PointCloudExPairs {
 public:
  explicit PointCloudExPairs(ExtendedPointCloudEx& cloud) : cloud_(cloud) {}

  bool apply(const DxfPair& pair) {
    if (pair.code == 100) {
      marker_ = pair.text;
      return true;
    }
    // An open crop gets the first look at every pair, and what it declines goes on to the cloud's
    // own codes. A 290 pair is thus a crop flag inside a crop and the cloud's flags[0] outside
    // one.
    if (crop_ && apply_crop(pair)) return true;
    switch (pair.code) {
      case 1: add_text(pair.text); return true;
      case 93:
        if (crop_) return false;  // inside a crop's vertices: a common pair
        apply_count(pair);
        return true;
      case 280:
        // A new crop closes the one before it, even if that one has fewer vertices than its count
        // promised.
        finish_crop();
        crop_.emplace();
        crop_->crop.value_280 = cloud_short(pair);
        return true;
      case 290:
        cloud_.flags[0] = cloud_flag(pair);
        return true;
      case 10: case 20: case 30: return placement_.origin.accept(pair);
      case 330: case 340: case 360:
        // Outside the cloud's own markers these handles are left to the common entity data. Under
        // them, 330 and 340 write the same field, so the later one stays.
        if (marker_ != "AcDbPointCloud" && marker_ != "AcDbPointCloudEx") return false;
        (pair.code == 360 ? cloud_.handle_360 : cloud_.handle_340) = parse_hex_u64(pair.text);
        return true;
      case 40: case 41: cloud_.reals[static_cast<std::size_t>(pair.code - 40)] = cloud_real(pair); return true;
      case 90: case 91: cloud_.ints[static_cast<std::size_t>(pair.code - 90)] = cloud_long(pair); return true;
      case 70: cloud_.shorts[0] = cloud_short(pair); return true;
      case 71:
        // Code 71 is used for two values. The first goes to shorts[1] and any later one to
        // shorts[2]; 70 and 72 fill slots 0 and 3.
        cloud_.shorts[first_71_seen_ ? 2 : 1] = cloud_short(pair);
        first_71_seen_ = true;
        return true;
      case 72: cloud_.shorts[3] = cloud_short(pair); return true;
      case 291: case 292: case 293: case 294: case 295:
        cloud_.flags[static_cast<std::size_t>(pair.code - 290)] = cloud_flag(pair);
        return true;
      case 92: return true;  // dropped
      // Points 13 and 213 count only inside a crop.
      case 13: case 23: case 33: case 213: case 223: case 233: return false;
      default: return placement_.apply(pair);
    }
  }

  // The crop under construction goes in first at the closing 0 pair; the end
  // of the stream keeps it as well, with what it has.
  void finish() {
    // A crop still open at the end is stored here and would otherwise be lost.
    finish_crop();
    placement_.finish(cloud_);
    for (std::size_t i = 0; i < later_texts_.size(); ++i) cloud_.texts[i] = std::move(later_texts_[i]);
  }

 private:
  // Code 93 changes meaning as the record goes on: a count of texts, then a count of longs, then
  // the longs. The pairs 93 with 2, 1 with A, 1 with B, 93 with 1 and 93 with 50 give the names A
  // and B and one value, 50.
  enum class CountState : std::uint8_t { ExpectTextCount, ReadingTexts, ReadingLongs };

  void add_text(const std::string& text) {
    // The state must be tested along with the counter, because the same counter later counts
    // longs. Texts beyond the announced count fill the name if it is still empty, then up to three
    // later slots; more are dropped.
    if (count_state_ == CountState::ReadingTexts && counter_ > 0) {
      cloud_.names.push_back(text);
      --counter_;
    } else if (cloud_.name.empty()) {
      cloud_.name = text;
    } else if (later_text_count_ < later_texts_.size()) {
      later_texts_[later_text_count_++] = text;
    }
  }

  void apply_count(const DxfPair& pair) {
    switch (count_state_) {
      case CountState::ExpectTextCount:
        counter_ = cloud_count(pair);
        count_state_ = CountState::ReadingTexts;
        break;
      case CountState::ReadingTexts:
        // Replaces whatever is left of the text count, so a record with too few texts does not
        // upset the longs.
        counter_ = cloud_count(pair);
        count_state_ = CountState::ReadingLongs;
        break;
      case CountState::ReadingLongs:
        if (counter_ > 0) {
          cloud_.values_93.push_back(cloud_long(pair));
          --counter_;
        }
        break;
    }
  }

  bool apply_crop(const DxfPair& pair) {
    CropUnderConstruction& crop = *crop_;
    switch (pair.code) {
      // Both directions use the same codes. They fill x_direction until its finish() gives a
      // value, and after that y_direction.
      case 213: case 223: case 233:
        (crop.x_direction.finish() ? crop.y_direction : crop.x_direction).accept(pair);
        return true;
      case 290:
        crop.crop.flags[crop.flag_seen ? 1 : 0] = cloud_flag(pair);
        crop.flag_seen = true;
        return true;
      default: break;
    }
    if (!crop.vertex_count) {
      if (pair.code == 13 || pair.code == 23 || pair.code == 33) return crop.origin.accept(pair);
      if (pair.code != 93) return false;
      crop.vertex_count = cloud_count(pair);
      // With no vertices to come, nothing later would complete this crop, so it closes at once.
      if (*crop.vertex_count == 0) finish_crop();
      return true;
    }
    if (pair.code != 13 && pair.code != 23 && pair.code != 33) return false;
    crop.vertex.accept(pair);
    // The z pair completes a vertex. The accumulator is then cleared, so that no coordinate
    // carries over into the next one.
    if (pair.code == 33) {
      crop.crop.points.push_back(crop.vertex.finish().value_or(Vector3{}));
      crop.vertex.clear();
      // Closing the crop resets crop_, which leaves the local reference dangling. Nothing may
      // touch crop after this call.
      if (crop.crop.points.size() >= static_cast<std::size_t>(*crop.vertex_count)) finish_crop();
    }
    return true;
  }

  void finish_crop() {
    // Does nothing when no crop is open, so callers need not check first.
    if (!crop_) return;
    cloud_.crop_regions.push_back(crop_->finish());
    crop_.reset();
  }

  ExtendedPointCloudEx& cloud_;
  std::string marker_;
  CloudPlacement placement_;
  std::optional<CropUnderConstruction> crop_;
  CountState count_state_ = CountState::ExpectTextCount;
  std::int32_t counter_ = 0;
  std::array<std::string, 3> later_texts_;
  std::size_t later_text_count_ = 0;
  bool first_71_seen_ = false;
};

}  // namespace

// The codes in the first switch are taken under any marker. Those in the second wait for
// AcDbPointCloud, because codes such as 330 and 360 before it are left to the common entity data.
CadResult<ExtendedPointCloud> read_point_cloud_payload(DxfPairStream& stream, CadEntityCommon& common) {
  ExtendedPointCloud cloud;
  std::string marker;
  CloudPlacement placement;
  PointAccumulator point_13;
  KESTRAND_TRY(read_extended_entity_pairs(stream, common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 100: marker = pair.text; return true;
      case 13: case 23: case 33: return point_13.accept(pair);
      case 40: case 41: case 42: case 43:
        cloud.reals[static_cast<std::size_t>(pair.code - 40)] = cloud_real(pair);
        return true;
      case 71: cloud.values[1] = cloud_short(pair); return true;
      case 92: {
        const std::optional<std::int64_t> value = pair.value.as_int();
        // The signed value is converted to unsigned, so a negative one wraps: -1 becomes
        // 18446744073709551615. A value that is not an integer gives 0.
        cloud.value_92 = value ? static_cast<std::uint64_t>(*value) : 0;
        return true;
      }
      case 290: cloud.flag_290 = cloud_flag(pair); return true;
      case 90: return true;  // dropped
      default: break;
    }
    if (placement.apply(pair)) return true;
    if (marker != "AcDbPointCloud") return false;
    switch (pair.code) {
      case 1: cloud.name = pair.text; return true;
      case 2: cloud.names_2.push_back(pair.text); return true;
      case 3: cloud.name_3 = pair.text; return true;
      case 10: case 20: case 30: return placement.origin.accept(pair);
      case 330: cloud.handle_330 = parse_hex_u64(pair.text); return true;
      case 360: cloud.handle_360 = parse_hex_u64(pair.text); return true;
      case 70: cloud.values[0] = cloud_short(pair); return true;
      default: return false;
    }
  }));
  placement.finish(cloud);
  cloud.point = point_13.finish().value_or(Vector3{});
  return cloud;
}

CadResult<ExtendedPointCloudEx> read_point_cloud_ex_payload(DxfPairStream& stream, CadEntityCommon& common) {
  ExtendedPointCloudEx cloud;
  PointCloudExPairs pairs(cloud);
  KESTRAND_TRY(read_extended_entity_pairs(stream, common, [&](const DxfPair& pair) { return pairs.apply(pair); }));
  // Needed before the return: the placement, the later texts and an open crop are still held in
  // pairs until this call.
  pairs.finish();
  return cloud;
}

}  // namespace kestrand
