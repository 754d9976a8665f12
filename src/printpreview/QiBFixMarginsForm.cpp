/*
 * A fixed-size modal notice: the constructor builds a label, left empty for the caller, over a row
 * of buttons, and each way of closing ends in done() with its own result code.
 */
#include "QiBFixMarginsForm.h"

#include "Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tarveno;

TQiBFixMarginsForm *FixMarginsForm = nullptr;

TQiBFixMarginsForm::TQiBFixMarginsForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Hinweis"));
    auto *layout = new QVBoxLayout(this);
    lblText = new QLabel(this);
    lblText->setWordWrap(true);
    lblText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblText->setMinimumSize(420, 140);
    layout->addWidget(lblText, 1);
    auto *buttons = new QHBoxLayout;
    btnFixAuto = new QPushButton(QStringLiteral("Automatisch"), this);
    btnFixManual = new QPushButton(QStringLiteral("Manuell"), this);
    btnContinue = new QPushButton(QStringLiteral("Drucken fortsetzen"), this);
    buttons->addStretch();
    buttons->addWidget(btnFixAuto);
    buttons->addWidget(btnFixManual);
    buttons->addWidget(btnContinue);
    layout->addLayout(buttons);
    // The codes 3 to 5 are neither Accepted nor Rejected, so QDialog emits only finished() for
    // them; the caller must look at the result.
    connect(btnFixAuto, &QPushButton::clicked, this, [this] { done(fmrAutomatic); });
    connect(btnFixManual, &QPushButton::clicked, this, [this] { done(fmrManual); });
    connect(btnContinue, &QPushButton::clicked, this, [this] { done(fmrContinue); });
}

TQiBFixMarginsForm::~TQiBFixMarginsForm() = default;

void TQiBFixMarginsForm::reject()
{
    // The base class would end with QDialog::Rejected, which is 0, instead of mrCancel.
    done(mrCancel);
}
