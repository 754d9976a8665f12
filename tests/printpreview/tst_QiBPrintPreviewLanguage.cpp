// The print preview in the program's language: every window and dialog a
// user reaches from the preview (the preview window, the page-setup dialog
// on each of its pages, the print dialog, the save-settings dialog), opened
// with the English and with the French texts loaded, shows none of the
// German captions of the localization table, nor the German texts of the
// print preview's own messages.

#include "QiBPrintPreview.h"

#include "DialogDriver.h"
#include "PrintFixture.h"
#include "QiBCommonDefs.h"
#include "QiBPageSetupForm.h"
#include "QiBPrintForm.h"
#include "QiBPrintPreviewForm.h"
#include "QiBSaveSettingsForm.h"
#include "RecordingMessageService.h"
#include "pmxLocalization.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>

namespace {

// A caption as it reads: no accelerator marks, no trailing colon or dots.
QString plain(QString s)
{
    s.remove(QLatin1Char('&'));
    s = s.trimmed();
    while (s.endsWith(QLatin1Char(':')) || s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s.trimmed();
}

std::map<QString, QString> texts(void (*load)())
{
    ClearRessources();
    load();
    std::map<QString, QString> m;
    for (const TLocalString &e : PMXRessources())
        m[e.Name] = plain(e.Value);
    return m;
}

// Every caption, title, item, tab, action text and hint a window holds,
// with the class and name of its widget. The columns list of the page-setup
// dialog holds the plan's column titles, which are the plan's, not captions.
QList<std::pair<QString, QString>> captionsOf(QWidget &window)
{
    QList<std::pair<QString, QString>> all{{window.windowTitle(), QStringLiteral("window title")}};
    QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        QStringList out;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            out << b->text() << b->toolTip();
        if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        if (auto *g = qobject_cast<QGroupBox *>(w))
            out << g->title();
        if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                out << t->tabText(i);
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        if (auto *m = qobject_cast<QMenu *>(w))
            out << m->title();
        for (QAction *a : w->actions())
            out << a->text() << a->toolTip();
        for (const QString &text : out)
            all.append({text, QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()});
    }
    return all;
}

class Language : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        const auto german = texts(CreateDefaultRessources_GER);
        void (*load)() = GetParam() == 0 ? CreateDefaultRessources_ENG : CreateDefaultRessources_FRA;
        const auto own = texts(load);
        for (const auto &[key, text] : german) {
            const auto it = own.find(key);
            if (it == own.end() || it->second != text)
                germanOnly.insert(text);
        }
        // The texts the language has too are no sign of German.
        for (const auto &[key, text] : own)
            germanOnly.remove(text);
        germanOnly.remove(QString());
        // The print preview's own texts, which the tables lack.
        germanOnly << QStringLiteral("Ausdruck in Datei") << QStringLiteral("Drucker Datei")
                   << QStringLiteral("Legende drucken");
        // German initials on the alignment buttons (Zentriert, Oben, Mitte,
        // Unten): the buttons show pictures, with the language's names.
        germanOnly << QStringLiteral("Z") << QStringLiteral("O") << QStringLiteral("M") << QStringLiteral("U");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("unused.pdf")));
        f.pp->SetPrinter(&printer);
    }
    void TearDown() override { CreateDefaultRessources_GER(); }

    void expectNoGerman(QWidget &window, const char *name)
    {
        QStringList found;
        for (const auto &[text, where] : captionsOf(window))
            if (germanOnly.contains(plain(text)))
                found << text + QStringLiteral(" (") + where + QLatin1Char(')');
        found.removeDuplicates();
        EXPECT_TRUE(found.isEmpty()) << name << ": " << found.join(QStringLiteral(" | ")).toStdString();
        ++checked;
    }

    QSet<QString> germanOnly;
    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
    PrintFixture f;
    int checked = 0;
};

TEST_P(Language, NoWindowNorDialogShowsAGermanCaption)
{
    ScopedMessageRecorder messages;
    ScopedModalRunner runner(showAndAnswer([&](QDialog &d) {
        if (&d == PrintPreviewForm) {
            expectNoGerman(d, "preview window");
            click(PrintPreviewForm->ToolBar->widgetForAction(PrintPreviewForm->actHdrFtr));
            click(PrintPreviewForm->ToolBar->widgetForAction(PrintPreviewForm->actPrint));
            click(PrintPreviewForm->ProfileBar->widgetForAction(PrintPreviewForm->actSaveProfile));
            QTest::keyClick(&d, Qt::Key_Escape);
        } else if (&d == PageSetupForm) {
            for (int page = 0; page < PageSetupForm->PageControl->count(); ++page) {
                PageSetupForm->PageControl->setCurrentIndex(page);
                expectNoGerman(d, "page-setup dialog");
            }
            click(PageSetupForm->CancelBtn);
        } else if (&d == PrintForm) {
            expectNoGerman(d, "print dialog");
            click(PrintForm->btnCancel);
        } else if (auto *save = dynamic_cast<TQiBSaveSettings *>(&d)) {
            expectNoGerman(d, "save-settings dialog");
            click(save->btnCancel);
        }
    }));
    f.pp->DoPrint(true, false);
    EXPECT_EQ(checked, 1 + PageSetupForm->PageControl->count() + 1 + 1);
}

INSTANTIATE_TEST_SUITE_P(EnglishAndFrench, Language, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return std::string(i.param == 0 ? "English" : "French");
                         });

} // namespace
