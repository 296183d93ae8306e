// The viewer's widget spacing: 6 points between widgets side by side and 4
// between rows, in place of the toolkit's 8 by 3. The toolkit keeps one style
// for all themes, with no lock and no shared copies, and a theme change sets
// only its colours: setting the pair once in the first frame covers both themes.
#pragma once

namespace vorn::ui {

inline constexpr float kItemSpacingX = 6.0f;
inline constexpr float kItemSpacingY = 4.0f;

// Works on the toolkit's style record (any type with an ItemSpacing pair);
// no other style value is touched.
template <typename Style>
void set_viewer_spacing(Style& style) {
  style.ItemSpacing.x = kItemSpacingX;
  style.ItemSpacing.y = kItemSpacingY;
}

}  // namespace vorn::ui
