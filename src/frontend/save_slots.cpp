#include "frontend/save_slots.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "frontend/menu_vars.h"
#include "platform/files.h"
#include "platform/little_endian.h"
#include "base/debug_log.h"

namespace tarvex {

u8* SaveSlotCopy[SaveSlotCount] = {};

namespace {

bool SlotInRange(s32 slot) { return slot >= 0 && slot < SaveSlotCount; }

void SetCopy(s32 slot, u8* copy) {
  delete[] SaveSlotCopy[slot];
  SaveSlotCopy[slot] = copy;
  MenuVars[slot] = copy != nullptr ? 1 : 0;
}

// The slot's file as a new copy, or null when it does not open or its size
// is not the block's. One byte more than the block is asked for, so a long
// file is told from a whole one without reading all of it.
u8* ReadSlotFile(s32 slot) {
  const std::string path = SaveSlotPath(slot);
  std::FILE* file = OpenGameFile(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  u8 bytes[SaveBlockSize + 1];
  const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  if (got != SaveBlockSize) {
    DebugLog("%s is not a save (%s), the slot is empty\n", path.c_str(),
             got < SaveBlockSize ? "too short" : "too long");
    return nullptr;
  }
  u8* copy = new (std::nothrow) u8[SaveBlockSize];
  if (copy != nullptr) std::memcpy(copy, bytes, SaveBlockSize);
  return copy;
}

}  // namespace

std::string SaveSlotPath(s32 slot) {
  char path[32];
  std::snprintf(path, sizeof path, "save\\r%02d.sav", static_cast<int>(slot) + 1);
  return path;
}

void ReadSaveSlotFiles() {
  for (s32 n = 0; n < SaveSlotCount; ++n) SetCopy(n, ReadSlotFile(n));
}

void FreeSaveSlots() {
  for (s32 n = 0; n < SaveSlotCount; ++n) SetCopy(n, nullptr);
}

s32 WriteSaveSlot(s32 slot) {
  if (!SlotInRange(slot)) return 0;
  u8 image[SaveBlockSize];
  SaveBlockToBytes(SaveBlock, image);
  const std::string path = SaveSlotPath(slot);
  // A save the player asks for is not lost to a missing save folder: the
  // folder is made when it is not there.
  if (!ReplaceGameFile(path.c_str(), image, SaveBlockSize, true)) {
    DebugLog("%s could not be written, the save is refused\n", path.c_str());
    return 0;
  }
  if (SaveSlotCopy[slot] == nullptr) {
    u8* copy = new (std::nothrow) u8[SaveBlockSize];
    if (copy == nullptr) return 1;
    SetCopy(slot, copy);
  }
  std::memcpy(SaveSlotCopy[slot], image, SaveBlockSize);
  return 1;
}

s32 LoadSaveSlot(s32 slot) {
  if (!SlotInRange(slot) || SaveSlotCopy[slot] == nullptr) return 0;
  SaveBlockFromBytes(SaveBlock, SaveSlotCopy[slot], SaveBlockSize);
  return 1;
}

s32 SlotWord(const u8* copy, std::size_t offset) {
  if (copy == nullptr || offset + 4 > SaveBlockSize) return 0;
  return LoadS32(copy + offset);
}

}  // namespace tarvex
