#pragma once

#include "tarveno_export.h"
// The exception classes the components raise. `Exception` carries a
// user-readable message; subclasses tell the kind of failure.

#include <QString>
#include <exception>
#include <stdexcept>

namespace tarveno {

// The base of the components' exceptions: a message for the user (Message()).
class TARVENO_EXPORT Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

// Text that does not convert to the asked type (numbers, dates, colours).
class EConvertError : public Exception { using Exception::Exception; };
// A file could not be opened, read or written.
class EInOutError : public Exception { using Exception::Exception; };
// An index outside a list.
class EListError : public Exception { using Exception::Exception; };

// The message of a caught exception, for a message box or a log line:
// an `Exception`'s own text, else what() of a standard one.
inline QString ExceptionMessage(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const Exception &x) {
        return x.Message();
    } catch (const std::exception &x) {
        return QString::fromLocal8Bit(x.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace tarveno
