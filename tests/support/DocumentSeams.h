/*
 * Routes a plan's questions and notifications into std::function members, so a test scripts just
 * the answers it cares about. Each override checks its function before calling it: an unset
 * question gets a fixed answer, and an unset event does nothing, which leaves the caller's Cancel
 * or Allowed flag as the caller set it. Answers are computed anew on each call, so a test may swap
 * a function between two steps and the next call uses the new one. Since the plan holds just a
 * pointer to either object, the object must outlive the plan's use of it.
 */
#pragma once
// Per-document stand-ins for what a plan asks of its tree and its owner,
// for tests of the chart on its own:
//   TTestTreeRows       answers IPMXTreeRows from functions a test sets
//                       (unset: no group rows, nothing hidden, no colours,
//                       no descendants, no parent; updateRows counted);
//   TTestDocumentEvents answers IPMXDocumentEvents with the data source's
//                       event signatures (unset: not assigned).
// Hand them to a test document: doc.treeRowsAnswer = &rows;
// doc.setEvents(&events). Neither is owned by the document.

#include "pmxDocumentEvents.h"
#include "pmxGanttRow.h"

#include <functional>

// The bool questions use the function's emptiness as the first half of an &&, so an unset one
// answers false without being called. The int questions need a conditional instead, because 0 is a
// valid row index or count and could not mean "no answer".
struct TTestTreeRows : IPMXTreeRows {
    std::function<bool(int index)> isGroup;
    std::function<bool(int index)> hidden;
    std::function<bool(int index, TPMXTreeRowColors &colors)> colors;
    std::function<int(int index)> descendants;
    std::function<int(int index)> parent;
    int updates = 0;
    std::function<void()> onUpdateRows;

    bool treeRowIsGroup(int index) override { return isGroup && isGroup(index); }
    bool treeRowHidden(int index) override { return hidden && hidden(index); }
    // With no function set, c is left untouched and false tells the caller that there are no
    // colours to take from it.
    bool treeRowColors(int index, TPMXTreeRowColors &c) override { return colors && colors(index, c); }
    // An unset function answers -1, which stays distinct from a row that has 0 descendants.
    int treeRowDescendants(int index) override { return descendants ? descendants(index) : -1; }
    // Here too -1 stands for none, since 0 would name the first row as the parent.
    int treeRowParent(int index) override { return parent ? parent(index) : -1; }
    void updateRows() override
    {
        // Counted before the callback runs, so onUpdateRows already sees the current call in
        // updates: it reads 1 during the first one.
        ++updates;
        if (onUpdateRows)
            onUpdateRows();
    }
};

struct TTestDocumentEvents : IPMXDocumentEvents {
    using BarEvent = std::function<void(TPMXGanttBar *Bar)>;
    using BeforeBarEvent = std::function<void(TPMXGanttBar *Bar, bool &Cancel)>;
    using ConnectionEvent = std::function<void(TPMXBarConnection *Connection)>;
    using BeforeConnectionEvent = std::function<void(TPMXBarConnection *Connection, bool &Cancel)>;

    // Handlers receive Cancel by reference and veto the step by setting it to true; one that
    // leaves it alone keeps the caller's value.
    BeforeBarEvent OnBeforeBarAdd, OnBeforeBarDelete, OnBeforeBarMove, OnBeforeBarResize;
    BarEvent OnAfterBarAdd, OnAfterBarDelete, OnAfterBarMove, OnAfterBarResize;
    // These two also get the proposed change, and they answer through Allowed, whose sense is the
    // opposite of Cancel: false refuses.
    std::function<void(TPMXGanttBar *Bar, int NewRow, tarveno::TDateTime NewStartDate, bool &Allowed)> OnGanttBarMove;
    std::function<void(TPMXGanttBar *Bar, double changeX, int changeY, bool Right, bool &Allowed)> OnBarResize;
    BeforeConnectionEvent OnBeforeConnectionAdd, OnBeforeConnectionDelete;
    ConnectionEvent OnAfterConnectionAdd, OnAfterConnectionDelete;
    std::function<void(TPMXGanttRow *Row)> OnRowInsert, OnRowDelete;
    std::function<void(TPMXSummaryBar *SummaryBar)> OnRowCollapse, OnRowExpand;
    std::function<void(TPMXTreeHeaderCell *Column, int Width)> onTreeColumnResize;
    std::function<void(TPMXGanttObject *Sender)> onTreeCellButtonClicked;
    // Answer true when the application painted the bar.
    std::function<bool(TPMXGanttBar *Bar, tarveno::TCanvas *Canvas, tarveno::TRect &Rect)> OnCustomDrawBar;
    // Returned as it stands by canCreateBarsOnSummaryRows, so a test can switch it at any time.
    bool barsOnSummaryRows = false;

    void beforeBarAdd(TPMXGanttBar *b, bool &c) override { call(OnBeforeBarAdd, b, c); }
    void afterBarAdd(TPMXGanttBar *b) override { call(OnAfterBarAdd, b); }
    void beforeBarDelete(TPMXGanttBar *b, bool &c) override { call(OnBeforeBarDelete, b, c); }
    void afterBarDelete(TPMXGanttBar *b) override { call(OnAfterBarDelete, b); }
    void beforeBarMove(TPMXGanttBar *b, bool &c) override { call(OnBeforeBarMove, b, c); }
    void ganttBarMove(TPMXGanttBar *b, int r, tarveno::TDateTime d, bool &a) override
    {
        call(OnGanttBarMove, b, r, d, a);
    }
    void afterBarMove(TPMXGanttBar *b) override { call(OnAfterBarMove, b); }
    void beforeBarResize(TPMXGanttBar *b, bool &c) override { call(OnBeforeBarResize, b, c); }
    void barResize(TPMXGanttBar *b, double x, int y, bool r, bool &a) override { call(OnBarResize, b, x, y, r, a); }
    void afterBarResize(TPMXGanttBar *b) override { call(OnAfterBarResize, b); }
    void beforeConnectionAdd(TPMXBarConnection *c, bool &x) override { call(OnBeforeConnectionAdd, c, x); }
    void afterConnectionAdd(TPMXBarConnection *c) override { call(OnAfterConnectionAdd, c); }
    void beforeConnectionDelete(TPMXBarConnection *c, bool &x) override { call(OnBeforeConnectionDelete, c, x); }
    void afterConnectionDelete(TPMXBarConnection *c) override { call(OnAfterConnectionDelete, c); }
    void rowInsert(TPMXGanttRow *r) override { call(OnRowInsert, r); }
    void rowDelete(TPMXGanttRow *r) override { call(OnRowDelete, r); }
    void rowCollapse(TPMXSummaryBar *s) override { call(OnRowCollapse, s); }
    void rowExpand(TPMXSummaryBar *s) override { call(OnRowExpand, s); }
    void treeColumnResize(TPMXTreeHeaderCell *c, int w) override { call(onTreeColumnResize, c, w); }
    void treeCellButtonClicked(TPMXGanttObject *s) override { call(onTreeCellButtonClicked, s); }
    bool customDrawBar(TPMXGanttBar *b, tarveno::TCanvas *c, tarveno::TRect &r) override
    {
        // An unset handler answers false, meaning that nobody painted the bar. Rect is passed on
        // by reference, so a handler can change the caller's rectangle.
        return OnCustomDrawBar && OnCustomDrawBar(b, c, r);
    }
    bool canCreateBarsOnSummaryRows() override { return barsOnSummaryRows; }

private:
    // Shared by the void events. The arguments are forwarded rather than copied, so a flag passed
    // as a bool & reaches the handler as the same variable: when OnBeforeBarAdd sets Cancel to
    // true, the caller of beforeBarAdd sees true.
    template <class F, class... A>
    static void call(const F &f, A &&...args)
    {
        // Calling an empty std::function throws std::bad_function_call, so this check is what
        // makes each event optional.
        if (f)
            f(std::forward<A>(args)...);
    }
};
