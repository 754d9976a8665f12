// The save-settings dialog: the choices it offers for a named profile, for
// the last settings and for a new profile, a typed key choosing the new
// name, and the real dialog answered through exec.

#include "QiBSaveSettingsForm.h"

#include "DialogDriver.h"
#include "Dialogs.h"
#include "pmxLocalization.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Checks which choice the dialog preselects, which name it proposes and what it reports once
// answered. Each test calls init with a profile name and a flag for a new profile, then reads the
// widgets, newNameChosen and newName. German texts are loaded before each test, which is why the
// expected titles and the proposed copy name are German.
class SaveSettings : public ::testing::Test {
protected:
    void SetUp() override { CreateDefaultRessources_GER(); }
    TQiBSaveSettings dialog;
};

TEST_F(SaveSettings, ANamedProfileOffersItsNameAndACopy)
{
    dialog.init(QStringLiteral("Wochen"), false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Einstellungen speichern"));
    EXPECT_TRUE(dialog.rCurrent->isEnabled());
    EXPECT_TRUE(dialog.rCurrent->isChecked());
    EXPECT_EQ(dialog.cxLabel2->text(), QStringLiteral("Wochen"));
    EXPECT_EQ(dialog.eName->text(), QStringLiteral("Kopie von Wochen"));
    EXPECT_FALSE(dialog.newNameChosen());
}

TEST_F(SaveSettings, TheLastSettingsAndANewProfileOfferOnlyANewName)
{
    // An empty name stands for the last settings: there is no current profile to overwrite, so
    // only the new name can be chosen.
    dialog.init(QString(), false);
    EXPECT_FALSE(dialog.rCurrent->isEnabled());
    EXPECT_TRUE(dialog.newNameChosen());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Einstellungen speichern"));

    // A second dialog keeps the state left by the first init out of this case.
    TQiBSaveSettings fresh;
    fresh.init(QStringLiteral("Wochen"), true);
    // The flag outweighs the name: "Wochen" is given, yet saving under it is not offered.
    EXPECT_FALSE(fresh.rCurrent->isEnabled());
    EXPECT_TRUE(fresh.newNameChosen());
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Neues Profil"));
}

TEST_F(SaveSettings, TypingAName)
{
    dialog.init(QStringLiteral("Wochen"), false);
    // Registered before ShowModal, which blocks until the dialog is answered.
    whenShown(dialog, [&] {
        EXPECT_TRUE(dialog.rCurrent->isChecked());
        dialog.eName->setFocus();
        dialog.eName->selectAll();
        QTest::keyClicks(dialog.eName, QStringLiteral("  Monate "));
        // The current profile was still selected before the typing, so the key presses alone moved
        // the choice.
        EXPECT_TRUE(dialog.rNew->isChecked());
        click(dialog.btnOK);
    });
    EXPECT_EQ(QiBCommonDefs::ShowModal(dialog), mrOk);
    EXPECT_TRUE(dialog.newNameChosen());
    // Blanks around the name are trimmed: "  Monate " gives "Monate".
    EXPECT_EQ(dialog.newName(), QStringLiteral("Monate"));

    whenShown(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(QiBCommonDefs::ShowModal(dialog), mrCancel);
}

} // namespace
