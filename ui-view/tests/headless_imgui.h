// A toolkit context without a window or renderer, for tests that run frames
// and read their draw data back: the font atlas is built in memory.
#pragma once

#include <imgui.h>

namespace vorn::ui::test_support {

inline void create_headless_imgui_context(float width, float height) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(width, height);
  io.DeltaTime = 1.0f / 60.0f;
  unsigned char* pixels = nullptr;
  int atlas_width = 0, atlas_height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &atlas_width, &atlas_height);
}

}  // namespace vorn::ui::test_support
