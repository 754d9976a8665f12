// The hint window on the offscreen platform: its design, what displayHint
// takes from the halo and the document, the size it gives itself for one
// and two lines, and what it paints.

#include "pmxHintWindow.h"

#include "PlanFixture.h"
#include "pmxImageBar.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"
#include "pmxTextualHalo.h"

#include "Canvas.h"
#include "Graphics.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Each test gets a fresh one-row plan with a bar, and the document's hint settings are given known
// values: 8 point blue Arial on yellow, aligned 0. A test puts a hint on the bar's halo, passes
// that halo to displayHint on a window of its own, then reads back the window's size, lines,
// settings or pixels. The plan must outlive the two raw pointers, which point at objects reached
// through it. Two tests step outside this path: one shows a halo that belongs to no bar, the other
// paints before any hint was given.
class HintWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Smoothed glyph edges would blend blue into yellow, and the paint test counts only exact
        // blue pixels. The switch outlives the test, so TearDown turns it back on.
        SetCanvasTextAntialiasing(false);
        plan = std::make_unique<PlanFixture>(1, false);
        bar = plan->put(0, plan->make<TPMXImageBar>(41701.0, 41703.0, 0));
        hintSettings = dynamic_cast<TPMXTextSettings *>(plan->doc->getHintTextSettings());
        ASSERT_NE(hintSettings, nullptr);
        TFont f = *hintSettings->GetFont();
        f.Name = QStringLiteral("Arial");
        f.SetSize(8);
        f.Color = clBlue;
        hintSettings->SetFont(f);
        hintSettings->SetColor(clYellow);
        // Differs from the 2 that the window uses, so a test can tell the window's alignment from
        // the document's.
        hintSettings->SetHAlign(0);
    }
    void TearDown() override { SetCanvasTextAntialiasing(true); }

    // Every call writes to the same halo, so a new hint replaces the last one.
    TPMXTextHalo *halo(const QString &hint)
    {
        bar->textHalo()->setHint(hint);
        return bar->textHalo();
    }

    std::unique_ptr<PlanFixture> plan;
    TPMXImageBar *bar = nullptr;
    TPMXTextSettings *hintSettings = nullptr;
};

TEST_F(HintWindowTest, DesignAndUnitVariable)
{
    EXPECT_EQ(HintWindow, nullptr);
    TPMXHintWindow w;
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(115, 2));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(w.textArranger(), nullptr);
    EXPECT_EQ(w.textArranger()->textSettings(), nullptr);
    const TBarInfo info;
    EXPECT_EQ(info.TagVal, 0);
    EXPECT_EQ(info.oldTagVal, 0);
    EXPECT_EQ(info.distanceToStart, 0.0);
}

TEST_F(HintWindowTest, EmptyHintIsNotShown)
{
    TPMXHintWindow w;
    w.displayHint(halo(QString()), 30, 40, nullptr);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.hintText.isEmpty());
    // The settings are taken all the same.
    ASSERT_NE(w.textArranger()->textSettings(), nullptr);
    EXPECT_EQ(w.textArranger()->textSettings()->GetColor(), clYellow);
}

TEST_F(HintWindowTest, ShowsTheHintSizedToItsLines)
{
    struct Case {
        const char *what;
        QString hint;
        QStringList lines;
    } cases[] = {
        {"one line stays one line", QStringLiteral("Ends on Friday"), {QStringLiteral("Ends on Friday")}},
        {"a line break gives two lines", QStringLiteral("first line\r\nsecond"),
         {QStringLiteral("first line"), QStringLiteral("second")}},
    };
    // The settings argument plays no part.
    TPMXTextSettings ignored;
    // Red is not the document's yellow, so the colour check below would fail if this argument were
    // used.
    ignored.SetColor(clRed);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TPMXHintWindow w;
        w.displayHint(halo(c.hint), 30, 40, &ignored);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.pos(), QPoint(30, 40));
        EXPECT_EQ(w.hintText, c.hint);
        TPMXTextArranger *a = w.textArranger();
        EXPECT_EQ(a->textLines, c.lines);
        // Two pixels wider and higher on each side would give the 4 added here; a text 60 by 14
        // needs a window of 64 by 18.
        EXPECT_EQ(w.size(), QSize(a->getTextWidthMAX() + 4, a->getTextHeight() + 4));
        // "\r\n" counts as one break, so the second case is two line heights, not three.
        EXPECT_EQ(a->getTextHeight(), int(c.lines.size()) * MeasureText(*hintSettings->GetFont(), "A").cy);
        // The window's own settings carry the document's values, centred.
        IPMXTextSettings *s = a->textSettings();
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s, hintSettings);
        EXPECT_EQ(s->GetColor(), clYellow);
        EXPECT_EQ(s->GetFont()->Color, clBlue);
        EXPECT_EQ(s->GetHAlign(), 2);
        EXPECT_EQ(s->GetVAlign(), 2);
        EXPECT_EQ(hintSettings->GetHAlign(), 0); // the document's stay as they are
    }
}

TEST_F(HintWindowTest, PaintsBackgroundTextAndFrame)
{
    TPMXHintWindow w;
    w.displayHint(halo(QStringLiteral("Milestone")), 0, 0, nullptr);
    const QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The pixel positions below rely on one image pixel per window unit; a scaled grab stops the
    // test here.
    ASSERT_EQ(img.size(), w.size());
    const QRgb blue = qRgb(0, 0, 255), yellow = qRgb(255, 255, 0);
    // The frame in the font's colour on the outermost pixels.
    for (const QPoint &p : {QPoint(0, 0), QPoint(img.width() - 1, 0), QPoint(0, img.height() - 1),
                            QPoint(img.width() - 1, img.height() - 1), QPoint(img.width() / 2, 0)})
        EXPECT_EQ(img.pixel(p), blue) << p.x() << "," << p.y();
    // Inside: the background, and the text in the font's colour.
    EXPECT_EQ(img.pixel(1, 1), yellow);
    int textPixels = 0;
    // The loops leave out the outermost pixels, because the frame has the same blue as the text
    // and would be counted with it.
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = 1; x < img.width() - 1; ++x)
            textPixels += img.pixel(x, y) == blue;
    EXPECT_GT(textPixels, 10);
}

TEST_F(HintWindowTest, HaloOutsideAPlanUsesPlainSettings)
{
    // With no bar or document behind it, this halo can supply only its hint, yet the window must
    // still end up with settings.
    TPMXTextHalo loose;
    loose.setHint(QStringLiteral("no plan"));
    TPMXHintWindow w;
    w.displayHint(&loose, 5, 6, nullptr);
    EXPECT_TRUE(w.isVisible());
    ASSERT_NE(w.textArranger()->textSettings(), nullptr);
    EXPECT_EQ(w.textArranger()->textLines, QStringList{QStringLiteral("no plan")});
}

TEST_F(HintWindowTest, PaintWithoutSettingsDrawsNothing)
{
    TPMXHintWindow w;
    TBitmap bmp(20, 20);
    // displayHint was not called, so the arranger has no settings and the paint reports false.
    EXPECT_FALSE(w.FormPaint(bmp.Canvas()));
    bmp.Canvas().Release();
    // The corner is where the frame would start, so white here shows that not even the frame was
    // drawn.
    EXPECT_EQ(bmp.Image().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(w.size(), QSize(115, 2));
}

} // namespace
