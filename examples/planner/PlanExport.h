#pragma once
// Pictures of a plan for the planner's --png: the Gantt chart with its
// tree, connections and time scales, drawn through a Gantt view as the
// chart control draws it.
//
// Both leave the plan's dates, scroll position and legend flag as they
// found them.

#include <QImage>
#include <QSize>
#include <QString>

class TPMXDataSource;

// The largest side, in pixels, of a picture either function makes.
constexpr int kMaxExportSide = 20000;

// What a window of `size` shows of the plan from its top left: the chart
// starts at the plan's start date and ends at the right edge.
QImage renderPlanArea(TPMXDataSource &ds, QSize size);

// The whole plan: every row that is not collapsed away, and the dates from
// the period before the one holding the earliest bar to the period after
// the one holding the latest, at the plan's column width and time unit;
// the legend below when it has rows. A plan without bars shows the periods
// around its start date. A null image, with `error` set, when the plan has
// no chart or the picture would be larger than kMaxExportSide on a side.
QImage renderWholePlan(TPMXDataSource &ds, QString *error);
