/*
 * Fills a ChartModel from an XYPlot and styles its series. fillXYChart copies titles, fonts and
 * the data grid, and gives series 1, 3, 5 and 7 their roles. applyCommonScale replaces the two
 * axes' own scales with one fixed scale that covers both. styleXYSeries checks the series number
 * and marker style against the plot, reporting a bad one through SumtrixLib::raiseError, and puts
 * the plot's colour on the series.
 */
#include "charts/xy_chart.hpp"

#include <algorithm>

#include "SumtrixLib/Runtime.hpp"

namespace {

// Keeps a series out of sight: no legend entry, markers off and no longer automatic, and pen style
// 0.
void hideSeries(ChartSeries& s)
{
    s.LegendText.clear();
    s.SeriesMarker.Auto = false;
    s.SeriesMarker.Show = false;
    s.Pen.Style = 0;
}

constexpr int XYSeriesType = 11;

} // namespace

void fillXYChart(ChartModel& chart, const XYPlot& plot)
{
    chart.Title.Text = plot.TitleText;
    chart.Title.VtFont.Name = plot.TitleFontName;
    chart.Title.VtFont.Size = fontSizeFromText(plot.TitleFontSize);
    chart.Footnote.Text = plot.FootnoteTitle;
    chart.Footnote.VtFont.Name = plot.FootnoteFontName;
    chart.Footnote.VtFont.Size = fontSizeFromText(plot.FootnoteFontsize);

    chart.setRowCount(plot.n);
    chart.setColumnCount(plot.Cols);
    chart.setChartData(plot.PlotData);

    hideSeries(chart.SeriesCollection(1));

    ChartSeries& points = chart.SeriesCollection(3);
    points.LegendText = QStringLiteral("Obs");
    points.SeriesType = XYSeriesType;
    points.ShowLine = false;
    points.DataPoint.Marker.Visible = true;

    // Series 5 and 7 are set up only when the data reach their column. For example, data in
    // columns up to 6 give the "Y=X" line and leave series 7 as it is.
    const int upper = plot.PlotData.upperColumn();
    if (upper >= 5) {
        ChartSeries& line = chart.SeriesCollection(5);
        line.LegendText = QStringLiteral("Y=X");
        line.SeriesType = XYSeriesType;
        line.ShowLine = true;
        line.DataPoint.Marker.Visible = false;
    }
    if (upper >= 7) {
        ChartSeries& excluded = chart.SeriesCollection(7);
        // The data may reach column 7 while Cols is smaller; then series 7 is hidden rather than
        // drawn as excluded points.
        if (plot.Cols < 7) {
            hideSeries(excluded);
        } else {
            excluded.SeriesMarker.Show = true;
            excluded.Pen.Style = 0;
            excluded.SeriesType = XYSeriesType;
            excluded.ShowLine = false;
            excluded.DataPoint.Marker.Visible = true;
            excluded.LegendText = QStringLiteral("Excluded");
        }
    }

    // Axis 0 is X and axis 1 is Y; both take the same title and label fonts and start on automatic
    // scaling.
    for (int id = 0; id < 2; ++id) {
        ChartAxis& axis = chart.Axis(id);
        axis.AxisTitle.Text = id == 0 ? plot.AxisXTitle : plot.AxisYTitle;
        axis.AxisTitle.VtFont.Name = plot.AxisFontName;
        axis.AxisTitle.VtFont.Size = fontSizeFromText(plot.AxisFontSize);
        axis.Labels(1).Name = plot.AxisLabelFontName;
        axis.Labels(1).Size = fontSizeFromText(plot.AxisLabelFontSize);
        chart.setAutoScale(id, true);
    }
}

void applyCommonScale(ChartModel& chart)
{
    const ChartValueScale x = chart.effectiveScale(0);
    const ChartValueScale y = chart.effectiveScale(1);
    // The automatic scale of the span of both: its ticks are round on both
    // axes, where the two scales' own divisions laid over the joint span
    // would not be (0 to 10 in three steps).
    ChartValueScale common = automaticScale(std::min(x.Minimum, y.Minimum), std::max(x.Maximum, y.Maximum),
                                            chart.Axis(0).wholeNumbers && chart.Axis(1).wholeNumbers);
    // The scale is made fixed, and so are both axes, so the joint limits stay as they are.
    common.Auto = false;
    chart.setAutoScale(0, false);
    chart.setAutoScale(1, false);
    for (int id = 0; id < 2; ++id)
        chart.Axis(id).ValueScale = common;
}

void styleXYSeries(ChartModel& chart, const XYPlot& plot, int series, bool withMarker)
{
    // Series 0 and a number past the end of Marker are rejected with a subscript error.
    const auto index = static_cast<std::size_t>(series);
    if (series < 1 || index >= plot.Marker.size())
        SumtrixLib::raiseError(SumtrixLib::ErrSubscript, "CreateXYPlot");
    ChartSeries& s = chart.SeriesCollection(series);
    s.SeriesMarker.Auto = false;
    if (withMarker) {
        const int style = plot.Marker[index];
        // Only styles 0 to 14 are accepted; the marker size follows the number of points, plot.n.
        if (style < 0 || style >= MarkerStyleCount)
            SumtrixLib::raiseError(SumtrixLib::ErrInvalidCall, "CreateXYPlot");
        s.DataPoint.Marker.Style = style;
        s.DataPoint.Marker.Size = markerSizeForPoints(plot.n);
    }
    // The colour is set even without a marker, so a line-only series still takes its colour.
    ChartColor colour;
    colour.Set(plot.MarkerColor1[index], plot.MarkerColor2[index], plot.MarkerColor3[index]);
    s.DataPoint.BrushFillColor = colour;
    s.DataPoint.Marker.FillColor = colour;
    s.DataPoint.Marker.Pen.VtColor = colour;
    s.DataPoint.EdgePen.VtColor = colour;
}
