// The print dialog: the page-list grammar as a table of accepted and refused
// texts, and the real dialog answered with clicks and keys: a refused list
// keeps it open with an error and the text selected, Cancel with an empty
// list goes back to all pages, the current page is taken at the click, the
// black-and-white choice is stored in the options, the copies reach the
// printer.

#include "QiBPrintForm.h"

#include "DialogDriver.h"
#include "QiBPrintPreview.h"
#include "RecordingMessageService.h"
#include "pmxLocalization.h"
#include "pmxSpin.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Checks the print dialog in two ways: a table of texts goes straight to ParsePrintRange, and the
// fixture's cases answer the real modal dialog with simulated clicks and keys. The form is the
// global PrintForm, which is read after a TQiBPrintPreview has been constructed. ShowModal blocks
// until the dialog closes, so the answers are prepared before that call and run while the dialog
// is up. What the dialog decided is then read from the form, the printer, the preview's options
// and the recorded messages.
TEST(PrintRangeGrammar, AcceptedAndRefusedTexts)
{
    TQiBPrintPreview pp;
    TQiBPrintForm &form = *PrintForm;
    struct Case {
        const char *text;
        bool accepted;
        // Flat list of first and last pages, two numbers for an item: a single page is stored
        // twice, so "1-3, 5" gives 1, 3, 5, 5.
        TQiBIntArray pairs;
    } cases[] = {
        {"1-3, 5", true, {1, 3, 5, 5}},
        {"2", true, {2, 2}},
        {"4,", true, {4, 4}},
        {"  7 - 9 ,10 ", true, {7, 9, 10, 10}},
        {"0", true, {0, 0}},
        {"3-3", true, {3, 3}},
        {"1,2,3", true, {1, 1, 2, 2, 3, 3}},
        {"3-1", false, {}},
        {"-3", false, {}},
        {"3-", false, {}},
        {"1,,2", false, {}},
        {"1 2", false, {}},
        {"a", false, {}},
        {"1-a", false, {}},
        {"1-2 3", false, {}},
        {"", false, {}},
        {"   ", false, {}},
        {",", false, {}},
        {"99999999999", false, {}},
    };
    for (const Case &c : cases) {
        // The whole table runs through one form, so an accepted text has to replace the earlier
        // pairs: after "1-3, 5" the text "2" must leave just 2, 2.
        const bool ok = form.ParsePrintRange(QString::fromUtf8(c.text));
        EXPECT_EQ(ok, c.accepted) << '"' << c.text << '"';
        if (c.accepted) {
            EXPECT_EQ(form.PrintRange(), c.pairs) << '"' << c.text << '"';
        }
    }
}

class PrintDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cases compare the window title and the error text with German strings.
        CreateDefaultRessources_GER();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
        pp = std::make_unique<TQiBPrintPreview>();
        pp->SetPrinter(&printer);
        form = PrintForm;
        // The page is looked up when the form asks, not now, so a case can change currentPage
        // between two showings.
        form->CurrentPageSource = [this] { return currentPage; };
    }
    void TearDown() override
    {
        pp.reset();
    }

    QTemporaryDir dir;
    // Declared before pp, which is given its address and so must go first.
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<TQiBPrintPreview> pp;
    TQiBPrintForm *form = nullptr;
    int currentPage = 1;
    ScopedMessageRecorder messages;
};

TEST_F(PrintDialog, ARefusedListKeepsTheDialogOpenUntilAValidOne)
{
    // The real dialog, through exec.
    whenShown(*form, [&] {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Drucken..."));
        EXPECT_FALSE(form->ebPageNumbers->isEnabled());
        click(form->rbPages);
        EXPECT_TRUE(form->ebPageNumbers->isEnabled());
        form->ebPageNumbers->setFocus();
        QTest::keyClicks(form->ebPageNumbers, QStringLiteral("3-1"));
        click(form->btnOK);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->ebPageNumbers->selectedText(), QStringLiteral("3-1"));
        // The refused "3-1" leaves no pairs behind, so nothing half-parsed could be printed.
        EXPECT_TRUE(form->PrintRange().empty());
        // Typing replaces the selected text.
        QTest::keyClicks(form->ebPageNumbers, QStringLiteral("2-4, 6"));
        QTest::keyClick(form->ebPageNumbers, Qt::Key_Return);
    });
    EXPECT_EQ(QiBCommonDefs::ShowModal(*form), mrOk);
    EXPECT_EQ(form->PrintRange(), (TQiBIntArray{2, 4, 6, 6}));
    // One message in total: the first OK reports the error, and the corrected list is accepted
    // silently.
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Der von Ihnen gewählte Druckbereich ist ungültig.")});
    EXPECT_EQ(messages->calls().at(0).type, TMsgDlgType::mtError);
}

TEST_F(PrintDialog, CancelWithAnEmptyListGoesBackToAllPages)
{
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        click(form->rbPages);
        form->ebPageNumbers->clear();
        // Esc acts as Cancel.
        QTest::keyClick(form, Qt::Key_Escape);
    }));
    EXPECT_EQ(QiBCommonDefs::ShowModal(*form), mrCancel);
    // Choice 0 is all pages. The click on rbPages does not survive the Cancel, because the list it
    // stands for is empty.
    EXPECT_EQ(form->rangeChoice(), 0);
    EXPECT_TRUE(form->rbAllPages->isChecked());
    EXPECT_TRUE(form->PrintRange().empty());
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(PrintDialog, TheCurrentPageIsTakenAtTheClickAndKeptForTheNextShowing)
{
    currentPage = 4;
    {
        ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
            click(form->rbCurrentPage);
            click(form->btnOK);
        }));
        EXPECT_EQ(QiBCommonDefs::ShowModal(*form), mrOk);
    }
    EXPECT_EQ(form->PrintRange(), (TQiBIntArray{4, 4}));
    currentPage = 7;
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        EXPECT_TRUE(form->rbCurrentPage->isChecked());
        click(form->btnOK);
    }));
    EXPECT_EQ(QiBCommonDefs::ShowModal(*form), mrOk);
    // The button was already checked and nobody clicked it in this showing, so the 4 taken earlier
    // stands although the source now says 7.
    EXPECT_EQ(form->PrintRange(), (TQiBIntArray{4, 4}));
}

TEST_F(PrintDialog, BlackAndWhiteIsStoredInTheOptionsOnEveryClose)
{
    pp->PrintOptions().SetPrintMonochrom(true);
    {
        ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
            EXPECT_TRUE(form->cbBlackWhite->isChecked());
            click(form->cbBlackWhite);
            click(form->btnCancel);
        }));
        EXPECT_EQ(QiBCommonDefs::ShowModal(*form), mrCancel);
    }
    // Cancel refuses the printing, not this choice: the box was cleared before it and the option
    // follows.
    EXPECT_FALSE(pp->PrintOptions().PrintMonochrom());
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        EXPECT_FALSE(form->cbBlackWhite->isChecked());
        EXPECT_FALSE(form->cbPrintToFile->isVisible());
        click(form->cbBlackWhite);
        click(form->cbNoBackground);
        click(form->btnOK);
    }));
    EXPECT_EQ(QiBCommonDefs::ShowModal(*form), mrOk);
    EXPECT_TRUE(pp->PrintOptions().PrintMonochrom());
    EXPECT_TRUE(form->cbNoBackground->isChecked());
}

TEST_F(PrintDialog, CopiesFollowThePrinter)
{
    printer.setCopyCount(1);
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        EXPECT_EQ(form->seCopies->isEnabled(), printer.supportsMultipleCopies());
        EXPECT_EQ(form->seCopies->Value(), 1);
        if (form->seCopies->isEnabled()) {
            form->seCopies->setFocus();
            QTest::keyClick(form->seCopies, Qt::Key_Up);
            QTest::keyClick(form->seCopies, Qt::Key_Up);
            // The spin box writes through at once: two steps up from 1 give 3 while the dialog is
            // still open, before OK.
            EXPECT_EQ(printer.copyCount(), 3);
        }
        click(form->btnOK);
    }));
    EXPECT_EQ(QiBCommonDefs::ShowModal(*form), mrOk);
}

// A printer that prints copies itself: the box is enabled, shows its count,
// and each step of the box sets the printer's count; one that does not
// leaves the box disabled, whatever count it holds.
TEST_F(PrintDialog, TheCopiesBoxSetsTheCopiesOfAPrinterThatPrintsThem)
{
    for (const bool prints : {true, false}) {
        SCOPED_TRACE(prints ? "prints copies" : "prints no copies");
        pp->Printer().SetPrintsCopies(prints);
        printer.setCopyCount(2);
        ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
            EXPECT_EQ(form->seCopies->isEnabled(), prints);
            EXPECT_EQ(form->seCopies->Value(), 2);
            form->seCopies->setFocus();
            QTest::keyClick(form->seCopies, Qt::Key_Up);
            QTest::keyClick(form->seCopies, Qt::Key_Up);
            click(form->btnOK);
        }));
        EXPECT_EQ(QiBCommonDefs::ShowModal(*form), mrOk);
        // Two steps up take the count from 2 to 4, while the disabled box ignores the keys and the
        // 2 stays.
        EXPECT_EQ(printer.copyCount(), prints ? 4 : 2);
    }
    // Takes the forced answer away again, so the printer itself is asked once more.
    pp->Printer().SetPrintsCopies(std::nullopt);
}

} // namespace
