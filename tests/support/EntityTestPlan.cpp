#include "EntityTestPlan.h"

#include <QFile>

#include <gtest/gtest.h>

Plan::Plan(const QByteArray &text)
{
    path = dir.filePath(QStringLiteral("plan.ini"));
    if (!text.isNull()) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    media = std::make_shared<TPMXINIFIle>(path);
}

TEntityTestNode *node(TPMXGanttObject *o)
{
    return dynamic_cast<TEntityTestNode *>(o);
}
