#pragma once

namespace cubenet {

// From now on, when memory runs out (operator new finds none), the program
// writes one line, "cubenet: out of memory", to standard error and ends
// with status 1, at once: no exception to throw (there may be no memory to
// throw it with, and the program would abort instead), nothing more to
// allocate.
void EndWhenOutOfMemory();

}  // namespace cubenet
