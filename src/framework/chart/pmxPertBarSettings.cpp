/*
 * Holds the size, border and colours of PERT node boxes and passes size changes on to the Gantt
 * table. The size setters and Assign report through sizeChanged, which climbs the parent chain to
 * the nearest table, while the colour and border setters store their value without a notice.
 * Saving and loading share a set of storage keys separate from the published property names, such
 * as "border color" beside "BorderColor".
 */
#include "pmxPertBarSettings.h"

#include "pmxGanttTable.h"
#include "pmxMedia.h"

PMX_DEFINE_PERSISTENCE(TPMXPertBarSettingsPersistence)

PMX_PUBLISHED(TPMXPertBarSettings, TPMXGanttObject,
              pmxProperty("BorderColor", &TPMXPertBarSettings::BorderColor, &TPMXPertBarSettings::setBorderColor),
              pmxProperty("backGroundColor", &TPMXPertBarSettings::backGroundColor,
                          &TPMXPertBarSettings::setBackGroundColor),
              pmxProperty("BackgroundSummaryColor", &TPMXPertBarSettings::BackgroundSummaryColor,
                          &TPMXPertBarSettings::setBackgroundSummaryColor),
              pmxProperty("ProgressBarColor", &TPMXPertBarSettings::ProgressBarColor,
                          &TPMXPertBarSettings::setProgressBarColor),
              pmxProperty("ProgressBarFinishedColor", &TPMXPertBarSettings::ProgressBarFinishedColor,
                          &TPMXPertBarSettings::setProgressBarFinishedColor),
              pmxProperty("BorderThickness", &TPMXPertBarSettings::BorderThickness,
                          &TPMXPertBarSettings::setBorderThickness),
              pmxProperty("height", &TPMXPertBarSettings::height, &TPMXPertBarSettings::setHeight),
              pmxProperty("width", &TPMXPertBarSettings::width, &TPMXPertBarSettings::setWidth))

TPMXPertBarSettings::TPMXPertBarSettings() = default;
TPMXPertBarSettings::~TPMXPertBarSettings() = default;

void TPMXPertBarSettings::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    // The keys below have to match those in doLoad character for character; a key renamed on one
    // side alone would make the reader fall back to its default.
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXPertBarSettingsPersistence::typeId());
    ds.setIntProperty(objID, QStringLiteral("border thickness"), FBorderThickness);
    ds.setIntProperty(objID, QStringLiteral("height"), FHeight);
    ds.setIntProperty(objID, QStringLiteral("width"), FWidth);
    ds.setColorProperty(objID, QStringLiteral("border color"), FBorderColor);
    ds.setColorProperty(objID, QStringLiteral("background color"), FBackGroundColor);
    ds.setColorProperty(objID, QStringLiteral("background summary color"), FBackgroundSummaryColor);
    ds.setColorProperty(objID, QStringLiteral("progress bar color"), FProgressBarColor);
    ds.setColorProperty(objID, QStringLiteral("progress bar finished color"), FProgressBarFinishedColor);
}

void TPMXPertBarSettings::Assign(const TPMXPertBarSettings *from)
{
    if (!from)
        return;
    // The sizes are compared before the copy, since afterwards they would be equal in every case.
    // Assigning an object to itself therefore sends no notice.
    const bool resized = FHeight != from->FHeight || FWidth != from->FWidth;
    FBorderColor = from->FBorderColor;
    FBackGroundColor = from->FBackGroundColor;
    FBackgroundSummaryColor = from->FBackgroundSummaryColor;
    FBorderThickness = from->FBorderThickness;
    // Height and width are written directly, not through their setters. Going from height 100 and
    // width 200 to 120 and 240 then gives one notice with all fields in place, where the setters
    // would give two, the first at 120 and 200.
    FHeight = from->FHeight;
    FWidth = from->FWidth;
    FProgressBarFinishedColor = from->FProgressBarFinishedColor;
    FProgressBarColor = from->FProgressBarColor;
    if (resized)
        sizeChanged();
}

void TPMXPertBarSettings::setHeight(int value)
{
    // Setting the value already held stops here, so the table is not told of a change that did not
    // happen.
    if (FHeight == value)
        return;
    // The new height is stored before the notice, so a table that reads it in response gets the
    // new value.
    FHeight = value;
    sizeChanged();
}

void TPMXPertBarSettings::setWidth(int value)
{
    if (FWidth == value)
        return;
    FWidth = value;
    sizeChanged();
}

void TPMXPertBarSettings::sizeChanged()
{
    // The search starts at the parent and ends at the first table found. Settings with no parent,
    // or with no table above them, change size without telling anyone.
    for (TPMXGanttObject *p = Parent(); p; p = p->Parent())
        if (auto *t = p->asGanttTable()) {
            t->pertNodesChanged();
            return;
        }
}

std::unique_ptr<TPMXGanttObject> TPMXPertBarSettingsPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                         TPMXEntityFactory &)
{
    auto s = std::make_unique<TPMXPertBarSettings>();
    // The fields are filled directly, so loading sends no size notice. Height and width are read
    // with the limits 0 and 32767, the border thickness without limits.
    s->FBorderThickness = ds.readInt(objID, QStringLiteral("border thickness"), 2);
    s->FHeight = ds.readBoundedInt(objID, QStringLiteral("height"), 100, 0, 32767);
    s->FWidth = ds.readBoundedInt(objID, QStringLiteral("width"), 200, 0, 32767);
    s->FBorderColor = ds.readColor(objID, QStringLiteral("border color"), 0);
    s->FBackGroundColor = ds.readColor(objID, QStringLiteral("background color"), 0xFFFFFF);
    s->FBackgroundSummaryColor = ds.readColor(objID, QStringLiteral("background summary color"), 0xFFFF);
    s->FProgressBarColor = ds.readColor(objID, QStringLiteral("progress bar color"), 255);
    s->FProgressBarFinishedColor = ds.readColor(objID, QStringLiteral("progress bar finished color"), 0x8000);
    return s;
}
