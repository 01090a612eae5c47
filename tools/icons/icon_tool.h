#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace cubenet {

// The program's icon as DrawIcon draws it at size x size, at any size:
// palette indices, row by row.
std::vector<std::uint8_t> IconIndices(int size);

// The icon for a mask of any shape (a web app's maskable icon): size x size
// of index 0, meant opaque, with the net drawn smaller in the middle, inside
// the circle of 0.8 times the size that every mask keeps.
std::vector<std::uint8_t> MaskableIconIndices(int size);

// Writes the bytes as the whole file at path; false when it cannot.
bool WriteFileBytes(const char* path, std::span<const std::uint8_t> bytes);

// A build-time tool's work: the file's bytes made by `make`, written to
// path. 0, or 1 with the reason on standard error ("TOOL: ...") when `make`
// throws or the file cannot be written.
int WriteMadeFile(const char* tool, const char* path,
                  const std::function<std::vector<std::uint8_t>()>& make);

}  // namespace cubenet
