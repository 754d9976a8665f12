#pragma once

#include "tarveno_export.h"
// Text bars: a word-wrapped note over a period of a chart row, with a height
// of its own (50 pixels unless changed, at least 10) that may reach below
// its row, edited in place in a multi-line edit laid over the bar.
//
// Font and colours come from the bar's own text settings or, without them,
// from the document's text-bar settings (getSettings).
//
// THE MEMO: the in-place edit control (a frameless multi-line control of
// the editor factory) belongs to the bar and lives as long as the bar,
// hidden except while the bar is edited. It is made on first use (memo()),
// not in the constructor, so that plans with text bars load and draw where
// no widget can exist (no QApplication, no editor factory). The drawer
// keeps an existing memo's bounds on the bar's rectangle; the editor gives
// the memo the chart control as its parent. When that control is destroyed
// first it takes the memo with it, and the bar makes a new one when needed.
//
// Text lines are separated by CR LF in the bar (as stored and as the text
// arranger wraps them); the memo holds plain line feeds.
//
// OWNERSHIP: the arranger and the memo are the bar's; settings given with
// setSettings or loaded belong to their store or caller.

#include "pmxGanttBar.h"
#include "pmxObjectEditor.h"

#include <QPointer>
#include <QString>

#include <memory>

class IPMXTextSettings;
class QPlainTextEdit;
class TPMXTextArranger;

// ---------------------------------------------------------------------------
// Published: "Text", "height".
class TARVENO_EXPORT TPMXTextBar : public TPMXGanttBar {
    PMX_CLASS(TPMXTextBar)
public:
    // The bar base constructor with the period and row, an arranger without
    // settings, a TPMXTextBarDrawer, height 50, empty text, offset 0, no own
    // settings, a TPMXTextBarPersistence.
    TPMXTextBar(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row);
    // Frees the arranger and the memo.
    ~TPMXTextBar() override;

    // ---- overrides -------------------------------------------------------------
    // "typeID" "Text Bar", "settings" (own settings, else the document's
    // text-bar settings; written under their id), "text halo", "text",
    // "start date", "end date", "height".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // A new TPMXTextBarEditor (an application's registered editor still
    // comes first, through CreateEditor).
    std::unique_ptr<TPMXObjectEditorIntf> DefaultEditor() const override;
    // dc in periods of the calendar's time mode, dr in pixels. right: the
    // end moves by dc (taken only when it stays after the start); else the
    // start moves by dc (taken only when it stays before the end). Either
    // way the height grows by dr (never below 10). True.
    bool Resize(double dc, int dr, bool right) override;
    bool canResizeVertically() override { return true; }
    // Placed freely in its row (VerticalRowOffset); drawn with a height,
    // which it takes (setHeight), tag 'X'.
    bool hasRowOffset() const override { return true; }
    int rowOffset() const override { return FVerticalRowOffset; }
    void setRowOffset(int offset) override { FVerticalRowOffset = offset; }
    std::int32_t drawingTag() const override { return 'X'; }
    bool drawnWithHeight() const override { return true; }
    void takeDrawnHeight(int height) override { setHeight(height); }

    // ---- settings, text and geometry ------------------------------------------
    // Own settings; else, with a parent, the document's text-bar settings
    // (none when the document has none); else none.
    IPMXTextSettings *getSettings();
    IPMXTextSettings *settings() { return getSettings(); }
    // The own settings as stored (none possible).
    IPMXTextSettings *ownSettings() const { return FSettings; }
    // Written directly; the caller or store keeps them.
    void setSettings(IPMXTextSettings *value) { FSettings = value; }

    const QString &Text() const { return FText; }
    void setText(const QString &value) { FText = value; }
    int height() const { return FHeight; }
    // A vertical resize changes the height; undo puts it back.
    int resizedHeight() const override { return FHeight; }
    void restoreResizedHeight(int h) override { FHeight = h; }
    // FHeight = Max(10, h).
    void setHeight(int h);
    int VerticalRowOffset() const { return FVerticalRowOffset; }
    void setVerticalRowOffset(int value) { FVerticalRowOffset = value; }

    TPMXTextArranger *textArranger() const { return FTextArranger.get(); }

    // ---- the in-place edit control ---------------------------------------------
    // The memo, made hidden and without parent on first call (none without
    // an editor factory).
    QPlainTextEdit *memo();
    TPMXEditorControl *memoControl();
    // The memo when it exists; nullptr otherwise.
    QPlainTextEdit *existingMemo() const;
    TPMXEditorControl *existingMemoControl() const;
    // The memo exists and is shown (the bar is being edited).
    bool isEditing() const;

    QString FText;
    std::int32_t FHeight = 50;
    std::int32_t FVerticalRowOffset = 0;

private:
    friend class TPMXTextBarPersistence;
    std::unique_ptr<TPMXTextArranger> FTextArranger;
    std::unique_ptr<TPMXEditorControl> FMemo;
    IPMXTextSettings *FSettings = nullptr;
};

// ---------------------------------------------------------------------------
// Paints the wrapped text (background and font colour of the settings), a
// black outline unless the settings are transparent, the focused frame and
// the highlight. Nothing while the bar is edited (the memo covers it).
class TARVENO_EXPORT TPMXTextBarDrawer : public TPMXDrawerOf<TPMXTextBar, TPMXGanttBarDrawer> {
public:
    explicit TPMXTextBarDrawer(TPMXGanttObject *Target = nullptr);
    using TPMXGanttBarDrawer::getRect;

    // True when the bar was painted by this drawer. A bar whose row is not
    // visible cannot be hit; one outside the document's dates keeps the
    // rectangle it had. With the data source's OnCustomDrawBar the handler
    // paints instead (false), the memo's bounds still follow the bar.
    bool Draw(TPMXVisualContext &vc) override;
    // The base rectangle for the dates; Bottom = the row's top + the bar's
    // height; then both Top and Bottom moved down by VerticalRowOffset.
    tarveno::TRect getRect(tarveno::TDateTime relativeStart) override;
    bool supportsHighlighting() override { return true; }

};

// ---------------------------------------------------------------------------
// The in-place editor of a text bar: the bar's memo over the bar on the
// chart control. Esc ends editing (the controller's stopEditing), so does
// leaving the memo; Enter, like every other key, goes to the memo.
// FinishEditing answers the change as one undoable edit operation.
class TARVENO_EXPORT TPMXTextBarEditor : public TPMXObjectEditor {
public:
    TPMXTextBarEditor();
    // An edit never finished is dropped: the memo is hidden, the bar keeps
    // its text.
    ~TPMXTextBarEditor() override;

    // Shows the memo over the bar with the bar's text, the settings' font
    // and background colour, focused, caret at the end; takes the snapshot
    // for undo. Answers no operation (none is made for a non-text-bar).
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    // Hides the memo, stores its text into the bar and answers the activated
    // edit operation (none when edit did not start).
    std::unique_ptr<TPMXOperation> FinishEditing() override;
    bool IsModal() override { return false; }
    // Esc (27): the controller's stopEditing; other keys go to the memo.
    void ControlKeyPress(QWidget *Sender, QChar &Key) override;

    std::unique_ptr<TPMXEditObjectOperation> FEditObjectOperation;
    TPMXTextBar *TextBar = nullptr;

protected:
    // Esc only: Enter breaks the line.
    bool consumesKey(QChar key) const override;

private:
    // The memo of the edit in progress (gone with the bar or the chart).
    QPointer<QObject> FMemo;
    // The bar's memo control, while FMemo is alive.
    TPMXEditorControl *memoOfEdit() const;
};

// ---------------------------------------------------------------------------
// Type id "Text Bar". Loads with Create(0, 0, 0), the "settings" child
// (onto the document's instance when the bar was saved with it), "text",
// "start date", "end date", "height" [50]; the text halo through the base.
class TARVENO_EXPORT TPMXTextBarPersistence : public TPMXGanttBarPersistence {
public:
    std::unique_ptr<TPMXGanttBar> doLoadBar(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Text Bar")
};
