/*
 * Sets up a small plan document that owns its table, calendar and settings, and a fixture that
 * fills it with blank rows. Each part gets the document as its parent, both in the constructor and
 * when a setter replaces it. Task bar, progress bar, connection and image bar settings are not
 * made by the constructor, so a test that needs them has to hand them in.
 */
#include "PlanFixture.h"

#include "pmxConnectionSettings.h"
#include "pmxProgressBarSettings.h"
#include "pmxTaskBar.h"
#include "pmxTextSettings.h"
#include "pmxTextualHaloSettings.h"

PMX_PUBLISHED(TPMXTestDocument, TPMXDocumentSetup)

TPMXTestDocument::TPMXTestDocument()
    : FTable(std::make_unique<TPMXGanttTable>()),
      FCalendar(std::make_unique<TPMXDocumentCalendar>()),
      FTextBarSettings(std::make_unique<TPMXTextSettings>()),
      FHintTextSettings(std::make_unique<TPMXTextSettings>()),
      FTextHaloSettings(std::make_unique<TPMXTextHaloSettings>())
{
    FTable->loadDefaults();
    FTable->setParent(this);
    FCalendar->setParent(this);
    // Day mode snaps the start date to midnight, which it already is.
    FCalendar->SetTimeMode(tmDay);
    startDate = 41701.0;
    FTextBarSettings->setParent(this);
    FHintTextSettings->setParent(this);
    FTextHaloSettings->setParent(this);
}

TPMXTestDocument::~TPMXTestDocument() = default;

int TPMXTestDocument::scaleStartY(const TPMXGanttObject *)
{
    return 0;
}

int TPMXTestDocument::scaleStartUnderY(const TPMXGanttObject *)
{
    // Asks for the row index one past the last, which is the y where the rows end; with 3 rows
    // that is the start of row 3, counted from 0.
    return FTable->getRowStartY(FTable->countRows());
}

TPMXGanttObject *TPMXTestDocument::getHintTextSettings()
{
    // A settings object set from outside takes precedence over the document's own one; setting
    // null brings the own one back.
    return FHintTextSettingsRef ? FHintTextSettingsRef : FHintTextSettings.get();
}

void TPMXTestDocument::setHintTextSettings(TPMXGanttObject *Value)
{
    FHintTextSettingsRef = Value;
}

namespace {
// Moving into the slot destroys the object it held, so pointers to the old settings become
// invalid. Null is accepted and leaves the slot empty, which is why the parent is set
// conditionally.
template <class T>
void adoptInto(TPMXTestDocument *doc, std::unique_ptr<T> &slot, std::unique_ptr<T> s)
{
    slot = std::move(s);
    if (slot)
        slot->setParent(doc);
}
} // namespace

void TPMXTestDocument::setTaskBarSettings(std::unique_ptr<TPMXTaskBarSettings> s)
{
    adoptInto(this, FTaskBarSettings, std::move(s));
}

void TPMXTestDocument::setProgressBarSettings(std::unique_ptr<TPMXProgressBarSettings> s)
{
    adoptInto(this, FProgressBarSettings, std::move(s));
}

void TPMXTestDocument::setConnectionSettings(std::unique_ptr<TPMXConnectionSettings> s)
{
    adoptInto(this, FConnectionSettings, std::move(s));
}

void TPMXTestDocument::setImageBarSettings(std::unique_ptr<TPMXGanttObject> s)
{
    adoptInto(this, FImageBarSettings, std::move(s));
}

void TPMXTestDocument::setTextBarSettings(std::unique_ptr<TPMXGanttObject> s)
{
    adoptInto(this, FTextBarSettings, std::move(s));
}

void TPMXTestDocument::setTable(std::unique_ptr<TPMXGanttTable> t)
{
    // Unlike the settings, the table cannot be emptied: scaleStartUnderY uses it without a check,
    // so null keeps the current one.
    if (!t)
        return;
    FTable = std::move(t);
    FTable->setParent(this);
}

// ---------------------------------------------------------------------------

PlanFixture::PlanFixture(int rows, bool weekends) : doc(std::make_unique<TPMXTestDocument>())
{
    // Without weekends the calendar gets no predefined categories from the fixture.
    if (weekends)
        doc->calendar().AddPredefinedCategories();
    for (int i = 0; i < rows; ++i)
        addRow();
}

PlanFixture::~PlanFixture() = default;

TPMXGanttRow *PlanFixture::addRow()
{
    // Making a row does not put it into the table; addRow does that, and the pointer is returned
    // so a test can go on setting up the row.
    TPMXGanttRow *r = doc->table().MakeBlankRow();
    doc->table().addRow(r);
    return r;
}
