/*
 * Gives the tests real certificates, real stores and a way to run the certstore program as a child
 * process. The openssl command line makes the certificates and stores and reads stores back, so
 * the checks do not rest on the tool's own reading. Each certificate is made on first use and kept
 * in one directory for the life of the test process, while a run of the tool catches its output in
 * a directory of its own.
 */
#include "tools/certstore/tests/certstore_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "vm/platform/address_sanitizer.h"

namespace certstore_test {

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "certstore-test-XXXXXX").string();
  // mkdtemp fills in the six X characters inside this buffer, so afterwards the string is the path
  // of the new directory.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code overload reports a file system error instead of throwing it, so leftovers
  // cannot end the test run from a destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string shell(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) throw std::runtime_error("popen failed: " + command);
  std::string output;
  std::array<char, 4096> buffer;
  std::size_t count;
  while ((count = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) output.append(buffer.data(), count);
  // release() gives the pipe up first, so the deleter does not close it a second time; pclose also
  // waits for the command and yields its status.
  int status = pclose(pipe.release());
  EXPECT_EQ(status, 0) << command;
  return output;
}

namespace {

// The certstore runs then go without their address-space limit, which the sanitizer's
// shadow exceeds.
#ifdef QUOR_ADDRESS_SANITIZER
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

const ScratchDir& certificateDir() {
  // Lives until the process exits, because the certificates hold paths into it.
  static ScratchDir dir;
  return dir;
}

// EC keys keep generation fast; the tool does not care about the key type.
TestCertificate makeCertificate(const std::string& name, const std::string& serial,
                                std::int32_t listedSerial) {
  const ScratchDir& dir = certificateDir();
  TestCertificate certificate;
  // Must name the same subject as -subj below, in the form the tool prints, because expectedList
  // copies it into the expected text.
  certificate.subject = "C = JP, O = Example, CN = " + name;
  certificate.pem = dir.file(name + ".pem");
  certificate.der = dir.file(name + ".der");
  certificate.key = dir.file(name + ".key");
  certificate.listedSerial = listedSerial;
  shell("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30"
        " -subj /C=JP/O=Example/CN=" + name + " -set_serial " + serial +
        " -keyout " + certificate.key + " -out " + certificate.pem + " 2>/dev/null");
  shell("openssl x509 -in " + certificate.pem + " -outform DER -out " + certificate.der);
  return certificate;
}

}  // namespace

const TestCertificate& alpha() {
  static TestCertificate certificate = makeCertificate("alpha", "1", 1);
  return certificate;
}

const TestCertificate& beta() {
  static TestCertificate certificate = makeCertificate("beta", "2", 2);
  return certificate;
}

// 0x0123456789ABCDEF: the low 32 bits 0x89ABCDEF read as a signed 32-bit number.
const TestCertificate& gamma() {
  static TestCertificate certificate = makeCertificate("gamma", "0x0123456789ABCDEF", -1985229329);
  return certificate;
}

RunResult runCertstore(const std::vector<std::string>& args, const RunOptions& options) {
  ScratchDir outputs;
  const std::string outPath = outputs.file("stdout");
  const std::string errPath = outputs.file("stderr");
  std::vector<std::string> words{options.argv0};
  words.insert(words.end(), args.begin(), args.end());
  // The pointers refer into words, which must not change from here on; execv needs the null entry
  // at the end.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) _exit(127);
    // A negative limit means none, so 0 is a real one. Limits and the ignored signal carry over
    // execv and thus bind the tool itself.
    if (options.fileSizeLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);  // so that a write past the limit fails with EFBIG
    }
    // AddressSanitizer reserves terabytes of address space for its shadow at start-up,
    // so under it a limit would end every run before its first line.
    if (options.memoryLimit >= 0 && !kAddressSanitizer) {
      rlimit limit{static_cast<rlim_t>(options.memoryLimit), static_cast<rlim_t>(options.memoryLimit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    // The binary is fixed, but argv[0] comes from the options, so a test can choose the name the
    // tool sees.
    execv(CERTSTORE_BINARY, argv.data());
    // _exit ends the child without running the parent's exit handlers or flushing its copied
    // buffers; 127 marks a run that never started.
    _exit(127);
  }
  RunResult result;
  int status = 0;
  waitpid(child, &status, 0);
  // A run killed by a signal gives 128 plus its number, as a shell does: SIGKILL, 9, gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = readText(outPath);
  result.err = readText(errPath);
  return result;
}

// A file that cannot be opened gives no bytes and no error.
std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string readText(const std::string& path) {
  std::vector<std::uint8_t> bytes = readBytes(path);
  return {bytes.begin(), bytes.end()};
}

std::string opensslStore(const ScratchDir& dir, const std::string& name,
                         const std::vector<const TestCertificate*>& certificates) {
  std::string store = dir.file(name);
  std::string command = "openssl crl2pkcs7 -nocrl -outform DER -out " + store;
  for (const TestCertificate* certificate : certificates) command += " -certfile " + certificate->pem;
  shell(command);
  return store;
}

std::vector<std::string> subjectsReadByOpenssl(const std::string& store) {
  std::istringstream lines(shell("openssl pkcs7 -inform DER -print_certs -in " + store));
  std::vector<std::string> subjects;
  for (std::string line; std::getline(lines, line);) {
    // "subject=" is 8 characters long, so the rest of the line is the name.
    if (line.rfind("subject=", 0) == 0) subjects.push_back(line.substr(8));
  }
  return subjects;
}

// Mirrors the summary of list mode, numbering from 1. The test certificates are self-signed, so
// issuer and subject are the same text.
std::string expectedList(const std::vector<const TestCertificate*>& certificates) {
  std::string list;
  int number = 1;
  for (const TestCertificate* certificate : certificates) {
    list += "\n[Index " + std::to_string(number++) + "]\n";
    list += "issuer: " + certificate->subject + "\n";
    list += "subject: " + certificate->subject + "\n";
    list += "serial: " + std::to_string(certificate->listedSerial) + "\n";
  }
  return list;
}

}  // namespace certstore_test
