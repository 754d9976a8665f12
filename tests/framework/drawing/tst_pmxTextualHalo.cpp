// The text halo: where its five texts go around a bar, which flags and
// settings apply (own or the document's), and its stored form.

#include "pmxTextualHalo.h"

#include "IniFile.h"
#include "pmxCanvasVC.h"
#include "pmxMedia.h"
#include "pmxPlanKinds.h"
#include "pmxTextSettings.h"
#include "pmxTextualHaloSettings.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace tarveno;

namespace {

// A document that answers its text-bar and halo settings.
class FakeDocument : public TPMXDocumentSetup {
public:
    TPMXTextSettings textBarSettings;
    TPMXTextHaloSettings haloSettings;

    // The halo tests need the two settings objects above. The other overrides answer zero, false,
    // null or a default date, or ignore what they are given.
    int scaleStartY(const TPMXGanttObject *) override { return 0; }
    int scaleStartUnderY(const TPMXGanttObject *) override { return 0; }
    bool getTimeScaleUnder() override { return false; }
    int getColStartX(int) override { return 0; }
    int getTreeCellWidth(int) override { return 0; }
    int getVerticalResizePaneSize() override { return 0; }
    int getTreeWidth() override { return 0; }
    void setTreeStartX(int) override {}
    int getTreeStartX() override { return 0; }
    TDateTime getStartDate() override { return TDateTime(); }
    void setStartDate(const TDateTime &) override {}
    TDateTime getEndDate() override { return TDateTime(); }
    void setEndDate(const TDateTime &) override {}
    int GetTableStartY() override { return 0; }
    int getDocStartX() override { return 0; }
    void setDocStartX(const int &) override {}
    TPMXGanttObject *getImageBarSettings() override { return nullptr; }
    TPMXGanttObject *getTextBarSettings() override { return &textBarSettings; }
    TPMXGanttObject *getHintTextSettings() override { return nullptr; }
    void setHintTextSettings(TPMXGanttObject *) override {}
    TPMXLegend *GetLegend() override { return nullptr; }
    TPMXGanttTable *GetTable() override { return nullptr; }
    TPMXTreeGrid *GetTree() override { return nullptr; }
    TPMXDocumentCalendar *getCalendar() override { return nullptr; }
    TPMXTaskBarSettings *GetTaskBarSettings() override { return nullptr; }
    TPMXTextHaloSettings *GetTextHaloSettings() override { return &haloSettings; }
    TPMXProgressBarSettings *GetProgressBarSettings() override { return nullptr; }
    TPMXConnectionSettings *GetConnectionSettings() override { return nullptr; }
    const IPMXRowBlockedDays *rowBlockedDays() override { return nullptr; }
};

// A bar whose Gantt drawer answers a fixed rectangle.
class RectDrawer : public TPMXDrawer {
public:
    TRect rect;
    TRect getRect() override { return rect; }
};

// Gives the halo a parent with known bounds. The halo's texts are placed around the rectangle that
// this bar's drawer reports.
class FakeBar : public TPMXGanttObject {
public:
    explicit FakeBar(const TRect &r)
    {
        auto d = std::make_unique<RectDrawer>();
        d->rect = r;
        setDrawer(std::move(d));
    }
};

// Notes each text call and then passes it on to the real canvas, so a test can check both the
// requested positions and the pixels that were drawn.
class ProbeVC : public TPMXCanvasVC {
public:
    using TPMXCanvasVC::TPMXCanvasVC;
    struct Call {
        QString kind;
        TRect r;
        QString text;
    };
    std::vector<Call> calls;
    // A nonzero value replaces the measured height, which frees a test from the metrics of the
    // installed font.
    int letterHeight = 0; // 0: measure

    int TextHeight(const QString &text) override
    {
        return letterHeight ? letterHeight : TPMXCanvasVC::TextHeight(text);
    }

    TRect centerText(const TRect &area, const QString &text, bool t) override
    {
        calls.push_back({QStringLiteral("center"), area, text});
        return TPMXCanvasVC::centerText(area, text, t);
    }
    void textOutOriented(int x, int y, const QString &text, int angle) override
    {
        // This call has a point and no area, so the rectangle recorded has no extent. Its Left and
        // Top are the text's starting point.
        calls.push_back({QStringLiteral("out"), TRect(x, y, x, y), text});
        TPMXCanvasVC::textOutOriented(x, y, text, angle);
    }
};

class HaloDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setting is global to the canvas code, so TearDown turns it on again for the tests
        // that follow.
        SetCanvasTextAntialiasing(false);
        image = QImage(300, 120, QImage::Format_RGB32);
        // The white background is what inked() counts against: a pixel that differs from opaque
        // white was drawn.
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        vc = std::make_unique<ProbeVC>(canvas.get());
        // Builds the chain from halo to bar to document. The halo gets the rectangle from the bar
        // and finds the document, with its fallback settings, further up.
        bar.setParent(&doc);
        halo.setParent(&bar);
        halo.setTextSettings(&own);
        // Five different letters, so that find() can tell the calls apart by their text.
        halo.setTextLeft(QStringLiteral("L"));
        halo.setTextRight(QStringLiteral("R"));
        halo.setTextTop(QStringLiteral("T"));
        halo.setTextBottom(QStringLiteral("B"));
        halo.setTextCenter(QStringLiteral("C"));
    }
    void TearDown() override
    {
        // Taken down from the outside in: the probe draws on the canvas, and the canvas paints on
        // the image.
        vc.reset();
        canvas.reset();
        SetCanvasTextAntialiasing(true);
    }
    // Returns the first call with this text, or null if there was none. The pointer goes into the
    // vector, so it becomes invalid when calls is cleared or grows.
    const ProbeVC::Call *find(const QString &text) const
    {
        for (const auto &c : vc->calls)
            if (c.text == text)
                return &c;
        return nullptr;
    }
    // The right and bottom limits are excluded, so neighbouring areas that share an edge do not
    // count a pixel twice.
    int inked(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += image.pixel(x, y) != 0xFFFFFFFF;
        return n;
    }

    // Must stay declared before bar, whose initializer reads it. The bar is 100 pixels wide and 20
    // high.
    const TRect barRect{100, 50, 200, 70};
    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<ProbeVC> vc;
    FakeDocument doc;
    FakeBar bar{barRect};
    TPMXTextHalo halo;
    TPMXTextSettings own;
};

TEST_F(HaloDrawing, PlacesTheFiveTextsInOrder)
{
    // The order checked is top, bottom, left, right, centre. A change in the drawing order would
    // change which text lies on top where they overlap.
    ASSERT_TRUE(halo.getDrawer(vtGanttGraph)->Draw(*vc));
    ASSERT_EQ(vc->calls.size(), 5u);
    EXPECT_EQ(vc->calls[0].text, QStringLiteral("T"));
    EXPECT_EQ(vc->calls[1].text, QStringLiteral("B"));
    EXPECT_EQ(vc->calls[2].text, QStringLiteral("L"));
    EXPECT_EQ(vc->calls[3].text, QStringLiteral("R"));
    EXPECT_EQ(vc->calls[4].text, QStringLiteral("C"));

    // The bands above and below the bar are 1.2 times the height of a letter A, rounded to the
    // nearest pixel, and span the bar's width.
    const int h = vc->TextHeight(QStringLiteral("A"));
    const int band = int(std::nearbyint(1.2 * h));
    EXPECT_EQ(find("T")->r, TRect(100, 50 - band, 200, 50));
    EXPECT_EQ(find("B")->r, TRect(100, 70, 200, 70 + band));
    // The side texts keep a gap of 3 pixels: the left one ends at 97, and the right one starts at
    // 200 + 3 = 203.
    EXPECT_EQ(find("L")->r.Left, 100 - vc->TextWidth(QStringLiteral("L")) - 3);
    EXPECT_EQ(find("L")->r.Top, 50);
    EXPECT_EQ(find("R")->r.Left, 203);
    EXPECT_EQ(find("C")->r, barRect); // centred in the bar
    // Unclipped, no box: ink left of and above the bar, white between.
    EXPECT_GT(inked(80, 50, 100, 70), 0);
    EXPECT_GT(inked(100, 50 - band, 200, 50), 0);
    // The rows above the top band must stay white, so the text is not drawn higher than the area
    // reserved for it.
    EXPECT_EQ(inked(0, 0, 300, 50 - band), 0);
}

TEST_F(HaloDrawing, TopBandForThirteenPixelLetter)
{
    // Worked example: 1.2 * 13 = 15.6, which rounds to 16, so the band runs from 50 - 16 = 34 down
    // to the bar's top at 50.
    vc->letterHeight = 13;
    halo.getDrawer(vtGanttGraph)->Draw(*vc);
    EXPECT_EQ(find("T")->r, TRect(100, 34, 200, 50)); // 16 pixels directly above
}

TEST_F(HaloDrawing, FlagsOffAndEmptyTextsDrawNothing)
{
    TPMXTextHaloSettings off; // a plain construction: every flag False
    // Covers both reasons for drawing nothing. The four outer texts are set but their flags are
    // off, while the centre flag is on but its text is empty.
    off.FPrintTextCenter = true;
    halo.setTextHaloSettings(&off);
    halo.setTextCenter(QString());
    halo.getDrawer(vtGanttGraph)->Draw(*vc);
    EXPECT_TRUE(vc->calls.empty());
    EXPECT_EQ(inked(0, 0, 300, 120), 0);
}

TEST_F(HaloDrawing, CentreTextAlignments)
{
    // 0 puts the centre text at the left end of the bar, 3 pixels in, at 100 + 3 = 103. Vertically
    // it is centred in the 20 pixels: a letter height of 14, for instance, would give 50 + 6 / 2 =
    // 53.
    halo.FHorzAlignmentCenter = 0;
    halo.getDrawer(vtGanttGraph)->Draw(*vc);
    const int hA = vc->TextHeight(QStringLiteral("A"));
    EXPECT_EQ(find("C")->r.Left, 103);
    EXPECT_EQ(find("C")->r.Top, 50 + (20 - hA) / 2);
    // Without this, find() would return the call from the first drawing again.
    vc->calls.clear();
    // 1 puts the text at the right end, again with 3 pixels between it and the bar's edge.
    halo.FHorzAlignmentCenter = 1;
    halo.getDrawer(vtGanttGraph)->Draw(*vc);
    EXPECT_EQ(find("C")->r.Left, 200 - vc->TextWidth(QStringLiteral("C")) - 3);
}

TEST_F(HaloDrawing, FallsBackToTheDocumentsSettings)
{
    TPMXTextHalo loose;
    loose.setParent(&bar);
    // A new halo comes with halo settings of its own, so they have to be taken away before the
    // document's can apply.
    loose.setTextHaloSettings(nullptr);
    EXPECT_EQ(loose.GetTextHaloSettings(), &doc.haloSettings);
    EXPECT_EQ(loose.FTextHaloSettings, &doc.haloSettings); // kept in the field

    // Without own text settings the document's text-bar settings apply,
    // looked up on every call: later changes are seen at once.
    EXPECT_EQ(loose.getTextSetings(), &doc.textBarSettings);
    // The field now points at the document's object, so a flag changed there counts for the next
    // drawing without another lookup.
    doc.haloSettings.FPrintTextLeft = true;
    loose.setTextLeft(QStringLiteral("LL"));
    TFont f = *doc.textBarSettings.GetFont();
    f.SetSize(20);
    doc.textBarSettings.SetFont(f);
    loose.getDrawer(vtGanttGraph)->Draw(*vc);
    // The expected width is measured with a separately built font. It matches because the
    // document's text settings start out as Arial and just the size was changed to 20.
    TFont big;
    big.Name = QStringLiteral("Arial");
    big.SetSize(20);
    EXPECT_EQ(find("LL")->r.Left, 100 - MeasureText(big, QStringLiteral("LL")).cx - 3);
}

TEST(Halo, ConstructionAndMissingSettings)
{
    TPMXTextHalo halo;
    // A halo built without arguments has settings with all five flags on, unlike
    // TPMXTextHaloSettings constructed by itself, where they are off.
    ASSERT_NE(halo.FTextHaloSettings, nullptr);
    EXPECT_TRUE(halo.FTextHaloSettings->FPrintTextLeft && halo.FTextHaloSettings->FPrintTextRight &&
                halo.FTextHaloSettings->FPrintTextTop && halo.FTextHaloSettings->FPrintTextBottom &&
                halo.FTextHaloSettings->FPrintTextCenter);
    EXPECT_EQ(halo.FHorzAlignmentCenter, 2);
    EXPECT_NE(halo.getPersistence(), nullptr);
    EXPECT_EQ(halo.getTextSetings(), nullptr); // no parent

    TPMXTextHaloSettings shared;
    // Settings passed to the constructor are used as they are, not copied, so several halos can
    // refer to one object.
    TPMXTextHalo withSettings(&shared);
    EXPECT_EQ(withSettings.GetTextHaloSettings(), &shared);

    // A halo that cannot reach text settings is a programming error.
    FakeBar bar(TRect(0, 0, 10, 10));
    // This bar has no document above it, so the fallback for text settings finds nothing. Drawing
    // throws even though the halo has no texts to draw.
    halo.setParent(&bar);
    QImage image(10, 10, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    EXPECT_THROW(halo.getDrawer(vtGanttGraph)->Draw(vc), Exception);
}

// ---------------------------------------------------------------------------
// Stored form

class HaloStorage : public ::testing::Test {
protected:
    // Same precaution as in the other storage fixture: the temporary directory must exist, and the
    // working directory is restored afterwards.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedCwd = QDir::currentPath();
        path = dir.filePath(QStringLiteral("plan.ini"));
    }
    void TearDown() override { QDir::setCurrent(savedCwd); }

    QTemporaryDir dir;
    QString savedCwd, path;
};

TEST_F(HaloStorage, RoundTripSharesHaloSettingsAndRecentresCentre)
{
    TPMXTextHaloSettings shared;
    // One flag on and four off. The reader takes a missing flag as True, so the False checked
    // after loading must really have been stored.
    shared.FPrintTextTop = true;
    TPMXTextSettings ownFont;
    // Both halos point at the same settings object, and the file has to preserve that sharing.
    TPMXTextHalo a(&shared), b(&shared);
    a.setTextLeft(QStringLiteral("left"));
    a.setTextCenter(QStringLiteral("centre"));
    a.setHint(QStringLiteral("Date"));
    // Set away from the constructor's value of 2 because this alignment has no key in the section.
    // After loading it is 2 again.
    a.FHorzAlignmentCenter = 0;
    a.setTextSettings(&ownFont);
    b.setTextRight(QStringLiteral("right"));
    {
        TPMXINIFIle out(path);
        TPMXEntityFactory fac{pmxPlanKinds()};
        out.beginSave();
        a.doSave(QStringLiteral("H1"), out, fac);
        b.doSave(QStringLiteral("H2"), out, fac);
        EXPECT_EQ(out.ini().ReadSection(QStringLiteral("H1")),
                  (QStringList{"typeID", "text left", "text right", "text top", "text bottom", "text center", "hint",
                               "text settings", "textual halo settings"}));
        // No own text settings: no key.
        EXPECT_FALSE(out.ini().ValueExists(QStringLiteral("H2"), QStringLiteral("text settings")));
        out.flush();
    }
    TPMXINIFIle in(path);
    // One factory serves both loads. The two halos end up with the same settings instance, so
    // resolving the shared reference a second time must yield the object already loaded.
    TPMXEntityFactory fac{pmxPlanKinds()};
    auto *la = dynamic_cast<TPMXTextHalo *>(fac.loadObject(QStringLiteral("H1"), in, nullptr));
    auto *lb = dynamic_cast<TPMXTextHalo *>(fac.loadObject(QStringLiteral("H2"), in, nullptr));
    ASSERT_TRUE(la && lb);
    EXPECT_EQ(la->TextLeft(), QStringLiteral("left"));
    EXPECT_EQ(la->TextCenter(), QStringLiteral("centre"));
    EXPECT_EQ(la->Hint(), QStringLiteral("Date"));
    EXPECT_EQ(lb->TextRight(), QStringLiteral("right"));
    EXPECT_EQ(la->FHorzAlignmentCenter, 2); // not stored
    ASSERT_NE(la->FTextHaloSettings, nullptr);
    EXPECT_EQ(la->FTextHaloSettings, lb->FTextHaloSettings); // one shared instance
    EXPECT_TRUE(la->FTextHaloSettings->FPrintTextTop);
    EXPECT_FALSE(la->FTextHaloSettings->FPrintTextLeft);
    EXPECT_NE(la->FTextSettings, nullptr);
    EXPECT_EQ(lb->FTextSettings, nullptr);
}

// Each of the six texts keeps its own value: set alone, cleared while the
// others stay, through the accessors and the published properties, and in
// the stored form.
TEST_F(HaloStorage, EachTextKeepsItsOwnValue)
{
    // Ties together the four ways to reach a text: published property name, stored key, getter and
    // setter. A new text needs one row in the table below to pass through all the checks.
    struct Text {
        const char *property, *key;
        const QString &(TPMXTextHalo::*get)() const;
        void (TPMXTextHalo::*set)(const QString &);
    };
    // The order matters further down: index 2, the top text, is the one that gets cleared.
    const Text texts[] = {
        {"TextLeft", "text left", &TPMXTextHalo::TextLeft, &TPMXTextHalo::setTextLeft},
        {"TextRight", "text right", &TPMXTextHalo::TextRight, &TPMXTextHalo::setTextRight},
        {"TextTop", "text top", &TPMXTextHalo::TextTop, &TPMXTextHalo::setTextTop},
        {"TextBottom", "text bottom", &TPMXTextHalo::TextBottom, &TPMXTextHalo::setTextBottom},
        {"TextCenter", "text center", &TPMXTextHalo::TextCenter, &TPMXTextHalo::setTextCenter},
        {"Hint", "hint", &TPMXTextHalo::Hint, &TPMXTextHalo::setHint},
    };
    for (const Text &t : texts) {
        SCOPED_TRACE(t.property);
        TPMXTextHalo halo;
        (halo.*t.set)(QStringLiteral("only"));
        // Rows are compared by address. The row under test must read "only" and the other five
        // must be empty, which would expose two texts sharing a field.
        for (const Text &o : texts)
            EXPECT_EQ((halo.*o.get)(), &o == &t ? QStringLiteral("only") : QString()) << o.property;
        // Writes through the published property and reads through the getter, so both have to
        // reach the same field.
        SetStrProp(halo, QString::fromLatin1(t.property), QStringLiteral("by property"));
        EXPECT_EQ((halo.*t.get)(), QStringLiteral("by property"));
        (halo.*t.set)(QString());
        EXPECT_TRUE((halo.*t.get)().isEmpty());
    }
    TPMXTextHalo all;
    // Each text gets its own key as its value, so two texts swapped in a setter, a property or the
    // file would show up as a wrong string.
    for (const Text &t : texts)
        (all.*t.set)(QString::fromLatin1(t.key));
    (all.*texts[2].set)(QString());
    for (const Text &t : texts)
        EXPECT_EQ(GetStrProp(all, QString::fromLatin1(t.property)),
                  &t == &texts[2] ? QString() : QString::fromLatin1(t.key));
    {
        TPMXINIFIle out(path);
        TPMXEntityFactory fac{pmxPlanKinds()};
        out.beginSave();
        all.doSave(QStringLiteral("H"), out, fac);
        // The fallback "absent" separates a missing key from an empty one. The cleared top text
        // must still have its key, with an empty value.
        for (const Text &t : texts)
            EXPECT_EQ(out.ini().ReadString(QStringLiteral("H"), QString::fromLatin1(t.key), QStringLiteral("absent")),
                      &t == &texts[2] ? QString() : QString::fromLatin1(t.key));
        out.flush();
    }
    TPMXINIFIle in(path);
    TPMXEntityFactory fac{pmxPlanKinds()};
    auto *h = dynamic_cast<TPMXTextHalo *>(fac.loadObject(QStringLiteral("H"), in, nullptr));
    ASSERT_NE(h, nullptr);
    for (const Text &t : texts)
        EXPECT_EQ((h->*t.get)(), &t == &texts[2] ? QString() : QString::fromLatin1(t.key)) << t.property;
}

TEST_F(HaloStorage, MissingChildrenLeaveFallbacks)
{
    {
        TIniFile ini(path);
        // Two sections with nothing but a type, one for a halo and one for halo settings, to see
        // what the reader supplies by itself.
        ini.WriteString("H", "typeID", "textual halo");
        ini.WriteString("HS", "typeID", "Textual Halo Settings");
        ini.UpdateFile();
    }
    TPMXINIFIle in(path);
    TPMXEntityFactory fac{pmxPlanKinds()};
    auto *h = dynamic_cast<TPMXTextHalo *>(fac.loadObject(QStringLiteral("H"), in, nullptr));
    ASSERT_NE(h, nullptr);
    // A loaded halo without a settings key is left with null here, although the constructor
    // creates settings. The document's settings can then take over once it has a parent.
    EXPECT_EQ(h->FTextHaloSettings, nullptr);
    EXPECT_EQ(h->FTextSettings, nullptr);
    EXPECT_TRUE(h->TextLeft().isEmpty());
    // The reader's flags default to True.
    auto *hs = dynamic_cast<TPMXTextHaloSettings *>(fac.loadObject(QStringLiteral("HS"), in, nullptr));
    // Here the reader and the constructor differ again: a section without flags loads with all
    // five on, while a plainly constructed settings object has them off.
    ASSERT_NE(hs, nullptr);
    EXPECT_TRUE(hs->FPrintTextLeft && hs->FPrintTextRight && hs->FPrintTextTop && hs->FPrintTextBottom &&
                hs->FPrintTextCenter);
}

} // namespace
