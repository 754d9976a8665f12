#pragma once

#include "tarveno_export.h"
// The print job and its progress dialog.
//
// A TQiBPrintThread prints a list of page ranges of a print context's
// current chart (a print-preview component's) on the context's printer
// (TQiBPrintContext::Printer()), with an engine of its own at zoom factor
// 1.0. The job is sequenced on a worker thread of its own; every step that touches the plan,
// a form, the printer or its painter runs on the user-interface thread while
// the worker waits for it (a QPainter belongs to one thread, so starting,
// ending and aborting the printer's job run there too). The worker writes
// the job's log lines, checks Cancel after every page and never touches the
// plan.
//
// LIFECYCLE (user-interface thread): construct (the printer is set up: colour
// mode, output), Start, then WaitFor, which keeps
// the application responsive (the progress dialog repaints, Cancel works)
// and returns when the job has ended and every change it made has been
// undone: print state left, the colours of a print without background given
// back, the progress dialog closed. That holds on every path: a printer that
// cannot start, a log that cannot be written, a page that fails to draw,
// Cancel. The progress dialog is modal to the application while the job
// runs, so the plan is not edited meanwhile. One job of a context runs at a
// time (its job slot); a second one ends before it starts.
//
// PRINT TO FILE asks for the file (TQiBSaveFileQuery; Qt's save dialog for
// "*.pdf" by default), suggesting the printer's own file, else the job's
// title (PrintJobTitle: the plan's name) with ".pdf" in the user's
// documents folder. When no file is named the job prints where the printer
// prints (its queue, or its own file); only the PDF file printer without a
// file of its own then ends the job cancelled before it starts, and says so
// in a message box.
//
// PAGE BOUND. The pages are counted before the printer starts; a job of
// more than MaxPagesUnasked pages asks first (MessageDlg, a confirmation
// with Yes and No) and, unless the answer is Yes, ends cancelled with
// nothing printed (TooManyPages()).
//
// A PRINT INTO A FILE (the printer has an output file: a print to file, or a
// PDF file printer) goes into a new file beside it (TAtomicFile), which
// replaces the file only when the printer has ended without error and the
// PDF it wrote is whole (QiBCommonDefs::PrintedPdfProblem); a job that fails
// or is cancelled leaves the file as it was. The printer names its file
// again when the job has ended.
//
// Failures are reported in a message box ("Printing failed: ...") and in
// Error(); a failure to write the file names it and gives the system's
// reason ("could not write \"plan.pdf\": No space left on device").

#include "QiBCommonDefs.h"

#include <QDialog>
#include <QString>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
namespace tarveno { class TAtomicFile; }
namespace tarveno { class TCanvas; }
class TQiBGraphPreview;
class TQiBPrepareTransparent;
class TQiBPrintContext;
class TQiBPrintThread;

// Asks for the file of a print to file; false when the user cancelled.
// Replaceable for tests and programs without a display.
using TQiBSaveFileQuery = std::function<bool(QWidget *parent, QString &fileName)>;

class TARVENO_EXPORT TQiBPrintingForm : public QDialog {
    Q_OBJECT
public:
    explicit TQiBPrintingForm(QWidget *parent = nullptr);
    ~TQiBPrintingForm() override;

    // When Max > 0 the bar's maximum becomes Max; the position is Position,
    // kept within 0 .. maximum.
    void SetProgress(int Position, int Max);

    QLabel *lblPrintStatus = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *btnCancel = nullptr;
    TQiBPrintThread *PrintThread = nullptr;
};

// The print job: prints the pages of a print context on its worker thread.
class TARVENO_EXPORT TQiBPrintThread : public QThread {
    Q_OBJECT
public:
    // A job of more pages asks before it starts.
    static constexpr int MaxPagesUnasked = 10000;

    // pagesToPrint: pairs (first page, last page), from 1; empty prints every
    // page. User-interface thread.
    TQiBPrintThread(TQiBPrintContext *PrintPreview, const TQiBIntArray &pagesToPrint, TQiBPrintFlags printFlags);
    // Waits for a started job; frees the dialog and the engine.
    ~TQiBPrintThread() override;

    // Starts the worker; nothing when the job already ended (a cancelled
    // file question, another job running).
    void Start();
    // The waiting loop; returns at once when the job never started.
    void WaitFor();

    // Set by Cancel (any thread); the job ends after the page being printed.
    std::atomic<bool> Aborted{false};
    // Set when the job has ended and every change has been undone.
    std::atomic<bool> Finished{false};

    // After WaitFor: whether every page of the list reached the printer and
    // the job ended normally.
    bool Printed() const { return m_printed; }
    bool Cancelled() const { return m_cancelled; }
    // Why the job failed; empty when it did not.
    const QString &Error() const { return m_error; }
    // The page count the engine found, and the pages printed.
    int PageCount() const { return m_pageCount; }
    int PagesPrinted() const { return m_pagesPrinted; }
    int NewPages() const { return m_newPages; }
    // The pages of the list that exist (what the job prints), and whether
    // they were too many (see PAGE BOUND).
    int PagesToPrint() const { return m_pagesToPrint; }
    bool TooManyPages() const { return m_tooManyPages; }
    TQiBPrintOutcome Outcome() const;

    TQiBPrintContext *PrintPreview = nullptr;
    TQiBPrintingForm *PrintingForm = nullptr;
    std::unique_ptr<TQiBGraphPreview> GraphPrint;
    TQiBIntArray pagesToPrint;
    TQiBPrintFlags printFlags;
    int MarginX = 0;
    int MarginY = 0;
    int pageNo = 0;
    std::unique_ptr<TQiBPrepareTransparent> PrepareTransparent;

    // Called on the user-interface thread before page `page` is drawn, with
    // the status already showing (for tests that press Cancel then).
    std::function<void(int page)> OnBeforePage;

    // nullptr restores the default (Qt's file dialog).
    static void SetSaveFileQuery(TQiBSaveFileQuery query);

protected:
    // The job's body (the worker).
    void run() override;

private:
    // The pages to print: pairs (first, last), from 1, as asked.
    using TPageRanges = std::vector<std::pair<int, int>>;
    // The steps of the job, in order (the worker; onMain for what the
    // user-interface thread does).
    void showProgress();
    TPageRanges pageRanges() const;
    // The pages of the ranges that exist.
    int existingPages(const TPageRanges &ranges) const;
    // Whether the user wants the job of that many pages.
    bool askForManyPages();
    void beginJob();
    // Each existing page of each range; false when Cancel stopped it.
    bool printPages(const TPageRanges &ranges);
    void endJob();
    // Runs fn on the user-interface thread and waits; its exception is
    // raised again here.
    void onMain(const std::function<void()> &fn);
    void log(const QString &text);
    void DoPrepareTransparent();
    void DoStartPagesPreview();
    void PrintCurrentPage();
    // Step after the pages (or after a failure), on the user-interface
    // thread: dialog closed, colours and print state restored.
    void finishOnMain();
    // Aborts the printer's job (user-interface thread).
    void abortOnMain();
    // A print into a file: the new file is made and the printer told to
    // print into it (user-interface thread).
    void beginOutput();
    // The printer's own file name back (any path; nothing without output).
    void restoreOutput();
    // After the printer ended: the new file checked and put in place, or
    // EPrintJobError.
    void commitOutput();

    std::unique_ptr<QObject> m_mainContext;
    std::unique_ptr<tarveno::TAtomicFile> m_output;
    QString m_outputTarget; // the printer's file while m_output is open
    std::unique_ptr<tarveno::TCanvas> m_canvas;
    bool m_started = false;  // the worker was started
    bool m_docBegun = false; // the printer's job was started
    bool m_printed = false;
    bool m_cancelled = false;
    QString m_error;
    int m_pageCount = 0;
    int m_pagesPrinted = 0;
    int m_newPages = 0;
    int m_pagesToPrint = 0;
    bool m_tooManyPages = false;
    bool m_ownsRunningFlag = false;
};
