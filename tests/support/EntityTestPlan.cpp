/*
 * Puts a plan text on disk before a storage opens it, and reads a saved element back as raw bytes.
 */
#include "EntityTestPlan.h"

#include <QFile>

#include <gtest/gtest.h>

Plan::Plan(const QByteArray &text)
{
    path = dir.filePath(QStringLiteral("plan.ini"));
    // Tests for null, not empty: QByteArray("") still creates a file, of 0 bytes. The QFile closes
    // with this block, before the storage opens the path.
    if (!text.isNull()) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    media = std::make_shared<TPMXINIFIle>(path);
}

QByteArray savedPlan(TPMXEntityFactory &factory, TPMXGanttObject *what)
{
    Plan out;
    out.media->beginSave();
    factory.saveObject(QStringLiteral("root"), *out.media, what);
    // The file is read back from disk next, so the saved content has to be written out first.
    out.media->flush();
    QFile file(out.path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEntityTestNode *node(TPMXGanttObject *o)
{
    return dynamic_cast<TEntityTestNode *>(o);
}
