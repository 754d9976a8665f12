// The fix-margins dialog answers with its three codes, and with mrCancel
// when closed otherwise.

#include "QiBFixMarginsForm.h"

#include "DialogDriver.h"
#include "Dialogs.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// One form serves all the rounds, so this also shows that a result does not linger into the next
// showing.
TEST(FixMargins, EachButtonGivesItsCode)
{
    TQiBFixMarginsForm form;
    const struct {
        QPushButton *button;
        int code;
    } cases[] = {{form.btnFixManual, fmrManual}, {form.btnFixAuto, fmrAutomatic}, {form.btnContinue, fmrContinue}};
    for (const auto &c : cases) {
        // The click is arranged before ShowModal, which returns only once the dialog has closed.
        whenShown(form, [&] { click(c.button); });
        EXPECT_EQ(QiBCommonDefs::ShowModal(form), c.code) << c.button->text().toStdString();
    }
    // Escape closes the dialog without any of the three buttons.
    whenShown(form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
    EXPECT_EQ(QiBCommonDefs::ShowModal(form), mrCancel);
}

} // namespace
