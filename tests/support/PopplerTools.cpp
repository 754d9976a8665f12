/*
 * Runs poppler's command-line tools as child processes and turns what they print into Qt values.
 * Text queries go through run(), which gives an empty string on failure, and each caller maps that
 * to its own failure value. Rendering a page starts its own process, because its result is a file
 * and not standard output. Word queries pass pdftotext's HTML to wordsIn(), whole for one page or
 * cut into a slice a page.
 */
#include "PopplerTools.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    // A missing tool never starts, so waitForFinished() answers false, as it does after 60
    // seconds. The exit code means something only after a normal exit, hence the check of
    // exitStatus() before it.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString infoLine(const QString &pdf, const QString &key)
{
    const QString out = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed();
    return QString();
}

} // namespace

bool popplerTool(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

int pdfPageCount(const QString &pdf)
{
    // An empty string does not convert, so a failed run gives -1 and not 0 pages.
    bool ok = false;
    const int n = infoLine(pdf, QStringLiteral("Pages:")).toInt(&ok);
    return ok ? n : -1;
}

QString pdfPageSize(const QString &pdf)
{
    return infoLine(pdf, QStringLiteral("Page size:"));
}

QString pdfText(const QString &pdf, int page)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The closing "-" sends the text to standard output, where run() reads it; without it
    // pdftotext writes a text file.
    args << pdf << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

QImage pdfPage(const QString &pdf, int page, int dpi)
{
    // The folder goes away on return, so the image has to be loaded before that.
    QTemporaryDir dir;
    if (!dir.isValid())
        return QImage();
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QProcess p;
    // With -singlefile pdftoppm adds no page number, so the file is exactly prefix + ".png".
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf,
             prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QImage();
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

namespace {

QList<PdfWord> wordsIn(QStringView html)
{
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        // "&amp;" comes last: the text "&amp;lt;" must become "&lt;", and decoding it first would
        // give "<".
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.append(PdfWord{text, QRectF(topLeft, bottomRight)});
    }
    return words;
}

} // namespace

QList<PdfWord> pdfWords(const QString &pdf, int page)
{
    return wordsIn(run(QStringLiteral("pdftotext"),
                       {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                        QString::number(page), pdf, QStringLiteral("-")}));
}

QList<QList<PdfWord>> pdfWordsOfPages(const QString &pdf, int first, int last)
{
    QStringList args{QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(first)};
    if (last > 0)
        args << QStringLiteral("-l") << QString::number(last);
    const QString html = run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
    QList<QList<PdfWord>> pages;
    const QString open = QStringLiteral("<page ");
    // A slice runs to the next "<page " or, for the last page, to the end. A page without words
    // still adds an empty list, so entry i is page first + i.
    for (qsizetype at = html.indexOf(open); at >= 0;) {
        const qsizetype next = html.indexOf(open, at + open.size());
        pages.append(wordsIn(QStringView(html).mid(at, next < 0 ? html.size() - at : next - at)));
        at = next;
    }
    return pages;
}
