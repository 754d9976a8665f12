// Tree nodes and rows: numbering as a table of trees, lookups by index and
// by height, collapsing, sorting with the chart rows following (stable),
// saved orders, swapping, drawing positions, and the stored form.

#include "pmxTreeNode.h"

#include "IniFile.h"
#include "pmxPlanKinds.h"
#include "pmxTreeOperations.h"
#include "TreeInvariants.h"
#include "pmxCanvasVC.h"
#include "pmxFakeBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxTreeAutoCellStartDate.h"
#include "pmxTreeDateTimeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeRow.h"
#include "pmxTreeSimpleTextCell.h"
#include "pmxTreeSpinCell.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace tarveno;

namespace {

// Builds rows from a compact text: "A(A1,A2),B" makes A with children A1
// and A2, then B; the name goes into column 0.
struct Builder {
    TreePlan &plan;
    QString s;
    int pos = 0;

    void list(TPMXTreeNode *parent)
    {
        while (pos < s.size()) {
            QString name;
            while (pos < s.size() && s[pos] != QLatin1Char('(') && s[pos] != QLatin1Char(',') &&
                   s[pos] != QLatin1Char(')'))
                name += s[pos++];
            TPMXTreeNode *n = plan.addRow(parent, {name});
            if (pos < s.size() && s[pos] == QLatin1Char('(')) {
                ++pos;
                list(n);
                ++pos; // ')'
            }
            if (pos < s.size() && s[pos] == QLatin1Char(','))
                ++pos;
            else
                return;
        }
    }
};

struct TextPlan : TreePlan {
    explicit TextPlan(const QString &tree)
    {
        type = make<TTestTextCellType>();
        addColumn(type, QStringLiteral("Name"));
        Builder b{*this, tree};
        b.list(root);
    }
    TTestTextCellType *type = nullptr;
    TPMXTreeNode *named(const QString &name)
    {
        for (int i = 0; i < root->rowsCount(); ++i)
            if (row(i)->getCell(0)->Text() == name)
                return node(i);
        return nullptr;
    }
};

// ---------------------------------------------------------------------------
struct NumberingCase {
    const char *tree;
    // name:index:running:hierarchical:level:parentIndex for each row.
    std::vector<const char *> rows;
};

void PrintTo(const NumberingCase &c, std::ostream *os) { *os << c.tree; }

class Numbering : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(Numbering, PreOrderIndexesRunningAndHierarchicalNumbers)
{
    TextPlan p(QString::fromLatin1(GetParam().tree));
    ASSERT_TREE_OK(*p.grid);
    ASSERT_EQ(p.root->rowsCount(), int(GetParam().rows.size()));
    for (const char *expected : GetParam().rows) {
        const QStringList f = QString::fromLatin1(expected).split(QLatin1Char(':'));
        TPMXTreeNode *n = p.named(f[0]);
        ASSERT_NE(n, nullptr) << expected;
        EXPECT_EQ(n->row()->rowIndex(), f[1].toInt()) << expected;
        EXPECT_EQ(n->numberCont(), f[2]) << expected;
        EXPECT_EQ(n->numberHierchy(), f[3]) << expected;
        EXPECT_EQ(p.root->getRowLevel(f[1].toInt()), f[4].toInt()) << expected;
        EXPECT_EQ(n->GetParentIndex(), f[5].toInt()) << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Numbering,
    ::testing::Values(NumberingCase{"A(A1,A2),B", {"A:0:1.:1.:1:-1", "A1:1:2.:1.1.:2:0", "A2:2:3.:1.2.:2:0",
                                                   "B:3:4.:2.:1:-1"}},
                      NumberingCase{"A,B,C", {"A:0:1.:1.:1:-1", "B:1:2.:2.:1:-1", "C:2:3.:3.:1:-1"}},
                      NumberingCase{"A(B(C(D)))", {"A:0:1.:1.:1:-1", "B:1:2.:1.1.:2:0", "C:2:3.:1.1.1.:3:1",
                                                   "D:3:4.:1.1.1.1.:4:2"}},
                      NumberingCase{"A(B,C(D,E)),F(G)",
                                    {"A:0:1.:1.:1:-1", "B:1:2.:1.1.:2:0", "C:2:3.:1.2.:2:0", "D:3:4.:1.2.1.:3:2",
                                     "E:4:5.:1.2.2.:3:2", "F:5:6.:2.:1:-1", "G:6:7.:2.1.:2:5"}}));

// The numbers of a chain deeper than most trees, and of a subtree numbered
// on its own, whose parent (the root) has no row and adds no number.
TEST(TreeNode, NumbersOfADeepChainAndOfARenumberedSubtree)
{
    QString tree = QStringLiteral("N1");
    for (int i = 2; i <= 40; ++i)
        tree += QStringLiteral("(N%1").arg(i);
    tree += QString(39, QLatin1Char(')'));
    tree += QStringLiteral(",M(M1,M2)");
    TextPlan p(tree);
    ASSERT_TREE_OK(*p.grid);
    QString hier;
    for (int i = 1; i <= 40; ++i) {
        hier += QStringLiteral("1.");
        const TPMXTreeNode *n = p.named(QStringLiteral("N%1").arg(i));
        ASSERT_NE(n, nullptr) << i;
        EXPECT_EQ(n->numberCont(), QStringLiteral("%1.").arg(i));
        EXPECT_EQ(n->numberHierchy(), hier);
    }
    TPMXTreeNode *m = p.named(QStringLiteral("M"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->setIndexes(40), 43);
    ASSERT_TREE_OK(*p.grid);
    EXPECT_EQ(p.named(QStringLiteral("M2"))->numberCont(), QStringLiteral("43."));
    EXPECT_EQ(p.named(QStringLiteral("M2"))->numberHierchy(), QStringLiteral("2.2."));
    EXPECT_EQ(m->numberHierchy(), QStringLiteral("2."));
}

TEST(TreeNode, LookupsAtTheEdges)
{
    TextPlan p(QStringLiteral("A(A1,A2),B"));
    EXPECT_EQ(p.root->getRow(-1), nullptr);
    EXPECT_EQ(p.root->findNodeByIndex(p.root->rowsCount()), nullptr);
    EXPECT_EQ(p.root->getRowLevel(4), -1);
    // A subtree counts from its own row.
    TPMXTreeNode *a = p.named(QStringLiteral("A"));
    EXPECT_EQ(a->findNodeByIndex(0), a);
    EXPECT_EQ(a->getRow(2), p.named(QStringLiteral("A2"))->row());
    EXPECT_EQ(a->getRow(3), nullptr);
    EXPECT_EQ(a->getRowLevel(1), 1);
    EXPECT_EQ(a->getLastIndex(), 2);
    TPMXTreeRowList all;
    a->collectChildren(all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]->getParentRow(), a->row());

    // While the index list is stale (a child added, not yet renumbered) the
    // lookups walk the tree in pre-order and answer as the walk does.
    auto *row = p.make<TPMXTreeRow>(p.header, p.rowSettings, nullptr);
    auto *n = p.make<TPMXTreeNode>(row);
    p.root->addChild(n, 0);
    EXPECT_EQ(p.root->findNodeByIndex(0), n);
    EXPECT_EQ(p.root->findNodeByIndex(1), a);
    p.table().InsertRow(0, p.table().MakeBlankRow());
    p.root->setIndexes(0);
    EXPECT_EQ(p.root->findNodeByIndex(0), n);
    EXPECT_EQ(a->row()->rowIndex(), 1);
}

TEST(TreeNode, AddChildClampsTheIndexAndDeleteChildTellsWhetherItWasOne)
{
    TextPlan p(QStringLiteral("A,B"));
    auto *row = p.make<TPMXTreeRow>(p.header, p.rowSettings, nullptr);
    auto *n = p.make<TPMXTreeNode>(row);
    TPMXTreeNode *a = p.named(QStringLiteral("A"));
    p.root->saveOrder();
    EXPECT_TRUE(p.root->hasSavedOrder());
    EXPECT_TRUE(p.root->addChild(n, 99));
    EXPECT_FALSE(p.root->hasSavedOrder()) << "a structural change discards the saved orders";
    EXPECT_EQ(p.root->GetChild(2), n);
    EXPECT_EQ(n->parentNode(), p.root);
    EXPECT_FALSE(a->deleteChild(n));
    EXPECT_TRUE(p.root->deleteChild(n));
    EXPECT_FALSE(p.root->addChild(nullptr, 0));
}

// ---------------------------------------------------------------------------
TEST(TreeNode, CollapsingHidesTheSubtreeAndExpandingKeepsCollapsedGrandchildren)
{
    TextPlan p(QStringLiteral("A(B(C,D),E),F"));
    TPMXTreeNode *a = p.named(QStringLiteral("A"));
    TPMXTreeNode *b = p.named(QStringLiteral("B"));
    b->setCollapsed(true);
    EXPECT_TREE_OK(*p.grid);
    a->setCollapsed(true);
    EXPECT_TREE_OK(*p.grid);
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(p.chartRow(i)->IsVisible()) << i;
    EXPECT_TRUE(p.chartRow(5)->IsVisible());
    a->setCollapsed(false);
    EXPECT_TREE_OK(*p.grid);
    EXPECT_TRUE(p.chartRow(1)->IsVisible());
    EXPECT_FALSE(p.chartRow(2)->IsVisible()) << "C stays under collapsed B";
    EXPECT_FALSE(p.chartRow(3)->IsVisible());
    EXPECT_TRUE(p.chartRow(4)->IsVisible());
    // Collapsing a node inside a collapsed one keeps its row hidden.
    a->setCollapsed(true);
    b->setCollapsed(false);
    EXPECT_FALSE(p.chartRow(1)->IsVisible());
    EXPECT_TREE_OK(*p.grid);
}

TEST(TreeNode, ExpandingTheLastGroupShowsItsChildren)
{
    TextPlan p(QStringLiteral("A,B(C,D)"));
    TPMXTreeNode *b = p.named(QStringLiteral("B"));
    b->setCollapsed(true);
    EXPECT_FALSE(p.chartRow(3)->IsVisible());
    b->setCollapsed(false);
    EXPECT_TRUE(p.chartRow(2)->IsVisible());
    EXPECT_TRUE(p.chartRow(3)->IsVisible());
    EXPECT_TREE_OK(*p.grid);
}

// findRow against a plain reference over every y, with a collapsed group,
// a filtered row and a scroll position.
TEST(TreeNode, FindRowAgreesWithTheHeightsOfTheShownRows)
{
    TextPlan p(QStringLiteral("A(B,C),D,E(F),G"));
    for (int i = 0; i < p.root->rowsCount(); ++i)
        p.chartRow(i)->setHeight(10 + i);
    p.named(QStringLiteral("E"))->setCollapsed(true);
    p.named(QStringLiteral("C"))->row()->setHidden(true);
    for (int scrolled : {0, 2}) {
        p.table().SetScrolledLines(scrolled);
        // Reference: bands (start, start + h] over the rows that show.
        std::vector<std::pair<int, int>> bands; // (end, row)
        int y = 0;
        for (int i = 0; i < p.root->rowsCount(); ++i) {
            TPMXGanttRow *g = p.chartRow(i);
            const int h = g->IsVisible() && !p.row(i)->Hidden() ? g->Height() : 0;
            if (h > 0) {
                y += h;
                bands.push_back({y, i});
            }
        }
        for (int q = -2; q <= y + 3; ++q) {
            int expect = -1;
            for (auto [end, r] : bands)
                if (q > 0 && q <= end) {
                    expect = r;
                    break;
                }
            TPMXTreeRow *hit = p.root->findRow(q);
            EXPECT_EQ(hit ? hit->rowIndex() : -1, expect) << "y " << q << " scrolled " << scrolled;
        }
    }
    EXPECT_EQ(p.root->findRow(0), nullptr) << "the table's start y hits no row";
}

// ---------------------------------------------------------------------------
struct SortCase {
    const char *tree;
    const char *ascending;
    const char *descending;
};

void PrintTo(const SortCase &c, std::ostream *os) { *os << c.tree; }

class Sorting : public ::testing::TestWithParam<SortCase> {};

// Sorting moves the chart rows with the tree rows; restoring the saved order
// puts both back; equal keys keep their order (ascending) or are reversed
// with the rest (descending), the same on every run.
TEST_P(Sorting, TextColumnUpDownAndBackWithTheChartRows)
{
    TextPlan p(QString::fromLatin1(GetParam().tree));
    const QString original = p.columnTexts(0);
    p.root->saveOrder();
    p.root->sort(0, sortAscending);
    EXPECT_TREE_OK(*p.grid);
    EXPECT_EQ(p.columnTexts(0), QString::fromLatin1(GetParam().ascending));
    EXPECT_EQ(p.chartOrder(0), p.columnTexts(0));
    p.root->sort(0, sortDescending);
    EXPECT_TREE_OK(*p.grid);
    EXPECT_EQ(p.columnTexts(0), QString::fromLatin1(GetParam().descending));
    EXPECT_EQ(p.chartOrder(0), p.columnTexts(0));
    p.root->restoreOrder();
    EXPECT_TREE_OK(*p.grid);
    EXPECT_EQ(p.columnTexts(0), original);
    EXPECT_EQ(p.chartOrder(0), original);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Sorting,
    ::testing::Values(SortCase{"c,a,b", "a b c", "c b a"},
                      // Subtrees move as blocks and are sorted inside.
                      SortCase{"b(y,x),a(q,p)", "a p q b x y", "b y x a q p"},
                      // A single child's own children are sorted too.
                      SortCase{"g(h(z,m))", "g h m z", "g h z m"},
                      // Equal keys: the current order breaks the tie.
                      SortCase{"b,a1,b,a2", "a1 a2 b b", "b b a2 a1"}));

TEST(TreeNode, EqualKeysKeepTheirRowsInOrder)
{
    TextPlan p(QStringLiteral("k,k,k,a"));
    TPMXTreeRow *first = p.row(0);
    TPMXTreeRow *second = p.row(1);
    TPMXTreeRow *third = p.row(2);
    p.root->sort(0, sortAscending);
    EXPECT_EQ(p.row(1), first);
    EXPECT_EQ(p.row(2), second);
    EXPECT_EQ(p.row(3), third);
    p.root->sort(0, sortDescending);
    EXPECT_EQ(p.row(0), third) << "descending: the later of equal rows first";
    EXPECT_EQ(p.row(2), first);
    EXPECT_TREE_OK(*p.grid);
}

// ---------------------------------------------------------------------------
// A column that mixes cell kinds (a stored plan can hold such a column). The
// cells' own answers across kinds contradict each other, so the sort asks
// them only within the column's kind.

// Checks every ordered pair and triple of `items`: irreflexive, asymmetric,
// transitive, and "neither is less" transitive too.
template <class T, class Less>
void expectStrictWeakOrder(const std::vector<T> &items, const Less &less)
{
    const std::size_t n = items.size();
    auto equiv = [&](T a, T b) { return !less(a, b) && !less(b, a); };
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_FALSE(less(items[i], items[i])) << "irreflexive at " << i;
        for (std::size_t j = 0; j < n; ++j) {
            EXPECT_FALSE(less(items[i], items[j]) && less(items[j], items[i]))
                << "asymmetric at " << i << ", " << j;
            for (std::size_t k = 0; k < n; ++k) {
                EXPECT_FALSE(less(items[i], items[j]) && less(items[j], items[k]) && !less(items[i], items[k]))
                    << "transitive at " << i << ", " << j << ", " << k;
                EXPECT_FALSE(equiv(items[i], items[j]) && equiv(items[j], items[k]) && !equiv(items[i], items[k]))
                    << "equivalence at " << i << ", " << j << ", " << k;
            }
        }
    }
}

// Wraps a comparator for std::stable_sort and checks each pair it is asked
// about as the sort runs.
template <class T, class Less>
struct CheckedLess {
    const Less &less;
    int *calls;
    bool operator()(T a, T b) const
    {
        ++*calls;
        const bool ab = less(a, b);
        EXPECT_FALSE(less(a, a));
        EXPECT_FALSE(ab && less(b, a)) << "both ways less";
        return ab;
    }
};

// Rows d, b, D1, c, S, a, D2, N of one column. In a text column d, b, c and
// a hold texts, D1 and D2 dates, S a number and N no cell; in a date column
// b, D1, a and D2 hold dates and d and c texts instead.
struct MixedColumnPlan : TreePlan {
    explicit MixedColumnPlan(bool dateColumn = false)
    {
        texts = make<TPMXTreeSimpleTextCellType>();
        dates = make<TPMXTreeDateTimeCellType>();
        numbers = make<TPMXTreeSpinCellType>();
        addColumn(dateColumn ? static_cast<TPMXTreeCellType *>(dates) : texts, QStringLiteral("Name"));
        for (const char *name : {"d", "b", "D1", "c", "S", "a", "D2", "N"})
            label[addRow(nullptr, {QString::fromLatin1(name)})->row()] = QString::fromLatin1(name);
        if (dateColumn) {
            date(1, 41703);
            date(5, 41702);
            setCell(0, texts)->SetText(QStringLiteral("d"));
            setCell(3, texts)->SetText(QStringLiteral("c"));
        } else {
            setCell(2, dates);
            setCell(6, dates);
        }
        date(2, 41705);
        date(6, 41701);
        dynamic_cast<TPMXTreeSpinCell *>(setCell(4, numbers))->SetNumber(7);
        row(7)->deleteCell(0);
    }
    // A new cell of `type`'s kind in place of row i's cell 0.
    TPMXTreeCell *setCell(int i, TPMXTreeCellType *type)
    {
        TPMXTreeRow *r = row(i);
        TPMXTreeCell *c = store.adopt(TPMXTreeCell::Create(type->TreeCellClass(), r->settings(),
                                                           header->getHeaderCell(0)->settings(), type, r));
        r->setCell(0, c);
        return c;
    }
    void date(int i, TDateTime d) { dynamic_cast<TPMXTreeDateTimeCell *>(row(i)->getCell(0))->SetDate(d); }
    QString order()
    {
        QStringList names;
        for (int i = 0; i < root->rowsCount(); ++i)
            names << label[row(i)];
        return names.join(QLatin1Char(' '));
    }
    // The labels read through each chart row's pair mark.
    QString chartOrderByLabel()
    {
        QStringList names;
        for (int i = 0; i < table().countRows(); ++i)
            names << label[static_cast<TPMXTreeRow *>(table().getRow(i)->Data)];
        return names.join(QLatin1Char(' '));
    }
    TPMXTreeSimpleTextCellType *texts = nullptr;
    TPMXTreeDateTimeCellType *dates = nullptr;
    TPMXTreeSpinCellType *numbers = nullptr;
    std::map<TPMXTreeRow *, QString> label;
};

struct MixedSortCase {
    bool dateColumn;
    const TPMXClassInfo &kind;
    const char *ascending;
    const char *descending;
};

class MixedColumnSort : public ::testing::TestWithParam<MixedSortCase> {};

// The column's type decides which kind sorts; the other rows follow the
// sorted ones in their current order, in both directions.
TEST_P(MixedColumnSort, ItsOwnKindSortsAndTheRestKeepsItsOrder)
{
    MixedColumnPlan p(GetParam().dateColumn);
    ASSERT_EQ(p.order(), QStringLiteral("d b D1 c S a D2 N"));
    TPMXTreeCell *text = p.row(0)->getCell(0);
    TPMXTreeCell *date = p.row(2)->getCell(0);
    ASSERT_TRUE(text->lessThan(date) && date->lessThan(text)) << "the cells' own answers contradict";

    const TPMXTreeSortOrder less = p.root->sortOrder(0);
    EXPECT_EQ(less.columnKind(), &GetParam().kind);
    expectStrictWeakOrder(p.root->children(), less);

    // The sort's result is what std::stable_sort gives with the checked
    // order.
    TPMXTreeNodeList expected = p.root->children();
    int calls = 0;
    std::stable_sort(expected.begin(), expected.end(), CheckedLess<TPMXTreeNode *, TPMXTreeSortOrder>{less, &calls});
    EXPECT_GT(calls, 0);
    p.root->sort(0, sortAscending);
    EXPECT_TREE_OK(*p.grid);
    EXPECT_EQ(p.root->children(), expected);
    EXPECT_EQ(p.order(), QString::fromLatin1(GetParam().ascending));
    EXPECT_EQ(p.chartOrderByLabel(), p.order());

    p.root->sort(0, sortDescending);
    EXPECT_TREE_OK(*p.grid);
    EXPECT_EQ(p.order(), QString::fromLatin1(GetParam().descending));
    EXPECT_EQ(p.chartOrderByLabel(), p.order());
}

INSTANTIATE_TEST_SUITE_P(
    Columns, MixedColumnSort,
    ::testing::Values(MixedSortCase{false, TPMXTreeSimpleTextCell::staticClassInfo(), "a b c d D1 S D2 N",
                                    "d c b a D1 S D2 N"},
                      MixedSortCase{true, TPMXTreeDateTimeCell::staticClassInfo(), "D2 a b D1 d c S N",
                                    "D1 b a D2 d c S N"}));

// A date column (the start-date automatic kind) sorted both ways and back.
TEST(TreeNode, DateColumnUpDownAndBack)
{
    TextPlan p(QStringLiteral("r0,r1,r2,r3"));
    auto *dates = p.make<TPMXTreeAutoCellStartDate>();
    p.addColumn(dates, QStringLiteral("Start"));
    // addColumn after the rows: give each row its date cell by hand.
    for (int i = 0; i < 4; ++i) {
        auto cell = TPMXTreeCell::Create(dates->TreeCellClass(), p.row(i)->settings(),
                                         p.header->getHeaderCell(1)->settings(), dates, nullptr);
        p.row(i)->insertCell(1, p.store.adopt(std::move(cell)));
    }
    const double starts[] = {41705, 41701, 0, 41703}; // r2 has no bar
    for (int i = 0; i < 4; ++i)
        if (starts[i] > 0)
            p.chartRow(i)->AddBar(p.make<TPMXFakeBar>(starts[i], starts[i] + 2, i));
    p.root->saveOrder();
    p.root->sort(1, sortAscending);
    EXPECT_EQ(p.columnTexts(0), QStringLiteral("r2 r1 r3 r0"));
    EXPECT_EQ(p.chartOrder(0), p.columnTexts(0));
    EXPECT_TREE_OK(*p.grid);
    p.root->sort(1, sortDescending);
    EXPECT_EQ(p.columnTexts(0), QStringLiteral("r0 r3 r1 r2"));
    EXPECT_EQ(p.chartOrder(0), p.columnTexts(0));
    // The bars went with their rows.
    EXPECT_EQ(p.chartRow(0)->BarList().front()->getStartDate(), 41705.0);
    p.root->restoreOrder();
    EXPECT_EQ(p.columnTexts(0), QStringLiteral("r0 r1 r2 r3"));
    EXPECT_EQ(p.chartOrder(0), p.columnTexts(0));
    EXPECT_TREE_OK(*p.grid);
}

// After a structural change the tree keeps its order on restore, and the
// chart rows stay with it; the table's own saved order would put the chart
// rows back regardless and part them from their tree rows.
TEST(TreeNode, RestoreAfterAMoveKeepsTreeAndTableTogether)
{
    TextPlan p(QStringLiteral("c,a,b"));
    p.root->saveOrder();
    p.table().saveOrder();
    p.root->sort(0, sortAscending);
    EXPECT_EQ(p.columnTexts(0), QStringLiteral("a b c"));
    // A move of b to the front, with its chart row (discards saved orders).
    TPMXTreeNode *b = p.named(QStringLiteral("b"));
    p.root->rearrange([&] {
        p.root->deleteChild(b);
        p.root->addChild(b, 0);
    });
    EXPECT_FALSE(p.root->hasSavedOrder());
    EXPECT_EQ(p.columnTexts(0), QStringLiteral("b a c"));
    EXPECT_TREE_OK(*p.grid);
    p.root->restoreOrder();
    EXPECT_EQ(p.columnTexts(0), QStringLiteral("b a c"));
    EXPECT_TREE_OK(*p.grid);
    p.table().restoreOrder();
    EXPECT_NE(pmxCheckTreeInvariants(*p.grid), QString()) << "the table alone would part the rows";
}

TEST(TreeNode, FlattenAndApplyOrderRebuildTheTreeWithTheChartRows)
{
    TextPlan p(QStringLiteral("c(z,y),a,b"));
    TPMXTreeNodeList before;
    p.root->flatten(before);
    p.root->sort(0, sortAscending);
    int pos = 0;
    p.root->applyOrder(before, pos);
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(p.columnTexts(0), QStringLiteral("c z y a b"));
    EXPECT_EQ(p.chartOrder(0), p.columnTexts(0));
    EXPECT_TREE_OK(*p.grid);
}

TEST(TreeNode, SwapChildrenMovesSubtreesAndTheirChartRows)
{
    TextPlan p(QStringLiteral("a(a1,a2),b,c(c1)"));
    p.root->swapChildren(0, 2);
    EXPECT_EQ(p.columnTexts(0), QStringLiteral("c c1 b a a1 a2"));
    EXPECT_EQ(p.chartOrder(0), p.columnTexts(0));
    EXPECT_TREE_OK(*p.grid);
    // A node that is not a child changes nothing.
    TPMXTreeNode *a1 = p.named(QStringLiteral("a1"));
    p.root->swapChildren(p.named(QStringLiteral("b")), a1);
    EXPECT_EQ(p.columnTexts(0), QStringLiteral("c c1 b a a1 a2"));
    TPMXTreeNode *a = p.named(QStringLiteral("a"));
    a->swapChildren(a1, p.named(QStringLiteral("a2")));
    EXPECT_EQ(p.columnTexts(0), QStringLiteral("c c1 b a a2 a1"));
    EXPECT_EQ(p.chartOrder(0), p.columnTexts(0));
    EXPECT_TREE_OK(*p.grid);
}

TEST(TreeNode, SortingKeepsScrolledAwayRowsScrolledAway)
{
    TextPlan p(QStringLiteral("d,c,b,a"));
    p.table().SetScrolledLines(2);
    p.root->sort(0, sortAscending);
    EXPECT_FALSE(p.chartRow(0)->IsVisible());
    EXPECT_FALSE(p.chartRow(1)->IsVisible());
    EXPECT_TRUE(p.chartRow(2)->IsVisible());
    EXPECT_TRUE(p.chartRow(3)->IsVisible());
    EXPECT_TREE_OK(*p.grid);
}

TEST(TreeNode, RepositionAndExpanderGiveTheirOperations)
{
    TextPlan p(QStringLiteral("a,b"));
    auto move = pmxops::repositionChild(p.root, p.node(0), nullptr);
    auto *m = dynamic_cast<TPMXRowMoveOperation *>(move.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->node, p.node(0));
    EXPECT_EQ(m->previousAfter, p.node(1));
    auto collapse = pmxops::handleClick(p.node(0)->expander(), 0, 0, 0);
    auto *c = dynamic_cast<TPMXNodeCollapseOperation *>(collapse.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->target, p.node(0));
    // A drop on the expander is a click on it.
    auto dropped = pmxops::handleMove(p.node(1)->expander(), 3, 4, 0, 10, 10);
    auto *d = dynamic_cast<TPMXNodeCollapseOperation *>(dropped.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->target, p.node(1));
}

// A node hung under a collapsed parent by hand: syncChartRowFlags brings
// its chart rows in line without moving or scrolling anything.
TEST(TreeNode, SyncChartRowFlagsFollowsTheAncestors)
{
    TextPlan p(QStringLiteral("a(a1),b(b1)"));
    p.node(0)->setCollapsed(true);
    p.table().SetScrolledLines(0);
    TPMXTreeNode *b = p.node(2);
    // b keeps row 2 as a's last child.
    p.root->deleteChild(b);
    p.node(0)->addChild(b, -1);
    p.root->setIndexes(0);
    EXPECT_FALSE(p.chartRow(2)->Collapsed());
    b->syncChartRowFlags();
    EXPECT_TREE_OK(*p.grid);
    EXPECT_TRUE(p.chartRow(2)->Collapsed());
    EXPECT_TRUE(p.chartRow(3)->Collapsed());
    EXPECT_EQ(p.table().scrolledLines(), 0);
}

// ---------------------------------------------------------------------------
// Drawing places rows on the shown lines, indents 7 pixels per level from
// base + 18 and centres each group's box 7 pixels left of its first cell.
TEST(TreeNode, DrawingPlacesRowsAndExpanders)
{
    TextPlan p(QStringLiteral("A(B(C)),D"));
    p.named(QStringLiteral("B"))->setCollapsed(true);
    QImage img(400, 300, QImage::Format_RGB32);
    TCanvas canvas(&img);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect{0, 0, 400, 300});
    ASSERT_TRUE(p.root->getDrawer(vtGanttGraph)->Draw(vc));
    const int base = p.doc->verticalResizePaneSize + p.doc->docStartX + p.doc->treeStartX;
    TPMXTreeNode *a = p.named(QStringLiteral("A"));
    TPMXTreeNode *b = p.named(QStringLiteral("B"));
    TPMXTreeNode *d = p.named(QStringLiteral("D"));
    EXPECT_EQ(a->row()->nestingOffset(), base + 18);
    EXPECT_EQ(b->row()->nestingOffset(), base + 25);
    EXPECT_EQ(a->row()->order(), 0);
    EXPECT_EQ(b->row()->order(), 1);
    EXPECT_EQ(d->row()->order(), 2) << "C is collapsed away and takes no line";
    EXPECT_EQ(a->expander()->centerX(), base + 11);
    // Middle of A's line: table start 40, rows of 35.
    EXPECT_EQ(a->expander()->centerY(), (40 + 75) / 2);
    EXPECT_EQ(b->expander()->centerX(), base + 18);
    // The box is hit within 3 pixels of its centre, and through the root.
    const int cx = a->expander()->centerX();
    const int cy = a->expander()->centerY();
    EXPECT_EQ(p.root->getDrawer(vtGanttGraph)->locateObject(cx + 3, cy - 3), a->expander());
    EXPECT_NE(p.root->getDrawer(vtGanttGraph)->locateObject(cx + 4, cy), a->expander());
    // The box is white with a grey frame.
    EXPECT_EQ(img.pixel(cx - 4, cy - 4) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(img.pixel(cx - 3, cy - 3) & 0xFFFFFF, 0xFFFFFFu);
    // A cell of D answers at D's line.
    TPMXGanttObject *hit = p.root->getDrawer(vtGanttGraph)->locateObject(base + 40, 40 + 2 * 35 + 10);
    EXPECT_EQ(hit, d->row()->getCell(0));
}

// A node's box before any paint is unplaced, hit nowhere and drawn nowhere,
// and stays one object for the node's life, its parent the node; a paint
// places it, collapsing the group above unplaces it again.
TEST(TreeNode, TheBoxOfANodeNeverPaintedIsUnplaced)
{
    TextPlan p(QStringLiteral("A(B(C)),D"));
    TPMXTreeNode *a = p.named(QStringLiteral("A"));
    TPMXTreeNode *b = p.named(QStringLiteral("B"));
    for (TPMXTreeNode *n : {a, b, p.named(QStringLiteral("C")), p.named(QStringLiteral("D"))}) {
        TPMXNodeExpander *box = n->expander();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(n->expander(), box);
        EXPECT_EQ(box->Parent(), n);
        EXPECT_EQ(box->targetNode, n);
        EXPECT_EQ(box->centerX(), -1);
        EXPECT_EQ(box->centerY(), -1);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(box->getDrawer(vtGanttGraph)->locateObject(x, x), nullptr);
    }
    QImage img(400, 300, QImage::Format_RGB32);
    TCanvas canvas(&img);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect{0, 0, 400, 300});
    ASSERT_TRUE(p.root->getDrawer(vtGanttGraph)->Draw(vc));
    TPMXNodeExpander *box = b->expander();
    EXPECT_NE(box->centerX(), -1);
    a->setCollapsed(true);
    EXPECT_EQ(b->expander(), box);
    EXPECT_EQ(box->getDrawer(vtGanttGraph)->locateObject(box->centerX(), box->centerY()), nullptr);
    // A root numbered anew, and a subtree numbered on its own, keep finding
    // their rows by index.
    EXPECT_EQ(p.root->setIndexes(0), 4);
    EXPECT_TRUE(p.root->indexesCurrent());
    EXPECT_EQ(p.root->findNodeByIndex(2), p.named(QStringLiteral("C")));
    EXPECT_EQ(a->findNodeByIndex(1), b);
    EXPECT_EQ(a->getLastIndex(), 2);
    EXPECT_FALSE(a->indexesCurrent());
}

// ---------------------------------------------------------------------------
TEST(TreeNode, SaveAndLoadRoundTrip)
{
    TextPlan p(QStringLiteral("A(A1,A2),B"));
    p.named(QStringLiteral("A"))->setCollapsed(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tree.ini"));
    {
        TPMXINIFIle media(path);
        media.beginSave();
        TPMXEntityFactory f{pmxPlanKinds()};
        f.saveObject(QStringLiteral("root"), media, p.root);
        media.flush();
    }
    TPMXINIFIle media(path);
    EXPECT_EQ(media.readStr(QStringLiteral("root"), QStringLiteral("typeID"), QString()), QStringLiteral("Tree Node"));
    EXPECT_EQ(media.readStr(QStringLiteral("root"), QStringLiteral("row"), QString()), QStringLiteral("empty"));
    TPMXEntityFactory f{pmxPlanKinds()};
    auto *loaded = dynamic_cast<TPMXTreeNode *>(f.loadObject(QStringLiteral("root"), media, nullptr));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->setIndexes(0), 4);
    ASSERT_TREE_OK(loaded, nullptr);
    EXPECT_TRUE(loaded->GetChild(0)->collapsed());
    EXPECT_FALSE(loaded->GetChild(1)->collapsed());
    EXPECT_EQ(loaded->getRow(2)->getCell(0)->Text(), QString()) << "the test kind stores nothing";
    EXPECT_EQ(loaded->findNodeByIndex(2)->numberHierchy(), QStringLiteral("1.2."));
    TPMXTreeRowSettings *rs = loaded->getRow(0)->settings();
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->Color(), TColor(0xEFDAC5));
    EXPECT_EQ(rs->groupColor(), TColor(0xFFBAB5));
    ASSERT_NE(rs->Font(), nullptr);
    EXPECT_EQ(rs->Font()->Name, QStringLiteral("Arial"));
    EXPECT_EQ(rs->Font()->Size(), 10);
}

// Keys that are missing load with the readers' defaults.
TEST(TreeNode, SettingsDefaultsOfAnEmptySection)
{
    TPMXDummyMedia media{QString()};
    TPMXTreeRowSettingsPersistence rp;
    TPMXEntityFactory rf{pmxPlanKinds()};
    auto rs = rp.load(QStringLiteral("x"), media, rf);
    auto *r = dynamic_cast<TPMXTreeRowSettings *>(rs.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->groupColor(), TColor(0xFFBAB5));
    EXPECT_EQ(r->Color(), TColor(0xEFDAC5));
    EXPECT_FALSE(r->autoHeight());
    TPMXTreeColSettingsPersistence cp;
    TPMXEntityFactory f{pmxPlanKinds()};
    auto cs = cp.load(QStringLiteral("y"), media, f);
    auto *c = dynamic_cast<TPMXTreeColSettings *>(cs.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->halign(), 0);
    EXPECT_EQ(c->valign(), 2);
    EXPECT_EQ(c->width(), 200);
    // Assign copies colour, font and automatic height, not the group colour.
    TPMXTreeRowSettings copy;
    r->setAutoHeight(true);
    copy.Assign(r);
    EXPECT_EQ(copy.Color(), r->Color());
    EXPECT_EQ(copy.groupColor(), TColor(0));
    EXPECT_TRUE(copy.autoHeight());
    ASSERT_NE(copy.Font(), nullptr);
}

TEST(TreeRow, FocusClearsTheSelectionAndMirrorsIntoTheChartRow)
{
    TextPlan p(QStringLiteral("a,b"));
    TPMXTreeRow *r = p.row(1);
    r->select(true);
    EXPECT_TRUE(p.chartRow(1)->selected());
    r->focus(true);
    EXPECT_FALSE(r->selected());
    EXPECT_TRUE(r->focused());
    EXPECT_TRUE(p.chartRow(1)->focused());
    EXPECT_TREE_OK(*p.grid);
    // A row that is not numbered inside the tree takes no focus.
    auto *loose = p.make<TPMXTreeRow>(p.header, p.rowSettings, nullptr);
    loose->focus(true);
    EXPECT_FALSE(loose->focused());
    EXPECT_THROW(loose->cellStart(1), EPMXTreeAssertion);
    EXPECT_EQ(r->cellStart(1), p.doc->treeCellWidth);
}

TEST(TreeRow, CellListEdits)
{
    TextPlan p(QStringLiteral("a"));
    TPMXTreeRow *r = p.row(0);
    TPMXTreeCell *c = r->getCell(0);
    EXPECT_EQ(r->getCell(1), nullptr);
    EXPECT_EQ(r->getCell(-1), nullptr);
    EXPECT_FALSE(r->deleteCell(1));
    EXPECT_TRUE(r->deleteCell(0));
    EXPECT_EQ(r->cellsCount(), 0);
    EXPECT_FALSE(r->insertCell(1, c));
    EXPECT_TRUE(r->insertCell(0, c));
    EXPECT_EQ(r->getCellIndex(c), 0);
    EXPECT_EQ(c->Text(), QStringLiteral("a")) << "a removed cell is not freed";
}

TEST(TreeRow, FitHeightTakesTheTallestVisibleCell)
{
    TextPlan p(QStringLiteral("a"));
    p.addColumn(p.type, QStringLiteral("second"), 100);
    auto cell = TPMXTreeCell::Create(p.type->TreeCellClass(), p.row(0)->settings(),
                                     p.header->getHeaderCell(1)->settings(), p.type, nullptr);
    TPMXTreeCell *second = p.store.adopt(std::move(cell));
    p.row(0)->insertCell(1, second);
    second->SetText(QStringLiteral("one two three four five six seven eight nine ten"));
    p.row(0)->setFitHeight();
    const int tall = p.chartRow(0)->Height();
    EXPECT_GT(tall, p.row(0)->getCell(0)->fitHeight());
    p.header->getHeaderCell(1)->setVisible(false);
    p.row(0)->setFitHeight();
    EXPECT_EQ(p.chartRow(0)->Height(), p.row(0)->getCell(0)->fitHeight());
    while (p.row(0)->cellsCount())
        p.row(0)->deleteCell(0);
    EXPECT_THROW(p.row(0)->setFitHeight(), EPMXTreeAssertion);
}

} // namespace
