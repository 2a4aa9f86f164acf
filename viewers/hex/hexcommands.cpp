// The hex viewer's commands: saving and dropping the patches, going to a
// position, and the internal clipboard.
#include <algorithm>
#include <cstring>

#include "core/arrays.h"
#include "core/collect.h"
#include "core/memory.h"
#include "core/streams.h"
#include "panels/clipboard.h"
#include "shell/app/app.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "viewers/hex/hexviewer.h"

namespace qor {

namespace {

constexpr int32_t kTooLargeText = 1089;

}  // namespace

void THexViewer::HandleCommand(TEvent& Event) {
  const uint32_t cmd = Event.Message.Command;
  switch (cmd) {
    case cmQuit:
    case cmClose:
      if (HasPatches() && SaveChanges(true)) ClearEvent(Event);
      return;
    case cmScrollBarChanged:
    case cmHexGoTo:
      SetPosition(Event.Message.InfoLong, false);
      break;
    case cmHexSave:
      if (!HasPatches()) return;
      SaveChanges(false);
      FillBuffer();
      Relayout();
      break;
    case cmHexUndoAll:
      DropPatches();
      FillBuffer();
      Relayout();
      break;
    default:
      return;
  }
  Refresh(Event);
}

void THexViewer::CopyBlock() {
  if (Mode == hmTxt || BlockState == 0 || BlockEnd <= BlockStart) return;
  const int64_t size = BlockEnd - BlockStart;
  if (size > kHexBufferSize) {
    HexErrorBox(kTooLargeText);
    return;
  }
  if (MemAvail() <= size) {
    if (auto* app = dynamic_cast<TShellApp*>(Framework.Application)) app->OutOfMemory();
    return;
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  const int32_t n = ReadBlock(BlockStart, static_cast<int32_t>(size), bytes.data());
  auto* list = new TStreamList;
  list->InsertBuf(bytes.data(), n, -1);
  FreeAndClear(InternalClipboard);
  InternalClipboard = list;
}

void THexViewer::Paste() {
  if (!EditMode || !InternalClipboard || InternalClipboard->Count == 0) return;
  const std::string line = InternalClipboard->GetStr(InternalClipboard->Count - 1).substr(0, 255);
  const int64_t at = CursorFilePos();
  std::vector<uint8_t> present(kHexBufferSize);
  const int32_t n = ReadBlock(at, kHexBufferSize, present.data());
  const int32_t k = std::min<int32_t>(static_cast<int32_t>(line.size()), n);
  for (int32_t i = 0; i < k; ++i)
    ChangeFileByte(at + i, present[static_cast<std::size_t>(i)], static_cast<uint8_t>(line[static_cast<std::size_t>(i)]));
  FillBuffer();
  Relayout();
  SetCursorOffset(static_cast<int32_t>(at - BufFilePos));
}

}  // namespace qor
