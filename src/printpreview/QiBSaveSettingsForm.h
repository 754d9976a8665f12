#pragma once

#include "tarveno_export.h"
// The save-settings dialog: asks whether the current print settings are
// stored under the selected profile's name or under a new one (typed into
// eName). The preview window makes one for each save, sets it up with init,
// runs it through QiBCommonDefs::ShowModal and checks the new name itself
// (it shows the dialog again until the name can be used or the user
// cancels). OK gives mrOk, Cancel, Esc and the close box mrCancel. A key
// typed into the name chooses the new-name option. Qt parent ownership.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The save-settings dialog (see the top).
class TARVENO_EXPORT TQiBSaveSettings : public QDialog {
    Q_OBJECT
public:
    explicit TQiBSaveSettings(QWidget *parent = nullptr);
    ~TQiBSaveSettings() override;

    // Captions from the localization table; cxLabel2 shows oldName. With an
    // old name the current-name option is chosen and eName proposes a copy
    // of it; without one, or for a new profile (which also gets its own
    // caption), only the new-name option can be chosen.
    void init(const QString &oldName, bool newProfile);

    // The new-name option is chosen.
    bool newNameChosen() const;
    // eName's text, trimmed.
    QString newName() const;

    QLabel *lblTitle = nullptr;
    QRadioButton *rCurrent = nullptr;
    QLabel *cxLabel2 = nullptr;
    QRadioButton *rNew = nullptr;
    QLineEdit *eName = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
