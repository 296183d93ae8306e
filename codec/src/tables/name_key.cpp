// Name keys: full Unicode upper-casing through ICU's UTF-8 case mapping, with
// an ASCII fast path for the common case.
#include "tables/name_key.h"

#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

#include <memory>

namespace kestrand {

namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// One case map per thread: ICU case maps are not safe for concurrent use.
UCaseMap* thread_case_map() {
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* created = ucasemap_open("", 0, &status);
    if (U_FAILURE(status)) created = nullptr;
    return std::unique_ptr<UCaseMap, CaseMapCloser>(created);
  }();
  return map.get();
}

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string name_key(std::string_view name) {
  if (is_ascii(name)) return vorn::ascii_uppercase(name);
  UCaseMap* map = thread_case_map();
  if (map == nullptr || name.size() > 0x3FFFFFFF) return vorn::ascii_uppercase(name);
  // Full upper-casing grows a text by at most a factor of three.
  std::string out(name.size() * 3 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucasemap_utf8ToUpper(map, out.data(), static_cast<int32_t>(out.size()), name.data(),
                                        static_cast<int32_t>(name.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
    out.assign(static_cast<size_t>(length), '\0');
    status = U_ZERO_ERROR;
    length = ucasemap_utf8ToUpper(map, out.data(), static_cast<int32_t>(out.size()), name.data(),
                                  static_cast<int32_t>(name.size()), &status);
  }
  if (U_FAILURE(status) || length < 0) return vorn::ascii_uppercase(name);
  out.resize(static_cast<size_t>(length));
  return out;
}

}  // namespace kestrand
