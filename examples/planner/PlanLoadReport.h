#pragma once
// What the planner makes of a plan that did not load whole: with references
// to objects its file does not hold (a file cut short or damaged:
// TPMXLoadResult::missingReferences), or with objects left out together
// with what they hold (nested too deep, a tree node of a kind the library
// lacks with rows under it: TPMXLoadResult::lostObjects), or with rows of
// the tree and the chart that are not each other's (a chart row listed in
// another's place: TPMXLoadResult::unpairedRows). Such a plan is
// shown as far as it loaded, but it is not the plan of the file: the command
// line neither saves, draws nor prints it, and the window says once what is
// missing and asks before it writes the plan over the file it came from.

#include <QString>

struct TPMXLoadResult;

// "the plan "<storage>" is incomplete: <n> references to objects the file
// does not hold (the first: "<id>")" ("1 reference to an object" for one;
// "(links without an id)" when none named one), and/or "<n> objects left
// out with what they hold (the first: "<id>")", and/or "<n> rows of the
// tree or the chart without their own rows in the other (the first: row
// <r> from the top)", joined by "; "; empty when the plan loaded whole.
// Each id as IPMXMedia::quotedId gives it: a long one cut, one too long to
// name an object said so, so that the line stays short.
QString incompleteLoadText(const TPMXLoadResult &load);
