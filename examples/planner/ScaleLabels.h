#pragma once
// The planner's labels for the plan's time scales. A plan stores each
// scale's place relative to the chart's time unit, not its label format;
// the document gives every scale its mode's default format after a load and
// after each change of the time unit. The planner then labels them so that
// dates can be read: with day columns, the weeks by their first day and the
// days by their number; with coarser columns, the finest scale by a short
// name or number and the coarser ones with their year.
//
// Call after every load and every change of the calendar's time mode.

class TPMXGanttDocument;

void applyScaleLabels(TPMXGanttDocument *doc);
