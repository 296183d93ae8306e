// Pair collection by subclass marker and its look-ups (see the header).
#include "io/dxf/reader/section_reader/object_pairs_by_subclass.h"

#include <utility>

#include "io/dxf/dxf_pair.h"
#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "vorn/base/numbers.h"

namespace kestrand {
namespace {

// Codes without a known value kind are treated like text, so that no white space is lost from a
// value whose meaning isn't known.
bool keeps_text_untrimmed(std::int32_t code) {
  const GroupValueKind kind = group_value_kind(code);
  return kind == GroupValueKind::String || kind == GroupValueKind::Unknown;
}

}  // namespace

// The list is created on first use, and the empty marker is a key like any other. A marker that
// occurs twice in a record continues its first list, so the two runs are not kept apart.
void PairsBySubclass::add(const std::string& marker, std::int32_t code, std::string text) {
  lists_[marker].push_back(CollectedPair{code, std::move(text)});
}

// The pointer leads into this object's own storage, and a later add under the same marker can move
// the pairs it refers to.
const std::vector<CollectedPair>* PairsBySubclass::list(std::string_view marker) const {
  const auto found = lists_.find(std::string(marker));
  return found == lists_.end() ? nullptr : &found->second;
}

// The views point into the stored texts, so they must not outlive this object or be kept across an
// add.
std::vector<std::string_view> PairsBySubclass::values(std::string_view marker, std::int32_t code) const {
  std::vector<std::string_view> out;
  const std::vector<CollectedPair>* pairs = list(marker);
  if (pairs == nullptr) return out;
  const bool untrimmed = keeps_text_untrimmed(code);
  for (const CollectedPair& pair : *pairs) {
    if (pair.code == code) out.push_back(untrimmed ? std::string_view(pair.text) : trim_white_space(pair.text));
  }
  return out;
}

// Tests for presence only: a pair whose text doesn't parse still counts.
bool PairsBySubclass::has(std::string_view marker, std::int32_t code) const { return last(marker, code).has_value(); }

// Gives the text untrimmed; callers trim it where their value needs that.
std::optional<std::string_view> PairsBySubclass::last(std::string_view marker, std::int32_t code) const {
  const std::vector<CollectedPair>* pairs = list(marker);
  if (pairs == nullptr) return std::nullopt;
  for (auto it = pairs->rbegin(); it != pairs->rend(); ++it) {
    if (it->code == code) return std::string_view(it->text);
  }
  return std::nullopt;
}

double PairsBySubclass::last_double(std::string_view marker, std::int32_t code) const {
  const auto text = last(marker, code);
  return text ? collected_double(*text) : 0.0;
}

std::int32_t PairsBySubclass::last_int32(std::string_view marker, std::int32_t code) const {
  const auto text = last(marker, code);
  return text ? collected_int32(*text).value_or(0) : 0;
}

std::string PairsBySubclass::last_string(std::string_view marker, std::int32_t code) const {
  // The last of `values`: a code of a numeric, handle or binary kind gives its
  // trimmed text, a text code its text as read.
  const auto text = last(marker, code);
  if (!text) return std::string();
  return std::string(keeps_text_untrimmed(code) ? *text : trim_white_space(*text));
}

std::uint64_t PairsBySubclass::last_handle(std::string_view marker, std::int32_t code) const {
  const auto text = last(marker, code);
  return text ? parse_hex_u64(*text) : 0;
}

// Each coordinate is looked up on its own: code 10 reads 10, 20 and 30. If a point occurs twice
// and the second lacks its 30, z comes from the first.
Vector3 PairsBySubclass::point3(std::string_view marker, std::int32_t code) const {
  return Vector3{last_double(marker, code), last_double(marker, code + 10), last_double(marker, code + 20)};
}

// Presence picks the code, so a 141 that doesn't parse gives y = 0.0 and does not fall back to
// 150.
Vector3 PairsBySubclass::vector_140(std::string_view marker) const {
  return Vector3{last_double(marker, 140), last_double(marker, has(marker, 141) ? 141 : 150),
                 last_double(marker, has(marker, 142) ? 142 : 160)};
}

// In the switch, continue means the pair was used up here, and break means it is kept under the
// current marker. Pairs before the first 100 go under the empty marker. A stream error ends the
// call, and what was collected is dropped.
CadResult<CollectedObject> collect_pairs_by_subclass(DxfPairStream& stream, bool owner_outside_groups) {
  CollectedObject out;
  std::string marker;
  std::string group;
  bool owner_taken = false;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return out;
    switch (pair->code) {
      case 5: out.common.handle = parse_hex_u64(pair->text); continue;
      case 100: marker = std::move(pair->text); continue;
      // Group brackets are not stored, but ordinary pairs inside a group are, with nothing to show
      // that they came from one.
      case 102: group = pair->text == "}" ? std::string() : std::move(pair->text); continue;
      case 330:
        if (group == "{ACAD_REACTORS") {
          out.common.reactors.push_back(parse_hex_u64(pair->text));
          continue;
        }
        // Of two 330 pairs before the first marker and outside groups, the first becomes the owner
        // and the second is kept under the empty marker.
        if (!owner_taken && marker.empty() && (!owner_outside_groups || group.empty())) {
          out.common.owner = parse_hex_u64(pair->text);
          owner_taken = true;
          continue;
        }
        break;
      case 360:
        if (group == "{ACAD_XDICTIONARY") {
          out.common.extension_dictionary = parse_hex_u64(pair->text);
          continue;
        }
        break;
      default: break;
    }
    // The text is still intact here, because the cases that move it out all continue.
    out.pairs.add(marker, pair->code, std::move(pair->text));
  }
}

std::optional<double> collected_double_opt(std::string_view text) {
  return vorn::parse_real(trim_white_space(text), vorn::RealSyntax{.words = true});
}

double collected_double(std::string_view text) { return collected_double_opt(text).value_or(0.0); }

std::optional<std::int32_t> collected_int32(std::string_view text) { return vorn::parse_int32(trim_white_space(text)); }

// Parses at 32 bits and then checks the range, so 40000 gives none instead of wrapping to -25536.
std::optional<std::int16_t> collected_int16(std::string_view text) {
  const std::optional<std::int32_t> value = collected_int32(text);
  if (!value || *value < -32768 || *value > 32767) return std::nullopt;
  return static_cast<std::int16_t>(*value);
}

std::uint64_t collected_unsigned(std::string_view text) { return vorn::parse_uint64(trim_white_space(text)).value_or(0); }

// Texts that don't parse are skipped, so the result can be shorter than the input and its indexes
// may not match: 1, x, 3 gives 1, 3.
std::vector<std::int32_t> collect_int32_values(const std::vector<std::string_view>& texts) {
  std::vector<std::int32_t> out;
  out.reserve(texts.size());
  for (std::string_view text : texts) {
    if (const auto value = collected_int32(text)) out.push_back(*value);
  }
  return out;
}

std::vector<double> collect_double_values(const std::vector<std::string_view>& texts) {
  std::vector<double> out;
  out.reserve(texts.size());
  for (std::string_view text : texts) {
    if (const auto value = collected_double_opt(text)) out.push_back(*value);
  }
  return out;
}

// Adds one handle for each text, so positions match the input, unlike in the two functions above.
std::vector<std::uint64_t> collect_handle_values(const std::vector<std::string_view>& texts) {
  std::vector<std::uint64_t> out;
  out.reserve(texts.size());
  for (std::string_view text : texts) out.push_back(parse_hex_u64(text));
  return out;
}

}  // namespace kestrand
