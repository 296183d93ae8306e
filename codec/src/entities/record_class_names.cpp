/*
 * Recognizes class names by comparison and falls back to a second name when a record has none.
 */
#include "entities/record_class_names.h"

#include <utility>

#include "objects/assoc_class_names.h"
#include "vorn/base/text.h"

namespace kestrand {

std::optional<std::string_view> is_view_rep_block_reference_class(std::optional<std::string_view> class_name) {
  if (!class_name) return std::nullopt;
  if (vorn::equals_ignoring_ascii_case(*class_name, "ACDBVIEWREPBLOCKREFERENCE") ||
      vorn::equals_ignoring_ascii_case(*class_name, "ACIDBLOCKREFERENCE")) {
    // The result views the caller's characters in their original case, so it must not outlive
    // them.
    return class_name;
  }
  return std::nullopt;
}

std::optional<std::string> classify_record_class(std::optional<std::string> class_name, std::string_view fallback) {
  if (class_name) return class_name;
  // Copied into a string, so the result owns its text.
  if (const auto canonical = classify_class_name(fallback)) return std::string(*canonical);
  return std::nullopt;
}

}  // namespace kestrand
