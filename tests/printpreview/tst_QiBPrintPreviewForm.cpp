// The preview window on the example plan, answered with clicks and keys:
// the zoom box, page navigation and the selected page, the thumbnails drawn
// only where they are in view, a margin drag clamped at 3 pixels from its
// neighbours, saving, renaming and deleting profiles with the checks of
// their names, the settings stored on close, and the print command with
// the fix-margins dialog and a print job that refuses changes while it
// runs.

#include "QiBPrintPreviewForm.h"

#include "ChildProcess.h"
#include "DialogDriver.h"
#include "IniFile.h"
#include "PopplerTools.h"
#include "PrintFixture.h"
#include "QiBFixMarginsForm.h"
#include "QiBPrintForm.h"
#include "QiBPrintingForm.h"
#include "QiBPrintPreview.h"
#include "QiBSaveSettingsForm.h"
#include "QiBThumbnailStrip.h"
#include "RecordingMessageService.h"
#include "TestFiles.h"
#include "UnreadableFiles.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxLocalization.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>

using namespace tarveno;

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// The example plan at 100 % on several A4 pages, a PDF file printer without
// unprintable border, and the preview window shown through the component's
// DoPrint with a runner that hands each dialog to the test.
class PreviewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(QStringLiteral("plan.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        f = std::make_unique<PrintFixture>();
        f->pp->SetPrinter(&printer);
        TQiBPrintOptions &o = options();
        o.SetFitToPage(false);
        o.SetManualZoom(100);
        o.HdrFtrOptions[3].contents = QStringLiteral("[Seite#von#]");
        window = PrintPreviewForm;
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        f.reset();
    }

    TQiBPrintOptions &options() { return f->pp->PrintOptions(); }

    // Runs DoPrint with the window (or the given path); `onWindow` works on
    // the window once it shows its pages; the other dialogs go to their
    // handlers, and a dialog without one is cancelled.
    TModalResult preview(std::function<void()> onWindow, bool showPreview = true, bool setup = false)
    {
        ScopedModalRunner runner(showAndAnswer([&, onWindow](QDialog &d) {
            if (&d == window && onWindow)
                onWindow();
            else if (&d == PrintForm && onPrintForm)
                onPrintForm();
            else if (&d == FixMarginsForm && onFixMargins)
                onFixMargins();
            else if (&d == PageSetupForm && onPageSetup)
                onPageSetup();
            else if (auto *s = dynamic_cast<TQiBSaveSettings *>(&d); s && onSaveSettings)
                onSaveSettings(*s);
        }));
        return f->pp->DoPrint(showPreview, setup);
    }

    // The settings file `file` cannot be read for `reason`: it reads as a
    // missing one, the defaults, and is told once, in a box with the reason
    // and in a line among the profile warnings.
    void expectToldOnce(const QString &file, const QString &reason)
    {
        messages->clear();
        f->pp->SetIniFileName(file);
        EXPECT_EQ(options().PageMarginLeft(), 10);
        window->InitProfiles(QString());
        const QStringList boxes = messages->texts();
        ASSERT_EQ(boxes.size(), 1) << messages->describe();
        EXPECT_TRUE(boxes[0].contains(file)) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].endsWith(QStringLiteral(": ") + reason)) << boxes[0].toStdString();
        EXPECT_EQ(window->ProfileWarnings(),
                  QStringList{file + QStringLiteral(": the print settings could not be read (") + reason
                              + QStringLiteral("); the defaults are used")});
        EXPECT_EQ(items(window->tlbProfiles), QStringList{QStringLiteral("Letzte Einstellungen")});
    }

    QWidget *button(QAction *a) const
    {
        QWidget *w = window->ToolBar->widgetForAction(a);
        if (!w)
            w = window->ProfileBar->widgetForAction(a);
        EXPECT_NE(w, nullptr) << a->text().toStdString();
        return w;
    }

    // Opens a menu of the menu bar with a click and clicks one of its items.
    void choose(QMenu *menu, QAction *item)
    {
        click(window->MainMenu, window->MainMenu->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        click(menu, menu->actionGeometry(item).center());
    }

    void typeZoom(const QString &text)
    {
        QLineEdit *edit = window->tlbZoom->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    int storedInt(const QString &section, const char *key)
    {
        return TIniFile(f->settingsFile).ReadInteger(section, QString::fromLatin1(key), -1);
    }

    QTemporaryDir dir;
    QString pdf;
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<PrintFixture> f;
    TQiBPrintPreviewForm *window = nullptr;
    std::function<void()> onPrintForm, onFixMargins, onPageSetup;
    std::function<void(TQiBSaveSettings &)> onSaveSettings;
    ScopedMessageRecorder messages;
};

TEST_F(PreviewWindow, ZoomBoxTakesPercentagesWithinOneToFiveHundred)
{
    struct Case {
        const char *typed;
        const char *shown;
        double factor;
    } cases[] = {
        {"50", "50%", 0.5}, {"25%", "25%", 0.25}, {"700", "100%", 1.0}, {"0", "100%", 1.0},
        {"abc", "100%", 1.0}, {"1", "1%", 0.01}, {"500%", "500%", 5.0}, {"75", "75%", 0.75},
    };
    preview([&] {
        EXPECT_TRUE(window->formShown);
        EXPECT_EQ(window->tlbZoom->currentText(), QStringLiteral("100%"));
        for (const Case &c : cases) {
            typeZoom(QString::fromUtf8(c.typed));
            EXPECT_EQ(window->tlbZoom->currentText(), QString::fromUtf8(c.shown)) << c.typed;
            EXPECT_DOUBLE_EQ(window->PreviewPages->zoomFactor(), c.factor) << c.typed;
            EXPECT_DOUBLE_EQ(options().ZoomFactor(), c.factor) << c.typed;
        }
        choose(window->miDocument, window->actClose);
    });
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PreviewWindow, RowWiseZoomFitsARowOfPagesIntoTheView)
{
    preview([&] {
        const int room = window->sbPages->viewport()->width();
        typeZoom(QStringLiteral("Zeilenweise"));
        const QString shown = window->tlbZoom->currentText();
        ASSERT_TRUE(shown.endsWith(QLatin1Char('%'))) << shown.toStdString();
        const int percent = shown.chopped(1).toInt();
        EXPECT_GE(percent, 1);
        EXPECT_DOUBLE_EQ(window->PreviewPages->zoomFactor(), percent / 100.0);
        // The pages across fit into the width the view had, with 10 pixels
        // beside each, and one per cent more would not.
        const int pageWidth = f->pp->GetPageDimensions(QiBScreenMetrics()).X;
        const int across = window->PreviewPages->engine().layout().PagesH();
        auto row = [&](int p) { return pageWidth * p / 100.0 * across + (across + 1) * 10; };
        EXPECT_LE(row(percent), room);
        EXPECT_GT(row(percent + 1), room) << percent << " " << across << " " << pageWidth << " " << room;
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

TEST_F(PreviewWindow, NavigationAndTheSelectedPage)
{
    preview([&] {
        const int n = window->pagesCount();
        ASSERT_GE(n, 3);
        EXPECT_EQ(window->CurrentPage(), 1);
        EXPECT_FALSE(window->actFirst->isEnabled());
        EXPECT_FALSE(window->actPrev->isEnabled());
        EXPECT_TRUE(window->actNext->isEnabled());
        EXPECT_EQ(window->StatusPanels[0]->text(), QStringLiteral("Seite 1/%1").arg(n));
        // The paper is named after the printer's page size.
        EXPECT_EQ(window->StatusPanels[1]->text(),
                  QStringLiteral("Seitengröße:") + f->pp->Printer().device().pageLayout().pageSize().name());
        EXPECT_FALSE(f->pp->Printer().device().pageLayout().pageSize().name().isEmpty());
        click(button(window->actNext));
        EXPECT_EQ(window->CurrentPage(), 2);
        EXPECT_TRUE(window->actPrev->isEnabled());
        click(button(window->actLast));
        EXPECT_EQ(window->CurrentPage(), n);
        EXPECT_FALSE(window->actNext->isEnabled());
        EXPECT_FALSE(window->actLast->isEnabled());
        EXPECT_EQ(window->PreviewThumbnails->selectedPage(), n);
        click(button(window->actPrev));
        EXPECT_EQ(window->CurrentPage(), n - 1);
        click(button(window->actFirst));
        EXPECT_EQ(window->CurrentPage(), 1);
        // A click on a thumbnail selects its page in both grids.
        TQiBThumbnailStrip *strip = window->sbThumbnails;
        strip->ensurePageVisible(3);
        const QRect cell = strip->pageRect(3);
        ASSERT_FALSE(cell.isEmpty());
        click(strip->viewport(), cell.topLeft() + QPoint(5, 5));
        EXPECT_EQ(window->CurrentPage(), 3);
        EXPECT_EQ(window->PreviewPages->selectedPage(), 3);
        EXPECT_EQ(window->StatusPanels[0]->text(), QStringLiteral("Seite 3/%1").arg(n));
        // A click beside every page keeps the selection.
        click(strip->viewport(), QPoint(1, 1));
        EXPECT_EQ(window->CurrentPage(), 3);
        // The page view at a small zoom shows several pages; a click on one
        // selects it.
        typeZoom(QStringLiteral("10"));
        const TRect second = window->PreviewPages->pageCell(2);
        ASSERT_FALSE(second.IsEmpty());
        click(window->imgPages, QPoint(second.Left + 2, second.Bottom - 2));
        EXPECT_EQ(window->CurrentPage(), 2);
        EXPECT_EQ(window->PreviewThumbnails->selectedPage(), 2);
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

TEST_F(PreviewWindow, EachPageSetupCommandOpensItsPage)
{
    QList<int> opened;
    onPageSetup = [&] {
        opened << PageSetupForm->PageControl->currentIndex();
        click(PageSetupForm->CancelBtn);
    };
    preview([&] {
        EXPECT_TRUE(window->actChartSettings->isVisible());
        for (QAction *a : {window->actPageSetup, window->actTitle, window->actBorder, window->actBackground,
                           window->actHdrFtr, window->actChartSettings})
            click(button(a));
        choose(window->miDocument, window->actPageSetup);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_EQ(opened, (QList<int>{pstPrinter, pstTitle, pstBorder, pstBackground, pstHeaderFooter, pstChart, pstPrinter}));
}

TEST_F(PreviewWindow, ThumbnailsAreDrawnOnlyWhereTheyAreInView)
{
    // Many small pages: the strip is taller than its view.
    options().SetManualZoom(400);
    preview([&] {
        const int n = window->pagesCount();
        ASSERT_GE(n, 12);
        TQiBThumbnailStrip *strip = window->sbThumbnails;
        QScrollBar *bar = strip->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        // A thumbnail on the screen is white near its corner where it is
        // drawn, grey where it is not.
        auto drawnOnScreen = [&](int page) {
            QCoreApplication::processEvents();
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
            const QRect cell = strip->pageRect(page);
            EXPECT_TRUE(strip->viewport()->rect().contains(cell.topLeft() + QPoint(2, 2))) << page;
            const QPoint at = strip->viewport()->mapTo(window, cell.topLeft() + QPoint(2, 2));
            return screen.pixel(at) == qRgb(255, 255, 255);
        };
        EXPECT_TRUE(drawnOnScreen(1));
        EXPECT_EQ(strip->cache().image(n), nullptr);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        EXPECT_TRUE(drawnOnScreen(n));
        EXPECT_NE(strip->cache().image(n), nullptr);
        choose(window->miDocument, window->actClose);
    });
}

TEST_F(PreviewWindow, AMarginLineStopsThreePixelsFromItsNeighbour)
{
    options().SetPageMarginTitle(13);
    options().SetPageMarginTop(16);
    preview([&] {
        const TQiBMarginLines &lines = window->PreviewPages->marginLines();
        const TRect top = lines.strip(1);
        ASSERT_FALSE(top.IsEmpty());
        const QPoint grab(top.Left + 30, top.Top + 1);
        QTest::mouseMove(window->imgPages, grab);
        EXPECT_EQ(window->imgPages->cursor().shape(), Qt::SizeVerCursor);
        QTest::mousePress(window->imgPages, Qt::LeftButton, Qt::NoModifier, grab);
        EXPECT_TRUE(window->imgPages->marginDragging());
        // Far up, over the title line: it stops 3 pixels below it.
        QTest::mouseMove(window->imgPages, QPoint(grab.x(), 2));
        EXPECT_EQ(lines.strip(1).Top + 1, lines.strip(7).Top + 1 + 3);
        QTest::mouseRelease(window->imgPages, Qt::LeftButton, Qt::NoModifier, QPoint(grab.x(), 2));
        EXPECT_FALSE(window->imgPages->marginDragging());
        // The top margin is now just below the title margin, and shown.
        EXPECT_GT(options().PageMarginTop(), options().PageMarginTitle());
        EXPECT_LE(options().PageMarginTop(), options().PageMarginTitle() + 2);
        EXPECT_TRUE(window->margInfo->text().contains(
            QStringLiteral("Oben: %1 mm").arg(options().PageMarginTop())));
        QTest::keyClick(window, Qt::Key_Escape);
    });
    // Closing stored the dragged margin as the last settings.
    EXPECT_EQ(storedInt(QStringLiteral("defaultsection"), "Page Margins-Top"), options().PageMarginTop());
}

TEST_F(PreviewWindow, ProfilesAreSavedRenamedAndDeleted)
{
    // The last settings have a left margin of 11.
    options().SetPageMarginLeft(11);
    TQiBIniSerializer(f->settingsFile).Store(options(), QString());
    preview([&] {
        EXPECT_EQ(items(window->tlbProfiles), QStringList{QStringLiteral("Letzte Einstellungen")});
        EXPECT_FALSE(window->actRenameProfile->isEnabled());
        EXPECT_FALSE(window->actDeleteProfile->isEnabled());
        // A new profile: an empty name and a taken one are refused, the
        // dialog comes back until the name can be used.
        QStringList typed{QStringLiteral("   "), QStringLiteral("letzte EINSTELLUNGEN"),
                          QStringLiteral("../escape"), QStringLiteral("Defaultsection"), QStringLiteral(" Wochen ")};
        onSaveSettings = [&](TQiBSaveSettings &d) {
            EXPECT_FALSE(d.rCurrent->isEnabled());
            d.eName->setFocus();
            d.eName->selectAll();
            QTest::keyClicks(d.eName, typed.takeFirst());
            click(d.btnOK);
        };
        options().SetPageMarginLeft(22);
        click(button(window->actNewProfile));
        EXPECT_TRUE(typed.isEmpty());
        EXPECT_EQ(messages->texts(),
                  (QStringList{QStringLiteral("Die Bezeichnung darf nicht leer sind."),
                               QStringLiteral("Diese Bezeichnung ist bereits vorhanden."),
                               messages->texts().value(2), QStringLiteral("Diese Bezeichnung ist bereits vorhanden.")}));
        EXPECT_TRUE(messages->texts().value(2).contains(QStringLiteral("\"..\"")));
        EXPECT_EQ(items(window->tlbProfiles), (QStringList{QStringLiteral("Letzte Einstellungen"), QStringLiteral("Wochen")}));
        EXPECT_EQ(window->tlbProfiles->currentText(), QStringLiteral("Wochen"));
        EXPECT_EQ(f->pp->getSelectedProfile(), QStringLiteral("Wochen"));
        EXPECT_EQ(storedInt(QStringLiteral("Wochen"), "Page Margins-Left"), 22);
        EXPECT_TRUE(window->actDeleteProfile->isEnabled());

        // Rename: the same name does nothing, a taken one is refused, a new
        // one moves the profile.
        messages->clear();
        messages->answerInput(QStringLiteral("Letzte Einstellungen"))
            .answerInput(QStringLiteral("  "))
            .answerInput(QStringLiteral("Monate"));
        click(button(window->actRenameProfile));
        click(button(window->actRenameProfile));
        click(button(window->actRenameProfile));
        EXPECT_EQ(messages->texts(), (QStringList{QStringLiteral("Diese Bezeichnung ist bereits vorhanden."),
                                                  QStringLiteral("Die Bezeichnung darf nicht leer sind.")}));
        EXPECT_EQ(items(window->tlbProfiles), (QStringList{QStringLiteral("Letzte Einstellungen"), QStringLiteral("Monate")}));
        EXPECT_EQ(window->tlbProfiles->currentText(), QStringLiteral("Monate"));
        EXPECT_EQ(storedInt(QStringLiteral("Monate"), "Page Margins-Left"), 22);
        EXPECT_EQ(storedInt(QStringLiteral("Wochen"), "Page Margins-Left"), -1);

        // Delete asks; then the last settings are selected and loaded.
        messages->clear();
        messages->answer(mrYes);
        click(button(window->actDeleteProfile));
        EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Wollen Sie die Einstellungen \"Monate\" löschen?")});
        EXPECT_EQ(items(window->tlbProfiles), QStringList{QStringLiteral("Letzte Einstellungen")});
        EXPECT_EQ(window->tlbProfiles->currentIndex(), 0);
        EXPECT_EQ(options().PageMarginLeft(), 11);
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

// Saving under the current name writes the selected profile again: the
// dialog offers that name, the list keeps its profiles, and the profile
// holds the options as they are now.
TEST_F(PreviewWindow, SavingAProfileUnderItsCurrentNameRewritesIt)
{
    options().SetPageMarginLeft(11);
    TQiBIniSerializer(f->settingsFile).Store(options(), QStringLiteral("Wochen"));
    TQiBIniSerializer(f->settingsFile).Store(options(), QStringLiteral("Monate"));
    preview([&] {
        window->InitProfiles(QStringLiteral("Wochen"));
        options().SetPageMarginLeft(11);
        ASSERT_EQ(f->pp->getSelectedProfile(), QStringLiteral("Wochen"));
        int asked = 0;
        onSaveSettings = [&](TQiBSaveSettings &d) {
            ++asked;
            EXPECT_TRUE(d.rCurrent->isEnabled());
            EXPECT_TRUE(d.rCurrent->isChecked());
            EXPECT_EQ(d.cxLabel2->text(), QStringLiteral("Wochen"));
            click(d.btnOK);
        };
        options().SetPageMarginLeft(33);
        click(button(window->actSaveProfile));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(items(window->tlbProfiles), (QStringList{QStringLiteral("Letzte Einstellungen"),
                                                           QStringLiteral("Wochen"), QStringLiteral("Monate")}));
        EXPECT_EQ(window->tlbProfiles->currentText(), QStringLiteral("Wochen"));
        EXPECT_EQ(storedInt(QStringLiteral("Wochen"), "Page Margins-Left"), 33);
        EXPECT_EQ(storedInt(QStringLiteral("Monate"), "Page Margins-Left"), 11);
        EXPECT_TRUE(messages->texts().isEmpty()) << messages->describe();
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

TEST_F(PreviewWindow, ClosingStoresTheLastSettingsAndTheSelectedProfile)
{
    {
        TQiBIniSerializer s(f->settingsFile);
        options().SetPageMarginBottom(12);
        s.Store(options(), QStringLiteral("Breit"));
    }
    f->pp->SetIniFileName(f->settingsFile);
    options().SetPrintTable(true);
    options().SetPrintGraph(true);
    preview([&] {
        EXPECT_EQ(items(window->tlbProfiles), (QStringList{QStringLiteral("Letzte Einstellungen"), QStringLiteral("Breit")}));
        // Choosing the profile in the box loads it.
        window->tlbProfiles->setFocus();
        QTest::keyClick(window->tlbProfiles, Qt::Key_Down);
        EXPECT_EQ(window->tlbProfiles->currentText(), QStringLiteral("Breit"));
        EXPECT_EQ(options().PageMarginBottom(), 12);
        options().SetPageMarginBottom(14);
        choose(window->miDocument, window->actClose);
    });
    EXPECT_EQ(storedInt(QStringLiteral("defaultsection"), "Page Margins-Bottom"), 14);
    EXPECT_EQ(storedInt(QStringLiteral("Breit"), "Page Margins-Bottom"), 14);
}

// While no last settings are stored, "Letzte Einstellungen" are the options
// the window showed under that entry: saved as a new profile, then chosen
// again in the profile box, they come back as they were (the chart at 100 %
// on several pages, the page numbers in the header, the legend), never the
// options' bare defaults (one fitted page without boxes). Closing stores
// them, and a component that reads the file prints them.
TEST_F(PreviewWindow, TheLastSettingsChosenAgainAreTheOnesShown)
{
    if (!popplerTool(QStringLiteral("pdfinfo")) || !popplerTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils not installed";
    ASSERT_FALSE(TIniFile(f->settingsFile).SectionExists(QStringLiteral("defaultsection")));
    options().SetPrintLegend(true);
    int pages = 0;
    preview([&] {
        pages = window->pagesCount();
        ASSERT_GT(pages, 1);
        onSaveSettings = [&](TQiBSaveSettings &d) {
            d.eName->setFocus();
            d.eName->selectAll();
            QTest::keyClicks(d.eName, QStringLiteral("P1"));
            click(d.btnOK);
        };
        click(button(window->actNewProfile));
        ASSERT_EQ(window->tlbProfiles->currentText(), QStringLiteral("P1"));
        window->tlbProfiles->setFocus();
        QTest::keyClick(window->tlbProfiles, Qt::Key_Up);
        ASSERT_EQ(window->tlbProfiles->currentIndex(), 0);
        EXPECT_EQ(window->pagesCount(), pages);
        EXPECT_FALSE(options().FitToPage());
        EXPECT_TRUE(options().PrintLegend());
        EXPECT_EQ(options().HdrFtrOptions[3].contents, QStringLiteral("[Seite#von#]"));
        choose(window->miDocument, window->actClose);
    });

    // What the file now holds as the last settings, printed.
    const QString stored = dir.filePath(QStringLiteral("stored.pdf"));
    QPrinter other(QPrinter::HighResolution);
    other.setOutputFormat(QPrinter::PdfFormat);
    other.setOutputFileName(stored);
    TQiBPrintPreview reader;
    reader.SetIniFileName(f->settingsFile);
    reader.SetPrinter(&other);
    reader.SetDataSource(f->ds.get());
    reader.PrintOptions().SetPrintTable(true);
    reader.PrintOptions().SetPrintGraph(true);
    ASSERT_TRUE(reader.DoPrintInstant());
    EXPECT_EQ(pdfPageCount(stored), pages);
    const QString text = pdfText(stored, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von %1").arg(pages))) << text.toStdString();
    EXPECT_TRUE(pdfText(stored).contains(QStringLiteral("Critical path")));
}

TEST_F(PreviewWindow, ThePrintCommandPrintsTheChosenPagesAndClosesTheWindow)
{
    if (!popplerTool(QStringLiteral("pdfinfo")) || !popplerTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils not installed";
    const PlanDisplayState before = capturePlanDisplayState(*f->ds);
    const int width = f->ds->root()->table()->GetColumnWidth();
    int pages = 0;
    onPrintForm = [&] {
        click(PrintForm->rbPages);
        PrintForm->ebPageNumbers->setFocus();
        PrintForm->ebPageNumbers->selectAll();
        QTest::keyClicks(PrintForm->ebPageNumbers, QStringLiteral("2-3"));
        click(PrintForm->btnOK);
    };
    const TModalResult r = preview([&] {
        pages = window->pagesCount();
        click(button(window->actPrint));
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_FALSE(window->isVisible());
    ASSERT_GE(pages, 3);
    EXPECT_EQ(pdfPageCount(pdf), 2);
    EXPECT_TRUE(pdfText(pdf, 1).contains(QStringLiteral("Seite 2 von %1").arg(pages)));
    EXPECT_TRUE(pdfText(pdf, 2).contains(QStringLiteral("Seite 3 von %1").arg(pages)));
    EXPECT_EQ(capturePlanDisplayState(*f->ds), before);
    EXPECT_EQ(f->ds->root()->table()->GetColumnWidth(), width);
    EXPECT_FALSE(options().OnSetFitToPage());
}

TEST_F(PreviewWindow, ACancelledPrintDialogLeavesTheWindowOpen)
{
    onPrintForm = [&] { click(PrintForm->btnCancel); };
    const TModalResult r = preview([&] {
        click(button(window->actPrint));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->formShown);
        choose(window->miDocument, window->actClose);
    });
    EXPECT_EQ(r, mrCancel);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PreviewWindow, MarginsInsideThePrinterBorderAskFirst)
{
    // A printer that cannot print the outer 20 mm.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
    options().SetPageMarginLeft(5);
    onPrintForm = [&] { click(PrintForm->btnOK); };
    // "Manuell": the page-setup dialog, and no print.
    bool setupShown = false;
    onFixMargins = [&] {
        EXPECT_TRUE(FixMarginsForm->lblText->text().startsWith(
            QStringLiteral("Die folgenden Ränder sind kleiner als die Druckerränder:")));
        click(FixMarginsForm->btnFixManual);
    };
    onPageSetup = [&] {
        setupShown = true;
        EXPECT_EQ(PageSetupForm->PageControl->currentIndex(), int(pstPrinter));
        click(PageSetupForm->CancelBtn);
    };
    preview([&] {
        click(button(window->actPrint));
        EXPECT_TRUE(window->isVisible());
        choose(window->miDocument, window->actClose);
    });
    EXPECT_TRUE(setupShown);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(options().PageMarginLeft(), 5);

    // "Automatisch": the margins move out of the border, then it prints.
    onFixMargins = [&] { click(FixMarginsForm->btnFixAuto); };
    EXPECT_EQ(preview([&] { click(button(window->actPrint)); }), mrOk);
    EXPECT_GE(options().PageMarginLeft(), 20);
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(PreviewWindow, WhileAJobRunsTheWindowRefusesChangesAndClosingCancelsIt)
{
    {
        TQiBIniSerializer s(f->settingsFile);
        TQiBPrintOptions other(f->settingsFile);
        other.SetPageMarginLeft(40);
        s.Store(other, QStringLiteral("Andere"));
    }
    onPrintForm = [&] { click(PrintForm->btnOK); };
    const int left = options().PageMarginLeft();
    bool seen = false;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen || !window->runningJob())
            return;
        seen = true;
        EXPECT_FALSE(window->actPrint->isEnabled());
        EXPECT_FALSE(window->actPageSetup->isEnabled());
        EXPECT_FALSE(window->actNext->isEnabled());
        EXPECT_FALSE(window->tlbProfiles->isEnabled());
        EXPECT_FALSE(window->tlbZoom->isEnabled());
        // The component's profile call is refused too.
        f->pp->selectProfile(QStringLiteral("Andere"));
        EXPECT_EQ(options().PageMarginLeft(), left);
        EXPECT_EQ(f->pp->DoPrint(false, false), mrCancel);
        // Closing cancels the job; the window closes when it has ended.
        window->close();
        EXPECT_TRUE(window->isVisible());
    });
    watch.start();
    const TModalResult r = preview([&] { click(button(window->actPrint)); });
    watch.stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(r, mrOk);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(options().PageMarginLeft(), left);
    EXPECT_TRUE(window->actPrint->isEnabled());
}

// The child of the next test: every day from 1 January 1 to 31 December
// 9999 at 100 %, with no fit: some 365,000 pages. The window opens on its
// first page, goes to its last, its thumbnails are scrolled from the first
// to the last and show it, and it stores the range as the last settings on
// closing; a second preview from those settings opens as quickly.
TEST_F(PreviewWindow, DISABLED_TheWholeCalendarInChild)
{
    options().SetTimeRangeAuto(false);
    options().SetStartDate(-693593.0);
    options().SetEndDate(2958465.0);
    QString settings = f->settingsFile;
    int pages = 0;
    preview([&] {
        pages = window->pagesCount();
        EXPECT_GT(pages, TQiBPrintThread::MaxPagesUnasked);
        window->lastPage();
        EXPECT_EQ(window->CurrentPage(), pages);
        EXPECT_EQ(window->StatusPanels[0]->text(), QStringLiteral("Seite %1/%1").arg(pages));
        // The last page is drawn: white paper in the gray of the view.
        const QImage view = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
        int white = 0;
        for (int y = 0; y < view.height(); y += 2)
            for (int x = 0; x < view.width(); x += 2)
                white += view.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_GT(white, 1000);
        // The thumbnails scrolled to the top and back to the end: the last
        // one is drawn on the screen, and only those seen are kept.
        TQiBThumbnailStrip *strip = window->sbThumbnails;
        strip->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QCoreApplication::processEvents();
        strip->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QCoreApplication::processEvents();
        const QRect last = strip->pageRect(pages);
        ASSERT_TRUE(strip->viewport()->rect().contains(last.center())) << last.top();
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
        EXPECT_EQ(shown.pixel(strip->viewport()->mapTo(window, last.topLeft() + QPoint(2, 2))), qRgb(255, 255, 255));
        EXPECT_LE(strip->cache().bytes(), strip->cache().maxBytes());
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_DOUBLE_EQ(TIniFile(settings).ReadFloat(QStringLiteral("defaultsection"),
                                                  QStringLiteral("Gantt options-StartDate"), 0),
                     -693593.0);

    // The next preview reads them back.
    const QString kept = dir.filePath(QStringLiteral("drucken.ini"));
    ASSERT_TRUE(QFile::copy(f->settingsFile, kept));
    settings = kept;
    f.reset();
    f = std::make_unique<PrintFixture>();
    f->pp->SetPrinter(&printer);
    f->pp->SetIniFileName(settings);
    options().SetPrintTable(true); // the program's, not the profile's
    options().SetPrintGraph(true);
    window = PrintPreviewForm;
    EXPECT_FALSE(options().TimeRangeAuto());
    EXPECT_DOUBLE_EQ(options().StartDate(), -693593.0);
    int again = 0;
    preview([&] {
        again = window->pagesCount();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_EQ(again, pages);
}

// Runs the child test within `seconds` and 1 GiB of address space.
void expectChildWithinBounds(const char *child, int seconds)
{
    ChildLimits limits;
    limits.seconds = seconds;
    limits.addressSpaceLimit = qint64(1) << 30;
    const ChildRun r = runTestInChild(QString::fromLatin1(child), limits);
    EXPECT_FALSE(r.killed) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}

TEST(PreviewWindowHostile, TheWholeCalendarPreviewsWithinABound)
{
    // Both previews take about a second; one that walks every day takes a
    // minute or more. A strip of thumbnails in one picture would take 45 GB.
    expectChildWithinBounds("PreviewWindow.DISABLED_TheWholeCalendarInChild", 20);
}

// A settings file that is there but cannot be read (here a FIFO, which
// opening would wait on) reads as a missing one, its defaults, and is told
// once: a box with the reason, and a line among the profile warnings.
TEST_F(PreviewWindow, ASettingsFileThatCannotBeReadIsToldOnceInABox)
{
    const QString fifo = dir.filePath(QStringLiteral("drucken.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    expectToldOnce(fifo, QStringLiteral("not a regular file (a FIFO)"));
    EXPECT_EQ(options().ReadWarnings(), window->ProfileWarnings());
}

// The child of the next test: the settings file named in the environment
// reads as a missing one, and the reason given there is told once, in a
// box and among the profile warnings.
TEST_F(PreviewWindow, DISABLED_ASettingsFileOfAShapeThatCannotBeReadInChild)
{
    expectToldOnce(qEnvironmentVariable("PMX_SETTINGS_FILE"), qEnvironmentVariable("PMX_SETTINGS_REASON"));
}

// Each shape of a settings file that cannot be read, in a child that an
// alarm ends should opening or reading it wait, and within 1 GiB of address
// space should the window take the file into memory.
TEST(PreviewWindowHostile, ASettingsFileOfEveryShapeThatCannotBeReadIsToldWithItsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString loop = dir.filePath(QStringLiteral("loop.ini"));
    for (const UnreadableFile &c : unreadableFiles(loop)) {
        SCOPED_TRACE(c.why);
        const QString file = dir.filePath(QStringLiteral("drucken.ini"));
        QFile::remove(file);
        QFile::remove(loop);
        QDir(file).removeRecursively();
        ASSERT_TRUE(c.make(file));
        ChildLimits limits;
        limits.seconds = 30;
        limits.addressSpaceLimit = qint64(1) << 30;
        limits.environment.insert(QStringLiteral("PMX_SETTINGS_FILE"), file);
        limits.environment.insert(QStringLiteral("PMX_SETTINGS_REASON"), c.reason);
        const ChildRun r =
            runTestInChild(QStringLiteral("PreviewWindow.DISABLED_ASettingsFileOfAShapeThatCannotBeReadInChild"), limits);
        EXPECT_FALSE(r.killed) << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    }
}

// The child of the next test: a settings file with a profile under a name
// of ten million characters beside one under a usable name.
TEST_F(PreviewWindow, DISABLED_AProfileNameOfTenMegabytesInChild)
{
    const QString huge(10 * 1024 * 1024, QLatin1Char('N'));
    writeAll(f->settingsFile, "[defaultsection]\r\nPage Margins-Left=12\r\n[" + huge.toLatin1()
                                  + "]\r\nPage Margins-Left=40\r\n[Kurz]\r\nPage Margins-Left=30\r\n");
    f->pp->SetIniFileName(f->settingsFile);
    EXPECT_EQ(options().PageMarginLeft(), 12);
    preview([&] {
        EXPECT_EQ(items(window->tlbProfiles), (QStringList{QStringLiteral("Letzte Einstellungen"), QStringLiteral("Kurz")}));
        // Listing the profiles again warns no more.
        window->InitProfiles(QStringLiteral("Kurz"));
        EXPECT_EQ(options().PageMarginLeft(), 30);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    const QString warning = f->settingsFile
                            + QStringLiteral(": a profile name of 10485760 characters is longer than 65536: "
                                             "the profile is left out");
    EXPECT_EQ(window->ProfileWarnings(), QStringList{warning});
    // The profile stays in the file, which the window wrote on closing.
    EXPECT_TRUE(TIniFile(f->settingsFile).SectionExists(huge));
}

TEST(PreviewWindowHostile, AProfileNameOfTenMegabytesIsLeftOutWithAWarning)
{
    // Listed, the name took the profile box 11 to 16 s and 400 MB. Left out,
    // the child takes a few seconds, most of them reading and writing the
    // file of ten megabytes (more on a busy machine).
    expectChildWithinBounds("PreviewWindow.DISABLED_AProfileNameOfTenMegabytesInChild", 60);
}

} // namespace
