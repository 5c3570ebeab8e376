#include "context_help.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "file_functions.h"

namespace {

// The controls our help file describes, each with its own id as context.
constexpr std::int32_t kHelpIds[][2] = {
    {kPageHelpContext, kPageHelpContext},
    {10101, 10101},  // wizard: project name
    {10103, 10103},  // wizard: project folder
    {10106, 10106},  // wizard: resource folder
    {13211, 13211},  // handset: Java heap size
    {13510, 13510},  // handset: microedition.platform
    {13530, 13530},  // handset: microedition.locale
    {14610, 14610},  // phone event: telephone number
    {14620, 14620},  // phone event: name
    {14710, 14710},  // phone event: mail kind
    {31010, 31010},  // security: untrusted
    {31011, 31011},  // security: third-party domain
    {31012, 31012},  // security: operator domain
    {0, 0},
};

struct HelpFile {
  std::mutex mutex;
  std::string path;
  std::filesystem::file_time_type stamp;
  std::map<int, QString> texts;
} helpFile;

QString unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

// Reads the file when it is new or changed; a missing file leaves no texts.
void load() {
  std::string path = GetProgramFilePath(kContextHelpFile);
  std::error_code error;
  auto stamp = std::filesystem::last_write_time(path, error);
  if (error) {
    helpFile.texts.clear();
    helpFile.path.clear();
    return;
  }
  if (path == helpFile.path && stamp == helpFile.stamp) return;
  helpFile.path = path;
  helpFile.stamp = stamp;
  helpFile.texts.clear();
  std::string text;
  int readError = 0;
  if (!ReadWholeFile(path, &text, &readError)) return;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos || tab == 0) continue;
    int id = 0;
    bool digits = true;
    for (std::size_t i = 0; i < tab; ++i) {
      if (line[i] < '0' || line[i] > '9' || id > 99999999) digits = false;
      else id = id * 10 + (line[i] - '0');
    }
    if (digits) helpFile.texts[id] = unescape(line.substr(tab + 1));
  }
}

QPointer<QFrame> shownPopup;

}  // namespace

const std::int32_t (*HelpIdTable())[2] { return kHelpIds; }

int HelpContextOfControl(int controlId) {
  if (controlId == 0) return 0;
  for (const auto& pair : kHelpIds) {
    if (pair[0] == 0 && pair[1] == 0) break;
    if (pair[0] == controlId) return pair[1];
  }
  return 0;
}

QString ContextHelpText(int contextId) {
  std::lock_guard<std::mutex> lock(helpFile.mutex);
  load();
  auto it = helpFile.texts.find(contextId);
  return it == helpFile.texts.end() ? QString() : it->second;
}

bool ShowContextHelpPopup(QWidget* owner, const QPoint& globalPos, int contextId) {
  QString text = contextId ? ContextHelpText(contextId) : QString();
  if (shownPopup) shownPopup->close();
  if (text.isEmpty()) return false;
  // A popup closes on the next click or key anywhere, as a help popup does.
  auto* popup = new QFrame(owner, Qt::Popup);
  popup->setObjectName("ContextHelpPopup");
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setFrameStyle(QFrame::Box | QFrame::Plain);
  auto* label = new QLabel(text, popup);
  label->setObjectName("ContextHelpText");
  label->setWordWrap(true);
  label->setMaximumWidth(360);
  (new QVBoxLayout(popup))->addWidget(label);
  popup->adjustSize();
  popup->move(globalPos);
  popup->show();
  shownPopup = popup;
  return true;
}

QWidget* ShownContextHelpPopup() { return shownPopup && shownPopup->isVisible() ? shownPopup.data() : nullptr; }
