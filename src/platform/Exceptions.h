#pragma once
// The exception classes the components raise. `Exception` carries a
// user-readable message; subclasses tell the kind of failure.

#include <QString>
#include <stdexcept>

class Exception : public std::runtime_error {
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
