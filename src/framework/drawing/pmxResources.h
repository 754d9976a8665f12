#pragma once

#include "tarveno_export.h"
// Picture resources: a picture (bitmap or JPEG image) that picture bars,
// milestones and the glyphs of a fill show, stored as a file beside the plan.
//
// SAVING. The picture's owner writes the resource's object id under its own
// key and then calls the resource's doSave(objID, ...) directly. The file
// name is made from the object id with every character that is unsafe in a
// file name replaced by "_" (ShortForbiddenChars, path separators and
// control characters), so nothing is written outside the plan's folder.
// Every picture is saved: a bitmap as ".bmp", a JPEG image as ".jpg", any
// other picture converted to a bitmap. The plan names the file relative to
// its own folder.
//
// LOADING. The stored file name is accepted only when it names a file inside
// the plan's folder: a bare file name, or an absolute path whose folder is
// the plan's folder (the form older plans hold). Anything else (other
// absolute paths, "..", subfolders), a file that is missing, not a regular
// file, larger than PMXMaxPictureFileSize or unreadable, and a MIME type the
// table lacks, leave the resource with an empty picture and not Valid; a log
// line (addlog) tells why, and the plan goes on loading.

#include <QString>

#include <array>
#include <memory>

#include "pmxGanttEntities.h"

namespace tarveno { class TGraphic; }

// Base of resources: an id and whether the content was loaded from a file.
class TARVENO_EXPORT TPMXResource : public TPMXGanttObject {
    PMX_CLASS(TPMXResource)
public:
    explicit TPMXResource(const QString &ResourceID);
    ~TPMXResource() override;

    bool Valid() const { return FValid; }
    const QString &ResourceID() const { return FResourceID; }

protected:
    bool FValid = false;
    QString FResourceID;
};

// The base of the stored forms of resources.
class TPMXResourcePersistence : public TPMXPersistence {};

// Creates a new, empty picture of one class.
using TClassGraphic = std::unique_ptr<tarveno::TGraphic> (*)();

// One row of the table of picture kinds: a MIME type and the picture class that
// reads it.
struct TARVENO_EXPORT TPMXMimeTypeGraphicEntry {
    const char *MimeType;
    TClassGraphic ClassGraphic;
};

// "image/bmp" bitmap, "image/jpg" and "image/jpeg" JPEG image.
extern TARVENO_EXPORT const std::array<TPMXMimeTypeGraphicEntry, 3> PMXMimeTypeGraphics;
// The picture class for a MIME type (exact comparison; the last match
// counts), or nullptr.
TARVENO_EXPORT TClassGraphic pmxGraphicClassForMimeType(const QString &MimeType);

// The characters replaced by "_" in the name of a picture file, as a set:
// blank, double quote, single quote, + : ; < = > ? [ \ ] |.
extern TARVENO_EXPORT const QString ShortForbiddenChars;
// objID + extension with the characters of ShortForbiddenChars, "/", "*",
// and control characters (below 32, and 127) replaced by "_". Characters
// above code 127 are kept.
TARVENO_EXPORT QString pmxPictureFileName(const QString &objID, const QString &extension);

// Picture files larger than this are not read.
constexpr qint64 PMXMaxPictureFileSize = 32 * 1024 * 1024;

// The file that a stored picture name stands for, when the name is accepted
// (see LOADING above): true and `resolved` the path in `planFolder`; false
// and `why` the reason otherwise. Only the name is checked here, not the
// file.
TARVENO_EXPORT bool pmxResolvePictureFile(const QString &planFolder, const QString &storedName, QString &resolved, QString &why);

// A picture resource. Published (from TPMXResource): "Valid", "ResourceID",
// both read-only. The
// picture itself is reached through Picture()/setPicture.
class TARVENO_EXPORT TPMXPictureResource : public TPMXResource {
    PMX_CLASS(TPMXPictureResource)
public:
    // The id, and a placeholder: a white 100 x 100 bitmap with both
    // diagonals drawn in black.
    explicit TPMXPictureResource(const QString &ResourceID);
    ~TPMXPictureResource() override;

    // Never nullptr; owned by the resource.
    tarveno::TGraphic *Picture() const { return FPicture.get(); }
    // Takes the picture (nullptr keeps the one there).
    void setPicture(std::unique_ptr<tarveno::TGraphic> Value);

    // The file the picture was loaded from; empty for a picture made in
    // memory.
    const QString &FileName() const { return FFileName; }
    const QString &MimeType() const { return FMimeType; }
    void setMimeType(const QString &Value) { FMimeType = Value; }

    // Keys in order: "typeID" = "Picture Resource", "mimetype", "filename".
    // The picture is stored through ds.setGraphic (see SAVING above); a MIME
    // type that is empty, or that the table gives another picture class
    // than the picture's, becomes "image/bmp" or "image/jpg" (and stays so
    // in the resource). A picture whose file was refused when loading is
    // saved with the reference it was loaded with (its placeholder is not
    // written); when the picture cannot be written, the reference it had
    // stays.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // Loads the picture from `path` as `MimeType` (see LOADING above for the
    // checks on the file). On success the resource is Valid and keeps path
    // and MIME type; otherwise the picture is empty, the reason is logged
    // and false is answered.
    bool loadPicture(const QString &path, const QString &MimeType);

private:
    friend class TPMXPictureResourcePersistence;
    QString FFileName;
    // The stored name of a picture refused when loading (until setPicture).
    QString FRefusedReference;
    QString FMimeType;
    std::unique_ptr<tarveno::TGraphic> FPicture;
};

// Reads "filename" (default empty) and "mimetype" (default "image/bmp"),
// builds the resource and loads its picture from the plan's folder (the
// folder of the storage's path when it is a file storage).
class TARVENO_EXPORT TPMXPictureResourcePersistence : public TPMXResourcePersistence {
public:
    TPMXPictureResourcePersistence();
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Picture Resource")

    QString FFileName;
    QString FMimeType;
};
