/*
 * Builds the print dialog in code and turns the user's choices into a page list, a copy count and
 * a black-and-white setting. The constructor makes the controls once, and showEvent refreshes
 * their texts and values from the context at each showing that finds a printer. A change of the
 * copies goes to the printer at once, whereas the page list is filled by rangeClick or, on OK, by
 * ParsePrintRange. OK, Cancel and Esc all end in done, which refuses to close while the page list
 * is chosen but empty, so CancelClick first has to leave that state.
 */
#include "QiBPrintForm.h"

#include "Dialogs.h"
#include "QiBPrintContext.h"
#include "pmxSpin.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

using namespace tarveno;

TQiBPrintForm *PrintForm = nullptr;

namespace {

using QiBCommonDefs::LocalizedText;

// Plain 0 to 9: QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

TQiBPrintForm::TQiBPrintForm(TQiBPrintContext *owner, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), PrintPreview(owner)
{
    setWindowTitle(QStringLiteral("Drucken..."));
    auto *layout = new QVBoxLayout(this);

    gbPrinter = new QGroupBox(QStringLiteral("Drucker"), this);
    auto *printerLayout = new QVBoxLayout(gbPrinter);
    lblPrinter = new QLabel(gbPrinter);
    QFont bold = lblPrinter->font();
    bold.setBold(true);
    lblPrinter->setFont(bold);
    printerLayout->addWidget(lblPrinter);
    layout->addWidget(gbPrinter);

    rgPrintRange = new QGroupBox(QStringLiteral("Druckbereich"), this);
    auto *rangeLayout = new QGridLayout(rgPrintRange);
    rangeButtons = new QButtonGroup(this);
    rbAllPages = new QRadioButton(QStringLiteral("Alles"), rgPrintRange);
    rbCurrentPage = new QRadioButton(QStringLiteral("Aktuelle Seite"), rgPrintRange);
    rbPages = new QRadioButton(QStringLiteral("Seiten:"), rgPrintRange);
    // These ids are what rangeChoice returns and rangeClick tests, so they change together.
    rangeButtons->addButton(rbAllPages, 0);
    rangeButtons->addButton(rbCurrentPage, 1);
    rangeButtons->addButton(rbPages, 2);
    rbAllPages->setChecked(true);
    ebPageNumbers = new QLineEdit(rgPrintRange);
    ebPageNumbers->setEnabled(false);
    rangeLayout->addWidget(rbAllPages, 0, 0);
    rangeLayout->addWidget(rbCurrentPage, 1, 0);
    rangeLayout->addWidget(rbPages, 2, 0);
    rangeLayout->addWidget(ebPageNumbers, 2, 1);
    layout->addWidget(rgPrintRange);

    gbOptions = new QGroupBox(QStringLiteral("Optionen"), this);
    auto *optionsLayout = new QGridLayout(gbOptions);
    lblCopies = new QLabel(QStringLiteral("Kopien:"), gbOptions);
    seCopies = new TpmxSpinEdit(gbOptions);
    seCopies->setMinValue(1);
    seCopies->setMaxValue(100);
    seCopies->SetValue(1);
    lblCopies->setBuddy(seCopies);
    cbBlackWhite = new QCheckBox(QStringLiteral("Schwarz-Weiß-Druck"), gbOptions);
    cbNoBackground = new QCheckBox(QStringLiteral("Hintergrund ausblenden"), gbOptions);
    cbPrintToFile = new QCheckBox(QStringLiteral("Ausdruck in Datei"), gbOptions);
    cbPrintToFile->setVisible(false);
    optionsLayout->addWidget(lblCopies, 0, 0);
    optionsLayout->addWidget(seCopies, 0, 1);
    optionsLayout->addWidget(cbBlackWhite, 1, 0, 1, 2);
    optionsLayout->addWidget(cbNoBackground, 2, 0, 1, 2);
    optionsLayout->addWidget(cbPrintToFile, 3, 0, 1, 2);
    layout->addWidget(gbOptions);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(rangeButtons, &QButtonGroup::idClicked, this, [this](int id) { rangeClick(id); });
    connect(btnOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    // Attached after the 1 was set above, so building the dialog leaves the printer's count alone.
    // The test for an enabled box lets cbPrinterPropertiesChange show a count without writing it
    // back.
    seCopies->OnChange = [this] {
        if (seCopies->isEnabled() && PrintPreview)
            PrintPreview->Printer().device().setCopyCount(seCopies->CheckValue(seCopies->Value()));
    };
    CurrentPageSource = [] { return 1; };
}

TQiBPrintForm::~TQiBPrintForm() = default;

int TQiBPrintForm::rangeChoice() const
{
    // checkedId is -1 when no button is checked; that counts as all pages.
    return std::max(rangeButtons->checkedId(), 0);
}

void TQiBPrintForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QiBCommonDefs::PrinterNames().isEmpty()) {
        ShowMessage(LocalizedText("pp_msg_noprinter", QStringLiteral("Keine Drucker gefunden!")));
        // Closing waits for the event loop, as the dialog is still being shown here. The base
        // class is called directly because the dialog's own done could refuse, and would store a
        // check box not yet refreshed.
        QTimer::singleShot(0, this, [this] { QDialog::done(mrCancel); });
        return;
    }
    // Texts are fetched at each showing, so a change of language takes effect without a new
    // dialog.
    lblPrinter->setText(PrintPreview ? PrintPreview->Printer().CurrentPrinterName() : QString());
    setWindowTitle(LocalizedText("pp_tl_printing", QStringLiteral("Drucken...")));
    gbPrinter->setTitle(LocalizedText("pp_tl_print", QStringLiteral("Drucker")));
    rgPrintRange->setTitle(LocalizedText("pp_tl_printrange", QStringLiteral("Druckbereich")));
    rbAllPages->setText(LocalizedText("pp_tl_allpages", QStringLiteral("Alles")));
    rbCurrentPage->setText(LocalizedText("pp_tl_currentpage", QStringLiteral("Aktuelle Seite")));
    rbPages->setText(LocalizedText("pp_tl_pages", QStringLiteral("Seiten:")));
    gbOptions->setTitle(LocalizedText("pp_tl_options", QStringLiteral("Optionen")));
    lblCopies->setText(LocalizedText("pp_ps_Copies", QStringLiteral("Kopien:")));
    cbBlackWhite->setText(LocalizedText("pp_ps_Monochrome", QStringLiteral("Schwarz-Weiß-Druck")));
    cbNoBackground->setText(LocalizedText("pp_ps_hide_background", QStringLiteral("Hintergrund ausblenden")));
    cbPrintToFile->setText(LocalizedText("pp_pp_PrintToFile", QStringLiteral("Ausdruck in Datei"),
                                         QStringLiteral("Print to file"), QStringLiteral("Impression dans un fichier")));
    btnCancel->setText(LocalizedText("pp_bn_Cancel", QStringLiteral("&Abbrechen")));
    // Read back each time, because done writes the box into the options and would otherwise
    // replace a value set there since the last showing.
    if (PrintPreview)
        cbBlackWhite->setChecked(PrintPreview->PrintOptions().PrintMonochrom());
    cbPrinterPropertiesChange();
}

void TQiBPrintForm::cbPrinterPropertiesChange()
{
    // Disabled first, so that showing the count sets nothing.
    seCopies->setEnabled(false);
    // Without a context the copies box stays disabled.
    if (!PrintPreview)
        return;
    const QPrinter &printer = PrintPreview->Printer().device();
    seCopies->SetValue(printer.copyCount());
    seCopies->setEnabled(PrintPreview->Printer().PrintsCopies());
}

void TQiBPrintForm::rangeClick(int item)
{
    if (item == 0) {
        FPrintRange.clear();
    } else if (item == 1) {
        const int p = CurrentPageSource ? CurrentPageSource() : 1;
        // A range is a pair, so page 4 becomes 4, 4. The page is asked for at the click.
        FPrintRange = {p, p};
    }
    // Choice 2 leaves the stored range as it is; OKClick fills it from the text.
    ebPageNumbers->setEnabled(item == 2);
}

// Each round of the loop reads one entry with its comma and appends a pair: "1-3, 5" gives 1, 3,
// 5, 5.
bool TQiBPrintForm::ParsePrintRange(const QString &str)
{
    const QString s = str.trimmed();
    FPrintRange.clear();
    const int n = int(s.size());
    int i = 0;
    auto skipBlanks = [&] {
        while (i < n && s[i] == QLatin1Char(' '))
            ++i;
    };
    // A run of digits as a page number; false when there is none or it does
    // not fit.
    auto number = [&](int &value) {
        const int start = i;
        while (i < n && isDigit(s[i]))
            ++i;
        if (i == start)
            return false;
        bool ok = false;
        const qlonglong v = s.mid(start, i - start).toLongLong(&ok);
        // 3000000000 fits the 64-bit value but not an int and is refused here; a run of digits too
        // long even for 64 bits clears ok.
        if (!ok || v > std::numeric_limits<int>::max())
            return false;
        value = int(v);
        return true;
    };
    while (i < n) {
        int a = 0, b = 0;
        if (!number(a))
            return false;
        // A single page is a range that ends where it starts.
        b = a;
        skipBlanks();
        if (i < n) {
            if (s[i] == QLatin1Char(',')) {
                ++i;
            } else if (s[i] == QLatin1Char('-')) {
                ++i;
                skipBlanks();
                // A dash needs a second number, so "3-" is refused.
                if (i >= n || !number(b))
                    return false;
                skipBlanks();
                if (i < n) {
                    if (s[i] != QLatin1Char(','))
                        return false;
                    ++i;
                }
            } else {
                // Two numbers with just a blank between them, as in "1 2", end here.
                return false;
            }
        }
        if (b < a)
            return false;
        FPrintRange.push_back(a);
        FPrintRange.push_back(b);
        // Brings the next round to a digit. After "1," nothing is left and the loop ends, which
        // allows the trailing comma; in "1,,2" the next round meets a comma and fails.
        skipBlanks();
    }
    return !FPrintRange.empty();
}

void TQiBPrintForm::OKClick()
{
    // For the other two choices rangeClick has already set the range, so the text is not parsed.
    if (rangeChoice() == 2 && !ParsePrintRange(ebPageNumbers->text())) {
        // Drops the entries read before the fault, so that CancelClick and done see an empty list
        // and not half of one.
        FPrintRange.clear();
        MessageDlg(LocalizedText("pp_msg_printrange", QStringLiteral("Der von Ihnen gewählte Druckbereich ist ungültig.")),
                   TMsgDlgType::mtError, mbOK);
        ebPageNumbers->setFocus();
        ebPageNumbers->selectAll();
        return;
    }
    done(mrOk);
}

void TQiBPrintForm::CancelClick()
{
    // Without this step done would refuse, and after a rejected list the dialog could not be
    // cancelled.
    if (rangeChoice() == 2 && FPrintRange.empty()) {
        rbAllPages->setChecked(true);
        // setChecked does not emit idClicked, so the click handler is called by hand to disable
        // the page field.
        rangeClick(0);
    }
    done(mrCancel);
}

void TQiBPrintForm::reject()
{
    // The base version goes straight to done, which would ignore Esc while the page list is empty.
    CancelClick();
}

void TQiBPrintForm::done(int r)
{
    if (rangeChoice() == 2 && FPrintRange.empty())
        return;
    // Stored before the base class hides the dialog and emits finished, so whoever reacts to the
    // closing reads the new choice.
    if (PrintPreview)
        PrintPreview->PrintOptions().SetPrintMonochrom(cbBlackWhite->isChecked());
    QDialog::done(r);
}
