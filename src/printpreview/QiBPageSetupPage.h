#pragma once

#include "tarveno_export.h"
// What the pages of the page-setup dialog share: the context they work in
// (the print-preview component whose options they show, the questions they
// put to the user, the page their header and footer sample expands its
// tokens for), the contract of a page (TQiBPageSetupPage), and the few
// helpers the pages are built with.
//
// The dialog (TQiBPageSetupForm) is the context of its pages: it derives
// from TQiBPageSetupContext, so what an application or a test sets on the
// dialog (SetOwner, FontQuery, CurrentPageSource, ...) is what every page
// uses at once. A page holds a reference to it and lives inside the dialog.
//
// User-interface thread only.

#include "Canvas.h"
#include "Color.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>

class QColor;
class QGroupBox;
class QLabel;
class QSize;
class QToolButton;
class TpmxSpinEdit;
class TQiBPrintContext;
class TQiBPrintOptions;

// The dialog's pages, in tab order.
enum TQiBPageSetupTab { pstPrinter, pstTitle, pstBorder, pstBackground, pstHeaderFooter, pstChart };

// The dialog's questions: each answers false when the user cancelled, and
// on true has changed its argument to the answer. The argument holds the
// current value on entry (a picture question: the current file).
using TQiBFontQuery = std::function<bool(QWidget *parent, tarveno::TFont &font)>;
using TQiBColorQuery = std::function<bool(QWidget *parent, tarveno::TColor &color)>;
using TQiBPictureQuery = std::function<bool(QWidget *parent, QString &fileName)>;

// What the pages of the page-setup dialog work in: the component and the
// dialogs they ask.
class TARVENO_EXPORT TQiBPageSetupContext {
public:
    // Bound to `owner` (may be nullptr); the questions are the platform's
    // font, colour and file dialogs.
    explicit TQiBPageSetupContext(TQiBPrintContext *owner = nullptr);

    // The component whose options are edited; nullptr until one is bound.
    TQiBPrintContext *PrintPreview = nullptr;

    // Tests and programs without a user replace these.
    TQiBFontQuery FontQuery;
    TQiBColorQuery ColorQuery;
    TQiBPictureQuery PictureQuery;
    // The page the header and footer sample expands its tokens for, and the
    // page count: the preview window's (the component connects them; page 1
    // of 0 until then).
    std::function<int()> CurrentPageSource;
    std::function<int()> PageCountSource;

    // The questions asked, starting from the argument: true when answered,
    // the argument then the answer; false, the argument unchanged, when the
    // user cancelled or no question is set.
    bool askFont(QWidget *parent, tarveno::TFont &font) const;
    bool askColor(QWidget *parent, tarveno::TColor &color) const;
    // Starts in the folder of `fileName`, or in pictureFolder() when it is
    // empty; the current folder (which plans and settings files are found
    // by) is the same afterwards, whatever the file dialog did to it.
    bool askPicture(QWidget *parent, QString &fileName) const;

    // The folder picture names are relative to: the options'.
    QString pictureFolder() const;
    // What CurrentPageSource and PageCountSource give.
    int labelPage() const;
    int labelPageCount() const;
};

// A page of the dialog. It shows part of the options: read fills its
// controls from them, write puts the controls back; each page's header
// says which options it reads and writes (some take values from the
// printer or the plan into the options while reading). A page emits
// nothing: the dialog writes it on OK, and reads it again on Cancel.
class TARVENO_EXPORT TQiBPageSetupPage : public QWidget {
    Q_OBJECT
public:
    explicit TQiBPageSetupPage(const TQiBPageSetupContext &context, QWidget *parent = nullptr);
    ~TQiBPageSetupPage() override;

    // The captions from the localization table.
    virtual void localize() = 0;
    virtual void read(TQiBPrintOptions &o) = 0;
    virtual void write(TQiBPrintOptions &o) const = 0;

protected:
    const TQiBPageSetupContext &m_context;
    // Set while the page fills its controls from code: their change
    // handlers do nothing (or only store).
    bool FFilling = false;
};

// What reading put into a control coarser than its option (a spin edit for
// a real zoom, a date edit for a date and time, a field whose limits may cut
// the value): while the control still shows it, the option's value as it
// was is written back, so OK without a change changes nothing.
template <class Shown, class Option>
struct TQiBShownValue {
    Shown shown{};
    Option option{};

    void read(const Shown &nowShown, const Option &fromOption)
    {
        shown = nowShown;
        option = fromOption;
    }
    Option written(const Shown &nowShown, const Option &edited) const
    {
        return nowShown == shown ? option : edited;
    }
};

// Helpers of the pages.
namespace QiBPageSetup {

// The options keep line breaks as CR LF, the memos show them as LF.
TARVENO_EXPORT QString toCRLF(QString s);
TARVENO_EXPORT QString toLF(QString s);
TARVENO_EXPORT QColor toQColor(tarveno::TColor c);
// The text of `key` in the localization table, or `design` (UTF-8).
TARVENO_EXPORT QString caption(const char *key, const char *design);
// A spin edit with its limits, wide enough for three digits.
TARVENO_EXPORT TpmxSpinEdit *spin(int min, int max, QWidget *parent);
// Three alignment picture buttons side by side in `group`, for the
// alignments 0 (left or top), 2 (centre or middle) and 1 (right or bottom)
// in that order, horizontal or `vertical`: each shows lines of text placed
// that way; checking one unchecks the others, and a click calls
// chosen(alignment). alignHints gives them their tooltips in the language
// of the texts (the margin names "pp_mi_left", "pp_mi_center", ...).
TARVENO_EXPORT std::array<QToolButton *, 3> alignButtons(QGroupBox *group, bool vertical,
                                                         const std::function<void(int alignment)> &chosen);
TARVENO_EXPORT void alignHints(const std::array<QToolButton *, 3> &buttons, bool vertical);
// Checks the button of that alignment (0 for an unknown one).
TARVENO_EXPORT void checkAlignButton(const std::array<QToolButton *, 3> &buttons, int alignment);
// A sample picture of that size, alone in `group`.
TARVENO_EXPORT QLabel *samplePicture(QGroupBox *group, const QSize &size);
// The page's controls in a column at the left, pushed up, beside its sample
// at the right.
TARVENO_EXPORT void layOutBesideSample(QWidget *page, std::initializer_list<QWidget *> controls, QWidget *sample);

} // namespace QiBPageSetup
