#pragma once

#include "tarveno_export.h"
// The save/load-settings dialog, which an application may show: it stores
// the whole print options in a settings file of their own and loads them
// back. A settings file is "<name>.ini" in the options' CurrentDir (and the
// sub-folder INI_PATH); the options go to its section "TODO".
//
// Showing it lists the ".ini" files of that folder (extension matched
// without regard to case) by name, first letter in capitals and the rest in
// lower case, or the one item "Default" when there is none. Load and Save
// ask before replacing the current settings or a file, and report the
// outcome in a message box (Dialogs.h). The combo box's text is typed by the
// user: a name that could leave the folder, or that no file may carry, is
// refused with a message and touches no file. A listed name finds its file
// also where the file system tells case apart.
//
// Each print-preview component has one (named for the application by the
// module variable SaveLoadSettingsForm), made and freed by the component.

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class TQiBPrintContext;

// The save/load-settings dialog (see the top).
class TARVENO_EXPORT TSaveLoadSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSaveLoadSettingsForm(TQiBPrintContext *owner, QWidget *parent = nullptr);
    ~TSaveLoadSettingsForm() override;

    void SetOwner(TQiBPrintContext *owner) { PrintPreview = owner; }
    // "Default" until settings were loaded or saved, then their name.
    const QString &SelectedSettings() const { return FSelectedSettings; }

    // The combo box's items as showing the dialog sets them.
    void fillSettingsList();
    // The file of a settings name: an existing file of that name (without
    // regard to case) in the settings folder, else the path it would have;
    // empty for a name that cannot be a settings file.
    QString settingsFile(const QString &name) const;

    void LoadClick();
    void SaveClick();

    QLabel *lblSettings = nullptr;
    QComboBox *cbSettings = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;

    TQiBPrintContext *PrintPreview = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString settingsFolder() const;
    // The trimmed name, or empty after telling the user why it is refused.
    QString checkedName() const;
    QString FSelectedSettings;
};

// The dialog of the newest print-preview component alive, for the
// application; nullptr without one. The print preview never reads it.
extern TARVENO_EXPORT TSaveLoadSettingsForm *SaveLoadSettingsForm;
