#include "IniReader.h"

namespace IniDetail {

IndexResult Reader::build(int fd, qint64 maxSize, QString &why, QByteArray &whole)
{
    return indexFile(fd, maxSize, index, bytes, why, whole);
}

void Reader::buildFrom(const QByteArray &text)
{
    indexText(text, index, bytes);
}

} // namespace IniDetail
