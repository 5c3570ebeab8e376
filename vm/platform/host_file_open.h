// The one opener of the handset's files on the host. Every read of handset data opens its
// file here: record stores, the application manager's databases and files (installed
// archives and descriptors, push, alarm and launch records, OTA files), the address book
// and the mail boxes, landmarks and the other CSV files, data folders, the input method's
// dictionary, project and settings files; every whole-file save goes through the one
// writer, PsaiReplaceHostFile (whole_files.h).
//
// The open never waits (O_NONBLOCK, cleared once the file passed: a FIFO or a device
// answers at once) and never follows a symbolic link at the file itself, so a link planted
// in the program folder neither imports an outside file nor, at the next save, copies one
// in; only the developer's own files, named on a command line or a class path, may be
// links. Then fstat decides: anything but a regular file (a FIFO, a socket, a folder, a
// device) is refused, and so is a file larger than its kind's limit, before a byte is
// read. A refusal names the file and the reason on the log (ERROR).
#pragma once

#include <cstdint>
#include <string>

enum class PsaiFileKind : std::uint8_t {
  kRecordStore,       // record-store files and their list
  kRecordJournal,     // a record-store commit's undo journal
  kApplicationFile,   // the application manager's files in the application and program folders
  kAddressBook,       // the address book, address.csv
  kMail,              // one mail of a mail box
  kCsvData,           // landmarks, locations, motion-sensor and karaoke samples, wake-up parameters, dcf.csv
  kDataFolderFile,    // a file of the handset storage or the memory card
  kDictionary,        // the input method's dictionary, IMDic.ini
  kSettings,          // project files, the start-up file, the ini files, vmsetting.txt, the help texts
  kBarcodeContent,    // the content file the barcode reader's data file names
  kEncoderScratch,    // an image encoder's scratch file (JPEGENC.DAT, ENCODED_FILE.JPG)
  kConsoleLog,        // the project's console log, only appended to
  kDeveloperFile,     // a descriptor, archive or class file the developer names: links followed
};

struct PsaiFilePolicy {
  const char* what;       // names the kind in a refusal ("an address book")
  std::int64_t maxBytes;  // the largest file of the kind its reader accepts
  bool followsLinks;      // the developer's own files only
};

PsaiFilePolicy PsaiFilePolicyOf(PsaiFileKind kind);
// The record stores' limit follows the handset's quota (RkFileInitialize sets it); a
// journal may hold the old contents of a whole quota's files besides its own records, twice.
void PsaiSetRecordStoreLimit(std::int64_t quotaBytes);

// Opens the file at a host path. flags: O_RDONLY, O_WRONLY or O_RDWR, with O_CREAT (new
// files get the permission bits) and O_TRUNC (applied only once the file passed). A
// descriptor, or -1 with errno: ENOENT for a missing file, ELOOP a symbolic link, EISDIR
// a folder, ENODEV another file that is not a regular one, EFBIG a file over the limit;
// the refusals among them are logged.
int PsaiHostFileOpen(const std::string& path, int flags, PsaiFileKind kind, unsigned permissions = 0600);
// The reason in words ("a FIFO, not a regular file") when this thread's last open was
// refused with the errno error; null otherwise (another errno, or the open passed).
const char* PsaiHostFileRefusal(int error);

// Reads an opened file from its position to the end, never more than maxBytes: false
// (errno EFBIG) for a longer file, or on a read error. The size is not trusted: a file
// that grows or shrinks while it is read gives what it holds.
bool PsaiHostFileReadOpened(int fd, std::int64_t maxBytes, std::string* bytes);
// The whole file at a host path, through PsaiHostFileOpen; false with errno as there.
// With createMissing, a missing file is first created empty (never through a link).
bool PsaiHostFileRead(const std::string& path, PsaiFileKind kind, std::string* bytes, bool createMissing = false);
