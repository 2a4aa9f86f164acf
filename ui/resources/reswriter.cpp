/*
 * Writes resource files in the layout that the loading code reads back. Both writers put zeros
 * where offsets belong, write the data while noting positions, then seek back, fill in the real
 * values and return to the end. Stream errors are not checked on the way; the status at the end
 * decides the result.
 */
#include "ui/resources/reswriter.h"

#include <vector>

#include "core/collect.h"
#include "core/streams.h"
#include "ui/resources/resources.h"

namespace qor {

namespace {
constexpr int32_t kStringListType = 52;
}  // namespace

bool WriteDialogsFile(TStream& S, std::span<TBaseObject* const> Dialogs) {
  // Offsets count from the end of the signature, wherever in the stream the file begins.
  const int64_t base = S.GetPos() + static_cast<int64_t>(kDialogsSignature.size());
  S.Write(kDialogsSignature.data(), kDialogsSignature.size());
  S.WriteNum(static_cast<int32_t>(Dialogs.size()));
  const int64_t table = S.GetPos();
  for (std::size_t i = 0; i < Dialogs.size(); ++i) S.WriteNum(int32_t{0});
  std::vector<int32_t> offsets;
  for (TBaseObject* d : Dialogs) {
    offsets.push_back(static_cast<int32_t>(S.GetPos() - base));
    S.Put(d);
  }
  const int64_t end = S.GetPos();
  S.Seek(table);
  for (int32_t o : offsets) S.WriteNum(o);
  S.Seek(end);
  return S.Status == stOk;
}

bool WriteStringFile(TStream& S, bool IsHint, std::span<const TNumberedText> Texts) {
  const std::string_view signature = IsHint ? kHintsSignature : kLanguageSignature;
  S.Write(signature.data(), signature.size());
  S.WriteNum(kStringListType);
  S.WriteNum(static_cast<int32_t>(Texts.size()));
  const int64_t indexOffsetAt = S.GetPos();
  S.WriteNum(int32_t{0});
  const int64_t base = S.GetPos();
  std::vector<TStrIndexRec> index;
  for (std::size_t i = 0; i < Texts.size(); ++i) {
    const uint16_t number = Texts[i].first;
    const int64_t offset = S.GetPos() - base;
    if (!index.empty()) {
      TStrIndexRec& last = index.back();
      // A gap or a full block starts a new one: the numbers 1, 2, 3, 10 give a block of three from
      // 1 and a block of one from 10.
      const bool follows = number == last.First + last.Count;
      if (offset > 0xFFFF) {
        // No block can start any more: the last one takes the rest.
        for (int32_t n = last.First + last.Count; n < number; ++n, ++last.Count) S.WriteString("");
      } else if (!follows || last.Count >= kTextsPerBlock) {
        index.push_back({number, 0, static_cast<uint16_t>(offset)});
      }
    } else {
      index.push_back({number, 0, 0});
    }
    S.WriteString(Texts[i].second);
    ++index.back().Count;
  }
  const int64_t indexAt = S.GetPos();
  S.WriteNum(static_cast<int32_t>(index.size()));
  for (const TStrIndexRec& r : index) {
    S.WriteNum(r.First);
    S.WriteNum(r.Count);
    S.WriteNum(r.Offset);
  }
  const int64_t end = S.GetPos();
  S.Seek(indexOffsetAt);
  S.WriteNum(static_cast<int32_t>(indexAt - base));
  // Leaves the position behind the index, so a caller can write on from there.
  S.Seek(end);
  return S.Status == stOk;
}

}  // namespace qor
