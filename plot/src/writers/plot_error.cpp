/*
 * Turns a plot error into display text, adding a fixed phrase for unsupported file types.
 */
#include <fmt/format.h>

#include "vorn/plot/plot_error.h"

namespace vorn::plot {

std::string PlotError::display() const {
  switch (kind) {
    case Kind::Message: return text;
    case Kind::UnsupportedFileType: return fmt::format("unsupported file type `{}`", text);
  }
  return text;
}

}  // namespace vorn::plot
