// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/core_fixture.h"

namespace nf {
namespace {

namespace json = platform::json;
using testing::CoreFixture;

// Checks how game settings, the configuration and the wallet turn odd values into usable ones and
// survive being stored and loaded. The GameSettings tests work on plain records, while the others
// go through the singletons and the in-memory services. Their usual path is to save or write a
// text, reset the singleton, load and compare; without the reset, values still in memory would
// pass for loaded ones. The password and the token take a second path through the credential
// storage, which loading and saving must keep in step with the stored text.
TEST(GameSettings, MaxPlayersStaysWithinTwoToNine) {
  // The seat count is the index plus two, held between 2 and 9. The largest int is among the cases
  // because adding two to it first and limiting afterwards would overflow. The smallest is written
  // as a subtraction because its digits alone do not fit an int literal.
  const struct {
    int index, players;
  } cases[] = {{0, 2},    {1, 3},          {7, 9},  {8, 9},
               {1000, 9}, {2147483647, 9}, {-1, 2}, {-2147483647 - 1, 2}};
  for (const auto& c : cases) {
    GameSettings s;
    s.indexcountplayers = c.index;
    EXPECT_EQ(s.MaxPlayers(), c.players) << "index " << c.index;
  }
}

TEST(GameSettings, CountTimerByIndex) {
  // Indices 0 to 9 pick from the list of times, and 0 means no limit. An index on either side of
  // the list, such as 10 or -1, gives 0 as well.
  const struct {
    int index, seconds;
  } cases[] = {{0, 0}, {1, 15}, {2, 30}, {8, 240}, {9, 300}, {10, 0}, {-1, 0}};
  for (const auto& c : cases) {
    GameSettings s;
    s.indextimerstarted = c.index;
    EXPECT_EQ(s.CountTimer(), c.seconds) << "index " << c.index;
  }
}

TEST(GameSettings, FieldSizeAndItsIndex) {
  // Only index 0 has a size of its own, and the others fall back to the same 10. The reverse
  // lookup does not fall back: an unlisted size, such as 12, answers -1.
  const int badIndices[] = {0, 1, -1, 99};
  for (int index : badIndices) {
    GameSettings s;
    s.indexgamename = index;
    EXPECT_EQ(s.FieldSize(), 10) << "index " << index;
  }
  EXPECT_EQ(GameSettings::GetIndexFieldsBySize(10), 0);
  EXPECT_EQ(GameSettings::GetIndexFieldsBySize(12), -1);
}

class ConfigTest : public CoreFixture {};

TEST_F(ConfigTest, TransferGivesTheSameRecordEveryTimeAndResetsItsLanguage) {
  auto& config = Config();
  auto first = config.TransferGameSettingsByTypeGame(GameType::Net);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->indexgametype, GameType::Net);
  EXPECT_EQ(first->indextimerstarted, 2);
  EXPECT_EQ(first->indexlanguage, 0);
  // Both fields change on the same record, but only the language goes back to 0 on the next
  // transfer; the player count stays, as the check after the reload shows.
  first->indexlanguage = 1;
  first->indexcountplayers = 3;
  auto second = config.TransferGameSettingsByTypeGame(GameType::Net);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->indexlanguage, 0);
  // Asking twice for the same game type adds one record, not two.
  ASSERT_EQ(config.configSystem.settingslist.size(), 1u);

  // Changes made through the match's record persist with the configuration.
  config.TransferGameSettingsByTypeGame(GameType::Single);
  config.ConfigSave();
  // With the singleton gone, the player count of 3 can only come from the stored text.
  CoreConfigController::Reset();
  ASSERT_TRUE(Config().ConfigLoad());
  auto reloaded = Config().TransferGameSettingsByTypeGame(GameType::Net);
  EXPECT_EQ(reloaded->indexcountplayers, 3);
  // The Net and Single records came back from storage, and the transfer after loading found its
  // record instead of adding a third.
  EXPECT_EQ(Config().configSystem.settingslist.size(), 2u);
}

TEST_F(ConfigTest, CheckListNamesExamples) {
  // The list is brought to nine names: missing or empty ones become "№" with their place counted
  // from one, and any past the ninth are cut. Then a name equal to an earlier one gets dots in
  // front until it is unique. In the last case the third "x" meets the first, becomes ".x", meets
  // the second, and ends as "..x". The result tells whether any name was repeated.
  const struct {
    std::vector<std::string> in;
    std::vector<std::string> out;
    bool repeats;
  } cases[] = {
      {{"", "Bob", "", "Bob"}, {"№1", "Bob", "№3", ".Bob", "№5", "№6", "№7", "№8", "№9"}, true},
      {{"Anna", "Anna", "Anna"},
       {"Anna", ".Anna", "..Anna", "№4", "№5", "№6", "№7", "№8", "№9"},
       true},
      {{}, {"№1", "№2", "№3", "№4", "№5", "№6", "№7", "№8", "№9"}, false},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"},
       {"a", "b", "c", "d", "e", "f", "g", "h", "i"},
       false},
      // A typed "№2" in the first seat collides with the name given to the empty second seat.
      {{"№2", ""}, {"№2", ".№2", "№3", "№4", "№5", "№6", "№7", "№8", "№9"}, true},
      {{"x", ".x", "x"}, {"x", ".x", "..x", "№4", "№5", "№6", "№7", "№8", "№9"}, true},
  };
  for (const auto& c : cases) {
    // CheckListNames rewrites the list it is given, so it works on a copy and the input stays
    // readable for the failure messages.
    auto names = c.in;
    const int savesBefore = Saves();
    EXPECT_EQ(Config().CheckListNames(names), c.repeats) << ::testing::PrintToString(c.in);
    EXPECT_EQ(names, c.out) << ::testing::PrintToString(c.in);
    EXPECT_EQ(Saves(), savesBefore + 1) << "the configuration is stored at once";
  }
}

TEST_F(ConfigTest, CheckCompareNameReportsTheLastRepeatedEntry) {
  // Entry i is read afresh at every comparison, so one pass already settles three equal names;
  // the pass reports the last entry it found repeated.
  std::vector<std::string> names = {"Anna", "Anna", "Anna"};
  // Entry 1 becomes ".Anna". Entry 2 first equals entry 0 and becomes ".Anna", then equals entry 1
  // and becomes "..Anna". The answer is the name as it stood at the last match, before its final
  // dot.
  EXPECT_EQ(CoreConfigController::CheckCompareName(names), ".Anna");
  EXPECT_EQ(names, (std::vector<std::string>{"Anna", ".Anna", "..Anna"}));
  // The names are now distinct, so a second pass changes nothing and an empty answer stands for no
  // repeats.
  EXPECT_EQ(CoreConfigController::CheckCompareName(names), "");
  std::vector<std::string> distinct = {"a", "b"};
  EXPECT_EQ(CoreConfigController::CheckCompareName(distinct), "");
}

TEST_F(ConfigTest, SecretsLiveInTheCredentialStorageOnly) {
  auto& config = Config();
  config.configSystem.login = "captain";
  config.configSystem.password = "s3cret";
  config.configSystem.regtoken = "tok-123";
  config.configSystem.sfx = true;
  ASSERT_TRUE(config.ConfigSave());

  // The raw text is searched instead of being decoded, so a secret would be found under any key.
  // The login, which is meant to be there, shows that the text searched is the saved
  // configuration.
  const std::string stored = Store().GetString("configsystem");
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  EXPECT_EQ(stored.find("tok-123"), std::string::npos);
  EXPECT_NE(stored.find("captain"), std::string::npos);
  EXPECT_EQ(platform::Services::Credentials().Get("password"), "s3cret");
  EXPECT_EQ(platform::Services::Credentials().Get("regtoken"), "tok-123");
  EXPECT_GE(Saves(), 1);

  CoreConfigController::Reset();
  ASSERT_TRUE(Config().ConfigLoad());
  // One load fills the record from two places: the secrets from the credential storage, the rest
  // from the stored text.
  EXPECT_EQ(Config().configSystem.password, "s3cret");
  EXPECT_EQ(Config().configSystem.regtoken, "tok-123");
  EXPECT_TRUE(Config().configSystem.sfx);

  // Signing out clears them from the credential storage too.
  Config().configSystem.password.clear();
  Config().configSystem.regtoken.clear();
  Config().ConfigSave();
  // Saving an empty secret removes its entry, so Get has nothing to answer.
  EXPECT_FALSE(platform::Services::Credentials().Get("password"));
  EXPECT_FALSE(platform::Services::Credentials().Get("regtoken"));
}

TEST_F(ConfigTest, AnOldConfigurationCarryingThePasswordLosesItAtTheNextLoad) {
  ConfigSystem old;
  old.login = "captain";
  old.password = "hunter2";
  old.regtoken = "reg-9";
  old.music = true;
  // Serialising the record directly keeps the secrets in the text. Leaving them out is the work of
  // saving and loading the configuration, not of the JSON form.
  Store().SetString("configsystem", json::ToText(old));

  ASSERT_TRUE(Config().ConfigLoad());
  EXPECT_EQ(Config().configSystem.password, "hunter2");
  EXPECT_EQ(Config().configSystem.regtoken, "reg-9");
  EXPECT_TRUE(Config().configSystem.music);
  EXPECT_EQ(platform::Services::Credentials().Get("password"), "hunter2");
  EXPECT_EQ(platform::Services::Credentials().Get("regtoken"), "reg-9");
  // No save is called in this test: the load itself moves the secrets to the credential storage
  // and writes the text again without them, with the other settings kept.
  auto rewritten = json::FromStored<ConfigSystem>(Store().GetStored("configsystem"));
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(rewritten->password, "");
  EXPECT_EQ(rewritten->regtoken, "");
  EXPECT_EQ(rewritten->login, "captain");
  EXPECT_TRUE(rewritten->music);
}

TEST_F(ConfigTest, AStoredPasswordAloneKeepsTheTokenAlreadyProtected) {
  // The two secrets are handled one by one. The old record has a password but no token, and its
  // empty token must not overwrite the one already in the credential storage.
  platform::Services::Credentials().Set("regtoken", "kept");
  ConfigSystem old;
  old.password = "p";
  Store().SetString("configsystem", json::ToText(old));
  ASSERT_TRUE(Config().ConfigLoad());
  EXPECT_EQ(Config().configSystem.regtoken, "kept");
  EXPECT_EQ(platform::Services::Credentials().Get("regtoken"), "kept");
  EXPECT_EQ(platform::Services::Credentials().Get("password"), "p");
}

// A credential storage that cannot write: the secret must not vanish from the stored text.
class RefusingCredentials : public platform::MemoryCredentials {
 public:
  // Only writing is refused; reading still works as in the memory storage and finds nothing, since
  // nothing can be put in.
  bool Set(const std::string&, const std::string&) override { return false; }
};

TEST_F(ConfigTest, APasswordIsNotDroppedWhenTheCredentialStorageRefusesIt) {
  // Has to be in place before the load, because that is when the password would be moved.
  platform::Services::SetCredentials(std::make_unique<RefusingCredentials>());
  ConfigSystem old;
  old.password = "hunter2";
  Store().SetString("configsystem", json::ToText(old));
  ASSERT_TRUE(Config().ConfigLoad());
  EXPECT_EQ(Config().configSystem.password, "hunter2");
  auto stored = json::FromStored<ConfigSystem>(Store().GetStored("configsystem"));
  ASSERT_TRUE(stored);
  // The text stays the only copy of the password until the credential storage accepts it, so the
  // load succeeds and leaves it there.
  EXPECT_EQ(stored->password, "hunter2");
  // The save does report the refusal, so a caller can tell that the secrets were not put away.
  EXPECT_FALSE(Config().ConfigSave());
}

TEST_F(ConfigTest, AnAbsentOrUnreadableConfigurationLeavesMemoryUntouched) {
  const char* stored[] = {nullptr, "", "{", "[true]", R"("configsystem")"};
  for (const char* text : stored) {
    CoreConfigController::Reset();
    // Starts each case with empty services. The password is set after this call, or it would be
    // lost with the old ones.
    platform::Services::UseMemory();
    platform::Services::Credentials().Set("password", "p");
    if (text) Store().SetString("configsystem", text);
    // Marks the record in memory, so a failed load that replaced it would be noticed.
    Config().configSystem.vibro = true;
    EXPECT_FALSE(Config().ConfigLoad()) << (text ? text : "absent");
    EXPECT_TRUE(Config().configSystem.vibro) << (text ? text : "absent");
    EXPECT_EQ(Config().configSystem.password, "p") << "secrets still come from their storage";
  }
}

// One odd key in the stored configuration costs only that setting, which takes its creation
// value: every other setting, the names and the login stay, and the log names the key.
TEST_F(ConfigTest, OneOddKeyInTheStoredConfigurationCostsOnlyThatSetting) {
  ConfigSystem mine;
  mine.tutorialpassed = true;
  mine.sfx = true;
  mine.music = true;
  mine.systemlanguage = 1;
  mine.login = "captain@example.org";
  mine.speedrobot = -0.5f;
  mine.playernames = {"Ann", "Bob", "Cid", "Dan", "Eve", "Fay", "Gus", "Hal", "Ivy"};
  mine.offsetfinger = {1, 2, 3};
  auto single = New<GameSettings>();
  single->indextimerstarted = 5;
  single->indexlevelbot = 2;
  mine.settingslist = {single};
  // The sound text every case starts from; each one replaces a single piece in a copy of it.
  const std::string text = json::ToText(mine);

  // `from` has to appear in the text letter for letter, so these depend on how the record is
  // written: floats as 1.0, and x first in `offsetfinger`. The logged path names the field inside
  // its parent, without a list position.
  const struct {
    const char* from;
    const char* to;
    const char* logged;
  } cases[] = {
      {R"("sfx":true)", R"("sfx":"yes")", "sfx"},
      {R"("systemlanguage":1)", R"("systemlanguage":"en")", "systemlanguage"},
      {R"("speedrobot":-0.5)", R"("speedrobot":"fast")", "speedrobot"},
      {R"("indextimerstarted":5)", R"("indextimerstarted":[5])", "settingslist.indextimerstarted"},
      {R"("offsetfinger":{"x":1.0)", R"("offsetfinger":{"x":true)", "offsetfinger.x"},
      {R"("playernames":["Ann")", R"("playernames":[1)", "playernames"},
  };
  for (const auto& c : cases) {
    std::string odd = text;
    const auto at = odd.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from << " in " << text;
    odd.replace(at, std::string(c.from).size(), c.to);
    // Without the reset, settings loaded by the case before could stand in for ones this load
    // failed to read.
    CoreConfigController::Reset();
    Store().SetString("configsystem", odd);
    platform::LogCapture log;
    ASSERT_TRUE(Config().ConfigLoad()) << c.to;
    // The space after the path keeps a longer path with the same beginning from matching.
    EXPECT_TRUE(log.Contains(std::string("configsystem: ") + c.logged + " ")) << log.Text();

    const ConfigSystem& got = Config().configSystem;
    // Supplies the creation values, so the test need not repeat them and follows a change of
    // default.
    const ConfigSystem fresh;
    const std::string key = c.logged;
    EXPECT_EQ(got.login, "captain@example.org") << c.to;
    EXPECT_TRUE(got.tutorialpassed) << c.to;
    EXPECT_TRUE(got.music) << c.to;
    EXPECT_EQ(got.sfx, key == "sfx" ? fresh.sfx : true) << c.to;
    EXPECT_EQ(got.systemlanguage, key == "systemlanguage" ? fresh.systemlanguage : 1) << c.to;
    EXPECT_EQ(got.speedrobot, key == "speedrobot" ? fresh.speedrobot : -0.5f) << c.to;
    // Only x falls back; z, in the same vector, keeps its stored 3.
    EXPECT_EQ(got.offsetfinger.x, key == "offsetfinger.x" ? 0.0f : 1.0f) << c.to;
    EXPECT_EQ(got.offsetfinger.z, 3.0f) << c.to;
    // A list of plain values is lost as a whole: one number among the names brings back all the
    // creation names, not just the first.
    EXPECT_EQ(got.playernames, key == "playernames" ? fresh.playernames : mine.playernames) << c.to;
    ASSERT_EQ(got.settingslist.size(), 1u) << c.to;
    EXPECT_EQ(got.settingslist[0]->indexlevelbot, 2) << c.to;
    // Inside a list of records the loss is limited to the one field, so the record stays in the
    // list and its `indexlevelbot` is still 2.
    EXPECT_EQ(got.settingslist[0]->indextimerstarted,
              key == "settingslist.indextimerstarted" ? GameSettings{}.indextimerstarted : 5)
        << c.to;
  }
}

TEST_F(ConfigTest, StoredIndicesOutOfRangeActAsTheirDefaults) {
  // Every value here has the right type but lies outside its range, so the load accepts the text
  // and corrects the values one by one instead of failing.
  Store().SetString("configsystem",
                    R"({"systemlanguage":7,"indexfieldselectonline":-3,"shipstheme":-2,)"
                    R"("settingslist":[{"indexgametype":9,"indexgamename":4,)"
                    R"("indexcountplayers":-5,"indexuseweapon":3,"indextimerstarted":44}]})");
  ASSERT_TRUE(Config().ConfigLoad());
  const auto& c = Config().configSystem;
  EXPECT_EQ(c.systemlanguage, 0);
  EXPECT_EQ(Config().SystemLanguage(), 0);
  EXPECT_EQ(c.indexfieldselectonline, 0);
  EXPECT_EQ(CoreConfigController::SystemTypeGame(), 0);
  EXPECT_EQ(c.shipstheme, 1);
  ASSERT_EQ(c.settingslist.size(), 1u);
  const auto& s = *c.settingslist[0];
  EXPECT_EQ(s.indexgametype, GameType::Single);
  EXPECT_EQ(s.indexgamename, 0);
  EXPECT_EQ(s.MaxPlayers(), 2);
  EXPECT_EQ(s.indexuseweapon, 0);
  EXPECT_EQ(s.CountTimer(), 0) << "a timer past the list means no limit";

  // The stored theme counts only from 1 to count - 1; anything else acts as 1, or as 0 when there
  // is a single theme. Of three themes, 2 stays 2 while 3 is past the end and gives 1; of one
  // theme, 5 gives 0.
  const struct {
    int stored, count, theme;
  } themes[] = {{1, 3, 1}, {2, 3, 2}, {3, 3, 1}, {5, 1, 0}, {0, 1, 0}};
  for (const auto& t : themes) {
    // Set in memory without a load, so ShipsTheme has to do the limiting itself. It must, as the
    // number of themes is known only at the call.
    Config().configSystem.shipstheme = t.stored;
    EXPECT_EQ(Config().ShipsTheme(t.count), t.theme) << t.stored << " of " << t.count;
  }
}

TEST_F(ConfigTest, StoredIndexUnderItsOwnKey) {
  Store().SetInt("themsindexbg", 2);
  Store().SetInt("themsindexbutton", 9);
  // Written as text, not as an int, so it reads as 0 though its digit would be in range. The other
  // keys show an index in range, one past the count, and one never stored.
  Store().SetString("themeindexsizewords", "1");
  EXPECT_EQ(CoreConfigController::StoredIndex("themsindexbg", 3), 2);
  EXPECT_EQ(CoreConfigController::StoredIndex("themsindexbutton", 3), 0);
  EXPECT_EQ(CoreConfigController::StoredIndex("themeindexsizewords", 3), 0);
  EXPECT_EQ(CoreConfigController::StoredIndex("themeindexfillcells", 3), 0);
}

TEST_F(ConfigTest, MakingTheSingletonsReadsNoStorage) {
  // Both texts are readable and would change the values checked below, so those can stay at false
  // and 0 only if nothing is loaded until ConfigLoad or ShopLoad is called.
  Store().SetString("configsystem", R"({"sfx":true})");
  Store().SetString("shop", R"({"coin":5})");
  EXPECT_FALSE(Config().configSystem.sfx);
  EXPECT_EQ(Shop().gameShop.coin, 0);
  CoreController& core = Core();
  EXPECT_EQ(&core, CoreController::Instant());
  EXPECT_EQ(&Config(), CoreConfigController::Instant());
}

class ShopTest : public CoreFixture {};

TEST_F(ShopTest, TheWalletIsStoredAtOnceAndReloaded) {
  Shop().gameShop.coin = 42;
  // Counted after the coins are set, so the one save expected belongs to ShopSave alone.
  const int before = Saves();
  ASSERT_TRUE(Shop().ShopSave());
  EXPECT_EQ(Saves(), before + 1);
  EXPECT_EQ(Store().GetString("shop"), R"({"coin":42})");
  CoreStoreController::Reset();
  EXPECT_TRUE(Shop().ShopLoad());
  EXPECT_EQ(Shop().gameShop.coin, 42);
}

TEST_F(ShopTest, AnUnreadableWalletLeavesTheCoinsInMemory) {
  // The wallet is stricter than the configuration: a coin value of the wrong type, negative,
  // fractional or too large fails the whole load instead of falling back to a default, so the
  // coins in memory are not replaced by zero.
  const char* stored[] = {nullptr,
                          "",
                          "coins",
                          R"({"coin":"9"})",
                          R"({"coin":-4})",
                          R"({"coin":1.5})",
                          R"({"coin":1000000001})"};
  for (const char* text : stored) {
    platform::Services::UseMemory();
    if (text) Store().SetString("shop", text);
    // Set again for each case, so a change made by one could not hide in the next.
    Shop().gameShop.coin = 7;
    EXPECT_FALSE(Shop().ShopLoad()) << (text ? text : "absent");
    EXPECT_EQ(Shop().gameShop.coin, 7);
  }
}

}  // namespace
}  // namespace nf
