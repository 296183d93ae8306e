// Colour names of the form book$colour: the split at the first "$" and the
// join back, shared by the readers, the writers and the document linking.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kestrand {

// The text before and after the first "$"; an empty part is absent. A name
// without "$" is all colour part.
inline std::pair<std::optional<std::string>, std::optional<std::string>> split_dollar_name(std::string_view name) {
  auto part = [](std::string_view text) { return text.empty() ? std::nullopt : std::optional<std::string>(text); };
  const std::size_t dollar = name.find('$');
  if (dollar == std::string_view::npos) return {std::nullopt, part(name)};
  return {part(name.substr(0, dollar)), part(name.substr(dollar + 1))};
}

// book$colour when both parts are non-empty, "book$" or "colour" when only one
// is, absent when neither is.
inline std::optional<std::string> join_dollar_name(const std::optional<std::string>& prefix,
                                                   const std::optional<std::string>& suffix) {
  const bool has_prefix = prefix && !prefix->empty();
  const bool has_suffix = suffix && !suffix->empty();
  if (has_prefix && has_suffix) return *prefix + "$" + *suffix;
  if (has_prefix) return *prefix + "$";
  if (has_suffix) return *suffix;
  return std::nullopt;
}

}  // namespace kestrand
