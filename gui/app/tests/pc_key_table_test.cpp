// The PC-key table: the README's table of keys is the table's rows, the key mapping and
// the keypad window's tooltips read the table, and every keypad button has a PC key.
#include <gtest/gtest.h>

#include <QApplication>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "keypad_frame.h"
#include "keypad_layout.h"
#include "pc_key_table.h"
#include "win_vm_interface.h"

namespace {

// The rows of the first table after "## Keys", as "| a | b |" lines without the header.
std::vector<std::string> readmeKeyRows() {
  // A README that cannot be opened yields no lines, so the result is empty and the caller's
  // ASSERT_FALSE reports it.
  std::ifstream in(QUOR_README);
  std::vector<std::string> rows;
  std::string line;
  bool inSection = false, inTable = false;
  while (std::getline(in, line)) {
    // rfind with position 0 is a prefix test. A "### " line does not match, so a subheading stays
    // inside the section, while the next "## " heading ends it.
    if (line.rfind("## ", 0) == 0) {
      if (inSection) break;
      inSection = line == "## Keys";
      continue;
    }
    if (!inSection) continue;
    if (line.rfind("|", 0) == 0) {
      inTable = true;
      rows.push_back(line);
    } else if (inTable) {
      break;
    }
  }
  // With fewer than two lines nothing is erased, which keeps the iterator range valid.
  if (rows.size() >= 2) rows.erase(rows.begin(), rows.begin() + 2);  // the header and its rule
  return rows;
}

TEST(PcKeyTable, TheReadmeTableIsTheTablesRows) {
  std::vector<std::string> expected;
  // The comparison is of whole lines, so README cells padded to align the columns would fail; each
  // cell has exactly one space on either side.
  for (const PcKeyRow& row : kPcKeyRows) expected.push_back(std::string("| ") + row.pcKeys + " | " + row.handsetKey + " |");
  std::vector<std::string> readme = readmeKeyRows();
  ASSERT_FALSE(readme.empty()) << "no table under \"## Keys\" in " << QUOR_README;
  std::ostringstream wanted;
  for (const std::string& row : expected) wanted << row << "\n";
  EXPECT_EQ(readme, expected) << "the README's table of keys should read:\n" << wanted.str();
}

TEST(PcKeyTable, EachKeyHasOneEntryInARowAndEachRowHasKeys) {
  std::set<int> codes;
  std::set<int> rows;
  for (const PcKey& key : kPcKeys) {
    EXPECT_TRUE(codes.insert(key.pc).second) << key.name << " has a second entry";
    // The range checks are ASSERTs so that an index outside kPcKeyRows ends the test before it
    // enters the set counted below.
    ASSERT_GE(key.row, 0);
    ASSERT_LT(key.row, static_cast<int>(std::size(kPcKeyRows))) << key.name;
    rows.insert(key.row);
    EXPECT_EQ(MapPcKeyToHandsetKey(key.pc), key.handset) << key.name;
  }
  // All indices are in range and the set drops repeats, so equal sizes mean no row is without a
  // key: with three rows, indices 0, 2, 2 give 2, not 3.
  EXPECT_EQ(rows.size(), std::size(kPcKeyRows));
}

TEST(PcKeyTable, EveryKeypadButtonNamesItsPcKeys) {
  for (const KeypadKey& button : kKeypadLayout) EXPECT_FALSE(PcKeysOfKeypadButton(button.code).empty()) << button.label;
  // These exact strings also pin the order of the keys and the ", " between them.
  EXPECT_EQ(PcKeysOfKeypadButton(115), "F4, Backspace");
  EXPECT_EQ(PcKeysOfKeypadButton(19), "Pause, F6");
  EXPECT_EQ(PcKeysOfKeypadButton(137), "A");
  EXPECT_EQ(PcKeysOfKeypadButton(97), "1, pad 1");
}

TEST(PcKeyTable, TheKeypadWindowShowsThemAsTooltips) {
  int argc = 1;
  char name[] = "pc_key_table_test";
  char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
  CKeyPadFrame keypad(nullptr);
  for (const KeypadKey& button : kKeypadLayout) {
    QPoint centre((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    EXPECT_EQ(keypad.ToolTipAt(centre).toStdString(), "PC: " + PcKeysOfKeypadButton(button.code)) << button.label;
  }
  // The last pixel of the skin, at size minus one, belongs to no button and so must give no
  // tooltip.
  EXPECT_TRUE(keypad.ToolTipAt(QPoint(kKeypadSkinSize.width() - 1, kKeypadSkinSize.height() - 1)).isEmpty());
}

}  // namespace
