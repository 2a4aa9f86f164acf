/*
 * Gives menu texts distinct hot keys through one set of taken letters, Used. Register is meant to
 * see all texts before AutoAssign sees one, so that a letter marked by hand is not given away
 * first. Between the two calls a text holds placeholders for its escaped tildes.
 */
#include "ui/views/hotkeys.h"

#include <string>

namespace qor {

namespace {

std::size_t Find(const String& S, char C, std::size_t From = 0) {
  const std::size_t at = S.view().find(C, From);
  return at == std::string_view::npos ? S.size() : at;
}

}  // namespace

void THotKeyAllocator::Register(String& Text) {
  std::string s;
  const std::string_view v = Text.view();
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '~' && i + 1 < v.size() && v[i + 1] == '~') {
      s.push_back(static_cast<char>(Placeholder));
      ++i;
    } else {
      s.push_back(v[i]);
    }
  }
  Text = s;
  const std::size_t mark = Find(Text, '~');
  // Find answers the size when there is no mark, so this also covers a lone tilde at the end.
  if (mark + 1 >= Text.size()) return;
  const auto letter = static_cast<uint8_t>(UpCaseChar(Text[mark + 1]));
  if (!Used.Has(letter)) {
    Used.Add(letter);
    return;
  }
  const std::size_t close = Find(Text, '~', mark + 1);
  std::string t(Text.view());
  if (close < t.size()) t.erase(close, 1);
  t.erase(mark, 1);
  Text = t;
}

void THotKeyAllocator::AutoAssign(String& Text) {
  std::string s(Text.view());
  if (s.find('~') == std::string::npos) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto up = static_cast<uint8_t>(UpCaseChar(s[i]));
      if (Used.Has(up) || Forbidden.Has(up)) continue;
      Used.Add(up);
      // The closing tilde goes in first, while i still points at the letter: "Open" with i = 1
      // becomes "O~p~en".
      s.insert(i + 1, 1, '~');
      s.insert(i, 1, '~');
      break;
    }
  }
  std::string out;
  for (char c : s) {
    if (static_cast<uint8_t>(c) == Placeholder) out += "~~";
    else out.push_back(c);
  }
  Text = out;
}

}  // namespace qor
