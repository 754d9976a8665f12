#pragma once

#include "tarveno_export.h"
// The storage interface of plans and its storages.
//
// IPMXMedia reads and writes typed values under an object id (the section)
// and a property id (the key); it knows nothing of elements. Storages are
// shared: TPMXMediaFactory::CreateMedia answers a std::shared_ptr, and a
// storage lives as long as someone holds it (the data source holds the one
// it loaded from). Element code receives the storage as `IPMXMedia &`.
//
// Getters: `propVal` always receives a value (the stored one, else the
// default; arrays are emptied first); the result tells whether the storage
// holds the key, as each storage says below.
//
// Saving a plan is bracketed: beginSave() starts a new content (the INI
// storage empties its file's content, so keys of an earlier plan do not
// survive), the writes follow, and flush() writes the result out once. The
// data source saves with
//     media->beginSave(); factory.saveObject("root", *media, root); media->flush();
// Writes made without beginSave add to the content that is there.

#include <QAnyStringView>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "Color.h"
#include "DateTime.h"
#include "StoredText.h"

namespace tarveno { class TGraphic; }
namespace tarveno { class TIniFile; }
namespace tarveno { class TIniFileWriter; }

using intArray = std::vector<int>;
using stringArray = QStringList;
using boolArray = std::vector<bool>;
using extendedArray = std::vector<double>;

// A storage of a plan: typed values by object id and key, read and written (see
// the top).
class TARVENO_EXPORT IPMXMedia {
public:
    virtual ~IPMXMedia() = default;

    virtual bool getIntProperty(const QString &objID, const QString &propID, int def, int &propVal) = 0;
    virtual bool getIntArrayProperty(const QString &objID, const QString &propID, intArray &propVal) = 0;
    virtual bool getStrProperty(const QString &objID, const QString &propID, const QString &def, QString &propVal) = 0;
    virtual bool getStrArrayProperty(const QString &objID, const QString &propID, stringArray &propVal) = 0;
    virtual bool getBoolProperty(const QString &objID, const QString &propID, bool def, bool &propVal) = 0;
    virtual bool getBoolArrayProperty(const QString &objID, const QString &propID, boolArray &propVal) = 0;
    virtual bool getRealProperty(const QString &objID, const QString &propID, double def, double &propVal) = 0;
    virtual bool getRealArrayProperty(const QString &objID, const QString &propID, extendedArray &propVal) = 0;
    // For readers that only compare a text (the loader resolving ids): the
    // text getStrProperty or getStrArrayProperty would answer, viewed where
    // the storage keeps it, valid until the storage reads another object or
    // changes (reads of the same object keep it: read the views of one
    // object, and copy what must outlive them, before reading the next
    // object). False when
    // the answer would not be that plain text (an absent key or element, a
    // text that would be cut or warned about) or the storage keeps no text:
    // the reader then uses getStrProperty or getStrArrayProperty.
    virtual bool viewStrProperty(const QString &objID, const QString &propID, QAnyStringView &propVal);
    virtual bool viewStrArrayProperty(const QString &objID, const QString &propID, std::vector<QAnyStringView> &propVal);
    virtual void setIntProperty(const QString &objID, const QString &propID, int propVal) = 0;
    virtual void setIntArrayProperty(const QString &objID, const QString &propID, const intArray &propVal) = 0;
    virtual void setStrProperty(const QString &objID, const QString &propID, const QString &propVal) = 0;
    virtual void setStrArrayProperty(const QString &objID, const QString &propID, const stringArray &propVal) = 0;
    virtual void setBoolProperty(const QString &objID, const QString &propID, bool propVal) = 0;
    virtual void setBoolArrayProperty(const QString &objID, const QString &propID, const boolArray &propVal) = 0;
    virtual void setRealProperty(const QString &objID, const QString &propID, double propVal) = 0;
    virtual void setRealArrayProperty(const QString &objID, const QString &propID, const extendedArray &propVal) = 0;
    // A stored colour text that is neither a colour name nor a number gives
    // the default and a warning (see warn).
    virtual bool getColorProperty(const QString &objID, const QString &propID, tarveno::TColor def,
                                  tarveno::TColor &propVal)
        = 0;
    virtual void setColorProperty(const QString &objID, const QString &propID, tarveno::TColor propVal) = 0;
    // Stores a picture under `filename` beside the plan and answers the path
    // it was stored under, or "" when it could not be written (a warning
    // says why). `AGraphic` may be null (nothing is saved).
    virtual QString setGraphic(const QString &filename, const QString &MimeType, const tarveno::TGraphic *AGraphic) = 0;

    // Save bracket (see the top of this file). flush() raises EInOutError
    // when the storage cannot be written.
    virtual void beginSave() = 0;
    virtual void flush() = 0;

    // Shorthands for element code: the value read, or the default.
    int readInt(const QString &objID, const QString &propID, int def);
    QString readStr(const QString &objID, const QString &propID, const QString &def);
    bool readBool(const QString &objID, const QString &propID, bool def);
    double readReal(const QString &objID, const QString &propID, double def);
    tarveno::TColor readColor(const QString &objID, const QString &propID, tarveno::TColor def);
    stringArray readStrArray(const QString &objID, const QString &propID);

    // Checked reads of values whose range the plan's elements rely on. A
    // stored value outside the range gives `def` (readDate, readSpan) or the
    // nearest end of the range (readBoundedInt), with a warning:
    //  - readDate: a date between 1 January 1 and 31 December 9999;
    //  - readSpan: a length of time no longer than that range, either sign;
    //  - readBoundedInt: an integer within [lo, hi].
    tarveno::TDateTime readDate(const QString &objID, const QString &propID, tarveno::TDateTime def);
    double readSpan(const QString &objID, const QString &propID, double def);
    int readBoundedInt(const QString &objID, const QString &propID, int def, int lo, int hi);
    // A colour stored as text (ColorToString), `def` given as text too; an
    // empty text gives `def`, a text that is no colour `def` and a warning.
    tarveno::TColor readColorText(const QString &objID, const QString &propID, const QString &def);
    // The longest text a stored string value gives (MaxStoredTextLength):
    // the INI storage cuts longer ones when it saves them and when it reads
    // them, with a warning, so a text saved reads back as it was saved. A
    // cut never splits a surrogate pair.
    static constexpr qsizetype MaxTextLength = tarveno::MaxStoredTextLength;

    // An id or a key as a line shows it: whole up to 200 characters, else
    // its first 40 followed by "... (N characters)", so that a line that
    // names one stays short.
    static QString shownName(const QString &name);
    // An object id as a message names it: in double quotes, cut as
    // shownName cuts it; one of MaxTextLength characters or more (what
    // reading cut) is said to be too long to name an object.
    static QString quotedId(const QString &id);

    // Problems with stored values that were worked around while loading (a
    // value that does not convert, a date outside the valid range, an
    // unknown type id). Each is written to the log and kept, as
    // "<location>: [objID] propID: problem" (the first MaxWarnings of them;
    // warningCount() counts all; objID and propID as shownName shows them).
    void warn(const QString &objID, const QString &propID, const QString &problem);
    const stringArray &warnings() const { return FWarnings; }
    int warningCount() const { return FWarningCount; }
    static constexpr int MaxWarnings = 200;
    // Where the values come from, for messages (an INI storage's file).
    virtual QString location() const;
    // About how many objects the storage holds (an INI file's sections),
    // for a loader that sizes its tables once; 0 when it cannot tell.
    virtual std::size_t objectCountHint();
    // The loader reads nothing for a while (it works out what it loaded):
    // the storage may free what it keeps only to read faster; reads after
    // it answer as before. Does nothing by default.
    virtual void readingPaused();
    // A number for the stored object `objID` (an INI file's section), or -1
    // when none is stored. Ids the storage does not tell apart (sections
    // named alike without regard to case) share one. The numbers stay as
    // they are while nothing is written to the storage. objectNumberNearby
    // answers only what the storage finds without a search (for the INI
    // storage, the sections after the one read last and those read
    // lately), and -1 says nothing of the others. Both answer -1 by
    // default.
    virtual qint64 objectNumber(const QString &objID);
    virtual qint64 objectNumberNearby(const QString &objID);

private:
    stringArray FWarnings;
    int FWarningCount = 0;
};

using IPMXMediaPtr = std::shared_ptr<IPMXMedia>;

// The storage that keeps nothing, and the base of the other storages: scalar
// getters give the default and answer false, array getters give an empty
// array and answer false, setters do nothing, setGraphic answers
// "dummy filename that does not exists.", beginSave and flush do nothing.
class TARVENO_EXPORT TPMXDummyMedia : public IPMXMedia {
public:
    explicit TPMXDummyMedia(const QString &Path);
    ~TPMXDummyMedia() override;

    const QString &Path() const { return FPath; }

    bool getIntProperty(const QString &objID, const QString &propID, int def, int &propVal) override;
    bool getIntArrayProperty(const QString &objID, const QString &propID, intArray &propVal) override;
    bool getStrProperty(const QString &objID, const QString &propID, const QString &def, QString &propVal) override;
    bool getStrArrayProperty(const QString &objID, const QString &propID, stringArray &propVal) override;
    bool getBoolProperty(const QString &objID, const QString &propID, bool def, bool &propVal) override;
    bool getBoolArrayProperty(const QString &objID, const QString &propID, boolArray &propVal) override;
    bool getRealProperty(const QString &objID, const QString &propID, double def, double &propVal) override;
    bool getRealArrayProperty(const QString &objID, const QString &propID, extendedArray &propVal) override;
    void setIntProperty(const QString &objID, const QString &propID, int propVal) override;
    void setIntArrayProperty(const QString &objID, const QString &propID, const intArray &propVal) override;
    void setStrProperty(const QString &objID, const QString &propID, const QString &propVal) override;
    void setStrArrayProperty(const QString &objID, const QString &propID, const stringArray &propVal) override;
    void setBoolProperty(const QString &objID, const QString &propID, bool propVal) override;
    void setBoolArrayProperty(const QString &objID, const QString &propID, const boolArray &propVal) override;
    void setRealProperty(const QString &objID, const QString &propID, double propVal) override;
    void setRealArrayProperty(const QString &objID, const QString &propID, const extendedArray &propVal) override;
    bool getColorProperty(const QString &objID, const QString &propID, tarveno::TColor def,
                          tarveno::TColor &propVal) override;
    void setColorProperty(const QString &objID, const QString &propID, tarveno::TColor propVal) override;
    QString setGraphic(const QString &filename, const QString &MimeType, const tarveno::TGraphic *AGraphic) override;
    void beginSave() override;
    void flush() override;

protected:
    QString FPath;
};

// A plan in an INI file: one section per object id, one key per property id,
// both unchanged and matched without regard to case. Value forms: integers
// in decimal (reads also take "0x"/"$" hexadecimal), strings unchanged except
// for line breaks, Booleans "1"/"0" (any
// nonzero integer reads True), reals with FloatToStr, colours as
// ColorToString through setStrProperty, arrays as "key#count" then "key#0",
// "key#1", ... . Scalar getters answer whether the key exists, array getters
// whether "key#count" exists, getColorProperty always true.
//
// Texts come back as they were saved. Their line breaks (CR LF, the
// framework's form, and a lone LF or CR too) are stored as markers, one for
// each kind, that the INI class turns back into the same line breaks, so a
// multi-line text keeps its one line in the file; texts without line breaks
// are stored exactly as given, and plans written before the markers load
// unchanged. A text longer than MaxTextLength is saved cut, and a lone
// surrogate (half of a character, which UTF-8 cannot hold) is saved as
// U+FFFD; each with a warning.
//
// A file that holds a section twice, or a key twice in a section (names
// alike without regard to case), is read as one section whose repeated key
// keeps its first value; the load warns of the first such name once.
//
// The content lives in memory (TIniFile): beginSave empties it, flush writes
// it to the file in one go (atomically). Between the two, the writes stream
// into the file's bytes (TIniFileWriter), which go to a scratch file beside
// it in blocks, and nothing is kept to look them up; reading the storage, or
// ini(), during a save first turns what was written into the TIniFile
// content (the bytes are the same either way; EInOutError when writing the
// scratch file had failed).
// After a streamed flush the content is the file's, read again when it is
// next asked for. The destructor writes content
// changed since the last flush and swallows errors; call flush to see them.
// Only a regular file is read (TIniFile): loadError() says why another one
// was not. Values that do not convert give their default with a warning.
// Creating the storage leaves the process's current directory as it is:
// picture names are resolved against the plan's folder.
class TARVENO_EXPORT TPMXINIFIle : public TPMXDummyMedia {
public:
    // `loadFile` false: the content starts empty and the file is not read
    // (a storage made to save a plan).
    explicit TPMXINIFIle(const QString &Path, bool loadFile = true);
    ~TPMXINIFIle() override;

    tarveno::TIniFile &ini();
    // Drops what was written and not flushed, without writing anything (a
    // save that failed half way); the file stays as it is.
    void discard();
    // Why the file could not be read; empty when it was read or is missing.
    const QString &loadError() const;
    QString location() const override { return FPath; }
    std::size_t objectCountHint() override;
    void readingPaused() override;
    qint64 objectNumber(const QString &objID) override;
    qint64 objectNumberNearby(const QString &objID) override;

    bool getIntProperty(const QString &objID, const QString &propID, int def, int &propVal) override;
    bool getIntArrayProperty(const QString &objID, const QString &propID, intArray &propVal) override;
    bool getStrProperty(const QString &objID, const QString &propID, const QString &def, QString &propVal) override;
    bool getStrArrayProperty(const QString &objID, const QString &propID, stringArray &propVal) override;
    bool viewStrProperty(const QString &objID, const QString &propID, QAnyStringView &propVal) override;
    bool viewStrArrayProperty(const QString &objID, const QString &propID, std::vector<QAnyStringView> &propVal) override;
    bool getBoolProperty(const QString &objID, const QString &propID, bool def, bool &propVal) override;
    bool getBoolArrayProperty(const QString &objID, const QString &propID, boolArray &propVal) override;
    bool getRealProperty(const QString &objID, const QString &propID, double def, double &propVal) override;
    bool getRealArrayProperty(const QString &objID, const QString &propID, extendedArray &propVal) override;
    void setIntProperty(const QString &objID, const QString &propID, int propVal) override;
    void setIntArrayProperty(const QString &objID, const QString &propID, const intArray &propVal) override;
    void setStrProperty(const QString &objID, const QString &propID, const QString &propVal) override;
    void setStrArrayProperty(const QString &objID, const QString &propID, const stringArray &propVal) override;
    void setBoolProperty(const QString &objID, const QString &propID, bool propVal) override;
    void setBoolArrayProperty(const QString &objID, const QString &propID, const boolArray &propVal) override;
    void setRealProperty(const QString &objID, const QString &propID, double propVal) override;
    void setRealArrayProperty(const QString &objID, const QString &propID, const extendedArray &propVal) override;
    bool getColorProperty(const QString &objID, const QString &propID, tarveno::TColor def,
                          tarveno::TColor &propVal) override;
    void setColorProperty(const QString &objID, const QString &propID, tarveno::TColor propVal) override;
    // The folder of the INI file with its trailing separator, followed by
    // `filename`; for "image/bmp" and "image/jpg" the picture is saved there
    // (TAtomicFile: a temporary file renamed into place; a symbolic link or
    // anything but a regular file under that name is refused); for other
    // types nothing is saved. The path is answered, or "" with a warning
    // when the picture could not be written.
    QString setGraphic(const QString &filename, const QString &MimeType, const tarveno::TGraphic *AGraphic) override;
    void beginSave() override;
    void flush() override;

private:
    // The number of entries of array propID: -1 without "propID#count".
    // A count that does not convert, is negative or is lower than the
    // entries "propID#0", "propID#1", ... that the section lists gives the
    // number listed; one higher than them stays, its missing entries read
    // empty. Either is warned of, once for the array.
    int arrayCount(const QString &objID, const QString &propID);
    QSet<QString> FWarnedCounts;
    void warnUnparsed(const QString &objID, const QString &propID, const QString &kind, const QString &def);
    // Warns of the first name the loaded file holds twice.
    void watchRepeats();
    // Cuts `text` to MaxTextLength, with a warning, when it is longer.
    void boundText(const QString &objID, const QString &propID, QString &text);
    // The content, for reading: a streamed save is turned into it, and a
    // content that was flushed by streaming is read from the file again.
    tarveno::TIniFile &content();
    std::unique_ptr<tarveno::TIniFile> iniFile;
    // The save in progress (beginSave .. flush); null otherwise.
    std::unique_ptr<tarveno::TIniFileWriter> FWriter;
    // The file holds the last streamed flush, and iniFile is empty.
    bool FReloadPending = false;
};

// A storage class of the protocol table: makes a storage on a path.
using TClassPMXMedia = std::shared_ptr<IPMXMedia> (*)(const QString &Path);

// One row of the table of storage kinds: a protocol, its name and the class
// that makes the storage.
struct TARVENO_EXPORT TPMXMediaProtocolEntry {
    const char *Protocol;
    const char *MediaType;
    TClassPMXMedia MediaClass;
};

// The protocol table, searched in order: "default"/"*" (the built-in default
// plan), "file"/"ini" (TPMXINIFIle), "*"/"*" (TPMXDummyMedia).
// The default plan's storage, TPMXDefaultMedia, is its own unit; until it
// is built, the first row answers a TPMXDummyMedia (a plan with nothing in
// it, which the loader reports as a missing document).
extern TARVENO_EXPORT const TPMXMediaProtocolEntry PMXMediaProtocols[3];

// Storage strings: "protocol://path". Protocols compare exactly (case
// matters); the type is the suffix of the path's file name, compared
// without regard to case.
class TARVENO_EXPORT TPMXMediaFactory {
public:
    // The storage for `Storage`: the first protocol-table row whose Protocol
    // is the protocol or "*" and whose MediaType is the type or "*".
    static std::shared_ptr<IPMXMedia> CreateMedia(const QString &Storage);
    // The index of that row in PMXMediaProtocols (the last row matches
    // everything).
    static int ProtocolRow(const QString &Storage);
    // The text after the first "//"; empty without "//".
    static QString GetPath(const QString &Storage);
    // The text before the first ":"; "default" without ":".
    static QString GetProtocol(const QString &Storage);
    // The suffix of the file name the storage string ends in (the text after
    // its last "."), in lower case; "ini" when the file name has no ".".
    static QString GetType(const QString &Storage);
    // True when the string names a storage kind of the table other than the
    // one that keeps nothing.
    static bool NamesKnownKind(const QString &Storage);
};
