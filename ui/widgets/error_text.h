#pragma once

// The text a box shows for an error: our own refusals as written, database failures in the
// database's form ("Veritabanı hatası: ..."), anything else without a library's words.

#include <QString>

#include <exception>

QString shown_error(const std::exception& error);
