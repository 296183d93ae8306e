#include "vorn/io/text_keys.h"

namespace vorn::io {

std::string handle_key(std::string_view text) {
  std::string_view t = trim_unicode_space(text);
  while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
  return ascii_uppercase(t);
}

}  // namespace vorn::io
