/*
 * Replaces five common Windows face names with one free face, by lookup or through Qt's
 * substitution table.
 */
#include "FontMap.h"

#include <QFont>

namespace tarveno {

namespace {
const char *const kFreeSans = "Liberation Sans";
const char *const kMappedFaces[] = {"Arial", "MS Sans Serif", "Tahoma", "Microsoft Sans Serif", "Segoe UI"};
}

QString pmxMappedFace(const QString &face)
{
    // Whole names are compared without regard to case: "ARIAL" is mapped, "Arial Black" stays.
    for (const char *f : kMappedFaces)
        if (face.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(kFreeSans);
    return face;
}

void pmxInstallFontSubstitutions()
{
    for (const char *f : kMappedFaces)
        QFont::insertSubstitution(QString::fromLatin1(f), QString::fromLatin1(kFreeSans));
}

} // namespace tarveno
