#pragma once
// Debian's poppler tools (pdfinfo, pdftotext, pdftoppm) run as child
// processes, for checks of printed PDF files. A test skips when the tool is
// missing (scripts/setup installs it).

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

// True when the tool is on the PATH.
bool popplerTool(const QString &name);
// pdfinfo's "Pages:" and "Page size:" lines (size in points, e.g. "595 x
// 842 pts (A4)"); -1 / empty when the file cannot be read.
int pdfPageCount(const QString &pdf);
QString pdfPageSize(const QString &pdf);
// The text of every page (pdftotext -layout), or of one page.
QString pdfText(const QString &pdf, int page = 0);
// One page rendered at `dpi` (pdftoppm -png); null on failure.
QImage pdfPage(const QString &pdf, int page, int dpi);

// One word of a page as pdftotext -bbox finds it: its text and its box in
// points from the page's top-left corner.
struct PdfWord {
    QString text;
    QRectF box;
};
// The words of one page (from 1), in reading order; empty on failure.
QList<PdfWord> pdfWords(const QString &pdf, int page);
// The words of the pages from `first` to `last` (every page from `first`
// when `last` is 0), one list a page, read in one run of pdftotext (a long
// file is read once, not once a page); empty on failure.
QList<QList<PdfWord>> pdfWordsOfPages(const QString &pdf, int first = 1, int last = 0);
