// The widgets' editors as a user meets them on a Gantt chart: a click on a
// cell opens its editor, a click on a drop-down button opens the control's
// own list over the chart, a click in the list picks an item, and the screen
// (QScreen::grabWindow) shows what the widgets say it shows.

#include "pmxWidgetEditors.h"

#include "DateTime.h"
#include "pmxDataSource.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxEditorControls.h"
#include "pmxGanttGraph.h"
#include "pmxTreeCell.h"
#include "pmxTreeComboCell.h"
#include "pmxTreeDateTimeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeImageComboCell.h"
#include "pmxTreeRow.h"
#include "pmxUndoRedoStack.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tarveno;

namespace {

// A window 760 x 300 (inside the offscreen screen, so that a grab of the
// screen shows it whole, with the popups over it) holding a Gantt chart on
// a plan of two rows; column 1 is of the type given. A width given for
// column 0 makes the tree as wide as its columns.
struct EditorWindow {
    EditorWindow(const std::function<TPMXTreeCellType *(TPMXDataSource &)> &makeType, int columnWidth,
                 int firstColumnWidth = 0)
    {
        window.resize(760, 300);
        ds = new TPMXDataSource(&window);
        ds->RowAppend();
        type = makeType(*ds);
        EXPECT_TRUE(ds->ColumnAppend(type));
        ds->Tree()->header()->getHeaderCell(1)->setWidth(columnWidth);
        if (firstColumnWidth > 0) {
            ds->Tree()->header()->getHeaderCell(0)->setWidth(firstColumnWidth);
            ds->Tree()->setWidth(firstColumnWidth + columnWidth + ds->root()->getVerticalResizePaneSize());
        }
        ds->clearUndoRedoStack();
        chart = new TPMXGanttGraph(&window);
        chart->setGeometry(0, 0, 760, 300);
        chart->setDataSource(ds);
        window.move(0, 0);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        chart->Paint();
    }
    ~EditorWindow() { chart->setDataSource(nullptr); }

    TPMXTreeCell *cell(int row) const { return ds->Tree()->getRow(row)->getCell(1); }
    int undoCount() const { return ds->UndoRedoStack().UndoOperationCount(); }
    // A click in the middle of the cell, the pointer arriving there first.
    void clickCell(int row)
    {
        const TRect a = cell(row)->controlArea();
        const QPoint p((a.Left + a.Right) / 2, (a.Top + a.Bottom) / 2);
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(chart->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, p);
    }
    static QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

    QWidget window;
    TPMXDataSource *ds = nullptr;
    TPMXTreeCellType *type = nullptr;
    TPMXGanttGraph *chart = nullptr;
};

// The drop-down button of a combo box, in its own coordinates.
QPoint arrowOf(QComboBox *combo)
{
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.subControls = QStyle::SC_All;
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo).center();
}

// Pixels of `r` that differ between the two images.
int differing(const QImage &a, const QImage &b, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

struct ComboKind {
    const char *name;
    std::function<TPMXTreeCellType *(TPMXDataSource &)> make;
};

const QStringList kItems{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};

const ComboKind kComboKinds[] = {
    {"drop-down list",
     [](TPMXDataSource &ds) -> TPMXTreeCellType * {
         auto *t = ds.objects().make<TPMXTreeComboCellType>();
         t->Items() = kItems;
         return t;
     }},
    {"drop-down list with pictures",
     [](TPMXDataSource &ds) -> TPMXTreeCellType * {
         auto *t = ds.objects().make<TPMXTreeImageComboCellType>();
         t->Items() = kItems;
         return t;
     }},
};

// The first drop-down of a column's combo box, the one that creates its
// list, opens the list and leaves the editor open with nothing recorded; an
// item clicked in the list is the one Enter enters.
TEST(WidgetEditors, AComboDropsItsListDownOverTheChartAndTheItemClickedIsEntered)
{
    for (const ComboKind &kind : kComboKinds) {
        SCOPED_TRACE(kind.name);
        EditorWindow w(kind.make, 120);
        w.clickCell(0);
        ASSERT_NE(w.chart->ActiveEditor(), nullptr);
        QComboBox *combo = w.type->editorControl()->comboBox();
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->hasFocus() || combo->isAncestorOf(QApplication::focusWidget()); }));
        const QImage before = EditorWindow::screen();

        QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, arrowOf(combo));
        QAbstractItemView *list = combo->view();
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); })) << "the list drops down";
        EXPECT_NE(w.chart->ActiveEditor(), nullptr) << "the editor stays open under its list";
        EXPECT_TRUE(combo->isVisible());
        EXPECT_EQ(w.undoCount(), 0) << "nothing is recorded";
        ASSERT_TRUE(list->isVisible());
        // On the screen, once painted: each item's line of the list over
        // what was there.
        auto itemsShown = [&] {
            const QImage shown = EditorWindow::screen();
            for (int i = 0; i < kItems.size(); ++i) {
                const QRect r = list->visualRect(list->model()->index(i, 0));
                const QRect onScreen(list->viewport()->mapToGlobal(r.topLeft()), r.size());
                if (r.isEmpty() || !shown.rect().contains(onScreen) || differing(before, shown, onScreen) <= 10)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(itemsShown)) << "the items are on the screen";

        // The pointer goes to the item, and a release so soon after the
        // drop-down would count as the end of the press that opened it.
        const QPoint third = list->visualRect(list->model()->index(2, 0)).center();
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QMouseEvent hover(QEvent::MouseMove, QPointF(third), QPointF(list->viewport()->mapToGlobal(third)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &hover);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, third);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
        ASSERT_NE(w.chart->ActiveEditor(), nullptr) << "picking an item is not leaving the editor";
        EXPECT_EQ(pmxComboText(combo), QStringLiteral("three"));
        EXPECT_EQ(w.undoCount(), 0);
        QWidget *typing = QApplication::focusWidget();
        ASSERT_TRUE(typing == combo || combo->isAncestorOf(typing));
        QTest::keyClick(typing, Qt::Key_Return);
        EXPECT_EQ(w.chart->ActiveEditor(), nullptr);
        EXPECT_EQ(w.cell(0)->Text(), QStringLiteral("three"));
        EXPECT_EQ(w.undoCount(), 1);
    }
}

// The format settings of one test, put back after it.
struct FormatSettingsFor {
    explicit FormatSettingsFor(const TFormatSettings &settings) : saved(FormatSettings())
    {
        FormatSettings() = settings;
    }
    ~FormatSettingsFor() { FormatSettings() = saved; }
    TFormatSettings saved;
};

// How wide the painting in `r` of the screen is: from its first to its last
// column holding a pixel of another colour than the most frequent one.
int inkWidth(const QImage &screen, const QRect &r)
{
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[screen.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int first = -1, last = -1;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (screen.pixel(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// Whether the screen shows `widget` as it paints itself, but for a few
// pixels (a blinking caret).
bool showsWidget(const QImage &screen, QWidget *widget)
{
    const QImage own = widget->grab().toImage().convertToFormat(screen.format());
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    if (!screen.rect().contains(QRect(at, own.size())))
        return false;
    int off = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            if (own.pixel(x, y) != screen.pixel(at.x() + x, at.y() + y))
                ++off;
    return off <= own.height() * 2;
}

// The text field of a picker on the screen.
QRect textOnScreen(QDateTimeEdit *picker)
{
    auto *edit = picker->findChild<QLineEdit *>();
    return edit ? QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()) : QRect();
}

// 3 March 2014, 14:30.
const TDateTime kAfternoon = 41701 + 14.5 / 24;

TFormatSettings germanDates()
{
    TFormatSettings s = TFormatSettings::German();
    s.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    return s;
}

// The date-and-time editor of a cell in an 80-pixel column shows the cell's
// own text, in the language's short date and the cell's hours and minutes,
// and opens as wide as the pickers need to show it whole on the screen.
TEST(WidgetEditors, ADateEditorShowsTheCellsTextWholeInANarrowColumn)
{
    const struct {
        const char *name;
        TFormatSettings settings;
        bool noTime;
        int firstColumnWidth; // 0: as the plan has it
    } cases[] = {
        {"German", germanDates(), false, 0},
        {"English", TFormatSettings::English(), false, 0},
        {"English, date only", TFormatSettings::English(), true, 0},
        {"German, by the chart's right edge", germanDates(), false, 620},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FormatSettingsFor language(c.settings);
        TPMXTreeDateTimeCellType *type = nullptr;
        EditorWindow w(
            [&](TPMXDataSource &ds) -> TPMXTreeCellType * {
                type = ds.objects().make<TPMXTreeDateTimeCellType>();
                type->setNoTime(c.noTime);
                return type;
            },
            80, c.firstColumnWidth);
        for (int r = 0; r < w.ds->Table()->countRows(); ++r)
            w.ds->Table()->getRow(r)->setHeight(28);
        auto *cell = dynamic_cast<TPMXTreeDateTimeCell *>(w.cell(0));
        ASSERT_NE(cell, nullptr);
        cell->SetDate(kAfternoon);
        const QString text = cell->Text();
        EXPECT_EQ(text, FormatDateTime(c.noTime ? QStringLiteral("ddddd") : QStringLiteral("ddddd hh:nn"), kAfternoon));
        w.chart->Paint();
        const TRect area = cell->controlArea();
        w.clickCell(0);
        ASSERT_NE(w.chart->ActiveEditor(), nullptr);

        QWidget *panel = type->Control();
        QDateTimeEdit *date = type->DateEditor();
        QDateTimeEdit *time = type->TimeEditor();
        ASSERT_TRUE(panel->isVisible());
        EXPECT_EQ(time->isVisible(), !c.noTime);
        EXPECT_EQ(c.noTime ? date->text() : date->text() + QLatin1Char(' ') + time->text(), text)
            << "the pickers show the cell's text";
        EXPECT_GE(panel->width(), area.Right - area.Left + 2) << "at least as wide as the cell";
        EXPECT_EQ(panel->x(), std::min(area.Left - 2, w.chart->width() - panel->width()))
            << "over the cell, to the left only as far as the chart ends";
        EXPECT_LE(panel->x() + panel->width(), w.chart->width()) << "inside the chart";
        std::vector<QDateTimeEdit *> shown{date};
        if (!c.noTime)
            shown.push_back(time);
        for (QDateTimeEdit *picker : shown) {
            const int textWidth = QFontMetrics(picker->font()).horizontalAdvance(picker->text());
            EXPECT_GE(textOnScreen(picker).width(), textWidth) << picker->text().toStdString();
        }
        // On the screen, once the pickers are painted there: each picker's
        // whole text, not a cut of it.
        QImage screen;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            screen = EditorWindow::screen();
            return std::all_of(shown.begin(), shown.end(), [&](QDateTimeEdit *picker) {
                return showsWidget(screen, picker);
            });
        })) << "the pickers are on the screen";
        for (QDateTimeEdit *picker : shown) {
            const int textWidth = QFontMetrics(picker->font()).horizontalAdvance(picker->text());
            EXPECT_GE(inkWidth(screen, textOnScreen(picker)), textWidth - 1) << picker->text().toStdString();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(w.chart->ActiveEditor(), nullptr);
        EXPECT_EQ(cell->Text(), text) << "confirmed unchanged";
        EXPECT_FALSE(panel->isVisible());
    }
}

} // namespace
