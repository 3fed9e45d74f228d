#pragma once
// Table rows print as their names in test output. Bring it in with
// `using testsupport::PrintTo;` in the namespace of the rows, where the test's printer looks.

#include <ostream>

namespace testsupport {

// clang-format 14 and 19 lay a requires-clause out each its own way.
// clang-format off
template <class Row>
requires requires(const Row& row, std::ostream& os) { os << row.name; }
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}
// clang-format on

} // namespace testsupport
