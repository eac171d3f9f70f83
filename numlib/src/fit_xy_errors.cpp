// The straight-line fit with errors in both coordinates, after fitexy of
// Numerical Recipes: y is rescaled to the variance of x, the chi-square
//   chi2(b) = sum (y - a - b x)^2 / (b^2 sx^2 + sy^2)
// (a at its weighted optimum for each b) is minimised over the angle
// atan(b) of the line, and the parameter errors come from the angles at
// which the chi-square is 1 above its minimum.
//
// The chi-square function reads the data of the last fit from the object
// (m_lineFit); Search_mnbrak, Search_brent and Root_zbrent run the searches
// of search.cpp on it.
//
// Brent's minimiser compares chi-square values, and near the minimum they
// differ from it by c (angle - minimum)^2, which falls below their rounding
// within about the square root of the machine precision of the minimum
// (some 1E-8 in the angle): there the search picks whichever rounded value
// is lowest. The fit therefore ends on the chi-square's slope, whose sign
// is resolved to neighbouring doubles of the line's slope
// (finishAtTheMinimum). The crossings of the minimum + 1 are found as
// distances from the minimum's angle, each to its own rounding (crossing):
// a root finder on the angle itself, which stops within 6E-8 of the angle,
// leaves a crossing 1E-6 from the minimum a few percent off, and one 1E-9
// from it (SDs small beside the data's spread) wholly unresolved. Both work
// on the data as given (ChiSquareOfTheData), not on the rescaled y of the
// object's state, whose rounding far from zero turns the line by more than
// the data resolve.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "SumtrixLib/Search.hpp"
#include "SumtrixLib/Sumtrix.hpp"
#include "variant_number.hpp"

namespace SumtrixLib {

namespace {

// The half turn and the upper starting angle, as the fit has always used them.
constexpr double HalfTurn = 3.14159265;
constexpr double UpperAngle = 1.571;
constexpr double Big = 1E30;
constexpr double Eps = std::numeric_limits<double>::epsilon();
constexpr double QuarterTurn = 1.5707963267948966;

// s = a + b rounded, and what the rounding left: a + b = s + sumError
// exactly (Knuth's TwoSum).
double sumError(double a, double b, double s)
{
    const double bb = s - a;
    return (a - (s - bb)) + (b - bb);
}

// The chi-square of the fit and its slope, evaluated on the data as given
// to the fit (y not rescaled, which would round every y by a unit of its
// last place: far from zero, near 1e9, that turns the line by more than its
// spread resolves) at a slope b + db of y on x, b and db doubles whose sum
// is not rounded:
//   chi2 = sum w r^2, w = 1/(slope^2 sx^2 + sy^2), r = y - a - slope x,
// a at its weighted optimum. This is the chi-square of the rescaled data at
// the angle atan(scale slope), and its weights are those STAT_ChiXY gives
// (a point whose rescaled weight would be below 1E-30 weighs 1E30 there).
// The residuals are taken about the weighted means, each deviation and
// the product b (x - mean x) with what its rounding left, so that they keep
// their digits where the line is steep or the data spread widely beside
// their SDs; db, a small offset, turns the line by less than a double's
// slope can: the crossings of the minimum + 1 lie within 1E-9 of the
// minimum's angle where the SDs are small beside the data's spread.
class ChiSquareOfTheData {
public:
    ChiSquareOfTheData(const BoundedArray<double>& x, const BoundedArray<double>& y, const BoundedArray<double>& sx,
                       const BoundedArray<double>& sy, std::int32_t n, double scale)
        : m_x(x), m_y(y), m_sx(sx), m_sy(sy), m_n(n), m_scale(scale), m_w(static_cast<std::size_t>(n) + 1),
          m_r(static_cast<std::size_t>(n) + 1)
    {
        // The weighted means are taken about the first point, so that
        // their sums are of deviations, not of the data themselves.
        m_refX = x(1);
        m_refY = y(1);
    }

    struct At {
        double chi2 = 0, fall = 0, sumw = 0, meanX = 0, meanY = 0;
    };

    // The chi-square at slope b + db, and -1/2 of its derivative by the
    // slope (positive below the minimum, negative above it):
    //   fall = sum w r (x - mean x) + slope sum sx^2 w^2 r^2.
    // The weights and the residuals stay for intercept() and
    // interceptChange().
    At at(double b, double db)
    {
        const double slope = b + db;
        double sumw = 0.0, sx = 0.0, sy = 0.0;
        for (std::int32_t j = 1; j <= m_n; ++j) {
            const double d = checkedAdd(checkedMul(checkedMul(m_scale * slope, m_sx(j)), m_scale * slope * m_sx(j)),
                                        checkedMul(m_scale * m_sy(j), m_scale * m_sy(j)));
            const double w = d < 1E-30 ? Big * m_scale * m_scale : m_scale * m_scale / d;
            m_w[static_cast<std::size_t>(j)] = w;
            sumw = checkedAdd(sumw, w);
            sx += w * (m_x(j) - m_refX);
            sy += w * (m_y(j) - m_refY);
        }
        At out;
        out.sumw = sumw;
        m_deviationX = sx / sumw;
        m_deviationY = sy / sumw;
        out.meanX = m_refX + m_deviationX;
        out.meanY = m_refY + m_deviationY;
        double chi2 = 0.0, fall = 0.0, bend = 0.0;
        // v - (ref + deviation), a mean kept as the first point and the
        // weighted mean deviation from it, as a double and what its
        // rounding left: the means as doubles would carry a unit of their
        // last place (1E-7 near 1e9) into every residual alike, which moves
        // the chi-square's slope, and with it the minimum, in the tenth
        // digit.
        const auto deviation = [](double v, double ref, double dev, double& rest) {
            const double s1 = v - ref, e1 = sumError(v, -ref, s1);
            const double s2 = s1 - dev;
            rest = e1 + sumError(s1, -dev, s2);
            return s2;
        };
        for (std::int32_t j = 1; j <= m_n; ++j) {
            const auto k = static_cast<std::size_t>(j);
            double dxl = 0.0, dyl = 0.0;
            const double dxh = deviation(m_x(j), m_refX, m_deviationX, dxl);
            const double dyh = deviation(m_y(j), m_refY, m_deviationY, dyl);
            const double p = b * dxh, pl = std::fma(b, dxh, -p);
            const double dx = dxh + dxl;
            const double r = (dyh - p) + (((dyl - pl) - b * dxl) - db * dx);
            m_r[k] = r;
            const double wr = m_w[k] * r;
            chi2 = checkedAdd(chi2, wr * r);
            fall += wr * dx;
            bend += m_sx(j) * m_sx(j) * wr * wr;
        }
        out.chi2 = chi2;
        out.fall = fall + slope * bend;
        m_last = out;
        m_lastSlope = b;
        m_lastOffset = db;
        return out;
    }

    // The intercept of the last evaluation at slope b (db = 0), mean y -
    // b mean x, from the means as the first point and the weighted mean
    // deviation from it: the means as doubles carry a unit of their last
    // place, 1E-7 near 1e9, which b mean x would carry into the intercept,
    // and the F tests of a and b together, which take a + (b - 1) x, on.
    double intercept() const
    {
        const double b = m_lastSlope;
        return std::fma(-b, m_refX, m_refY) + (m_deviationY - b * m_deviationX);
    }

    // Keeps the residuals and weights of the last evaluation as those of
    // the minimum, for interceptChange().
    void keepAsMinimum()
    {
        m_minimumW = m_w;
        // The residuals about the weighted means: what the rounding of the
        // means left in them is the same for every point, and it is taken
        // out, so that their weighted sum is 0 as it is exactly.
        double s = 0.0;
        for (std::int32_t j = 1; j <= m_n; ++j)
            s += m_w[static_cast<std::size_t>(j)] * m_r[static_cast<std::size_t>(j)];
        const double offset = s / m_last.sumw;
        m_minimumR = m_r;
        for (std::int32_t j = 1; j <= m_n; ++j)
            m_minimumR[static_cast<std::size_t>(j)] -= offset;
    }

    // How far the intercept of the last evaluation, at the slope b + db of
    // the minimum's b, lies from the minimum's: with r the residuals and w
    // the weights at the minimum (sum w r = 0) and w' those at b + db,
    //   a' - a = sum w' r / sum w' - db mean' x = sum (w' - w) r / sum w' - db mean' x,
    // which keeps its digits where a' and a, far from zero, share most of
    // theirs.
    double interceptChange() const
    {
        double s = 0.0;
        for (std::int32_t j = 1; j <= m_n; ++j) {
            const auto k = static_cast<std::size_t>(j);
            s += (m_w[k] - m_minimumW[k]) * m_minimumR[k];
        }
        return s / m_last.sumw - m_lastOffset * m_last.meanX;
    }

private:
    const BoundedArray<double>& m_x;
    const BoundedArray<double>& m_y;
    const BoundedArray<double>& m_sx;
    const BoundedArray<double>& m_sy;
    std::int32_t m_n;
    double m_scale;
    double m_refX = 0, m_refY = 0, m_deviationX = 0, m_deviationY = 0;
    std::vector<double> m_w, m_r;
    At m_last;
    double m_lastSlope = 0, m_lastOffset = 0;
    std::vector<double> m_minimumW, m_minimumR;
};

// The offset of the slope y on x, db, at the angle delta from the angle of
// the slope b, both angles those of the rescaled line (tan = scale slope):
//   tan(theta + delta) - tan theta = tan delta (1 + t^2) / (1 - t tan delta),
// t = scale b, divided by the scale: small offsets keep their digits.
double slopeOffset(double b, double delta, double scale)
{
    const double t = scale * b, td = std::tan(delta);
    return td * (1.0 + t * t) / (1.0 - t * td) / scale;
}

// The slope of the minimum of the chi-square near the slope b0 at which
// Brent's minimiser stopped: where the chi-square's slope changes sign,
// bracketed by angles that double from 1E-9, then bisected down to
// neighbouring doubles. b0 itself when no sign change lies within a tenth
// of a radian on its side (a minimum at the vertical, a flat chi-square) or
// when the chi-square there is above that at b0 beyond its rounding.
double finishAtTheMinimum(ChiSquareOfTheData& chi, double b0, double scale, std::int32_t n)
{
    const double f0 = chi.at(b0, 0.0).fall;
    if (!std::isfinite(f0) || f0 == 0.0)
        return b0;
    // The minimum lies on the side where the chi-square falls.
    const double side = f0 > 0.0 ? 1.0 : -1.0;
    const double angle0 = std::atan(scale * b0);
    double nearOffset = 0.0, farOffset = 0.0;
    bool bracketed = false;
    for (double step = 1E-9; step <= 0.1; step *= 2.0) {
        if (std::fabs(angle0 + side * step) >= QuarterTurn)
            return b0;
        farOffset = slopeOffset(b0, side * step, scale);
        const double f = chi.at(b0, farOffset).fall;
        if (!std::isfinite(farOffset) || !std::isfinite(f))
            return b0;
        if (f * side <= 0.0) {
            bracketed = true;
            break;
        }
        nearOffset = farOffset;
    }
    if (!bracketed)
        return b0;
    // near: the chi-square still falls; far: it no longer does. Bisected
    // on the slopes as doubles down to neighbours.
    double nearB = b0 + nearOffset, farB = b0 + farOffset;
    for (int k = 0; k < 200; ++k) {
        const double mid = nearB + (farB - nearB) / 2.0;
        if (mid == nearB || mid == farB)
            break;
        const double f = chi.at(mid, 0.0).fall;
        if (f == 0.0) {
            nearB = farB = mid;
            break;
        }
        if (f * side > 0.0)
            nearB = mid;
        else
            farB = mid;
    }
    const double before = chi.at(b0, 0.0).chi2;
    const double nearChi = chi.at(nearB, 0.0).chi2, farChi = chi.at(farB, 0.0).chi2;
    const double end = farChi < nearChi ? farB : nearB;
    // A sum of n positive terms is rounded by at most about n eps of itself.
    const double rounding = 4.0 * Eps * static_cast<double>(n) * std::fabs(before);
    return std::min(nearChi, farChi) <= before + rounding ? end : b0;
}

// The angle delta in (0, bound] (bound > 0, on the side `side`) from the
// angle of the minimum's slope b at which the chi-square is 1 above its
// minimum chi2min, found to the rounding of delta itself, not of the angle:
// near a minimum whose crossings lie within 1E-9 of it, the angle's own
// rounding is a ten-millionth of that distance. The bracket [0, bound] is
// narrowed by halving bound while the chi-square there still exceeds the
// minimum + 1, then the crossing is found by regula falsi with the
// Illinois step, which keeps the bracket and converges faster than
// halving. NaN when bound does not bracket a crossing.
double crossing(ChiSquareOfTheData& chi, double b, double scale, double chi2min, double side, double bound)
{
    const double target = chi2min + 1.0;
    const auto g = [&](double delta) { return chi.at(b, slopeOffset(b, side * delta, scale)).chi2 - target; };
    double lo = 0.0, glo = -1.0, hi = bound, ghi = g(hi);
    if (!(ghi > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    while (hi > std::numeric_limits<double>::min()) {
        const double mid = hi / 2.0, gm = g(mid);
        if (!std::isfinite(gm))
            return std::numeric_limits<double>::quiet_NaN();
        if (gm > 0.0) {
            hi = mid;
            ghi = gm;
        } else {
            lo = mid;
            glo = gm;
            break;
        }
    }
    // Regula falsi; an end kept twice in a row has its value halved
    // (Illinois), so that the other end moves too.
    int kept = 0;   // +1: the last step moved hi, -1: it moved lo
    for (int k = 0; k < 200 && hi - lo > 2.0 * Eps * hi; ++k) {
        double c = hi - ghi * (hi - lo) / (ghi - glo);
        if (!(c > lo && c < hi))
            c = lo + (hi - lo) / 2.0;
        const double gc = g(c);
        if (gc == 0.0)
            return c;
        if (gc > 0.0) {
            hi = c;
            ghi = gc;
            if (kept == 1)
                glo /= 2.0;
            kept = 1;
        } else {
            lo = c;
            glo = gc;
            if (kept == -1)
                ghi /= 2.0;
            kept = -1;
        }
    }
    return -glo <= ghi ? lo : hi;
}

} // namespace

Variant Sumtrix::Reg_FitRandomXY(const BoundedArray<double>& XArray, const BoundedArray<double>& YArray,
                                 const BoundedArray<double>& SigX, const BoundedArray<double>& SigY, double& a,
                                 double& b, double& siga, double& sigb, double& chi2, double& Q, double Acc)
{
    LineFitState& st = m_lineFit;
    const std::int32_t n = XArray.ubound();
    st.FitX.redim(0, n);
    st.FitY.redim(0, n);
    st.FitSigX.redim(0, n);
    st.FitSigY.redim(0, n);
    st.FitWeight.redim(0, n);

    double ave = 0.0, varx = 0.0, vary = 0.0;
    this->STAT_AveVar(XArray, n, ave, varx);
    this->STAT_AveVar(YArray, n, ave, vary);
    if (vary == 0.0)
        return {};

    // All x equal: no line to rescale to. The division by the zero scale
    // fails the call, here before any search instead of after it.
    if (varx == 0.0)
        raiseError(ErrDivisionByZero);

    // Rescale y so that both variables have the same variance.
    const double scale = checkedSqrt(checkedDiv(varx, vary));
    st.FitCount = n;
    for (std::int32_t j = 1; j <= n; ++j) {
        st.FitX(j) = XArray(j);
        st.FitY(j) = checkedMul(YArray(j), scale);
        st.FitSigX(j) = SigX(j);
        st.FitSigY(j) = checkedMul(SigY(j), scale);
        st.FitWeight(j) = checkedSqrt(checkedAdd(checkedMul(st.FitSigX(j), st.FitSigX(j)),
                                                 checkedMul(st.FitSigY(j), st.FitSigY(j))));
    }

    // The starting slope: the weighted least-squares line.
    {
        std::int32_t mwt = 1;
        double a0 = 0.0, siga0 = 0.0, sigb0 = 0.0, chi20 = 0.0, q0 = 0.0;
        this->Reg_FitXY(st.FitX, st.FitY, st.FitCount, st.FitWeight, mwt, a0, b, siga0, sigb0, chi20, q0);
    }

    // Angles and chi-squares: 1..3 the bracket, 4..6 the angles 0, the
    // starting angle and nearly a quarter turn, kept to find on which sides
    // the chi-square rises by more than 1.
    double ang[7] = {};
    double ch[7] = {};
    st.FitOffset = 0.0;
    ang[1] = 0.0;
    ang[2] = std::atan(b);
    ang[4] = 0.0;
    ang[5] = ang[2];
    ang[6] = UpperAngle;
    for (int j = 4; j <= 6; ++j)
        ch[j] = this->STAT_ChiXY(ang[j]);
    this->Search_mnbrak(ang[1], ang[2], ang[3], ch[1], ch[2], ch[3]);
    chi2 = this->Search_brent(ang[1], ang[2], ang[3], Acc, b);
    // From here on the chi-square is taken on the data as given, at slopes
    // of y on x (ChiSquareOfTheData): the minimum to neighbouring doubles of
    // its slope, the intercept through the weighted means of the data as
    // given, and the crossings of the minimum + 1 to the rounding of their
    // distance from it.
    ChiSquareOfTheData chi(XArray, YArray, SigX, SigY, n, scale);
    const double slope = finishAtTheMinimum(chi, checkedDiv(std::tan(b), scale), scale, n);
    const ChiSquareOfTheData::At minimum = chi.at(slope, 0.0);
    chi.keepAsMinimum();
    chi2 = checkedResult(minimum.chi2);
    a = checkedResult(chi.intercept());
    b = std::atan(scale * slope);
    // The object's state is that of the minimum, as STAT_ChiXY leaves it.
    this->STAT_ChiXY(b);
    Q = this->Gamma_gammq((st.FitCount - 2) / 2.0, chi2 / 2.0);
    const double r2 = checkedDiv(1.0, minimum.sumw);

    // The nearest angles on either side of the minimum whose chi-square
    // exceeds the minimum by more than 1 bound the searches for the
    // crossings.
    double bmx = Big, bmn = Big;
    st.FitOffset = chi2 + 1.0;
    for (int j = 1; j <= 6; ++j) {
        if (ch[j] > st.FitOffset) {
            double d1 = std::fabs(ang[j] - b);
            while (d1 >= HalfTurn)
                d1 -= HalfTurn;
            double d2 = HalfTurn - d1;
            if (ang[j] < b)
                std::swap(d1, d2);
            if (d1 < bmx)
                bmx = d1;
            if (d2 < bmn)
                bmn = d2;
        }
    }
    if (bmx >= Big) {
        sigb = Big;
        siga = Big;
    } else {
        // Each crossing as an angle from the minimum's and the intercept's
        // change there. Where the chi-square of the data as given does not
        // cross within the bound (the bound's chi-square within rounding of
        // the minimum + 1), Brent's root finder searches the chi-square of
        // the object's state.
        const auto side = [&](double direction, double bound, double& intercept) {
            double delta = crossing(chi, slope, scale, chi2, direction, bound);
            if (std::isnan(delta))
                delta = std::fabs(this->Root_zbrent(b, b + direction * bound, Acc) - b);
            chi.at(slope, slopeOffset(slope, direction * delta, scale));
            intercept = chi.interceptChange();
            return delta;
        };
        double amx = 0.0, amn = 0.0;
        bmx = side(1.0, bmx, amx);
        bmn = side(-1.0, bmn, amn);
        const double c = std::cos(b);
        sigb = checkedDiv(checkedSqrt((bmx * bmx + bmn * bmn) / 2.0), checkedMul(scale, c * c));
        siga = checkedSqrt(checkedAdd((amx * amx + amn * amn) / 2.0, r2));
    }
    b = slope;
    return {};
}

double Sumtrix::STAT_ChiXY(const Variant& bang)
{
    LineFitState& st = m_lineFit;
    const double b = std::tan(variantToDouble(bang));
    double sumw = 0.0, avex = 0.0, avey = 0.0;
    for (std::int32_t j = 1; j <= st.FitCount; ++j) {
        const double w = checkedAdd(checkedMul(checkedMul(b, st.FitSigX(j)), checkedMul(b, st.FitSigX(j))),
                                    checkedMul(st.FitSigY(j), st.FitSigY(j)));
        st.FitWeight(j) = w < 1E-30 ? Big : 1.0 / w;
        sumw = checkedAdd(sumw, st.FitWeight(j));
        avex = checkedAdd(avex, checkedMul(st.FitWeight(j), st.FitX(j)));
        avey = checkedAdd(avey, checkedMul(st.FitWeight(j), st.FitY(j)));
    }
    avex = checkedDiv(avex, sumw);
    avey = checkedDiv(avey, sumw);
    st.FitIntercept = checkedSub(avey, checkedMul(b, avex));
    // The residuals y - a - b x about the weighted means, where they do not
    // cancel on data far from zero.
    double result = -st.FitOffset;
    for (std::int32_t j = 1; j <= st.FitCount; ++j) {
        const double r = checkedSub(checkedSub(st.FitY(j), avey), checkedMul(b, checkedSub(st.FitX(j), avex)));
        result = checkedAdd(result, checkedMul(st.FitWeight(j), checkedMul(r, r)));
    }
    return result;
}

Variant Sumtrix::Search_mnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc)
{
    bracketMinimum([this](double x) { return this->STAT_ChiXY(x); }, ax, bx, cx, fa, fb, fc);
    return {};
}

double Sumtrix::Search_brent(double ax, double bx, double cx, double tol, double& xmin)
{
    return brentMinimum([this](double x) { return this->STAT_ChiXY(x); }, ax, bx, cx, tol, xmin);
}

double Sumtrix::Root_zbrent(const Variant& x1, const Variant& x2, const Variant& tol)
{
    return brentRoot([this](double x) { return this->STAT_ChiXY(x); }, variantToDouble(x1), variantToDouble(x2),
                     variantToDouble(tol));
}

} // namespace SumtrixLib
