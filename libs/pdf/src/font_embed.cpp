/*
 * Cuts a font down to its used glyphs with HarfBuzz and describes the result to PDF as a composite
 * font built from qpdf objects. embed_font drives the work, and the helpers supply the name, the
 * font box values and the map from glyphs back to text. Character code, CID and glyph id are the
 * same number throughout, so the subset flags, encoding, widths and text map depend on each other.
 * It runs after the last page, when the set of glyphs is final.
 */
#include "font_embed_p.h"

#include <fmt/format.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <memory>

#include "vorn/base/utf8.h"

namespace vorn::pdf {
namespace {

// The destroy function is a template argument, so the deleter holds no state. The owning pointers
// below release their HarfBuzz reference on every return path of embed_font.
template <typename T, void (*Destroy)(T*)>
struct HbDeleter {
  void operator()(T* p) const { Destroy(p); }
};
using BlobPtr = std::unique_ptr<hb_blob_t, HbDeleter<hb_blob_t, hb_blob_destroy>>;
using FacePtr = std::unique_ptr<hb_face_t, HbDeleter<hb_face_t, hb_face_destroy>>;
using FontPtr = std::unique_ptr<hb_font_t, HbDeleter<hb_font_t, hb_font_destroy>>;
using InputPtr = std::unique_ptr<hb_subset_input_t, HbDeleter<hb_subset_input_t, hb_subset_input_destroy>>;

PdfError font_error(PdfErrorKind kind, std::string message) { return PdfError{kind, std::move(message)}; }

// Returns an empty string on failure, which embed_font reports as an allocation error.
std::string deflate(std::string_view data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(),
                Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

// The face's PostScript name with only characters a PDF name keeps plainly.
std::string postscript_name(hb_face_t* face, std::uint32_t serial) {
  char buf[128];
  // Goes in as the buffer's capacity and comes back as the length of the text; a longer name is
  // cut to fit.
  unsigned len = sizeof buf;
  hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &len, buf);
  std::string name;
  for (unsigned i = 0; i < len && buf[i]; ++i) {
    const char c = buf[i];
    // Spaces, slashes and other marks are dropped, so "My Font#1" becomes "MyFont1". A name with
    // nothing left falls back to the serial number.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') name += c;
  }
  if (name.empty()) name = fmt::format("Font{}", serial);
  return name;
}

// PDF marks a subset font by six capital letters ahead of its name. They come from a hash of the
// serial and the glyph ids, which the map yields in sorted order, so the tag does not depend on
// the order of drawing. The letters are base-26 digits of the hash, where 0 gives A and 25 gives
// Z.
std::string subset_tag(const FontToEmbed& font) {
  std::uint64_t h = 1469598103934665603ull ^ font.serial;
  for (const auto& [gid, text] : font.glyphs) h = (h ^ gid) * 1099511628211ull;
  std::string tag(6, 'A');
  for (char& c : tag) {
    c = static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag;
}

// Font tables are big-endian, so the bytes FF 38 read as -200. The casts to unsigned keep a
// negative char from spilling into the high byte. A missing or short table gives 0.
std::int16_t read_i16(hb_blob_t* blob, unsigned offset) {
  unsigned len = 0;
  const char* data = hb_blob_get_data(blob, &len);
  if (!data || offset + 2 > len) return 0;
  return static_cast<std::int16_t>((static_cast<std::uint8_t>(data[offset]) << 8) | static_cast<std::uint8_t>(data[offset + 1]));
}

void append_utf16_hex(std::string& out, std::string_view utf8) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0xFFFD;
    const std::size_t len = utf8_decode_at(utf8, pos, c);
    // Bytes that cannot be decoded become the replacement character, and stepping one byte forward
    // keeps the loop from stalling.
    if (len == 0) c = 0xFFFD;
    pos += len ? len : 1;
    if (c >= 0x10000) {
      // Characters beyond 16 bits need a surrogate pair: U+1F600 leaves F600 after the subtraction
      // and is written as D83DDE00.
      c -= 0x10000;
      out += fmt::format("{:04X}{:04X}", 0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF));
    } else {
      out += fmt::format("{:04X}", static_cast<unsigned>(c));
    }
  }
}

}  // namespace

// Builds the table that lets a viewer turn character codes back into text for search and copying.
// One glyph may stand for several characters, as with a ligature, so each target is a whole
// string.
std::string to_unicode_cmap(const std::map<std::uint32_t, std::string>& glyphs) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<std::uint32_t, const std::string*>> entries;
  for (const auto& [gid, text] : glyphs) {
    // Codes in the page content have two bytes, so larger ids cannot be listed. The entries point
    // into the caller's map, which outlives them.
    if (!text.empty() && gid <= 0xFFFF) entries.emplace_back(gid, &text);
  }
  for (std::size_t i = 0; i < entries.size(); i += 100) {
    // A bfchar block may hold at most 100 entries, so 250 glyphs give blocks of 100, 100 and 50.
    const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
    out += fmt::format("{} beginbfchar\n", n);
    for (std::size_t k = i; k < i + n; ++k) {
      out += fmt::format("<{:04X}> <", entries[k].first);
      append_utf16_hex(out, *entries[k].second);
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

// Fills the type0 dictionary that pages already refer to; the handle is passed by value but shares
// the object. That happens last, so an error return leaves it empty. The font bytes must stay
// alive during the call, since the blob reads them in place.
Result<void, PdfError> embed_font(QPDF& pdf, const FontToEmbed& font, QPDFObjectHandle type0) {
  BlobPtr blob(hb_blob_create(reinterpret_cast<const char*>(font.bytes.data()),
                              static_cast<unsigned>(std::min<std::size_t>(font.bytes.size(), 0xFFFFFFFFu)),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  FacePtr face(hb_face_create(blob.get(), font.face_index));
  // HarfBuzz gives an empty face for unreadable data instead of null, so the glyph count is the
  // test that matters.
  if (!face || hb_face_get_glyph_count(face.get()) == 0) {
    return font_error(PdfErrorKind::FontUnreadable, "font could not be read for embedding");
  }
  InputPtr input(hb_subset_input_create_or_fail());
  if (!input) return font_error(PdfErrorKind::FontAllocation, "font data could not be allocated");
  hb_set_t* glyph_set = hb_subset_input_glyph_set(input.get());
  // Glyph 0 is the shape for missing characters, which a font file must contain.
  hb_set_add(glyph_set, 0);
  const unsigned glyph_count = hb_face_get_glyph_count(face.get());
  for (const auto& [gid, text] : font.glyphs) {
    if (gid < glyph_count) hb_set_add(glyph_set, gid);
  }
  // Keeping the glyph ids lets the character codes of the page content be the
  // original glyph ids.
  hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);
  FacePtr subset(hb_subset_or_fail(face.get(), input.get()));
  if (!subset) return font_error(PdfErrorKind::FontUnreadable, "font could not be read for embedding");
  BlobPtr subset_blob(hb_face_reference_blob(subset.get()));
  unsigned subset_size = 0;
  const char* subset_data = hb_blob_get_data(subset_blob.get(), &subset_size);
  if (!subset_data || subset_size == 0) {
    return font_error(PdfErrorKind::FontUnreadable, "font could not be read for embedding");
  }
  // The limit applies to the subset before compression, so a large font passes if its used part is
  // small enough.
  if (subset_size > kFontEmbeddingLimit) {
    return font_error(PdfErrorKind::FontTooLarge,
                      fmt::format("font exceeds the {}-byte embedding limit", kFontEmbeddingLimit));
  }
  BlobPtr cff(hb_face_reference_table(subset.get(), HB_TAG('C', 'F', 'F', ' ')));
  // A CFF table means PostScript outlines, otherwise TrueType is assumed. The choice sets the font
  // file key, the CID font's subtype and the glyph map, which must agree.
  const bool is_cff = hb_blob_get_length(cff.get()) > 0;

  FontPtr hb_font(hb_font_create(face.get()));
  const double upem = std::max(1u, hb_face_get_upem(face.get()));
  // PDF measures glyphs in thousandths of the em: with 2048 units per em, an advance of 1229
  // becomes 600.
  const double to_pdf = 1000.0 / upem;
  BlobPtr head(hb_face_reference_table(face.get(), HB_TAG('h', 'e', 'a', 'd')));
  hb_position_t ascender = 0, descender = 0, cap_height = 0;
  hb_ot_metrics_get_position_with_fallback(hb_font.get(), HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender);
  hb_ot_metrics_get_position_with_fallback(hb_font.get(), HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender);
  hb_ot_metrics_get_position_with_fallback(hb_font.get(), HB_OT_METRICS_TAG_CAP_HEIGHT, &cap_height);

  // Glyphs drawn without their characters get them from the font's character
  // map, so the text can still be extracted.
  std::map<std::uint32_t, std::string> glyph_texts = font.glyphs;
  bool missing = false;
  for (const auto& [gid, text] : glyph_texts) missing = missing || text.empty();
  if (missing) {
    hb_set_t* unicodes = hb_set_create();
    hb_face_collect_unicodes(face.get(), unicodes);
    // The invalid value makes hb_set_next start from the first member.
    hb_codepoint_t cp = HB_SET_VALUE_INVALID;
    while (hb_set_next(unicodes, &cp)) {
      hb_codepoint_t gid = 0;
      if (!hb_font_get_nominal_glyph(hb_font.get(), cp, &gid)) continue;
      auto it = glyph_texts.find(gid);
      // Code points come in ascending order and a filled text is left alone, so a glyph shared by
      // U+0020 and U+00A0 is read as the plain space.
      if (it != glyph_texts.end() && it->second.empty()) utf8_append(it->second, static_cast<char32_t>(cp));
    }
    hb_set_destroy(unicodes);
  }

  // The descriptor, the CID font and the Type0 font must all carry this same name.
  const std::string base_name = subset_tag(font) + "+" + postscript_name(face.get(), font.serial);
  using H = QPDFObjectHandle;

  std::string file_data = deflate(std::string_view(subset_data, subset_size));
  if (file_data.empty()) return font_error(PdfErrorKind::FontAllocation, "font data could not be allocated");
  H file = H::newStream(&pdf);
  file.replaceStreamData(file_data, H::newName("/FlateDecode"), H::newNull());
  if (is_cff) {
    file.getDict().replaceKey("/Subtype", H::newName("/OpenType"));
  } else {
    // TrueType files need their unpacked length stated here, as the stream's own length is the
    // deflated one.
    file.getDict().replaceKey("/Length1", H::newInteger(subset_size));
  }

  H descriptor = H::newDictionary();
  descriptor.replaceKey("/Type", H::newName("/FontDescriptor"));
  descriptor.replaceKey("/FontName", H::newName("/" + base_name));
  descriptor.replaceKey("/Flags", H::newInteger(4));
  descriptor.replaceKey("/FontBBox", H::newArray(std::vector<H>{
                                         H::newReal(read_i16(head.get(), 36) * to_pdf, 0),
                                         H::newReal(read_i16(head.get(), 38) * to_pdf, 0),
                                         H::newReal(read_i16(head.get(), 40) * to_pdf, 0),
                                         H::newReal(read_i16(head.get(), 42) * to_pdf, 0)}));
  descriptor.replaceKey("/ItalicAngle", H::newInteger(0));
  descriptor.replaceKey("/Ascent", H::newReal(ascender * to_pdf, 0));
  descriptor.replaceKey("/Descent", H::newReal(descender * to_pdf, 0));
  descriptor.replaceKey("/CapHeight", H::newReal(cap_height * to_pdf, 0));
  descriptor.replaceKey("/StemV", H::newInteger(80));
  descriptor.replaceKey(is_cff ? "/FontFile3" : "/FontFile2", file);

  // Widths of the glyphs used, one run per glyph id.
  std::vector<H> widths;
  for (const auto& [gid, text] : font.glyphs) {
    if (gid >= glyph_count || gid > 0xFFFF) continue;
    // Measured on the original face, which works because the subset keeps its glyph ids. Glyph 36
    // with width 600 is listed as 36 [600].
    const double w = hb_font_get_glyph_h_advance(hb_font.get(), gid) * to_pdf;
    widths.push_back(H::newInteger(gid));
    widths.push_back(H::newArray(std::vector<H>{H::newReal(w, 0)}));
  }

  H cid_font = H::newDictionary();
  cid_font.replaceKey("/Type", H::newName("/Font"));
  cid_font.replaceKey("/Subtype", H::newName(is_cff ? "/CIDFontType0" : "/CIDFontType2"));
  cid_font.replaceKey("/BaseFont", H::newName("/" + base_name));
  H system_info = H::newDictionary();
  system_info.replaceKey("/Registry", H::newString("Adobe"));
  system_info.replaceKey("/Ordering", H::newString("Identity"));
  system_info.replaceKey("/Supplement", H::newInteger(0));
  cid_font.replaceKey("/CIDSystemInfo", system_info);
  cid_font.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
  cid_font.replaceKey("/W", H::newArray(widths));
  // States that CIDs are glyph ids; the key is defined for TrueType CID fonts alone.
  if (!is_cff) cid_font.replaceKey("/CIDToGIDMap", H::newName("/Identity"));

  H to_unicode = H::newStream(&pdf);
  // Takes the completed copy of the texts, not font.glyphs, so that characters found in the font's
  // map are included.
  to_unicode.replaceStreamData(to_unicode_cmap(glyph_texts), H::newNull(), H::newNull());

  type0.replaceKey("/Type", H::newName("/Font"));
  type0.replaceKey("/Subtype", H::newName("/Type0"));
  type0.replaceKey("/BaseFont", H::newName("/" + base_name));
  type0.replaceKey("/Encoding", H::newName("/Identity-H"));
  type0.replaceKey("/DescendantFonts", H::newArray(std::vector<H>{pdf.makeIndirectObject(cid_font)}));
  type0.replaceKey("/ToUnicode", to_unicode);
  return {};
}

}  // namespace vorn::pdf
