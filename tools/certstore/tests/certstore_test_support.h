// Helpers of the certstore tests: a scratch folder, certificates made by the openssl
// command at test time, and runs of the real certstore program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace certstore_test {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

struct TestCertificate {
  std::string subject;  // as certstore lists it
  std::string pem;      // file paths
  std::string der;
  std::string key;
  std::int32_t listedSerial;
};

// Three self-signed certificates (alpha, beta, gamma), made once per test program.
// gamma has a 64-bit serial number.
const TestCertificate& alpha();
const TestCertificate& beta();
const TestCertificate& gamma();

struct RunResult {
  std::string out;
  std::string err;
  int exitCode = -1;
};

struct RunOptions {
  std::string argv0 = "certstore";
  std::string workingDir;      // empty: the test's own
  long fileSizeLimit = -1;     // RLIMIT_FSIZE in bytes for the child, -1 for none
  long memoryLimit = -1;       // RLIMIT_AS in bytes for the child, -1 for none; none under AddressSanitizer
};

RunResult runCertstore(const std::vector<std::string>& args, const RunOptions& options = {});

// Runs a shell command, failing the test when it does not exit 0; gives its stdout.
std::string shell(const std::string& command);

std::vector<std::uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::string readText(const std::string& path);

// A store built by the openssl command itself from the given PEM files, in order.
std::string opensslStore(const ScratchDir& dir, const std::string& name,
                         const std::vector<const TestCertificate*>& certificates);
// The subjects that `openssl pkcs7 -inform DER -print_certs` finds in a store, in order.
std::vector<std::string> subjectsReadByOpenssl(const std::string& store);

// The list output certstore gives for these certificates, numbered from 1.
std::string expectedList(const std::vector<const TestCertificate*>& certificates);

}  // namespace certstore_test
