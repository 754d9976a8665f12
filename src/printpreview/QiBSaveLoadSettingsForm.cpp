/*
 * Fills an editable combo box with the names found in the settings folder and moves the attached
 * context's print options to or from the file of the chosen name. LoadClick and SaveClick take the
 * same path: checkedName refuses bad text, settingsFile turns the name into a path, a question may
 * follow, and a TQiBIniSerializer does the transfer. The folder is worked out afresh on each call,
 * so a change of CurrentDir takes effect at once. The selected name changes only after a transfer
 * that raised no Exception.
 */
#include "QiBSaveLoadSettingsForm.h"

#include "Dialogs.h"
#include "QiBCommonDefs.h"
#include "QiBPrintOptions.h"
#include "QiBPrintContext.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tarveno;

TSaveLoadSettingsForm *SaveLoadSettingsForm = nullptr;

namespace {

// Load and Save must pass the same section: with another text here, options already stored under
// this one would not be looked up.
const QString kSection = QStringLiteral("TODO");
const QString kDefaultName = QStringLiteral("Default");

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// The owner may be null: Load and Save then do nothing, and the list comes from below the
// process's current directory.
TSaveLoadSettingsForm::TSaveLoadSettingsForm(TQiBPrintContext *owner, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      PrintPreview(owner), FSelectedSettings(kDefaultName)
{
    setWindowTitle(QStringLiteral("Save / Load settings"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    lblSettings = new QLabel(QStringLiteral("Settings:"), this);
    cbSettings = new QComboBox(this);
    cbSettings->setEditable(true);
    // Without this, pressing Enter would add the typed text to the list although no file of that
    // name need exist.
    cbSettings->setInsertPolicy(QComboBox::NoInsert);
    cbSettings->setEditText(kDefaultName);
    cbSettings->setMinimumWidth(220);
    lblSettings->setBuddy(cbSettings);
    row->addWidget(lblSettings);
    row->addWidget(cbSettings, 1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    btnLoad = new QPushButton(QStringLiteral("&Load"), this);
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    buttons->addStretch();
    buttons->addWidget(btnLoad);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnLoad, &QPushButton::clicked, this, [this] { LoadClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    // Closing gives mrCancel even after a successful load or save; SelectedSettings() tells which
    // name was used.
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TSaveLoadSettingsForm::~TSaveLoadSettingsForm() = default;

QString TSaveLoadSettingsForm::settingsFolder() const
{
    const QString current = PrintPreview ? PrintPreview->PrintOptions().CurrentDir() : QDir::currentPath();
    return QDir::cleanPath(current + QLatin1Char('/') + QiBCommonDefs::INI_PATH);
}

void TSaveLoadSettingsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Read again at each showing, so files added or removed meanwhile are reflected.
    fillSettingsList();
}

void TSaveLoadSettingsForm::fillSettingsList()
{
    // Taken before clear(), which empties the edit text too; the first addItem then makes that
    // item current. The last line puts the user's text back over it.
    const QString text = cbSettings->currentText();
    cbSettings->clear();
    const QFileInfoList files = QDir(settingsFolder())
                                    .entryInfoList({QStringLiteral("*.ini")}, QDir::Files | QDir::Readable,
                                                   QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &f : files) {
        // Up to the last point: "a.b.ini" is "A.b".
        const QString base = f.fileName().left(f.fileName().lastIndexOf(QLatin1Char('.')));
        // A file named just ".ini" has its last point at 0 and so leaves no name to list.
        if (base.isEmpty())
            continue;
        // "myPLAN.ini" is listed as "Myplan"; settingsFile finds the file again because it ignores
        // case. Two files that differ only in case give the same item twice.
        cbSettings->addItem(base.left(1).toUpper() + base.mid(1).toLower());
    }
    if (cbSettings->count() == 0)
        cbSettings->addItem(kDefaultName);
    cbSettings->setEditText(text.isEmpty() ? kDefaultName : text);
}

QString TSaveLoadSettingsForm::settingsFile(const QString &name) const
{
    const QString trimmed = name.trimmed();
    const QString path = QiBSettingsFilePath(PrintPreview ? PrintPreview->PrintOptions().CurrentDir()
                                                           : QDir::currentPath(),
                                             trimmed);
    if (path.isEmpty())
        return QString();
    const QString wanted = trimmed + QStringLiteral(".ini");
    // With "myPLAN.ini" on disk, the name "Myplan" yields that file's path, so saving on a
    // case-sensitive file system does not create a second file beside it. The first match wins.
    // Unlike the list, this search includes files that cannot be read.
    const QFileInfoList files = QDir(settingsFolder()).entryInfoList({QStringLiteral("*.ini")}, QDir::Files);
    for (const QFileInfo &f : files)
        if (f.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            return f.absoluteFilePath();
    return path;
}

QString TSaveLoadSettingsForm::checkedName() const
{
    const QString name = cbSettings->currentText().trimmed();
    // The name is judged by settingsFile itself, so whatever passes here also has a path. Callers
    // take an empty result as already reported and just return.
    if (settingsFile(name).isEmpty()) {
        MessageDlg(QStringLiteral("Settings ") + quoted(name)
                       + QStringLiteral(" cannot be used: the name must not be empty nor hold / \\ : * ? \" < > |, "
                                        "control characters or \"..\"."),
                   TMsgDlgType::mtError, mbOK);
        return QString();
    }
    return name;
}

void TSaveLoadSettingsForm::LoadClick()
{
    if (!PrintPreview)
        return;
    const QString name = checkedName();
    if (name.isEmpty())
        return;
    const QString file = settingsFile(name);
    // The text can be typed freely, so a valid name may have no file, or may belong to a folder.
    if (!QFileInfo(file).isFile()) {
        MessageDlg(QStringLiteral("Settings ") + quoted(name) + QStringLiteral(" could not be loaded!"),
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    if (MessageDlg(QStringLiteral("Are you sure you want to load ") + quoted(name)
                       + QStringLiteral("? Your current changes will be lost."),
                   TMsgDlgType::mtConfirmation, mbYesNo)
        == mrNo)
        return;
    // The serializer is made inside the try, so an Exception from opening the file is reported
    // like one from reading it.
    try {
        TQiBIniSerializer serializer(file);
        serializer.Load(PrintPreview->PrintOptions(), kSection, poNone);
    } catch (const Exception &e) {
        MessageDlg(QStringLiteral("Settings ") + quoted(name) + QStringLiteral(" could not be loaded: ") + e.Message(),
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    // Keeps the name as typed and trimmed, not the file's own spelling.
    FSelectedSettings = name;
    MessageDlg(QStringLiteral("Settings ") + quoted(name) + QStringLiteral(" loaded successfully."),
               TMsgDlgType::mtInformation, mbOK);
}

void TSaveLoadSettingsForm::SaveClick()
{
    if (!PrintPreview)
        return;
    const QString name = checkedName();
    if (name.isEmpty())
        return;
    const QString file = settingsFile(name);
    // A new name is saved without a question. When the path exists, any answer but Yes, closing
    // the box included, leaves the file alone.
    if (QFileInfo::exists(file)
        && MessageDlg(QStringLiteral("Are you sure you want to overwrite ") + QLatin1Char('"') + name
                          + QLatin1Char('?'),
                      TMsgDlgType::mtConfirmation, mbYesNo)
               != mrYes)
        return;
    try {
        TQiBIniSerializer serializer(file);
        serializer.Store(PrintPreview->PrintOptions(), kSection);
    } catch (const Exception &e) {
        MessageDlg(QStringLiteral("Settings ") + quoted(name) + QStringLiteral(" could not be saved: ") + e.Message(),
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    FSelectedSettings = name;
    MessageDlg(QStringLiteral("Settings ") + quoted(name) + QStringLiteral(" saved successfully."),
               TMsgDlgType::mtInformation, mbOK);
}
