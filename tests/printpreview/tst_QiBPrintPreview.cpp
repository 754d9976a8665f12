// The print-preview component: its forms, the data source going away, the
// log and settings files, the measuring operations, fitting one week per
// page without drift, and printing the Gantt and the PERT chart through
// DoPrintInstant.

#include "QiBPrintPreview.h"

#include "PopplerTools.h"
#include "PrintFixture.h"
#include "QiBPageSetupForm.h"
#include "QiBPageTitlePreview.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxView.h"
#include "pmxTreeGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PrintPreviewComponent, MakesAndFreesItsForms)
{
    {
        TQiBPrintPreview pp;
        ASSERT_NE(PageSetupForm, nullptr);
        ASSERT_NE(PageTitlePreview, nullptr);
        EXPECT_EQ(PageSetupForm->PrintPreview, &pp);
        EXPECT_EQ(pp.View(), nullptr);
        EXPECT_EQ(pp.SpecialProgramOptions(), poNone);
        EXPECT_FALSE(pp.HideTitleOptions());
        EXPECT_FALSE(pp.DoPrintPreviewStarted());
    }
    EXPECT_EQ(PageSetupForm, nullptr);
    EXPECT_EQ(PageTitlePreview, nullptr);
}

TEST(PrintPreviewComponent, ForgetsADataSourceThatGoes)
{
    TQiBPrintPreview pp;
    auto ds = std::make_unique<TPMXDataSource>();
    pp.SetDataSource(ds.get());
    EXPECT_EQ(pp.DataSource(), ds.get());
    ds.reset();
    EXPECT_EQ(pp.DataSource(), nullptr);
    EXPECT_EQ(pp.document(), nullptr);
}

TEST(PrintPreviewComponent, LogAndSettingsFileNames)
{
    TQiBPrintPreview pp;
    const QString saved = QiBCommonDefs::LogFile;
    pp.SetLogFileName(QStringLiteral("print.log"));
    EXPECT_EQ(QiBCommonDefs::LogFile, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("print.log")));
    pp.SetLogFileName(QStringLiteral("/tmp/x/print.log"));
    EXPECT_EQ(QiBCommonDefs::LogFile, QStringLiteral("/tmp/x/print.log"));
    pp.SetLogFileName(QString());
    EXPECT_TRUE(QiBCommonDefs::LogFile.isEmpty());
    QiBCommonDefs::LogFile = saved;

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("drucken.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[defaultsection]\r\nZoom-ManualZoom=42\r\nPage Margins-Left=17\r\n");
    f.close();
    pp.SetIniFileName(ini);
    EXPECT_EQ(pp.PrintOptions().ManualZoom(), 42.0);
    EXPECT_EQ(pp.PrintOptions().PageMarginLeft(), 17);
    EXPECT_FALSE(pp.PrintOptions().OnSetFitToPage());
}

class Component : public ::testing::Test {
protected:
    void SetUp() override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        pdf = dir.filePath(QStringLiteral("plan.pdf"));
        printer.setOutputFileName(pdf);
        QiBCommonDefs::SetPrinter(&printer);
    }
    void TearDown() override { QiBCommonDefs::SetPrinter(nullptr); }

    QTemporaryDir dir;
    QString pdf;
    QPrinter printer{QPrinter::HighResolution};
    PrintFixture f;
};

TEST_F(Component, PageDimensionsAndRanges)
{
    TQiBPrintOptions &o = f.pp->PrintOptions();
    ASSERT_TRUE(f.pp->BeginPrint());
    // The paper size came from the printer.
    const TQiBDeviceMetrics m = QiBCommonDefs::DeviceMetrics(printer);
    EXPECT_EQ(o.PageWidth(), m.HORZSIZE);
    EXPECT_EQ(o.PageHeight(), m.VERTSIZE);
    EXPECT_EQ(f.pp->GetPageDimensions(m), QiBCommonDefs::MMtoPixels(m, TPoint(m.HORZSIZE, m.VERTSIZE)));

    o.SetBorderShow(false);
    o.SetPageOffsetX(0);
    o.SetPageOffsetY(0);
    const TRect view = f.pp->View()->GetPrintRange();
    EXPECT_EQ(f.pp->GetPrintRange(), TPoint(view.Width() + 1, view.Height() + 1));
    o.SetBorderShow(true);
    o.SetBorderSize(4);
    o.SetPageOffsetX(10);
    o.SetPageOffsetY(5);
    EXPECT_EQ(f.pp->GetPrintRange(), TPoint(view.Width() + 1 + 8 + 32, view.Height() + 1 + 8 + 16));
    EXPECT_EQ(f.pp->GetGraphRange(), TPoint(view.Width() + 1, view.Height() + 1));
    o.SetDisplayColumnsWidth(50);
    o.DisplayColumnsPagesCount = 3;
    EXPECT_EQ(f.pp->GetGraphRange().X, view.Width() + 1 + 150);
    f.pp->EndPrint();
}

TEST_F(Component, OneWeekPerPageComputesFromTheSavedWidthWithoutDrift)
{
    TPMXGanttTable *table = f.ds->root()->table();
    const int original = table->GetColumnWidth();
    TQiBPrintOptions &o = f.pp->PrintOptions();
    o.SetFitToPage(false);
    o.SetManualZoom(100);
    ASSERT_TRUE(f.pp->BeginPrint());
    o.SetFitWeeks(true);
    const int fitted = table->GetColumnWidth();
    const int offset = o.FitWeeksOffset();
    EXPECT_NE(fitted, original);
    // Seven columns fill the printable width.
    const double weekMM = 7.0 * fitted / 3.2;
    EXPECT_NEAR(weekMM, QiBPrintableSizeMM(o).X, 7.0 / 3.2 + 0.01);
    EXPECT_GE(offset, 0);
    EXPECT_LT(offset, QiBPrintableSizeMM(o).X);
    // Further refits land on the same width.
    for (int i = 0; i < 5; ++i)
        o.SetPageMarginTop(o.PageMarginTop());
    EXPECT_EQ(table->GetColumnWidth(), fitted);
    EXPECT_EQ(o.FitWeeksOffset(), offset);
    o.SetFitWeeks(false);
    o.SetPageMarginTop(o.PageMarginTop());
    EXPECT_EQ(table->GetColumnWidth(), original);
    o.SetFitWeeks(true);
    f.pp->EndPrint();
    EXPECT_EQ(table->GetColumnWidth(), original);
}

TEST_F(Component, DoPrintInstantPrintsTheGanttAndThePertChart)
{
    if (!popplerTool(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "poppler-utils not installed";
    for (TQiBGraphKind kind : {qibgkGantt, qibgkPert}) {
        f.pp->PrintOptions().SetGraphKind(kind);
        const PlanDisplayState before = capturePlanDisplayState(*f.ds);
        ASSERT_TRUE(f.pp->DoPrintInstant());
        EXPECT_EQ(f.pp->View()->GetIsGantt(), kind == qibgkGantt);
        EXPECT_EQ(pdfPageCount(pdf), 1);
        EXPECT_EQ(capturePlanDisplayState(*f.ds), before);
        EXPECT_TRUE(f.pp->DoPrintPreviewStarted());
        QFile::remove(pdf);
    }
}

TEST_F(Component, WithoutADataSourceNothingBreaks)
{
    f.pp->SetDataSource(nullptr);
    f.pp->PrintOptions().SetBorderShow(false);
    f.pp->DoPrintInstant();
    EXPECT_EQ(f.pp->GetPrintRange(), TPoint(1, 1));
}

} // namespace
