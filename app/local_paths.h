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

// Whether the file name (the last part of path) holds '*' or '?'.  The save
// dialogs start with a pattern such as "*.pcs", and Save pressed at once
// hands it back as the name; no such file is made.
inline bool is_pattern_name(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return path.find_first_of("*?", slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}
inline const char* pattern_name_reason()
{
    return "a name holding * or ? is a pattern, not a file name";
}

#endif
