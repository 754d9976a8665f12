/*
 * Loads and saves pictures that a plan refers to by file name, accepting on load only names that
 * lie in the plan's own folder. doLoad reads the stored name and MIME type, pmxResolvePictureFile
 * turns the name into a path or refuses it, and loadPicture checks and reads the file. A name that
 * fails either step is kept in FRefusedReference, and doSave writes it back in place of a picture
 * until setPicture supplies a new one.
 */
#include "pmxResources.h"

#include <QDir>
#include <QFileInfo>

#include <typeinfo>

#include "Graphics.h"
#include "pmxCommon.h"
#include "pmxMedia.h"

using namespace tarveno;

PMX_PUBLISHED(TPMXResource, TPMXGanttObject,
              pmxProperty("Valid", &TPMXResource::Valid),
              pmxProperty("ResourceID", &TPMXResource::ResourceID))

PMX_PUBLISHED(TPMXPictureResource, TPMXResource)

PMX_DEFINE_PERSISTENCE(TPMXPictureResourcePersistence)

namespace {

// Gives each picture class a factory of the same signature, so the MIME table can hold plain
// function pointers.
template <class G>
std::unique_ptr<TGraphic> newGraphic()
{
    return std::make_unique<G>();
}

// A log line must not end the loading of a plan.
void logQuietly(const QString &text)
{
    try {
        addlog(text, false);
    } catch (const Exception &) {
    }
}

QString cleanFolder(const QString &folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// Compares the cleaned paths first, which also works for folders that do not exist, then the
// canonical paths, which see through symbolic links. A canonical path is empty for a missing
// folder, so without the isEmpty test two missing folders would count as the same.
bool sameFolder(const QString &a, const QString &b)
{
    if (cleanFolder(a) == cleanFolder(b))
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The folder of the plan a storage holds, or empty when it is not a file.
QString planFolderOf(IPMXMedia &ds)
{
    auto *media = dynamic_cast<TPMXDummyMedia *>(&ds);
    if (!media || media->Path().isEmpty())
        return QString();
    return QFileInfo(media->Path()).absolutePath();
}

// Rejects only the empty name and the two dot entries; the caller must already have ruled out
// separators.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

const std::array<TPMXMimeTypeGraphicEntry, 3> PMXMimeTypeGraphics = {{
    {"image/bmp", &newGraphic<TBitmap>},
    {"image/jpg", &newGraphic<TJPEGImage>},
    {"image/jpeg", &newGraphic<TJPEGImage>},
}};

// The match is exact and case-sensitive, and an unknown type gives nullptr, so callers test the
// result before calling it.
TClassGraphic pmxGraphicClassForMimeType(const QString &MimeType)
{
    TClassGraphic found = nullptr;
    for (const TPMXMimeTypeGraphicEntry &e : PMXMimeTypeGraphics)
        if (MimeType == QLatin1String(e.MimeType))
            found = e.ClassGraphic;
    return found;
}

const QString ShortForbiddenChars = QStringLiteral(" \"'+:;<=>?[\\]|");

// Replaces characters one for one and leaves dots alone, so the extension survives: "A/1:2" with
// ".bmp" becomes "A_1_2.bmp".
QString pmxPictureFileName(const QString &objID, const QString &extension)
{
    QString name = objID + extension;
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        if (ShortForbiddenChars.contains(c) || u == u'/' || u == u'*' || u < 32 || u == 127)
            c = QLatin1Char('_');
    }
    return name;
}

// Accepts a bare name or an absolute path directly inside the plan's folder. With the folder
// "/plans/a", both "p.bmp" and "/plans/a/p.bmp" give "/plans/a/p.bmp", while "sub/p.bmp" is
// refused as relative. On refusal `resolved` is empty and `why` holds the reason; on success `why`
// is left untouched.
bool pmxResolvePictureFile(const QString &planFolder, const QString &storedName, QString &resolved, QString &why)
{
    resolved.clear();
    if (storedName.isEmpty()) {
        why = QStringLiteral("no file name");
        return false;
    }
    if (planFolder.isEmpty()) {
        why = QStringLiteral("the plan has no folder");
        return false;
    }
    // System file calls commonly stop at a NUL, so the file opened could differ from the name
    // checked here.
    if (storedName.contains(QChar(0))) {
        why = QStringLiteral("the file name holds a NUL character");
        return false;
    }
    const QString folder = cleanFolder(planFolder);
    const bool hasSeparator = storedName.contains(QLatin1Char('/')) || storedName.contains(QLatin1Char('\\'));
    if (!hasSeparator) {
        if (!isPlainName(storedName)) {
            why = QStringLiteral("not a file name");
            return false;
        }
        resolved = folder + QLatin1Char('/') + storedName;
        return true;
    }
    if (storedName.contains(QLatin1Char('\\')) || !QDir::isAbsolutePath(storedName)) {
        why = QStringLiteral("not a file in the plan's folder");
        return false;
    }
    // Dot parts must be refused before the folder comparison, because cleaning the path would fold
    // them away: "/plans/a/../a/p.bmp" would otherwise pass as lying in "/plans/a".
    const QStringList parts = storedName.split(QLatin1Char('/'));
    for (const QString &p : parts)
        if (p == QLatin1String("..") || p == QLatin1String(".")) {
            why = QStringLiteral("the path holds \"..\" or \".\"");
            return false;
        }
    const QFileInfo fi(storedName);
    // A path ending in a slash, such as "/plans/a/", has the right folder but an empty file name,
    // which isPlainName catches.
    if (!isPlainName(fi.fileName()) || !sameFolder(fi.path(), folder)) {
        why = QStringLiteral("outside the plan's folder");
        return false;
    }
    resolved = folder + QLatin1Char('/') + fi.fileName();
    return true;
}

// ---------------------------------------------------------------------------
// TPMXResource

TPMXResource::TPMXResource(const QString &ResourceID) : FResourceID(ResourceID) {}
TPMXResource::~TPMXResource() = default;

// ---------------------------------------------------------------------------
// TPMXPictureResource

TPMXPictureResource::TPMXPictureResource(const QString &ResourceID) : TPMXResource(ResourceID)
{
    // Until a picture is set or loaded, the resource shows a crossed box. Both lines end one step
    // outside the 100 by 100 bitmap, so the corner pixels (99, 99) and (0, 99) lie before their
    // end points.
    auto placeholder = std::make_unique<TBitmap>(100, 100);
    TCanvas &c = placeholder->Canvas();
    c.Pen.Color = clBlack;
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    c.MoveTo(0, 0);
    c.LineTo(100, 100);
    c.MoveTo(99, 0);
    c.LineTo(-1, 100);
    c.Release();
    FPicture = std::move(placeholder);
}

TPMXPictureResource::~TPMXPictureResource() = default;

// A null value leaves the current picture in place. A real one also drops the refused name, or
// doSave would go on writing that name and never store the new picture.
void TPMXPictureResource::setPicture(std::unique_ptr<TGraphic> Value)
{
    if (Value) {
        FPicture = std::move(Value);
        FRefusedReference.clear();
    }
}

void TPMXPictureResource::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXPictureResourcePersistence::typeId());
    // The picture behind a refused name is not the user's, so nothing is written to a picture file
    // and the original reference survives a load and save unchanged.
    if (!FRefusedReference.isEmpty()) {
        ds.setStrProperty(objID, QStringLiteral("mimetype"), FMimeType);
        ds.setStrProperty(objID, QStringLiteral("filename"), FRefusedReference);
        return;
    }

    // Only bitmaps and JPEG images have a MIME type in the table; anything
    // else is stored as a bitmap so that the plan can load it back.
    const TGraphic *pic = FPicture.get();
    // Declared outside the branch because `pic` may point into it until setGraphic has run.
    std::unique_ptr<TGraphic> converted;
    const bool jpeg = dynamic_cast<const TJPEGImage *>(pic) != nullptr;
    if (!jpeg && !dynamic_cast<const TBitmap *>(pic)) {
        converted = std::make_unique<TBitmap>();
        converted->Assign(*pic);
        pic = converted.get();
    }
    const QString storageMime = jpeg ? QStringLiteral("image/jpg") : QStringLiteral("image/bmp");
    const QString fileName = pmxPictureFileName(objID, jpeg ? QStringLiteral(".jpg") : QStringLiteral(".bmp"));

    // Keep a MIME type the picture was loaded with ("image/jpeg") as long as
    // it names the picture's own class.
    bool mimeFits = false;
    // The exact classes are compared: "image/jpeg" stays for a TJPEGImage but becomes "image/bmp"
    // once the picture is a bitmap. An unknown type yields no class and is replaced too.
    if (TClassGraphic cls = pmxGraphicClassForMimeType(FMimeType)) {
        const std::unique_ptr<TGraphic> probe = cls();
        mimeFits = typeid(*probe) == typeid(*pic);
    }
    if (!mimeFits)
        FMimeType = storageMime;

    // The storage writes the types it knows by their table names; hand it
    // the one for the picture's class.
    QString path = ds.setGraphic(fileName, storageMime, pic);
    if (path.isEmpty())
        path = FFileName; // not written: the file it came from, if any
    QString stored = path;
    // A file in the plan's folder is stored by its bare name, which loading resolves against
    // wherever the plan then lies, so both can be moved together. Other paths are stored as they
    // are.
    const QString folder = planFolderOf(ds);
    if (!folder.isEmpty()) {
        const QFileInfo fi(path);
        if (fi.isAbsolute() && sameFolder(fi.path(), folder))
            stored = fi.fileName();
    }
    ds.setStrProperty(objID, QStringLiteral("mimetype"), FMimeType);
    ds.setStrProperty(objID, QStringLiteral("filename"), stored);
}

// The old picture is replaced before the checks, so a failure leaves a fresh object of the wanted
// class and FValid false. FFileName and FMimeType change only on success.
bool TPMXPictureResource::loadPicture(const QString &path, const QString &MimeType)
{
    const TClassGraphic cls = pmxGraphicClassForMimeType(MimeType);
    FPicture = cls ? cls() : std::make_unique<TBitmap>();
    FValid = false;

    QString problem;
    const QFileInfo fi(path);
    if (!cls)
        problem = QStringLiteral("unknown MIME type \"") + MimeType + QLatin1Char('"');
    else if (fi.isSymLink())
        problem = QStringLiteral("a symbolic link");
    else if (!fi.exists())
        problem = QStringLiteral("missing");
    else if (!fi.isFile())
        problem = QStringLiteral("not a regular file");
    else if (fi.size() > PMXMaxPictureFileSize)
        problem = QStringLiteral("larger than %1 bytes").arg(PMXMaxPictureFileSize);
    else if (!FPicture->LoadFromFile(path))
        problem = QStringLiteral("not readable as ") + MimeType;
    if (!problem.isEmpty()) {
        logQuietly(QStringLiteral("Picture resource \"") + FResourceID + QStringLiteral("\": file \"") + path +
                   QStringLiteral("\" ") + problem + QStringLiteral("; the picture stays empty"));
        return false;
    }
    FValid = true;
    FFileName = path;
    FMimeType = MimeType;
    return true;
}

// ---------------------------------------------------------------------------
// TPMXPictureResourcePersistence

TPMXPictureResourcePersistence::TPMXPictureResourcePersistence() = default;

// Returns a resource even when the picture cannot be had, so a bad reference does not stop the
// plan from loading.
std::unique_ptr<TPMXGanttObject> TPMXPictureResourcePersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                         TPMXEntityFactory &)
{
    FFileName = ds.readStr(objID, QStringLiteral("filename"), QString());
    FMimeType = ds.readStr(objID, QStringLiteral("mimetype"), QStringLiteral("image/bmp"));
    auto res = std::make_unique<TPMXPictureResource>(objID);
    // Set before loading, since loadPicture stores the type only on success and doSave writes it
    // beside a refused name.
    res->FMimeType = FMimeType;

    QString path, why;
    if (pmxResolvePictureFile(planFolderOf(ds), FFileName, path, why)) {
        if (!res->loadPicture(path, FMimeType))
            res->FRefusedReference = FFileName;
    } else {
        // The file is not opened on this path; an empty picture of the stated class, or a bitmap
        // for an unknown type, replaces the constructor's crossed box.
        res->FRefusedReference = FFileName;
        const TClassGraphic cls = pmxGraphicClassForMimeType(FMimeType);
        res->FPicture = cls ? cls() : std::make_unique<TBitmap>();
        ds.warn(objID, QStringLiteral("filename"),
                QStringLiteral("picture file name \"") + FFileName + QStringLiteral("\" refused (") + why +
                    QStringLiteral("); the picture stays empty"));
    }
    return res;
}
