#pragma once

// Readable names for the cases of parameterised tests, so that a test's
// name says what it tests (e.g. Bands/TimeBands.ChooseTheFirstRing/
// Seconds119FirstRing4) rather than the case's index or its raw bytes.

#include <string>

namespace cubenet::testing {

// A whole number as a test name can hold it: "Minus5" for -5.
inline std::string NameOf(long long v) {
  return v < 0 ? "Minus" + std::to_string(-v) : std::to_string(v);
}

// A name generator for INSTANTIATE_TEST_SUITE_P from a function of the case.
template <typename F>
auto NamedBy(F name) {
  return [name](const auto& info) { return name(info.param); };
}

}  // namespace cubenet::testing
