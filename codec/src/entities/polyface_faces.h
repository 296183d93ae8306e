// The corner order of polyface mesh faces.
#pragma once

#include <array>
#include <cstdint>

namespace kestrand {

// Reverses the corner order of a polyface face, each edge keeping its visibility.
void reverse_polyface_face(std::array<std::int16_t, 4>& face);

}  // namespace kestrand
