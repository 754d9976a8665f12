#pragma once
// An INI file with the semantics plan and profile files rely on: section and
// key names are matched without regard to case; sections and keys keep the
// order in which they were first written; values are stored unescaped.
//
// The content is held in memory with a hash index. `UpdateFile` writes it in
// one go, atomically (a temporary file in the same folder, then a rename), so
// an interrupted save never leaves a half-written file. Reading a missing
// file gives an empty content; reading errors never raise, write errors
// raise EInOutError from `UpdateFile`.

#include <QString>
#include <QStringList>
#include <memory>

class TIniFile {
public:
    // Loads `fileName` if it exists. Lines without "=" outside a section,
    // blank lines and ";" comments are ignored; a repeated section is merged
    // into the first one, a repeated key keeps its first value.
    explicit TIniFile(const QString &fileName);
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    const QString &FileName() const;

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Decimal or "0x"/"$" hexadecimal; any other text gives `def`.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // A nonzero integer is true; text that is not a number gives `def`.
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    // Text that does not convert gives `def`.
    double ReadFloat(const QString &section, const QString &key, double def) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void WriteFloat(const QString &section, const QString &key, double value);

    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const; // the keys, in order
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    // Drops every section (the next UpdateFile writes an empty file).
    void Clear();

    // True when content changed since loading or the last UpdateFile.
    bool Modified() const;
    // Writes the content to FileName atomically; raises EInOutError.
    void UpdateFile();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
