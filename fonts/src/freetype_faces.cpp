// Per-thread FreeType library and face cache, name-table decoding and table access.
#include <ft2build.h>
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <unordered_map>

#include "freetype_p.h"
#include "vorn/base/utf8.h"

namespace vorn::fonts::detail {

namespace {

// Opens font bytes held in memory as FreeType faces and reads names and tables from them. Each
// thread has its own library and faces, so no locking is needed. When the thread's limit is
// reached, all its faces are closed at once, so a returned pointer must not be kept across another
// call that opens a face.
constexpr std::size_t kMaxFacesPerThread = 64;

struct FaceSlot {
  FontData data;  // keeps the bytes alive while FreeType reads them
  FT_Face face = nullptr;
};

struct ThreadFaces {
  FT_Library library = nullptr;
  // Keyed by the address of the bytes, with one slot for each face index opened from them; count
  // therefore counts slots, not keys.
  std::unordered_map<const void*, std::vector<FaceSlot>> faces;
  std::size_t count = 0;

  ThreadFaces() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~ThreadFaces() {
    // Faces belong to the library and must be closed before it is.
    clear();
    if (library != nullptr) FT_Done_FreeType(library);
  }
  void clear() {
    // Every face is closed before the slots are destroyed, because FreeType reads straight from
    // the bytes the slots hold.
    for (auto& [key, slots] : faces)
      for (auto& s : slots)
        if (s.face != nullptr) FT_Done_Face(s.face);
    faces.clear();
    count = 0;
  }
};

ThreadFaces& thread_faces() {
  thread_local ThreadFaces instance;
  return instance;
}

}  // namespace

FT_Face open_ft_face(const FontFace& face) {
  if (!face.data || face.data->empty()) return nullptr;
  ThreadFaces& t = thread_faces();
  if (t.library == nullptr) return nullptr;
  auto& slots = t.faces[face.data.get()];
  for (const auto& s : slots) {
    // The low 16 bits of face_index are the face number; FreeType uses the higher bits for named
    // variation instances.
    if (s.data == face.data && s.face != nullptr && static_cast<std::uint32_t>(s.face->face_index & 0xFFFF) == face.index)
      return s.face;
  }
  // A larger index would spill into those instance bits and select something else.
  if (face.index > 0xFFFF) return nullptr;
  if (t.count >= kMaxFacesPerThread) {
    // Clearing destroys the vector that slots refers to, so the call starts over. It recurses
    // once, since count is then 0.
    t.clear();
    return open_ft_face(face);
  }
  FT_Face opened = nullptr;
  if (FT_New_Memory_Face(t.library, face.data->data(), static_cast<FT_Long>(face.data->size()),
                         static_cast<FT_Long>(face.index), &opened) != 0) {
    return nullptr;
  }
  // Rejects a face that has neither an em size nor scalable outlines.
  if (opened->units_per_EM == 0 && !FT_IS_SCALABLE(opened)) {
    FT_Done_Face(opened);
    return nullptr;
  }
  slots.push_back({face.data, opened});
  ++t.count;
  return opened;
}

double units_to_mille(FT_Face face) {
  // Treating 0 as 1 avoids a division by zero. With 2048 units the factor is 0.48828125.
  const double upem = face->units_per_EM == 0 ? 1.0 : face->units_per_EM;
  return 1000.0 / upem;
}

std::vector<std::string> sfnt_names(FT_Face face, unsigned name_id, std::size_t limit) {
  std::vector<std::string> out;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count && out.size() < limit; ++i) {
    FT_SfntName name{};
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != name_id) continue;
    std::string text;
    const bool utf16 = name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE;
    if (utf16) {
      // UTF-16 names are big-endian, and an odd last byte is ignored.
      for (FT_UInt k = 0; k + 1 < name.string_len; k += 2) {
        char32_t c = static_cast<char32_t>((name.string[k] << 8) | name.string[k + 1]);
        if (c >= 0xD800 && c <= 0xDBFF && k + 3 < name.string_len) {
          const char32_t lo = static_cast<char32_t>((name.string[k + 2] << 8) | name.string[k + 3]);
          if (lo >= 0xDC00 && lo <= 0xDFFF) {
            // The pair D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            k += 2;
          }
        }
        // A surrogate left without its partner becomes the replacement character, as it has no
        // valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        utf8_append(text, c);
      }
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH) {
      // Macintosh Roman: ASCII is exact; other bytes are taken as Latin-1.
      for (FT_UInt k = 0; k < name.string_len; ++k) utf8_append(text, name.string[k]);
    }
    // Records of other platforms are added as empty strings and count towards the limit.
    out.push_back(std::move(text));
  }
  return out;
}

std::optional<std::vector<unsigned char>> sfnt_table(FT_Face face, unsigned long tag) {
  FT_ULong length = 0;
  // With no buffer, FreeType just reports the table's length; the second call copies the bytes.
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) return std::nullopt;
  std::vector<unsigned char> bytes(length);
  if (length > 0 && FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length) != 0) return std::nullopt;
  return bytes;
}

}  // namespace vorn::fonts::detail
