// PDF document: pages, optional-content layers, link annotations, images and
// embedded font subsets, serialised through qpdf's object model.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/base/result.h"

namespace vorn::pdf {

class ContentStream;

struct WriterSettings {
  bool compress_streams = true;  // content streams deflated when set
};

struct DocumentInfo {
  std::string creator;
  std::string producer;
  std::string title;
  std::string subject;
  std::string authors;
  std::string keywords;
  std::string creation_date;      // PDF date text ("D:20240131120000Z"), empty for none
  std::string modification_date;
};

// A PDF date text ("D:YYYYMMDDHHmmSSZ") for seconds since the epoch (UTC).
std::string pdf_date(std::int64_t unix_seconds);

enum class PdfErrorKind : std::uint8_t { Internal, FontTooLarge, FontAllocation, FontUnreadable, PrintProfile };

struct PdfError {
  PdfErrorKind kind = PdfErrorKind::Internal;
  std::string message;
  // Font failures can be avoided by drawing glyphs as outlines instead.
  bool is_font_failure() const {
    return kind == PdfErrorKind::FontTooLarge || kind == PdfErrorKind::FontAllocation ||
           kind == PdfErrorKind::FontUnreadable;
  }
};

// The largest font file embedded (bytes of the subset written into the PDF).
inline constexpr std::size_t kFontEmbeddingLimit = 32u << 20;

using FontId = std::uint32_t;
using ImageId = std::uint32_t;
using LayerId = std::uint32_t;

struct LinkAnnotation {
  double x0, y0, x1, y1;  // page rectangle in points
  std::string uri;
};

struct RasterImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgb;    // width × height × 3 bytes, rows from the top
  std::span<const std::uint8_t> alpha;  // width × height bytes, or empty when opaque
  bool interpolate = false;
};

// An image whose planes are already zlib streams, with its hash.
struct DeflatedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgb_zlib;
  std::span<const std::uint8_t> alpha_zlib;  // empty when opaque
  bool interpolate = false;
  std::array<std::uint64_t, 2> hash{};
};

// 128-bit hash over an image's pixel data, alpha data, size and flag; equal
// images share one image object.
std::array<std::uint64_t, 2> pdf_image_hash(const RasterImage& image);

class PdfDocument {
 public:
  PdfDocument(PdfDocument&&) noexcept;
  PdfDocument& operator=(PdfDocument&&) noexcept;
  ~PdfDocument();

  // Opens the document with its layers shown when it has any.
  void set_pdf_open_with_layers(bool on);
  bool pdf_open_with_layers() const;

  // A new optional-content group, listed in the "Layers" configuration.
  LayerId add_layer(std::string_view name, bool visible);
  std::size_t layer_count() const;

  // Registers a font file for embedding as a subset of the glyphs that the
  // pages use. `owner` keeps `bytes` alive. The same bytes and face index give
  // the same id.
  FontId add_font(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes, std::uint32_t face_index);

  // Adds an image (or finds an equal one already added).
  Result<ImageId, PdfError> add_image(const RasterImage& image);
  // Adds an image given as zlib streams (or finds one with the same hash).
  Result<ImageId, PdfError> add_deflated_image(const DeflatedImage& image);

  // Appends a page of the given size in points.
  Result<void, PdfError> add_page(double width_pt, double height_pt, const ContentStream& content,
                                  std::span<const LinkAnnotation> links);
  std::size_t page_count() const;

 private:
  friend PdfDocument create_pdf_document(const WriterSettings&, const DocumentInfo&, std::optional<std::string>);
  friend Result<std::vector<std::uint8_t>, PdfError> finish_pdf_document(PdfDocument&& document);
  struct Impl;
  explicit PdfDocument(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// An empty document. `print_profile` is accepted for an output-intent profile;
// none is written.
PdfDocument create_pdf_document(const WriterSettings& settings, const DocumentInfo& info,
                                std::optional<std::string> print_profile = std::nullopt);

// Embeds the fonts and writes the file.
Result<std::vector<std::uint8_t>, PdfError> finish_pdf_document(PdfDocument&& document);

}  // namespace vorn::pdf
