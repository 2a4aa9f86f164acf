/*
 * Keeps the screen sizes as one set of records in two sorted lists: VideoModes owns them and finds
 * them by Id, VideoModeSizes borrows them and gives the order for numbering, stepping and storing.
 * Every insert or delete must touch both lists, or the index would point to a freed record. The
 * set comes from the built-in table or a stream, and BuildVideoModeList leaves lists that already
 * exist alone.
 */
#include "ui/screen/videomodes.h"

#include <string>

#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"

namespace qor {

TVideoModeCollection* VideoModes = nullptr;
TVideoModeSizeIndex* VideoModeSizes = nullptr;
uint8_t VideoModeCount = 0;

namespace {

struct BuiltInMode {
  uint16_t Id, Cols, Rows;
};
constexpr BuiltInMode kBuiltIn[] = {{3, 80, 25},     {0xFF, 80, 30},   {0x1FF, 80, 34},
                                    {0x2FF, 80, 43}, {0x3FF, 80, 50},  {0x4FF, 80, 60},
                                    {0x5FF, 94, 25}, {0x6FF, 94, 30},  {0x7FF, 94, 34}};

TVideoModeRec* Rec(void* P) { return static_cast<TVideoModeRec*>(P); }

int32_t Cmp(uint32_t A, uint32_t B) { return A < B ? -1 : A > B ? 1 : 0; }

void CreateLists() {
  VideoModes = new TVideoModeCollection(5, 10);
  VideoModeSizes = new TVideoModeSizeIndex(5, 10);
}

// Inserts into both orders; a record that either refuses (a duplicate
// identifier or size from a damaged stream) is dropped.
bool InsertBoth(TVideoModeRec* R) {
  if (!VideoModes->Insert(R)) {
    delete R;
    return false;
  }
  if (!VideoModeSizes->Insert(R)) {
    // VideoModes already holds R here, so it has to be taken out there as well; a bare delete
    // would leave a dangling entry.
    VideoModes->Free(R);
    return false;
  }
  VideoModeCount = static_cast<uint8_t>(VideoModes->Count);
  return true;
}

void NameRecord(TVideoModeRec& R) {
  String n = MakeVideoModeName(R.Cols, R.Rows);
  if (R.Marked) n += 'G';
  R.Name = n;
}

}  // namespace

int32_t TVideoModeCollection::Compare(void* Key1, void* Key2) { return Cmp(Rec(Key1)->Id, Rec(Key2)->Id); }

void TVideoModeCollection::FreeItem(void* Item) { delete Rec(Item); }

int32_t TVideoModeSizeIndex::Compare(void* Key1, void* Key2) {
  const int32_t c = Cmp(Rec(Key1)->Cols, Rec(Key2)->Cols);
  return c ? c : Cmp(Rec(Key1)->Rows, Rec(Key2)->Rows);
}

void BuildVideoModeList() {
  if (VideoModes || VideoModeSizes) return;
  CreateLists();
  for (const BuiltInMode& m : kBuiltIn) AddVideoMode(m.Id, m.Cols, m.Rows, 0, 1, 0);
}

void FreeVideoModeLists() {
  FreeAndClear(VideoModeSizes);
  FreeAndClear(VideoModes);
  VideoModeCount = 0;
}

TVideoModeRec* AddVideoMode(uint16_t Id, uint16_t Cols, uint16_t Rows, uint8_t Reserved, uint8_t InCycle,
                            uint8_t Marked) {
  // A known size returns its record unchanged, the other arguments ignored. A new size whose Id is
  // already in use is refused by InsertBoth and gives nullptr.
  if (TVideoModeRec* r = FindVideoModeBySize(Cols, Rows)) return r;
  if (!VideoModes) CreateLists();
  // The count is stored as one byte.
  if (VideoModes->Count >= 255) return nullptr;
  auto* r = new TVideoModeRec;
  r->Id = Id, r->Cols = Cols, r->Rows = Rows;
  r->Reserved = Reserved, r->InCycle = InCycle, r->Marked = Marked;
  NameRecord(*r);
  return InsertBoth(r) ? r : nullptr;
}

void DeleteVideoMode(TVideoModeRec* R) {
  if (!R || !VideoModes) return;
  // Out of the index first, because VideoModes->Free destroys R.
  VideoModeSizes->Delete(R);
  VideoModes->Free(R);
  VideoModeCount = static_cast<uint8_t>(VideoModes->Count);
}

String MakeVideoModeName(uint16_t Cols, uint16_t Rows) {
  std::string s = " ";
  // Pads two-digit widths to line up with three-digit ones: 80 x 25 and 132 x 25 both give 10
  // characters.
  if (Cols >= 10 && Cols <= 99) s += ' ';
  s += std::to_string(Cols) + " x " + std::to_string(Rows) + " ";
  return String(s);
}

TVideoModeRec* GetVideoModeEntry(int32_t I) {
  if (!VideoModeSizes || I < 1 || I > VideoModeSizes->Count) return nullptr;
  return Rec(VideoModeSizes->At(I - 1));
}

TVideoModeRec* FindVideoMode(uint16_t Id) {
  if (!VideoModes) return nullptr;
  TVideoModeRec key;
  key.Id = Id;
  int32_t i = 0;
  return VideoModes->Search(&key, i) ? Rec(VideoModes->At(i)) : nullptr;
}

TVideoModeRec* FindVideoModeBySize(uint16_t Cols, uint16_t Rows) {
  if (!VideoModeSizes) return nullptr;
  TVideoModeRec key;
  key.Cols = Cols, key.Rows = Rows;
  int32_t i = 0;
  return VideoModeSizes->Search(&key, i) ? Rec(VideoModeSizes->At(i)) : nullptr;
}

bool ParseVideoModeStr(std::string_view S, int32_t& Cols, int32_t& Rows) {
  std::size_t p = std::string_view::npos;
  // Separators are tried in this order, not by place in the text. "80x25" passes with p = 2;
  // "8x25" has p = 1 and fails, leaving Cols and Rows untouched.
  for (char sep : {'x', 'X', '\xE5', '\x95', '*'}) {
    p = S.find(sep);
    if (p != std::string_view::npos) break;
  }
  // The separator's 1-based position must be above 2, two characters after it.
  if (p == std::string_view::npos || p + 1 <= 2 || S.size() - (p + 1) < 2) return false;
  Cols = StrToSize(TrimView(S.substr(0, p)));
  Rows = StrToSize(TrimView(S.substr(p + 1)));
  return true;
}

TVideoModeRec* FindVideoModeByName(std::string_view S) {
  int32_t cols = 0, rows = 0;
  // The range is checked before the casts: 65616 columns would otherwise wrap to 80 and match a
  // real mode.
  if (!ParseVideoModeStr(S, cols, rows) || cols < 0 || cols > 0xFFFF || rows < 0 || rows > 0xFFFF) return nullptr;
  return FindVideoModeBySize(static_cast<uint16_t>(cols), static_cast<uint16_t>(rows));
}

// Steps in size order and wraps: with the built-in list 3 leads to 0xFF, and 0x7FF back to 3. An
// Id unknown or outside the cycle gives the first mode in it; with an empty cycle Id itself comes
// back.
uint16_t NextVideoMode(uint16_t Id) {
  if (!VideoModeSizes) return Id;
  const int32_t n = VideoModeSizes->Count;
  int32_t at = -1;
  for (int32_t i = 0; i < n && at < 0; ++i)
    if (Rec(VideoModeSizes->At(i))->Id == Id && Rec(VideoModeSizes->At(i))->InCycle) at = i;
  if (at >= 0)
    for (int32_t i = at + 1; i < n; ++i)
      if (Rec(VideoModeSizes->At(i))->InCycle) return Rec(VideoModeSizes->At(i))->Id;
  for (int32_t i = 0; i < n; ++i)
    if (Rec(VideoModeSizes->At(i))->InCycle) return Rec(VideoModeSizes->At(i))->Id;
  return Id;
}

// Tries 255 values; with just the built-in modes listed the answer is 0x8FF. 2 is returned only
// when all are taken.
uint16_t FirstFreeVideoModeId() {
  for (uint32_t id = 0xFF; id <= 0xFEFF; id += 0x100)
    if (!FindVideoMode(static_cast<uint16_t>(id))) return static_cast<uint16_t>(id);
  return 2;
}

void StoreVideoModes(TStream& S) {
  S.WriteNum<uint8_t>(VideoModeCount);
  // The counter is wider than the byte count, so the loop also ends at 255 modes.
  for (int32_t i = 1; i <= VideoModeCount; ++i) S.Write(GetVideoModeEntry(i), kStoredVideoModeBytes);
}

void LoadVideoModes(TStream& S) {
  FreeVideoModeLists();
  const auto n = S.ReadNum<uint8_t>();
  // Returning before CreateLists keeps both pointers null, so BuildVideoModeList can still supply
  // the built-in modes.
  if (n == 0 || S.Status != stOk) return;
  CreateLists();
  for (int i = 0; i < n; ++i) {
    TVideoModeRec r;
    S.Read(&r, kStoredVideoModeBytes);
    if (S.Status != stOk) break;
    auto* p = new TVideoModeRec(r);
    NameRecord(*p);
    // A refused record is freed inside InsertBoth and loading goes on, so fewer than n may remain.
    InsertBoth(p);
  }
}

}  // namespace qor
