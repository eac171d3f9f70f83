// The chart view offscreen: what a picture of it shows (regions and colours,
// never exact pixels), where a double click lands, and the copy.
#include <QApplication>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

#include "charts/chart_view.hpp"
#include "charts/histogram_chart.hpp"
#include "charts/xy_chart.hpp"
#include "support/chart_pictures.hpp"
#include "support/scripted_platform_services.hpp"

namespace {

// Red also colours the line chart's pen further down, where the picture must then hold more than
// 30 red pixels.
const ChartColor Red{255, 0, 0};
// Green equals the colour scatter() gives hidden series 7, so the first picture must show none of
// it. The style test reuses it for the mean line, which is then the only green in that picture.
const ChartColor Green{0, 160, 0};

// A scatter of the command's kind: points (red filled squares), the Y = X
// line (blue), and a hidden series 7 (green) whose cells hold values.
XYPlot scatter()
{
    XYPlot plot;
    const double pts[][2] = {{1, 2}, {3, 2.5}, {5, 7}, {8, 7.5}, {9, 4}};
    // Six rows by eight columns, so that rows 1 to 5 and columns 1 to 7 fit with the indices
    // counted from 1 below.
    plot.PlotData = PlotMatrix(6, 8);
    for (int r = 1; r <= 5; ++r) {
        const double x = pts[r - 1][0];
        const double y = pts[r - 1][1];
        // Every column but 3 and 7 holds X itself, so a series drawn from one of them lies on Y =
        // X. For the point (5, 7), columns 1, 2, 4, 5 and 6 get 5, column 3 gets 7 and column 7
        // gets 3.
        for (int c : {1, 2, 4, 5, 6})
            plot.PlotData.set(r, c, x);
        plot.PlotData.set(r, 3, y);
        plot.PlotData.set(r, 7, 10 - y);
    }
    plot.n = 5;
    plot.Cols = 5;
    plot.TitleText = QStringLiteral("Observed vs Model-Predicted");
    // The footnote's count matches n, the five rows filled above.
    plot.FootnoteTitle = pointCountFootnote(5);
    plot.AxisXTitle = QStringLiteral("Model-Predicted (X)");
    plot.AxisYTitle = QStringLiteral("Observed (Y)");
    // Series 3 and 7 get marker style 10, which the marker test below counts among the filled
    // styles (9 and up).
    plot.Marker = {0, 0, 0, 10, 0, 0, 0, 10};
    // Read per series, the three colour arrays give series 3 (255, 0, 0), series 5 (0, 0, 255) and
    // series 7 (0, 160, 0). These are the red, blue and green the picture tests look for.
    plot.MarkerColor1 = {0, 0, 0, 255, 0, 0, 0, 0};
    plot.MarkerColor2 = {0, 0, 0, 0, 0, 0, 0, 160};
    plot.MarkerColor3 = {0, 0, 0, 0, 0, 255, 0, 0};
    return plot;
}

// The text of a text item of the scene, empty for other items.
QString itemText(QGraphicsItem* item)
{
    // Labels can be either kind of text item, so both casts are tried in turn. shownTicks relies
    // on the empty result to skip every other item.
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
        return text->toPlainText();
    if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item))
        return text->text();
    return QString();
}

class ChartViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sized and shown before it is filled, so plotArea, titleRect and positionOf describe a
        // laid-out widget.
        view.resize(520, 480);
        view.show();
        const XYPlot plot = scatter();
        ChartModel& chart = view.edit();
        fillXYChart(chart, plot);
        // Styles all seven series, including the hidden series 7, with the same final flag.
        for (int s = 1; s <= 7; ++s)
            styleXYSeries(chart, plot, s, true);
        chart.Plot.WallPen.Style = 0;
        // Later tests take pictures straight after edit() without calling Refresh, so they rely on
        // toImage picking up those edits.
        view.Refresh();
    }

    // Members are built in declaration order: dir must exist before platform takes its path, and
    // view is built after platform and destroyed before it. The copy test reads the clipboard back
    // from platform.
    QTemporaryDir dir;
    ScriptedPlatform platform{dir.path()};
    ChartView view;
};

} // namespace

TEST_F(ChartViewTest, PictureShowsTheSeriesInTheirColours)
{
    const QImage image = view.toImage();
    ASSERT_EQ(image.size(), view.size());
    for (const ChartModel::Point& p : view.model().points(3))
        EXPECT_GT(pixelsNear(image, view.positionOf(3, p.x, p.y), 3, Qt::red), 10) << "row " << p.row;
    // The line Y = X between (1, 1) and (9, 9).
    EXPECT_GT(pixelsNear(image, view.positionOf(5, 5, 5), 2, Qt::blue), 0);
    // Series 7 is hidden: its values are never drawn.
    EXPECT_EQ(pixelsInImage(image, QColor(0, 160, 0)), 0);
    // Titles in black above and beside the plot; nothing but white far from it.
    EXPECT_GT(pixelsNear(image, view.titleRect().center(), 6, Qt::black), 5);
    EXPECT_GT(pixelsNear(image, view.axisTitleRect(1).center(), 6, Qt::black), 5);
    const QRectF plot = view.plotArea();
    // Exactly 49 means every pixel of the 7 by 7 square is white. The spot 30 % across and 15 %
    // down lies far from the points, the Y = X line and the titles. The style test and the
    // double-click test reuse the same spot.
    EXPECT_EQ(pixelsNear(image, QPointF(plot.left() + 0.3 * plot.width(), plot.top() + 0.15 * plot.height()), 3,
                         Qt::white),
              49);
}

TEST_F(ChartViewTest, StylesShowInThePicture)
{
    ChartModel& chart = view.edit();
    chart.Plot.Backdrop.FillStyle = 1;
    chart.Plot.Backdrop.BrushStyle = 1;
    chart.Plot.Backdrop.BrushFillColor = {255, 255, 0};
    chart.Backdrop.FillStyle = 1;
    chart.Backdrop.BrushStyle = 1;
    // The plot backdrop becomes yellow and the chart's backdrop cyan, so the two areas can be told
    // apart by colour.
    chart.Backdrop.BrushFillColor = {0, 255, 255};
    ChartStatLine& stat = chart.SeriesCollection(3).StatLine;
    stat.Flag = ChartStatLine::Mean;
    stat.VtColor = Green;
    stat.Width = 2;
    const QImage image = view.toImage();
    const QRectF plot = view.plotArea();
    EXPECT_GT(pixelsNear(image, QPointF(plot.left() + 0.3 * plot.width(), plot.top() + 0.15 * plot.height()), 3,
                         QColor(255, 255, 0)),
              40);
    // Three pixels in from the left edge lies outside the plot area, so only the chart's backdrop
    // colour can show there.
    EXPECT_GT(pixelsNear(image, QPointF(3, image.height() / 2.0), 2, QColor(0, 255, 255)), 10);
    // The mean of the points' Y (4.6) as a line across the plot.
    const QPointF mean = view.positionOf(3, 6.5, 4.6);
    EXPECT_GT(pixelsNear(image, mean, 2, QColor(0, 160, 0)), 3);

    // A brush style of 0 takes the colour away, the fill style stays.
    view.edit().Plot.Backdrop.BrushStyle = 0;
    // FillStyle stays 1 here, so it is the brush style alone that must remove every yellow pixel.
    EXPECT_EQ(pixelsInImage(view.toImage(), QColor(255, 255, 0)), 0);
}

TEST_F(ChartViewTest, CategoryChartsShowEachSeries)
{
    // Each type code is refilled with the same bins and colours, so a failure names the type it
    // came from.
    for (int type : {1, 0, 5, 7, 14}) {
        ChartModel& chart = view.edit();
        chart.setChartTypeCode(type);
        // Four rows and two columns hold the two series coloured below. The indices here run from
        // 0, unlike the scatter's matrix.
        PlotMatrix bins(4, 2);
        const double counts[4][2] = {{2, 1}, {5, 3}, {3, 6}, {1, 2}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                bins.set(r, c, counts[r][c]);
        chart.setChartData(bins);
        chart.SeriesCollection(1).DataPoint.BrushFillColor = {255, 128, 0};
        chart.SeriesCollection(2).DataPoint.BrushFillColor = {0, 128, 192};
        for (int s = 1; s <= 2; ++s)
            chart.SeriesCollection(s).SeriesMarker.Show = false;
        const QImage image = view.toImage();
        // Shaded for depth in the three-dimensional types: the hue counts.
        EXPECT_GT(pixelsOfHue(image, QColor(255, 128, 0)), 50) << "type " << type;
        EXPECT_GT(pixelsOfHue(image, QColor(0, 128, 192)), 50) << "type " << type;
    }
    // A line chart draws its series' pen.
    ChartModel& chart = view.edit();
    // The chart keeps the bins and colours left by the last type in the loop; only the type code
    // and series 1's pen change.
    chart.setChartTypeCode(3);
    chart.SeriesCollection(1).Pen.Style = 1;
    chart.SeriesCollection(1).Pen.VtColor = Red;
    chart.SeriesCollection(1).Pen.Width = 2;
    chart.SeriesCollection(2).Excluded = true;
    const QImage line = view.toImage();
    EXPECT_GT(pixelsInImage(line, Qt::red), 30);
    // An excluded series leaves no pixel of its fill colour in the picture.
    EXPECT_EQ(pixelsInImage(line, QColor(0, 128, 192)), 0);
}

TEST_F(ChartViewTest, DoubleClickFindsTheElement)
{
    const QRectF plot = view.plotArea();
    // The point (5, 7) is the third row of scatter()'s points.
    const QPointF point = view.positionOf(3, 5, 7);    // row 3 of the matrix
    const QPointF onLine = view.positionOf(5, 2, 2);
    const QRectF chart(QPointF(0, 0), QSizeF(view.size()));
    struct Case { const char* name; QPointF at; ChartElement element; };
    using K = ChartElement::Kind;
    // The expected Point element's last two fields match the (3, 4) that the activation signal
    // carries further down.
    const Case cases[] = {
        {"title", view.titleRect().center(), {K::Title}},
        {"footnote", view.footnoteRect().center(), {K::Footnote}},
        {"X axis title", view.axisTitleRect(0).center(), {K::AxisTitle, 0}},
        {"Y axis title", view.axisTitleRect(1).center(), {K::AxisTitle, 1}},
        {"a point", point + QPointF(1, -1), {K::Point, 0, 1, 3, 4}},
        {"the Y = X line", onLine, {K::Series, 0, 1, 5, 0}},
        {"X axis", QPointF(plot.center().x(), plot.bottom()), {K::Axis, 0}},
        {"Y axis", QPointF(plot.left(), plot.center().y()), {K::Axis, 1}},
        {"X labels", QPointF(plot.center().x(), plot.bottom() + 12), {K::AxisLabel, 0, 1}},
        {"Y labels", QPointF(plot.left() - 12, plot.center().y()), {K::AxisLabel, 1, 1}},
        {"plot area", QPointF(plot.left() + 0.3 * plot.width(), plot.top() + 0.15 * plot.height()), {K::Plot}},
        {"chart corner", chart.topRight() + QPointF(-3, 3), {K::Chart}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.elementAt(c.at.toPoint()), c.element) << c.name;

    // A real double click on the point emits its activation.
    std::vector<std::pair<int, int>> activated;
    QObject::connect(&view, &ChartView::pointActivated,
                     [&activated](int series, int dataPoint) { activated.emplace_back(series, dataPoint); });
    // Mouse events of the view arrive on its viewport, so the event goes there with the point in
    // viewport coordinates and the global point mapped from it.
    QMouseEvent click(QEvent::MouseButtonDblClick, point, view.viewport()->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &click);
    // Exactly one activation, with the same series and data point that elementAt reported for this
    // spot.
    EXPECT_EQ(activated, (std::vector<std::pair<int, int>>{{3, 4}}));

    // Bars are points of their series.
    view.edit().setChartTypeCode(1);
    // Three categories in which series 1 is 4 high and series 2 is 8 high. A Y of 4 is therefore
    // inside series 2's bar.
    PlotMatrix bins(3, 2);
    for (int r = 0; r < 3; ++r) {
        bins.set(r, 0, 4);
        bins.set(r, 1, 8);
    }
    view.edit().setChartData(bins);
    view.edit().LegendVisible = false;
    const QPointF bar = view.positionOf(2, 1.2, 4);     // row 2, series 2's half of the category
    EXPECT_EQ(view.elementAt(bar.toPoint()), (ChartElement{K::Point, 0, 1, 2, 2}));
}

TEST_F(ChartViewTest, AxesOfValuesFarFromZeroShowDistinctLabels)
{
    // Twenty points from 1,000,000.00 to 1,000,000.19 on a common scale:
    // the axes run from 1,000,000.00 to 1,000,000.20 in steps of 0.05.
    XYPlot plot = runPlot(20, true);
    for (int r = 1; r <= 20; ++r) {
        // X and the first column step by 0.01 from 1,000,000.00 up to 1,000,000.19; column 3 runs
        // the same values downwards.
        plot.PlotData.set(r, 1, 1000000 + (r - 1) / 100.0);
        plot.PlotData.set(r, 2, 1000000 + (r - 1) / 100.0);
        plot.PlotData.set(r, 3, 1000000 + (20 - r) / 100.0);
    }
    ChartModel& chart = view.edit();
    // Resetting the model drops everything SetUp put in, so only this plot and the common scale
    // are drawn.
    chart = ChartModel();
    fillXYChart(chart, plot);
    applyCommonScale(chart);
    view.Refresh();
    QStringList texts;
    for (QGraphicsItem* item : view.scene()->items())
        if (item->isVisible())
            texts << itemText(item);
    for (const char* label : {"1000000.00", "1000000.05", "1000000.10", "1000000.15", "1000000.20"})
        EXPECT_EQ(texts.count(QLatin1String(label)), 2) << label << " in " << texts.join(' ').toStdString();
    // The six-digit short form would print every one of these labels identically.
    EXPECT_FALSE(texts.contains(QStringLiteral("1e+06")));
}

TEST_F(ChartViewTest, ATitleWiderThanTheChartWrapsIntoCentredLines)
{
    // Measured against the viewport here, the area the scene is drawn in.
    const QRectF chart(QPointF(0, 0), QSizeF(view.viewport()->size()));
    const QRectF one = view.titleRect();
    EXPECT_NEAR(one.center().x(), chart.center().x(), 1);
    const QRectF plotBefore = view.plotArea();

    view.edit().Title.Text = QStringLiteral("Observed yield of the second sowing against the yield the model "
                                            "predicted for it, all plots of both years, excluded rows left out");
    view.Refresh();
    const QRectF wrapped = view.titleRect();
    EXPECT_GE(wrapped.left(), chart.left());
    EXPECT_LE(wrapped.right(), chart.right());
    // Wrapping must give at least two lines; the minus 1 allows for rounding of the line height.
    EXPECT_GE(wrapped.height(), 2 * one.height() - 1);
    // The plot makes room for the lines below the title.
    EXPECT_GE(view.plotArea().top(), wrapped.bottom());
    EXPECT_LT(view.plotArea().height(), plotBefore.height());
    // The title is still the title to a double click.
    EXPECT_EQ(view.elementAt(wrapped.center().toPoint()).kind, ChartElement::Kind::Title);
}

TEST_F(ChartViewTest, CopyPutsThePictureOnTheClipboard)
{
    view.EditCopy();
    EXPECT_FALSE(platform.clipboard.picture.isNull());
    EXPECT_EQ(platform.clipboard.picture.size(), view.size());
    // Exactly one clipboard write, holding a picture the size of the view.
    EXPECT_EQ(platform.clipboard.writes, 1);
}

TEST(MarkerImages, FifteenRecognisableStyles)
{
    const int px = 24;
    std::vector<QImage> images;
    for (int style = 0; style < 15; ++style)
        images.push_back(markerImage(style, {0, 0, 0}, {255, 0, 0}, px));
    for (std::size_t a = 0; a < images.size(); ++a)
        for (std::size_t b = a + 1; b < images.size(); ++b)
            EXPECT_NE(images[a], images[b]) << a << " and " << b;
    // Filled styles hold their fill colour in the middle, the open ones do not.
    for (int style = 4; style < 15; ++style) {
        const QColor centre = images[static_cast<std::size_t>(style)].pixelColor(px / 2, px / 2);
        // A red, mostly opaque centre pixel is the fill; a black outline or a transparent centre
        // fails the test.
        const bool filled = centre.alpha() > 200 && centre.red() > 150 && centre.green() < 120;
        EXPECT_EQ(filled, style >= 9) << "style " << style;
    }
    EXPECT_EQ(markerPixels(200), 13);
    EXPECT_EQ(markerPixels(10), 3);
}

namespace {

// The tick labels the drawn chart shows below its plot area (X) or left of
// it (Y), from left to right and from the bottom up, each with where it
// stands along its axis (the centre's X or Y).
std::vector<std::pair<double, QString>> shownTicks(ChartView& view, int axisId)
{
    const QRectF plot = view.plotArea();
    std::vector<std::pair<double, QString>> found;
    for (QGraphicsItem* item : view.scene()->items()) {
        const QString text = itemText(item);
        if (text.isEmpty() || !item->isVisible())
            continue;
        const QRectF r = item->sceneBoundingRect();
        // X labels sit below the plot, centred within 20 pixels of its width, and end above the X
        // axis title. Y labels sit left of the plot, centred within 20 pixels of its height, and
        // start right of the Y axis title.
        if (axisId == 0 && r.top() >= plot.bottom() && r.center().x() >= plot.left() - 20
            && r.center().x() <= plot.right() + 20 && r.bottom() < view.axisTitleRect(0).top())
            found.emplace_back(r.center().x(), text);
        else if (axisId == 1 && r.right() <= plot.left() && r.center().y() >= plot.top() - 20
                 && r.center().y() <= plot.bottom() + 20 && r.left() > view.axisTitleRect(1).right())
            found.emplace_back(r.center().y(), text);
    }
    // Sorting pairs orders by position, with ties broken by text. Scene Y grows downwards, so Y
    // labels are reversed to run from the bottom up.
    std::sort(found.begin(), found.end());
    if (axisId == 1)
        std::reverse(found.begin(), found.end());
    return found;
}

QStringList shownLabels(ChartView& view, int axisId)
{
    QStringList labels;
    for (const auto& [at, label] : shownTicks(view, axisId))
        labels << label;
    return labels;
}

// A chart of 20 points from (x0, y0) to (x1, y1).
XYPlot lineOfPoints(double x0, double x1, double y0, double y1)
{
    XYPlot plot = runPlot(20);
    for (int r = 1; r <= 20; ++r) {
        // t runs from 0 at row 1 to 1 at row 20, so the first and last rows hit the ends exactly.
        const double t = (r - 1) / 19.0;
        plot.PlotData.set(r, 1, x0 + t * (x1 - x0));
        plot.PlotData.set(r, 2, x0 + t * (x1 - x0));
        plot.PlotData.set(r, 3, y0 + t * (y1 - y0));
    }
    return plot;
}

} // namespace

TEST(ChartViewAxes, LabelsOfOneAxisShareOneNotationAndRoundSteps)
{
    struct Case { const char* name; std::function<void(ChartModel&)> fill; QStringList x, y; };
    // Each case becomes a function that refills a fresh model. The plot is captured by copy so it
    // outlives this expression.
    const auto xy = [](const XYPlot& plot) {
        return [plot](ChartModel& chart) {
            fillXYChart(chart, plot);
            styleXYSeries(chart, plot, 3, true);
        };
    };
    // Counts of 2 in every bin, and the same as percentages (25 % each).
    const auto histogram = [](bool percentage) {
        return [percentage](ChartModel& chart) {
            HistogramPlot p;
            // Eight values in four bins put 2 in each bin, which is 25 % of the total.
            p.x = {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4};
            p.y = p.x;
            p.Bins = 4;
            p.ShowY = false;
            p.Percentage = percentage;
            fillHistogramChart(chart, p, *computeHistogram(p));
        };
    };
    XYPlot noPoints = runPlot(3);
    for (int r = 1; r <= 3; ++r)
        noPoints.PlotData.clear(r, 3);
    const Case cases[] = {
        {"values near 1e-13", xy(lineOfPoints(1e-13, 2.9e-13, 1e-13, 2.9e-13)),
         {"1e-13", "1.5e-13", "2e-13", "2.5e-13", "3e-13"}, {"1e-13", "1.5e-13", "2e-13", "2.5e-13", "3e-13"}},
        {"values about -1e7", xy(lineOfPoints(-1.0e7, -9.82e6, 0, 2)),
         {"-10000000", "-9950000", "-9900000", "-9850000", "-9800000"}, {"0", "0.5", "1", "1.5", "2"}},
        {"a series without points", xy(noPoints), {"0", "0.2", "0.4", "0.6", "0.8", "1"},
         {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        {"counts of 2", histogram(false), {"R1", "R2", "R3", "R4"}, {"0", "1", "2"}},
        {"25 percent each", histogram(true), {"R1", "R2", "R3", "R4"}, {"0", "5", "10", "15", "20", "25"}},
    };
    // One view serves every case without being shown; each case resets its model before filling
    // it.
    ChartView view;
    view.resize(520, 480);
    for (const Case& c : cases) {
        ChartModel& chart = view.edit();
        chart = ChartModel();
        c.fill(chart);
        view.Refresh();
        EXPECT_EQ(shownLabels(view, 0).join(' ').toStdString(), c.x.join(' ').toStdString()) << c.name;
        EXPECT_EQ(shownLabels(view, 1).join(' ').toStdString(), c.y.join(' ').toStdString()) << c.name;
    }
}

TEST(ChartViewAxes, SpanTheDataAtAnyScale)
{
    // Each chart's labels are read off the picture's scene; the points must
    // lie between the labels of the axes' ends, and each marker shows where
    // those labels put its values.
    struct Case { const char* name; double x0, x1, y0, y1; };
    const Case cases[] = {
        {"1e-13", 1e-13, 2.9e-13, 1e-13, 2.9e-13},
        {"1e-15", 1e-15, 2.9e-15, -3e-15, 5e-15},
        {"1e-300", 1e-300, 2.9e-300, 2e-300, 3e-300},
        {"1e300", -1e300, 2.9e300, 1e307, 1.7e308},
        {"mixed signs near 0", -2.2e-16, 2.2e-16, -1.1e-16, 2.2e-16},
        {"a constant column", 1e-13, 1e-13, 5, 5},
        {"near 1e6", 1e6, 1e6 + 1, 1e6, 1e6 + 1},
        {"1e6 apart by 1e-9", 1e6, 1e6 + 1e-9, 0, 1},
    };
    // Reusing this view across cases catches state left behind by the case before, while fresh
    // starts each case anew.
    ChartView again;                     // every case drawn after the one before
    again.resize(520, 480);
    again.show();
    for (const Case& c : cases) {
        // Y runs from y1 down to y0, so the checks below take the minimum and maximum of the two.
        const XYPlot plot = lineOfPoints(c.x0, c.x1, c.y1, c.y0);
        ChartView fresh;
        fresh.resize(520, 480);
        fresh.show();
        for (ChartView* view : {&fresh, &again}) {
            ChartModel& chart = view->edit();
            chart = ChartModel();
            fillXYChart(chart, plot);
            styleXYSeries(chart, plot, 3, true);
            view->Refresh();
            const QImage image = view->toImage();
            const std::vector<std::pair<double, QString>> ticks[2] = {shownTicks(*view, 0), shownTicks(*view, 1)};
            // At least two labels are needed to give each axis two ends to measure from.
            ASSERT_GE(ticks[0].size(), 2u) << c.name;
            ASSERT_GE(ticks[1].size(), 2u) << c.name;
            // Where a value lies along an axis, from the labels of its ends.
            const auto along = [&ticks](int id, double v) {
                const double v0 = ticks[id].front().second.toDouble();
                const double v1 = ticks[id].back().second.toDouble();
                // Halving before subtracting keeps the difference finite where the ends span more
                // than the largest double; labels of -1e308 and 1.7e308 differ by 2.7e308, but
                // their halves differ by only 1.35e308. A value equal to the first label gives 0
                // directly, which avoids 0 / 0 when both ends are equal.
                const double t = v / 2 - v0 / 2 == 0 ? 0 : (v / 2 - v0 / 2) / (v1 / 2 - v0 / 2);
                return ticks[id].front().first + t * (ticks[id].back().first - ticks[id].front().first);
            };
            for (int id = 0; id < 2; ++id) {
                const double low = ticks[id].front().second.toDouble();
                const double high = ticks[id].back().second.toDouble();
                // The tolerance is 2 % of one label step. With labels 0 to 1 in six labels, the
                // step is 0.2 and the tolerance 0.004.
                const double tolerance = (high / 2 - low / 2) * 2 / 100 / static_cast<double>(ticks[id].size() - 1);
                EXPECT_LE(low - tolerance, id == 0 ? c.x0 : std::min(c.y0, c.y1)) << c.name << " axis " << id;
                EXPECT_GE(high + tolerance, id == 0 ? c.x1 : std::max(c.y0, c.y1)) << c.name << " axis " << id;
            }
            // The labels run across the plot from one end to the other.
            const QRectF area = view->plotArea();
            EXPECT_NEAR(ticks[0].front().first, area.left(), 1) << c.name;
            EXPECT_NEAR(ticks[0].back().first, area.right(), 1) << c.name;
            // The first Y label is the bottom one, because shownTicks reverses the Y labels.
            EXPECT_NEAR(ticks[1].front().first, area.bottom(), 1) << c.name;
            EXPECT_NEAR(ticks[1].back().first, area.top(), 1) << c.name;
            for (const ChartModel::Point& p : view->model().points(3)) {
                const QPointF at(along(0, p.x), along(1, p.y));
                // One pixel of slack on each side allows for rounding where a point lies on an
                // edge of the plot.
                EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(at)) << c.name << " row " << p.row;
                // Radius 2 covers a 5 by 5 square, and more than 3 of its pixels must be black
                // where the labels place the point.
                EXPECT_GT(pixelsNear(image, at, 2, Qt::black), 3) << c.name << " row " << p.row;
            }
        }
    }
}
