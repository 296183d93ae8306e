// Writing OLE2 compound files anew from their tree: 512-byte sectors, 64-byte
// mini sectors, cutoff 4096, balanced red-black sibling trees.
#include <algorithm>
#include <cstring>

#include "core/code_page.h"
#include "support/compound_file.h"
#include "tables/name_key.h"

namespace kestrand {

namespace {

using compound_markers::kEndOfChain;
using compound_markers::kFree;
// Serialises a storage tree into a compound file image and puts the surrounding bytes back around
// it. The tree is first flattened into a vector of entries whose positions become the directory
// entry numbers, with the root at 0. Stream contents are then placed, small ones in a shared mini
// stream and the rest in sectors of their own, which fills in the start numbers the directory
// needs. The allocation tables come last, because they must describe all the sectors before them
// and their own.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// The header fills the first 512 bytes, so sector n starts at byte (n + 1) * 512.
constexpr std::size_t kSector = 512;

// One directory entry in the making. Left, right and child are positions in the entries vector, so
// the vector must not be reordered once flatten_storage has linked it. Type is 5 for the root, 1
// for a storage and 2 for a stream; colour is 0 for red and 1 for black.
struct Entry {
  std::string name;
  std::vector<std::uint8_t> data;
  std::array<std::uint8_t, 16> clsid{};
  std::array<std::uint8_t, 16> times{};
  std::uint32_t state_bits = 0;
  std::uint64_t size = 0;
  std::uint32_t left = kNone;
  std::uint32_t right = kNone;
  std::uint32_t child = kNone;
  std::uint32_t start = kEndOfChain;
  std::uint8_t type = 2;
  std::uint8_t colour = 1;
};

// Yields code units, not characters, so a character outside the basic plane counts as two, which
// is how the directory measures names.
std::u16string utf16_of(std::string_view text) {
  std::u16string units;
  const std::vector<std::uint8_t> bytes = encode_code_page_text(text, CodePage::of(TextEncoding::Utf16Le));
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return units;
}

// Content that is none of the three parsed forms must be ChunkedBytes, otherwise std::get throws;
// a new alternative of StreamContent needs its own branch here.
std::vector<std::uint8_t> stream_bytes(const StreamContent& content) {
  if (const auto* set = std::get_if<PropertySetStream>(&content)) return write_property_set(*set);
  if (const auto* dir = std::get_if<VbaDirStream>(&content)) return write_vba_dir_stream(*dir);
  if (const auto* module = std::get_if<VbaModuleStream>(&content)) return write_vba_module_stream(*module);
  return collect_entry_refs(std::get<ChunkedBytes>(content));
}

// Takes the middle element as root and recurses into both halves, returning the root and the
// deepest level reached. Five sorted entries 0 to 4 give root 2 with children 1 and 4, which have
// 0 and 3 as left children, so the deepest level is 2.
std::pair<std::uint32_t, std::size_t> build_sibling_tree(std::vector<Entry>& entries,
                                                         std::span<const std::uint32_t> sorted, std::size_t depth) {
  if (sorted.empty()) return {kNone, 0};
  const std::size_t middle = sorted.size() / 2;
  const std::uint32_t root = sorted[middle];
  const auto [left, left_depth] = build_sibling_tree(entries, sorted.first(middle), depth + 1);
  const auto [right, right_depth] = build_sibling_tree(entries, sorted.subspan(middle + 1), depth + 1);
  entries[root].left = left;
  entries[root].right = right;
  return {root, std::max({depth, left == kNone ? depth : left_depth, right == kNone ? depth : right_depth})};
}

// Only the deepest level is red. The middle split leaves gaps only around the last two levels, so
// each path crosses the same number of black nodes and no red node has a red child. A lone node is
// both root and deepest, and the depth test keeps it black.
void colour_sibling_tree(std::vector<Entry>& entries, std::uint32_t node, std::size_t depth, std::size_t deepest) {
  if (node == kNone) return;
  entries[node].colour = (depth == deepest && depth != 0) ? 0 : 1;
  colour_sibling_tree(entries, entries[node].left, depth + 1, deepest);
  colour_sibling_tree(entries, entries[node].right, depth + 1, deepest);
}

std::uint32_t flatten_storage(std::vector<Entry>& entries, const CompoundStorage& storage, bool is_root) {
  const auto index = static_cast<std::uint32_t>(entries.size());
  Entry self;
  self.name = storage.name;
  self.clsid = storage.clsid;
  self.times = storage.times;
  self.state_bits = storage.state_bits;
  self.type = is_root ? 5 : 1;
  // The storage goes in before its children, which gives the root index 0; write_compound_file
  // relies on that.
  entries.push_back(std::move(self));
  std::vector<std::uint32_t> children;
  for (const CompoundNode& node : storage.children) {
    if (const auto* sub = std::get_if<CompoundStorage>(&node.value)) {
      children.push_back(flatten_storage(entries, *sub, false));
      continue;
    }
    const CompoundStream& stream = std::get<CompoundStream>(node.value);
    Entry entry;
    entry.name = stream.name;
    entry.data = stream_bytes(stream.content);
    entry.size = entry.data.size();
    entry.clsid = stream.clsid;
    entry.times = stream.times;
    entry.state_bits = stream.state_bits;
    entry.type = 2;
    children.push_back(static_cast<std::uint32_t>(entries.size()));
    entries.push_back(std::move(entry));
  }
  // Look-ups descend the sibling tree by name, so the tree must be built from entries in directory
  // order. The stable sort keeps names that compare equal in their given order.
  std::stable_sort(children.begin(), children.end(), [&entries](std::uint32_t a, std::uint32_t b) {
    return compare_entry_names(entries[a].name, entries[b].name);
  });
  const auto [root, deepest] = build_sibling_tree(entries, children, 0);
  colour_sibling_tree(entries, root, 0, deepest);
  // The entry is reached by index again because the pushes for the children may have moved the
  // vector's storage.
  entries[index].child = root;
  return index;
}

// Entry i of fat describes sector i of bytes, so both must grow together while content is being
// appended.
struct Sectors {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint32_t> fat;

  // Appends the run padded with zeros to whole sectors and chains them in order. With an empty
  // table, 1000 bytes take two sectors with 24 bytes of padding, and the entries are 1 and
  // kEndOfChain. An empty run takes no sector.
  std::uint32_t append_sector_run(std::span<const std::uint8_t> run) {
    if (run.empty()) return kEndOfChain;
    const auto first = static_cast<std::uint32_t>(fat.size());
    const std::size_t count = (run.size() + kSector - 1) / kSector;
    bytes.insert(bytes.end(), run.begin(), run.end());
    bytes.resize(bytes.size() + (count * kSector - run.size()), 0);
    for (std::size_t i = 0; i < count; ++i) {
      fat.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i + 1) : kEndOfChain);
    }
    return first;
  }
};

void put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// A shorter name sorts first whatever its letters, so "Z" comes before "AA"; name_key decides only
// between names of equal length.
bool compare_entry_names(std::string_view a, std::string_view b) {
  const std::size_t ua = utf16_of(a).size();
  const std::size_t ub = utf16_of(b).size();
  if (ua != ub) return ua < ub;
  return name_key(a) < name_key(b);
}

std::vector<std::uint8_t> write_compound_file(const CompoundFile& file) {
  std::vector<Entry> entries;
  flatten_storage(entries, file.root, true);
  Sectors sectors;
  std::vector<std::uint8_t> mini_stream;
  std::vector<std::uint32_t> mini_fat;
  for (Entry& entry : entries) {
    // Empty streams keep kEndOfChain as their start and occupy nothing.
    if (entry.type != 2 || entry.data.empty()) continue;
    // This limit must equal the cutoff written at 0x38, since a reader chooses between mini and
    // regular sectors from the stream size alone.
    if (entry.data.size() < 4096) {
      entry.start = static_cast<std::uint32_t>(mini_fat.size());
      // A stream of 100 bytes takes 2 pieces and 28 bytes of padding, so mini sector n stays at
      // byte 64 * n of the mini stream.
      const std::size_t pieces = (entry.data.size() + 63) / 64;
      mini_stream.insert(mini_stream.end(), entry.data.begin(), entry.data.end());
      mini_stream.resize(mini_stream.size() + (pieces * 64 - entry.data.size()), 0);
      for (std::size_t i = 0; i < pieces; ++i) {
        mini_fat.push_back(i + 1 < pieces ? entry.start + static_cast<std::uint32_t>(i + 1) : kEndOfChain);
      }
    } else {
      entry.start = sectors.append_sector_run(entry.data);
    }
  }
  // The root entry owns the mini stream, which is complete only after the loop above.
  entries[0].start = sectors.append_sector_run(mini_stream);
  entries[0].size = mini_stream.size();

  // The last sector is filled with 0xFF here because the zero padding of append_sector_run would
  // read as links to mini sector 0.
  std::vector<std::uint8_t> mini_fat_bytes(mini_fat.size() * 4);
  for (std::size_t i = 0; i < mini_fat.size(); ++i) put32(mini_fat_bytes.data() + 4 * i, mini_fat[i]);
  while (mini_fat_bytes.size() % kSector != 0) mini_fat_bytes.insert(mini_fat_bytes.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  const std::uint32_t mini_fat_start = sectors.append_sector_run(mini_fat_bytes);
  const auto mini_fat_sectors = static_cast<std::uint32_t>(mini_fat_bytes.size() / kSector);

  // Four 128-byte entries fill a sector, so 5 entries take 8 slots; the spare ones stay zero,
  // which is type 0.
  const std::size_t slots = std::max<std::size_t>((entries.size() + 3) / 4 * 4, 4);
  std::vector<std::uint8_t> directory(slots * 128, 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    std::uint8_t* at = directory.data() + 128 * i;
    std::u16string units = utf16_of(e.name);
    // The name field has 64 bytes, enough for 31 units and the terminating zero. The length counts
    // that zero: "VBA" is stored as 8.
    if (units.size() > 31) units.resize(31);
    for (std::size_t u = 0; u < units.size(); ++u) {
      at[2 * u] = static_cast<std::uint8_t>(units[u]);
      at[2 * u + 1] = static_cast<std::uint8_t>(units[u] >> 8);
    }
    const auto length = static_cast<std::uint16_t>((units.size() + 1) * 2);
    at[0x40] = static_cast<std::uint8_t>(length);
    at[0x41] = static_cast<std::uint8_t>(length >> 8);
    at[0x42] = e.type;
    at[0x43] = e.colour;
    put32(at + 0x44, e.left);
    put32(at + 0x48, e.right);
    put32(at + 0x4C, e.child);
    std::memcpy(at + 0x50, e.clsid.data(), 16);
    put32(at + 0x60, e.state_bits);
    std::memcpy(at + 0x64, e.times.data(), 16);
    put32(at + 0x74, e.start);
    put32(at + 0x78, static_cast<std::uint32_t>(e.size));
    put32(at + 0x7C, static_cast<std::uint32_t>(e.size >> 32));
  }
  const std::uint32_t directory_start = sectors.append_sector_run(directory);

  const std::size_t s = sectors.fat.size();
  auto ceil_div = [](std::size_t a, std::size_t b) { return (a + b - 1) / b; };
  std::size_t f = std::max<std::size_t>(1, ceil_div(s, 128));
  std::size_t d = f > 109 ? ceil_div(f - 109, 127) : 0;
  // The FAT also has to cover its own sectors and those of the DIFAT, so the counts are raised
  // until they agree. With s = 128 the first guess is 1 FAT sector, but 129 sectors need 2, and
  // 130 still fit in 2. The DIFAT is needed only past the 109 FAT sectors listed in the header.
  while (true) {
    const std::size_t nf = std::max<std::size_t>(1, ceil_div(s + f + d, 128));
    const std::size_t nd = nf > 109 ? ceil_div(nf - 109, 127) : 0;
    if (nf == f && nd == d) break;
    f = nf;
    d = nd;
  }
  const auto difat_first = static_cast<std::uint32_t>(s);
  // DIFAT and FAT sectors carry marker values instead of links, because they are found through the
  // header and the DIFAT.
  for (std::size_t i = 0; i < d; ++i) sectors.fat.push_back(0xFFFFFFFC);
  const auto fat_first = static_cast<std::uint32_t>(sectors.fat.size());
  for (std::size_t i = 0; i < f; ++i) sectors.fat.push_back(0xFFFFFFFD);
  sectors.fat.resize(f * 128, kFree);

  std::vector<std::uint8_t> difat(d * kSector, 0);
  for (std::size_t k = 0; k < d; ++k) {
    std::uint8_t* at = difat.data() + k * kSector;
    for (std::size_t slot = 0; slot < 127; ++slot) {
      // The first DIFAT sector continues at FAT sector 109 and the second at 236; the last 4 of
      // the 512 bytes link to the next one.
      const std::size_t index = 109 + 127 * k + slot;
      put32(at + 4 * slot, index < f ? fat_first + static_cast<std::uint32_t>(index) : kFree);
    }
    put32(at + 0x1FC, k + 1 < d ? difat_first + static_cast<std::uint32_t>(k + 1) : kEndOfChain);
  }
  std::vector<std::uint8_t> fat_bytes(f * kSector);
  for (std::size_t i = 0; i < sectors.fat.size(); ++i) put32(fat_bytes.data() + 4 * i, sectors.fat[i]);

  std::vector<std::uint8_t> out(kSector, 0);
  static constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(out.data(), kSignature, 8);
  out[0x18] = static_cast<std::uint8_t>(file.minor_version);
  out[0x19] = static_cast<std::uint8_t>(file.minor_version >> 8);
  // The version is fixed at 3, whatever file.major_version holds, to match the 512-byte sectors
  // given by shift 9 below.
  out[0x1A] = 3;
  out[0x1C] = 0xFE;
  out[0x1D] = 0xFF;
  out[0x1E] = 9;
  out[0x20] = 6;
  put32(out.data() + 0x2C, static_cast<std::uint32_t>(f));
  put32(out.data() + 0x30, directory_start);
  put32(out.data() + 0x34, file.transaction_signature);
  put32(out.data() + 0x38, 4096);
  put32(out.data() + 0x3C, mini_fat_start);
  put32(out.data() + 0x40, mini_fat_sectors);
  put32(out.data() + 0x44, d > 0 ? difat_first : kEndOfChain);
  put32(out.data() + 0x48, static_cast<std::uint32_t>(d));
  for (std::size_t i = 0; i < 109; ++i) {
    put32(out.data() + 0x4C + 4 * i, i < f ? fat_first + static_cast<std::uint32_t>(i) : kFree);
  }
  out.reserve(kSector + sectors.bytes.size() + difat.size() + fat_bytes.size());
  // The order must match the numbers handed out above: content, then DIFAT, then FAT.
  out.insert(out.end(), sectors.bytes.begin(), sectors.bytes.end());
  out.insert(out.end(), difat.begin(), difat.end());
  out.insert(out.end(), fat_bytes.begin(), fat_bytes.end());
  return out;
}

// Without a compound file the output is just prefix and suffix; read_compound_file puts the whole
// input into the prefix in that case.
std::vector<std::uint8_t> build_compound_file(const CompoundPayload& payload) {
  std::vector<std::uint8_t> out = collect_entry_refs(payload.prefix);
  if (payload.compound) {
    const std::vector<std::uint8_t> file = write_compound_file(*payload.compound);
    out.insert(out.end(), file.begin(), file.end());
  }
  const std::vector<std::uint8_t> suffix = collect_entry_refs(payload.suffix);
  out.insert(out.end(), suffix.begin(), suffix.end());
  return out;
}

}  // namespace kestrand
