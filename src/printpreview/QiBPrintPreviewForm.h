#pragma once

#include "tarveno_export.h"
// The preview window: the pages of the print-preview component's chart at
// the zoom of its zoom box beside a strip of thumbnails, page navigation,
// the margin lines of the selected page dragged with the mouse, the
// page-setup dialog on any of its pages, the print profiles (choose, save,
// save as new, rename, delete), and printing through the print dialog.
// It also owns the settings file and the profile list, stores the last
// settings when it closes, and starts and waits for the print jobs of the
// component's three print paths.
//
// Each print-preview component has one (named for the application by the
// module variable PrintPreviewForm), made and freed by the component, which
// hands it its own page-setup, print and fix-margins dialogs. The
// component shows it through QiBCommonDefs::ShowModal; showing builds the
// pages (initialize), closing stores the settings and releases the pages
// (finalizeIt).
//
// BUSY. While pages are built (the progress bar shows) and while a print
// job runs, the window refuses its commands, the zoom and profile boxes,
// mouse work on the pages, and closing; while a job runs its commands are
// disabled too, and closing cancels the job (the window closes once it has
// ended). The component's selectProfile is refused the same way, so a job
// always restores the options it started with.
//
// SETTINGS FILE. IniFileName names it as the print options do (empty:
// "drucken.ini" in the program's folder; a bare name lies there too).
// "defaultsection" holds the last settings, shown first in the profile box
// as "Letzte Einstellungen"; every other section is a named profile. While
// the file holds no last settings yet (none were stored: the window has not
// closed on it), "Letzte Einstellungen" are the options as the window showed
// them under that entry when a profile was chosen instead, and choosing the
// entry again gives those back, never the options' bare defaults. Names
// typed for a profile are trimmed and must not be empty, taken (compared
// without regard to case, "Letzte Einstellungen" included), the reserved
// "defaultsection", or unusable as a section (QiBCheckProfileName); each
// refusal is told in a message box. A profile under a name longer than
// QIB_MAX_TEXT_LENGTH characters is left out of the list and told once, in
// ProfileWarnings() and the log. A settings file that cannot be read or
// written is reported in a message box (the text of the localization key
// "pp_msg_settingsfailure", with the file as %1 and the reason as %2) and
// changes nothing else. One that is there but cannot be read at all (a FIFO,
// a device, too large, unreadable, a loop of links) reads as a missing one
// and is told so once: the box, and QiBUnreadableSettingsLine's line in
// ProfileWarnings() and the log.
//
// Messages and input boxes go through the message seam (Dialogs.h), the
// print, fix-margins, save-settings and page-setup dialogs through
// QiBCommonDefs::ShowModal. User-interface thread only.

#include "Geometry.h"
#include "QiBCommonDefs.h"
#include "QiBPageSetupForm.h"
#include "QiBPreviewGrid.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTimer;
class QVBoxLayout;
class QToolBar;
namespace tarveno { class TIniFile; }
class TQiBPrintContext;
class TQiBPrintForm;
class TQiBFixMarginsForm;
class TQiBPrintThread;
class TQiBThumbnailStrip;

class TARVENO_EXPORT TQiBPrintPreviewForm : public QDialog {
    Q_OBJECT
public:
    // Bound to `owner`; reads the profile list of the settings file and
    // loads its last settings into the owner's options.
    explicit TQiBPrintPreviewForm(TQiBPrintContext *owner, QWidget *parent = nullptr);
    ~TQiBPrintPreviewForm() override;

    void SetOwner(TQiBPrintContext *owner) { PrintPreview = owner; }

    int CurrentPage() const { return FCurrentPage; }
    // The page view's page count while the window holds its grids, else 0.
    int pagesCount() const;
    const QString &IniFileName() const { return FIniFileName; }
    // Also forgets the last settings shown for the file before.
    void SetIniFileName(const QString &name);

    // Builds both grids and selects page 1.
    void initialize();
    // Stores the settings (the last settings, and the selected profile) and
    // releases the grids.
    void finalizeIt();
    // The print dialog without the window: mrOk when this call started a
    // print job, else mrCancel.
    int DoPrint();
    // Prints every page with no flags and no dialog and waits for the job;
    // true when it printed.
    bool DoDirectPrint();
    // Selects a page (kept within 1 .. page count) in both grids.
    void selectPage(int page);

    // ---- profiles ----------------------------------------------------------------
    // "Letzte Einstellungen" followed by the profile names.
    void getProfilesNames(QStringList &list);
    // Printer, orientation and paper format as the profile stored them, its
    // margins and its scaling.
    QString getProfileInfo(const QString &ProfileName);
    // Loads the profile ("" the last settings) into the component's
    // options and selects it in the box; refused while the window is busy.
    void selectProfile(const QString &ProfileName);
    // Reads the profile list again and selects that profile.
    void InitProfiles(const QString &selectedProfile);
    // The box's text when a named profile is selected, else empty.
    QString selectedProfileName() const;
    // The profiles left out of the list, each told once (TQiBIniSerializer::
    // GetSections).
    const QStringList &ProfileWarnings() const { return FProfileWarnings; }

    // ---- commands -------------------------------------------------------------------
    // The page-setup dialog on a page, then the grids built again.
    void pageSetup(TQiBPageSetupTab tab);
    void miPrinterClick() { pageSetup(pstPrinter); }
    void printClick();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomChanged();
    void profilesChanged();
    void newProfile();
    void saveProfile();
    void renameProfile();
    void deleteProfile();
    // The zoom box's value as a fraction (Algorithms of the zoom box).
    double zoomBoxValue();

    bool formShown = false;
    TQiBPrintContext *PrintPreview = nullptr;
    // The dialogs this window opens, the component's own (not owned); a
    // command whose dialog is missing does nothing.
    TQiBPageSetupForm *PageSetupDialog = nullptr;
    TQiBPrintForm *PrintDialog = nullptr;
    TQiBFixMarginsForm *FixMarginsDialog = nullptr;
    // The page view's picture outlives the grid that draws it. The page view
    // at the zoom box's zoom; the thumbnails at 10 %, laid out for the
    // strip.
    TQiBPreviewImage PagesImage;
    std::unique_ptr<TQiBPreviewGrid> PreviewPages;
    std::unique_ptr<TQiBPreviewGrid> PreviewThumbnails;
    bool Printed = false;

    // What became of the latest print job this window ran (empty before
    // the first).
    const TQiBPrintOutcome &LastJob() const { return FLastJob; }
    void ForgetLastJob() { FLastJob = TQiBPrintOutcome(); }

    // Pages being built or a print job running.
    bool busy() const { return FBuilding || FJob != nullptr; }
    TQiBPrintThread *runningJob() const { return FJob; }

    // ---- controls --------------------------------------------------------------------
    QMenuBar *MainMenu = nullptr;
    QMenu *miDocument = nullptr;
    QMenu *miGoto = nullptr;
    // Navigation, page setup and print; below it zoom and profiles.
    QToolBar *ToolBar = nullptr;
    QToolBar *ProfileBar = nullptr;
    QAction *actPrint = nullptr;
    QAction *actPageSetup = nullptr;
    QAction *actClose = nullptr;
    QAction *actFirst = nullptr;
    QAction *actPrev = nullptr;
    QAction *actNext = nullptr;
    QAction *actLast = nullptr;
    QAction *actTitle = nullptr;
    QAction *actBackground = nullptr;
    QAction *actBorder = nullptr;
    QAction *actHdrFtr = nullptr;
    QAction *actChartSettings = nullptr;
    QAction *actNewProfile = nullptr;
    QAction *actSaveProfile = nullptr;
    QAction *actRenameProfile = nullptr;
    QAction *actDeleteProfile = nullptr;
    QLabel *lblZoom = nullptr;
    QComboBox *tlbZoom = nullptr;
    QLabel *lblProfile = nullptr;
    QComboBox *tlbProfiles = nullptr;
    QLabel *margInfo = nullptr;
    QProgressBar *prvProgress = nullptr;
    QStatusBar *StatusBar = nullptr;
    std::array<QLabel *, 5> StatusPanels{};
    QSplitter *Splitter = nullptr;
    QScrollArea *sbPages = nullptr;
    TQiBPreviewPane *imgPages = nullptr;
    TQiBThumbnailStrip *sbThumbnails = nullptr;
    QTimer *ResizeTimer = nullptr;

    // Esc and the close box close the window (mrCancel).
    void reject() override;
    // Refused while pages are built; while a job runs it cancels the job.
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildWindow();
    // The steps of buildWindow, top to bottom.
    void makeActions();
    void buildMenuAndToolBar(QVBoxLayout &layout);
    void buildZoomAndProfiles(QVBoxLayout &layout);
    void buildPagesAndStatus(QVBoxLayout &layout);
    void localize();
    void buildGrids(bool pages, bool thumbnails);
    void refresh();
    void updateStatus();
    void updateCommands();
    void thumbnailPressed(int page);
    void reportBuildFailure(const QString &reason);
    // Stores the options under a section; false (told) when the file
    // cannot be written.
    bool storeProfile(const QString &section);
    // Why a typed name cannot be a profile's, or empty; `ownName` is the
    // profile being renamed (its own entry is not taken).
    QString profileNameProblem(const QString &name, const QString &ownName) const;
    void selectBoxEntry(const QString &ProfileName);
    // The save and new-profile commands.
    void saveSettings(bool asNewProfile);
    // A print job of those pages, waited for; true when it printed. A job
    // that fails to start is reported.
    bool runJob(const TQiBIntArray &pages, TQiBPrintFlags flags);

    int FCurrentPage = 1;
    QString FIniFileName;
    bool FBuilding = false;
    bool FProfilesUpdating = false;
    bool FZoomChanging = false;
    bool FZoomRequested = false;
    int FProfileIndex = 0;
    TQiBPrintThread *FJob = nullptr;
    TQiBPrintOutcome FLastJob;
    QStringList FProfileWarnings;
    // The options as "Letzte Einstellungen" showed them when a profile was
    // chosen, while the file held no last settings; nullptr for none.
    std::unique_ptr<tarveno::TIniFile> FShownLastSettings;
};

// The window of the newest print-preview component alive, for the
// application; nullptr without one. The print preview never reads it.
extern TARVENO_EXPORT TQiBPrintPreviewForm *PrintPreviewForm;
