// Operations on the Matrix record.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SumtrixLib/Sumtrix.hpp"

using namespace SumtrixLib;

namespace {

// Builds an r by c record directly, without Matrix_CreateMatrix, so the operations under test get
// input that does not depend on CreateMatrix. The values fill rows 1..r and columns 1..c in
// row-by-row order.
Matrix make(std::int16_t r, std::int16_t c, const std::vector<double>& rowByRow)
{
    Matrix m;
    m.r = r;
    m.c = c;
    // The lower bounds of 0 give the record a row 0 and a column 0. These hold 0, like the ones
    // CreateMatrix makes, so the two kinds of record have the same shape.
    m.Element.redim(0, r, 0, c);
    std::size_t k = 0;
    for (int i = 1; i <= r; ++i)
        for (int j = 1; j <= c; ++j)
            m.Element(i, j) = rowByRow.at(k++);
    return m;
}

// Reads rows 1..m.r and columns 1..m.c row by row and skips row 0 and column 0, so comparisons see
// only the matrix proper.
std::vector<double> elements(const Matrix& m)
{
    std::vector<double> v;
    for (int i = 1; i <= m.r; ++i)
        for (int j = 1; j <= m.c; ++j)
            v.push_back(m.Element(i, j));
    return v;
}

// Lower bound 0, matching the index CreateMatrix starts reading values from.
BoundedArray<Variant> values(std::initializer_list<Variant> list)
{
    return BoundedArray<Variant>(0, list);
}

// Runs f and returns the error it raised (number 0 when none).
RuntimeError errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e;
    }
    return RuntimeError(0, "", "");
}

// One n by n matrix with its determinant and inverse, all given row by row. The inverse is in the
// same order elements() returns.
struct ReferenceCase {
    const char* name;
    int n;
    std::vector<double> a;
    double det;
    std::vector<double> inverse;
};

const ReferenceCase referenceCases[] = {
#include "reference/matrix_record_cases.inc"
};

} // namespace

TEST(MatrixCreate, FillsRowByRowFromIndexZero)
{
    Sumtrix s;
    struct Case {
        const char* what;
        BoundedArray<Variant> vals;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"four values", values({1.0, 2.0, 3.0, 4.0}), {1, 2, 3, 4}},
        {"one missing value stays 0", values({1.0, 2.0, 3.0}), {1, 2, 3, 0}},
        {"surplus values ignored", values({1.0, 2.0, 3.0, 4.0, 5.0, 6.0}), {1, 2, 3, 4}},
        {"a single value leaves zeros", values({5.0}), {0, 0, 0, 0}},
        {"an empty list leaves zeros", BoundedArray<Variant>(0, -1), {0, 0, 0, 0}},
        {"numbers in other types", values({std::int32_t(7), true, std::string(" 2.5 "), Variant()}), {7, -1, 2.5, 0}},
    };
    for (const Case& c : cases) {
        // Every case asks for the same 2 by 2 size, so only the values list decides the contents.
        const Matrix m = s.Matrix_CreateMatrix(2, 2, c.vals);
        EXPECT_EQ(m.r, 2) << c.what;
        EXPECT_EQ(m.c, 2) << c.what;
        EXPECT_EQ(elements(m), c.expected) << c.what;
        // Row 0 and column 0 exist and hold 0.
        EXPECT_EQ(m.Element(0, 0), 0.0) << c.what;
        EXPECT_EQ(m.Element(2, 0), 0.0) << c.what;
        EXPECT_EQ(m.Element(0, 2), 0.0) << c.what;
    }
    // Values taken from absolute index 0, whatever the array's lower bound.
    const BoundedArray<Variant> shifted(-1, {9.0, 1.0, 2.0});
    // The array holds 9 at index -1, 1 at index 0 and 2 at index 1. Reading from absolute index 0
    // gives 1 and 2, and the third element has no value, so it stays 0.
    EXPECT_EQ(elements(s.Matrix_CreateMatrix(1, 3, shifted)), (std::vector<double>{1, 2, 0}));
    // A wide record: more elements than a 16-bit counter reaches.
    BoundedArray<Variant> many(0, 40000 - 1);
    for (int k = 0; k < 40000; ++k)
        many(k) = double(k);
    const Matrix big = s.Matrix_CreateMatrix(200, 200, many);
    // In row-by-row order, element (200, 200) is value (200-1)*200 + (200-1) = 39999. Getting it
    // shows the count ran past 32767.
    EXPECT_EQ(big.Element(200, 200), 39999.0);
}

// Each faulting call must raise a RuntimeError whose number, source and description match
// character for character. Size checks give number 1000 with a "MatrixLib - ..." source.
// Subscript, type and division faults give 9, 13 and 11 with source "SumtrixLib".
TEST(MatrixErrors, TheEightDescriptionsAndOtherFaults)
{
    Sumtrix s;
    const Matrix m22 = make(2, 2, {1, 2, 3, 4});
    const Matrix m23 = make(2, 3, {1, 2, 3, 4, 5, 6});
    const Matrix m33singular = make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // A default record, which the cases treat as 0 by 0.
    const Matrix empty;
    struct Case {
        const char* what;
        std::function<void()> call;
        int number;
        const char* source;
        const char* description;
    };
    const Case cases[] = {
        {"create m = 0", [&] { s.Matrix_CreateMatrix(0, 3, values({})); }, 1000, "MatrixLib - CreateMatrix",
         "Cannot create matrix with dimention = 0!"},
        {"create n = 0", [&] { s.Matrix_CreateMatrix(3, 0, values({})); }, 1000, "MatrixLib - CreateMatrix",
         "Cannot create matrix with dimention = 0!"},
        {"add", [&] { s.Matrix_AddMatrix(m22, m23); }, 1000, "MatrixLib - AddMatrix",
         "Cannot add matrices of different dimentions!"},
        {"subtract", [&] { s.Matrix_SubMatrix(m23, m22); }, 1000, "MatrixLib - SubMatrix",
         "Cannot subtract matrices of different dimentions!"},
        {"multiply", [&] { s.Matrix_MultiplyMatrix(m23, m23); }, 1000, "MatrixLib - MultiplyMatrix",
         "Matrices not compatable for multiplication!"},
        {"determinant non-square", [&] { s.Matrix_Determinant(m23); }, 1000, "MatrixLib - Determinant",
         "Cannot calculate Determinant of non-square matrix!"},
        {"determinant 0 by 0", [&] { s.Matrix_Determinant(empty); }, 1000, "MatrixLib - Determinant",
         "Matrix too small to calculate Determinant! "},
        {"invert non-square", [&] { s.Matrix_InvertMatrix(m23); }, 1000, "MatrixLib - InvertMatrix",
         "Cannot invert a non-square matrix!"},
        {"invert singular", [&] { s.Matrix_InvertMatrix(m33singular); }, 1000, "MatrixLib - InvertMatrix",
         "Cannot invert matrix with Determinant = 0!"},
        {"minor of a single row", [&] { s.Matrix_SubMat(make(1, 3, {1, 2, 3}), 1, 1); }, 1000,
         "MatrixLib - CreateMatrix", "Cannot create matrix with dimention = 0!"},
        {"transpose of a 0 by 0 record", [&] { s.Matrix_TransposeMatrix(empty); }, 1000,
         "MatrixLib - CreateMatrix", "Cannot create matrix with dimention = 0!"},
        {"negative size", [&] { s.Matrix_CreateMatrix(-1, 2, values({})); }, 9, "SumtrixLib",
         "Subscript out of range"},
        {"value not a number", [&] { s.Matrix_CreateMatrix(1, 2, values({1.0, std::string("x")})); }, 13,
         "SumtrixLib", "Type mismatch"},
        {"invert [[0]]", [&] { s.Matrix_InvertMatrix(make(1, 1, {0})); }, 11, "SumtrixLib", "Division by zero"},
        {"record shorter than its size", [&] { Matrix bad = make(2, 2, {1, 2, 3, 4}); bad.r = 3; s.Matrix_ScaleMatrix(bad, 2); },
         9, "SumtrixLib", "Subscript out of range"},
    };
    // The descriptions are compared exactly, so their spelling and the trailing space of the 0 by
    // 0 determinant message must stay as they are.
    for (const Case& c : cases) {
        const RuntimeError e = errorOf(c.call);
        EXPECT_EQ(e.number(), c.number) << c.what;
        EXPECT_EQ(e.source(), c.source) << c.what;
        EXPECT_EQ(e.description(), c.description) << c.what;
    }
}

TEST(MatrixArithmetic, TransposeScaleAddSubtractMultiply)
{
    Sumtrix s;
    const Matrix a = make(2, 3, {1, 2, 3, 4, 5, 6});
    const Matrix b = make(2, 3, {0.5, -1, 2, 10, 0, -6});
    // Transposing the 2 by 3 gives a 3 by 2 whose row k is column k of a.
    const Matrix t = s.Matrix_TransposeMatrix(a);
    EXPECT_EQ(t.r, 3);
    EXPECT_EQ(t.c, 2);
    EXPECT_EQ(elements(t), (std::vector<double>{1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(elements(s.Matrix_ScaleMatrix(a, -0.5)), (std::vector<double>{-0.5, -1, -1.5, -2, -2.5, -3}));
    EXPECT_EQ(elements(s.Matrix_AddMatrix(a, b)), (std::vector<double>{1.5, 1, 5, 14, 5, 0}));
    EXPECT_EQ(elements(s.Matrix_SubMatrix(a, b)), (std::vector<double>{0.5, 3, 1, -6, 5, 12}));
    // 2 by 3 times 3 by 4 gives 2 by 4.
    const Matrix c = make(3, 4, {1, 0, 2, -1, 0, 1, 1, 2, 3, -2, 0, 1});
    const Matrix p = s.Matrix_MultiplyMatrix(a, c);
    EXPECT_EQ(p.r, 2);
    EXPECT_EQ(p.c, 4);
    // First row traced: (1, 2, 3) times column 1 (1, 0, 3) gives 1 + 0 + 9 = 10. Times column 2
    // (0, 1, -2) it gives 0 + 2 - 6 = -4.
    EXPECT_EQ(elements(p), (std::vector<double>{10, -4, 4, 6, 22, -7, 13, 12}));
    // The arguments are left as they were.
    EXPECT_EQ(elements(a), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST(MatrixFillHalf, MirrorsOneTriangleOfASquareRecord)
{
    Sumtrix s;
    Matrix m = make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // true copies the upper triangle onto the lower one: element (2, 1) takes element (1, 2),
    // which is 2, and the diagonal stays.
    s.Matrix_FillHalf(m, true);
    EXPECT_EQ(elements(m), (std::vector<double>{1, 2, 3, 2, 5, 6, 3, 6, 9}));
    m = make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // false copies the other way: element (1, 2) takes element (2, 1), which is 4.
    s.Matrix_FillHalf(m, false);
    EXPECT_EQ(elements(m), (std::vector<double>{1, 4, 7, 4, 5, 8, 7, 8, 9}));
    Matrix wide = make(2, 3, {1, 2, 3, 4, 5, 6});
    s.Matrix_FillHalf(wide, true);
    // A non-square record is left unchanged.
    EXPECT_EQ(elements(wide), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST(MatrixDeterminant, WorkedExamplesAndZeroPivots)
{
    Sumtrix s;
    struct Case {
        const char* what;
        Matrix m;
        double det;
    };
    const Case cases[] = {
        {"1 by 1", make(1, 1, {-3.5}), -3.5},
        {"2 by 2", make(2, 2, {1, 2, 3, 4}), -2},
        {"singular: the last pivot is 0", make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 0},
        {"look-ahead adds row 3 to row 2 twice", make(3, 3, {1, 1, 0, 1, 1, 1, 0, 1, 1}), -1},
        // A zero first pivot is exchanged with the first lower row that is
        // non-zero in its column (an exchange changes the sign).
        {"permutation", make(3, 3, {0, 1, 0, 1, 0, 0, 0, 0, 1}), -1},
        {"zero first pivot, exchange with row 3", make(3, 3, {0, 1, 2, 0, 3, 4, 5, 6, 7}), 5 * (1 * 4 - 2 * 3)},
        {"zero pivot in the middle", make(4, 4, {1, 2, 0, 0, 2, 4, 1, 0, 0, 1, 0, 0, 0, 0, 0, 3}), -3},
        {"a zero column", make(3, 3, {0, 1, 2, 0, 3, 4, 0, 6, 7}), 0},
        {"triangular with a zero diagonal", make(3, 3, {1, 5, 6, 0, 0, 7, 0, 0, 2}), 0},
    };
    // EXPECT_DOUBLE_EQ allows a few units of the last place. The integer cases still pin the sign
    // and value that each exchange and zero pivot must give.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(s.Matrix_Determinant(c.m), c.det) << c.what;
}

TEST(MatrixDeterminant, AgreesWithR)
{
    Sumtrix s;
    for (const ReferenceCase& rc : referenceCases) {
        // The record's sizes are 16-bit, so the reference size is narrowed before building the
        // record.
        const Matrix m = make(static_cast<std::int16_t>(rc.n), static_cast<std::int16_t>(rc.n), rc.a);
        // Elimination with a row exchange only at an exactly zero pivot,
        // against LAPACK's partial pivoting: the two round differently, by a
        // few units of the last place times the (small) growth of these
        // well-conditioned test matrices.
        EXPECT_NEAR(s.Matrix_Determinant(m), rc.det, 1e-12 * std::fabs(rc.det)) << rc.name;
    }
}

TEST(MatrixInvert, WorkedExamplesAndR)
{
    Sumtrix s;
    EXPECT_EQ(elements(s.Matrix_InvertMatrix(make(1, 1, {4}))), (std::vector<double>{0.25}));
    // Determinant -2 and adjugate [[4, -2], [-3, 1]] divided by -2 give [[-2, 1], [1.5, -0.5]].
    // These are exact in binary, so EXPECT_EQ applies.
    EXPECT_EQ(elements(s.Matrix_InvertMatrix(make(2, 2, {1, 2, 3, 4}))), (std::vector<double>{-2, 1, 1.5, -0.5}));
    for (const ReferenceCase& rc : referenceCases) {
        const Matrix m = make(static_cast<std::int16_t>(rc.n), static_cast<std::int16_t>(rc.n), rc.a);
        const Matrix inv = s.Matrix_InvertMatrix(m);
        ASSERT_EQ(inv.r, rc.n) << rc.name;
        ASSERT_EQ(inv.c, rc.n) << rc.name;
        // The largest magnitude in the reference inverse sets one absolute tolerance for every
        // element. Elements near 0 are therefore judged on that scale rather than on their own
        // size.
        double scale = 0.0;
        for (double v : rc.inverse)
            scale = std::max(scale, std::fabs(v));
        const std::vector<double> got = elements(inv);
        // The adjugate divided by the determinant against LAPACK's solve:
        // both are exact to about cond(A) units of the last place.
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], rc.inverse[k], 1e-12 * scale) << rc.name << " element " << k;
    }
}

TEST(MatrixBlocks, InsertCombineAndBlocksThatDoNotFit)
{
    Sumtrix s;
    const Matrix dest = make(3, 4, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    const Matrix src = make(2, 2, {5, 6, 7, 8});
    // The source's (1, 1) lands at destination (2, 3), and its four values replace the
    // destination's.
    EXPECT_EQ(elements(s.Matrix_InsertMatrix(dest, src, 2, 3)),
              (std::vector<double>{1, 1, 1, 1, 1, 1, 5, 6, 1, 1, 7, 8}));
    // Combine adds instead of replacing: 1 + 5 = 6, 1 + 6 = 7, 1 + 7 = 8 and 1 + 8 = 9 at rows 1
    // and 2, columns 1 and 2.
    EXPECT_EQ(elements(s.Matrix_CombineMatrix(dest, src, 1, 1)),
              (std::vector<double>{6, 7, 1, 1, 8, 9, 1, 1, 1, 1, 1, 1}));
    // A source as large as the destination is copied whole.
    EXPECT_EQ(elements(s.Matrix_InsertMatrix(src, make(2, 2, {9, 8, 7, 6}), 1, 1)), (std::vector<double>{9, 8, 7, 6}));
    // Both calls return new records and leave dest as it was.
    EXPECT_EQ(elements(dest), std::vector<double>(12, 1.0));

    struct Case {
        const char* what;
        Matrix src;
        std::int16_t mPos, nPos;
    };
    // A 2 by 2 source placed at row 3 of the 3-row destination needs row 4. Placed at column 4 of
    // the 4-column destination, it needs column 5. Row or column 0, negative positions and a 4-row
    // source all leave the matrix too, and each must raise 9.
    const Case outside[] = {
        {"past the last row", src, 3, 1},
        {"past the last column", src, 1, 4},
        {"row 0", src, 0, 1},
        {"column 0", src, 1, 0},
        {"negative position", src, -1, 1},
        {"source taller than the destination", make(4, 1, {1, 2, 3, 4}), 1, 1},
    };
    for (const Case& c : outside) {
        EXPECT_EQ(errorOf([&] { s.Matrix_InsertMatrix(dest, c.src, c.mPos, c.nPos); }).number(), 9) << c.what;
        EXPECT_EQ(errorOf([&] { s.Matrix_CombineMatrix(dest, c.src, c.mPos, c.nPos); }).number(), 9) << c.what;
    }
}

TEST(MatrixRowsAndColumns, SwapAndMinor)
{
    Sumtrix s;
    const Matrix m = make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Swapping rows 1 and 3 exchanges the first and last three values and leaves row 2 in place.
    EXPECT_EQ(elements(s.Matrix_SwapRow(m, 1, 3)), (std::vector<double>{7, 8, 9, 4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(elements(s.Matrix_SwapCol(m, 2, 3)), (std::vector<double>{1, 3, 2, 4, 6, 5, 7, 9, 8}));
    EXPECT_EQ(errorOf([&] { s.Matrix_SwapRow(m, 1, 4); }).number(), 9);
    EXPECT_EQ(errorOf([&] { s.Matrix_SwapCol(m, -1, 2); }).number(), 9);

    // SubMat removes the given row and column: without row 2 and column 2, 1, 3, 7 and 9 remain.
    EXPECT_EQ(elements(s.Matrix_SubMat(m, 2, 2)), (std::vector<double>{1, 3, 7, 9}));
    EXPECT_EQ(elements(s.Matrix_SubMat(m, 1, 3)), (std::vector<double>{4, 5, 7, 8}));
    EXPECT_EQ(elements(s.Matrix_SubMat(m, 3, 1)), (std::vector<double>{2, 3, 5, 6}));
    // A row or column outside the matrix is an error, not a silently
    // dropped first or last row.
    const std::pair<std::int16_t, std::int16_t> outside[] = {{0, 1}, {4, 1}, {1, 0}, {1, 4}, {-2, 2}};
    // Row 0, column 0 and positions past 3 or negative must raise error 9 for either index.
    for (const auto& cell : outside)
        EXPECT_EQ(errorOf([&] { s.Matrix_SubMat(m, cell.first, cell.second); }).number(), 9)
            << cell.first << "," << cell.second;
}

TEST(MatrixPrint, AppendsDefaultTextFormRowByRow)
{
    Sumtrix s;
    std::string text = "start:";
    s.Matrix_PrintMatrix(make(2, 2, {1, 2, 3, 4}), text);
    // Each element is written in text form with nothing between elements of a row. Each row ends
    // in CR LF, and the text goes after what the string already held.
    EXPECT_EQ(text, "start:12\r\n34\r\n");

    struct Case {
        double v;
        const char* text;
    };
    // The rows fix the text form: up to fifteen significant digits, so 1/3 shows fifteen 3s and
    // 2/3 rounds its last digit up to 7. A fifteen-digit integer stays plain, while 1e15 and
    // 1.5e-7 take the E form with a sign and at least two exponent digits. 0.00001 stays plain and
    // zero is "0".
    const Case forms[] = {
        {0.5, "0.5"},
        {-3.25, "-3.25"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {-2.5e20, "-2.5E+20"},
        {0.00001, "0.00001"},
        {1.5e-7, "1.5E-07"},
        {0.0, "0"},
    };
    for (const Case& c : forms) {
        std::string t;
        s.Matrix_PrintMatrix(make(1, 1, {c.v}), t);
        EXPECT_EQ(t, std::string(c.text) + "\r\n") << c.v;
    }
}
