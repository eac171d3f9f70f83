#include "core/evaluation/evaluation_context.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "SumtrixLib/Sumtrix.hpp"
#include "core/report_text.hpp"

RowsAsRead::RowsAsRead(const SumtrixLib::BoundedArray<double>& rows, SumtrixLib::PowerOfTwoScale scale, int power)
    : m_rows(rows.data())
{
    if (scale.none())
        return;
    m_copied = true;
    m_copy.assign(m_rows.begin(), m_rows.end());
    for (double& v : m_copy)
        v = scale.asRead(v, power);
}

void scaleForSums(EvaluationData& data)
{
    // A fourth power of a value or of a deviation (kurtosis, the
    // concordances' variances of variances) stays in range too.
    data.scale = SumtrixLib::PowerOfTwoScale::forSums({&data.X, &data.Y}, data.N);
    for (SumtrixLib::BoundedArray<double>* a : {&data.X, &data.SDX, &data.Y, &data.SDY})
        data.scale.apply(*a);
}

bool libraryStep(const std::vector<double*>& outputs, const std::function<void()>& call)
{
    for (double* v : outputs)
        *v = NotComputed;
    const std::uint64_t overflows = SumtrixLib::overflowCount();
    const bool completed = step(call);
    if (completed && SumtrixLib::overflowCount() == overflows)
        return true;
    for (double* v : outputs)
        *v = NotComputed;
    return false;
}

void zeroWhereComputed(std::initializer_list<double*> values)
{
    for (double* v : values)
        if (!std::isnan(*v))
            *v = 0;
}

bool allComputed(std::initializer_list<double> values)
{
    for (double v : values)
        if (std::isnan(v))
            return false;
    return true;
}

double computed(const std::function<double()>& compute)
{
    double v = NotComputed;
    libraryStep({&v}, [&] { v = compute(); });
    return v;
}

double ratio(double num, double den)
{
    if (std::isnan(num) || std::isnan(den) || den == 0)
        return NotComputed;
    return computed([&] { return SumtrixLib::checkedDiv(num, den); });
}

double twoSidedP(SumtrixLib::Sumtrix& lib, double t, double df)
{
    if (std::isnan(t))
        return NotComputed;
    return computed([&] {
        double value = t;
        return 1.0 - lib.STAT_PROBST(value, df, 0.0, true);
    });
}

TestResult tTest(SumtrixLib::Sumtrix& lib, double difference, double se, double df, bool differenceIsZero)
{
    if (std::isnan(difference) || std::isnan(se))
        return {};
    if (se == 0)
        return SumtrixLib::testWithoutSpread(difference, differenceIsZero);
    const double t = ratio(difference, se);
    return {t, twoSidedP(lib, t, df)};
}

ZeroSpreads zeroSpreads(const EvaluationData& data)
{
    // Judged on the values as read: the scaled values keep the rounding of
    // theirs, subnormal ones too.
    ZeroSpreads z;
    const std::int64_t n = data.N;
    const int power = data.scale.power;
    const SumtrixLib::BoundedArray<double>& X = data.X;
    const SumtrixLib::BoundedArray<double>& Y = data.Y;
    z.scale = data.scale;
    z.xValues = SumtrixLib::columnInterval(X, n, power);
    z.X = !z.xValues.empty();
    z.Y = SumtrixLib::oneValueWithinRounding(Y, n, power);
    z.differences = SumtrixLib::commonDifference(n, X, Y, power);
    z.line = SumtrixLib::lineWithinRounding(X, Y, n, power);
    return z;
}

namespace {

// The standard deviation of an estimate `value` that rounding leaves open
// by `rounding` (both in the data's units to the power `units`, times
// 2^scale): 0 where that cannot move the digits the report prints of it in
// its field, EstimateField (printedHalfUnit, from the field's width and
// decimals); where it prints "n/a", too wide for its field, the SD says
// how open it is.
double roundingSd(double value, double rounding, const SumtrixLib::PowerOfTwoScale& scale, int units)
{
    return scale.asRead(rounding, units) <= printedHalfUnit(scale.asRead(value, units), EstimateField) ? 0.0
                                                                                                      : rounding;
}

} // namespace

LineEstimate ZeroSpreads::exactLine() const
{
    LineEstimate e;
    if (!line.exact)
        return e;
    e.a = line.exactIntercept;
    e.b = line.exactSlope;
    // A decimal that its interval defines is the line's (the decimals
    // typed define it: X = Y + 1E21 has the intercept 1E21 however wide
    // its rounding); any other estimate is open by the rounding the points
    // leave it, where that reaches the digits the report prints.
    e.siga = line.interceptIsDefinedDecimal ? 0.0 : roundingSd(e.a, line.exactInterceptRounding(), scale, 1);
    e.sigb = line.slopeIsDefinedDecimal ? 0.0 : roundingSd(e.b, line.exactSlopeRounding(), scale, 0);
    return e;
}

LineEstimate ZeroSpreads::deviationLine() const
{
    // X - Y = -a + (1 - b) X.
    LineEstimate e = exactLine();
    if (line.exact) {
        e.a = -e.a;
        e.b = 1 - e.b;
    }
    return e;
}

LineEstimate ZeroSpreads::differenceLine(double f) const
{
    LineEstimate e;
    if (line.exact) {
        // Y = a + b X: X + Y = a + (1 + b) X and X - Y = -a + (1 - b) X,
        // so X - Y = -2 a / (1 + b) + (1 - b) / (1 + b) (X + Y). The
        // rounding of a and b carries through the derivatives.
        const LineEstimate y = exactLine();
        const double s = 1 + y.b;
        if (s == 0)
            return e;
        e.a = -2 * y.a / s;
        e.b = (1 - y.b) / (s * f);
        e.siga = 2 * y.siga / std::fabs(s) + 2 * std::fabs(y.a) * y.sigb / (s * s);
        e.sigb = 2 * y.sigb / (s * s * std::fabs(f));
    } else if (X && !Y) {
        // X = c: X - Y = 2 c - (X + Y), c the shortest decimal of X's
        // values as read.
        const double low = scale.asRead(xValues.low), high = scale.asRead(xValues.high);
        const double c = scale.scaled(SumtrixLib::shortestDecimalWithin(low, high));
        const bool defined = xValues.holds(scale.scaled(SumtrixLib::definedDecimalWithin(low, high, std::fabs(low))));
        const double value = xValues.holds(c) ? c : std::midpoint(xValues.low, xValues.high);
        e.a = 2 * value;
        e.b = -1 / f;
        e.siga = defined ? 0.0 : roundingSd(e.a, 2 * std::max(value - xValues.low, xValues.high - value), scale, 1);
        e.sigb = 0;
    }
    return e;
}

void EvaluationContext::replaceMoments(double MeanX, double VarX, double MeanY, double VarY)
{
    for (const auto& [to, from] : {std::pair{&m_moments.MeanX, MeanX}, std::pair{&m_moments.VarX, VarX},
                                   std::pair{&m_moments.MeanY, MeanY}, std::pair{&m_moments.VarY, VarY}})
        if (!std::isnan(from))
            *to = from;
}
