// The print preview window's widgets, actions and menus, as
// TQiBPrintPreviewForm's constructor builds them (QiBPrintPreviewForm.h).

#include "QiBPrintPreviewForm.h"

#include "QiBPreviewGrid.h"
#include "QiBThumbnailStrip.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>

// The order of the steps is binding. makeActions() comes first because the menu and both tool bars
// add the action pointers it sets, and a null pointer would be added otherwise. The other three
// steps append to the same vertical layout, so their call order is the order on screen.
void TQiBPrintPreviewForm::buildWindow()
{
    setWindowTitle(QStringLiteral("Druckvorschau"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    makeActions();
    buildMenuAndToolBar(*layout);
    buildZoomAndProfiles(*layout);
    buildPagesAndStatus(*layout);
}

void TQiBPrintPreviewForm::makeActions()
{
    // Texts go through fromUtf8 because some hold umlauts. The window is each action's parent and
    // so frees it.
    auto action = [this](const char *text, void (TQiBPrintPreviewForm::*slot)()) {
        auto *a = new QAction(QString::fromUtf8(text), this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actPrint = action("&Drucken", &TQiBPrintPreviewForm::printClick);
    actPageSetup = action("Seite einrichten...", &TQiBPrintPreviewForm::miPrinterClick);
    actClose = new QAction(QStringLiteral("Schließen"), this);
    // A visible dialog turns close() into reject(), so this command takes the same way out as Esc
    // and can be refused like it.
    connect(actClose, &QAction::triggered, this, [this] { close(); });
    actFirst = action("Erste Seite", &TQiBPrintPreviewForm::firstPage);
    actPrev = action("Vorhergehende Seite", &TQiBPrintPreviewForm::previousPage);
    actNext = action("Nachfolgende Seite", &TQiBPrintPreviewForm::nextPage);
    actLast = action("Letzte Seite", &TQiBPrintPreviewForm::lastPage);
    actFirst->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    actPrev->setShortcut(QKeySequence(Qt::Key_PageUp));
    actNext->setShortcut(QKeySequence(Qt::Key_PageDown));
    actLast->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    actTitle = new QAction(QStringLiteral("Überschrift"), this);
    actBackground = new QAction(QStringLiteral("Hintergrund"), this);
    actBorder = new QAction(QStringLiteral("Rahmen"), this);
    actHdrFtr = new QAction(QStringLiteral("Kopf- und Fußzeile"), this);
    actChartSettings = new QAction(QStringLiteral("Diagrammeinstellungen"), this);
    // These five open one dialog on different tabs. The lambdas supply the tab, since triggered
    // only carries a checked flag.
    connect(actTitle, &QAction::triggered, this, [this] { pageSetup(pstTitle); });
    connect(actBackground, &QAction::triggered, this, [this] { pageSetup(pstBackground); });
    connect(actBorder, &QAction::triggered, this, [this] { pageSetup(pstBorder); });
    connect(actHdrFtr, &QAction::triggered, this, [this] { pageSetup(pstHeaderFooter); });
    connect(actChartSettings, &QAction::triggered, this, [this] { pageSetup(pstChart); });
    actNewProfile = action("Neu", &TQiBPrintPreviewForm::newProfile);
    actSaveProfile = action("Speichern", &TQiBPrintPreviewForm::saveProfile);
    actRenameProfile = action("Umbenennen", &TQiBPrintPreviewForm::renameProfile);
    actDeleteProfile = action("Löschen", &TQiBPrintPreviewForm::deleteProfile);
}

void TQiBPrintPreviewForm::buildMenuAndToolBar(QVBoxLayout &layout)
{
    // The menu and the tool bars share the same QAction objects, so enabling or disabling an
    // action changes its menu entry and its button together.
    MainMenu = new QMenuBar(this);
    miDocument = MainMenu->addMenu(QStringLiteral("Dokument"));
    miDocument->addAction(actPrint);
    miDocument->addAction(actPageSetup);
    miDocument->addSeparator();
    miDocument->addAction(actClose);
    miGoto = MainMenu->addMenu(QStringLiteral("Gehen zu"));
    miGoto->addAction(actFirst);
    miGoto->addAction(actPrev);
    miGoto->addSeparator();
    miGoto->addAction(actNext);
    miGoto->addAction(actLast);
    layout.setMenuBar(MainMenu);

    ToolBar = new QToolBar(this);
    ToolBar->addAction(actFirst);
    ToolBar->addAction(actPrev);
    ToolBar->addAction(actNext);
    ToolBar->addAction(actLast);
    ToolBar->addSeparator();
    ToolBar->addAction(actTitle);
    ToolBar->addAction(actBackground);
    ToolBar->addAction(actBorder);
    ToolBar->addAction(actHdrFtr);
    ToolBar->addAction(actChartSettings);
    ToolBar->addSeparator();
    ToolBar->addAction(actPrint);
    ToolBar->addAction(actPageSetup);
    layout.addWidget(ToolBar);
}

// Zoom and profiles in a second row: one row of text buttons would not leave
// them room.
void TQiBPrintPreviewForm::buildZoomAndProfiles(QVBoxLayout &layout)
{
    ProfileBar = new QToolBar(this);
    lblZoom = new QLabel(QStringLiteral("Zoomfaktor:"), ProfileBar);
    ProfileBar->addWidget(lblZoom);
    tlbZoom = new QComboBox(ProfileBar);
    // Editable, so that percentages outside the list can be typed; NoInsert keeps a text confirmed
    // with Enter from being added as a new item.
    tlbZoom->setEditable(true);
    tlbZoom->setInsertPolicy(QComboBox::NoInsert);
    // A typed "1" is 1 %, not the first item it begins.
    tlbZoom->setCompleter(nullptr);
    tlbZoom->addItems({QStringLiteral("Zeilenweise"), QStringLiteral("10%"), QStringLiteral("25%"),
                       QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                       QStringLiteral("200%"), QStringLiteral("350%"), QStringLiteral("500%")});
    tlbZoom->setMinimumWidth(110);
    ProfileBar->addWidget(tlbZoom);
    ProfileBar->addSeparator();
    lblProfile = new QLabel(QStringLiteral("Profil:"), ProfileBar);
    ProfileBar->addWidget(lblProfile);
    tlbProfiles = new QComboBox(ProfileBar);
    tlbProfiles->setMinimumWidth(180);
    ProfileBar->addWidget(tlbProfiles);
    ProfileBar->addAction(actNewProfile);
    ProfileBar->addAction(actSaveProfile);
    ProfileBar->addAction(actRenameProfile);
    ProfileBar->addAction(actDeleteProfile);
    layout.addWidget(ProfileBar);
    // A chosen item or a text confirmed with Enter (both may report the same
    // confirmation) is handled once, after the box has finished with the
    // key, which would otherwise put an item's text back over the
    // percentage that "Zeilenweise" becomes.
    auto request = [this] {
        // Pressing Enter on "50%" can raise both activated and returnPressed. The first sets the
        // flag and queues the timer, the second returns here, and zoomChanged() runs once.
        if (FZoomRequested)
            return;
        FZoomRequested = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the call, so that a confirmation arriving while zoomChanged() runs is
            // queued again and not lost.
            FZoomRequested = false;
            zoomChanged();
        });
    };
    connect(tlbZoom, &QComboBox::activated, this, request);
    connect(tlbZoom->lineEdit(), &QLineEdit::returnPressed, this, request);
    // Unlike activated above, currentIndexChanged also fires when code changes the box, so
    // profilesChanged() is reached by filling or selecting from code as well as by the user. The
    // box is still empty here.
    connect(tlbProfiles, &QComboBox::currentIndexChanged, this, [this] { profilesChanged(); });
}

// The margins' line with the progress bar, the pages beside their
// thumbnails, and the status bar.
void TQiBPrintPreviewForm::buildPagesAndStatus(QVBoxLayout &layout)
{
    auto *info = new QHBoxLayout;
    info->setContentsMargins(6, 2, 6, 2);
    margInfo = new QLabel(this);
    prvProgress = new QProgressBar(this);
    prvProgress->setRange(0, 100);
    prvProgress->setFixedWidth(160);
    prvProgress->setVisible(false);
    info->addWidget(margInfo, 1);
    info->addWidget(prvProgress);
    layout.addLayout(info);

    Splitter = new QSplitter(Qt::Horizontal, this);
    sbPages = new QScrollArea(Splitter);
    sbPages->setBackgroundRole(QPalette::Dark);
    // Made without a parent: setWidget() hands the pane to the scroll area, which owns it from
    // then on.
    imgPages = new TQiBPreviewPane(PagesImage);
    sbPages->setWidget(imgPages);
    sbThumbnails = new TQiBThumbnailStrip(Splitter);
    // Not while pages are built or printed: a page is drawn in print state.
    sbThumbnails->MayDraw = [this] { return !busy(); };
    sbThumbnails->OnPagePressed = [this](int page) { thumbnailPressed(page); };
    // The report is queued, so that a message box opens only after the strip has returned from the
    // call that failed, not in the middle of it. The reason is captured by value because the
    // reference may be gone by then.
    sbThumbnails->OnDrawFailed = [this](const QString &reason) {
        QTimer::singleShot(0, this, [this, reason] { reportBuildFailure(reason); });
    };
    Splitter->addWidget(sbPages);
    Splitter->addWidget(sbThumbnails);
    // Index 0 is the page view, index 1 the strip. The 4 to 1 share governs later resizing and
    // matches the starting sizes of 800 and 200.
    Splitter->setStretchFactor(0, 4);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({800, 200});
    layout.addWidget(Splitter, 1);
    // Stricter than the strip's MayDraw: clicks and margin drags also wait until formShown is set.
    imgPages->MayInteract = [this] { return formShown && !busy(); };
    imgPages->OnPageClicked = [this](int page) { selectPage(page); };
    imgPages->OnMarginsDragged = [this] { refresh(); };

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    // One fixed pixel width per status panel. The loop indexes StatusPanels with this array's
    // size, so both arrays must keep the same length.
    const std::array<int, 5> widths = {150, 300, 100, 150, 50};
    for (std::size_t k = 0; k < widths.size(); ++k) {
        StatusPanels[k] = new QLabel(StatusBar);
        StatusPanels[k]->setFixedWidth(widths[k]);
        StatusBar->addWidget(StatusPanels[k]);
    }
    layout.addWidget(StatusBar);

    ResizeTimer = new QTimer(this);
    // Collects a burst of splitter moves into one rebuild. start() on a running timer begins the
    // 500 ms anew, so a drag lasting two seconds builds the grids once, half a second after its
    // last move.
    ResizeTimer->setInterval(500);
    ResizeTimer->setSingleShot(true);
    connect(ResizeTimer, &QTimer::timeout, this, [this] {
        ResizeTimer->stop();
        // Tested again here because a build or a print job may have begun during the half second;
        // the rebuild is then dropped, not postponed.
        if (!busy() && formShown) {
            buildGrids(true, true);
            // The grids were just built anew, so the current page has to be selected in them
            // again; selectPage() also keeps it within the new page count.
            selectPage(FCurrentPage);
        }
    });
    // Only starts the timer. Building the grids on each move would make the drag wait for the
    // pages.
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        if (!busy() && formShown)
            ResizeTimer->start();
    });
}
