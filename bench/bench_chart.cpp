// Painting one screen of the Gantt chart (1600 x 900): the visible rows with
// their task bars, then the connections that the visible rows can show
// (TPMXConnectionIndex), on a plan of N rows (default 100,000) with N
// connections, scrolled to its middle, against the same screen of a plan of
// 100 rows. Each row holds one task bar; bar i connects to bar i + 1 (finish
// to start), the last one back to the first (one connection spans the whole
// table and crosses every screen). Prints both times and their ratio; the
// target is a ratio under 2.
//
//     bench_chart [rows] [repeats]

#include "BenchStart.h"
#include "pmxBarConnection.h"
#include "pmxCanvasVC.h"
#include "pmxConnectionSettings.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"
#include "pmxTextSettings.h"
#include "pmxTextualHaloSettings.h"

#include "Canvas.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace tarveno;

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;
constexpr TDateTime kMonday = 41701.0; // Monday 3 March 2014

// The parts of a document that painting the chart asks for.
class BenchDocument : public TPMXDocumentSetup {
public:
    BenchDocument()
    {
        table->loadDefaults();
        table->setParent(this);
        calendar->setParent(this);
        calendar->SetTimeMode(tmDay);
        calendar->AddPredefinedCategories();
        for (TPMXGanttObject *o : {static_cast<TPMXGanttObject *>(textSettings.get()),
                                   static_cast<TPMXGanttObject *>(hintSettings.get()),
                                   static_cast<TPMXGanttObject *>(haloSettings.get()),
                                   static_cast<TPMXGanttObject *>(connectionSettings.get())})
            o->setParent(this);
        connectionSettings->FShowConnections = true;
        connectionSettings->FColorFS = clBlue;
    }
    int scaleStartY(const TPMXGanttObject *) override { return 0; }
    int scaleStartUnderY(const TPMXGanttObject *) override { return table->getRowStartY(table->countRows()); }
    bool getTimeScaleUnder() override { return false; }
    int getColStartX(int) override { return 300; }
    int getTreeCellWidth(int) override { return 100; }
    int getVerticalResizePaneSize() override { return 6; }
    int getTreeWidth() override { return 300; }
    void setTreeStartX(int) override {}
    int getTreeStartX() override { return 0; }
    TDateTime getStartDate() override { return startDate; }
    void setStartDate(const TDateTime &v) override { startDate = v; }
    TDateTime getEndDate() override { return endDate; }
    void setEndDate(const TDateTime &v) override { endDate = v; }
    int GetTableStartY() override { return 40; }
    int getDocStartX() override { return 20; }
    void setDocStartX(const int &) override {}
    TPMXGanttObject *getImageBarSettings() override { return nullptr; }
    TPMXGanttObject *getTextBarSettings() override { return textSettings.get(); }
    TPMXGanttObject *getHintTextSettings() override { return hintSettings.get(); }
    void setHintTextSettings(TPMXGanttObject *) override {}
    TPMXLegend *GetLegend() override { return nullptr; }
    TPMXGanttTable *GetTable() override { return table.get(); }
    TPMXTreeGrid *GetTree() override { return nullptr; }
    TPMXDocumentCalendar *getCalendar() override { return calendar.get(); }
    TPMXTaskBarSettings *GetTaskBarSettings() override { return nullptr; }
    TPMXTextHaloSettings *GetTextHaloSettings() override { return haloSettings.get(); }
    TPMXProgressBarSettings *GetProgressBarSettings() override { return nullptr; }
    TPMXConnectionSettings *GetConnectionSettings() override { return connectionSettings.get(); }
    const IPMXRowBlockedDays *rowBlockedDays() override { return table.get(); }
    void UpdateTimeScales() override {}

    TDateTime startDate = kMonday;
    // 1300 chart pixels at 50 a day.
    TDateTime endDate = kMonday + 26;
    std::unique_ptr<TPMXGanttTable> table = std::make_unique<TPMXGanttTable>();
    std::unique_ptr<TPMXDocumentCalendar> calendar = std::make_unique<TPMXDocumentCalendar>();
    std::unique_ptr<TPMXTextSettings> textSettings = std::make_unique<TPMXTextSettings>();
    std::unique_ptr<TPMXTextSettings> hintSettings = std::make_unique<TPMXTextSettings>();
    std::unique_ptr<TPMXTextHaloSettings> haloSettings = std::make_unique<TPMXTextHaloSettings>();
    std::unique_ptr<TPMXConnectionSettings> connectionSettings = std::make_unique<TPMXConnectionSettings>();
};

struct Plan {
    explicit Plan(int rows)
    {
        TPMXGanttTable &t = *doc.table;
        std::vector<TPMXTaskBar *> bars;
        bars.reserve(std::size_t(rows));
        for (int i = 0; i < rows; ++i) {
            TPMXGanttRow *row = store.make<TPMXGanttRow>();
            row->setHeight(t.defaultRowheight());
            t.addRow(row);
            const TDateTime s = kMonday + (i % 20);
            TPMXTaskBar *bar = store.make<TPMXTaskBar>(s, s + 3, i);
            row->AddBar(bar);
            bars.push_back(bar);
        }
        for (int i = 0; i < rows; ++i) {
            auto *c = store.make<TPMXBarConnection>(bars[std::size_t(i)], bars[std::size_t((i + 1) % rows)],
                                                    pmxConnFS, &doc);
            c->setParent(&doc);
            connections.push_back(c);
        }
        index.setConnections(&connections, &t);
        t.SetScrolledLines(rows / 2);
    }

    // One screen: the rows the area shows, from the last up (as the table
    // drawer paints them), then the connections.
    int paint(TPMXCanvasVC &vc)
    {
        TPMXGanttTable &t = *doc.table;
        const int first = t.ScrolledLines();
        const int last = t.firstRowStartingAtOrBelow(kHeight);
        vc.FillArea(TRect(0, 0, kWidth, kHeight), clWhite, bsSolid);
        for (int r = last; r >= first; --r) {
            TPMXGanttRow *row = t.getRow(r);
            if (row && row->IsVisible())
                if (TPMXDrawer *d = row->getDrawer(vtGanttGraph))
                    d->Draw(vc);
        }
        return index.drawVisible(vc);
    }

    BenchDocument doc;
    TPMXObjectStore store;
    std::vector<TPMXBarConnection *> connections;
    TPMXConnectionIndex index;
};

struct Timing {
    double firstMs = 0;
    double bestMs = 0;
    double medianMs = 0;
    double rebuildMs = 0;
    int routed = 0;
};

Timing measure(Plan &plan, int repeats)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, kWidth, kHeight));
    Timing t;
    QElapsedTimer clock;
    clock.start();
    t.routed = plan.paint(vc);
    t.firstMs = double(clock.nsecsElapsed()) / 1e6;
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        clock.restart();
        plan.paint(vc);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    t.bestMs = times.front();
    t.medianMs = times[times.size() / 2];
    // A connection's bars changed: the next paint rebuilds the index.
    plan.doc.table->barsChanged();
    clock.restart();
    plan.paint(vc);
    t.rebuildMs = double(clock.nsecsElapsed()) / 1e6;
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    prepareBenchStart();
    QGuiApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;

    QElapsedTimer build;
    build.start();
    Plan big(rows);
    const double buildMs = double(build.nsecsElapsed()) / 1e6;
    Plan small(100);

    const Timing s = measure(small, repeats);
    const Timing b = measure(big, repeats);
    std::printf("plan of %d rows and %d connections built in %.0f ms\n", rows, rows, buildMs);
    std::printf("%7d rows: first paint %.2f ms (index built), median %.2f ms, best %.2f ms, %d connections routed\n",
                rows, b.firstMs, b.medianMs, b.bestMs, b.routed);
    std::printf("%7d rows: first paint %.2f ms, median %.2f ms, best %.2f ms, %d connections routed\n", 100,
                s.firstMs, s.medianMs, s.bestMs, s.routed);
    std::printf("%7d rows: paint after a change of the connections' bars (index rebuilt) %.2f ms\n", rows,
                b.rebuildMs);
    const double ratio = b.medianMs / s.medianMs;
    std::printf("ratio (median, %d rows / 100 rows): %.2f (target under 2)\n", rows, ratio);
    return 0;
}
