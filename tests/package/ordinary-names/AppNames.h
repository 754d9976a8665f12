// The application's own types and functions, with ordinary names that the
// library's platform layer has too (in namespace tarveno): each is of
// another kind than the library's, so that a library name in the global
// namespace would clash with it at compile time.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <cmath>
#include <utility>

class Exception {
public:
    explicit Exception(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

struct TPoint {
    double x = 0;
    double y = 0;
};

struct TRect {
    TPoint topLeft;
    double width = 0;
    double height = 0;
};

using TColor = QColor;

struct TFont {
    QString family;
    double points = 0;
};

class TDateTime {
public:
    QDateTime value;
};

class TCanvas {
public:
    void stroke() { ++m_strokes; }
    int strokes() const { return m_strokes; }

private:
    int m_strokes = 0;
};

class TIniFile {
public:
    explicit TIniFile(QString path) : m_path(std::move(path)) {}
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// Halves up, where the library's rounds them to even.
inline int Round(double value)
{
    return int(std::floor(value + 0.5));
}
