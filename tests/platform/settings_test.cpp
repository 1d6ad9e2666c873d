// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/log.h"
#include "temp_dir.h"

namespace {

using platform::CommandLine;
using platform::ParseCommandLine;
using platform::Setting;
using platform::Settings;
using platform::testing::TempDir;

// Tests how command line, environment and settings.json are merged into one Settings object.
// ParseCommandLine sorts the arguments into values, unknown flags, positionals and errors;
// Settings::Load takes that result with an environment lookup and reads the files it leads to. Bad
// input is expected to show up in problems() and absent settings in Notices(), while the getters
// give what was accepted. Env replaces the real environment, so the results do not depend on the
// variables of the machine running the tests.
platform::Environment Env(std::map<std::string, std::string> vars) {
  // Captured by value, because the returned function outlives the parameter it reads from.
  return [vars](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    // An unset variable gives nullopt, while one set to "" gives an empty string, so tests can
    // tell the two apart.
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(CommandLine, ReadsKnownFlagsAndHandsBackTheRest) {
  // The second field says whether the flag takes a value: "script" consumes the argument after it,
  // "headless" does not.
  const std::vector<platform::FlagSpec> app = {{"headless", false, "", "no window"},
                                               {"script", true, "FILE", "run a script"}};
  // "--host=..." is split at the equals sign, while "--data" takes the next argument. "--tour" is
  // unknown, so it claims no value and "shots" becomes a positional.
  const CommandLine line =
      ParseCommandLine({"--data", "/d", "--host=https://h.example", "--headless", "--script",
                        "s.txt", "--tour", "shots", "--lang", "ru", "-x", "--", "--window"},
                       app);
  EXPECT_EQ(line.Value("data"), "/d");
  EXPECT_EQ(line.Value("host"), "https://h.example");
  EXPECT_TRUE(line.Has("headless"));
  // A flag without a value reads as "", so its presence has to be asked with Has.
  EXPECT_EQ(line.Value("headless"), "");
  EXPECT_EQ(line.Value("script"), "s.txt");
  EXPECT_EQ(line.Value("lang"), "ru");
  EXPECT_EQ(line.unknown, (std::vector<std::string>{"--tour", "-x"}));
  EXPECT_EQ(line.positional, (std::vector<std::string>{"shots", "--window"}))
      << "after \"--\" nothing is a flag";
  EXPECT_FALSE(line.Has("window"));
  EXPECT_TRUE(line.errors.empty());
}

TEST(CommandLine, ReportsFlagsWithAMissingOrUnwantedValue) {
  // In the second case the argument after --settings is itself a flag; it must not be swallowed as
  // the file name.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {{{"--data"}, "--data needs a value"},
               {{"--settings", "--help"}, "--settings needs a value"},
               {{"--help=yes"}, "--help takes no value"}};
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    ASSERT_EQ(line.errors.size(), 1u) << c.error;
    EXPECT_NE(line.errors[0].find(c.error), std::string::npos) << line.errors[0];
  }
  EXPECT_TRUE(ParseCommandLine({"-h"}).Has("help"));
}

TEST(CommandLine, HelpNamesEveryFlagOfThePlatformAndTheApplication) {
  const std::string help = platform::HelpText("ninefleets", {{"headless", false, "", "no window"}});
  // The first seven parts come from the platform's own flags, the last two from the spec passed in
  // above.
  for (const char* part : {"--data DIR", "--settings FILE", "--host URL", "--secret-file FILE",
                           "--lang ru|en", "--window WxH", "--help", "--headless", "no window"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

TEST(Settings, DefaultDataDirectory) {
  // XDG_DATA_HOME counts only when it is an absolute path; empty or relative, as "rel" is, it
  // gives way to .local/share under HOME.
  const struct {
    std::map<std::string, std::string> env;
    std::string dir;
  } cases[] = {
      {{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}}, "/x/data/ninefleets"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/ninefleets"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/ninefleets"},
      {{{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/u"}}, "/home/u/.local/share/ninefleets"}};
  for (const auto& c : cases) EXPECT_EQ(platform::DefaultDataDir(Env(c.env)), c.dir) << c.dir;
  const Settings s = Settings::Load(ParseCommandLine({}), Env({{"HOME", "/home/u"}}));
  EXPECT_EQ(s.DataDir(), "/home/u/.local/share/ninefleets");
  EXPECT_EQ(s.SettingsFile(), "/home/u/.local/share/ninefleets/settings.json");
  EXPECT_TRUE(s.problems().empty()) << "a missing default settings file is no problem";
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
  }
  Settings Load(std::vector<std::string> args) {
    // Put in front of the test's own arguments, so that every Load works on the temporary folder.
    args.insert(args.begin(), {"--data", dir_.path().string()});
    // A HOME that leads nowhere keeps the real user's settings out of the result.
    return Settings::Load(ParseCommandLine(args), Env({{"HOME", "/nowhere"}}));
  }
  TempDir dir_;
};

TEST_F(SettingsFileTest, ReadsTheFileAndTheSecretItNamesWithFlagsOverIt) {
  // The secret itself is not in the JSON, just the name of its file, which is found beside
  // settings.json. "somethingnew" is a key the loader does not know and must not be reported as a
  // problem.
  Write("settings.json", R"({"host": "https://games.example/", "secretfile": "secret.txt",
      "gamename": "ninefleets", "scorename": "top", "site": "https://maker.example",
      "licenceru": "https://maker.example/ru/eula", "licenceen": "https://maker.example/en/eula",
      "privacyru": "https://maker.example/ru/p", "privacyen": "https://maker.example/en/p",
      "information": "https://maker.example/info", "somethingnew": 5})");
  // The line end is not part of the secret: Reveal must give the six characters without it.
  Write("secret.txt", "s3cr3t\n");
  Write("other-secret", "another");
  // Installed before the first Load, so the two checks at the end cover everything logged while
  // either secret was read.
  platform::LogCapture log;
  Settings s = Load({});
  EXPECT_TRUE(s.problems().empty()) << s.problems().front();
  EXPECT_EQ(s.Host(), "https://games.example/");
  EXPECT_EQ(s.RequestSecret().Reveal(), "s3cr3t");
  EXPECT_EQ(s.GameName(), "ninefleets");
  EXPECT_EQ(s.ScoreName(), "top");
  EXPECT_EQ(s.Site(), "https://maker.example");
  // Index 0 selects the Russian address and index 1 the English one, for Licence and Privacy
  // alike.
  EXPECT_EQ(s.Licence(0), "https://maker.example/ru/eula");
  EXPECT_EQ(s.Licence(1), "https://maker.example/en/eula");
  EXPECT_EQ(s.Privacy(0), "https://maker.example/ru/p");
  EXPECT_EQ(s.Privacy(1), "https://maker.example/en/p");
  EXPECT_EQ(s.Information(), "https://maker.example/info");
  EXPECT_TRUE(s.OnlineAvailable());
  EXPECT_TRUE(s.Notices().empty());

  // The same file is loaded again; the flags must win over its host and its secretfile.
  s = Load({"--host", "http://127.0.0.1:8080/", "--secret-file", (dir_ / "other-secret").string(),
            "--lang", "en", "--window", "540x960"});
  EXPECT_EQ(s.Host(), "http://127.0.0.1:8080/");
  EXPECT_EQ(s.RequestSecret().Reveal(), "another");
  EXPECT_EQ(s.Language(), "en");
  EXPECT_EQ(s.Window(), (platform::WindowSize{540, 960}));
  EXPECT_FALSE(log.Contains("s3cr3t"));
  EXPECT_FALSE(log.Contains("another"));
}

TEST_F(SettingsFileTest, AMissingSettingSwitchesItsFeatureOffWithAMessage) {
  Write("settings.json", R"({"host": "https://games.example/", "gamename": "g"})");
  const Settings s = Load({});
  EXPECT_FALSE(s.HasSecret());
  EXPECT_FALSE(s.OnlineAvailable()) << "online play needs the request secret too";
  EXPECT_FALSE(s.HasSite());
  EXPECT_FALSE(s.HasLicence(0));
  const std::string online = s.DisabledMessage(Setting::kSecret);
  EXPECT_NE(online.find("online play is off"), std::string::npos) << online;
  EXPECT_NE(online.find("--secret-file FILE"), std::string::npos) << online;
  // The secret's message points to a flag, whereas this one has to name the JSON key and the path
  // of the file to edit.
  const std::string site = s.DisabledMessage(Setting::kSite);
  EXPECT_NE(site.find("\"site\""), std::string::npos) << site;
  EXPECT_NE(site.find(s.SettingsFile().string()), std::string::npos) << site;
  // The eight are secretfile, scorename, site, two licences, two privacy pages and information.
  EXPECT_EQ(s.Notices().size(), 8u) << "everything but host and gamename is missing";
  // Capturing starts after Load, so the count below holds the lines of LogReport alone, one for
  // each notice.
  platform::LogCapture log;
  s.LogReport();
  EXPECT_EQ(log.lines().size(), 8u) << log.Text();
  EXPECT_TRUE(log.Contains("settings: online play is off")) << log.Text();
}

TEST_F(SettingsFileTest, BadInputIsReportedAndChangesNothingElse) {
  // {"host": 5} is valid JSON but gets the same message as broken text, because a known key must
  // hold a string. The unknown key with a number in the earlier test is accepted, so the type
  // matters only for known keys.
  const struct {
    const char* name;
    std::string file;  // settings.json; empty: none
    std::vector<std::string> args;
    const char* problem;
  } cases[] = {
      {"not json", "{host:", {}, "is not a JSON object"},
      {"wrong type", R"({"host": 5})", {}, "is not a JSON object"},
      {"named file missing", "", {"--settings", "/no/such/settings.json"}, "does not exist"},
      {"secret file missing", R"({"secretfile": "nope.txt"})", {}, "cannot be read"},
      {"empty secret", R"({"secretfile": "empty.txt"})", {}, "is empty"},
      {"not a web host", R"({"host": "file:///etc"})", {}, "\"host\" is not an http"},
      {"bad language", "", {"--lang", "fr"}, "--lang takes ru or en"},
      {"bad window", "", {"--window", "wide"}, "--window takes WxH"},
      {"tiny window", "", {"--window", "5x5"}, "--window takes WxH"},
  };
  // Once the line end is dropped nothing remains, which must count as an empty secret and not as a
  // valid one.
  Write("empty.txt", "\n");
  for (const auto& c : cases) {
    // All cases share one folder, so the file of the previous case has to go; otherwise a case
    // without a file would read it.
    std::filesystem::remove(dir_ / "settings.json");
    if (!c.file.empty()) Write("settings.json", c.file);
    const Settings s = Load(c.args);
    ASSERT_FALSE(s.problems().empty()) << c.name;
    EXPECT_NE(s.problems()[0].find(c.problem), std::string::npos)
        << c.name << ": " << s.problems()[0];
    EXPECT_FALSE(s.HasHost()) << c.name;
    EXPECT_FALSE(s.HasSecret()) << c.name;
  }
}

TEST_F(SettingsFileTest, TheSecretIsNeverTakenFromTheCommandLine) {
  const CommandLine line = ParseCommandLine({"--secret", "abc", "--secret=abc"});
  // There is no --secret flag, so both spellings end up among the unknown ones and neither reaches
  // Settings.
  EXPECT_EQ(line.unknown, (std::vector<std::string>{"--secret", "--secret=abc"}));
  const Settings s = Settings::Load(line, Env({{"HOME", "/nowhere"}}));
  EXPECT_FALSE(s.HasSecret());
  std::ostringstream printed;
  Settings withSecret;
  withSecret.Set(Setting::kSecret, "abc");
  // Streaming a secret prints a mask; the value comes out only through Reveal, so printing one by
  // accident does not expose it.
  printed << withSecret.RequestSecret();
  EXPECT_EQ(printed.str(), "***");
}

}  // namespace
