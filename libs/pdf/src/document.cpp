// PdfDocument: collects pages, layers, images and fonts in a qpdf object
// graph; finish_pdf_document embeds the font subsets and serialises the file.
#include "vorn/pdf/document.h"

#include <fmt/format.h>
#include <zlib.h>

#include <cstring>
#include <ctime>
#include <exception>
#include <map>

#include "font_embed_p.h"
#include "qpdf_p.h"
#include "vorn/pdf/content.h"

namespace vorn::pdf {

using H = QPDFObjectHandle;

namespace {

PdfError internal_error(std::string_view what) {
  return PdfError{PdfErrorKind::Internal, fmt::format("PDF export failed internally: {}", what)};
}

// Folds one word into a running hash. The result depends on the order of the words, and the
// closing multiply and shift spread a changed bit over the rest. Unsigned arithmetic wraps by
// definition, so overflow is harmless.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h *= 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 33);
}

// Feeds the data to both hash halves in words of eight bytes, then packs the zero to seven bytes
// left into one more word. With 11 bytes the loop takes one word and the tail holds the last
// three. The size goes into the tail step as well, so that data ending in extra zero bytes does
// not hash like the shorter data.
void hash_bytes(std::uint64_t& a, std::uint64_t& b, std::span<const std::uint8_t> data) {
  std::size_t i = 0;
  for (; i + 8 <= data.size(); i += 8) {
    std::uint64_t v;
    // The copy lets a word start at any address; reading through a cast pointer would need aligned
    // data.
    std::memcpy(&v, data.data() + i, 8);
    a = mix(a, v);
    b = mix(b, v ^ 0xC2B2AE3D27D4EB4Full);
  }
  std::uint64_t tail = 0;
  for (std::size_t k = 0; i < data.size(); ++i, ++k) tail |= std::uint64_t{data[i]} << (8 * k);
  a = mix(a, tail ^ data.size());
  b = mix(b, tail + data.size());
}

// Room for the worst case is reserved first, so a single call is enough; compress2 then sets size
// to the bytes written and the string is cut to that. An empty result means failure, since even
// empty input yields a zlib header and checksum.
std::string deflate_bytes(std::span<const std::uint8_t> data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, data.data(), data.size(), 6) != Z_OK) return {};
  out.resize(size);
  return out;
}

}  // namespace

std::string pdf_date(std::int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, hence the two additions. Zero seconds gives
  // "D:19700101000000Z".
  return fmt::format("D:{:04}{:02}{:02}{:02}{:02}{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

std::array<std::uint64_t, 2> pdf_image_hash(const RasterImage& image) {
  std::uint64_t a = 0x243F6A8885A308D3ull, b = 0x13198A2E03707344ull;
  hash_bytes(a, b, image.rgb);
  hash_bytes(a, b, image.alpha);
  // The sizes are mixed in because the bytes alone do not tell a 2 × 3 image from a 3 × 2 one. The
  // interpolate flag enters the second half alone, so both halves are needed as the key.
  a = mix(a, (std::uint64_t{image.width} << 32) | image.height);
  b = mix(b, (std::uint64_t{image.height} << 33) ^ image.width ^ (image.interpolate ? 0x5555u : 0xAAAAu));
  return {a, b};
}

// One registered font. The owner is held until the document is finished, because bytes is just a
// view. The glyphs of the pages gather here with their texts, and type0 is the dictionary that
// pages refer to before embed_font fills it.
struct FontEntry {
  std::shared_ptr<const void> owner;
  std::span<const std::uint8_t> bytes;
  std::uint32_t face_index = 0;
  std::map<std::uint32_t, std::string> glyphs;
  H type0;
};

// The ids handed out are positions in layers, fonts and images, so these vectors may only be
// appended to: removing or reordering an entry would redirect pages already built. layers and
// layer_visible grow together and share their index.
struct PdfDocument::Impl {
  QPDF pdf;
  WriterSettings settings;
  bool pdf_open_with_layers = false;
  std::vector<H> layers;
  std::vector<bool> layer_visible;
  std::vector<FontEntry> fonts;
  std::vector<H> images;
  std::map<std::array<std::uint64_t, 2>, ImageId> image_by_hash;
  std::size_t pages = 0;
};

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete Impl to
// delete it. A moved-from document has no Impl, so its other methods must not be called.
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

PdfDocument create_pdf_document(const WriterSettings& settings, const DocumentInfo& info,
                                std::optional<std::string> /*print_profile*/) {
  auto impl = std::make_unique<PdfDocument::Impl>();
  impl->settings = settings;
  // Sets up the trailer, catalog and page tree that the later steps rely on, so it must come
  // before any object is made.
  impl->pdf.emptyPDF();
  H dict = H::newDictionary();
  // Empty fields are left out of the dictionary instead of being written as empty strings.
  auto put = [&](const char* key, const std::string& value) {
    if (!value.empty()) dict.replaceKey(key, H::newUnicodeString(value));
  };
  put("/Creator", info.creator);
  put("/Producer", info.producer);
  put("/Title", info.title);
  put("/Subject", info.subject);
  put("/Author", info.authors);
  put("/Keywords", info.keywords);
  if (!info.creation_date.empty()) dict.replaceKey("/CreationDate", H::newString(info.creation_date));
  if (!info.modification_date.empty()) dict.replaceKey("/ModDate", H::newString(info.modification_date));
  impl->pdf.getTrailer().replaceKey("/Info", impl->pdf.makeIndirectObject(dict));
  return PdfDocument(std::move(impl));
}

void PdfDocument::set_pdf_open_with_layers(bool on) { impl_->pdf_open_with_layers = on; }
bool PdfDocument::pdf_open_with_layers() const { return impl_->pdf_open_with_layers; }

// The group is made an indirect object so that page resources and the document's layer lists refer
// to the same one. The visibility is kept aside until finish_pdf_document builds the /OFF list.
// Names need not be unique, as the id is the position, starting at 0.
LayerId PdfDocument::add_layer(std::string_view name, bool visible) {
  H ocg = H::newDictionary();
  ocg.replaceKey("/Type", H::newName("/OCG"));
  ocg.replaceKey("/Name", H::newUnicodeString(std::string(name)));
  impl_->layers.push_back(impl_->pdf.makeIndirectObject(ocg));
  impl_->layer_visible.push_back(visible);
  return static_cast<LayerId>(impl_->layers.size() - 1);
}

std::size_t PdfDocument::layer_count() const { return impl_->layers.size(); }

FontId PdfDocument::add_font(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes,
                             std::uint32_t face_index) {
  for (std::size_t i = 0; i < impl_->fonts.size(); ++i) {
    const FontEntry& f = impl_->fonts[i];
    // Compares the address and size, not the contents, so two copies of a file in memory become
    // two fonts. On a match the owner passed in is dropped and the stored one stays.
    if (f.bytes.data() == bytes.data() && f.bytes.size() == bytes.size() && f.face_index == face_index) {
      return static_cast<FontId>(i);
    }
  }
  FontEntry entry;
  entry.owner = std::move(owner);
  entry.bytes = bytes;
  entry.face_index = face_index;
  // An empty placeholder: pages can point to it now, while its contents must wait until the glyphs
  // of all pages are known.
  entry.type0 = impl_->pdf.makeIndirectObject(H::newDictionary());
  impl_->fonts.push_back(std::move(entry));
  return static_cast<FontId>(impl_->fonts.size() - 1);
}

Result<ImageId, PdfError> PdfDocument::add_image(const RasterImage& image) {
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  // A 2 × 2 image needs exactly 12 colour bytes and either 4 alpha bytes or none. The check comes
  // before hashing and packing, which trust the spans' sizes.
  if (image.width == 0 || image.height == 0 || image.rgb.size() != pixels * 3 ||
      (!image.alpha.empty() && image.alpha.size() != pixels)) {
    return internal_error("an image's pixel data does not match its size");
  }
  const auto hash = pdf_image_hash(image);
  // Looking up before deflating means a repeated image costs a hash and no compression.
  if (auto it = impl_->image_by_hash.find(hash); it != impl_->image_by_hash.end()) return it->second;
  const std::string rgb = deflate_bytes(image.rgb);
  const std::string alpha = image.alpha.empty() ? std::string() : deflate_bytes(image.alpha);
  auto bytes = [](const std::string& s) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  // The spans view the local strings rgb and alpha, which is enough because the callee copies them
  // into its streams before returning.
  return add_deflated_image(DeflatedImage{image.width, image.height, bytes(rgb), bytes(alpha), image.interpolate, hash});
}

// Stores the planes as given, without inflating them, so they must already hold 8-bit samples that
// match the width and height. The caller's hash decides alone whether an image is known: pixels
// are not compared, and to share images with add_image the hash must come from pdf_image_hash.
Result<ImageId, PdfError> PdfDocument::add_deflated_image(const DeflatedImage& image) {
  if (image.width == 0 || image.height == 0 || image.rgb_zlib.empty()) {
    return internal_error("an image has no pixel data");
  }
  if (auto it = impl_->image_by_hash.find(image.hash); it != impl_->image_by_hash.end()) return it->second;
  try {
    auto make = [&](std::span<const std::uint8_t> packed, const char* space) -> H {
      H s = H::newStream(&impl_->pdf);
      // FlateDecode expects the zlib format, so the packed bytes go in unchanged. The null stands
      // for no decode parameters.
      s.replaceStreamData(std::string(packed.begin(), packed.end()), H::newName("/FlateDecode"), H::newNull());
      H d = s.getDict();
      d.replaceKey("/Type", H::newName("/XObject"));
      d.replaceKey("/Subtype", H::newName("/Image"));
      d.replaceKey("/Width", H::newInteger(image.width));
      d.replaceKey("/Height", H::newInteger(image.height));
      d.replaceKey("/ColorSpace", H::newName(space));
      d.replaceKey("/BitsPerComponent", H::newInteger(8));
      if (image.interpolate) d.replaceKey("/Interpolate", H::newBool(true));
      return s;
    };
    H xobject = make(image.rgb_zlib, "/DeviceRGB");
    // PDF keeps transparency in a second, grey image of the same size, where 0 is clear and 255
    // opaque.
    if (!image.alpha_zlib.empty()) xobject.getDict().replaceKey("/SMask", make(image.alpha_zlib, "/DeviceGray"));
    // Appended once the object is complete, so an exception above leaves no half-built image and
    // uses up no id.
    impl_->images.push_back(xobject);
  } catch (const std::exception& e) {
    return internal_error(e.what());
  }
  const auto id = static_cast<ImageId>(impl_->images.size() - 1);
  impl_->image_by_hash.emplace(image.hash, id);
  return id;
}

// Turns the ids recorded by the content into a resource dictionary, then adds the page. Fonts,
// images and layers must have been registered with this same document beforehand, as the ids index
// its vectors: with two fonts, 0 and 1 are accepted and 2 is an error. Exceptions from qpdf are
// turned into error results, and the page count rises only after the page is in.
Result<void, PdfError> PdfDocument::add_page(double width_pt, double height_pt, const ContentStream& content,
                                             std::span<const LinkAnnotation> links) {
  try {
    QPDF& pdf = impl_->pdf;
    H resources = H::newDictionary();
    if (!content.fonts().empty()) {
      H fonts = H::newDictionary();
      for (FontId f : content.fonts()) {
        if (f >= impl_->fonts.size()) return internal_error("a page uses an unknown font");
        fonts.replaceKey(fmt::format("/F{}", f), impl_->fonts[f].type0);
      }
      resources.replaceKey("/Font", fonts);
    }
    for (const auto& [key, text] : content.glyph_texts()) {
      // Merges the page's glyphs into the document's font, from which the subset is cut at the
      // end. The text from the earliest page stays, even an empty one, which embed_font later
      // tries to fill from the font's character map.
      if (key.first < impl_->fonts.size()) impl_->fonts[key.first].glyphs.try_emplace(key.second, text);
    }
    if (!content.images().empty()) {
      H xobjects = H::newDictionary();
      for (ImageId i : content.images()) {
        if (i >= impl_->images.size()) return internal_error("a page uses an unknown image");
        xobjects.replaceKey(fmt::format("/Im{}", i), impl_->images[i]);
      }
      resources.replaceKey("/XObject", xobjects);
    }
    if (!content.opacities().empty()) {
      H states = H::newDictionary();
      for (std::uint8_t pct : content.opacities()) {
        H gs = H::newDictionary();
        gs.replaceKey("/Type", H::newName("/ExtGState"));
        // /ca applies to fills and /CA to strokes. Two decimals are exact for whole percentages:
        // 35 becomes 0.35.
        gs.replaceKey("/ca", H::newReal(pct / 100.0, 2));
        gs.replaceKey("/CA", H::newReal(pct / 100.0, 2));
        states.replaceKey(fmt::format("/GA{}", pct), gs);
      }
      resources.replaceKey("/ExtGState", states);
    }
    if (!content.layers().empty()) {
      H props = H::newDictionary();
      for (LayerId l : content.layers()) {
        if (l >= impl_->layers.size()) return internal_error("a page uses an unknown layer");
        props.replaceKey(fmt::format("/L{}", l), impl_->layers[l]);
      }
      resources.replaceKey("/Properties", props);
    }
    H page = H::newDictionary();
    page.replaceKey("/Type", H::newName("/Page"));
    page.replaceKey("/MediaBox", H::newFromRectangle(QPDFObjectHandle::Rectangle(0, 0, width_pt, height_pt)));
    page.replaceKey("/Resources", resources);
    H stream = H::newStream(&pdf, content.bytes());
    page.replaceKey("/Contents", stream);
    if (!links.empty()) {
      std::vector<H> annots;
      for (const LinkAnnotation& link : links) {
        H a = H::newDictionary();
        a.replaceKey("/Type", H::newName("/Annot"));
        a.replaceKey("/Subtype", H::newName("/Link"));
        a.replaceKey("/Rect", H::newFromRectangle(QPDFObjectHandle::Rectangle(link.x0, link.y0, link.x1, link.y1)));
        // A border width of zero keeps viewers from drawing a frame around the link.
        a.replaceKey("/Border", H::newArray(std::vector<H>{H::newInteger(0), H::newInteger(0), H::newInteger(0)}));
        H action = H::newDictionary();
        action.replaceKey("/S", H::newName("/URI"));
        action.replaceKey("/URI", H::newString(link.uri));
        a.replaceKey("/A", action);
        annots.push_back(pdf.makeIndirectObject(a));
      }
      page.replaceKey("/Annots", H::newArray(annots));
    }
    // The false places the page at the end, so pages follow the order of the calls.
    pdf.addPage(pdf.makeIndirectObject(page), false);
    ++impl_->pages;
  } catch (const std::exception& e) {
    return internal_error(e.what());
  }
  return {};
}

std::size_t PdfDocument::page_count() const { return impl_->pages; }

// Takes over the document, so the caller's object is spent even when an error is returned. Fonts
// come first because embedding needs the glyphs of all pages; writing comes last, once fonts and
// layers are in the object graph.
Result<std::vector<std::uint8_t>, PdfError> finish_pdf_document(PdfDocument&& document) {
  PdfDocument doc = std::move(document);
  PdfDocument::Impl& impl = *doc.impl_;
  try {
    QPDF& pdf = impl.pdf;
    for (std::size_t i = 0; i < impl.fonts.size(); ++i) {
      FontEntry& f = impl.fonts[i];
      // The glyph map is moved out, as nothing needs it afterwards. The font's index serves as
      // serial number, which goes into the subset's tag and its fallback name.
      FontToEmbed request{f.bytes, f.face_index, std::move(f.glyphs), static_cast<std::uint32_t>(i)};
      VORN_TRY(embed_font(pdf, request, f.type0));
    }
    H root = pdf.getRoot();
    if (!impl.layers.empty()) {
      std::vector<H> off;
      for (std::size_t i = 0; i < impl.layers.size(); ++i) {
        // Only hidden layers are listed, because groups are on by default. With three layers and
        // the second hidden, /OFF holds that one alone, while /Order names all three for the
        // viewer's layer panel.
        if (!impl.layer_visible[i]) off.push_back(impl.layers[i]);
      }
      H config = H::newDictionary();
      config.replaceKey("/Name", H::newString("Layers"));
      config.replaceKey("/Order", H::newArray(impl.layers));
      config.replaceKey("/OFF", H::newArray(off));
      H props = H::newDictionary();
      props.replaceKey("/OCGs", H::newArray(impl.layers));
      props.replaceKey("/D", config);
      root.replaceKey("/OCProperties", props);
      if (impl.pdf_open_with_layers) root.replaceKey("/PageMode", H::newName("/UseOC"));
    }
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // Keeps qpdf from unpacking streams that are already deflated, such as images and font files.
    // The compression setting below thus matters for streams stored plain, like page content.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(impl.settings.compress_streams);
    // Object streams and optional content both came with PDF 1.5.
    writer.setMinimumPDFVersion("1.5");
    writer.setObjectStreamMode(qpdf_o_generate);
    // Derives the file's ID from its content instead of the time, so the same input can give the
    // same bytes.
    writer.setDeterministicID(true);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    const auto* data = buffer->getBuffer();
    return std::vector<std::uint8_t>(data, data + buffer->getSize());
  } catch (const std::exception& e) {
    return internal_error(e.what());
  }
}

}  // namespace vorn::pdf
