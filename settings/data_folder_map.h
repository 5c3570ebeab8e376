// The handset's data folders on the host: handset paths "/ms/..." (the handset storage)
// and "/mc/..." (the memory card) map into the two host folders the open project names.
// Handset names reach the host as UTF-8 (the form in which this system stores Shift_JIS
// file names). A path that would leave its root folder ("..", a name with '\\' or ':',
// a control character, a symbolic link that leads out of the root) maps to nothing.
// It lives in the settings library so that the graphics image utilities (ImageUtil's
// masks by file name) reach it without the device layer; the platform main hands over
// the open project's folders at every power-on.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kDataFolderHostPathBytes = 1024;

// The host folders of the handset storage and the memory card; empty for none.
void DataFolderSetRoots(const char* storageRoot, const char* cardRoot);
// 0 with the host path, 2 for a bare root ("/ms/", "/mc/") with the root's host folder,
// -11 for any other beginning, an empty path, a root that is not set, an escape from the
// root or a host path over 512 characters.
std::int32_t DataFolderMapPath(const char* handsetPath, char hostPath[kDataFolderHostPathBytes]);
// Mode 1 read, 2 write (an existing file, neither created nor emptied), through the one
// opener (host_file_open.h): a file descriptor, or -1.
std::int32_t DataFolderOpenFile(const char* hostPath, std::int32_t mode);
