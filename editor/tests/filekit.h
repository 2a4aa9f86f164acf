// The tests of the editor's file layer: a directory of the test's own as
// drive T:, the language texts as "T<n>", the boxes written down and
// answered from a script (else by their default button), the file dialog
// answered with a name, and the editor's hooks and the shell's seams of
// the file layer installed.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/seams.h"
#include "editor/editor.h"
#include "editor/install.h"
#include "editor/load.h"
#include "editor/tests/editorkit.h"
#include "shell/config/config.h"
#include "testkit/testkit.h"

namespace qor::test {

struct ShownBox {
  std::string Text;
  std::vector<std::string> Params;
  uint32_t Options = 0;
};

class EditorFiles : public testing::Test {
 public:
  static std::vector<ShownBox>& Boxes() {
    static std::vector<ShownBox> boxes;
    return boxes;
  }
  // The answers of the next boxes, in order.
  static std::deque<int32_t>& Answers() {
    static std::deque<int32_t> answers;
    return answers;
  }
  // What the file dialog answers, and what it was asked with.
  static std::string& Chosen() {
    static std::string chosen;
    return chosen;
  }
  static std::vector<std::string>& Dialogs() {
    static std::vector<std::string> asked;
    return asked;
  }
  // The texts of the boxes shown, "T43|name" and so on.
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> out;
    for (const ShownBox& b : Boxes()) {
      std::string s = b.Text;
      for (const std::string& p : b.Params) s += "|" + p;
      out.push_back(s);
    }
    return out;
  }

 protected:
  void SetUp() override {
    Dir = MakeTempDir("edit");
    MapDrive('T', Dir);
    Boxes().clear();
    Answers().clear();
    Chosen().clear();
    Dialogs().clear();
    CoreSeams.Ui.LangText = [](int32_t N) { return String("T" + std::to_string(N)); };
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
      ShownBox b{std::string(Text), {}, Options};
      for (const FmtArg& p : Params) b.Params.emplace_back(p.text());
      Boxes().push_back(b);
      if (Answers().empty()) return DefaultBoxAnswer(Options);
      const int32_t a = Answers().front();
      Answers().pop_front();
      return a;
    };
    CoreSeams.Ui.ExecFileDialog = [](std::string_view Mask, std::string_view Title, std::string_view Label,
                                     uint32_t Options, uint8_t History) {
      Dialogs().push_back(std::string(Mask) + "|" + std::string(Title) + "|" + std::string(Label) + "|" +
                          std::to_string(Options) + "|" + std::to_string(History));
      return String(Chosen());
    };
    InstallEditorFileLayer();
    // Nothing but the bytes: no tabs expanded or made, no blanks trimmed,
    // no lines added or dropped, no backup, no lock.
    EditorDefaults.Options &= ~((1u << 0) | (1u << 7) | (1u << 12) | (1u << 13) | (1u << 14) | (1u << 27));
    EditorDefaults.OptionsE &= ~((1u << 11) | (1u << 14));
  }

  std::string Host(std::string_view Name) const { return Dir + "/" + std::string(Name); }
  void Put(std::string_view Name, std::string_view Bytes) const { WriteHostFile(Host(Name), Bytes); }
  std::string Get(std::string_view Name) const { return ReadHostFile(Host(Name)); }

  // A view of T:\Name with the file read into it (code page and line end
  // as given, 0: found out).
  TEditor* Open(std::string_view Name, int32_t CodePage = 0, int32_t LineEnd = 0, bool Decrypt = false) {
    TEditor* e = NewEditor({}, "T:\\" + std::string(Name));
    e->Converter->CodePage = CodePage;
    e->LineEnd = LineEnd;
    String name = e->FileName;
    TStreamList* lines = ReadFileIntoEditor(*e, Decrypt, name);
    if (lines) {
      FreeObject(e->Lines);
      e->Lines = lines;
    }
    return e;
  }

  std::string Dir;
};

}  // namespace qor::test
