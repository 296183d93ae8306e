// The paper list of a .pc3 plotter configuration.
#include "vorn/plot/pc3.h"

#include <cmath>
#include <map>

#include "vorn/plot/plot_file.h"
#include "vorn/plot/plot_helpers.h"
#include "vorn/plot/plot_text.h"

namespace vorn::plot {

namespace {

// Reads the paper list from a configuration's unpacked text in three passes. The line scan tracks
// the open blocks and fills one draft per paper block through paper_setting. Drafts with the same
// key are then merged, and the last pass drops papers without a usable size and settles names and
// margins. A length that does not parse leaves its field empty instead of failing the read.
struct PaperDraft {
  std::string key;  // the paper's "name" value
  std::string shown;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> llx, lly, urx, ury;
  std::optional<std::array<double, 4>> margins;
};

// The length of the longest setting name paper_setting knows.
constexpr std::size_t kLongestPaperSetting = 20;

// Joining prefix and key gives nested and flat settings one name: "urx" inside a "media_bounds"
// block and a plain "media_bounds_urx" both set the width. Unknown names are ignored, and a
// repeated length replaces the earlier one, even with none when it does not parse.
void paper_setting(PaperDraft& d, const std::string& prefix, std::string_view key, std::string_view value) {
  const std::string k = prefix.empty() ? std::string(key) : prefix + "_" + std::string(key);
  if (k == "name") {
    d.key = std::string(value);
  } else if (k == "localized_name") {
    d.shown = std::string(value);
  } else if (k == "media_bounds_urx") {
    d.width = parse_length_mm(value);
  } else if (k == "media_bounds_ury") {
    d.height = parse_length_mm(value);
  } else if (k == "size") {
    const std::vector<std::string> parts = split_trimmed(value, ',', ';');
    if (parts.size() == 2) {
      d.width = parse_length_mm(parts[0]);
      d.height = parse_length_mm(parts[1]);
    }
  } else if (k == "printable_bounds_llx") {
    d.llx = parse_length_mm(value);
  } else if (k == "printable_bounds_lly") {
    d.lly = parse_length_mm(value);
  } else if (k == "printable_bounds_urx") {
    d.urx = parse_length_mm(value);
  } else if (k == "printable_bounds_ury") {
    d.ury = parse_length_mm(value);
  } else if (k == "printable_area") {
    const std::vector<double> m = parse_lengths_mm(value, ',', ';', ' ');
    if (m.size() == 4) d.margins = std::array<double, 4>{m[0], m[1], m[2], m[3]};
  }
}

}  // namespace

PlotResult<Pc3PaperList> read_pc3_paper_sizes(std::span<const std::uint8_t> bytes, std::string_view display_name) {
  if (bytes.size() > kPlotFileMaxBytes) {
    return PlotError::message("the plotter configuration `" + std::string(display_name) + "` is larger than " +
                              std::to_string(kPlotFileMaxBytes) + " bytes");
  }
  PlotResult<UnpackedPlotFile> unpacked = unpack_plot_file(bytes);
  if (!unpacked) return unpacked.error();
  Pc3PaperList list;
  list.warnings = std::move(unpacked->warnings);
  // A view into unpacked, which must therefore outlive the scan; only the warnings were moved out
  // of it.
  const std::string_view text = unpacked->text;

  std::vector<std::string> path;  // open block keys
  std::vector<PaperDraft> drafts;
  std::map<std::string, std::size_t> by_key;
  // An index, because drafts may reallocate as it grows.
  std::optional<std::size_t> current;  // draft of the innermost paper block
  std::size_t paper_depth = 0;
  // The keys of the blocks open inside the paper block, joined by "_", and its
  // size before each open block's key: kept as blocks open and close, since
  // joining the whole path again per line is quadratic in a deeply nested file.
  std::string prefix;
  std::vector<std::size_t> prefix_marks;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim_str(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    if (line.back() == '{') {
      const std::string key(trim_str(line.substr(0, line.size() - 1)));
      // A paper block has a number as its key and sits directly in a "size" or "description"
      // block. The test reads path.back() as the parent, so it must run before the push.
      const bool paper_block = !current && !path.empty() && (path.back() == "size" || path.back() == "description") &&
                               parse_unsigned(key).has_value();
      path.push_back(key);
      // One mark per entry of path, pushed even outside a paper block, so that closing any block
      // can restore the prefix.
      prefix_marks.push_back(prefix.size());
      if (paper_block && path.size() <= 64) {
        drafts.emplace_back();
        current = drafts.size() - 1;
        paper_depth = path.size();
        prefix.clear();
        prefix_marks.back() = 0;
      } else if (current) {
        if (!prefix.empty()) prefix += '_';
        prefix += key;
      }
      // Leaving the loop keeps the drafts read so far.
      if (path.size() > 4096) break;  // nesting beyond any real file
    } else if (line == "}") {
      // Compared before the pop: blocks nested in the paper close at a greater depth and leave it
      // current.
      if (current && path.size() == paper_depth) current.reset();
      if (!path.empty()) {
        path.pop_back();
        prefix.resize(prefix_marks.back());
        prefix_marks.pop_back();
      }
    } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
      const std::string_view key = trim_str(line.substr(0, eq));
      // Only leading quotes are dropped below; a trailing one stays, since parse_length_mm reads
      // it as inches.
      std::string_view value = trim_str(line.substr(eq + 1));
      while (!value.empty() && value.front() == '"') value.remove_prefix(1);
      if (current) {
        // A longer prefix names no setting, and joining it per line would be quadratic.
        if (prefix.size() <= kLongestPaperSetting) paper_setting(drafts[*current], prefix, key, value);
      } else if (key == "default_paper" || key == "default_size") {
        list.default_paper = std::string(value);
      }
    }
  }

  // Merge blocks that describe the same paper, in first-seen order.
  std::vector<PaperDraft> merged;
  for (PaperDraft& d : drafts) {
    const std::string key = d.key.empty() ? d.shown : d.key;
    auto it = by_key.find(key);
    // Drafts with neither name stay separate, as nothing shows that they match.
    if (key.empty() || it == by_key.end()) {
      if (!key.empty()) by_key.emplace(key, merged.size());
      merged.push_back(std::move(d));
      continue;
    }
    PaperDraft& m = merged[it->second];
    if (m.shown.empty()) m.shown = d.shown;
    for (auto [to, from] : {std::pair{&m.width, &d.width}, std::pair{&m.height, &d.height},
                            std::pair{&m.llx, &d.llx}, std::pair{&m.lly, &d.lly}, std::pair{&m.urx, &d.urx},
                            std::pair{&m.ury, &d.ury}}) {
      // The first draft's values win; later ones only fill gaps.
      if (!*to) *to = *from;
    }
    if (!m.margins) m.margins = d.margins;
  }
  for (const PaperDraft& d : merged) {
    // The negated comparison also rejects NaN.
    if (!d.width || !d.height || !(*d.width > 0.0) || !(*d.height > 0.0) || !std::isfinite(*d.width) ||
        !std::isfinite(*d.height))
      continue;
    Pc3Paper paper;
    paper.name = d.shown;
    if (paper.name.empty()) {
      paper.name = d.key;
      for (char& c : paper.name) {
        if (c == '_') c = ' ';
      }
    }
    paper.width_mm = *d.width;
    paper.height_mm = *d.height;
    if (d.margins) {
      paper.margins = *d.margins;
    } else if (d.llx && d.lly && d.urx && d.ury) {
      // Left, bottom, right, top: bounds 5, 10, 200, 290 on a 210 x 297 paper give 5, 10, 10, 7.
      paper.margins = {*d.llx, *d.lly, *d.width - *d.urx, *d.height - *d.ury};
    }
    for (double& m : paper.margins) {
      // Bounds reaching past the paper's edge give a negative margin, which becomes 0.
      if (!std::isfinite(m) || m < 0.0) m = 0.0;
    }
    list.papers.push_back(std::move(paper));
  }
  if (list.default_paper) {
    bool listed = false;
    for (const Pc3Paper& p : list.papers) listed = listed || p.name == *list.default_paper;
    // The default may be given by key, which differs from the listed name when a shown name exists
    // or underscores became spaces. Papers dropped for their size count here too, so they raise no
    // warning.
    for (const PaperDraft& d : merged) listed = listed || d.key == *list.default_paper;
    if (!listed) list.warnings.push_back("the default paper `" + *list.default_paper + "` is not in the configuration's list");
  }
  return list;
}

}  // namespace vorn::plot
