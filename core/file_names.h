#pragma once

// Proposed file names built from names the user typed (products, depots).

#include <QString>

namespace core {

// Blanks, "/" and "\" written as "_", so a proposal never points a save dialog into another folder.
QString bare_file_name(QString name);

}  // namespace core
