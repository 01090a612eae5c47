#pragma once

#include <array>
#include <cstdint>

namespace cubenet {

struct Rgb {
  std::uint8_t r, g, b;
};

inline constexpr int kPaletteSize = 16;

// The program's sixteen colours. The pairs 6/7, 8/9 and 10/11 are each one
// hue with the lower index the dimmer; cut edges (11, amber) are much lighter
// than uncut ones (7, slate grey), so they differ for colour-blind learners
// too. Index 15 is the colour of the text layer.
inline constexpr std::array<Rgb, kPaletteSize> kPalette = {{
    {0, 0, 0},        // 0  background
    {0, 0, 160},      // 1  navy (unused)
    {160, 0, 80},     // 2  plum (unused)
    {30, 56, 128},    // 3  shaded faces
    {0, 128, 64},     // 4  green (unused)
    {200, 30, 30},    // 5  End label, wrong-answer message
    {84, 92, 106},    // 6  hidden uncut edges
    {140, 150, 166},  // 7  uncut edges
    {36, 122, 66},    // 8  net folds
    {96, 208, 122},   // 9  net lines
    {168, 124, 0},    // 10 hidden cut edges
    {255, 208, 32},   // 11 cut edges, legend, net labels
    {128, 128, 255},  // 12 periwinkle (unused)
    {238, 242, 250},  // 13 markers, buttons, rings
    {0, 200, 200},    // 14 teal (unused)
    {255, 255, 255},  // 15 text layer
}};

// The fixed colours' roles. The colours of the cube's edges, the net's lines
// and the shaded faces are the program's variables C0, C1, C2 and CL, set at
// the start.
inline constexpr int kWarningColour = 5;  // the End label, the wrong-answer message
inline constexpr int kLabelColour = 11;   // the legend's label, the net's problem label
inline constexpr int kButtonColour = 13;  // the markers, the OK and End boxes, the rings

// Colour of the characters that PrintAt writes on the text layer.
inline constexpr int kTextLayerColour = 15;

}  // namespace cubenet
