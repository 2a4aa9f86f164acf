// The fixture of the configuration's tests: a fresh home directory (drive
// H:), language texts "T<n>", message boxes recorded, and every setting
// put back afterwards (the seams are put back by the test kits).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/ini.h"
#include "core/langtext.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "core/strings.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "shell/config/configfile.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"

namespace qor::test {

struct RecordedBox {
  std::string Text;
  std::vector<std::string> Params;
  uint32_t Options = 0;
};

// The text form of every setting of the key table, in its order.
inline std::vector<std::string> SettingTexts() {
  std::vector<std::string> out;
  IniKeyTable([&](std::string_view, std::string_view, TKeyType T, const TConfigVar& V) {
    out.push_back(ConfigValueText(T, V).str());
  });
  return out;
}

inline void SetSettingTexts(const std::vector<std::string>& Texts) {
  std::size_t i = 0;
  IniKeyTable([&](std::string_view, std::string_view, TKeyType T, const TConfigVar& V) {
    if (i < Texts.size()) SetConfigValue(T, V, Texts[i++]);
  });
}

class ConfigTest : public testing::Test {
 public:
  static std::vector<RecordedBox>& Boxes() {
    static std::vector<RecordedBox> boxes;
    return boxes;
  }

 protected:
  void SetUp() override {
    IniClose();
    HomeHost = MakeTempDir("home");
    MapDrive('H', HomeHost);
    SavedHomeDir_ = HomeDir;
    HomeDir = "H:\\";
    Defaults_ = SettingTexts();
    CoreSeams.Ui.LangText = [](int32_t N) { return String("T" + std::to_string(N)); };
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
      RecordedBox b{std::string(Text), {}, Options};
      for (const FmtArg& p : Params) b.Params.emplace_back(p.text());
      Boxes().push_back(b);
      return DefaultBoxAnswer(Options);
    };
    Boxes().clear();
    ConfigChanged = 0;
    AllKeysFound = 1;
  }

  void TearDown() override {
    RestoreDefaults();
    HomeDir = SavedHomeDir_;
  }

  // Every setting back to what it was before the test; the cache closed.
  void RestoreDefaults() {
    IniClose();
    SetSettingTexts(Defaults_);
    DoneConfiguration();
    PanelSettings = TPanelSettings();
    VgaPalette = StandardPalette();
    ResetFramework();
    ResetCaseTables();
    IniVersion = 0;
    ConfigChanged = 0;
    AllKeysFound = 1;
  }

  // Replaces qor.ini with Text (the cache forgets the old one).
  void WriteIni(std::string_view Text) {
    IniClose();
    WriteHostFile(HomeHost + "/qor.ini", Text);
  }

  std::string HomeHost;

 private:
  String SavedHomeDir_;
  std::vector<std::string> Defaults_;
};

}  // namespace qor::test
