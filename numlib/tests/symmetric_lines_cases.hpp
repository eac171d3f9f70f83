#pragma once
// Typed lines far from zero with small slopes, and controls: the six
// symmetrical lines in exact arithmetic on the doubles as read
// (tools/oracles/symmetric_lines.py), with the tolerance of each slope and
// intercept.
#include <vector>

struct SymmetricLinesCase {
    const char* name;
    std::vector<double> x, y;
    double slope[6];
    double intercept[6];
    double slopeTolerance[6];
    double interceptTolerance[6];
};

inline const SymmetricLinesCase kSymmetricLinesCases[] = {
#include "reference/symmetric_lines_cases.inc"
};
