/*
 * Runs one print job on a worker thread while a progress dialog shows on the main thread. The
 * constructor claims the component and settles where the print goes, Start() launches run(), and
 * WaitFor() turns the event loop until the job has ended. The worker decides the sequence, but
 * hands printer, canvas and widget work to the main thread through onMain(), so that thread must
 * keep processing events. A print to a file is written to a separate file first and replaces its
 * target only at the end. Failures are caught in run(), which cleans up and leaves the result for
 * Outcome().
 */
#include "QiBPrintingForm.h"

#include "AtomicFile.h"
#include "Canvas.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "QiBGraphPreview.h"
#include "QiBPrepareTransparent.h"
#include "QiBPrintContext.h"
#include "pmxLocalization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

using namespace tarveno;

namespace {

// Thrown by the steps of a job with a text for the user. onMain() carries it back to the worker,
// where run() stores the text in m_error.
class EPrintJobError : public Exception {
    using Exception::Exception;
};

// One query shared by all jobs, created on first use. While it is empty, the constructor of a job
// falls back to defaultSaveFileQuery().
TQiBSaveFileQuery &saveFileQuery()
{
    static TQiBSaveFileQuery query;
    return query;
}

// fileName comes in as the suggestion and goes out as the choice; a cancelled dialog returns false
// and leaves it untouched. Only a name without any suffix is extended: "plan" becomes "plan.pdf",
// while "plan.v2" stays, as "v2" counts as its suffix.
bool defaultSaveFileQuery(QWidget *parent, QString &fileName)
{
    QString name = QFileDialog::getSaveFileName(parent, QString(), fileName,
                                                QStringLiteral("PDF (*.pdf)"));
    if (name.isEmpty())
        return false;
    // The printer writes PDF, whatever the name typed says.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    fileName = name;
    return true;
}

// The file a print to file suggests: the printer's own file when it has one,
// else the job's title (the plan's name) with ".pdf" in the user's documents
// folder.
QString suggestedPrintFile(const QPrinter &printer, const QString &jobTitle)
{
    if (!printer.outputFileName().isEmpty())
        return printer.outputFileName();
    // Drops the folder and the last suffix only: "work/Haus.v2.mpp" gives "Haus.v2".
    QString base = QFileInfo(jobTitle).completeBaseName().trimmed();
    // No folder and no characters a file name must not hold.
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    base.replace(unsafe, QStringLiteral("_"));
    // An empty title leaves no name at all, and one with a leading dot, such as ".haus.mpp", would
    // suggest a hidden file; both become "plan".
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base = QStringLiteral("plan");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(base + QStringLiteral(".pdf"));
}

// The localized text of the key, or the UTF-8 fallback when the lookup gives an empty one.
QString localized(const char *key, const char *fallback)
{
    const QString text = GetRessourceValue(QLatin1String(key));
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

} // namespace

// ---- the progress dialog -------------------------------------------------------

TQiBPrintingForm::TQiBPrintingForm(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Drucken..."));
    auto *layout = new QVBoxLayout(this);
    lblPrintStatus = new QLabel(QStringLiteral("Drucken..."), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    btnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    layout->addWidget(lblPrintStatus);
    layout->addWidget(ProgressBar1);
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
    // Cancel only raises a flag. The worker looks at it after each page, so the page being drawn
    // is still completed.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (PrintThread)
            PrintThread->Aborted = true;
    });
    resize(320, 110);
}

TQiBPrintingForm::~TQiBPrintingForm() = default;

// A Max of 0 or less keeps the previous maximum, and Position is clamped to the bar: 7 with a Max
// of 5 shows 5.
void TQiBPrintingForm::SetProgress(int Position, int Max)
{
    if (Max > 0)
        ProgressBar1->setMaximum(Max);
    ProgressBar1->setValue(std::clamp(Position, 0, ProgressBar1->maximum()));
}

// ---- the job -------------------------------------------------------------------------

void TQiBPrintThread::SetSaveFileQuery(TQiBSaveFileQuery query)
{
    // Holds for the jobs constructed afterwards, since the constructor is what asks. An empty
    // query brings the default file dialog back.
    saveFileQuery() = std::move(query);
}

// Must run on the main thread: it creates widgets, and m_mainContext made here fixes the thread
// that onMain() calls into. It may end with Finished already set, when the component is taken or
// no file was named, and Start() then does nothing.
TQiBPrintThread::TQiBPrintThread(TQiBPrintContext *printPreview, const TQiBIntArray &pages, TQiBPrintFlags flags)
    : PrintPreview(printPreview), pagesToPrint(pages), printFlags(flags), m_mainContext(std::make_unique<QObject>())
{
    PrintingForm = new TQiBPrintingForm();
    PrintingForm->setWindowModality(Qt::ApplicationModal);
    PrintingForm->PrintThread = this;
    GraphPrint = std::make_unique<TQiBGraphPreview>(PrintPreview);
    GraphPrint->setZoomFactor(1.0);

    // One job of a component at a time.
    if (!PrintPreview->claimJob()) {
        // Returns before m_ownsRunningFlag is set, so that the destructor does not release the
        // claim held by the other job.
        m_error = QStringLiteral("another print job is running");
        Finished = true;
        return;
    }
    // From here on this object owes one releaseJob(), paid by WaitFor() or else by the destructor.
    m_ownsRunningFlag = true;

    PrintPreview->Printer().SetPrinterColor(printFlags.contains(TQiBPrintFlag::qibpfBlackWhite));
    if (printFlags.contains(TQiBPrintFlag::qibPrintToFile)) {
        QString name = suggestedPrintFile(PrintPreview->Printer().device(), PrintPreview->PrintOptions().PrintJobTitle);
        const TQiBSaveFileQuery &query = saveFileQuery();
        const bool confirmed = query ? query(PrintingForm, name) : defaultSaveFileQuery(PrintingForm, name);
        if (confirmed && !name.isEmpty()) {
            PrintPreview->Printer().SetPrintToFile(name);
        } else if (!PrintPreview->Printer().PrinterNeedsFile()) {
            // No file named: the print goes where the printer prints, its
            // queue or its own file.
            PrintPreview->Printer().SetPrintToFile(QString());
        } else {
            // The PDF file printer with no file of its own has nowhere else
            // to print: nothing is printed, and the user is told.
            m_cancelled = true;
            Finished = true;
            ShowMessage(QiBCommonDefs::LocalizedText(
                "pp_msg_nofilenamed", QStringLiteral("Es wurde keine Datei angegeben: es wird nichts gedruckt."),
                QStringLiteral("No file was named: nothing is printed."),
                QStringLiteral("Aucun fichier n'a été indiqué : rien n'est imprimé.")));
            return;
        }
    } else {
        PrintPreview->Printer().SetPrintToFile(QString());
    }
}

TQiBPrintThread::~TQiBPrintThread()
{
    // A job still running is cancelled and waited for with the event loop turning. A bare wait()
    // would block the main thread while the worker waits for it in onMain(), and neither would go
    // on.
    if (m_started && !Finished) {
        Aborted = true;
        WaitFor();
    }
    // Finished is set shortly before run() returns, so the thread may still be posting to
    // m_mainContext; it has to be over before the members go.
    wait();
    if (m_ownsRunningFlag)
        PrintPreview->releaseJob();
    delete PrintingForm;
    PrintingForm = nullptr;
    GraphPrint.reset();
}

void TQiBPrintThread::Start()
{
    // An object runs one job at most: m_started is not reset, and a job that ended in the
    // constructor is not started.
    if (Finished || m_started)
        return;
    m_started = true;
    start();
}

// To be called on the main thread, where the worker's queued calls and the Cancel button are
// served by this loop. WaitForMoreEvents sleeps between events, so the loop relies on the empty
// call that run() posts at its end.
void TQiBPrintThread::WaitFor()
{
    if (!m_started)
        return;
    while (!Finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    wait();
    // Released here so that the component can take a new job while this object still lives.
    // Clearing the flag keeps the destructor from releasing a claim that may belong to the next
    // job.
    if (m_ownsRunningFlag) {
        PrintPreview->releaseJob();
        m_ownsRunningFlag = false;
    }
}

// Runs fn on the main thread and returns when it is done, so callers may capture locals by
// reference. An exception must not travel through the event loop: it is caught where fn runs and
// thrown again in the calling thread.
void TQiBPrintThread::onMain(const std::function<void()> &fn)
{
    std::exception_ptr error;
    auto call = [&] {
        try {
            fn();
        } catch (...) {
            error = std::current_exception();
        }
    };
    // A blocking queued call to one's own thread would wait for itself forever, so on the main
    // thread fn is called directly.
    if (QThread::currentThread() == m_mainContext->thread())
        call();
    else
        QMetaObject::invokeMethod(m_mainContext.get(), call, Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

// The texts bring their own separator: "-NewPage" is logged as "TQiBPrintThread.Execute-NewPage".
void TQiBPrintThread::log(const QString &text)
{
    QiBCommonDefs::addlog(QStringLiteral("TQiBPrintThread.Execute") + text);
}

void TQiBPrintThread::DoPrepareTransparent()
{
    // The object is kept until finishOnMain() drops it, so it spans the page count and the
    // printing alike. Without the flag it stays null.
    PrepareTransparent.reset();
    if (printFlags.contains(TQiBPrintFlag::qibpfNoBackground))
        PrepareTransparent = std::make_unique<TQiBPrepareTransparent>(PrintPreview);
}

void TQiBPrintThread::DoStartPagesPreview()
{
    // The printer's metrics: the pages are counted before it starts.
    GraphPrint->startPagesPreview(QiBCommonDefs::DeviceMetrics(PrintPreview->Printer().device()));
    // pageRanges(), existingPages() and printPages() limit themselves by this count, so it must be
    // set before any of them runs.
    m_pageCount = GraphPrint->GetPagesCount();
}

// To be read once the job has ended. pages is the number of pages asked for, not of those printed,
// and keeps its value after a cancel. A refused large print sets both tooManyPages and cancelled.
TQiBPrintOutcome TQiBPrintThread::Outcome() const
{
    TQiBPrintOutcome o;
    o.printed = m_printed;
    o.cancelled = m_cancelled;
    o.tooManyPages = m_tooManyPages;
    o.pages = m_pagesToPrint;
    o.error = m_error;
    return o;
}

// Points the printer at a stand-by file instead of its target. It must run before the canvas opens
// the document, because a printer in use does not take a new output name. With no target the print
// goes to a queue, m_output stays null, and restoreOutput() and commitOutput() do nothing.
void TQiBPrintThread::beginOutput()
{
    QPrinter &p = PrintPreview->Printer().device();
    const QString target = p.outputFileName();
    if (target.isEmpty())
        return;
    auto out = std::make_unique<TAtomicFile>(target, TAtomicFile::kFollowLinks);
    if (!out->open())
        throw EPrintJobError(QStringLiteral("could not write \"%1\": %2").arg(target, out->errorString()));
    // Set only after the file opened, so that a failed open leaves the printer's name alone and
    // nothing to restore.
    m_outputTarget = target;
    m_output = std::move(out);
    p.setOutputFileName(m_output->writerPath());
}

// Gives the printer its own file name back. Resetting m_output makes a second call harmless, which
// is needed because a cancelled job comes here from abortOnMain() and again from finishOnMain().
void TQiBPrintThread::restoreOutput()
{
    if (!m_output)
        return;
    PrintPreview->Printer().device().setOutputFileName(m_outputTarget);
    m_output.reset(); // an uncommitted file goes
}

void TQiBPrintThread::commitOutput()
{
    if (!m_output)
        return;
    // Checked before the commit, since the commit replaces the target. A throw here leaves the old
    // file in place, and finishOnMain() discards the new one.
    const QString problem = QiBCommonDefs::PrintedPdfProblem(m_output->writerPath());
    if (!problem.isEmpty())
        throw EPrintJobError(QStringLiteral("could not write \"%1\": %2").arg(m_outputTarget, problem));
    if (!m_output->commit())
        throw EPrintJobError(QStringLiteral("could not write \"%1\": %2").arg(m_outputTarget, m_output->errorString()));
}

void TQiBPrintThread::PrintCurrentPage()
{
    // Shifts the page back by the unprintable border read in showProgress(): with margins of 100
    // and 80 it is drawn from -100, -80.
    GraphPrint->GetSinglePagePreview(pageNo, *m_canvas, -MarginX, -MarginY);
}

void TQiBPrintThread::abortOnMain()
{
    // The abort comes before the canvas is released; releasing first would end the document as a
    // regular one.
    PrintPreview->Printer().device().abort();
    if (m_canvas)
        m_canvas->Release();
    m_docBegun = false;
    // A file printer cannot discard what it wrote: its new file goes, and
    // the file it was to replace stays.
    restoreOutput();
}

void TQiBPrintThread::finishOnMain()
{
    // Each step is guarded on its own, so that a throw in one does not skip those after it. The
    // canvas goes before restoreOutput(), because the printer must be idle to take its file name
    // back.
    auto quietly = [](auto &&f) {
        try {
            f();
        } catch (...) {
        }
    };
    quietly([&] {
        if (PrintingForm)
            PrintingForm->hide();
    });
    quietly([&] { PrepareTransparent.reset(); });
    quietly([&] { GraphPrint->endPagesPreview(); });
    quietly([&] {
        if (m_canvas)
            m_canvas->Release();
        m_canvas.reset();
    });
    quietly([&] { restoreOutput(); });
}

// The worker's whole course. No exception may leave it, as that would end the program, so the
// first block captures a failure and the later ones swallow theirs.
void TQiBPrintThread::run()
{
    Finished = false;
    m_printed = false;
    std::exception_ptr failure;
    try {
        showProgress();
        // White backgrounds for a print without background.
        onMain([&] { DoPrepareTransparent(); });
        // The pages, counted before the printer starts.
        log(QStringLiteral("-Synchronize"));
        onMain([&] { DoStartPagesPreview(); });
        log(QStringLiteral("-1"));
        log(QStringLiteral("-Seiten=%1").arg(m_pageCount));
        const TPageRanges ranges = pageRanges();
        m_pagesToPrint = existingPages(ranges);
        // Asked before beginJob(), so a refusal has no document to abort and counts as a cancel.
        if (m_pagesToPrint > MaxPagesUnasked && !askForManyPages()) {
            log(QStringLiteral("-Abort (%1 pages)").arg(m_pagesToPrint));
            m_tooManyPages = true;
            m_cancelled = true;
        }
        if (!m_tooManyPages) {
            beginJob();
            if (printPages(ranges)) {
                endJob();
            } else {
                m_cancelled = true;
                onMain([&] { abortOnMain(); });
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_printed = false;
        m_error = ExceptionMessage(failure);
        try {
            onMain([&] {
                // A failure before the document began, or after it ended, has nothing to abort;
                // finishOnMain() then drops any unfinished file.
                if (m_docBegun)
                    abortOnMain();
            });
        } catch (...) {
        }
    }
    // Every change undone, on the main thread, whatever happened.
    try {
        onMain([&] {
            // Cleans up before the message, so the progress dialog is hidden and the printer
            // restored while the box waits for an answer.
            finishOnMain();
            if (!m_error.isEmpty())
                ShowMessage(QStringLiteral("Printing failed: %1").arg(m_error));
        });
    } catch (...) {
    }
    // The waiting loop is woken to see the job ended.
    Finished = true;
    // Posted after Finished is set; the other way round, the loop in WaitFor() could wake, find it
    // still false and sleep again.
    QMetaObject::invokeMethod(m_mainContext.get(), [] {}, Qt::QueuedConnection);
}

void TQiBPrintThread::showProgress()
{
    // The progress dialog; a failure to show it is told, and the job goes on.
    onMain([&] {
        try {
            PrintingForm->show();
        } catch (const std::exception &e) {
            MessageDlg(QString::fromLocal8Bit(e.what()), TMsgDlgType::mtError, mbOK);
        }
    });
    // The printer's unprintable border, and the dialog's texts.
    onMain([&] {
        const TQiBDeviceMetrics m = QiBCommonDefs::DeviceMetrics(PrintPreview->Printer().device());
        MarginX = m.PHYSICALOFFSETX;
        MarginY = m.PHYSICALOFFSETY;
        const QString printing = localized("pp_tl_printing", "Drucken...");
        PrintingForm->lblPrintStatus->setText(printing);
        PrintingForm->setWindowTitle(printing);
        PrintingForm->btnCancel->setText(localized("pp_bn_Cancel", "&Abbrechen"));
        PrintingForm->SetProgress(0, 100);
    });
}

// pagesToPrint holds first and last pages in pairs: {2, 4, 7, 7} gives 2 to 4 and 7 to 7. An
// unpaired last number is ignored, and an empty list means all pages.
TQiBPrintThread::TPageRanges TQiBPrintThread::pageRanges() const
{
    TPageRanges ranges;
    if (pagesToPrint.empty()) {
        ranges.emplace_back(1, m_pageCount);
    } else {
        for (std::size_t i = 0; i + 1 < pagesToPrint.size(); i += 2)
            ranges.emplace_back(pagesToPrint[i], pagesToPrint[i + 1]);
    }
    return ranges;
}

// With 10 pages, the ranges 0 to 3 and 8 to 20 count 3 + 3 = 6, and a reversed range counts 0.
// Overlapping ranges count a page twice. printPages() clamps the same way, so its position agrees
// with this count.
int TQiBPrintThread::existingPages(const TPageRanges &ranges) const
{
    int count = 0;
    for (auto [a, b] : ranges)
        count += std::max(0, std::min(b, m_pageCount) - std::max(a, 1) + 1);
    return count;
}

bool TQiBPrintThread::askForManyPages()
{
    bool go = false;
    onMain([&] {
        const QString question =
            QiBCommonDefs::LocalizedText("pp_msg_manypages",
                          QStringLiteral("Der Ausdruck hat %1 Seiten, mehr als %2. Sollen alle gedruckt werden?"),
                          QStringLiteral("The print has %1 pages, more than %2. Print them all?"),
                          QStringLiteral("L'impression compte %1 pages, plus de %2. Faut-il toutes les imprimer ?"))
                .arg(m_pagesToPrint)
                .arg(MaxPagesUnasked);
        // Any answer other than Yes declines. go can be read afterwards because onMain() has
        // waited for the box.
        go = MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
    });
    return go;
}

void TQiBPrintThread::beginJob()
{
    // The printer's job, under the options' title.
    onMain([&] { PrintPreview->Printer().device().setDocName(PrintPreview->PrintOptions().PrintJobTitle); });
    log(QStringLiteral(" -BeginDoc"));
    onMain([&] {
        // Tested before beginOutput(), so that a printer unable to start causes no file to be
        // opened.
        const QString problem = PrintPreview->Printer().PrinterStartProblem();
        if (!problem.isEmpty())
            throw EPrintJobError(problem);
        beginOutput();
        m_canvas = std::make_unique<TCanvas>(&PrintPreview->Printer().device());
        if (!m_canvas->Painter())
            throw EPrintJobError(QStringLiteral("the printer could not start the job"));
        // Set last: only from here on does a failure need abortOnMain().
        m_docBegun = true;
    });
}

// Returns false when Cancel was pressed. The flag is read after a page is drawn, so a cancel
// during the last page still discards the job.
bool TQiBPrintThread::printPages(const TPageRanges &ranges)
{
    const int count = m_pagesToPrint;
    int position = 0;
    // Each existing page of each range, until Cancel.
    for (auto [a, b] : ranges) {
        for (int k = std::max(a, 1); k <= std::min(b, m_pageCount); ++k) {
            onMain([&] {
                // Shows the position in the job, not the page number: for pages 5 to 6, page 5 is
                // "1 von 2". OnBeforePage gets the real number.
                PrintingForm->lblPrintStatus->setText(
                    QStringLiteral("Drucke Seite %1 von %2").arg(position + 1).arg(count));
                PrintingForm->SetProgress(position, count);
                if (OnBeforePage)
                    OnBeforePage(k);
            });
            log(QStringLiteral("-Drucke Seite %1").arg(position + 1));
            pageNo = k;
            onMain([&] { PrintCurrentPage(); });
            ++m_pagesPrinted;
            if (Aborted) {
                log(QStringLiteral("-Abort"));
                return false;
            }
            // Pages are only separated, not ended, by newPage(): three pages need two calls, and a
            // third would add an empty sheet.
            if (position + 1 < count) {
                log(QStringLiteral("-NewPage"));
                onMain([&] {
                    if (!PrintPreview->Printer().device().newPage())
                        throw EPrintJobError(QStringLiteral("the printer refused a new page"));
                });
                ++m_newPages;
            }
            ++position;
        }
    }
    return true;
}

void TQiBPrintThread::endJob()
{
    // The printer's job ends; a print into a file replaces its file.
    log(QStringLiteral("-EndDoc (before)"));
    onMain([&] {
        // Releasing the canvas ends the document, so only now can the printer's state be judged
        // and the file be complete for commitOutput(). m_docBegun is cleared at once, so that a
        // failure below does not abort an ended document.
        m_canvas->Release();
        m_docBegun = false;
        if (PrintPreview->Printer().device().printerState() == QPrinter::Error)
            throw EPrintJobError(QStringLiteral("the printer reported an error ending the job"));
        commitOutput();
    });
    log(QStringLiteral("-EndDoc (after)"));
    // Reached only when the printer reported no error and any file was committed.
    m_printed = true;
}
