/*
 * Checks the object editor's form from outside: its size, look and layout when first shown, the
 * place of its buttons after a resize, the results of its modal run, and the factory that makes
 * it. The first three tests build their own forms and share nothing. The factory is different, as
 * it is state of the whole process: the last test has to put back what it found, or later calls
 * would still use its replacement.
 */
#include "pmxObjectEditorForm.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace tarveno;

TEST(ObjectEditorForm, StoredLayout)
{
    TPMXObjectEditorForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    EXPECT_EQ(form.objectName(), "PMXObjectEditorForm");
    EXPECT_EQ(form.size(), QSize(308, 478));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.font().family(), "MS Sans Serif");
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(240, 240, 240)); // clBtnFace

    // The panel takes the bottom 38 pixels of 478 and the scroll box the 440 above it.
    EXPECT_EQ(form.Panel1->geometry(), QRect(0, 478 - 38, 308, 38));
    EXPECT_EQ(form.sbObjectEditor->geometry(), QRect(0, 0, 308, 478 - 38));
    EXPECT_EQ(form.sbObjectEditor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    EXPECT_EQ(form.pbNames->x(), 0);
    EXPECT_EQ(form.pbNames->width(), 105);
    EXPECT_EQ(form.Splitter->handleWidth(), 3);
    EXPECT_EQ(form.Splitter->handle(1)->cursor().shape(), Qt::SplitHCursor);
    // The names take 105 pixels and the splitter's handle 3, so the values start at 108 and fill
    // the rest of the viewport.
    EXPECT_EQ(form.pbValues->x(), 108);
    EXPECT_EQ(form.pbValues->x() + form.pbValues->width(), form.sbObjectEditor->viewport()->width());

    EXPECT_EQ(form.btnOK->text(), "OK");
    EXPECT_TRUE(form.btnOK->isDefault());
    EXPECT_EQ(form.btnCancel->text(), "Cancel");
}

// OK lies 15 pixels left of the panel's middle, Cancel 15 pixels right of it.
TEST(ObjectEditorForm, FormResizeCentresTheButtons)
{
    TPMXObjectEditorForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The odd width checks the rounding: 251 / 2 is 125, so Cancel starts at 140. The width of 200
    // is well below the stored 308.
    for (int width : {308, 400, 251, 200}) {
        form.resize(width, 300);
        QApplication::processEvents();
        ASSERT_EQ(form.Panel1->width(), width);
        EXPECT_EQ(form.btnOK->x(), width / 2 - form.btnOK->width() - 15) << width;
        EXPECT_EQ(form.btnCancel->x(), width / 2 + 15) << width;
        EXPECT_EQ(form.Panel1->y(), 300 - 38);
        EXPECT_EQ(form.Panel1->height(), 38);
    }
}

TEST(ObjectEditorForm, ButtonsAnswerTheModalResult)
{
    for (auto [button, expected] : {std::pair{"btnOK", mrOk}, {"btnCancel", mrCancel}}) {
        TPMXObjectEditorForm form;
        // ShowModal blocks until the form closes, so the click is queued beforehand and runs
        // inside the modal loop. If the button is not found, reject() closes the form so that the
        // test cannot hang.
        QTimer::singleShot(0, [&form, button = QString::fromLatin1(button)] {
            if (auto *b = form.findChild<QPushButton *>(button))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                form.reject();
        });
        EXPECT_EQ(form.ShowModal(), expected) << button;
    }
}

TEST(ObjectEditorForm, FactoryCanBeReplacedAndRestored)
{
    // Adds nothing to the form; its type alone lets dynamic_cast tell which factory made an
    // object.
    struct TMarked : TPMXObjectEditorForm {};
    int made = 0;
    // The lambda holds a reference to the local counter, so it must be replaced before this test
    // returns.
    TPMXObjectEditorFormFactory old = SetObjectEditorFormFactory([&made] {
        ++made;
        return std::unique_ptr<TPMXObjectEditorForm>(new TMarked);
    });
    EXPECT_FALSE(old); // the default
    auto form = CreateObjectEditorForm();
    EXPECT_NE(dynamic_cast<TMarked *>(form.get()), nullptr);
    EXPECT_EQ(made, 1);
    // Setting the empty function brings the default back, and the call returns the marked factory,
    // which is not empty. The counter staying at 1 shows that the second form was not made by it.
    EXPECT_TRUE(SetObjectEditorFormFactory(old));
    auto plain = CreateObjectEditorForm();
    EXPECT_EQ(dynamic_cast<TMarked *>(plain.get()), nullptr);
    EXPECT_EQ(made, 1);
}
