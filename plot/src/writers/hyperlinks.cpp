/*
 * Gathers the links of a plot as pairs of entity handle and address. The caller's own pairs come
 * first and, if wanted, links found in the entities' extended data fill the places left up to
 * kMaxHyperlinks. An entity whose handle is already among the kept own pairs is skipped, so the
 * caller's address wins. The found links are sorted by handle before the cut, so the limit drops
 * those with the highest handles.
 */
#include "vorn/plot/hyperlinks.h"

#include <algorithm>
#include <set>

#include "vorn/color/text.h"
#include "vorn/plot/plot_text.h"

namespace vorn::plot {

std::optional<HyperlinkPair> entity_hyperlink(const doc::Entity& entity) {
  const auto& groups = entity.common.xdata;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code != 1001 || !color::ascii_iequals(color::trim_unicode_space(groups[i].text), "PE_URL")) continue;
    // The search ends at the next 1001, where another application's data begins. The first 1000
    // string decides: if it is blank or too long, the entity has no link, even if more strings
    // follow.
    for (std::size_t k = i + 1; k < groups.size() && groups[k].code != 1001; ++k) {
      if (groups[k].code != 1000) continue;
      const std::string_view address = color::trim_unicode_space(groups[k].text);
      if (address.empty() || address.size() > kMaxLinkAddressBytes) return std::nullopt;
      return HyperlinkPair{entity.handle, std::string(address)};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vorn::plot

namespace vorn::plot {
namespace {

// Copies of the first `n` pairs whose address is at most 2048 bytes long.
std::vector<HyperlinkPair> placeholder_own_hyperlinks(std::span<const HyperlinkPair> pairs, std::size_t n) {
  std::vector<HyperlinkPair> out;
  for (const HyperlinkPair& p : pairs) {
    if (out.size() >= n) break;
    // An overlong address uses up no place: with n = 2 and the first of three pairs too long, the
    // other two are returned.
    if (p.second.size() <= kMaxLinkAddressBytes) out.push_back(p);
  }
  return out;
}

// The entity links in walk order: model space, each layout, each block.
std::vector<HyperlinkPair> placeholder_entity_link_pairs(const doc::Drawing& drawing,
                                                         const std::set<doc::Handle>& skip) {
  std::vector<HyperlinkPair> out;
  auto walk = [&](const doc::ObjectStore& store) {
    for (const doc::SharedEntity& e : store) {
      if (!e || skip.contains(e->handle)) continue;
      if (auto link = entity_hyperlink(*e)) out.push_back(std::move(*link));
    }
  };
  walk(drawing.model);
  for (const doc::Layout& layout : drawing.layouts) walk(layout.store);
  for (const auto& [name, block] : drawing.blocks) {
    if (block) walk(block->store);
  }
  return out;
}

}  // namespace

std::vector<HyperlinkPair> collect_hyperlinks(const doc::Drawing& drawing, std::span<const HyperlinkPair> own,
                                              bool entity_hyperlinks) {
  std::vector<HyperlinkPair> out = placeholder_own_hyperlinks(own, kMaxHyperlinks);
  if (!entity_hyperlinks || out.size() >= kMaxHyperlinks) return out;
  std::set<doc::Handle> skip;
  for (const HyperlinkPair& p : out) skip.insert(p.first);
  std::vector<HyperlinkPair> found = placeholder_entity_link_pairs(drawing, skip);
  // Stability keeps equal handles in walk order, so the loop below keeps the model space link over
  // one from a layout or block.
  std::stable_sort(found.begin(), found.end(), [](const HyperlinkPair& a, const HyperlinkPair& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < found.size() && out.size() < kMaxHyperlinks; ++i) {
    if (i > 0 && found[i].first == found[i - 1].first) continue;
    out.push_back(std::move(found[i]));
  }
  return out;
}

}  // namespace vorn::plot
