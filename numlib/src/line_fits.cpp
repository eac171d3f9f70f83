// Straight-line fits and the mean/variance helper they share.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "SumtrixLib/Sumtrix.hpp"
#include "SumtrixLib/AccurateLine.hpp"
#include "accurate_sums.hpp"
#include "far_means.hpp"

namespace SumtrixLib {

namespace {

// Reg_FitXY (first = 1) and Reg_FitXY0 (first = 0): the least-squares line
// of Numerical Recipes' fit on elements first..first+ndata-1, weighted by
// sig unless mwt is 0: the slope from sums about the weighted means of x
// and y (t = x - sx/ss against y - sy/ss) instead of raw sums of squares,
// so data far from zero keep their digits. Centring y changes nothing in
// exact arithmetic, since the t sum to zero.
// b, mwt and the other outputs are the caller's variables and are written as
// the fit goes, so a failure leaves them where it stopped. Without weights
// the line is `formed` where the caller has it already (leastSquaresLine of
// the same points), else formed here.
void fitXYFrom(Sumtrix& self, const BoundedArray<double>& XArray, const BoundedArray<double>& YArray,
               std::int32_t ndata, const BoundedArray<double>& sig, std::int32_t& mwt, double& a,
               double& b, double& siga, double& sigb, double& chi2, double& Q, std::int32_t first,
               const LeastSquaresLine* formed = nullptr)
{
    // The last element, worked out where first + ndata - 1 cannot overflow;
    // the largest index is as far as any array reaches.
    const std::int32_t last = ndata < 1 ? first - 1
                                        : static_cast<std::int32_t>(std::min<std::int64_t>(
                                              static_cast<std::int64_t>(first) + ndata - 1, INT32_MAX));
    b = 0.0;
    // One zero sig makes the whole fit unweighted, and the caller sees mwt = 0.
    if (mwt != 0) {
        for (std::int32_t i = first; i <= last; ++i) {
            if (sig(i) == 0.0) {
                mwt = 0;
                break;
            }
        }
    }
    const bool weighted = mwt != 0;

    double ss = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    if (weighted) {
        for (std::int32_t i = first; i <= last; ++i) {
            const double wt = checkedDiv(1.0, checkedMul(sig(i), sig(i)));
            ss = checkedAdd(ss, wt);
            sx = checkedAdd(sx, checkedMul(XArray(i), wt));
            sy = checkedAdd(sy, checkedMul(YArray(i), wt));
        }
    } else {
        for (std::int32_t i = first; i <= last; ++i) {
            sx = checkedAdd(sx, XArray(i));
            sy = checkedAdd(sy, YArray(i));
        }
        ss = ndata;
    }
    // The means. Without weights the line to more than a double's digits
    // (LeastSquaresLine): its means, sums and slope, from the deviations
    // about means that keep what their rounding left of them, so that data
    // far from zero keep the digits of their spread.
    const double sxoss = checkedDiv(sx, ss);
    const double syoss = checkedDiv(sy, ss);
    LeastSquaresLine exact;
    if (!weighted && ndata >= 1)
        exact = formed ? *formed : leastSquaresLine(XArray, YArray, first, last);

    double st2 = 0.0;
    if (weighted) {
        for (std::int32_t i = first; i <= last; ++i) {
            const double t = checkedDiv(XArray(i) - sxoss, sig(i));
            st2 = checkedAdd(st2, checkedMul(t, t));
            b = checkedAdd(b, checkedDiv(checkedMul(t, checkedSub(YArray(i), syoss)), sig(i)));
        }
        b = checkedDiv(b, st2);
        a = checkedDiv(checkedSub(sy, checkedMul(sx, b)), ss);
    } else {
        // The line passes through the means, with the slope to more than
        // a double's digits: a = my - b mx from it, and Sxx its own.
        st2 = exact.Sxx;
        b = exact.slope();
        a = exact.intercept();
    }
    siga = checkedSqrt(checkedDiv(1.0 + checkedDiv(checkedMul(sx, sx), checkedMul(ss, st2)), ss));
    sigb = checkedSqrt(checkedDiv(1.0, st2));

    chi2 = 0.0;
    Q = 1.0;
    // The residuals y - a - b x, formed about the weighted means (the line
    // passes through them) so that they do not cancel on data far from zero.
    if (weighted) {
        for (std::int32_t i = first; i <= last; ++i) {
            const double e = checkedDiv((YArray(i) - syoss) - b * (XArray(i) - sxoss), sig(i));
            chi2 = checkedAdd(chi2, checkedMul(e, e));
        }
        // The errors stay those implied by the sig values; Q tells whether
        // the scatter agrees with them.
        if (ndata > 2)
            Q = self.Gamma_gammq((ndata - 2) / 2.0, chi2 / 2.0);
    } else {
        // The residuals of the exact line: a slope rounded to a double turns
        // the line about the means, and a point far from the others puts
        // the near points 1e12 from them, where that moves their residuals
        // by 1e-4.
        for (std::int32_t i = first; i <= last; ++i) {
            const double e = exact.residual(XArray(i), YArray(i));
            chi2 = checkedAdd(chi2, checkedMul(e, e));
        }
        // Without weights the errors are scaled by the scatter about the line.
        const double sigdat = checkedSqrt(checkedDiv(chi2, static_cast<double>(ndata) - 2.0));
        siga = checkedMul(siga, sigdat);
        sigb = checkedMul(sigb, sigdat);
    }
}

} // namespace

Variant Sumtrix::Reg_FitXY(const BoundedArray<double>& XArray, const BoundedArray<double>& YArray,
                           std::int32_t ndata, const BoundedArray<double>& sig,
                           InOut<std::int32_t> mwt, double& a, double& b, double& siga,
                           double& sigb, double& chi2, double& Q)
{
    fitXYFrom(*this, XArray, YArray, ndata, sig, mwt.get(), a, b, siga, sigb, chi2, Q, 1);
    return {};
}

Variant Sumtrix::Reg_FitXY0(const BoundedArray<double>& XArray, const BoundedArray<double>& YArray,
                            std::int32_t ndata, const BoundedArray<double>& sig,
                            InOut<std::int32_t> mwt, double& a, double& b, double& siga,
                            double& sigb, double& chi2, double& Q)
{
    fitXYFrom(*this, XArray, YArray, ndata, sig, mwt.get(), a, b, siga, sigb, chi2, Q, 0);
    return {};
}

void fitXYOnLine(Sumtrix& lib, const LeastSquaresLine& line, const BoundedArray<double>& XArray,
                 const BoundedArray<double>& YArray, std::int32_t ndata, double& a, double& b, double& siga,
                 double& sigb, double& chi2, double& Q)
{
    std::int32_t mwt = 0;
    fitXYFrom(lib, XArray, YArray, ndata, BoundedArray<double>(), mwt, a, b, siga, sigb, chi2, Q, 1, &line);
}

Variant Sumtrix::Reg_FitXYPerpendicular(const BoundedArray<double>& XArray,
                                        const BoundedArray<double>& YArray, std::int32_t ndata,
                                        double& a, double& b, double /*siga*/, double /*sigb*/,
                                        BoundedArray<double>& Residue, double& r)
{
    // The means and the spreads and co-spread about them (accurate_sums.hpp),
    // so that data far from zero keep their digits (the same values as
    // Sy2 - n my^2, Sx2 - n mx^2 and Sxy - n mx my in exact arithmetic).
    // The means are those of STAT_AveVar, which gives fewer than two points
    // means of 0: their sums are about 0.
    CentredSums sums;
    if (ndata >= 2) {
        sums = formCentredSums(
                   ndata, ndata, [&](std::int64_t i) { return XArray(static_cast<std::int32_t>(i)); },
                   [&](std::int64_t i) { return YArray(static_cast<std::int32_t>(i)); })
                   .orRaise();
    } else {
        for (std::int32_t i = 1; i <= ndata; ++i) {
            sums.Syy = checkedMul(YArray(i), YArray(i));
            sums.Sxx = checkedMul(XArray(i), XArray(i));
            sums.Sxy = checkedMul(XArray(i), YArray(i));
        }
    }
    const double Syy = sums.Syy, Sxx = sums.Sxx, Sxy = sums.Sxy;
    // Setting the derivative of the summed squared perpendicular distances
    // to zero gives b^2 + 2 B b - 1 = 0: two perpendicular lines through the
    // centroid, one the minimum and one the maximum.
    const double B = checkedDiv((Syy - Sxx) * 0.5, -Sxy);
    // The roots are -B + root and -B - root, whose product is -1: the one
    // whose terms add is formed so, the other as -1 over it, since its
    // terms cancel where |B| is large (a slope near 0 or a steep one).
    const double root = checkedSqrt(checkedAdd(checkedMul(B, B), 1.0));
    const double b1 = B < 0.0 ? -B + root : checkedDiv(-1.0, -B - root);
    const double b2 = B < 0.0 ? checkedDiv(-1.0, b1) : -B - root;
    // Each line passes through the means, with what their rounding left.
    const auto through = [&sums](double slope) {
        return (sums.my.value - sums.mx.value * slope) + (sums.my.rest - slope * sums.mx.rest);
    };
    const double a1 = through(b1);
    const double a2 = through(b2);

    // The choice is made on the sums of absolute perpendicular distances;
    // a tie takes the second root. Both lines pass through the centroid, so
    // the distances come from the deviations too.
    const double norm1 = checkedSqrt(checkedAdd(checkedMul(b1, b1), 1.0));
    const double norm2 = checkedSqrt(checkedAdd(checkedMul(b2, b2), 1.0));
    double D1 = 0.0;
    double D2 = 0.0;
    for (std::int32_t i = 1; i <= ndata; ++i) {
        const double dx = sums.dx(XArray(i));
        const double dy = sums.dy(YArray(i));
        D1 = checkedAdd(D1, std::fabs(dy - b1 * dx) / norm1);
        D2 = checkedAdd(D2, std::fabs(dy - b2 * dx) / norm2);
    }
    if (D1 < D2) {
        a = a1;
        b = b1;
    } else {
        a = a2;
        b = b2;
    }

    // r is added to, not reset: callers pass 0 for the plain sum.
    const double denom = b * b + 1.0;
    for (std::int32_t i = 1; i <= ndata; ++i) {
        const double e = sums.dy(YArray(i)) - b * sums.dx(XArray(i));
        const double d2 = checkedDiv(checkedMul(e, e), denom);
        Residue(i) = std::sqrt(d2);
        r = checkedAdd(r, d2);
    }
    return {};
}

Variant Sumtrix::STAT_AveVar(const BoundedArray<double>& data, std::int32_t n, double& ave,
                             double& Var)
{
    ave = 0.0;
    Var = 0.0;
    if (n < 2)
        return {};
    ave = accurateMean(data, n);
    // Corrected two-pass variance: the (sum of s)^2 / n term removes what
    // rounding is left in the mean.
    double ep = 0.0;
    double ss = 0.0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const double s = data(i) - ave;
        ep += s;
        ss = checkedAdd(ss, checkedMul(s, s));
    }
    Var = (ss - ep * ep / n) / (n - 1);
    return {};
}

} // namespace SumtrixLib
