/*
 * Saves the colour scheme in use as one file and reads it back into the running program.
 * LoadPaletteFile reads the main palette and passes the open stream to ReadRest, which applies
 * each field once it has been read, so a file that ends early leaves the later settings alone.
 * SavePaletteFile builds the bytes in memory in the same order and has ReplaceWith put them in
 * place through a temporary file. Both work on shared state: the palette sets, VgaPalette,
 * CurrentBlink and ColourState.
 */
#include "ui/colours/palettefiles.h"

#include <algorithm>
#include <cstring>

#include "core/boxhooks.h"
#include "core/streams.h"
#include "platform/osfile.h"
#include "platform/fs.h"
#include "platform/oserror.h"
#include "ui/resources/resources.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

TColourState ColourState;

namespace {

constexpr char kVgaTag[4] = {'V', 'G', 'A', 'P'};
constexpr char kBlinkTag[4] = {'B', 'L', 'N', 'K'};
constexpr char kExtTag[4] = {'U', 'U', 'U', 'U'};
// The most of an extended palette a file gives.
constexpr uint32_t kMaxExtBytes = 8192;
constexpr int32_t kCannotWriteText = 14;

bool ReadTag(TStream& S, const char (&Tag)[4]) {
  char t[4];
  S.Read(t, sizeof t);
  return S.Status == stOk && std::memcmp(t, Tag, sizeof t) == 0;
}

// The file's fields after the main palette; false where reading stops.
void ReadRest(TStream& S) {
  const auto l = S.ReadNum<uint8_t>();
  if (S.Status != stOk) return;
  if (l > 0) {
    std::string block(l, '\0');
    S.Read(block.data(), block.size());
    if (S.Status != stOk) return;
    // A block shorter than its two counts holds no position.
    if (l >= 2) {
      // The group count is made to agree with the bytes that follow it, whatever the file says: a
      // block of 7 holds 5 item numbers.
      block[1] = static_cast<char>(l - 2);
      ColourState.ColorIndexes = block;
    }
  }
  if (!ReadTag(S, kVgaTag)) return;
  // Read into a local first, so that a short file cannot leave VgaPalette half replaced.
  TScreenPalette vga;
  S.Read(vga.data(), vga.size());
  if (S.Status != stOk) return;
  VgaPalette = vga;
  SetScreenPalette(VgaPalette);
  char tag[4];
  S.Read(tag, sizeof tag);
  if (S.Status != stOk) return;
  // The blink field may be missing; the tag just read is then tested as the extended palette's.
  if (std::memcmp(tag, kBlinkTag, sizeof tag) == 0) {
    const auto blink = S.ReadNum<uint8_t>();
    if (S.Status != stOk) return;
    CurrentBlink = blink != 0;
    SetBlink(CurrentBlink);
    S.Read(tag, sizeof tag);
    if (S.Status != stOk) return;
  }
  if (std::memcmp(tag, kExtTag, sizeof tag) != 0) return;
  const auto length = S.ReadNum<uint32_t>();
  if (S.Status != stOk) return;
  const int64_t left = std::max<int64_t>(S.GetSize() - S.GetPos(), 0);
  // The stated length is not relied on: 100000 with 300 bytes left reads 300, and kMaxExtBytes is
  // the ceiling.
  const auto n = static_cast<std::size_t>(std::min<int64_t>({length, kMaxExtBytes, left}));
  std::string ext(n, '\0');
  S.Read(ext.data(), n);
  if (S.Status != stOk) return;
  std::string& present = ExtPalette(PaletteSets.Kind);
  // A short palette is completed with the present one's bytes from the same positions. The inner
  // min keeps substr from throwing when the present palette is shorter than n.
  if (n < kExtPaletteSize) ext += present.substr(std::min(n, present.size()), kExtPaletteSize - n);
  present = ext;
}

// The file's bytes for the palettes in use.
std::string PaletteFileBytes() {
  // The order and the tags must match what LoadPaletteFile and ReadRest expect.
  std::string out;
  const String& main = AppPalette();
  out += static_cast<char>(main.size());
  out.append(main.view());
  const std::string& indexes = ColourState.ColorIndexes;
  // The length byte and the append below are capped alike, at 255, so that they agree.
  out += static_cast<char>(std::min<std::size_t>(indexes.size(), 255));
  out.append(indexes, 0, 255);
  out.append(kVgaTag, 4);
  out.append(reinterpret_cast<const char*>(VgaPalette.data()), VgaPalette.size());
  out.append(kBlinkTag, 4);
  out += static_cast<char>(CurrentBlink ? 1 : 0);
  out.append(kExtTag, 4);
  const std::string& ext = AppExtPalette();
  const auto length = static_cast<uint32_t>(ext.size());
  out.append(reinterpret_cast<const char*>(&length), sizeof length);
  out += ext;
  return out;
}

// Data written to a new file beside Name, flushed, and renamed over it.
bool ReplaceWith(std::string_view Name, const std::string& Data) {
  const std::size_t cut = Name.find_last_of("\\/");
  // The temporary file goes into the target's own directory, so the rename need not cross volumes.
  // A bare name gives an empty directory part.
  const std::string dir(Name.substr(0, cut == std::string_view::npos ? 0 : cut + 1));
  for (int n = 0; n < 100; ++n) {
    const std::string temp = dir + "QORPAL" + (n < 10 ? "0" : "") + std::to_string(n) + ".$$$";
    os::FileHandle h = os::kNoHandle;
    const int32_t made = os::CreateNewFile(temp, h, false);
    // A taken name moves on to the next of the hundred; other errors end the attempt.
    if (made == os::ERROR_FILE_EXISTS) continue;
    if (made != 0) return false;
    std::size_t done = 0;
    // A short write counts as a failure, and the flush comes before the rename, so the old file is
    // not given up for data still in buffers.
    bool ok = os::WriteFile(h, Data.data(), Data.size(), done) == 0 && done == Data.size() && os::FlushFile(h) == 0;
    // CloseFile stands first so that it runs even after a failed write.
    ok = os::CloseFile(h) == 0 && ok;
    if (ok && os::ReplaceFile(temp, Name) == 0) return true;
    os::DeleteFile(temp);
    return false;
  }
  return false;
}

}  // namespace

void LoadPaletteFile(std::string_view Name) {
  bool mainRead = false;
  {
    // The inner block closes the stream before the configuration is saved and the screen redrawn.
    Local<TFileStream> s(Name, stOpenReadShared);
    if (s.Status == stOk) {
      String main = s.ReadString();
      if (s.Status == stOk) {
        // A shorter palette is filled up with '?', a longer one cut.
        main.resize(kMainPaletteSize, '?');
        MainPalette(PaletteSets.Kind) = main;
        mainRead = true;
        ReadRest(s);
      }
    }
  }
  UiSeams.Shell.SaveConfiguration();
  if (mainRead && Framework.Application) Framework.Application->RedrawAll();
}

bool SavePaletteFile(std::string_view Name) {
  if (!ReplaceWith(Name, PaletteFileBytes())) {
    ShowMessageBox(GetString(kCannotWriteText).view(), {Name}, kErrorOK);
    return false;
  }
  const std::size_t cut = Name.find_last_of("\\/");
  UiSeams.Panels.NotifyDirChanged(Name.substr(0, cut == std::string_view::npos ? 0 : cut + 1));
  return true;
}

}  // namespace qor
