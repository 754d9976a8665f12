#pragma once
// The fixture of the data source's tests: a temporary folder for the plans a
// test saves and loads, the current directory put back after each test
// (loading an INI plan makes its folder the current one), and a recorder of
// the messages the test's data sources show.

#include "RecordingMessageService.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A file in the test's folder.
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QString savedCwd;
    ScopedMessageRecorder rec;
};
