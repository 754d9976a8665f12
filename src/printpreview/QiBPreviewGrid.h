#pragma once

#include "tarveno_export.h"
// The preview window's pages: a grid of pages drawn by a page engine of its
// own (QiBGraphPreview) at the engine's zoom factor, the page under the
// pointer, the selected page framed red with its margin lines, the lines
// dragged with the mouse and written back into the print options, and the
// pane that shows the grid and takes the mouse.
//
// Pages are cells of W x H screen pixels (the paper at the zoom factor),
// pagesOnRow to a row with centerOffs between them and GridTop above the
// first row; each shows its number beside its top-left corner.
//
// Margin lines: 1 top, 2 right, 3 bottom, 4 left, 5 header, 6 footer, 7
// title; 2 and 4 are vertical. Each lies in a strip 3 pixels across whose
// background is saved, so that moving a line repaints only the lines, never
// a page; a line cannot come closer than 3 pixels to its neighbours or the
// cell's edge. User-interface thread only.

#include "Cursors.h"
#include "Geometry.h"
#include "Graphics.h"
#include "QiBGraphPreview.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace tarveno { class TCanvas; }
class TQiBPrintContext;
class TQiBPrintOptions;

// What a page grid is built into: the grid's picture (replaced by every
// CreatePreview) and the size of the area the picture is shown in.
class TARVENO_EXPORT TQiBPreviewImage {
public:
    // An empty picture and no area.
    TQiBPreviewImage();
    ~TQiBPreviewImage();
    TQiBPreviewImage(const TQiBPreviewImage &) = delete;
    TQiBPreviewImage &operator=(const TQiBPreviewImage &) = delete;

    // The picture; nullptr only once given away with takePicture().
    tarveno::TBitmap *picture() const { return FPicture.get(); }
    void setPicture(std::unique_ptr<tarveno::TBitmap> picture) { FPicture = std::move(picture); }
    std::unique_ptr<tarveno::TBitmap> takePicture() { return std::move(FPicture); }
    int areaWidth() const { return FAreaWidth; }
    int areaHeight() const { return FAreaHeight; }
    void setArea(int width, int height)
    {
        FAreaWidth = width;
        FAreaHeight = height;
    }

private:
    std::unique_ptr<tarveno::TBitmap> FPicture;
    int FAreaWidth = 0;
    int FAreaHeight = 0;
};

// Where the cells of a grid lie, in the grid picture's pixels.
class TARVENO_EXPORT TQiBGridArrangement {
public:
    static constexpr int GridTop = 15;

    // One empty cell.
    TQiBGridArrangement() = default;
    // Cells of the page's size (the paper at the zoom factor), pagesOnRow
    // (at least 1) to a row in `rows` rows with centerOffs beside and below
    // each; numberShown pages laid out from firstShown on, in a picture of
    // the given size.
    TQiBGridArrangement(const tarveno::TPoint &page, int pagesOnRow, int rows, int centerOffs, int firstShown,
                        int numberShown, const tarveno::TPoint &picture);

    int pageWidth() const { return FPageWidth; }
    int pageHeight() const { return FPageHeight; }
    int pagesOnRow() const { return FPagesOnRow; }
    int rows() const { return FRows; }
    // The gap beside and below each cell.
    int centerOffs() const { return FCenterOffs; }
    // The pages laid out, from firstShown on.
    int firstShown() const { return FFirstShown; }
    int numberShown() const { return FNumberShown; }
    int lastShown() const { return FFirstShown + FNumberShown - 1; }
    bool shows(int page) const { return page >= FFirstShown && page <= lastShown(); }
    // The whole picture.
    int width() const { return FWidth; }
    int height() const { return FHeight; }
    // The k-th cell (from 1), wherever it lies.
    tarveno::TRect cell(int k) const;
    // The row that holds the page comes first: the pages laid out stay for
    // the picture built next.
    void startRowAt(int page) { FFirstShown = FPagesOnRow * ((page - 1) / FPagesOnRow) + 1; }

private:
    int FPageWidth = 0;
    int FPageHeight = 0;
    int FPagesOnRow = 1;
    int FRows = 1;
    int FCenterOffs = 0;
    int FFirstShown = 1;
    int FNumberShown = 0;
    int FWidth = 0;
    int FHeight = 0;
};

// The seven margin lines of one page cell.
class TARVENO_EXPORT TQiBMarginLines {
public:
    TQiBMarginLines();
    ~TQiBMarginLines();
    TQiBMarginLines(const TQiBMarginLines &) = delete;
    TQiBMarginLines &operator=(const TQiBMarginLines &) = delete;

    // Places the lines in a cell: the options' margins on the screen at
    // zoom factor f, each with a fresh strip for its background.
    void initMarginLines(const TQiBPrintOptions &options, double f, const tarveno::TRect &cell);
    // No lines: nothing is under the pointer.
    void clear();
    // The strip of line 1..7 (empty without lines), its distance from its
    // edge of the cell in pixels, and the line being dragged (-1: none).
    const tarveno::TRect &strip(int line) const { return FStrips[std::size_t(line)]; }
    int value(int line) const { return FValues[std::size_t(line)]; }
    int dragged() const { return FDragged; }

    void saveMarginUnderlying(tarveno::TCanvas &canvas, int line);
    void saveMarginsUnderlying(tarveno::TCanvas &canvas);
    void restoreUnderlying(tarveno::TCanvas &canvas, int line);
    void restoreUnderlying(tarveno::TCanvas &canvas);
    // Dashed: the dragged line red (XOR), the others inverting the page.
    void displayMarginLine(tarveno::TCanvas &canvas, int line);
    void displayMarginLines(tarveno::TCanvas &canvas);

    // The first line whose strip holds the point, edges included; -1 for
    // none. The cursor: sizing across a line, the default elsewhere.
    int whichMargin(int x, int y) const;
    tarveno::TCursor getCursor(int x, int y) const;
    // Starts dragging the line under the point within the cell; false when
    // there is none.
    bool startDragMargin(int x, int y, const tarveno::TRect &cell);
    // Moves the dragged line with the point, kept within its neighbours.
    void doDragMargin(tarveno::TCanvas &canvas, int x, int y);
    // Ends the drag and writes every margin back into the options
    // (millimetres; the setters refit); false without a drag.
    bool stopDragMargin(tarveno::TCanvas &canvas, TQiBPrintOptions &options, double f);

private:
    static bool horizontal(int line) { return line != 2 && line != 4; }

    std::array<int, 8> FValues{};
    std::array<tarveno::TRect, 8> FStrips{};
    std::array<std::unique_ptr<tarveno::TBitmap>, 8> FSaved;
    tarveno::TRect FAllowed;
    int FDragged = -1;
    int FOldX = 0;
    int FOldY = 0;
};

class TARVENO_EXPORT TQiBPreviewGrid {
public:
    static constexpr int GridTop = TQiBGridArrangement::GridTop;

    // The context is not owned and must outlive the grid.
    explicit TQiBPreviewGrid(TQiBPrintContext *context);
    // Gives the image the picture it had before the first CreatePreview (so
    // the image must outlive the grid).
    ~TQiBPreviewGrid();
    TQiBPreviewGrid(const TQiBPreviewGrid &) = delete;
    TQiBPreviewGrid &operator=(const TQiBPreviewGrid &) = delete;

    // The engine that draws the pages, and its zoom factor.
    TQiBGraphPreview &engine() { return FEngine; }
    const TQiBGraphPreview &engine() const { return FEngine; }
    double zoomFactor() const;
    void setZoomFactor(double f);
    int pagesCount() const;

    const TQiBGridArrangement &arrangement() const { return FArrangement; }
    // Takes an arrangement laid out elsewhere; draws nothing.
    void arrange(const TQiBGridArrangement &arrangement) { FArrangement = arrangement; }
    // From 1; starts 1.
    int selectedPage() const { return FSelectedPage; }
    void setSelectedPage(int page) { FSelectedPage = page; }
    const TQiBMarginLines &marginLines() const { return FLines; }

    // Builds the grid of pages into the image's picture: a page view (the row
    // that holds the selected page first, as many rows as the image's area
    // holds), or with thumbNails the strip of every page from firstShown
    // on, all drawn into the one picture (for a few pages: the preview
    // window shows its thumbnails through TQiBThumbnailStrip, which draws
    // only those in view). The selected page is framed red and, in a page
    // view, carries its margin lines. Calls OnProgress(position, max) after
    // each page and processes pending events; (0, 0) when the build ends.
    void CreatePreview(TQiBPreviewImage &image, bool thumbNails);
    // Lays out the strip of every page for an area parentWidth wide, as
    // CreatePreview with thumbNails does, and draws nothing.
    void layOutStrip(int parentWidth);
    // The page's number, right-aligned beside the top-left corner of its
    // cell and above it; one wider than the room there begins 2 pixels
    // from the picture's left edge, still above the cell.
    static void drawPageNumber(tarveno::TCanvas &canvas, int page, const tarveno::TRect &cell);
    // A 1-pixel frame just outside the cell.
    static void highlight(tarveno::TCanvas &canvas, const tarveno::TRect &cell, tarveno::TColor color);
    // The zoom in per cent at which the pages across fit side by side into
    // rect.
    double getBestZoomFactor(const TQiBDeviceMetrics &device, const tarveno::TRect &rect) const;

    // The cell of a page laid out (empty for any other page); the page on
    // whose cell the point lies (-1 for none), or else the selected page.
    tarveno::TRect pageCell(int page) const;
    int pagePointed(int x, int y) const;
    int pageClick(int x, int y) const;
    // Selects a page laid out on the canvas, moving the frame and the
    // margin lines (true); for any other page only notes it and the row
    // that is to come first (false).
    bool focusOnPage(tarveno::TCanvas &canvas, int page);
    void changeSelected(tarveno::TCanvas &canvas, int page);
    // focusOnPage on the picture, or the page view built again.
    void selectPage(TQiBPreviewImage &image, int page);

    // The margin lines of the selected page's cell, or of the cell given.
    void initMarginLines();
    void initMarginLines(const tarveno::TRect &cell);
    void displayMarginLines(tarveno::TCanvas &canvas) { FLines.displayMarginLines(canvas); }
    bool startDragMargin(int x, int y);
    void doDragMargin(tarveno::TCanvas &canvas, int x, int y);
    // Writes the dragged margins back into the options; false without a
    // drag.
    bool stopDragMargin(tarveno::TCanvas &canvas);
    tarveno::TCursor getCursor(int x, int y) const { return FLines.getCursor(x, y); }

    // Told the progress of a grid build: (pages drawn, pages to draw).
    std::function<void(int position, int max)> OnProgress;

private:
    void layOutGrid(int parentWidth, int parentHeight, bool thumbNails);
    tarveno::TRect selectedCell() const;

    TQiBPrintContext *FContext;
    TQiBGraphPreview FEngine;
    TQiBGridArrangement FArrangement;
    int FSelectedPage = 1;
    TQiBMarginLines FLines;
    // The image of the last CreatePreview and the picture it had before.
    TQiBPreviewImage *FImage = nullptr;
    std::unique_ptr<tarveno::TBitmap> FFirstPicture;
};

// Shows a page grid's picture and hands the mouse to the grid: a press on a
// margin line of the selected page drags it, a press elsewhere picks a
// page.
class TARVENO_EXPORT TQiBPreviewPane : public QWidget {
    Q_OBJECT
public:
    explicit TQiBPreviewPane(TQiBPreviewImage &image, QWidget *parent = nullptr);
    // The grid the mouse works on (not owned; nullptr: none). Ends a drag.
    void setGrid(TQiBPreviewGrid *grid);
    // Takes the picture's size and repaints.
    void pictureChanged();
    bool marginDragging() const { return FDragging; }

    // Asked before the mouse does anything; false (the window is busy)
    // refuses it.
    std::function<bool()> MayInteract;
    // A left press off the margin lines: the page under it, else the
    // selected page.
    std::function<void(int page)> OnPageClicked;
    // A drag has ended and written the margins into the options.
    std::function<void()> OnMarginsDragged;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool mayInteract() const { return FGrid && (!MayInteract || MayInteract()); }

    TQiBPreviewImage &FImage;
    TQiBPreviewGrid *FGrid = nullptr;
    bool FDragging = false;
};
