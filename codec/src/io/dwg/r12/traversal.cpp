/*
 * Frames the three entity sections of a drawing and flattens their records into an entity list and
 * a block list by following the stored jumps. Reading checks bounds and sentinels before it
 * decodes slots, the contiguity check then proves that the slots tile their section, and the
 * traversal walks them. The walker keeps one state per slot, which finds the next starting point
 * and exposes a slot reached twice, plus the open block and compound that judge nesting. Jump
 * targets are found by binary search, so slots must be in offset order beforehand; the traversal
 * does not test this itself.
 */
#include "io/dwg/r12/traversal.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace kestrand {

namespace {

// A slot's state is either this value or the kind of the walk that claimed it, so the two walk
// kinds below must stay distinct from it.
constexpr std::uint8_t kR12Unvisited = 2;
constexpr std::uint8_t kR12EntityWalk = 0;
constexpr std::uint8_t kR12BlockWalk = 1;

std::string r12_hex(std::uint64_t value) { return fmt::format("0x{:x}", value); }

bool r12_bytes_equal(std::span<const std::uint8_t> file, std::uint64_t at, const R12Sentinel& sentinel) {
  // The order matters: once the offset is known to lie within the file, the subtraction cannot
  // wrap, and the comparison runs only when enough bytes remain.
  return at <= file.size() && file.size() - at >= sentinel.size() &&
         std::memcmp(file.data() + at, sentinel.data(), sentinel.size()) == 0;
}

// Whether v lies in [start, start + size], the end saturated at 2^32 - 1.
bool r12_within(std::uint32_t v, const R12Section& section) {
  // The end is inclusive because a jump to the first byte past the last record is valid and ends
  // the walk.
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{section.start} + section.size, 0xFFFFFFFFull);
  return v >= section.start && v <= end;
}

// Claims slots walk by walk and moves their records into the lists. The sections are held by
// reference and emptied of records as it goes, so one walker serves one run and the sections must
// outlive it.
class R12Walker {
 public:
  explicit R12Walker(R12Sections& sections) : sections_(sections) {
    for (std::size_t s = 0; s < sections.size(); ++s) states_[s].assign(sections[s].slots.size(), kR12Unvisited);
  }

  CadResult<R12RecordLists> run() {
    // Entity walks start in sections 0 and 2, block walks in section 1; each
    // record lands in one list, so the slot counts bound the lists.
    lists_.entities.reserve(sections_[0].slots.size() + sections_[2].slots.size());
    lists_.blocks.reserve(sections_[1].slots.size());
    // A walk starts at the first slot no earlier walk has claimed. Slots that a jump passed over
    // are therefore picked up by a later walk, which must in turn avoid running into claimed
    // slots.
    for (std::size_t s = 0; s < sections_.size(); ++s) {
      for (std::size_t i = 0; i < sections_[s].slots.size(); ++i) {
        if (states_[s][i] != kR12Unvisited) continue;
        KESTRAND_TRY(walk(s, i, s == 1 ? kR12BlockWalk : kR12EntityWalk));
      }
    }
    // The explicit move is needed because lists_ is a member, which a plain return would copy.
    return std::move(lists_);
  }

 private:
  // An open POLYLINE or INSERT: the one record type allowed inside it, and the file address its
  // SEQEND must name. The view refers to string literals, so it does not dangle.
  struct Compound {
    std::string_view child;
    std::uint32_t head = 0;
  };

  // Follows one chain from the given slot until it runs off a section or jumps to a section's end.
  // The nesting state starts fresh, so a block or compound must close within the walk that opened
  // it, though jumps may carry it into another section.
  CadResult<void> walk(std::size_t section, std::size_t index, std::uint8_t kind) {
    inside_block_ = false;
    compound_.reset();
    std::vector<R12EntityRecord>& out = kind == kR12BlockWalk ? lists_.blocks : lists_.entities;
    while (index < sections_[section].slots.size()) {
      R12EntitySlot& slot = sections_[section].slots[index];
      std::uint8_t& state = states_[section][index];
      if (state != kR12Unvisited) {
        const char* what = state == kind ? "cycle or duplicate record ownership" : "duplicate entity/block ownership";
        return CadError::invalid_format(fmt::format("AC1009 JUMP {} at {}", what, r12_hex(slot.file_address)));
      }
      // Claimed before the jump is followed, so a loop of jumps meets its own mark and fails
      // instead of running forever.
      state = kind;
      if (slot.jump_target) {
        const auto target = KESTRAND_TRY(jump(*slot.jump_target, kind));
        if (!target) break;
        section = target->first;
        index = target->second;
        // A jump slot yields no record, and the index already points at the target, so it must not
        // be advanced.
        continue;
      }
      ++index;
      if (!slot.record) continue;
      // The nesting check reads the record, so it has to come before the move on the next step.
      KESTRAND_TRY(judge(slot, kind));
      out.push_back(std::move(*slot.record));
    }
    if (compound_) return CadError::invalid_format("AC1009 compound entity has no SEQEND");
    if (inside_block_) return CadError::invalid_format("AC1009 BLOCK has no ENDBLK");
    return {};
  }

  // The section and slot a JUMP leads to; none when it leads to a section's end.
  CadResult<std::optional<std::pair<std::size_t, std::size_t>>> jump(std::uint32_t v, std::uint8_t kind) {
    // The top byte selects the section and the low 24 bits give an offset in it: 0x40000064 is
    // offset 100 in section 1.
    const std::uint32_t flag = v >> 24;
    const std::uint32_t a = v & 0xFFFFFFu;
    std::size_t section = 0;
    std::uint32_t offset = 0;
    std::uint8_t allowed = kind;  // walk kind the target admits; 3 admits both
    if (flag == 0x00) {
      // With a zero top byte the value is tried first as a file address, in section 0 and then in
      // section 1, and otherwise taken as an offset in section 0. If section 0 starts at 1743 with
      // size 500, 1999 means offset 256, while 100 lies below the start and stays offset 100.
      if (r12_within(v, sections_[0])) {
        offset = v - sections_[0].start;
        allowed = kR12EntityWalk;
      } else if (sections_[1].size != 0 && r12_within(v, sections_[1])) {
        section = 1;
        offset = v - sections_[1].start;
        allowed = kR12BlockWalk;
      } else {
        offset = a;
        allowed = kR12EntityWalk;
      }
    } else if (flag == 0x40) {
      section = 1;
      offset = a;
      allowed = kR12BlockWalk;
    } else if (flag == 0x80) {
      section = 2;
      offset = a;
      allowed = 3;
    } else {
      return CadError::invalid_format(fmt::format("Invalid AC1009 JUMP section flag {}", flag));
    }
    if (allowed != 3 && allowed != kind) return CadError::invalid_format("AC1009 JUMP crosses entity/block ownership");
    const R12Section& target = sections_[section];
    // The end is not the offset of a slot, so it is settled here before the search would reject
    // it.
    if (offset == target.size) return std::optional<std::pair<std::size_t, std::size_t>>();
    if (offset > target.size) {
      return CadError::invalid_format(fmt::format("AC1009 JUMP target {} exceeds section bounds", r12_hex(v)));
    }
    // Finds the first slot at or past the offset. Anything but an exact hit means the jump lands
    // inside a record.
    const auto found = std::lower_bound(
        target.slots.begin(), target.slots.end(), offset,
        [](const R12EntitySlot& slot, std::uint32_t value) { return slot.section_offset < value; });
    if (found == target.slots.end() || found->section_offset != offset) {
      return CadError::invalid_format(fmt::format("AC1009 JUMP target {} is not a record boundary", r12_hex(v)));
    }
    return std::optional<std::pair<std::size_t, std::size_t>>(
        std::pair<std::size_t, std::size_t>{section, static_cast<std::size_t>(found - target.slots.begin())});
  }

  // Whether a SEQEND's stored owner names the head at file address h.
  bool names_head(std::uint32_t owner, std::uint32_t h) const {
    // The owner may be the head's file address itself or its section offset with that section's
    // flag. For a head at 5100 in a block section starting at 5000, both 5100 and 0x40000064 are
    // accepted.
    if (owner == h) return true;
    static constexpr std::uint32_t kFlags[3] = {0, 0x40000000u, 0x80000000u};
    for (std::size_t s = 0; s < sections_.size(); ++s) {
      const R12Section& section = sections_[s];
      if (h < section.start || h - section.start > section.size) continue;
      if (owner == ((h - section.start) | kFlags[s])) return true;
    }
    return false;
  }

  // Checks one record against the open block and compound and updates them. Opening, closing and
  // child records are settled first, so whatever reaches the later tests is an ordinary entity,
  // which may not stand inside an open compound.
  CadResult<void> judge(const R12EntitySlot& slot, std::uint8_t kind) {
    const R12EntityRecord& record = *slot.record;
    const std::string& name = record.type_name;
    const std::uint32_t address = record.file_address.value_or(0);
    if (name == "BLOCK") {
      if (kind != kR12BlockWalk || inside_block_ || compound_) {
        return CadError::invalid_format("Invalid AC1009 BLOCK ownership");
      }
      inside_block_ = true;
      return {};
    }
    if (name == "ENDBLK") {
      // An entity walk refuses BLOCK and so has no block open, which makes this test reject ENDBLK
      // there too.
      if (!inside_block_ || compound_) return CadError::invalid_format("Invalid AC1009 ENDBLK ownership");
      inside_block_ = false;
      return {};
    }
    if (name == "VERTEX" || name == "ATTRIB") {
      if (!compound_ || compound_->child != name) {
        return CadError::invalid_format(fmt::format("Orphan AC1009 {} at {}", name, r12_hex(address)));
      }
      return {};
    }
    if (name == "SEQEND") {
      if (!compound_) return CadError::invalid_format(fmt::format("Orphan AC1009 SEQEND at {}", r12_hex(address)));
      const std::optional<std::uint32_t> owner = slot.sequence_owner;
      if (!owner || !names_head(*owner, compound_->head)) {
        const std::string stored = owner ? fmt::format("Some({})", *owner) : std::string("None");
        return CadError::invalid_format(fmt::format("AC1009 SEQEND at {} names owner {}, expected {}",
                                                    r12_hex(address), stored, r12_hex(compound_->head)));
      }
      compound_.reset();
      return {};
    }
    if (compound_) {
      return CadError::invalid_format(
          fmt::format("AC1009 compound entity interrupted by {} at {}", name, r12_hex(address)));
    }
    if (kind == kR12BlockWalk && !inside_block_) {
      return CadError::invalid_format("AC1009 block entity appears outside BLOCK/ENDBLK");
    }
    if (name == "POLYLINE") {
      compound_ = Compound{"VERTEX", address};
    } else if (name == "INSERT" && group_value_int(record.pairs, 66, 0) != 0) {
      compound_ = Compound{"ATTRIB", address};
    }
    return {};
  }

  R12Sections& sections_;
  std::array<std::vector<std::uint8_t>, 3> states_;
  R12RecordLists lists_;
  std::optional<Compound> compound_;
  bool inside_block_ = false;
};

}  // namespace

CadError r12_record_address_overflow_error() { return CadError::invalid_format("AC1009 record address overflow"); }
CadError r12_section_size_overflow_error() { return CadError::invalid_format("AC1009 section size overflow"); }

CadResult<R12Section> read_r12_section(std::span<const std::uint8_t> file, std::uint32_t start, std::uint32_t size,
                                       std::uint32_t prelude, const R12Sentinel& start_sentinel,
                                       const R12Sentinel& end_sentinel, const R12TableNames& names,
                                       std::string_view code_page_name,
                                       const std::optional<R12TableDescriptor>& alternate) {
  R12Section section;
  section.start = start;
  // An empty section is accepted without looking at its sentinels; the start is kept because jump
  // and owner lookups compare against it.
  if (size == 0) return section;
  if (start < prelude) return CadError::invalid_format("AC1009 section starts before file");
  // Leaves room for the 16 bytes of the end sentinel, summed in 64 bits so that large fields
  // cannot wrap.
  if (std::uint64_t{start} + size + 16 > file.size()) {
    return CadError::invalid_format("AC1009 section exceeds file bounds");
  }
  bool start_ok = start >= 16 && r12_bytes_equal(file, std::uint64_t{start} - 16, start_sentinel);
  if (!start_ok && alternate) {
    const std::uint64_t table_end = std::uint64_t{alternate->offset} +
                                    std::uint64_t{alternate->entry_size} * alternate->entry_count;
    // The table must end exactly at the section start. With offset 1000 and 5 entries of 40 bytes
    // it ends at 1200, so a section starting there may have its sentinel at 984.
    start_ok = table_end <= 0xFFFFFFFFull && table_end == start && alternate->offset >= 16 &&
               file.size() >= alternate->offset &&
               r12_bytes_equal(file, std::uint64_t{alternate->offset} - 16, start_sentinel);
  }
  const bool end_ok = r12_bytes_equal(file, std::uint64_t{start} + size, end_sentinel);
  if (!start_ok || !end_ok) {
    return CadError::invalid_format(
        fmt::format("Invalid AC1009 section sentinels at field_start={}, content_size={}, prelude={}, section_len={}",
                    r12_hex(start), r12_hex(size), prelude, std::uint64_t{prelude} + size + 16));
  }
  section.size = size;
  section.slots = KESTRAND_TRY(read_r12_entities(file.subspan(start, size), start, names, code_page_name));
  return section;
}

CadResult<void> check_r12_sections_contiguous(const R12Sections& sections) {
  for (const R12Section& section : sections) {
    // Runs the expected offset through the slots: lengths 40 and 60 require offsets 0 and 40 and a
    // section size of 100. Both sums are tested in 64 bits before they are used in 32, and a
    // section without slots passes only with size 0.
    std::uint32_t p = 0;
    for (const R12EntitySlot& slot : section.slots) {
      if (slot.section_offset != p) return CadError::invalid_format("AC1009 positioned records are not contiguous");
      if (std::uint64_t{p} + section.start > 0xFFFFFFFFull) return r12_record_address_overflow_error();
      if (p + section.start != slot.file_address) {
        return CadError::invalid_format("AC1009 positioned records are not contiguous");
      }
      if (std::uint64_t{p} + slot.record_length > 0xFFFFFFFFull) return r12_section_size_overflow_error();
      p += slot.record_length;
    }
    if (p != section.size) return CadError::invalid_format("AC1009 positioned records do not cover section");
  }
  return {};
}

// Takes the sections by value because the walk moves records out of them; after a failure the
// half-emptied copy is simply dropped.
CadResult<R12RecordLists> traverse_r12_sections(R12Sections sections) {
  R12Walker walker(sections);
  return walker.run();
}

}  // namespace kestrand
