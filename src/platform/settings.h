// SPDX-License-Identifier: GPL-3.0-or-later
// The settings the game has no built-in value for, from a JSON settings file and the command
// line: the user data directory, the server address, the request secret, the game's and the
// score table's names on the server, and the maker's web pages. A missing setting switches its
// feature off; DisabledMessage says which and how to set it.
//
// Settings file (every key optional; relative paths are taken from the file's own folder):
//   {"host": "https://games.example", "secretfile": "secret.txt", "gamename": "...",
//    "scorename": "...", "site": "...", "licenceru": "...", "licenceen": "...",
//    "privacyru": "...", "privacyen": "...", "information": "..."}
// The request secret is read from the file named by --secret-file or "secretfile"; it is never
// taken from the command line, where other users of the machine could see it.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace platform {

// One command-line flag: "--name VALUE" (or "--name=VALUE") when it takes a value, "--name"
// alone otherwise.
struct FlagSpec {
  std::string name;  // without the leading dashes
  bool takesValue = false;
  std::string valueName;  // for the help text: "DIR", "FILE", "URL"
  std::string help;
};

// The flags of the platform itself.
const std::vector<FlagSpec>& PlatformFlags();

struct CommandLine {
  // Every known flag given, by name, the last one winning; "" for a flag without a value.
  std::map<std::string, std::string> values;
  // Flags of no known name, as given ("--frobnicate", "--x=1"), for the caller to judge.
  std::vector<std::string> unknown;
  // Words that are not flags, in order.
  std::vector<std::string> positional;
  // Problems such as a value missing after a flag that needs one.
  std::vector<std::string> errors;

  bool Has(const std::string& name) const { return values.count(name) > 0; }
  std::optional<std::string> Value(const std::string& name) const;
};

// Reads `args` (without the program name) against the platform's flags and `extra`, the
// application's own. "--" ends the flags.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::vector<FlagSpec>& extra = {});
CommandLine ParseCommandLine(int argc, char** argv, const std::vector<FlagSpec>& extra = {});

// The text --help prints: usage and every flag, the platform's and `extra`.
std::string HelpText(std::string_view program, const std::vector<FlagSpec>& extra = {});

// Looks up an environment variable; tests pass their own.
using Environment = std::function<std::optional<std::string>(const std::string&)>;
Environment ProcessEnvironment();

// $XDG_DATA_HOME/ninefleets, else ~/.local/share/ninefleets.
std::filesystem::path DefaultDataDir(const Environment& env = ProcessEnvironment());

// The settings with no built-in value, each of which switches a feature off when missing.
enum class Setting {
  kHost,
  kSecret,
  kGameName,
  kScoreName,
  kSite,
  kLicenceRu,
  kLicenceEn,
  kPrivacyRu,
  kPrivacyEn,
  kInformation,
};

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

class Settings {
 public:
  // The settings of this run: the file named by --settings (else settings.json in the data
  // directory), with the command line over it. Problems (an unreadable file, a bad value) are
  // collected in problems(), never thrown.
  static Settings Load(const CommandLine& line, const Environment& env = ProcessEnvironment());

  const std::filesystem::path& DataDir() const { return dataDir_; }
  const std::filesystem::path& SettingsFile() const { return settingsFile_; }
  bool HelpRequested() const { return help_; }
  // The text language asked for the very first start: "ru" or "en".
  const std::optional<std::string>& Language() const { return language_; }
  const std::optional<WindowSize>& Window() const { return window_; }

  bool Has(Setting s) const;
  // The value of a text setting, "" when missing (the request secret is read with Secret()).
  const std::string& Text(Setting s) const;

  bool HasHost() const { return Has(Setting::kHost); }
  const std::string& Host() const { return host_; }
  bool HasSecret() const { return Has(Setting::kSecret); }
  const platform::Secret& RequestSecret() const { return secret_; }
  bool HasGameName() const { return Has(Setting::kGameName); }
  const std::string& GameName() const { return gamename_; }
  bool HasScoreName() const { return Has(Setting::kScoreName); }
  const std::string& ScoreName() const { return scorename_; }
  bool HasSite() const { return Has(Setting::kSite); }
  const std::string& Site() const { return site_; }
  // The licence and privacy pages in the text language (0 Russian, else English).
  bool HasLicence(int language) const;
  const std::string& Licence(int language) const;
  bool HasPrivacy(int language) const;
  const std::string& Privacy(int language) const;
  bool HasInformation() const { return Has(Setting::kInformation); }
  const std::string& Information() const { return information_; }

  // Online play needs the server, the request secret and the game's name there.
  bool OnlineAvailable() const { return HasHost() && HasSecret() && HasGameName(); }

  // What is off because `s` is missing, and how to set it.
  std::string DisabledMessage(Setting s) const;
  // One message per missing setting, for the log at start.
  std::vector<std::string> Notices() const;
  // What went wrong while reading the file and the flags.
  const std::vector<std::string>& problems() const { return problems_; }
  // Writes the problems and the notices to the log, one line each (never the secret).
  void LogReport() const;

  // Settings for tests and tools: everything given, nothing read from disk.
  void Set(Setting s, std::string value);
  void SetDataDir(std::filesystem::path dir) { dataDir_ = std::move(dir); }

 private:
  std::string& Field(Setting s);
  void ReadFile(const std::filesystem::path& file, bool named);
  void ReadSecret(const std::filesystem::path& file);

  std::filesystem::path dataDir_;
  std::filesystem::path settingsFile_;
  bool help_ = false;
  std::optional<std::string> language_;
  std::optional<WindowSize> window_;
  std::string host_, gamename_, scorename_, site_, licenceru_, licenceen_, privacyru_, privacyen_,
      information_;
  platform::Secret secret_;
  std::filesystem::path secretFile_;
  std::vector<std::string> problems_;
};

}  // namespace platform
