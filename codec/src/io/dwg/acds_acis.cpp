/*
 * Finds ACIS and ASM models in a section's bytes by their header and end signatures and hands them
 * to the entities that own them. read_acds_acis_blobs pairs blobs with handles through the
 * segments' entry tables, for apply_acis_blobs_by_handle; split_sab_blobs only lists them in data
 * order, for apply_acis_blobs_in_order. Both apply routines empty the list of awaiting handles
 * they are given and store through set_entity_acis_data, which drops embedded segment headers from
 * the bytes. Separately, collect_acis_fingerprints derives sorted fingerprints from the stored
 * binary data.
 */
#include "io/dwg/acds_acis.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "io/dwg/dwg_stream_writers/header_section.h"
#include "support/acis_model.h"

namespace kestrand {

namespace {

using Span = std::span<const std::uint8_t>;

constexpr std::string_view kAsmHeader = "ASM BinaryFile";
constexpr std::string_view kAcisHeader = "ACIS BinaryFile";
constexpr std::array<std::uint8_t, 20> kBinaryAsmEnd = {0x0E, 0x03, 'E', 'n', 'd', 0x0E, 0x02, 'o', 'f', 0x0E,
                                                        0x03, 'A',  'S', 'M', 0x0D, 0x04, 'd', 'a', 't', 'a'};
constexpr std::string_view kTextAcisEnd = "End-of-ACIS-data";
// At 21 bytes this is the longest end marker; read_acds_acis_blobs extends its search by that
// length, so a longer marker would need a change there too.
constexpr std::array<std::uint8_t, 21> kBinaryAcisEnd = {0x0E, 0x03, 'E', 'n', 'd', 0x0E, 0x02, 'o', 'f', 0x0E, 0x04,
                                                         'A',  'C',  'I', 'S', 0x0D, 0x04, 'd', 'a', 't', 'a'};
// The first signature locates the entry tables, the second the 80-byte headers that store_sab_blob
// cuts out of a blob.
constexpr std::array<std::uint8_t, 8> kDataSegment = {0xAC, 0xD5, '_', 'd', 'a', 't', 'a', '_'};
constexpr std::array<std::uint8_t, 8> kBlobSegment = {0xAC, 0xD5, 'b', 'l', 'o', 'b', '0', '1'};

Span bytes_of(std::string_view text) { return Span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }

// The first occurrence of the needle in data[from, to), or npos.
std::size_t find(Span data, Span needle, std::size_t from, std::size_t to) {
  // With to clamped and from checked against it first, the subtraction below can't wrap. The
  // result counts from the start of data, not from the search position.
  to = std::min(to, data.size());
  if (from >= to || to - from < needle.size()) return std::string_view::npos;
  const auto first = data.begin() + static_cast<std::ptrdiff_t>(from);
  const auto last = data.begin() + static_cast<std::ptrdiff_t>(to);
  const auto it = std::search(first, last, needle.begin(), needle.end());
  return it == last ? std::string_view::npos : static_cast<std::size_t>(it - data.begin());
}

// The caller must make sure four bytes are there. The top byte is widened before its shift,
// because shifting it as an int could reach the sign bit.
std::uint32_t le32(Span b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

std::uint64_t le64(Span b, std::size_t at) { return le32(b, at) | (std::uint64_t{le32(b, at + 4)} << 32); }

// The next header of either kind at or after a position. Each kind's next
// occurrence is remembered, so a forward walk scans the data once per kind.
class HeaderScanner {
 public:
  explicit HeaderScanner(Span data) : data_(data) {}
  // npos is the largest size_t, so the minimum picks a real position whenever either kind has one.
  std::size_t next(std::size_t from) { return std::min(next_of(acis_, kAcisHeader, from), next_of(asm_, kAsmHeader, from)); }

 private:
  struct Cached {
    std::size_t searched_from = 0;
    std::size_t found = std::string_view::npos;
    bool valid = false;
  };
  std::size_t next_of(Cached& cached, std::string_view header, std::size_t from) {
    // A remembered hit answers each position from where its search began up to the hit itself, and
    // a remembered miss answers all later ones. After a search from 0 that found 500, asking at
    // 200 costs nothing, but asking at 501 searches again.
    if (!cached.valid || from < cached.searched_from || (cached.found != std::string_view::npos && cached.found < from)) {
      cached.found = find(data_, bytes_of(header), from, data_.size());
      cached.searched_from = from;
      cached.valid = true;
    }
    return cached.found;
  }
  Span data_;
  Cached acis_;
  Cached asm_;
};

}  // namespace

// Returns the earliest of the three markers that lies wholly between start and the limit, or
// nothing.
std::optional<AcisEndMarker> find_acis_end_marker(Span data, std::size_t start, std::size_t limit) {
  const std::size_t end = std::min(limit, data.size());
  const Span markers[] = {Span(kBinaryAsmEnd), bytes_of(kTextAcisEnd), Span(kBinaryAcisEnd)};
  std::optional<AcisEndMarker> best;
  for (const Span marker : markers) {
    const std::size_t at = find(data, marker, start, end);
    if (at != std::string_view::npos && (!best || at < best->position)) best = AcisEndMarker{at, marker.size()};
  }
  return best;
}

std::vector<std::pair<std::size_t, std::size_t>> find_sab_blob_ranges(Span data) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  HeaderScanner headers(data);
  std::size_t at = headers.next(0);
  while (at != std::string_view::npos) {
    // npos from the last header is cut down to the data size here. Stopping at the next header
    // keeps a blob without an end from borrowing the marker of the one after it.
    const std::size_t limit = std::min(headers.next(at + 1), data.size());
    const std::optional<AcisEndMarker> marker = find_acis_end_marker(data, at, limit);
    // A header with no end marker stops the walk; the ranges found before it are still returned.
    if (!marker) break;
    const std::size_t end = marker->position + marker->length;
    ranges.emplace_back(at, end);
    // The next header cannot start before this blob's end; searching from the
    // end keeps the whole scan one pass.
    at = limit <= end ? headers.next(end) : (limit < data.size() ? limit : std::string_view::npos);
  }
  return ranges;
}

std::vector<std::vector<std::uint8_t>> split_sab_blobs(Span data) {
  std::vector<std::vector<std::uint8_t>> blobs;
  for (const auto& [start, end] : find_sab_blob_ranges(data)) blobs.emplace_back(data.begin() + start, data.begin() + end);
  return blobs;
}

AcisBlobPairs read_acds_acis_blobs(Span section, const std::unordered_set<std::uint64_t>& awaiting) {
  AcisBlobPairs result;
  // Header positions already handed out through an entry table, so the fallback at the end doesn't
  // assign the same blob twice.
  std::unordered_set<std::size_t> used;
  std::vector<std::uint64_t> unresolved;
  // Windows are searched only where they begin at or after the end of the
  // window searched before, so hostile offsets can neither rescan the data nor
  // copy one blob over and over. Each segment ends where the next begins, so
  // windows of different segments never overlap either.
  std::size_t searched_to = 0;
  // The first segment start at or after a position that has a first entry.
  const auto next_segment = [&](std::size_t from) {
    for (std::size_t at = find(section, kDataSegment, from, section.size()); at != std::string_view::npos;
         at = find(section, kDataSegment, at + 1, section.size())) {
      // An entry starts with the value 20, which is also the stride of the table, and the first
      // one sits 48 bytes into the segment. The 52 covers those bytes plus the four read here.
      if (section.size() - at >= 52 && le32(section, at + 48) == 20) return at;
    }
    return std::size_t{std::string_view::npos};
  };
  // The next segment is looked for from the end of this one's entry table: a
  // segment start inside the table is passed over, as sound segments never
  // begin inside another's entry table, and signatures planted in every entry
  // would each read the rest of the table.
  for (std::size_t start = next_segment(0), next = 0; start != std::string_view::npos; start = next) {
    struct Entry {
      std::uint64_t handle;
      std::uint64_t offset;
    };
    std::vector<Entry> entries;
    // The position advances only after 20 bytes were seen to be there, so it never passes the
    // section's end and the subtraction can't wrap.
    for (std::size_t at = start + 48; section.size() - at >= 20 && le32(section, at) == 20; at += 20) {
      entries.push_back({le32(section, at + 8), le32(section, at + 16)});
    }
    next = next_segment(start + 48 + 20 * entries.size());
    std::size_t segment_end = section.size();
    if (section.size() - start >= 24) {
      const std::uint64_t size = le64(section, start + 16);
      // A size larger than what remains is ignored, and the segment then provisionally runs to the
      // end of the section.
      if (size <= section.size() - start) segment_end = start + static_cast<std::size_t>(size);
    }
    // A size running past the next segment ends this one where the next
    // begins, so the next segment's entries still reach their own blobs.
    if (next != std::string_view::npos) segment_end = std::min(segment_end, next);
    // Segments with a single entry are skipped altogether, so their handle doesn't reach the
    // fallback either. The loop steps through next, which therefore has to be set before this
    // point.
    if (entries.size() < 2) continue;
    std::size_t base = start + 48 + 20 * entries.size();
    const std::uint64_t declared = std::uint64_t{le32(section, start + 36)} * 16;
    // The declared start counts in units of 16 bytes and is used only when it lies past the table
    // and inside the segment. With three entries the table ends at 108: a declared 7 gives 112 and
    // is taken if the segment reaches beyond it, while 6 gives 96 and the base stays at 108. The
    // first test also bounds the sums that follow.
    if (declared <= section.size() && start + declared >= base && start + declared < segment_end) {
      base = start + static_cast<std::size_t>(declared);
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const std::uint64_t from = base + entries[k].offset;
      // An entry's window ends where the next entry's begins, and the last one runs to the
      // segment's end. Offsets 0 and 300 give base to base + 300 and base + 300 to segment_end.
      const std::uint64_t to = k + 1 < entries.size() ? base + entries[k + 1].offset : segment_end;
      // The clamp is done in 64 bits, before narrowing to size_t. Offsets that run backward leave
      // an empty window, which the test below drops.
      const std::size_t window_start = static_cast<std::size_t>(std::min<std::uint64_t>(from, segment_end));
      const std::size_t window_end = static_cast<std::size_t>(std::min<std::uint64_t>(to, segment_end));
      bool has_header = false;
      if (window_start < window_end && window_start >= searched_to) {
        searched_to = window_end;
        std::size_t header = find(section, bytes_of(kAsmHeader), window_start, window_end);
        if (header == std::string_view::npos) header = find(section, bytes_of(kAcisHeader), window_start, window_end);
        if (header != std::string_view::npos) {
          // Set before the end marker is looked for: a header without an end yields no pair, but
          // its handle isn't passed to the fallback.
          has_header = true;
          // An end marker may begin in this window and finish in the next one, so the search runs
          // on by the longest marker's length, though never past the segment.
          const std::size_t limit = std::min(segment_end, window_end + 21);
          if (const std::optional<AcisEndMarker> marker = find_acis_end_marker(section, header, limit)) {
            const std::size_t end = marker->position + marker->length;
            result.emplace_back(entries[k].handle, std::vector<std::uint8_t>(section.begin() + header, section.begin() + end));
            used.insert(header);
          }
        }
      }
      if (!has_header && awaiting.count(entries[k].handle) != 0) unresolved.push_back(entries[k].handle);
    }
  }
  if (!unresolved.empty()) {
    std::vector<std::pair<std::size_t, std::size_t>> left;
    for (const auto& range : find_sab_blob_ranges(section)) {
      if (used.count(range.first) == 0) left.push_back(range);
    }
    // Pairing by order is accepted only when the counts agree. With two handles and three spare
    // blobs nothing is assigned, since there is no telling which blob is the extra one.
    if (left.size() == unresolved.size()) {
      for (std::size_t i = 0; i < left.size(); ++i) {
        result.emplace_back(unresolved[i],
                            std::vector<std::uint8_t>(section.begin() + left[i].first, section.begin() + left[i].second));
      }
    }
  }
  return result;
}

void store_sab_blob(AcisData& holder, Span blob) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(blob.size());
  std::size_t at = 0;
  while (at < blob.size()) {
    const std::size_t header = find(blob, kBlobSegment, at, blob.size());
    // The signature alone isn't enough, since model data may contain the same bytes; the length
    // and three fixed fields must match as well.
    const bool valid = header != std::string_view::npos && blob.size() - header >= 80 && le32(blob, header + 12) == 1 &&
                       le64(blob, header + 16) == 48 && le64(blob, header + 40) == 0x5555555555555555ull;
    if (header == std::string_view::npos) {
      bytes.insert(bytes.end(), blob.begin() + at, blob.end());
      break;
    }
    // A real header at 1000 is dropped: bytes 0 to 999 are copied and reading resumes at 1080. A
    // chance match is data, so byte 1000 is copied too and the search resumes at 1001, which also
    // guarantees progress.
    bytes.insert(bytes.end(), blob.begin() + at, blob.begin() + header + (valid ? 0 : 1));
    at = header + (valid ? 80 : 1);
  }
  holder.sab_data = std::move(bytes);
  holder.sat_text.clear();
  holder.is_binary = true;
}

// Returns false, with the entity unchanged, for a kind that isn't handled here. A surface gets
// only the data, without the point step below.
bool set_entity_acis_data(CadEntity& entity, Span blob) {
  if (Surface* surface = entity.get_if<Surface>()) {
    store_sab_blob(surface->acis, blob);
    return true;
  }
  ModelerGeometry* geometry = nullptr;
  if (Solid3D* solid = entity.get_if<Solid3D>()) geometry = solid;
  if (Region* region = entity.get_if<Region>()) geometry = region;
  if (Body* body = entity.get_if<Body>()) geometry = body;
  if (geometry == nullptr) return false;
  store_sab_blob(geometry->acis, blob);
  // An all-zero point is taken as not yet known, and any other value is kept. The loaders read the
  // data just stored, so this must follow store_sab_blob; if neither gives a value, the point
  // stays at zero and the call still succeeds.
  if (geometry->point.x == 0.0 && geometry->point.y == 0.0 && geometry->point.z == 0.0) {
    std::optional<Vector3> value = load_acis_model_checked(geometry->acis);
    if (!value) value = load_acis_model(geometry->acis);
    if (value) geometry->point = *value;
  }
  return true;
}

// The awaiting list is emptied even when no pair finds its entity. If a handle occurs twice, the
// later blob replaces the earlier one and both are counted.
std::size_t apply_acis_blobs_by_handle(CadDocument& document, std::vector<std::uint64_t>& awaiting,
                                       const AcisBlobPairs& pairs) {
  awaiting.clear();
  std::size_t count = 0;
  for (const auto& [handle, blob] : pairs) {
    CadEntity* entity = document.entity_mut(handle);
    if (entity != nullptr && set_entity_acis_data(*entity, blob)) ++count;
  }
  return count;
}

std::size_t apply_acis_blobs_in_order(CadDocument& document, std::vector<std::uint64_t>& awaiting,
                                      const std::vector<std::vector<std::uint8_t>>& blobs) {
  std::size_t count = 0;
  if (!awaiting.empty()) {
    const std::vector<std::uint64_t> handles = std::move(awaiting);
    awaiting.clear();
    // Handle i takes blob i, and a handle that fails still uses up its blob, so the later pairs
    // stay aligned. Surplus handles or blobs are ignored.
    for (std::size_t i = 0; i < std::min(handles.size(), blobs.size()); ++i) {
      CadEntity* entity = document.entity_mut(handles[i]);
      if (entity != nullptr && set_entity_acis_data(*entity, blobs[i])) ++count;
    }
    return count;
  }
  // With no awaiting handles, the blobs go to the entities able to hold them in document order.
  // Here a blob is used up only on success, so an entity that can't be fetched doesn't cost one.
  std::size_t next = 0;
  for (const SharedEntity& shared : document.entities) {
    if (next >= blobs.size()) break;
    if (!shared || !(shared->is<Solid3D>() || shared->is<Region>() || shared->is<Body>() || shared->is<Surface>())) {
      continue;
    }
    CadEntity* entity = document.entity_mut(shared->common().handle);
    if (entity != nullptr && set_entity_acis_data(*entity, blobs[next])) {
      ++next;
      ++count;
    }
  }
  return count;
}

std::vector<AcisFingerprint> collect_acis_fingerprints(std::span<const SharedEntity> entities) {
  std::vector<AcisFingerprint> prints;
  for (const SharedEntity& entity : entities) {
    if (!entity) continue;
    const AcisData* acis = nullptr;
    if (const Surface* surface = entity->get_if<Surface>()) acis = &surface->acis;
    if (const Solid3D* solid = entity->get_if<Solid3D>()) acis = &solid->acis;
    if (const Region* region = entity->get_if<Region>()) acis = &region->acis;
    if (const Body* body = entity->get_if<Body>()) acis = &body->acis;
    // Entities without binary data, such as those that hold only text, get no fingerprint.
    if (acis == nullptr || acis->sab_data.empty()) continue;
    prints.push_back(data_storage_fingerprint(entity->common().handle, acis->sab_data));
  }
  // Sorting by handle makes the order independent of how the entities are arranged, as long as
  // handles are distinct.
  std::sort(prints.begin(), prints.end(),
            [](const AcisFingerprint& a, const AcisFingerprint& b) { return a.handle < b.handle; });
  return prints;
}

}  // namespace kestrand
