// Symbol names of release 12 output: the character filter, the unique-name
// allocator with numbered suffixes, lookups, and the name tests that leave
// records out.
#include <algorithm>
#include <string>

#include "io/dxf/writer/r12/r12_writer_p.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace kestrand {
namespace {

constexpr std::size_t kR12NameLimit = 31;

bool is_r12_name_char(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'$' ||
         c == U'-' || c == U'_';
}

// Hands out the first free candidate made of `lead` (put before every
// candidate, "*" for anonymous blocks), `base` and a "_n" suffix.
std::string allocate_r12_name(R12NameMapper& mapper, std::string_view source, std::string_view lead,
                              const std::string& base) {
  std::string key = vorn::ascii_uppercase(source);
  if (auto found = mapper.mapped.find(key); found != mapper.mapped.end()) return found->second;
  std::string candidate = std::string(lead) + base;
  if (mapper.used.count(vorn::ascii_uppercase(candidate)) != 0) {
    // Starts after the last number given to this base, so many names of one
    // base cost a step each instead of a walk over every earlier number.
    std::uint64_t& n = mapper.next_suffix.try_emplace(vorn::ascii_uppercase(candidate), 1).first->second;
    for (;; ++n) {
      const std::string suffix = "_" + std::to_string(n);
      const std::size_t keep = suffix.size() > kR12NameLimit ? 0 : kR12NameLimit - suffix.size();
      candidate = std::string(lead) + base.substr(0, std::min(base.size(), keep)) + suffix;
      if (mapper.used.count(vorn::ascii_uppercase(candidate)) == 0) break;
    }
    ++n;
  }
  mapper.used.insert(vorn::ascii_uppercase(candidate));
  mapper.mapped.emplace(std::move(key), candidate);
  return candidate;
}

}  // namespace

std::string sanitize_r12_name(std::string_view name) {
  std::string out;
  out.reserve(std::min(name.size(), kR12NameLimit + 1));
  std::size_t pos = 0;
  while (pos < name.size() && out.size() <= kR12NameLimit) {
    const char32_t c = vorn::utf8_next(name, pos);
    out.push_back(is_r12_name_char(c) ? static_cast<char>(c) : '_');
  }
  if (out.empty()) out = "_";
  if (out.size() > kR12NameLimit) out.resize(kR12NameLimit);
  return out;
}

std::string unique_r12_name(R12NameMapper& mapper, std::string_view name) {
  return allocate_r12_name(mapper, name, "", sanitize_r12_name(name));
}

std::string unique_r12_anonymous_name(R12NameMapper& mapper, std::string_view name) {
  const std::string_view rest = name.starts_with('*') ? name.substr(1) : name;
  return allocate_r12_name(mapper, name, "*", sanitize_r12_name(rest));
}

std::optional<std::string> mapped_r12_name(const R12NameMapper& mapper, std::string_view name) {
  const auto found = mapper.mapped.find(vorn::ascii_uppercase(name));
  if (found == mapper.mapped.end()) return std::nullopt;
  return found->second;
}

bool is_r12_bylayer_or_byblock(std::string_view name) {
  return name.size() == 7 &&
         (vorn::equals_ignoring_ascii_case(name, "BYLAYER") || vorn::equals_ignoring_ascii_case(name, "BYBLOCK"));
}

bool is_r12_model_space_name(std::string_view name) {
  return name.size() == 12 && vorn::equals_ignoring_ascii_case(name, "*Model_Space");
}

bool is_r12_paper_space_name(std::string_view name) {
  return name.size() >= 12 && vorn::equals_ignoring_ascii_case(name.substr(0, 12), "*Paper_Space");
}

}  // namespace kestrand
