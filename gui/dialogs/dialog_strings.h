// The string resources of the dialogs, by id, as UTF-8 (the shell's own table serves the
// ids it holds).
#pragma once

#include <QString>

#include <string>

std::string DialogString(unsigned id);
inline QString DialogQString(unsigned id) { return QString::fromStdString(DialogString(id)); }
