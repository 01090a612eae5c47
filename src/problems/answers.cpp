#include "problems/answers.h"

namespace cubenet {

// Column j + 1 of each record is column j turned a quarter turn about the
// axis through the top and bottom faces; column 1 unfolds into the figure
// as drawn, with the bottom face on the shaded square.
const std::array<std::string_view, kProblemCount> kAnswerRecords = {{
    "111100111000,111111000010,111100110100,111111000001",
    "111000111001,110111001010,011100110110,101111000101",
    "111100101001,111101001010,111100010110,111110000101",
    "110100111001,011111001010,101100110110,111011000101",
    "101000111011,110011001110,010100110111,001111001101",
    "101100101011,111001001110,110100010111,011110001101",
    "110110111000,011111100010,101101110100,111011010001",
    "110110011010,011110100110,101101100101,111001011001",
    "100110111010,011011100110,100101110101,011011011001",
    "100111011010,011010110110,100111100101,011001111001",
    "010110111001,001111101010,101001110110,110011010101",
}};

void LoadAnswerTable(Program& p) {
  for (int I = 1; I <= kProblemCount; ++I) {
    std::string_view rest = kAnswerRecords.at(static_cast<std::size_t>(I - 1));
    for (int J = 1; J <= 4; ++J) {
      const std::size_t comma = rest.find(',');
      p.RI(I, J) = std::string(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
  }
}

}  // namespace cubenet
