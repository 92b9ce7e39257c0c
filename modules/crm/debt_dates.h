#pragma once

#include <QString>
#include <QVariant>

namespace crm {

// A stored debt date to display text "DD.MM.YYYY": dates and date-times lose their time, ISO
// texts ("2024-03-07", "2024-03-07T10:15:00Z", "2024-03-07 10:15:00+03:00") are read, any other
// text comes back as it was; null, empty or false gives "".
QString fmt_date(const QVariant& value);

}  // namespace crm
