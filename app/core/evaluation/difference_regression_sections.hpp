#pragma once
// The difference regressions of the run: Kleijnen's regression of X - Y on
// X + Y with its joint test and the stringent validation verdict, and Bland
// and Altman's regression of X - Y on the average of X and Y. Each appends
// its block to a report text and returns the chart of the differences.

#include <cstdint>

#include "core/evaluation/evaluation_context.hpp"
#include "core/report_text.hpp"
#include "core/xy_plot.hpp"

// The fitted line of the differences, intercept a (ß0) and slope b (ß1)
// with their standard deviations, chi-square and goodness-of-fit.
struct DifferenceFit {
    double a = NotComputed, b = NotComputed, sa = NotComputed, sb = NotComputed, chi2 = NotComputed,
           q = NotComputed;
};

// Points X(i), Y(i), i = 1..n; SigX is not read (the fit is unweighted).
// The differences X - Y and the sums X + Y are formed exactly for the fit
// (SumtrixLib::ExactValue), rounded to doubles for the chart. r and
// corrprobt are Pearson's correlation of X and Y and the probability of its
// t test. The verdict's closing line is an explanation (written with T's
// comments); the lines of a failed assumption are always written. `zero` holds what the run decided of the
// data's spreads: differences of points on an exact line lie on the line
// that follows from theirs. X and Y may be the values as read times 2^scale
// (EvaluationData, zero.scale): the intercept and the chart are in the
// data's units.
XYPlot Kleijnen_Analysis(SumtrixLib::Sumtrix& lib, const SumtrixLib::BoundedArray<double>& X,
                         const SumtrixLib::BoundedArray<double>& Y, std::int32_t n,
                         const SumtrixLib::BoundedArray<double>& SigX, DifferenceFit& fit, double r, double corrprobt,
                         ReportText& T, const QString& mainCaption, const ZeroSpreads& zero);

XYPlot Bland_Altman_Analysis(SumtrixLib::Sumtrix& lib, const SumtrixLib::BoundedArray<double>& X,
                             const SumtrixLib::BoundedArray<double>& Y, std::int32_t n,
                             const SumtrixLib::BoundedArray<double>& SigX, DifferenceFit& fit, ReportText& T,
                             const QString& mainCaption, const ZeroSpreads& zero);
