/*
 * Shows a fixed-size wizard of three pages and turns its clicks into calls on the installer core,
 * which does the detecting and installing. Continuing from page 1 runs the detection and enables
 * the matching check boxes on page 2; installing there hands the chosen rows to the core and puts
 * the returned lines into page 3's memo. Questions to the user and the web address go through the
 * shell object, so a caller can replace both. Check boxes are stored by the number in their name
 * while the core counts table rows, and checkBoxOfRow converts between the two. The core is held
 * by reference and must outlive the window.
 */
#include "GInstaller.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QUrl>

#include "GInstallerCore.h"

const char *const TGanttInstaller::kWebAddress = "www.tarveno.example";
const char *const TGanttInstaller::kTitle = "Keldor VCL Installer";
const char *const TGanttInstaller::kCancelText =
    "Do you really want to cancel the installation of the Keldor Components?";

namespace {

// The platform's colours (TColor is 0x00BBGGRR; these are the RGB values).
const QColor kBtnFace(240, 240, 240);   // clBtnFace
const QColor kMaroon(128, 0, 0);        // clMaroon
const QColor kWhite(255, 255, 255);     // clWhite
// The source constant has blue in its high byte, so 9F, 8B, 80 are blue, green and red and appear
// here in reverse order.
const QColor kBlue(0x80, 0x8B, 0x9F);   // $009F8B80
const QColor kGrey(128, 128, 128);      // clGray
const QColor kGrayText(109, 109, 109);  // clGrayText

// Callers must pass a negative height: -11 becomes pixel size 11, while a positive one would give
// a negative size, which Qt refuses.
QFont tahoma(int height)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(-height); // a negative height is the em height
    return f;
}

// The palette alone is not enough: a plain child widget shows its parent's background until
// autoFillBackground is switched on.
void fill(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The label belongs to its parent widget. Without a colour it keeps the palette's text colour. Its
// size fits the unwrapped text, so a caller that wants wrapping has to set the geometry
// afterwards, as the constructor does for Label4 and Label6.
QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y, int height,
              const QColor *colour = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(tahoma(height));
    if (colour) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, *colour);
        l->setPalette(p);
    }
    l->move(x, y);
    l->adjustSize(); // AutoSize
    return l;
}

} // namespace

// The click counts on release, and only while the pointer is still over the label, so dragging off
// it before letting go cancels. An unset onClick is skipped, since calling an empty std::function
// throws.
void TLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
}

// ---------------------------------------------------------------------------

bool TQtInstallerShell::confirm(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QMessageBox::Yes);
    yes->setText(QStringLiteral("&Yes"));
    QPushButton *no = box.addButton(QMessageBox::No);
    no->setText(QStringLiteral("&No"));
    // Enter answers Yes, while Escape or closing the box counts as No, because the escape button
    // is then the one reported as clicked.
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void TQtInstallerShell::openUrl(const QString &address)
{
    // The address has no scheme; fromUserInput supplies one, where a plain QUrl would read the
    // text as a relative path.
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

// ---------------------------------------------------------------------------

TJvGradient::TJvGradient(QWidget *parent) : QWidget(parent) {}

// The colour runs from white at t = 0 to maroon at t = 1, so band 50 has t = 50/99 and the colour
// (191, 126, 0 + 126).
void TJvGradient::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int steps = 100;
    const int w = width();
    for (int i = 0; i < steps; ++i) {
        const double t = steps > 1 ? double(i) / (steps - 1) : 0.0;
        const QColor c(qRound(kWhite.red() + (kMaroon.red() - kWhite.red()) * t),
                       qRound(kWhite.green() + (kMaroon.green() - kWhite.green()) * t),
                       qRound(kWhite.blue() + (kMaroon.blue() - kWhite.blue()) * t));
        // Each band ends where the next begins, so rounding leaves no gaps. At width 127, band 0
        // covers pixel 0 and band 99 covers 125 and 126. Below 100 pixels some bands are simply
        // empty.
        const int x0 = i * w / steps, x1 = (i + 1) * w / steps;
        p.fillRect(x0, 0, x1 - x0, height(), c);
    }
}

// ---------------------------------------------------------------------------

QPixmap pmxInstallerLogo()
{
    // The coordinates below are fixed pixels for this size, which the constructor repeats as the
    // geometry of Image1; a new size has to be changed in both places.
    QPixmap pm(378, 102);
    pm.fill(kWhite);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A small chart: a time grid with four bars and their dependencies.
    p.setPen(QPen(QColor(225, 225, 225), 1));
    for (int x = 10; x <= 110; x += 20)
        p.drawLine(x, 14, x, 88);
    const struct { int x, y, w; bool dark; } bars[] = {
        {10, 18, 40, true}, {40, 38, 35, false}, {60, 58, 40, true}, {30, 78, 70, false}};
    for (const auto &b : bars)
        p.fillRect(b.x, b.y, b.w, 10, b.dark ? kMaroon : kBlue);
    p.setPen(QPen(kGrey, 1.2));
    // Each link leaves the right end of a bar at mid-height and drops to the top of the next. The
    // first bar ends at x = 10 + 40 = 50 with its middle at y = 23, and the second starts at y =
    // 38.
    p.drawPolyline(QPolygonF({QPointF(50, 23), QPointF(55, 23), QPointF(55, 38)}));
    p.drawPolyline(QPolygonF({QPointF(75, 43), QPointF(80, 43), QPointF(80, 58)}));
    // The name.
    QFont big(QStringLiteral("Tahoma"));
    big.setPixelSize(40);
    big.setBold(true);
    p.setFont(big);
    p.setPen(kMaroon);
    p.drawText(QRect(128, 12, 250, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Keldor"));
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(16);
    p.setFont(small);
    p.setPen(kBlue);
    p.drawText(QRect(130, 60, 248, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VCL Components"));
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(kGrey);
    p.drawText(QRect(130, 82, 248, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Gantt chart \u00b7 PERT chart \u00b7 print preview"));
    return pm;
}

QPixmap pmxInstallerSidePicture()
{
    QPixmap pm(169, 220);
    pm.fill(kWhite);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A network of task nodes.
    const QRectF nodes[] = {QRectF(20, 20, 50, 28), QRectF(99, 20, 50, 28), QRectF(20, 96, 50, 28),
                            QRectF(99, 96, 50, 28), QRectF(60, 172, 50, 28)};
    p.setPen(QPen(kGrey, 1.5));
    // Nodes are 28 high, so 14 from the centre is an edge: a line runs from the bottom of node a
    // to the top of node b. For nodes 0 and 2 that is (45, 48) to (45, 96).
    auto link = [&](int a, int b) {
        p.drawLine(nodes[a].center() + QPointF(0, 14), nodes[b].center() - QPointF(0, 14));
    };
    link(0, 2);
    link(1, 3);
    link(0, 3);
    link(2, 4);
    link(3, 4);
    for (int i = 0; i < 5; ++i) {
        QPainterPath path;
        path.addRoundedRect(nodes[i], 4, 4);
        p.fillPath(path, i == 4 ? kMaroon : kBlue);
        // A translucent strip inside the node: the 50 x 28 box shrinks to 38 x 4.
        p.fillRect(nodes[i].adjusted(6, 8, -6, -16), QColor(255, 255, 255, 160));
    }
    return pm;
}

// ---------------------------------------------------------------------------

TGanttInstaller::TGanttInstaller(TGanttInstallerCore &core, std::shared_ptr<TInstallerShell> shell, QWidget *parent)
    : QDialog(parent), m_core(core), m_shell(shell ? std::move(shell) : std::make_shared<TQtInstallerShell>())
{
    setObjectName(QStringLiteral("GanttInstaller"));
    setWindowTitle(QLatin1String(kTitle));
    // Single border, only the system menu's close box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // The height is the header's 113 plus the page area's 306; the child geometries below rely on
    // these numbers, as no layout is used.
    setFixedSize(515, 419);
    setFont(tahoma(-11));
    fill(this, kBtnFace);

    // The header.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 515, 113);
    fill(Panel1, kWhite);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(pmxInstallerLogo());
    Image1->setGeometry(4, 5, 378, 102);
    JvGradient1 = new TJvGradient(Panel1);
    JvGradient1->setObjectName(QStringLiteral("JvGradient1"));
    JvGradient1->setGeometry(388, 0, 127, 113);

    // The pages below it.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setGeometry(0, 113, 515, 306);
    PageControl1 = new QStackedWidget(panel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 515, 306);

    // Each makePage call points this at the new page's white panel, so the widgets of a page must
    // be created before the next call.
    QWidget *content = nullptr;
    TabSheet1 = makePage(Label1, Button2, "Button2", QStringLiteral("Close"), Button1, "Button1",
                         QStringLiteral("Continue>"), content);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Label4 = label(content, "Label4",
                   QStringLiteral("This installer will install the Keldor Components to your Delphi / Borland "
                                  "Development Studio."),
                   11, 11, -12, &kBlue);
    Label4->setWordWrap(true);
    Label4->setGeometry(11, 11, 440, 28);
    Label5 = label(content, "Label5",
                   QStringLiteral("Please close all running applications before you install the Keldor Components."),
                   11, 139, -12);
    Button1->setDefault(true);

    TabSheet2 = makePage(Label2, Button4, "Button4", QStringLiteral("Close"), Button3, "Button3",
                         QStringLiteral("Install>"), content);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    Label6 = label(content, "Label6",
                   QStringLiteral("Please select the Delphi/BDS version(s) where the Keldor components should be "
                                  "installed to."),
                   11, 8, -12, &kBlue);
    Label6->setWordWrap(true);
    Label6->setGeometry(11, 8, 367, 28);
    Image2 = new QLabel(content);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(pmxInstallerSidePicture());
    Image2->setGeometry(345, 8, 169, 220);
    for (const TIDEVersion &v : IDEVersions()) {
        auto *box = new QCheckBox(QLatin1String(v.caption), content);
        box->setObjectName(QLatin1String(v.checkBox));
        // Rows 1 to 8 fill the left column and the rest the right one. Row 8 has index 7 and y =
        // 62 + 161 = 223; row 9 starts the right column at index 0 and y = 62.
        const bool left = v.row <= 8;
        const int index = left ? v.row - 1 : v.row - 9;
        box->setGeometry(left ? 14 : 173, 62 + 23 * index, left ? 155 : 165, 17);
        // The slot follows the number after the eight letters of "CheckBox", not the row: row 11
        // is CheckBox13 and goes to slot 12.
        const int number = QString::fromLatin1(v.checkBox).mid(8).toInt();
        CheckBoxes[size_t(number - 1)] = box;
        // The toggled signal also fires when code changes the tick, so the Install button follows
        // such changes too.
        connect(box, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    }
    Button3->setDefault(true);
    // No box is ticked yet; from here on CheckBox1Click decides whether the button is enabled.
    Button3->setEnabled(false);

    TabSheet3 = makePage(Label3, Button6, "Button6", QStringLiteral("< Back"), Button5, "Button5",
                         QStringLiteral("OK"), content);
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    Label7 = label(content, "Label7", QStringLiteral("Installation report:"), 11, 19, -12, &kBlue);
    Memo1 = new QPlainTextEdit(content);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(11, 45, 478, 156);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setEnabled(false);
    {
        // A disabled memo keeps its window colour and greys its text.
        QPalette p = Memo1->palette();
        p.setColor(QPalette::Disabled, QPalette::Base, kWhite);
        p.setColor(QPalette::Disabled, QPalette::Text, kGrayText);
        Memo1->setPalette(p);
    }

    // The order of adding fixes the numbers that page() returns. It also gives the pages, built
    // without a parent, their owner.
    PageControl1->addWidget(TabSheet1);
    PageControl1->addWidget(TabSheet2);
    PageControl1->addWidget(TabSheet3);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });

    // Centred on the screen.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // This comes last because it selects a page, which must already be in the stack.
    FormCreate();
}

TGanttInstaller::~TGanttInstaller() = default;

// Builds one page: a white panel of height 271 above a maroon bar of height 35, together the 306
// of the page area. The link, both buttons and the panel are handed back through the reference
// parameters. The page itself has no parent until the constructor adds it to the stack.
QWidget *TGanttInstaller::makePage(QLabel *&link, QPushButton *&left, const char *leftName,
                                   const QString &leftCaption, QPushButton *&right, const char *rightName,
                                   const QString &rightCaption, QWidget *&content)
{
    auto *page = new QWidget;
    fill(page, kBtnFace);
    content = new QWidget(page);
    content->setGeometry(0, 0, 515, 306 - 35);
    fill(content, kWhite);
    auto *bar = new QWidget(page);
    bar->setGeometry(0, 306 - 35, 515, 35);
    fill(bar, kMaroon);
    // The link label: white, with a hand cursor; a click opens the address.
    auto *l = new TLinkLabel(bar);
    l->setFont(tahoma(-11));
    l->setText(QLatin1String(kWebAddress));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kWhite);
    l->setPalette(pal);
    l->setCursor(Qt::PointingHandCursor);
    l->move(11, 12);
    l->adjustSize();
    // Capturing this is sound because the label ends up as a descendant of the window and is
    // destroyed with it.
    l->onClick = [this] { Label1Click(); };
    link = l;
    // The right button first: it comes first in the tab order (Button1
    // before Button2), so a page shown at start has it focused.
    right = new QPushButton(rightCaption, bar);
    right->setObjectName(QLatin1String(rightName));
    right->setGeometry(426, 6, 75, 25);
    left = new QPushButton(leftCaption, bar);
    left->setObjectName(QLatin1String(leftName));
    left->setGeometry(345, 6, 75, 25);
    return page;
}

// Goes from the table row to the number in the box's name and then to its slot: row 12 names
// CheckBox11, which is slot 10. A row outside the table gives nullptr.
QCheckBox *TGanttInstaller::checkBoxOfRow(int row) const
{
    if (row < 1 || row > int(IDEVersions().size()))
        return nullptr;
    const int number = QString::fromLatin1(IDEVersions()[size_t(row - 1)].checkBox).mid(8).toInt();
    return CheckBoxes[size_t(number - 1)];
}

int TGanttInstaller::page() const
{
    return PageControl1->currentIndex() + 1;
}

// QDialog would reject the dialog on Escape, so the key is taken here before it gets there. Other
// keys still reach QDialog, including Enter for the default button.
void TGanttInstaller::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// Handlers

void TGanttInstaller::FormCreate()
{
    // The wizard starts on page 1, with no folders left in the core from an earlier use.
    PageControl1->setCurrentWidget(TabSheet1);
    m_core.BinDir.clear();
    m_core.FrameworkSrcDir.clear();
    m_core.PrintPreviewSrcDir.clear();
}

// The link labels of the three pages share this handler.
void TGanttInstaller::Label1Click()
{
    m_shell->openUrl(QLatin1String(kWebAddress));
}

void TGanttInstaller::Button1Click()
{
    // Detect returns one entry per table row, in row order, so checkBoxOfRow cannot return nullptr
    // in this loop. Disabling a box leaves its tick alone, which is why Button3Click tests both.
    const std::vector<bool> detected = m_core.Detect();
    for (int row = 1; row <= int(detected.size()); ++row)
        checkBoxOfRow(row)->setEnabled(detected[size_t(row - 1)]);
    PageControl1->setCurrentWidget(TabSheet2);
}

void TGanttInstaller::Button2Click()
{
    AskCancel();
}

void TGanttInstaller::Button4Click()
{
    AskCancel();
}

void TGanttInstaller::Button3Click()
{
    // The user can go back and install again, so the previous report is dropped first.
    Memo1->clear();
    PageControl1->setCurrentWidget(TabSheet3);
    std::vector<bool> rows;
    for (int row = 1; row <= int(IDEVersions().size()); ++row) {
        QCheckBox *box = checkBoxOfRow(row);
        // Entry 0 stands for row 1, the order Install expects. A box that is ticked but disabled,
        // because its IDE was not detected, is not passed on as chosen.
        rows.push_back(box->isChecked() && box->isEnabled());
    }
    // Install returns the whole report at once, so the memo fills only after the last row has been
    // handled.
    for (const QString &line : m_core.Install(rows))
        Memo1->appendPlainText(line);
}

void TGanttInstaller::Button6Click()
{
    // The ticks stay as they were, so another selection can start from the last one.
    PageControl1->setCurrentWidget(TabSheet2);
}

void TGanttInstaller::Button5Click()
{
    CloseWizard();
}

// Shared by the check boxes: any sender leads to a full recount, so no count has to be kept in
// step. Every slot must hold a box, which the table ensures by naming each number from 1 to 15
// once.
void TGanttInstaller::CheckBox1Click()
{
    bool any = false;
    for (QCheckBox *box : CheckBoxes)
        any = any || box->isChecked();
    Button3->setEnabled(any);
}

// A No leaves the window and its current page untouched.
void TGanttInstaller::AskCancel()
{
    if (m_shell->confirm(this, QLatin1String(kCancelText)))
        close();
}

// Closes without a question, as the report has been shown by then. QDialog treats close() as a
// rejection, so the dialog's result code does not tell a finished run from a cancelled one.
void TGanttInstaller::CloseWizard()
{
    close();
}
