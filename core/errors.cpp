#include "core/errors.h"

#include <QString>

namespace core {

RidodaError::RidodaError(const std::string& message) : std::runtime_error(message) {}
RidodaError::RidodaError(const QString& message) : std::runtime_error(message.toStdString()) {}
QString RidodaError::qmessage() const { return QString::fromUtf8(what()); }

DatabaseError::DatabaseError(const QString& message, unsigned int server_errno)
    : RidodaError(message), errno_(server_errno) {}

}  // namespace core
