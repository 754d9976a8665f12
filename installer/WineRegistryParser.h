#pragma once
// A registry file of Wine's read into its pieces, every byte kept:
//
//     WINE REGISTRY Version 2          the signature line
//     ;; All keys relative to \\Machine  comments, options (#arch=win32)
//     [Software\\Borland] 1700000000   a section: the header of a key,
//     #time=1da1b2c3d4e5f60               its options,
//     "RootDir"="C:\\Delphi7\\"          its values, and what follows them
//
// Section headers, value names and string values ("..", str:"..",
// str(2):"..") are understood; every other value (dword, hex, multi
// strings) is only checked as Wine's loader checks it, and kept as its
// bytes, a binary value with its continuation lines. The text that joins
// the pieces again is the file as it was read.
//
// A file that Wine itself would complain about is damaged: parsing it
// answers the line and what is wrong there, and the whole file as one piece.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The first line of every registry file Wine reads.
inline constexpr char kWineRegistrySignature[] = "WINE REGISTRY Version 2";

enum class TWineRegValueKind { String, ExpandString, Other };

// One line of the file, or a value with its continuation lines.
struct TWineRegItem {
    QByteArray raw; // with its line ends
    enum Kind { Other, Header, Time, Value } kind = Other;
    QString name;   // values: the name; "" for @
    TWineRegValueKind valueKind = TWineRegValueKind::Other;
    QString data;   // string kinds only
};

// A key as the file writes it: its header, then what follows up to the next.
struct TWineRegSection {
    QStringList path;                // components as written
    std::vector<TWineRegItem> items; // the header line first
};

struct TWineRegPieces {
    std::vector<TWineRegItem> prologue; // before the first key, the signature first
    std::vector<TWineRegSection> sections;
    QString error;               // "line 12: a value without a key"; empty when sound
    QString arch;                // "win32", "win64" or "" (the "#arch=" line before the first key)
    QByteArray lineEnd = "\n";   // the first line's, "\r\n" or "\n"
};

TWineRegPieces parseWineRegistry(const QByteArray &bytes);
