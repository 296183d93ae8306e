// Class-name checks of the DWG decoder: the drawing view's block reference
// class and the class of a record with a fallback name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrand {

// The name itself when it is "ACDBVIEWREPBLOCKREFERENCE" or "ACIDBLOCKREFERENCE"
// (ASCII case ignored): the class of a drawing view's block reference.
std::optional<std::string_view> is_view_rep_block_reference_class(std::optional<std::string_view> class_name);

// The class name when given (moved through); otherwise the associative
// framework's class name for the fallback name (classify_class_name), or none.
std::optional<std::string> classify_record_class(std::optional<std::string> class_name, std::string_view fallback);

}  // namespace kestrand
