#pragma once
// Table rows print as their names in test output. Bring it in with
// `using testsupport::PrintTo;` in the namespace of the rows, where the test's printer looks.

#include <ostream>

namespace testsupport {

template <class Row>
requires requires(const Row& row, std::ostream& os) {
    os << row.name;
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

} // namespace testsupport
