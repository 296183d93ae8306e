// The MESH body. The face list is read under two guards: its size against the
// remaining data, and the caller's face budget. Faces that are malformed or
// over budget are read past, so the edges that follow are read in place.
#include <limits>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;
using entity_fields::read_list;

namespace {

// Reads a mesh as vertices, a flat face list, edges and creases. The face list mixes counts and
// indices, so the reader tracks how many entries it has used and skips what it will not keep,
// leaving the stream at the edge count. Vertices must come first, because their number limits both
// face size and index range.
void skip_entries(MergedReader& reader, std::int64_t count) {
  for (std::int64_t i = 0; i < count && !reader.any_failed(); ++i) reader.read_bit_long();
}

// list_size counts entries, not faces: a face of n corners uses n + 1. With size 9, a quad uses 5
// and leaves 4, which a triangle fills exactly.
void read_faces(MeshBody& out, MergedReader& reader, std::int32_t list_size, std::uint64_t max_faces,
                std::uint64_t max_face_indices) {
  const auto vertex_count = static_cast<std::int64_t>(out.vertices.size());
  const std::int64_t size = list_size;
  std::int64_t used = 0;
  std::uint64_t kept_indices = 0;
  while (used < size && !reader.any_failed()) {
    const std::int64_t n = reader.read_bit_long();
    const std::int64_t left = size - used - 1;
    // A count that overruns the list makes later face borders unknowable, so the rest is skipped.
    // With size 5 and n = 7, the 4 entries left are read past.
    if (n < 0 || n > left) {
      skip_entries(reader, left);
      return;
    }
    if (n < 3 || n > vertex_count) {
      // Dropped without touching the budget flag; n = 0 still advances used by one, so the loop
      // ends.
      skip_entries(reader, n);
    } else if (out.faces.size() < max_faces &&
               kept_indices <= max_face_indices && static_cast<std::uint64_t>(n) <= max_face_indices - kept_indices) {
      std::vector<std::uint32_t> face;
      face.reserve(static_cast<std::size_t>(n));
      bool valid = true;
      for (std::int64_t i = 0; i < n; ++i) {
        const std::int32_t index = reader.read_bit_long();
        // Reading goes on after a bad index so that all n entries are consumed.
        if (index < 0 || index >= vertex_count) valid = false;
        if (valid) face.push_back(static_cast<std::uint32_t>(index));
      }
      if (valid) {
        out.faces.push_back(std::move(face));
        kept_indices += static_cast<std::uint64_t>(n);
      }
    } else {
      skip_entries(reader, n);
      out.face_budget_exceeded = true;
    }
    used += n + 1;
  }
}

}  // namespace

void DwgObjectReader::read_mesh(MeshBody& out, MergedReader& reader, std::uint64_t max_faces,
                                std::uint64_t max_face_indices) {
  out = MeshBody{};
  out.version = reader.read_bit_short();
  out.blend_crease = flag(reader);
  out.subdivision_level = static_cast<std::uint32_t>(reader.read_bit_long());
  read_list(reader, out.vertices, reader.read_checked_count(), 6, [&] { return bd3(reader); });

  const std::int32_t list_size = reader.read_bit_long();
  // Every entry takes at least two bits; six more belong to the fields after.
  const auto room = (static_cast<std::int64_t>(reader.main_bits_remaining()) - 6) / 2;
  // With 106 bits left, room is 50, so a size of 51 is refused.
  if (list_size < 0 || room < list_size) {
    reader.main().record_error("MESH face count exceeds remaining main data");
  } else {
    read_faces(out, reader, list_size, max_faces, max_face_indices);
  }

  read_list(reader, out.edges, reader.read_checked_count(), 4, [&] {
    const auto start = static_cast<std::uint32_t>(reader.read_bit_long());
    return std::array<std::uint32_t, 2>{start, static_cast<std::uint32_t>(reader.read_bit_long())};
  });
  read_list(reader, out.creases, reader.read_checked_count(), 2, [&] { return reader.read_bit_double(); });
  out.overridden_count = static_cast<std::uint32_t>(reader.read_bit_long());
}

}  // namespace kestrand
