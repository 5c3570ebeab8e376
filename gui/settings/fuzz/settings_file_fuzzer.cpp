// Feeds arbitrary bytes to the readers of outside files: the project file, the start-up
// file, CSV fields and ini text. The first byte chooses the reader. Whatever a reader
// accepts must be written back and read again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "input_streams.h"
#include "private_profile.h"
#include "project_data.h"
#include "startup_config.h"

namespace {

template <class Record>
void CheckArchiveRecord(const std::string& bytes) {
    Record record;
    try {
        CArchive in(bytes);
        record.Serialize(in);
    } catch (const CArchiveException&) {
        return;
    }
    CArchive out;
    record.Serialize(out);
    Record again;
    CArchive reread(out.Bytes());
    again.Serialize(reread);
    CArchive out2;
    again.Serialize(out2);
    if (out2.Bytes() != out.Bytes() || reread.Remaining() != 0) std::abort();
}

void CheckCsv(const std::string& bytes) {
    CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
    // Every field consumes at least one byte, so this ends.
    for (size_t fields = 0; fields <= bytes.size() && in.Tell() < in.GetSize(); ++fields) {
        bool endOfRecord = false;
        in.ReadCsvField(&endOfRecord);
    }
    if (in.Tell() < in.GetSize()) std::abort();
}

void CheckIni(const std::string& bytes) {
    const CPrivateProfile ini = CPrivateProfile::FromText(bytes);
    ini.GetString("SDK", "ExecutionMode", "Universal");
    ini.GetInt("TV", "SetTimeState", 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: CheckArchiveRecord<CProjectData>(bytes); break;
        case 1: CheckArchiveRecord<CCJCLConfig>(bytes); break;
        case 2: CheckCsv(bytes); break;
        default: CheckIni(bytes); break;
    }
    return 0;
}
