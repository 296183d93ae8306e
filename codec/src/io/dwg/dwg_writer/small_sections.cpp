/*
 * Builds each section as a byte vector by appending fields in file order, so the sequence of the
 * put calls is the layout itself and cannot be rearranged. Texts go through write_summary_text,
 * which picks UTF-16 or code-page form from a flag the summary section derives from the release.
 * The preview block holds absolute file positions, so it has to be built for the address where it
 * will be placed. Only the template section can refuse its input.
 */
#include "io/dwg/dwg_writer/small_sections.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "io/dwg/version_class.h"
#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

// Appends the bytes as they are, without a length; callers that need one write it first.
void put_bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Truncated toward zero and saturated to the signed 32-bit range; NaN gives 0.
std::int32_t saturate_i32(double x) {
  // NaN fails both comparisons below and would reach the cast, where converting it is undefined
  // behaviour. The two bounds keep out-of-range values from the cast for the same reason.
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

// Splits a day count into whole days and the milliseconds of the remaining fraction, each as 32
// bits. For example 2451545.25 gives 2451545 and 0.25 * 86400000 = 21600000.
void put_date(std::vector<std::uint8_t>& out, double date) {
  const std::int32_t day = saturate_i32(date);
  put_u32(out, static_cast<std::uint32_t>(day));
  put_u32(out, static_cast<std::uint32_t>(saturate_i32((date - static_cast<double>(day)) * 86400000.0)));
}

constexpr std::uint8_t kPreviewStart[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                            0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
// Each byte is the bitwise complement of the one at the same place in kPreviewStart (0x1F and
// 0xE0, 0x25 and 0xDA), so the two arrays have to change together.
constexpr std::uint8_t kPreviewEnd[16] = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                          0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};

}  // namespace

void write_summary_text(bool unicode, CodePage code_page, std::string_view text, std::vector<std::uint8_t>& buffer) {
  if (unicode) {
    // The limit of 65,534 units leaves room for the terminator in the 16-bit count, which is then
    // 65,535 at most. An empty text still writes a count of 1 and a zero unit; "AB" writes 3, the
    // two letters and a zero unit, eight bytes in all.
    const std::u16string units = vorn::utf8_to_u16(text, 65534);
    put_u16(buffer, static_cast<std::uint16_t>(units.size() + 1));
    for (const char16_t unit : units) put_u16(buffer, static_cast<std::uint16_t>(unit));
    put_u16(buffer, 0);
    return;
  }
  const std::vector<std::uint8_t> bytes = encode_code_page_text(text, code_page);
  // The limit applies to the encoded bytes, not to the characters of the source text.
  const std::size_t n = std::min<std::size_t>(bytes.size(), 65534);
  put_u16(buffer, static_cast<std::uint16_t>(n + 1));
  buffer.insert(buffer.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  buffer.push_back(0);
}

std::vector<std::uint8_t> write_summary_info_section(DwgVersion version, const SummaryInfo& summary,
                                                     CodePage code_page) {
  const bool unicode = version_at_least(version, DwgVersion::AC1021);
  std::vector<std::uint8_t> out;
  // The order of this list is the order of the texts in the section.
  for (const std::string* text : {&summary.title, &summary.subject, &summary.author, &summary.keywords,
                                  &summary.comments, &summary.last_saved_by, &summary.revision_number,
                                  &summary.hyperlink_base}) {
    write_summary_text(unicode, code_page, *text, out);
  }
  // These 24 zero bytes stand between the fixed texts and the property count whatever the summary
  // holds.
  out.insert(out.end(), 24, 0);
  // The count precedes the pairs and is known only after filtering, so pointers to the kept pairs
  // are gathered first. They point into the summary, which is not changed meanwhile.
  std::vector<const std::pair<std::string, std::string>*> kept;
  for (const auto& property : summary.custom_properties) {
    // The count field has 16 bits, so pairs after the 65,535th kept one are left out.
    if (kept.size() == 65535) break;
    // A pair is dropped only when its name and its value are both empty.
    if (!property.first.empty() || !property.second.empty()) kept.push_back(&property);
  }
  put_u16(out, static_cast<std::uint16_t>(kept.size()));
  for (const auto* property : kept) {
    write_summary_text(unicode, code_page, property->first, out);
    write_summary_text(unicode, code_page, property->second, out);
  }
  out.insert(out.end(), 8, 0);
  return out;
}

std::vector<std::uint8_t> write_file_dep_list_section() { return std::vector<std::uint8_t>(8, 0); }

std::vector<std::uint8_t> write_rev_history_section() {
  std::vector<std::uint8_t> out(16, 0);
  out[8] = 1;
  return out;
}

std::vector<std::uint8_t> write_obj_free_space_section(std::uint32_t object_count) {
  std::vector<std::uint8_t> out;
  // The exact size: 4 + 4 + 8 + 4 + 1 + 4 * 8 = 53 bytes. Only the object count varies between
  // files.
  out.reserve(53);
  put_u32(out, 0);
  put_u32(out, object_count);
  put_u64(out, 0);
  put_u32(out, 0);
  out.push_back(4);
  put_u64(out, 50);
  put_u64(out, 100);
  put_u64(out, 512);
  put_u64(out, 0xFFFFFFFFull);
  return out;
}

CadResult<std::vector<std::uint8_t>> write_template_section(std::span<const std::uint8_t> description,
                                                            std::uint16_t measurement) {
  // Tested before the length is narrowed to 16 bits; 32,767 bytes is the longest description
  // accepted.
  if (description.size() >= 0x8000) return CadError::invalid_format("Template description is too long");
  if (measurement >= 2) return CadError::invalid_format(fmt::format("Invalid MEASUREMENT value: {}", measurement));
  std::vector<std::uint8_t> out;
  put_u16(out, static_cast<std::uint16_t>(description.size()));
  put_bytes(out, description);
  put_u16(out, measurement);
  return out;
}

std::vector<std::uint8_t> write_preview_section(const std::optional<PreviewImage>& preview, std::uint64_t address) {
  std::vector<std::uint8_t> out(std::begin(kPreviewStart), std::end(kPreviewStart));
  const auto a = static_cast<std::uint32_t>(address);
  // A missing preview and one without bytes give the same block, whose size of 1 covers just the
  // zero entry count.
  if (!preview || preview->bytes.empty()) {
    put_u32(out, 1);
    out.push_back(0);
    put_bytes(out, kPreviewEnd);
    return out;
  }
  const std::vector<std::uint8_t>& image = preview->bytes;
  const auto n = static_cast<std::uint32_t>(image.size());
  out.reserve(135 + image.size());
  // Kind 0 gets two entries of 9 bytes (code, position, length), the first for a block of 80 zero
  // bytes. That block starts at 16 + 4 + 1 + 2 * 9 = 39 and the image at 39 + 80 = 119. The size
  // is 1 + 18 + 80 + n = 99 + n, and with the end marker the whole takes 135 + n bytes.
  if (preview->kind == 0) {
    put_u32(out, 99 + n);
    out.push_back(2);
    out.push_back(1);
    put_u32(out, a + 39);
    put_u32(out, 80);
    out.push_back(2);
    put_u32(out, a + 119);
    put_u32(out, n);
    out.insert(out.end(), 80, 0);
  } else {
    // With a single entry the size is 1 + 9 + n and the image starts at 16 + 4 + 1 + 9 = 30.
    put_u32(out, 10 + n);
    out.push_back(1);
    out.push_back(preview->kind == 1 ? 3 : 6);
    put_u32(out, a + 30);
    put_u32(out, n);
  }
  put_bytes(out, image);
  put_bytes(out, kPreviewEnd);
  return out;
}

std::vector<std::uint8_t> write_aux_header(DwgVersion version, const HeaderVariables& header) {
  static constexpr std::uint32_t kMaintenance[8] = {0, 0, 0, 0, 25, 30, 29, 4};
  const auto v = static_cast<std::uint8_t>(version);
  const bool known = v >= 2 && v <= 9;
  // For version values 2 to 9 the code runs from 19 to 33 in steps of two; other values get 23 and
  // maintenance 0. The range test also keeps the table index between 0 and 7.
  const auto code = static_cast<std::uint16_t>(known ? 2 * v + 15 : 23);
  const std::uint32_t maintenance = known ? kMaintenance[v - 2] : 0;
  // From value 9 on the maintenance number takes four bytes instead of two. It is written three
  // times, so the later fields lie up to 6 bytes further on.
  const bool wide = v >= 9;
  std::vector<std::uint8_t> out;
  out.reserve(4096);
  auto put_version = [&] {
    put_u16(out, code);
    if (wide) {
      put_u32(out, maintenance);
    } else {
      put_u16(out, static_cast<std::uint16_t>(maintenance));
    }
  };
  out.push_back(0xFF);
  out.push_back(0x77);
  out.push_back(0x01);
  put_version();
  put_u32(out, 1);
  put_u32(out, 0xFFFFFFFFu);
  put_u16(out, 1);
  put_u16(out, 0);
  put_u32(out, 0);
  put_version();
  put_version();
  put_u16(out, 5);
  put_u16(out, 0x0893);
  put_u16(out, 5);
  put_u16(out, 0x0893);
  put_u16(out, 0);
  put_u16(out, 1);
  for (int i = 0; i < 5; ++i) put_u32(out, 0);
  // A zero tducreate counts as not set and tdcreate is written in its place; the update date below
  // is chosen in the same way.
  put_date(out, header.tducreate != 0.0 ? header.tducreate : header.tdcreate);
  put_date(out, header.tduupdate != 0.0 ? header.tduupdate : header.tdupdate);
  // Seeds up to 0x7FFFFFFF are written as they are, and larger ones are replaced by 0xFFFFFFFF.
  put_u32(out, header.handseed < 0x80000000ull ? static_cast<std::uint32_t>(header.handseed) : 0xFFFFFFFFu);
  put_u32(out, 0);
  put_u16(out, 0);
  put_u16(out, 1);
  for (int i = 0; i < 3; ++i) put_u32(out, 0);
  put_u32(out, 1);
  for (int i = 0; i < 4; ++i) put_u32(out, 0);
  return out;
}

}  // namespace kestrand
