/*
 * Works out the next free handle of an imported drawing in two steps that share one running seed.
 * The scan lifts the seed above the handles it reads: every group 5 and 105, or only the first
 * group 5 of entity and block records when OBJECTS carries a stored-seed marker. The completion
 * then applies a declared seed. Both steps only ever raise the value, and handles from
 * kHighHandleThreshold up never move it.
 */
#include "dxf/driver/handle_seed_p.h"

namespace vorn::io {
namespace {

std::optional<std::uint64_t> handle_of(const dxf::DxfTag& tag) {
  if (!tag.value.has_stored_text()) return doc::parse_hex_handle(tag.text());
  return doc::parse_hex_handle(tag.stored_text());
}

void note(std::uint64_t& seed, std::set<doc::Handle>& high, std::uint64_t h, bool keep_high) {
  if (h >= kHighHandleThreshold) {
    if (keep_high) high.insert(doc::Handle{h});
  } else {
    raise_seed(seed, h);
  }
}

}  // namespace

void raise_seed(std::uint64_t& seed, std::uint64_t h) {
  // With a seed of 0x10, handle 0x2F gives 0x30 and handle 5 changes nothing. The upper bound also
  // keeps h + 1 from overflowing.
  if (h < kHighHandleThreshold && h >= seed) seed = h + 1;
}

void scan_handle_seed(std::span<const dxf::DxfSection> sections, std::uint64_t& seed,
                      std::set<doc::Handle>& high, std::span<const HandleSeedFacts> chunked) {
  bool stored = false;
  for (const auto& s : sections) {
    if (s.name != "OBJECTS") continue;
    for (const auto& t : s.tags) {
      if (t.code != 3) continue;
      const std::string text = t.text();
      if (text == "VORN_HANDSEED" || text == "TOLVERIN_HANDSEED") {
        stored = true;
        break;
      }
    }
    if (stored) break;
  }

  if (!stored) {
    for (const auto& s : sections) {
      // High handles found in other sections are dropped.
      const bool keep_high = s.name == "BLOCKS" || s.name == "ENTITIES";
      for (const auto& t : s.tags) {
        if (t.code != 5 && t.code != 105) continue;
        if (auto h = handle_of(t)) note(seed, high, *h, keep_high);
      }
    }
    for (const HandleSeedFacts& facts : chunked) {
      if (facts.largest_low) raise_seed(seed, *facts.largest_low);
      for (const std::uint64_t h : facts.high) high.insert(doc::Handle{h});
    }
    return;
  }

  for (const auto& s : sections) {
    if (s.name != "ENTITIES" && s.name != "BLOCKS") continue;
    const auto starts = dxf::record_starts(s.tags);
    for (const auto& record : dxf::split_records(s.tags, starts)) {
      if (record.type_name == "BLOCK" || record.type_name == "ENDBLK") continue;
      for (const auto& t : record.tags) {
        if (t.code != 5) continue;
        if (auto h = handle_of(t)) note(seed, high, *h, true);
        // Stops at the first group 5 even if it did not parse; a later one is not used instead.
        break;
      }
    }
  }
  for (const HandleSeedFacts& facts : chunked) {
    if (facts.largest_first_low) raise_seed(seed, *facts.largest_first_low);
    for (const std::uint64_t h : facts.first_high) high.insert(doc::Handle{h});
  }
}

void complete_handle_seed(const doc::HeaderVars& header, std::optional<std::uint64_t> seed_override,
                          std::uint64_t& seed) {
  std::optional<std::uint64_t> candidate = seed_override;
  if (!candidate) {
    if (const doc::HeaderValue* v = header.get("HANDSEED")) {
      if (const std::string* text = v->as_text_ptr()) candidate = doc::parse_hex_handle(*text);
    }
  }
  if (!candidate) return;
  // A declared seed is itself the next free handle, so the handle before it is compared: 0x30
  // becomes 0x2F, then 0x30 again. Zero is kept from wrapping.
  const std::uint64_t s = *candidate == 0 ? 0 : *candidate - 1;
  if (s < kHighHandleThreshold && s >= seed) seed = s + 1;
}

}  // namespace vorn::io
