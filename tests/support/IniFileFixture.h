#pragma once
// The fixture of the INI file tests: a temporary folder for the files a test
// writes and reads, raw byte access to them, and a dump of everything a
// content holds, to compare two contents line by line.

#include "IniFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

class IniFileTest : public ::testing::Test {
protected:
    static std::string s(const QString &t) { return t.toStdString(); }

    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("plan.ini")) const { return dir.filePath(name); }

    // Writes `bytes` over `file`; a failure to open fails the calling test.
    void writeBytes(const QString &file, const QByteArray &bytes) const;
    // The whole file; empty when it cannot be read.
    QByteArray readBytes(const QString &file) const;
    // Everything the file holds, as "[section]" and "key=value" lines in order.
    static QStringList dump(const tarveno::TIniFile &ini);
};
