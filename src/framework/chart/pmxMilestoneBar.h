#pragma once

#include "tarveno_export.h"
// Milestones: a picture bar drawn at its natural size at its start date,
// centred in the row by the picture's height. Unlike the picture bar it is
// summarizable and accepts connections. The end date plays no part in
// drawing, but the period still counts for overlaps (a milestone blocks the
// drop of another bar over its period).

#include "pmxImageBar.h"

// ---------------------------------------------------------------------------
class TARVENO_EXPORT TPMXMilestoneBar : public TPMXImageBar {
    PMX_CLASS(TPMXMilestoneBar)
public:
    // The picture bar constructor, then a TPMXMilestoneBarDrawer and a
    // TPMXMilestoneBarPersistence.
    TPMXMilestoneBar(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row);
    ~TPMXMilestoneBar() override;

    bool isSummarizable() override { return true; }
    bool acceptConnections() override { return true; }
    // Keeps its place in the row's middle and lands on a whole column; drawn
    // one day long, without a height, tag 'M'.
    bool hasRowOffset() const override { return false; }
    bool snapsToCell() const override { return true; }
    std::int32_t drawingTag() const override { return 'M'; }
    bool drawnWithHeight() const override { return false; }
    tarveno::TDateTime drawnEnd(tarveno::TDateTime start, tarveno::TDateTime) const override { return start + 1.0; }
    // The picture bar's keys are saved with this kind's type id.
    QString typeID() const override;
};

// ---------------------------------------------------------------------------
// TPMXMilestoneBarDrawer: the picture at natural size, the frame drawn over
// its edge, the highlight and the text halo.
class TARVENO_EXPORT TPMXMilestoneBarDrawer : public TPMXImageBarDrawer {
public:
    explicit TPMXMilestoneBarDrawer(TPMXGanttObject *Target = nullptr);
    using TPMXImageBarDrawer::getRect;

    // Not painted (false, cannot be hit) when the row is not visible or the
    // bar starts after the document's end. OnCustomDrawBar gets the hit
    // rectangle itself (its changes become the hit rectangle) and paints
    // instead (false).
    bool Draw(TPMXVisualContext &vc) override;
    // Left at the start date, Top = row top + (row height - ph) div 2,
    // width pw + 2t, height ph + 2t (pw, ph the picture's size, t the
    // settings' border thickness).
    tarveno::TRect getRect(tarveno::TDateTime relativeStart) override;
};

// ---------------------------------------------------------------------------
// The stored form of a milestone: reads and writes its keys.
class TARVENO_EXPORT TPMXMilestoneBarPersistence : public TPMXImageBarPersistence {
public:
    // A new TPMXMilestoneBar(0, 0, 0), which makes its milestone drawer.
    std::unique_ptr<TPMXGanttBar> doLoadBar(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Milestone Bar")
};
