/*
 * Keeps the list in step with its settings file: Add and Remove change it in memory and write it
 * all back.
 */
#include "recent_file_list.h"

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

#include "string_table.h"

std::string CRecentFileList::SettingsFilePath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return (folder + "/" + QString::fromStdString(LoadString(32101)) + "/quor_emulator.ini").toStdString();
}

void CRecentFileList::Load() {
  QSettings settings(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
  entries_.clear();
  for (int i = 1; i <= kSize; ++i) {
    // Empty slots are skipped, so a file with only File1 and File3 loads as entries 0 and 1.
    QString value = settings.value(QString("Recent File List/File%1").arg(i)).toString();
    if (!value.isEmpty()) entries_.push_back(value.toStdString());
  }
}

void CRecentFileList::Save() const {
  QSettings settings(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
  settings.beginGroup("Recent File List");
  // Clears the whole group, so a list that shrank from four to three leaves no old File4 behind.
  settings.remove("");
  for (std::size_t i = 0; i < entries_.size(); ++i)
    settings.setValue(QString("File%1").arg(i + 1), QString::fromStdString(entries_[i]));
  settings.endGroup();
  settings.sync();
}

void CRecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  // An exact repeat is taken out first, so a path is listed once; a fifth entry drops off the end.
  entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > kSize) entries_.resize(kSize);
  Save();
}

void CRecentFileList::Remove(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  entries_.erase(entries_.begin() + index);
  Save();
}

std::string CRecentFileList::MenuText(int index, const std::string& path) {
  return "&" + std::to_string(index + 1) + " " + path;
}
