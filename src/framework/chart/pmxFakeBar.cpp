#include "pmxFakeBar.h"

using namespace tarveno;

PMX_PUBLISHED(TPMXFakeBar, TPMXGanttBar)

TPMXFakeBar::TPMXFakeBar(TDateTime startDate, TDateTime endDate, int row) : TPMXGanttBar(startDate, endDate, row)
{
    setDrawer(std::make_unique<TPMXFakeBarDrawer>(this));
}

TPMXFakeBar::~TPMXFakeBar() = default;

TRect TPMXFakeBar::getRect(TDateTime startDate)
{
    TRect r = TPMXGanttBar::getRect(startDate);
    r.Top += 5;
    r.Bottom -= 5;
    return r;
}

bool TPMXFakeBar::acceptConnections()
{
    return true;
}

TPMXFakeBarDrawer::TPMXFakeBarDrawer(TPMXGanttObject *Target) : TPMXGanttBarDrawer(Target) {}

bool TPMXFakeBarDrawer::Draw(TPMXVisualContext &vc)
{
    return true;
}

TPMXGanttObject *TPMXFakeBarDrawer::locateObject(int x, int y)
{
    return nullptr;
}
