#pragma once
// The result of a statistical test.
#include <limits>

namespace SumtrixLib {

// A test statistic and its P value; NaN where there is none.
struct TestResult {
    double statistic = std::numeric_limits<double>::quiet_NaN();
    double P = std::numeric_limits<double>::quiet_NaN();
};

} // namespace SumtrixLib
