#pragma once
// One registry file of a Wine prefix as keys and values: the questions the
// installer asks of it, and the one change it makes. Its pieces are those
// the parser found (WineRegistryParser.h), each kept as its bytes.
//
// Keys are matched as Wine matches them, by the upper-case forms of their
// components, as are value names. A key written twice holds the values of
// both, the later one winning. Writing a string value changes that value's
// line (or adds one, or a section in Wine's order) and the modification
// time of its key; every other byte stays as it was. A damaged file answers
// no question truly and must not be written (setString asserts).

#include "WineRegistryParser.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TWineRegistryFile {
public:
    // The first line of every registry file Wine reads.
    static constexpr const char *kSignature = kWineRegistrySignature; // "WINE REGISTRY Version 2"

    using ValueKind = TWineRegValueKind;
    struct Value {
        QString name; // "" for the default value (@)
        ValueKind kind = ValueKind::Other;
        QString data; // string kinds only
    };

    TWineRegistryFile() = default;
    // Parses `bytes`. A damaged file keeps its bytes and its error.
    explicit TWineRegistryFile(const QByteArray &bytes);

    bool isDamaged() const { return !m_error.isEmpty(); }
    // "line 12: a value without a key"; empty when the file is sound.
    QString error() const { return m_error; }
    // The bytes of the file, with the changes made.
    QByteArray bytes() const;
    // "win32", "win64" or "" (the "#arch=" line before the first key).
    QString arch() const { return m_arch; }

    // Key paths relative to the file's root, with "\" separators.
    bool keyExists(const QString &path) const;
    std::optional<QStringList> valueNames(const QString &path) const;
    std::optional<Value> value(const QString &path, const QString &name) const;
    // Writes a string value (REG_SZ) and stamps the key with `now`.
    void setString(const QString &path, const QString &name, const QString &data, const QDateTime &now);

    // Wine's escapes (WineRegistryText.h), for tests and for writers of
    // fixture files. escapeString("C:\\a\"b") is C:\\\\a\\\"b as the file
    // shows it.
    static QByteArray escapeString(const QString &text, const char *escapes = "\"");
    // Parses an escaped string up to the unescaped `end` character; answers
    // the index after it in `pos`, or false when the string does not end.
    static bool unescapeString(const QByteArray &line, int &pos, char end, QString &out);

private:
    using Item = TWineRegItem;
    using Section = TWineRegSection;

    Section *findSection(const QStringList &path);
    const Section *findLastSection(const QStringList &path) const;
    static bool samePath(const QStringList &a, const QStringList &b);
    static bool isBelow(const QStringList &key, const QStringList &ancestor);
    static int compareNames(const QString &a, const QString &b);
    static int comparePaths(const QStringList &a, const QStringList &b);
    static QByteArray headerLine(const QByteArray &escapedPath, const QDateTime &now);
    static QByteArray timeLine(const QDateTime &now);
    static QByteArray valueLine(const QString &name, const QString &data);
    // The change of setString when the key has a section already.
    void stamp(Section &section, const QDateTime &now);
    void insertSection(Section section);

    std::vector<Item> m_prologue;
    std::vector<Section> m_sections;
    QString m_error;
    QString m_arch;
    QByteArray m_lineEnd = "\n";
};
