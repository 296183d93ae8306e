// Reading OLE2 compound files: header, DIFAT, FAT, directory, mini stream and
// the storage tree, with every chain and tree walk guarded against loops.
#include "support/compound_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/utf16le_text.h"
#include "tables/name_key.h"

namespace kestrand {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
using compound_markers::kEndOfChain;
using compound_markers::kFree;
constexpr std::uint32_t kFirstSpecial = 0xFFFFFFFC;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
// Levels of storages kept below the root.
constexpr std::size_t kMaxStorageDepth = 64;

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

struct DirEntry {
  std::string name;
  std::uint8_t type = 0;
  std::uint32_t left = kNoEntry;
  std::uint32_t right = kNoEntry;
  std::uint32_t child = kNoEntry;
  std::array<std::uint8_t, 16> clsid{};
  std::uint32_t state_bits = 0;
  std::array<std::uint8_t, 16> times{};
  std::uint32_t start = kEndOfChain;
  std::uint64_t size = 0;
};

class CompoundReader {
 public:
  explicit CompoundReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::optional<CompoundFile> read(std::uint64_t& occupied) {
    if (data_.size() < 512) return std::nullopt;
    const std::uint16_t sector_shift = le16(data_, 0x1E);
    const std::uint16_t mini_shift = le16(data_, 0x20);
    if (sector_shift < 9 || sector_shift > 12 || mini_shift < 6 || mini_shift >= sector_shift) return std::nullopt;
    sector_size_ = std::size_t{1} << sector_shift;
    mini_size_ = std::size_t{1} << mini_shift;
    if (sector_size_ > data_.size()) return std::nullopt;
    major_ = le16(data_, 0x1A);
    cutoff_ = le32(data_, 0x38);
    if (!load_fat()) return std::nullopt;

    parse_directory(read_sector_chain(le32(data_, 0x30)));
    const std::vector<std::uint8_t> mini_fat_bytes = read_sector_chain(le32(data_, 0x3C));
    const std::uint64_t mini_limit = std::uint64_t{le32(data_, 0x40)} * (sector_size_ / 4);
    for (std::size_t at = 0; at + 4 <= mini_fat_bytes.size() && mini_fat_.size() < mini_limit; at += 4) {
      mini_fat_.push_back(le32(mini_fat_bytes, at));
    }
    const auto root = std::find_if(entries_.begin(), entries_.end(), [](const DirEntry& e) { return e.type == 5; });
    if (root == entries_.end()) return std::nullopt;
    mini_stream_ = read_sector_chain(root->start);
    if (mini_stream_.size() > root->size) mini_stream_.resize(static_cast<std::size_t>(root->size));
    // In a sound file every sector and mini sector belongs to one stream and
    // every entry to one sibling tree, so all streams together hold at most
    // the data plus the mini stream (twice that with the VBA "dir" streams read
    // a second time), and the sibling walks together visit each entry once.
    // Damaged files whose streams share sectors, or whose trees share
    // entries, would otherwise make the result grow with the square of the
    // input; past these budgets streams come back shorter and walks stop.
    stream_budget_ = 2 * (std::uint64_t{data_.size()} + mini_stream_.size());
    walk_budget_ = 2 * std::uint64_t{entries_.size()};

    CompoundFile file;
    std::unordered_set<std::uint32_t> visited;
    std::optional<CompoundStorage> storage =
        build_storage_node(static_cast<std::uint32_t>(root - entries_.begin()), true, visited, 0);
    if (!storage) return std::nullopt;
    file.root = std::move(*storage);
    file.transaction_signature = le32(data_, 0x34);
    file.minor_version = le16(data_, 0x18);
    file.major_version = major_;

    std::uint64_t last_used = 0;
    bool any_used = false;
    for (std::size_t i = 0; i < fat_.size(); ++i) {
      if (fat_[i] != kFree) {
        last_used = i;
        any_used = true;
      }
    }
    const std::uint64_t sectors = any_used ? last_used + 2 : 1;
    if (sectors > std::numeric_limits<std::uint64_t>::max() / sector_size_) return std::nullopt;
    // A used entry in a FAT sector past the stored ones lies beyond every
    // sector of the data: the file then occupies all of it.
    occupied = used_past_stored_fat_ ? data_.size() : std::min<std::uint64_t>(data_.size(), sectors * sector_size_);
    return file;
  }

 private:
  // The bytes of regular sector n, or an empty span when it does not lie wholly inside the data.
  std::span<const std::uint8_t> sector(std::uint64_t n) const {
    const std::uint64_t at = (n + 1) * sector_size_;
    if (n >= data_.size() || at > data_.size() || data_.size() - at < sector_size_) return {};
    return data_.subspan(static_cast<std::size_t>(at), sector_size_);
  }

  bool load_fat() {
    std::vector<std::uint32_t> fat_sectors;
    for (int i = 0; i < 109; ++i) {
      const std::uint32_t n = le32(data_, 0x4C + 4 * static_cast<std::size_t>(i));
      if (n < kFirstSpecial) fat_sectors.push_back(n);
    }
    std::uint32_t difat = le32(data_, 0x44);
    const std::uint64_t difat_limit = std::min<std::uint64_t>(le32(data_, 0x48), data_.size() / sector_size_);
    for (std::uint64_t walked = 0; walked < difat_limit && difat < kFirstSpecial; ++walked) {
      const auto bytes = sector(difat);
      if (bytes.empty()) return false;
      const std::size_t per = sector_size_ / 4 - 1;
      for (std::size_t i = 0; i < per; ++i) {
        const std::uint32_t n = le32(bytes, 4 * i);
        if (n != kFree) fat_sectors.push_back(n);
      }
      difat = le32(bytes, 4 * per);
    }
    const std::size_t count = std::min<std::size_t>(fat_sectors.size(), le32(data_, 0x2C));
    // The data has room for this many sectors after the header; a FAT sector
    // past that many describes only sectors that do not exist, so its entries
    // are not stored (a DIFAT naming one sector over and over would otherwise
    // make the FAT hundreds of times larger than the input). Each is still
    // checked to lie inside the data, and looked at once for a used entry,
    // which makes the file occupy all of its data.
    const std::size_t stored = data_.size() / sector_size_ - 1;
    std::unordered_set<std::uint32_t> looked_at;
    for (std::size_t i = 0; i < count; ++i) {
      const auto bytes = sector(fat_sectors[i]);
      if (bytes.empty()) return false;
      if (i < stored) {
        for (std::size_t at = 0; at < sector_size_; at += 4) fat_.push_back(le32(bytes, at));
      } else if (!used_past_stored_fat_ && looked_at.insert(fat_sectors[i]).second) {
        for (std::size_t at = 0; at < sector_size_ && !used_past_stored_fat_; at += 4) {
          used_past_stored_fat_ = le32(bytes, at) != kFree;
        }
      }
    }
    return !fat_.empty();
  }

  // A chain of regular sectors through the FAT, stopping at loops, at sectors
  // outside the data, after FAT length + 1 sectors and once `max_bytes` are read.
  std::vector<std::uint8_t> read_sector_chain(std::uint32_t start,
                                              std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max()) const {
    const std::vector<std::uint32_t>& table = fat_;
    std::vector<std::uint8_t> out;
    std::unordered_set<std::uint32_t> visited;
    const std::size_t limit = table.size() + 1;
    for (std::uint32_t n = start; n < kFirstSpecial && visited.size() < limit && out.size() < max_bytes;) {
      if (!visited.insert(n).second) break;
      const auto bytes = sector(n);
      if (bytes.empty()) break;
      out.insert(out.end(), bytes.begin(), bytes.end());
      n = n < table.size() ? table[n] : kEndOfChain;
    }
    return out;
  }

  std::vector<std::uint8_t> read_mini_chain(std::uint32_t start, std::uint64_t size) const {
    std::vector<std::uint8_t> out;
    std::unordered_set<std::uint32_t> visited;
    const std::size_t limit = mini_fat_.size() + 1;
    for (std::uint32_t n = start; n < kFirstSpecial && visited.size() < limit && out.size() < size;) {
      if (!visited.insert(n).second) break;
      const std::uint64_t at = std::uint64_t{n} * mini_size_;
      if (at > mini_stream_.size() || mini_stream_.size() - at < mini_size_) break;
      out.insert(out.end(), mini_stream_.begin() + static_cast<std::ptrdiff_t>(at),
                 mini_stream_.begin() + static_cast<std::ptrdiff_t>(at + mini_size_));
      n = n < mini_fat_.size() ? mini_fat_[n] : kEndOfChain;
    }
    return out;
  }

  std::vector<std::uint8_t> read_stream_data(std::uint64_t size, std::uint32_t start) {
    if (size == 0) return {};
    const std::uint64_t wanted = std::min(size, stream_budget_);
    std::vector<std::uint8_t> out;
    if (wanted > 0) out = size < cutoff_ ? read_mini_chain(start, wanted) : read_sector_chain(start, wanted);
    if (out.size() > wanted) out.resize(static_cast<std::size_t>(wanted));
    stream_budget_ -= out.size();
    return out;
  }

  void parse_directory(const std::vector<std::uint8_t>& bytes) {
    const std::span<const std::uint8_t> b(bytes);
    for (std::size_t at = 0; at + 128 <= bytes.size(); at += 128) {
      DirEntry e;
      const std::uint16_t length = le16(b, at + 0x40);
      if (length >= 2 && length <= 64) {
        e.name = decode_utf16le_units(b.subspan(at, (length / 2 - 1) * 2), true);
      }
      e.type = b[at + 0x42];
      e.left = le32(b, at + 0x44);
      e.right = le32(b, at + 0x48);
      e.child = le32(b, at + 0x4C);
      std::memcpy(e.clsid.data(), b.data() + at + 0x50, 16);
      e.state_bits = le32(b, at + 0x60);
      std::memcpy(e.times.data(), b.data() + at + 0x64, 16);
      e.start = le32(b, at + 0x74);
      e.size = major_ < 4 ? le32(b, at + 0x78) : (le32(b, at + 0x78) | (std::uint64_t{le32(b, at + 0x7C)} << 32));
      entries_.push_back(std::move(e));
    }
  }

  std::vector<std::uint32_t> list_sibling_tree(std::uint32_t first) {
    std::vector<std::uint32_t> out;
    std::unordered_set<std::uint32_t> visited;
    // Iterative in-order walk: left subtree, node, then continue right. Once
    // the walks of the whole tree have visited twice as many entries as there
    // are, every further entry counts as visited.
    std::vector<std::uint32_t> stack;
    std::uint32_t n = first;
    while (true) {
      while (n != kNoEntry && n < entries_.size() && walk_budget_ > 0 && visited.insert(n).second) {
        --walk_budget_;
        stack.push_back(n);
        n = entries_[n].left;
      }
      if (stack.empty()) break;
      const std::uint32_t node = stack.back();
      stack.pop_back();
      out.push_back(node);
      n = entries_[node].right;
    }
    return out;
  }

  std::optional<CompoundStorage> build_storage_node(std::uint32_t index, bool is_root,
                                                    std::unordered_set<std::uint32_t>& visited, std::size_t depth) {
    if (index >= entries_.size() || !visited.insert(index).second) return std::nullopt;
    const DirEntry& entry = entries_[index];
    CompoundStorage storage;
    storage.name = entry.name.empty() && is_root ? "Root Entry" : entry.name;
    storage.clsid = entry.clsid;
    storage.times = entry.times;
    storage.state_bits = entry.state_bits;
    const std::vector<std::uint32_t> children = list_sibling_tree(entry.child);

    std::optional<VbaDirStream> vba_dir;
    std::vector<VbaModuleEntry> modules;
    // The first module of each stream name (ASCII case ignored), so that each
    // stream finds its module in one look-up whatever the number of modules.
    std::unordered_map<std::string_view, const VbaModuleEntry*, vorn::AsciiCaseInsensitiveHash,
                       vorn::AsciiCaseInsensitiveEqual>
        module_of_stream;
    if (vorn::equals_ignoring_ascii_case(entry.name, "VBA")) {
      for (const std::uint32_t c : children) {
        if (entries_[c].type == 2 && vorn::equals_ignoring_ascii_case(entries_[c].name, "dir")) {
          vba_dir = parse_vba_dir_stream(read_stream_data(entries_[c].size, entries_[c].start));
          if (vba_dir) modules = parse_vba_dir_records(*vba_dir);
          module_of_stream.reserve(modules.size());
          for (const VbaModuleEntry& module : modules) module_of_stream.try_emplace(module.stream_name, &module);
          break;
        }
      }
    }
    for (const std::uint32_t c : children) {
      const DirEntry& child = entries_[c];
      if (child.type == 1) {
        // Storages nested deeper than any real file are left out, as if
        // unreachable: the tree is built, compared, written and destroyed by
        // recursion, and a directory chaining thousands of storages into one
        // another would overflow the stack.
        if (depth >= kMaxStorageDepth) continue;
        if (std::optional<CompoundStorage> sub = build_storage_node(c, false, visited, depth + 1)) {
          storage.children.push_back(CompoundNode{std::move(*sub)});
        }
        continue;
      }
      if (child.type != 2) continue;
      const std::vector<std::uint8_t> bytes = read_stream_data(child.size, child.start);
      CompoundStream stream;
      stream.name = child.name;
      stream.clsid = child.clsid;
      stream.times = child.times;
      stream.state_bits = child.state_bits;
      bool decided = false;
      if (vba_dir && vorn::equals_ignoring_ascii_case(child.name, "dir")) {
        stream.content = *vba_dir;
        decided = true;
      } else if (const auto module = module_of_stream.find(std::string_view(child.name));
                 module != module_of_stream.end()) {
        if (std::optional<VbaModuleStream> source =
                read_vba_module_source(bytes, module->second->text_offset, module->second->code_page)) {
          stream.content = std::move(*source);
          decided = true;
        }
      }
      if (!decided) stream.content = classify_stream(child.name, bytes);
      storage.children.push_back(CompoundNode{std::move(stream)});
    }
    return storage;
  }

  std::span<const std::uint8_t> data_;
  std::size_t sector_size_ = 512;
  std::size_t mini_size_ = 64;
  std::uint16_t major_ = 3;
  std::uint32_t cutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<DirEntry> entries_;
  std::vector<std::uint8_t> mini_stream_;
  bool used_past_stored_fat_ = false;
  std::uint64_t stream_budget_ = 0;
  std::uint64_t walk_budget_ = 0;
};

}  // namespace

StreamContent classify_stream(std::string_view name, std::span<const std::uint8_t> bytes) {
  if (vorn::equals_ignoring_ascii_case(name, "dir")) {
    if (std::optional<VbaDirStream> dir = parse_vba_dir_stream(bytes)) return std::move(*dir);
  }
  if ((!name.empty() && static_cast<std::uint8_t>(name[0]) == 0x05) ||
      (bytes.size() > 1 && bytes[0] == 0xFE && bytes[1] == 0xFF)) {
    if (std::optional<PropertySetStream> set = parse_property_set(bytes)) return std::move(*set);
  }
  return split_into_chunks(bytes);
}

CompoundPayload read_compound_file(std::span<const std::uint8_t> bytes) {
  CompoundPayload payload;
  const auto it = bytes.size() >= 8 ? std::search(bytes.begin(), bytes.end(), kSignature.begin(), kSignature.end())
                                    : bytes.end();
  if (it != bytes.end()) {
    const auto at = static_cast<std::size_t>(it - bytes.begin());
    std::uint64_t occupied = 0;
    CompoundReader reader(bytes.subspan(at));
    if (std::optional<CompoundFile> file = reader.read(occupied)) {
      payload.prefix = split_into_chunks(bytes.first(at));
      payload.suffix = split_into_chunks(bytes.subspan(at + static_cast<std::size_t>(occupied)));
      payload.compound = std::move(file);
      return payload;
    }
  }
  payload.prefix = split_into_chunks(bytes);
  return payload;
}

}  // namespace kestrand
