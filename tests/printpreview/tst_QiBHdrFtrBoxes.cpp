// A header or footer band split into its three boxes: each box's third of
// the band, its alignments and its text with the autotext expanded, as the
// split answers them and as the words of a printed page stand on paper
// (read back from the PDF).

#include "QiBHdrFtrBoxes.h"

#include "PopplerTools.h"
#include "PrintFixture.h"
#include "QiBPrintOptions.h"
#include "pmxLocalization.h"

#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace tarveno;

namespace {

struct BoxCase {
    QString contents;
    int halign = 0;
    int valign = 0;
    bool isImage = false;
};

TQiBHdrFtrBoxSource boxesOf(const std::array<BoxCase, 6> &boxes)
{
    return [boxes](int number) {
        const BoxCase &b = boxes[std::size_t(number - 1)];
        TQiBHdrFtrBoxLook look;
        look.contents = b.contents;
        look.halign = b.halign;
        look.valign = b.valign;
        look.isImage = b.isImage;
        return look;
    };
}

TEST(HdrFtrBand, SplitsIntoThirdsWithAlignmentsAndExpandedTexts)
{
    CreateDefaultRessources_GER();
    const std::array<BoxCase, 6> boxes = {{
        {QStringLiteral("links"), 0, 0},
        {QStringLiteral("Seite [Seite] von [Seiten]"), 2, 2},
        {QStringLiteral("[Seite#von#]"), 1, 1},
        {QStringLiteral("a]b"), 1, 0},
        {QStringLiteral("Bild"), 2, 1, true},
        {QStringLiteral("[Foo] [Seiten]"), 0, 2},
    }};
    struct Case {
        const char *what;
        TRect band;
        bool header;
        std::array<int, 4> edges; // left of each box, and the right of the last
        std::array<Qt::Alignment, 3> alignments;
        std::array<QString, 3> texts;
    } cases[] = {
        {"a header of 600", TRect(0, 0, 600, 40), true, {0, 200, 400, 600},
         {Qt::AlignLeft | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignBottom},
         {QStringLiteral("links"), QStringLiteral("Seite 3 von 7"), QStringLiteral("Seite 3 von 7")}},
        {"a footer moved right, its width not a multiple of three", TRect(50, 10, 651, 30), false,
         {50, 250, 450, 650},
         {Qt::AlignRight | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignLeft | Qt::AlignVCenter},
         {QStringLiteral("a]b"), QString(), QStringLiteral("[Foo] 7")}},
        {"a band narrower than three", TRect(5, 0, 7, 3), true, {5, 5, 5, 5},
         {Qt::AlignLeft | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignBottom},
         {QStringLiteral("links"), QStringLiteral("Seite 3 von 7"), QStringLiteral("Seite 3 von 7")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto placed = TQiBHdrFtrBoxes::splitBand(c.band, c.header, 3, 7, boxesOf(boxes));
        for (std::size_t k = 0; k < 3; ++k) {
            const TQiBHdrFtrPlacedBox &p = placed[k];
            const BoxCase &b = boxes[std::size_t(p.number - 1)];
            EXPECT_EQ(p.number, int(k) + (c.header ? 1 : 4));
            EXPECT_EQ(p.rect, TRect(c.edges[k], c.band.Top, c.edges[k + 1], c.band.Bottom)) << k;
            EXPECT_EQ(p.alignment, c.alignments[k]) << k;
            EXPECT_EQ(p.text, c.texts[k]) << k;
            EXPECT_EQ(p.look.halign, b.halign);
            EXPECT_EQ(p.look.valign, b.valign);
            EXPECT_EQ(p.look.contents, b.contents);
        }
    }
}

// Header and footer texts printed with the left, centre and right
// alignments into bands of several widths: each word stands in the third of
// the band that the split gives its box, against that third's left edge,
// around its middle or against its right edge.
TEST(HdrFtrBand, PrintedWordsStandWhereTheSplitPlacesThem)
{
    if (!popplerTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    const QString pdf = dir.filePath(QStringLiteral("bands.pdf"));
    printer.setOutputFileName(pdf);
    PrintFixture f;
    f.pp->SetPrinter(&printer);
    TQiBPrintOptions &o = f.pp->PrintOptions();
    o.SetFitToPage(true);
    o.SetTitleShow(false);
    o.SetPageMarginHeader(4);
    o.SetPageMarginTitle(14);
    o.SetPageMarginTop(20);
    o.SetPageMarginBottom(16);
    o.SetPageMarginFooter(4);

    constexpr double pointsPerMM = 72.0 / 25.4;
    // Points: the band's thirds in whole chart units, pdftotext's rounding.
    constexpr double slack = 1.5;
    // Text is measured on the 96-dpi measuring image, whose whole-pixel
    // advances make a word somewhat wider than the paper prints it: an
    // aligned word may stand off its edge by a part of its width.
    constexpr double measuring = 0.15;
    // Neighbours never meet: pdftotext would read them as one word.
    struct Case {
        int left, right; // margins, millimetres
        std::array<BoxCase, 6> boxes;
    } cases[] = {
        {10, 10, {{{QStringLiteral("Alpha"), 0}, {QStringLiteral("Beta"), 2}, {QStringLiteral("Gamma"), 1},
                   {QStringLiteral("Delta"), 2}, {QStringLiteral("Seite[Seite]"), 0}, {QStringLiteral("Zeta"), 1}}}},
        {40, 5, {{{QStringLiteral("Eins"), 1}, {QStringLiteral("Zwei"), 2}, {QStringLiteral("Drei"), 0},
                  {QStringLiteral("Vier"), 0}, {QStringLiteral("Fuenf"), 1}, {QStringLiteral("Sechs"), 2}}}},
        {5, 60, {{{QStringLiteral("Nord"), 2}, {QStringLiteral("Ost"), 1}, {QStringLiteral("Sued"), 2},
                  {QStringLiteral("West"), 0}, {QStringLiteral("Mitte"), 0}, {QStringLiteral("Rand"), 1}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "margins " << c.left << " and " << c.right << " mm");
        o.SetPageMarginLeft(c.left);
        o.SetPageMarginRight(c.right);
        for (int i = 1; i <= 6; ++i) {
            o.HdrFtrOptions[i].contents = c.boxes[std::size_t(i - 1)].contents;
            o.HdrFtrOptions[i].halign = c.boxes[std::size_t(i - 1)].halign;
        }
        ASSERT_TRUE(f.pp->DoPrintInstant());
        const QList<PdfWord> words = pdfWords(pdf, 1);
        // The band in hundredths of a millimetre, across the chart's margins.
        const TRect band(c.left * 100, 0, (o.PageWidth() - c.right) * 100, 100);
        for (bool header : {true, false}) {
            for (const TQiBHdrFtrPlacedBox &p : TQiBHdrFtrBoxes::splitBand(band, header, 1, 1, boxesOf(c.boxes))) {
                SCOPED_TRACE(p.text.toStdString());
                auto word = std::find_if(words.begin(), words.end(), [&](const PdfWord &w) { return w.text == p.text; });
                ASSERT_NE(word, words.end());
                const double left = p.rect.Left / 100.0 * pointsPerMM, right = p.rect.Right / 100.0 * pointsPerMM;
                EXPECT_GE(word->box.left(), left - slack);
                EXPECT_LE(word->box.right(), right + slack);
                const double off = slack + measuring * word->box.width();
                if (p.alignment & Qt::AlignLeft)
                    EXPECT_NEAR(word->box.left(), left, off);
                else if (p.alignment & Qt::AlignRight)
                    EXPECT_NEAR(word->box.right(), right, off);
                else
                    EXPECT_NEAR(word->box.center().x(), (left + right) / 2, off);
                const double middle = o.PageHeight() * pointsPerMM / 2;
                EXPECT_EQ(word->box.bottom() < middle, header);
            }
        }
    }
}

} // namespace
