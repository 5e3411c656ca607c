// File names between Qt and the C library.
#ifndef KORVEL_APP_LOCAL_PATHS_H
#define KORVEL_APP_LOCAL_PATHS_H

#include <QFile>
#include <QString>

#include <string>

// The file name as the system spells it, in the local 8-bit encoding: a
// Latin-1 conversion would turn every other character into '?' and so name
// another file.
inline std::string local_path(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString display_path(const std::string& path) { return QFile::decodeName(path.c_str()); }

#endif
