#pragma once

#include "tarveno_export.h"
// Texts as plan and print-profile files keep them: one bound on their
// length, applied alike when a file is saved and when it is loaded; the one
// thing of a QString that UTF-8 cannot hold; and the markers that keep a
// multi-line value on one line of an INI file.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tarveno {

// The longest text a stored value keeps, in UTF-16 code units: no cell,
// bar or page title shows more, and a hostile file cannot hand the painters
// a text of a gigabyte.
inline constexpr qsizetype MaxStoredTextLength = 65536;

// How long `text` is when cut to at most `limit` code units: its own length
// when it is no longer, else `limit`, or one less where `limit` would fall
// between the two halves of a surrogate pair.
TARVENO_EXPORT qsizetype StoredTextLength(QStringView text, qsizetype limit = MaxStoredTextLength);

// True when `text` holds a surrogate without its other half. Such a unit is
// no character: UTF-8 has no form for it.
TARVENO_EXPORT bool HasLoneSurrogate(QStringView text);
// `text` with each lone surrogate replaced by U+FFFD (the replacement
// character); pairs stay.
TARVENO_EXPORT QString ReplaceLoneSurrogates(QStringView text);
// UTF-8 of `text`, a lone surrogate written as U+FFFD (QString::toUtf8
// would write "?").
TARVENO_EXPORT QByteArray StoredTextUtf8(QStringView text);

// Each line break of `text` as the marker of its kind, so that the value
// keeps one line: "_NEXTLINESEPARATORCR_" for CR LF (the framework's line
// break, and the only marker older files hold; the print profiles write it
// themselves), "_NEXTLINESEPARATORLF_" for a lone LF,
// "_NEXTLINESEPARATORCRONLY_" for a lone CR.
QString EncodeLineBreaks(QStringView text);
// Each marker of `text` turned back into its line break; the start that
// every marker shares, without one of the endings, stays text.
QString DecodeLineBreaks(QString text);
// True when `text` holds a CR or LF.
bool HoldsLineBreak(QStringView text);
// True when the bytes hold the start every marker shares: only then may
// DecodeLineBreaks change them.
bool HoldsLineBreakMarker(const char *bytes, qsizetype n);

} // namespace tarveno
