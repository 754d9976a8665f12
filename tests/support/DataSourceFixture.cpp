/*
 * Notes the current directory before each test and returns there afterwards.
 */
#include "DataSourceFixture.h"

#include <QDir>

void DataSourceTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    savedCwd = QDir::currentPath();
}

void DataSourceTest::TearDown()
{
    QDir::setCurrent(savedCwd);
}
