#include "core/search.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/langtext.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/progutil.h"
#include "core/regexp.h"
#include "core/seams.h"
#include "core/streams.h"
#include "core/strings.h"

namespace qor {
namespace {

constexpr std::size_t kMaxPlainPattern = 255;

// Horspool's search for one pattern through one case table: the first 255
// characters of the pattern and the text are both read through the table.
class Horspool {
 public:
  Horspool(std::string_view Pattern, const TXlatBytes& T) : T_(T), Pat_(Pattern.substr(0, kMaxPlainPattern)) {
    XlatBuffer(T, Pat_.size(), Pat_.data());
    const std::size_t m = Pat_.size();
    std::fill(std::begin(Fwd_), std::end(Fwd_), m);
    std::fill(std::begin(Back_), std::end(Back_), m);
    for (std::size_t i = 0; i < m; ++i) Fwd_[P(i)] = m - 1 - i;
    for (std::size_t i = m; i-- > 0;) Back_[P(i)] = i;
  }

  std::size_t size() const { return Pat_.size(); }

  // The 0-based index of the first match in the N bytes of Text, -1 when
  // none.
  int64_t First(const uint8_t* Text, std::size_t N) const {
    const std::size_t m = Pat_.size();
    if (m == 0 || m > N) return -1;
    const uint8_t last = P(m - 1);
    for (std::size_t pos = 0; pos + m <= N;) {
      const uint8_t c = T_[Text[pos + m - 1]];
      if (c != last) {
        pos += Fwd_[c];
        continue;
      }
      std::size_t j = m - 1;
      while (j > 0 && T_[Text[pos + j - 1]] == P(j - 1)) --j;
      if (j == 0) return static_cast<int64_t>(pos);
      ++pos;
    }
    return -1;
  }

  // The mirror image: the index of the last match.
  int64_t Last(const uint8_t* Text, std::size_t N) const {
    const std::size_t m = Pat_.size();
    if (m == 0 || m > N) return -1;
    const uint8_t first = P(0);
    for (std::size_t pos = N - m;;) {
      const uint8_t c = T_[Text[pos]];
      if (c != first) {
        if (Back_[c] > pos) return -1;
        pos -= Back_[c];
        continue;
      }
      std::size_t j = 1;
      while (j < m && T_[Text[pos + j]] == P(j)) ++j;
      if (j == m) return static_cast<int64_t>(pos);
      if (pos == 0) return -1;
      --pos;
    }
  }

 private:
  uint8_t P(std::size_t I) const { return static_cast<uint8_t>(Pat_[I]); }

  const TXlatBytes& T_;
  std::string Pat_;
  std::size_t Fwd_[256];
  std::size_t Back_[256];
};

struct Hit {
  int64_t Pos = -1;  // 0-based; -1 when none
  std::size_t Len = 0;
  int Form = -1;  // the pattern form that matched; -1 for a regular expression
};

// The searchers of one pattern, prepared once: the pattern as typed (and,
// for the any-code-page search, its six conversions, each with its case
// table), or a regular expression.
class PatternSearch {
 public:
  PatternSearch(std::string_view Pattern, bool CaseSensitive, bool AnyCodePage, TRegExp* Regex) : Regex_(Regex) {
    if (Regex_) return;
    const int forms = AnyCodePage ? kSearchCaseTables : 1;
    for (int k = 0; k < forms; ++k) {
      Texts_.push_back(k == 0 ? std::string(Pattern) : XlatLongStr(SearchConversion(k), Pattern));
      const TXlatBytes& t = CaseSensitive ? SearchConversion(0) : SearchCaseTables[static_cast<std::size_t>(k)];
      Searchers_.emplace_back(Texts_.back(), t);
    }
  }

  // The first (or last) match in the Len bytes of Buf; the nearest of the
  // forms wins, the earlier form on a tie.
  Hit Find(const uint8_t* Buf, std::size_t Len, bool Backward) const {
    if (Regex_) return FindRegex(Buf, Len, Backward);
    Hit best;
    for (std::size_t k = 0; k < Searchers_.size(); ++k) {
      const Horspool& h = Searchers_[k];
      const int64_t pos = Backward ? h.Last(Buf, Len) : h.First(Buf, Len);
      if (pos >= 0 && (best.Pos < 0 || (Backward ? pos > best.Pos : pos < best.Pos)))
        best = {pos, h.size(), static_cast<int>(k)};
    }
    return best;
  }

  // What Pattern receives for H: the form that matched, or the matched text.
  std::string TextOf(const Hit& H, const uint8_t* Buf) const {
    if (H.Form >= 0) return Texts_[static_cast<std::size_t>(H.Form)];
    return std::string(reinterpret_cast<const char*>(Buf) + H.Pos, H.Len);
  }

 private:
  Hit FindRegex(const uint8_t* Buf, std::size_t Len, bool Backward) const {
    const std::string_view subject(reinterpret_cast<const char*>(Buf), Len);
    if (!Regex_->Match(subject)) return {};
    int32_t start = 0, len = 0;
    Regex_->GetMatch(start, len);
    if (Backward) {
      while (Regex_->Exec(subject)) Regex_->GetMatch(start, len);
      Regex_->ExecAt(subject, start);  // the object describes the last match again
    }
    return {start, static_cast<std::size_t>(len), -1};
  }

  TRegExp* Regex_;
  std::vector<std::string> Texts_;
  std::vector<Horspool> Searchers_;
};

}  // namespace

struct TPreparedSearch::TImpl {
  PatternSearch Search;
  bool Empty;
};

TPreparedSearch::TPreparedSearch(std::string_view Pattern, bool CaseSensitive, bool AnyCodePage, bool UseRegex,
                                 TRegExp* RegexObj)
    : Impl_(new TImpl{PatternSearch(Pattern, CaseSensitive, AnyCodePage, UseRegex ? RegexObj : nullptr),
                      Pattern.empty()}) {}

TPreparedSearch::~TPreparedSearch() = default;

int32_t TPreparedSearch::Find(std::string& Pattern, const void* Buf, int32_t Len, bool Backward) const {
  if (Impl_->Empty || Len <= 0) return 0;
  const auto* text = static_cast<const uint8_t*>(Buf);
  const Hit hit = Impl_->Search.Find(text, static_cast<std::size_t>(Len), Backward);
  if (hit.Pos < 0) return 0;
  Pattern = Impl_->Search.TextOf(hit, text);
  return static_cast<int32_t>(hit.Pos + 1);
}

namespace {

int32_t BufSearch(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive, bool UseRegex,
                  TRegExp* RegexObj, bool AnyCodePage, bool Backward) {
  if (Pattern.empty() || Len <= 0) return 0;
  return TPreparedSearch(Pattern, CaseSensitive, AnyCodePage, UseRegex, RegexObj).Find(Pattern, Buf, Len, Backward);
}

struct FreeMemDeleter {
  void operator()(uint8_t* P) const { FreeMem(P); }
};

// One search of a stream. The buffer holds a window of the stream: the
// bytes read in this pass and the bytes kept from the pass before, so a
// match across a block border lies wholly in one window.
//
// Forward, the window starts with the last pattern length + 1 bytes of
// the previous one; only its first byte is no candidate start (it is there
// as the character before a word). Backward, the window ends with the
// first pattern length + 1 bytes of the previous one; candidates start up
// to the previous window's start, so each one is seen whole with the
// characters on both sides. A whole-word candidate whose neighbour lies
// outside the window while the stream goes on there is left to the next
// window, which holds it with that neighbour.
class StreamSearch {
 public:
  StreamSearch(TStream& S, std::string& Pattern, bool CaseSensitive, bool WholeWords, bool AnyCodePage,
               bool UseRegex, TRegExp* RegexObj, const TXlatBytes* Xlat, TStatusBox* Box, bool Detailed,
               TSearchReader* Decoder, int64_t Limit)
      : S_(S),
        Pattern_(Pattern),
        Search_(Pattern, CaseSensitive, AnyCodePage, UseRegex ? RegexObj : nullptr),
        WholeWords_(WholeWords),
        Xlat_(AnyCodePage ? nullptr : Xlat),
        Box_(Box),
        Detailed_(Detailed),
        Decoder_(Decoder),
        Limit_(Limit) {}

  int64_t Run(int64_t StartPos, bool Backward) {
    const int64_t end = RangeEnd();
    if (end <= 0) return -1;
    const std::size_t patternLen = std::min(Pattern_.size(), kMaxPlainPattern);
    Carry_ = patternLen + 1;
    const int64_t room = std::max<int64_t>(MemAvail() - static_cast<int64_t>(ReserveSize), 0);
    Size_ = static_cast<std::size_t>(std::min<int64_t>({static_cast<int64_t>(kSearchBlockSize), end, room}));
    if (patternLen > Size_) return -1;
    Buf_.reset(static_cast<uint8_t*>(SafeGetMem(Size_)));
    if (!Buf_) return -1;
    return Backward ? Back(std::clamp<int64_t>(StartPos, 0, end)) : Forward(std::max<int64_t>(StartPos, 0));
  }

 private:
  int64_t RangeEnd() {
    const int64_t size = S_.GetSize();
    return Limit_ < 0 || Limit_ >= size ? size : Limit_;
  }

  // True when the user asked to stop and confirmed it.
  bool Stopped(int64_t End, int64_t P) {
    if (!Box_) return false;
    const String pct = IntToStr(static_cast<int32_t>(Percent(End, P)));
    if (Detailed_) {
      CoreSeams.Ui.StatusBoxSetLine(*Box_, 4, End < 131072 ? ProgressBarStr(0, 0, 50) : ProgressBarStr(End, P, 50));
      CoreSeams.Ui.StatusBoxSetLine(*Box_, 5, PadLeft(pct, 3) + "%" + LangText(1129));
    } else {
      CoreSeams.Ui.StatusBoxSetLine(*Box_, 1, ProgressBarStr(End, P, 30));
      CoreSeams.Ui.StatusBoxSetLine(*Box_, 2, pct + "%");
    }
    const String prompt = LangText(455);
    return CoreSeams.Ui.StatusBoxCheckCancel(*Box_, &prompt);
  }

  // Count bytes from Pos to Dst, translated; false when reading failed.
  bool ReadBlock(int64_t Pos, uint8_t* Dst, std::size_t Count) {
    S_.Reset();
    if (Decoder_) {
      Decoder_->ReadBlock(S_, Pos, Dst, Count);
    } else {
      S_.Seek(Pos);
      S_.Read(Dst, Count);
    }
    if (S_.Status != stOk) {
      S_.Reset();
      return false;
    }
    if (Xlat_) XlatBuffer(*Xlat_, Count, Dst);
    return true;
  }

  enum class Word { Yes, No, Later };

  // Whether the match at Hit of Len bytes in the window of D bytes is a
  // whole word. StartsData / EndsData: the window's edge is an edge of the
  // searched data.
  Word WholeWord(std::size_t Hit, std::size_t Len, std::size_t D, bool StartsData, bool EndsData) const {
    const uint8_t* b = Buf_.get();
    if (Hit == 0 ? !StartsData : !WordDelimiters.Has(b[Hit - 1])) return Hit == 0 ? Word::Later : Word::No;
    if (Hit + Len >= D) return EndsData ? Word::Yes : Word::Later;
    return WordDelimiters.Has(b[Hit + Len]) ? Word::Yes : Word::No;
  }

  // The first acceptable match at or after From in the D bytes, -1 when
  // none.
  int64_t FirstIn(std::size_t From, std::size_t D, bool StartsData, bool EndsData) {
    while (From < D) {
      Hit h = Search_.Find(Buf_.get() + From, D - From, false);
      if (h.Pos < 0) return -1;
      h.Pos += static_cast<int64_t>(From);
      const auto at = static_cast<std::size_t>(h.Pos);
      if (!WholeWords_ || WholeWord(at, h.Len, D, StartsData, EndsData) == Word::Yes) return Accept(h);
      From = at + 1;
    }
    return -1;
  }

  // The last acceptable match that lies in the first Len of the D bytes.
  int64_t LastIn(std::size_t Len, std::size_t D, bool StartsData, bool EndsData) {
    while (Len > 0) {
      const Hit h = Search_.Find(Buf_.get(), Len, true);
      if (h.Pos < 0) return -1;
      const auto at = static_cast<std::size_t>(h.Pos);
      if (!WholeWords_ || WholeWord(at, h.Len, D, StartsData, EndsData) == Word::Yes) return Accept(h);
      if (at == 0) return -1;
      Len = h.Len == 0 ? at - 1 : at + h.Len - 1;
    }
    return -1;
  }

  // Pattern := what matched; answers the match's index in the window.
  int64_t Accept(const Hit& H) {
    Pattern_ = Search_.TextOf(H, Buf_.get());
    return H.Pos;
  }

  int64_t Forward(int64_t P) {
    std::size_t kept = 0;
    for (bool first = true;; first = false) {
      const int64_t end = RangeEnd();
      if (P >= end) return -1;
      const auto count = static_cast<std::size_t>(std::min<int64_t>(end - P, static_cast<int64_t>(Size_ - kept)));
      if (count == 0) return -1;
      if (Stopped(end, P)) return -2;
      if (!ReadBlock(P, Buf_.get() + kept, count)) return -1;
      const std::size_t d = kept + count;
      const int64_t hit = FirstIn(first ? 0 : 1, d, first, P + static_cast<int64_t>(count) >= end);
      if (hit >= 0) return P - static_cast<int64_t>(kept) + hit;
      P += static_cast<int64_t>(count);
      kept = std::min(Carry_, d);
      std::memmove(Buf_.get(), Buf_.get() + d - kept, kept);
    }
  }

  int64_t Back(int64_t P) {
    std::size_t kept = 0;
    for (bool first = true; P > 0; first = false) {
      if (Stopped(RangeEnd(), P)) return -2;
      const auto count = static_cast<std::size_t>(std::min<int64_t>(P, static_cast<int64_t>(Size_ - kept)));
      if (count == 0) return -1;
      const int64_t from = P - static_cast<int64_t>(count);
      std::memmove(Buf_.get() + count, Buf_.get(), kept);
      if (!ReadBlock(from, Buf_.get(), count)) return -1;
      const std::size_t d = count + kept;
      // Candidates start in the new bytes or at the old window's start.
      const std::size_t len = first ? d : std::min(d, count + Carry_ - 1);
      const int64_t hit = LastIn(len, d, from == 0, first);
      if (hit >= 0) return from + hit;
      kept = std::min(Carry_, d);
      P = from;
    }
    return -1;
  }

  TStream& S_;
  std::string& Pattern_;
  const PatternSearch Search_;
  const bool WholeWords_;
  const TXlatBytes* const Xlat_;
  TStatusBox* const Box_;
  const bool Detailed_;
  TSearchReader* const Decoder_;
  const int64_t Limit_;
  std::size_t Carry_ = 0;
  std::size_t Size_ = 0;
  std::unique_ptr<uint8_t, FreeMemDeleter> Buf_;
};

}  // namespace

int32_t SearchBufFwd(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive, bool UseRegex,
                     TRegExp* RegexObj) {
  return BufSearch(Pattern, Buf, Len, CaseSensitive, UseRegex, RegexObj, false, false);
}

int32_t SearchBufBack(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive, bool UseRegex,
                      TRegExp* RegexObj) {
  return BufSearch(Pattern, Buf, Len, CaseSensitive, UseRegex, RegexObj, false, true);
}

int32_t SearchFwdAnyCodePage(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive, bool UseRegex,
                             TRegExp* RegexObj) {
  return BufSearch(Pattern, Buf, Len, CaseSensitive, UseRegex, RegexObj, true, false);
}

int32_t SearchBackAnyCodePage(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive,
                              bool UseRegex, TRegExp* RegexObj) {
  return BufSearch(Pattern, Buf, Len, CaseSensitive, UseRegex, RegexObj, true, true);
}

int64_t SearchStream(TStream& Stream, std::string& Pattern, int64_t StartPos, bool CaseSensitive, bool WholeWords,
                     bool Backward, bool AnyCodePage, bool UseRegex, TRegExp* RegexObj, const TXlatBytes* XlatTable,
                     TStatusBox* StatusBox, bool DetailedProgress, TSearchReader* Decoder, int64_t Limit) {
  Stream.Reset();
  const int64_t saved = Stream.GetPos();
  int64_t result = -1;
  if (!Pattern.empty()) {
    StreamSearch search(Stream, Pattern, CaseSensitive, WholeWords, AnyCodePage, UseRegex, RegexObj, XlatTable,
                        StatusBox, DetailedProgress, Decoder, Limit);
    result = search.Run(StartPos, Backward);
  }
  Stream.Reset();
  Stream.Seek(saved);
  return result;
}

}  // namespace qor
