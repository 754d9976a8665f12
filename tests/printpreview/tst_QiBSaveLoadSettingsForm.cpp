// The save/load-settings dialog on a folder of settings files: how files are
// listed, loading and saving with their questions and reports, a listed name
// finding its file whatever its case, and typed names that would leave the
// folder refused without touching a file.

#include "QiBSaveLoadSettingsForm.h"

#include "DialogDriver.h"
#include "IniFile.h"
#include "QiBPrintPreview.h"
#include "RecordingMessageService.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using namespace tarveno;

// Drives the real save/load dialog over a temporary folder and compares what it leaves behind:
// files, print options and recorded messages. The fixture points the preview's options at that
// folder before each test, and a helper types a name, clicks one button and closes the dialog.
// Because the dialog is modal, any reply to its questions is queued on the message recorder before
// the helper runs. Tests that go through several rounds clear the recorder in between, so each
// expected list covers one round only.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed ASSERT returns from this helper only; the calling test is marked failed but carries
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

class SaveLoadSettings : public ::testing::Test {
protected:
    // A failed ASSERT here makes the test body be skipped, so the tests can use form without
    // checking it for null.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pp.PrintOptions().SetCurrentDir(dir.path());
        form = SaveLoadSettingsForm;
        ASSERT_NE(form, nullptr);
    }

    // Shows the real dialog, types `name` into the settings box and clicks
    // `button`, then closes it.
    void run(const QString &name, QPushButton *TSaveLoadSettingsForm::*button)
    {
        // The steps are handed over before ShowModal, which blocks until the dialog closes. They
        // run inside that call, so capturing name and button by reference is sound.
        ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
            QLineEdit *edit = form->cbSettings->lineEdit();
            edit->setFocus();
            // Selecting everything makes the typed name replace the text already in the box
            // instead of being added to it.
            edit->selectAll();
            QTest::keyClicks(edit, name);
            click(form->*button);
            click(form->btnClose);
        }));
        // The Close button ends the dialog, so the result is mrCancel even after a successful save
        // or load.
        EXPECT_EQ(QiBCommonDefs::ShowModal(*form), mrCancel);
    }

    // Members are destroyed in reverse order, so the folder is removed only after the preview that
    // points at it is gone.
    QTemporaryDir dir;
    TQiBPrintPreview pp;
    TSaveLoadSettingsForm *form = nullptr;
    ScopedMessageRecorder messages;
};

TEST_F(SaveLoadSettings, ListsTheSettingsFilesByName)
{
    // With no settings files in the folder, the list still offers one entry, "Default".
    form->fillSettingsList();
    EXPECT_EQ(items(form->cbSettings), QStringList{QStringLiteral("Default")});
    EXPECT_EQ(form->SelectedSettings(), QStringLiteral("Default"));
    // The names vary one thing each: a capital base name, a capital extension, a dot inside the
    // name, a foreign extension and a folder that ends in .ini.
    writeFile(dir.filePath(QStringLiteral("MYPLAN.ini")), "");
    writeFile(dir.filePath(QStringLiteral("weeks.INI")), "");
    writeFile(dir.filePath(QStringLiteral("a.b.ini")), "");
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    form->fillSettingsList();
    // Only the last extension is cut and the rest is recased, so "a.b.ini" shows as "A.b" and
    // "MYPLAN.ini" as "Myplan". The order is by name, not by creation, and "Default" is gone.
    EXPECT_EQ(items(form->cbSettings),
              (QStringList{QStringLiteral("A.b"), QStringLiteral("Myplan"), QStringLiteral("Weeks")}));
}

TEST_F(SaveLoadSettings, SaveAndLoadBackWithTheirQuestions)
{
    pp.PrintOptions().SetPageMarginLeft(23);
    run(QStringLiteral("Wide"), &TSaveLoadSettingsForm::btnSave);
    const QString file = dir.filePath(QStringLiteral("Wide.ini"));
    ASSERT_TRUE(QFile::exists(file));
    // The fallback of 0 differs from 23, so a missing key fails the check.
    EXPECT_EQ(TIniFile(file).ReadInteger(QStringLiteral("TODO"), QStringLiteral("Page Margins-Left"), 0), 23);
    EXPECT_EQ(messages->lastText(), QStringLiteral("Settings \"Wide\" saved successfully."));
    EXPECT_EQ(form->SelectedSettings(), QStringLiteral("Wide"));

    // Overwriting asks; No writes nothing.
    pp.PrintOptions().SetPageMarginLeft(5);
    messages->clear();
    messages->answer(mrNo);
    run(QStringLiteral("Wide"), &TSaveLoadSettingsForm::btnSave);
    // The question is the only message: after No, no success report follows.
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Are you sure you want to overwrite \"Wide?")});
    EXPECT_EQ(TIniFile(file).ReadInteger(QStringLiteral("TODO"), QStringLiteral("Page Margins-Left"), 0), 23);

    // Loading asks too; the listed name finds its file, whose name is in
    // capitals.
    ASSERT_TRUE(QFile::rename(file, dir.filePath(QStringLiteral("WIDE.ini"))));
    form->fillSettingsList();
    ASSERT_EQ(items(form->cbSettings), QStringList{QStringLiteral("Wide")});
    messages->clear();
    messages->answer(mrYes);
    run(QStringLiteral("Wide"), &TSaveLoadSettingsForm::btnLoad);
    // The option stood at 5 before the load, so 23 can only have come from the file.
    EXPECT_EQ(pp.PrintOptions().PageMarginLeft(), 23);
    EXPECT_EQ(messages->texts(),
              (QStringList{QStringLiteral("Are you sure you want to load \"Wide\"? Your current changes will be lost."),
                           QStringLiteral("Settings \"Wide\" loaded successfully.")}));

    pp.PrintOptions().SetPageMarginLeft(5);
    messages->clear();
    messages->answer(mrNo);
    run(QStringLiteral("Wide"), &TSaveLoadSettingsForm::btnLoad);
    // The file still holds 23, so a 5 here shows that the declined load changed nothing.
    EXPECT_EQ(pp.PrintOptions().PageMarginLeft(), 5);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("WIDE.ini")});
}

TEST_F(SaveLoadSettings, AMissingFileIsReportedAndForeignNamesAreRefused)
{
    run(QStringLiteral("Nowhere"), &TSaveLoadSettingsForm::btnLoad);
    // The error is the sole message, so a missing file is reported without first asking about
    // losing changes.
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Settings \"Nowhere\" could not be loaded!")});
    EXPECT_EQ(messages->calls().at(0).type, TMsgDlgType::mtError);

    // The parent of the temporary folder, where "../escaped" would land.
    const QString outside = QFileInfo(dir.path()).absolutePath();
    for (const QString &name : {QStringLiteral("../escaped"), QStringLiteral("sub/inner"), QStringLiteral("  "),
                                QStringLiteral("/tmp/absolute")}) {
        messages->clear();
        run(name, &TSaveLoadSettingsForm::btnSave);
        EXPECT_EQ(messages->count(RecordingMessageService::Kind::Dialog), 1) << name.toStdString();
        EXPECT_TRUE(messages->lastText().contains(QStringLiteral("cannot be used"))) << name.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // Listing the folder cannot reveal a file written above it, so that place is checked
    // separately.
    EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/escaped.ini")));
}

} // namespace
