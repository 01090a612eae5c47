#pragma once

#include <string_view>

#include "flow/cube_view.h"
#include "program/program.h"

namespace cubenet {

inline constexpr std::string_view kFirstInstruction =
    "立方体の辺をどのように切ると，下の図のような展開図になりますか。";
inline constexpr std::string_view kSecondInstruction =
    "辺の○をクリックすると，その辺を切ることができます。";
inline constexpr std::string_view kWrongMessage = "違います";

// Set-up, then the eleven problems in a random order; ends the program
// through EndProgram and never returns.
Task<> RunPuzzle(Program& p);

// Draws up the random problem order: MNDAI(I) = I, then 100 exchanges.
void ShuffleProblems(Program& p);

// Judges the current cuts against the four patterns of the problem shown.
void CheckAnswer(Program& p);
// "違います" for one pause, then the screen exactly as before it.
Task<> ShowWrongMessage(Program& p);
// One to five rings, more the faster the problem was solved.
void ShowSpeedRings(Program& p);

// The first ring drawn for a problem solved in `seconds`.
int FirstRing(int seconds);

}  // namespace cubenet
