// The wizard window (TGanttInstaller): layout, captions, texts,
// fonts and colours; the three pages driven with real clicks on the
// offscreen platform; the Close confirmation in a real message box.

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "GInstaller.h"
#include "GInstallerCore.h"
#include "InstallerFixtures.h"
#include "WinePrefixLock.h"

namespace {

std::string s(const QString &t) { return t.toStdString(); }

// Takes the place of the message box and the browser. Questions and addresses are only recorded,
// so a click on Close or on a link returns at once instead of waiting in a modal dialog.
class RecordingShell : public TInstallerShell {
public:
    bool confirm(QWidget *, const QString &text) override
    {
        questions << text;
        // Answers are used up from the front, one for each question. With none left the answer is
        // No, so a question that no test expected leaves the window open and still shows up in
        // `questions`.
        const bool yes = answers.isEmpty() ? false : answers.takeFirst();
        return yes;
    }
    void openUrl(const QString &address) override { addresses << address; }
    QList<bool> answers;
    QStringList questions, addresses;
};

// A prefix with Delphi 7 and Delphi XE8, the whole distribution, and the
// window on both.
struct Wizard {
    // Without `withShell` the window gets the recording shell. With one, `shell` is created all
    // the same but the window does not use it, so its lists stay empty and say nothing about that
    // window.
    explicit Wizard(const QStringList &machineKeys = {QStringLiteral("Software\\Borland\\Delphi\\7.0"),
                                                      QStringLiteral("Software\\Embarcadero\\BDS\\16.0")},
                    std::shared_ptr<TInstallerShell> withShell = nullptr)
        : prefix(machineKeys), dist(fullDistribution()), core(prefix.registry(), dist.dir()),
          shell(std::make_shared<RecordingShell>()), window(core, withShell ? withShell : shell)
    {
        window.show();
        // Clicks and grabs need a window that has been exposed. This is an EXPECT because
        // GoogleTest's fatal assertions return from the function, which a constructor cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // A null point, the default, stands for the centre of the widget. QPoint(0, 0) is null as
    // well, so the very top left corner cannot be asked for.
    void click(QWidget *w, QPoint at = QPoint())
    {
        // A fatal assertion leaves only this helper; the test that called it goes on with its next
        // line.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
        QApplication::processEvents();
    }
    // Check boxes are clicked on their indicator.
    void clickBox(int row) { click(window.checkBoxOfRow(row), QPoint(7, 8)); }
    // Empty parts are dropped, so an empty memo gives an empty list and not a list holding one
    // empty string.
    QStringList memo() const { return window.Memo1->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // Gives the numbers of the enabled rows, counted from 1 and joined by blanks: "2 15" for the
    // two default keys, and an empty string when no box is enabled.
    QString enabledRows() const
    {
        QStringList rows;
        for (int r = 1; r <= 15; ++r)
            if (window.checkBoxOfRow(r)->isEnabled())
                rows << QString::number(r);
        return rows.join(QLatin1Char(' '));
    }
    QPoint at(QWidget *w) const { return w->mapTo(&window, QPoint(0, 0)); }

    // The order of these members matters: the core is built from the prefix's registry and the
    // distribution's folder, and the window from the core and the shell. Destruction runs
    // backwards, so the window goes before what it was built on.
    FixturePrefix prefix;
    FixtureDistribution dist;
    TGanttInstallerCore core;
    std::shared_ptr<RecordingShell> shell;
    TGanttInstaller window;
};

// Answers the next message box with the button captioned `button`, and
// keeps its text and button captions.
struct BoxAnswer {
    // Must be constructed before the click that opens the box. That click does not return until
    // the box is closed, so the answer has to come from a timer that fires inside the box's own
    // event loop.
    explicit BoxAnswer(const QString &button) : m_button(button)
    {
        m_timer.setInterval(10);
        // The lambda holds `this`. The connection ends with its sender, m_timer, which is a
        // member, so it cannot fire after the object is gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Until the box is up there is no active modal message box; the timer then simply
            // tries again 10 ms later.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the click, so that one BoxAnswer answers one box and its captions are
            // not collected twice.
            m_timer.stop();
            text = box->text();
            title = box->windowTitle();
            // The loop goes on after the click, so the captions behind the clicked button are
            // recorded too. The comparison includes the ampersand of the shortcut: `button` has to
            // be "&No", not "No".
            for (QAbstractButton *b : box->buttons()) {
                captions << b->text();
                if (b->text() == m_button)
                    QTest::mouseClick(b, Qt::LeftButton);
            }
        });
        m_timer.start();
    }
    QString text, title;
    QStringList captions;

private:
    QString m_button;
    QTimer m_timer;
};

QColor pixel(const QImage &image, int x, int y) { return image.pixelColor(x, y); }

// ---------------------------------------------------------------------------

TEST(GanttInstaller, TheFormAndItsHeader)
{
    Wizard w;
    TGanttInstaller &f = w.window;
    EXPECT_EQ(f.size(), QSize(515, 419));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_EQ(s(f.windowTitle()), "Keldor VCL Installer");
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(s(f.font().family()), "Tahoma");
    EXPECT_EQ(f.font().pixelSize(), 11);
    EXPECT_EQ(f.palette().color(QPalette::Window), QColor(240, 240, 240));
    EXPECT_EQ(f.Panel1->geometry(), QRect(0, 0, 515, 113));
    EXPECT_EQ(f.Image1->geometry(), QRect(4, 5, 378, 102));
    EXPECT_EQ(f.Image1->pixmap().size(), QSize(378, 102));
    EXPECT_EQ(f.JvGradient1->geometry(), QRect(388, 0, 127, 113));
    EXPECT_EQ(f.Image2->geometry(), QRect(345, 8, 169, 220));
    EXPECT_EQ(f.Image2->pixmap().size(), QSize(169, 220));

    // The coordinates below are window coordinates. They fit the image as long as one window pixel
    // is one image pixel, that is at a device pixel ratio of 1.
    const QImage image = f.grab().toImage();
    // The strip runs from white at its left to maroon at its right.
    EXPECT_EQ(pixel(image, 388, 50), QColor(255, 255, 255));
    // The last column of the strip: it starts at 388 and is 127 wide, and 388 + 127 - 1 = 514.
    EXPECT_EQ(pixel(image, 514, 50), QColor(128, 0, 0));
    // Column 451 is 388 + 63, the middle of the 127 columns. Halfway from white to maroon, red is
    // (255 + 128) / 2, about 192, and green and blue are 255 / 2, about 128; the tolerance of 3
    // takes up rounding.
    const QColor middle = pixel(image, 451, 50);
    EXPECT_NEAR(middle.red(), 192, 3);
    EXPECT_NEAR(middle.green(), 128, 3);
    EXPECT_EQ(middle.green(), middle.blue());
    // The header is white, the logo is ours (it draws in maroon).
    EXPECT_EQ(pixel(image, 2, 2), QColor(255, 255, 255));
    // Searches the area of Image1, x from 4 to 381 and y from 5 to 106, and stops at the first
    // pixel of pure maroon.
    bool maroon = false;
    for (int x = 4; x < 382 && !maroon; ++x)
        for (int y = 5; y < 107 && !maroon; ++y)
            maroon = pixel(image, x, y) == QColor(128, 0, 0);
    EXPECT_TRUE(maroon);
    // The page: white above a maroon bar 35 pixels high.
    EXPECT_EQ(pixel(image, 300, 113 + 100), QColor(255, 255, 255));
    // The window is 419 high, so a bar of 35 pixels begins at row 384. Row 383, checked below,
    // must still be white.
    EXPECT_EQ(pixel(image, 300, 419 - 35), QColor(128, 0, 0));
    EXPECT_EQ(pixel(image, 300, 418), QColor(128, 0, 0));
    EXPECT_EQ(pixel(image, 300, 419 - 36), QColor(255, 255, 255));

    // The report page: a disabled memo, white, its text grey.
    w.click(f.Button1);
    w.clickBox(15);
    w.click(f.Button3);
    const QImage report = f.grab().toImage();
    // A point near the lower right corner of the memo, which starts at (11, 45) on a page that
    // itself begins below the 113 pixels of the header. The single report line does not reach it,
    // so this is the background.
    EXPECT_EQ(pixel(report, 11 + 470, 113 + 45 + 150), QColor(255, 255, 255));
    // Looks for the lowest red value in the top 30 rows of the memo, where the report line stands.
    // Text in black would bring it close to 0 and fail the check for grey.
    int darkest = 255;
    for (int x = 11; x < 489; ++x)
        for (int y = 113 + 45; y < 113 + 45 + 30; ++y)
            darkest = std::min(darkest, pixel(report, x, y).red());
    EXPECT_NEAR(darkest, 109, 15); // the text, antialiased
}

TEST(GanttInstaller, ThePagesTheirTextsAndButtons)
{
    Wizard w;
    TGanttInstaller &f = w.window;
    EXPECT_EQ(f.page(), 1);
    const QColor blue(0x80, 0x8B, 0x9F);
    struct Text {
        QLabel *label;
        const char *text;
        QPoint at;
        QColor colour;
    };
    // Positions are relative to the label's parent, so labels of different pages can have nearly
    // the same one. Label5 is the only one of the four in black.
    const Text texts[] = {
        {f.Label4, "This installer will install the Keldor Components to your Delphi / Borland Development Studio.",
         QPoint(11, 11), blue},
        {f.Label5, "Please close all running applications before you install the Keldor Components.", QPoint(11, 139),
         QColor(0, 0, 0)},
        {f.Label6, "Please select the Delphi/BDS version(s) where the Keldor components should be installed to.",
         QPoint(11, 8), blue},
        {f.Label7, "Installation report:", QPoint(11, 19), blue},
    };
    for (const Text &t : texts) {
        EXPECT_EQ(s(t.label->text()), t.text);
        EXPECT_EQ(t.label->pos(), t.at) << t.text;
        EXPECT_EQ(t.label->font().pixelSize(), 12) << t.text;
        EXPECT_EQ(t.label->palette().color(QPalette::WindowText), t.colour) << t.text;
    }
    EXPECT_EQ(f.Label4->size(), QSize(440, 28));
    EXPECT_TRUE(f.Label4->wordWrap());
    EXPECT_EQ(f.Label6->size(), QSize(367, 28));
    EXPECT_TRUE(f.Label6->wordWrap());

    struct Button {
        QPushButton *button;
        const char *name, *caption;
        int x;
        bool isDefault, enabled;
    };
    // Two buttons for each page, in page order. Button3 starts disabled because no box is checked
    // yet.
    const Button buttons[] = {
        {f.Button1, "Button1", "Continue>", 426, true, true}, {f.Button2, "Button2", "Close", 345, false, true},
        {f.Button3, "Button3", "Install>", 426, true, false}, {f.Button4, "Button4", "Close", 345, false, true},
        {f.Button5, "Button5", "OK", 426, false, true},        {f.Button6, "Button6", "< Back", 345, false, true},
    };
    for (const Button &b : buttons) {
        EXPECT_EQ(s(b.button->objectName()), b.name);
        EXPECT_EQ(s(b.button->text()), b.caption);
        EXPECT_EQ(b.button->geometry(), QRect(b.x, 6, 75, 25)) << b.name;
        // The bar starts at 384 and the buttons sit 6 pixels below its upper edge, so each lands
        // at y = 390 of the window, on the pages not shown as well.
        EXPECT_EQ(b.button->mapTo(&f, QPoint(0, 0)), QPoint(b.x, 419 - 35 + 6)) << b.name;
        EXPECT_EQ(b.button->isDefault(), b.isDefault) << b.name;
        EXPECT_EQ(b.button->isEnabled(), b.enabled) << b.name;
    }
    for (QLabel *link : {f.Label1, f.Label2, f.Label3}) {
        EXPECT_EQ(s(link->text()), "www.tarveno.example");
        EXPECT_EQ(link->pos(), QPoint(11, 12));
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    }
    EXPECT_EQ(f.Memo1->geometry(), QRect(11, 45, 478, 156));
    EXPECT_EQ(f.Memo1->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(f.Memo1->isEnabled());

    // The fifteen boxes in two columns; rows 11 to 13 are CheckBox13, 11, 12.
    const char *captions[] = {"Borland Delphi6", "Borland Delphi7", "Borland Delphi 2005", "Borland Delphi 2006",
                              "CodeGear Delphi 2007", "CodeGear Delphi 2009", "CodeGear Delphi 2010",
                              "Embarcadero Delphi XE", "Embarcadero Delphi XE2", "Embarcadero Delphi XE3",
                              "Embarcadero Delphi XE4", "Embarcadero Delphi XE5", "Embarcadero Delphi XE6",
                              "Embarcadero Delphi XE7", "Embarcadero Delphi XE8"};
    for (int row = 1; row <= 15; ++row) {
        QCheckBox *box = f.checkBoxOfRow(row);
        ASSERT_TRUE(box);
        EXPECT_EQ(s(box->text()), captions[row - 1]);
        // Rows 1 to 8 fill the left column and 9 to 15 the right one, 23 pixels apart. Row 8 is at
        // y = 62 + 23 * 7 = 223, and row 9 starts again at 62.
        EXPECT_EQ(box->pos(), row <= 8 ? QPoint(14, 62 + 23 * (row - 1)) : QPoint(173, 62 + 23 * (row - 9))) << row;
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_EQ(s(f.checkBoxOfRow(11)->objectName()), "CheckBox13");
    EXPECT_EQ(s(f.checkBoxOfRow(12)->objectName()), "CheckBox11");
    EXPECT_EQ(s(f.checkBoxOfRow(13)->objectName()), "CheckBox12");
    // CheckBoxes is indexed by the number in the box's name less one, not by row: index 12 is
    // CheckBox13, which stands on row 11.
    EXPECT_EQ(f.CheckBoxes[12], f.checkBoxOfRow(11));
    EXPECT_EQ(f.findChild<QCheckBox *>(QStringLiteral("CheckBox15")), f.checkBoxOfRow(15));
    EXPECT_EQ(f.findChild<QPlainTextEdit *>(QStringLiteral("Memo1")), f.Memo1);
    EXPECT_EQ(f.findChild<QStackedWidget *>(QStringLiteral("PageControl1"))->count(), 3);
}

TEST(GanttInstaller, ThroughTheThreePagesWithRealClicks)
{
    Wizard w;
    TGanttInstaller &f = w.window;
    // Continue>: detection, then the selection page.
    w.click(f.Button1);
    EXPECT_EQ(f.page(), 2);
    // Row 2 is Delphi 7 and row 15 Delphi XE8, the two keys the default prefix holds.
    EXPECT_EQ(s(w.enabledRows()), "2 15");
    EXPECT_FALSE(f.Button3->isEnabled());
    // A disabled box cannot be checked.
    w.clickBox(1);
    EXPECT_FALSE(f.checkBoxOfRow(1)->isChecked());
    EXPECT_FALSE(f.Button3->isEnabled());
    // Checking only the Delphi XE8 box enables Install>; unchecking it disables it.
    w.clickBox(15);
    EXPECT_TRUE(f.checkBoxOfRow(15)->isChecked());
    EXPECT_TRUE(f.Button3->isEnabled());
    w.clickBox(15);
    EXPECT_FALSE(f.Button3->isEnabled());
    w.clickBox(15);
    EXPECT_TRUE(f.Button3->isEnabled());
    // Install>: the report page with one line.
    w.click(f.Button3);
    EXPECT_EQ(f.page(), 3);
    EXPECT_EQ(w.memo(), QStringList{TGanttInstallerCore::successLine(QStringLiteral("DXE8"))});
    // Looks at the raw user.reg: the end of the value's name, which is the package's path,
    // followed by the value's data.
    EXPECT_TRUE(w.prefix.user().contains("TarvenoVcl_DXE8.bpl\"=\"Morvaux Tarveno\""));
    // < Back: the selection as it was, no new detection.
    w.click(f.Button6);
    EXPECT_EQ(f.page(), 2);
    EXPECT_TRUE(f.checkBoxOfRow(15)->isChecked());
    EXPECT_EQ(s(w.enabledRows()), "2 15");
    // Install> again, with Delphi 7 as well: the memo starts afresh.
    w.clickBox(2);
    w.click(f.Button3);
    // The lines come in row order, not in the order of the clicks, so Delphi 7 is first although
    // it was checked last. It fails for want of a build; XE8 was registered by the first run.
    EXPECT_EQ(w.memo(), (QStringList{TGanttInstallerCore::missingPackageLine(QStringLiteral("TarvenoVcl_D7.bpl"),
                                                                             w.dist.dir() + QStringLiteral("/bin/vcl/D7/"),
                                                                             w.dist.dir() + QStringLiteral("/Delphi7/")),
                                     TGanttInstallerCore::failureLine(QStringLiteral("Delphi7")),
                                     TGanttInstallerCore::alreadyInstalledLine(QStringLiteral("DXE8"))}));
    // OK closes without asking.
    w.click(f.Button5);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(w.shell->questions.isEmpty());
}

TEST(GanttInstaller, InstallWaitsForAnotherInstallerOfThePrefixAndSaysWhenItGaveUp)
{
    Wizard w;
    TGanttInstaller &f = w.window;
    const QByteArray user = w.prefix.user();
    // Held by pointer so that the lock can be let go in the middle of the test with reset().
    auto other = std::make_unique<TWinePrefixLock>(w.prefix.dir());
    other->acquire(std::chrono::seconds(1));
    w.prefix.registry().setLockTimeout(std::chrono::milliseconds(100));
    // Detection does not wait for the lock: the XE8 box can be checked while the other installer
    // holds the prefix. Only Install> runs into the timeout of 100 ms.
    w.click(f.Button1);
    w.clickBox(15);
    w.click(f.Button3);
    EXPECT_EQ(w.memo(), (QStringList{TWinePrefixLock::busyLine(w.prefix.dir(), std::chrono::milliseconds(100)),
                                     TGanttInstallerCore::failureLine(QStringLiteral("DXE8"))}));
    EXPECT_EQ(w.prefix.user(), user);
    // The other one done, the same selection installs.
    other.reset();
    // Going back keeps the box checked, so Install> can be pressed again without another click on
    // the row.
    w.click(f.Button6);
    w.click(f.Button3);
    EXPECT_EQ(w.memo(), QStringList{TGanttInstallerCore::successLine(QStringLiteral("DXE8"))});
}

TEST(GanttInstaller, WithoutAnyIDEEveryBoxIsDisabled)
{
    Wizard w(QStringList{});
    TGanttInstaller &f = w.window;
    w.click(f.Button1);
    EXPECT_EQ(f.page(), 2);
    EXPECT_EQ(s(w.enabledRows()), "");
    // The boxes are clicked first and looked at afterwards, so a click on one row that checked
    // another would be noticed too.
    for (int row = 1; row <= 15; ++row)
        w.clickBox(row);
    for (int row = 1; row <= 15; ++row)
        EXPECT_FALSE(f.checkBoxOfRow(row)->isChecked()) << row;
    EXPECT_FALSE(f.Button3->isEnabled());
}

TEST(GanttInstaller, EnterPressesTheDefaultButtonAndEscDoesNothing)
{
    Wizard w;
    TGanttInstaller &f = w.window;
    // Esc must neither close the window nor lead to the Close question; the two checks below cover
    // one each.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(w.shell->questions.isEmpty());
    // The key goes to the window itself, not to a button. Button3 is a default button too, yet
    // only the one of the page shown may react, so the wizard ends on page 2.
    QTest::keyClick(&f, Qt::Key_Return);
    EXPECT_EQ(f.page(), 2);
}

TEST(GanttInstaller, CloseAsksAndOnlyYesCloses)
{
    Wizard w;
    TGanttInstaller &f = w.window;
    // The first click is answered No and leaves the window open, the second Yes and closes it.
    w.shell->answers = {false, true, true};
    w.click(f.Button2);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(w.shell->questions,
              QStringList{QStringLiteral("Do you really want to cancel the installation of the Keldor Components?")});
    w.click(f.Button2);
    EXPECT_FALSE(f.isVisible());

    // Page 2's Close asks the same.
    Wizard second;
    // This wizard has a shell of its own, so the one question counted below is its own.
    second.shell->answers = {true};
    second.click(second.window.Button1);
    second.click(second.window.Button4);
    EXPECT_EQ(second.shell->questions.size(), 1);
    EXPECT_FALSE(second.window.isVisible());
}

TEST(GanttInstaller, TheCloseBoxAsksNothing)
{
    Wizard w;
    // Closing the window directly, unlike the Close buttons, goes without a question, even on the
    // first page.
    w.window.close();
    EXPECT_FALSE(w.window.isVisible());
    EXPECT_TRUE(w.shell->questions.isEmpty());
}

TEST(GanttInstaller, TheLinkLabelsOpenTheWebAddress)
{
    Wizard w;
    TGanttInstaller &f = w.window;
    // Each link label is on a page of its own, so the test walks through the wizard to have each
    // one visible before it is clicked.
    w.click(f.Label1);
    w.click(f.Button1);
    w.click(f.Label2);
    w.clickBox(15);
    w.click(f.Button3);
    w.click(f.Label3);
    // The shell is handed the address as the label shows it, without a scheme.
    EXPECT_EQ(w.shell->addresses, (QStringList{QStringLiteral("www.tarveno.example"), QStringLiteral("www.tarveno.example"),
                                               QStringLiteral("www.tarveno.example")}));
    // A right click opens nothing.
    QTest::mouseClick(f.Label3, Qt::RightButton);
    EXPECT_EQ(w.shell->addresses.size(), 3);
}

TEST(GanttInstaller, TheRealConfirmationBox)
{
    // The real shell opens real message boxes. No IDE is needed, since page 1 is never left.
    Wizard w(QStringList{}, std::make_shared<TQtInstallerShell>());
    TGanttInstaller &f = w.window;
    {
        // The click below returns only after the box was answered, so the recorded text can be
        // read right after it. The braces end this answerer before the next one is set up.
        BoxAnswer no(QStringLiteral("&No"));
        w.click(f.Button2);
        EXPECT_EQ(s(no.text), "Do you really want to cancel the installation of the Keldor Components?");
        EXPECT_EQ(s(no.title), "Confirm");
        EXPECT_EQ(no.captions, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    }
    EXPECT_TRUE(f.isVisible());
    {
        BoxAnswer yes(QStringLiteral("&Yes"));
        w.click(f.Button2);
        EXPECT_EQ(s(yes.text), "Do you really want to cancel the installation of the Keldor Components?");
    }
    EXPECT_FALSE(f.isVisible());
}

} // namespace
