#pragma once
// A platform header as it should be.

#include <QString>

class QPainter;

namespace tarveno {

struct TKept {
    QString name;
};

} // namespace tarveno
