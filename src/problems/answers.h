#pragma once

#include <array>
#include <string_view>

#include "problems/nets.h"
#include "program/program.h"

namespace cubenet {

// The accepted cut patterns, one record per problem number: its four
// patterns separated by commas.
extern const std::array<std::string_view, kProblemCount> kAnswerRecords;

// Fills RI(I, J) for I from 1 to 11 and J from 1 to 4 from the records.
void LoadAnswerTable(Program& p);

}  // namespace cubenet
