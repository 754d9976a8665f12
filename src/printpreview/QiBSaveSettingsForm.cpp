/*
 * Builds the dialog with fixed German texts, then lets init replace them and choose between the
 * two radio buttons. The buttons and reject all end in done with an mr code, and the caller reads
 * the answer through newNameChosen and newName. An event filter on eName ties typing to the choice
 * of option.
 */
#include "QiBSaveSettingsForm.h"

#include "Dialogs.h"
#include "QiBCommonDefs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace tarveno;

using QiBCommonDefs::LocalizedText;

TQiBSaveSettings::TQiBSaveSettings(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Einstellungen speichern"));
    auto *layout = new QVBoxLayout(this);
    lblTitle = new QLabel(QStringLiteral("Einstellungen speichern"), this);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    // Both radio buttons have the dialog as parent, which makes them exclusive in Qt: checking one
    // unchecks the other, so newNameChosen needs to look at rNew alone.
    rCurrent = new QRadioButton(QStringLiteral("unter dem aktuellen Namen"), this);
    cxLabel2 = new QLabel(this);
    cxLabel2->setIndent(20);
    rNew = new QRadioButton(QStringLiteral("unter neuem Namen"), this);
    eName = new QLineEdit(this);
    eName->installEventFilter(this);
    layout->addWidget(lblTitle);
    layout->addWidget(rCurrent);
    layout->addWidget(cxLabel2);
    layout->addWidget(rNew);
    layout->addWidget(eName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    resize(320, 200);
}

TQiBSaveSettings::~TQiBSaveSettings() = default;

void TQiBSaveSettings::init(const QString &oldName, bool newProfile)
{
    const QString caption = LocalizedText("pp_op_savesettings", QStringLiteral("Einstellungen speichern"));
    setWindowTitle(caption);
    lblTitle->setText(caption);
    rCurrent->setText(LocalizedText("pp_op_usecurrentname", QStringLiteral("unter dem aktuellen Namen")));
    rNew->setText(LocalizedText("pp_op_useanewname", QStringLiteral("unter neuem Namen")));
    btnCancel->setText(LocalizedText("pp_bn_Cancel", QStringLiteral("Abbrechen")));
    cxLabel2->setText(oldName);
    if (!oldName.isEmpty()) {
        rCurrent->setEnabled(true);
        rCurrent->setChecked(true);
        // With the German text, the old name "Standard" gives "Kopie von Standard". setText sends
        // no key event, so the proposal does not trip eventFilter and rCurrent stays chosen.
        eName->setText(LocalizedText("pp_op_copyof", QStringLiteral("Kopie von")) + QLatin1Char(' ') + oldName);
    } else {
        rCurrent->setEnabled(false);
        rNew->setChecked(true);
    }
    // Must come after the choice by oldName, because it overrides it: a new profile that was given
    // an old name keeps the proposed copy in eName but loses the current-name option.
    if (newProfile) {
        rCurrent->setEnabled(false);
        rNew->setChecked(true);
        setWindowTitle(LocalizedText("pp_op_newprofile", QStringLiteral("Neues Profil")));
    }
}

bool TQiBSaveSettings::newNameChosen() const
{
    return rNew->isChecked();
}

QString TQiBSaveSettings::newName() const
{
    return eName->text().trimmed();
}

// QDialog calls this for Esc and the close box; its own version would end with QDialog::Rejected
// instead of mrCancel.
void TQiBSaveSettings::reject()
{
    done(mrCancel);
}

bool TQiBSaveSettings::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only watches; the key still goes on to eName through the base class.
    if (watched == eName && event->type() == QEvent::KeyPress)
        rNew->setChecked(true);
    return QDialog::eventFilter(watched, event);
}
