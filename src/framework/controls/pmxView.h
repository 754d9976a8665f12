#pragma once

#include "tarveno_export.h"
// The abstract view: what a chart control and the print preview need of the
// object that turns one data source's document into a picture on a drawing
// context and pixel positions back into chart positions. TPMXGanttView
// (pmxGanttView.h) and TPMXPertView (pmxPertView.h) implement it.
//
// A view is a QObject only so that it can be the sender of the data
// source's OnViewChanged (and be parented to a control); it has no signals
// and uses no widget classes.
//
// Cursors. A drag's cursor (crNoDrop over a refused place, crDefault
// otherwise) belongs to the control that drags: it is kept by the view of
// that control (screenCursor) and the control shows it as its own widget
// cursor, so no other control shows it. The screen cursor
// (pmxSetScreenCursor) is the one of long work that the whole application
// shows (crHourGlass while pages are built or a chart is exported): Qt's
// override cursor while it is not crDefault, crDefault taking it back.

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

#include "Cursors.h"
#include "Geometry.h"

class TPMXDataSource;
class TPMXGanttObject;
class TPMXOperation;
class TPMXVisualContext;

// A chart position. In the Gantt view x is a date column counted from the
// first column of the chart (fractional), y a table row index; in the PERT
// view both are pixels (x relative to the chart area's left edge).
struct TARVENO_EXPORT TPMXColRow {
    // -1.0 when the point lies on no row.
    double x = -1.0;
    // -1 for none.
    std::int32_t y = -1;
    // Pixels from the top of row y to the point (Gantt view only).
    std::int32_t yoffset = 0;
};

// The application-wide cursor a view sets, with a hook that hears each new
// value.
struct TARVENO_EXPORT TPMXScreenCursor {
    tarveno::TCursor value = tarveno::crDefault;
    // Told every new value (also when it repeats the old one).
    std::function<void(tarveno::TCursor)> onChange;
};
// The application-wide cursor (see Cursors above). Setting it without a
// QGuiApplication only keeps the value.
TARVENO_EXPORT TPMXScreenCursor &pmxScreenCursor();
TARVENO_EXPORT void pmxSetScreenCursor(tarveno::TCursor cursor);

// crHourGlass as the screen cursor while alive, crDefault after, also when
// the work it covers throws.
struct TPMXBusyCursor {
    TPMXBusyCursor() { pmxSetScreenCursor(tarveno::crHourGlass); }
    ~TPMXBusyCursor() { pmxSetScreenCursor(tarveno::crDefault); }
    TPMXBusyCursor(const TPMXBusyCursor &) = delete;
    TPMXBusyCursor &operator=(const TPMXBusyCursor &) = delete;
};

class TARVENO_EXPORT TPMXView : public QObject {
    Q_OBJECT
public:
    explicit TPMXView(QObject *parent = nullptr);
    ~TPMXView() override;
    TPMXView(const TPMXView &) = delete;
    TPMXView &operator=(const TPMXView &) = delete;

    // The base answers false and ignores a new value.
    virtual bool getSnapToCell();
    virtual void setSnapToCell(bool Value);
    virtual bool GetIsGantt() = 0;
    // setDataSource(ds), then Draw(vc, PrintPreview).
    virtual void Draw(TPMXDataSource *ds, TPMXVisualContext &vc, bool PrintPreview) = 0;
    // Draws the document on vc; vc becomes the context of the outline
    // operations (lastVC). PrintPreview: the document's dates are left as
    // the caller set them and the legend is drawn when the plan prints it.
    virtual void Draw(TPMXVisualContext &vc, bool PrintPreview) = 0;
    // Moves the chart by `offset` periods of the calendar's time mode.
    virtual void scroll(int offset) = 0;
    // The element that a drag at the point would take; none without a data
    // source.
    virtual TPMXGanttObject *locateDraggingObject(int x, int y) = 0;
    // Not owned; none allowed.
    virtual void setDataSource(TPMXDataSource *ds) = 0;

    // ---- the drag outline (see pmxGanttView.h) -------------------------------
    virtual void showOutline(TPMXGanttObject *obj) = 0;
    virtual bool moveOutline(int shiftX, int shiftY, bool relative) = 0;
    virtual bool resizeOutline(int changeX, int changeY, bool &right) = 0;
    virtual bool drawRowDragTargetLine(int y, int XFrom, int XTo, bool AInit) = 0;
    virtual bool setOutline(int sizeX, int sizeY, bool &right) = 0;
    // The operation that moves the outlined element to the outline's place,
    // not performed (the caller owns, performs and records it), or none.
    virtual std::unique_ptr<TPMXOperation> hideOutlineAndMove() = 0;
    virtual void hideOutline() = 0;
    virtual void restoreOutline() = 0;

    // ---- positions and ranges -------------------------------------------------
    virtual TPMXColRow getColRow(int x, int y, bool strict) = 0;
    TPMXColRow getColRow(int x, int y) { return getColRow(x, y, false); }
    virtual tarveno::TRect getOutline() = 0;
    virtual bool acceptOutline() = 0;
    // The whole printable chart, in pixels.
    virtual tarveno::TRect GetPrintRange() = 0;
    // Its time part only.
    virtual tarveno::TRect GetGraphPrintRange() = 0;

    // ---- properties ---------------------------------------------------------------
    bool snapToCell() { return getSnapToCell(); }
    tarveno::TRect PrintRange() { return GetPrintRange(); }
    tarveno::TRect GraphPrintRange() { return GetGraphPrintRange(); }
    bool IsGantt() { return GetIsGantt(); }

    // Told each part of the last Draw's context that the outline operations
    // changed outside a Draw: the area put back where the outline was, the
    // area under the outline drawn now, the row-drag mark, the whole chart
    // redrawn by a scroll. A control that shows that context on the screen
    // brings these parts there (its buffer is not shown again otherwise);
    // others leave it unset.
    std::function<void(const tarveno::TRect &)> OnOutlineArea;

    // The cursor of the control the view draws for (see Cursors above):
    // the outline and the control's handlers set it.
    tarveno::TCursor screenCursor() const { return FScreenCursor; }
    void setScreenCursor(tarveno::TCursor cursor) { FScreenCursor = cursor; }

private:
    tarveno::TCursor FScreenCursor = tarveno::crDefault;
};
