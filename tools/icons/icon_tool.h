#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace cubenet {

// The program's icon as DrawIcon draws it at size x size: palette indices,
// row by row.
std::vector<std::uint8_t> IconIndices(int size);

// Writes the bytes as the whole file at path; false when it cannot.
bool WriteFileBytes(const char* path, std::span<const std::uint8_t> bytes);

}  // namespace cubenet
