// The content information of streams and checks: items by two-letter tag (texts as the
// file holds them, numbers as four bytes, least significant first) and section markers.
#include <algorithm>
#include <cstring>

#include "media/soundchip/soft_emu_state.h"

namespace quor::soundchip::emu {

// A marker by its tag: 0 with its times, -1 when the content names no such section.
std::int32_t FindMarker(const std::vector<SmafMarker>& markers, const char tag[2], std::int32_t* startMs,
                        std::int32_t* endMs) {
  for (const SmafMarker& m : markers)
    if (m.tag[0] == tag[0] && m.tag[1] == tag[1]) {
      if (startMs) *startMs = static_cast<std::int32_t>(m.startMs);
      if (endMs) *endMs = static_cast<std::int32_t>(m.endMs);
      return 0;
    }
  return -1;
}

std::string NumberItem(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

Items SmafItems(SmafContent& smaf) {
  Items items = std::move(smaf.info);
  items.emplace_back("C0", NumberItem(smaf.contentsClass));
  items.emplace_back("C1", NumberItem(smaf.contentsType));
  items.emplace_back("C2", NumberItem(smaf.copyStatus));
  items.emplace_back("C3", NumberItem(smaf.copyCount));
  return items;
}

Items MidiItems(const MidiSequence& midi) {
  Items items;
  if (!midi.copyright.empty()) items.emplace_back("CR", midi.copyright);
  if (!midi.title.empty()) items.emplace_back("ST", midi.title);
  return items;
}

Items WavItems(const WavSound& wav) {
  return {{"W0", NumberItem(1)},
          {"W1", NumberItem(static_cast<std::uint32_t>(wav.channels))},
          {"W2", NumberItem(static_cast<std::uint32_t>(wav.rate))},
          {"W5", NumberItem(static_cast<std::uint32_t>(wav.bits))},
          {"W6", NumberItem(static_cast<std::uint32_t>(wav.samples.size() * static_cast<std::size_t>(wav.bits / 8)))}};
}

// An item by its tag into item->buffer: its whole length, -1 when there is none.
std::int32_t ReadItem(const Items& items, SoftEmuItem* item) {
  if (!item || (item->code != kItemContentsInfo && item->code != kItemShiftJis)) return -1;
  for (const auto& [tag, value] : items)
    if (tag.size() == 2 && tag[0] == item->tag[0] && tag[1] == item->tag[1]) {
      auto length = static_cast<std::int32_t>(value.size());
      if (item->buffer && item->size > 0)
        std::memcpy(item->buffer, value.data(), static_cast<std::size_t>(std::min(length, item->size)));
      return length;
    }
  return -1;
}

}  // namespace quor::soundchip::emu
