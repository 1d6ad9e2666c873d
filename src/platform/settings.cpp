// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings.h"

#include <cstdlib>
#include <sstream>
#include <system_error>

#include "platform/browser.h"
#include "platform/file_text.h"
#include "platform/json_form.h"

namespace platform {

// The settings file as a record of the JSON form: keys as the fields, every one optional. Kept
// out of the unnamed namespace, where the comparison its fields bring would be an unused function.
struct SettingsFileRecord {
  std::string host;
  // A path, not the secret itself; ReadFile resolves it and ReadSecret reads what it names.
  std::string secretfile;
  std::string gamename;
  std::string scorename;
  std::string site;
  std::string licenceru;
  std::string licenceen;
  std::string privacyru;
  std::string privacyen;
  std::string information;
  NF_FIELDS(SettingsFileRecord, host, secretfile, gamename, scorename, site, licenceru, licenceen,
            privacyru, privacyen, information);
};

namespace {

// One row ties a setting to its JSON key and to the words DisabledMessage builds its text from.
struct SettingInfo {
  Setting setting;
  const char* key;
  const char* what;  // what stays off without it
  const char* flag;  // the command-line form, when there is one
};

// Notices follows the order of this table. Every Setting value needs a row, since InfoOf answers
// with the first one for a value it cannot find.
constexpr SettingInfo kInfo[] = {
    {Setting::kHost, "host", "online play", "--host URL"},
    {Setting::kSecret, "secretfile", "online play", "--secret-file FILE"},
    {Setting::kGameName, "gamename", "online play", nullptr},
    {Setting::kScoreName, "scorename", "online score tables", nullptr},
    {Setting::kSite, "site", "the site button", nullptr},
    {Setting::kLicenceRu, "licenceru", "the Russian licence page", nullptr},
    {Setting::kLicenceEn, "licenceen", "the English licence page", nullptr},
    {Setting::kPrivacyRu, "privacyru", "the Russian privacy page", nullptr},
    {Setting::kPrivacyEn, "privacyen", "the English privacy page", nullptr},
    {Setting::kInformation, "information", "the information page", nullptr},
};

const SettingInfo& InfoOf(Setting s) {
  for (const auto& info : kInfo)
    if (info.setting == s) return info;
  return kInfo[0];
}

// Splits the text at the first x or X and reads each side as a number, with -1 for a side that is
// not one to five digits. "540x960" gives 540 and 960; "540x" gives 540 and -1, which fails the
// lower bound, and so does "540x960x2", whose second side holds a letter.
std::optional<WindowSize> ParseWindow(const std::string& text) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  auto number = [](const std::string& part) -> int {
    // Five digits are enough for kMax and cannot overflow std::stoi; the digit test also rules out
    // signs and spaces, which stoi would accept.
    if (part.empty() || part.size() > 5) return -1;
    for (char c : part)
      if (c < '0' || c > '9') return -1;
    return std::stoi(part);
  };
  const int w = number(text.substr(0, x));
  const int h = number(text.substr(x + 1));
  constexpr int kMin = 100;
  constexpr int kMax = 16384;
  if (w < kMin || h < kMin || w > kMax || h > kMax) return std::nullopt;
  return WindowSize{w, h};
}

}  // namespace

const std::vector<FlagSpec>& PlatformFlags() {
  static const std::vector<FlagSpec> flags = {
      {"data", true, "DIR", "user data directory (default $XDG_DATA_HOME/ninefleets)"},
      {"settings", true, "FILE", "settings file (default settings.json in the data directory)"},
      {"host", true, "URL", "game server address"},
      {"secret-file", true, "FILE", "file holding the request secret of the game server"},
      {"lang", true, "ru|en", "text language of the very first start"},
      {"window", true, "WxH", "window size in pixels, e.g. 540x960"},
      {"help", false, "", "print this help and exit"},
  };
  return flags;
}

std::optional<std::string> CommandLine::Value(const std::string& name) const {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

// Goes through the words once and sorts them into values, positional, unknown and errors. Whether
// a value makes sense is not judged here; Load does that for the platform's flags.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::vector<FlagSpec>& extra) {
  auto find = [&](const std::string& name) -> const FlagSpec* {
    // The platform's flags are searched first, so an extra flag of the same name is never reached.
    for (const auto* list : {&PlatformFlags(), &extra})
      for (const auto& flag : *list)
        if (flag.name == name) return &flag;
    return nullptr;
  };
  CommandLine out;
  bool flagsOver = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty word and a lone "-" count as plain words, as does everything after "--".
    if (flagsOver || arg.size() < 2 || arg[0] != '-') {
      out.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      flagsOver = true;
      continue;
    }
    if (arg == "-h") {
      // Stored under the long name, so that Has("help") covers both spellings.
      out.values["help"] = "";
      continue;
    }
    // A search that may only match at position 0 is a prefix test. A word with a single dash, such
    // as "-x", ends up in unknown.
    if (arg.rfind("--", 0) != 0) {
      out.unknown.push_back(arg);
      continue;
    }
    const auto eq = arg.find('=');
    // In "--host=URL" the equals sign is at 6, so the name is the 4 characters from position 2.
    // Only the first equals sign splits, so a value may contain more of them.
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const FlagSpec* flag = find(name);
    if (!flag) {
      out.unknown.push_back(arg);
      continue;
    }
    if (!flag->takesValue) {
      if (eq != std::string::npos)
        out.errors.push_back("--" + name + " takes no value");
      else
        out.values[name] = "";
      continue;
    }
    if (eq != std::string::npos) {
      out.values[name] = arg.substr(eq + 1);
    } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
      // Takes the next word as the value and steps past it, so that it is not read again as a word
      // of its own. A word that starts with "--" is not taken: "--host --help" reports a missing
      // value and still sees the help flag. A value that does start that way needs the form with
      // the equals sign.
      out.values[name] = args[++i];
    } else {
      out.errors.push_back("--" + name + " needs a value (" + flag->valueName + ")");
    }
  }
  return out;
}

CommandLine ParseCommandLine(int argc, char** argv, const std::vector<FlagSpec>& extra) {
  std::vector<std::string> args;
  // argv[0] is the program name and is left out.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseCommandLine(args, extra);
}

std::string HelpText(std::string_view program, const std::vector<FlagSpec>& extra) {
  std::ostringstream out;
  out << "Usage: " << program << " [options]\n\nOptions:\n";
  for (const auto* list : {&PlatformFlags(), &extra}) {
    for (const auto& flag : *list) {
      std::string left = "  --" + flag.name;
      if (flag.takesValue) left += " " + flag.valueName;
      out << left;
      // Pads the left part to 26 characters so the help texts line up: "  --window WxH" is 14 long
      // and gets 12 spaces. A part of 26 or more gets one space.
      out << std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') << flag.help << '\n';
    }
  }
  out << "\nThe request secret is read from a file only, never from the command line.\n"
         "Settings file keys: host, secretfile, gamename, scorename, site, licenceru, "
         "licenceen,\nprivacyru, privacyen, information. A missing one switches its feature "
         "off.\n";
  return out.str();
}

Environment ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    // A variable set to nothing comes back as "" and not as missing, which is why DefaultDataDir
    // tests for both.
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::filesystem::path DefaultDataDir(const Environment& env) {
  // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/')
    return std::filesystem::path(*xdg) / "ninefleets";
  if (auto home = env("HOME"); home && !home->empty())
    return std::filesystem::path(*home) / ".local" / "share" / "ninefleets";
  // With neither variable usable, the data goes under the current directory.
  return std::filesystem::current_path() / "ninefleets-data";
}

// Builds the settings in layers, and the order matters. The data directory comes first because the
// default settings file lies in it; then the file is read, then the flags replace what it set, and
// the addresses are checked last, so that the check covers both sources. A problem found on the
// way is added to problems_ and loading goes on.
Settings Settings::Load(const CommandLine& line, const Environment& env) {
  Settings s;
  s.problems_ = line.errors;
  s.help_ = line.Has("help");
  std::error_code ec;
  if (auto dir = line.Value("data"); dir && !dir->empty())
    s.dataDir_ = std::filesystem::absolute(*dir, ec);
  else
    s.dataDir_ = DefaultDataDir(env);

  if (auto file = line.Value("settings"); file && !file->empty()) {
    // Made absolute, so that a relative "secretfile" inside it also resolves to an absolute path.
    s.settingsFile_ = std::filesystem::absolute(*file, ec);
    s.ReadFile(s.settingsFile_, /*named=*/true);
  } else {
    s.settingsFile_ = s.dataDir_ / "settings.json";
    // Having no settings file at the default place is normal, so it is not reported.
    s.ReadFile(s.settingsFile_, /*named=*/false);
  }

  // An empty value counts as given: "--host=" clears the address from the file, whereas an empty
  // path for --data, --settings or --secret-file is ignored.
  if (auto host = line.Value("host")) s.host_ = *host;
  if (auto file = line.Value("secret-file"); file && !file->empty())
    s.secretFile_ = std::filesystem::absolute(*file, ec);
  // Read only after the flag could replace the path from the settings file, so just the file that
  // won is opened.
  if (!s.secretFile_.empty()) s.ReadSecret(s.secretFile_);

  if (auto lang = line.Value("lang")) {
    if (*lang == "ru" || *lang == "en")
      s.language_ = *lang;
    else
      s.problems_.push_back("--lang takes ru or en, not \"" + *lang + "\"");
  }
  if (auto window = line.Value("window")) {
    s.window_ = ParseWindow(*window);
    if (!s.window_)
      s.problems_.push_back("--window takes WxH, e.g. 540x960, not \"" + *window + "\"");
  }

  // Addresses must be web addresses: anything else is dropped, and its feature stays off.
  for (Setting a : {Setting::kHost, Setting::kSite, Setting::kLicenceRu, Setting::kLicenceEn,
                    Setting::kPrivacyRu, Setting::kPrivacyEn, Setting::kInformation}) {
    // A reference into s, so clearing it below switches the setting itself off.
    std::string& value = s.Field(a);
    if (!value.empty() && !IsWebAddress(value)) {
      s.problems_.push_back(std::string("\"") + InfoOf(a).key +
                            "\" is not an http or https address; ignored");
      value.clear();
    }
  }
  return s;
}

// Copies the file's values into the members, but only once the whole text has parsed: a missing,
// unreadable, blank or malformed file leaves them as they were. `named` decides only whether a
// missing file is a problem.
void Settings::ReadFile(const std::filesystem::path& file, bool named) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (named) problems_.push_back("settings file " + file.string() + " does not exist");
    return;
  }
  const auto text = ReadWholeFile(file);
  if (!text) {
    problems_.push_back("settings file " + file.string() + " cannot be read");
    return;
  }
  if (text->find_first_not_of(" \t\r\n") == std::string::npos)
    return;  // an empty file sets nothing
  const auto record = json::FromText<SettingsFileRecord>(*text);
  if (!record) {
    problems_.push_back("settings file " + file.string() +
                        " is not a JSON object of text values; ignored");
    return;
  }
  // Each key is copied by hand, so a field added to the record has no effect until it gets a line
  // here. A key the file leaves out arrives as "", which means missing.
  host_ = record->host;
  gamename_ = record->gamename;
  scorename_ = record->scorename;
  site_ = record->site;
  licenceru_ = record->licenceru;
  licenceen_ = record->licenceen;
  privacyru_ = record->privacyru;
  privacyen_ = record->privacyen;
  information_ = record->information;
  if (!record->secretfile.empty()) {
    std::filesystem::path secret = record->secretfile;
    // With the settings in /a/settings.json, "secret.txt" becomes /a/secret.txt, whatever the
    // working directory is.
    secretFile_ = secret.is_absolute() ? secret : file.parent_path() / secret;
  }
}

// Sets secret_ only when the file yields some text; otherwise it records a problem and leaves
// secret_ alone, so online play stays off.
void Settings::ReadSecret(const std::filesystem::path& file) {
  auto text = ReadWholeFile(file);
  if (!text) {
    problems_.push_back("secret file " + file.string() + " cannot be read");
    return;
  }
  // The secret is the file's text without the line end an editor adds.
  while (!text->empty() && (text->back() == '\n' || text->back() == '\r' || text->back() == ' '))
    text->pop_back();
  // Trailing spaces were stripped along with the line ends, so a file of nothing else counts as
  // empty, and a secret cannot end in a space.
  if (text->empty()) {
    problems_.push_back("secret file " + file.string() + " is empty");
    return;
  }
  secret_ = platform::Secret(std::move(*text));
}

// The one mapping from a text setting to its member, used by Text, Set and the address check in
// Load. kSecret has no plain string: it gets a scratch one, emptied on each call, so that nothing
// written to it lasts.
std::string& Settings::Field(Setting s) {
  static std::string none;
  switch (s) {
    case Setting::kHost:
      return host_;
    case Setting::kGameName:
      return gamename_;
    case Setting::kScoreName:
      return scorename_;
    case Setting::kSite:
      return site_;
    case Setting::kLicenceRu:
      return licenceru_;
    case Setting::kLicenceEn:
      return licenceen_;
    case Setting::kPrivacyRu:
      return privacyru_;
    case Setting::kPrivacyEn:
      return privacyen_;
    case Setting::kInformation:
      return information_;
    case Setting::kSecret:
      break;
  }
  none.clear();
  return none;
}

bool Settings::Has(Setting s) const {
  // Asked separately, because Text gives "" for the secret even when one is set.
  if (s == Setting::kSecret) return !secret_.empty();
  return !Text(s).empty();
}

const std::string& Settings::Text(Setting s) const {
  // The cast lets a const method share the switch in Field, which changes no member itself.
  return const_cast<Settings*>(this)->Field(s);
}

bool Settings::HasLicence(int language) const {
  return Has(language == 0 ? Setting::kLicenceRu : Setting::kLicenceEn);
}
const std::string& Settings::Licence(int language) const {
  return language == 0 ? licenceru_ : licenceen_;
}
bool Settings::HasPrivacy(int language) const {
  return Has(language == 0 ? Setting::kPrivacyRu : Setting::kPrivacyEn);
}
const std::string& Settings::Privacy(int language) const {
  return language == 0 ? privacyru_ : privacyen_;
}

// Stores the value as given, without the address check of Load or the trimming of ReadSecret.
void Settings::Set(Setting s, std::string value) {
  if (s == Setting::kSecret)
    secret_ = platform::Secret(std::move(value));
  else
    Field(s) = std::move(value);
}

// For kHost this gives: online play is off: no host setting (set "host" in FILE or pass --host
// URL), with the path of the settings file for FILE. Settings without a flag leave out the last
// part.
std::string Settings::DisabledMessage(Setting s) const {
  const SettingInfo& info = InfoOf(s);
  std::string how = std::string("set \"") + info.key + "\" in " + settingsFile_.string();
  if (info.flag) how += std::string(" or pass ") + info.flag;
  // The key of the secret names a file, so the message says what is really missing.
  const char* missing = s == Setting::kSecret ? "request secret" : info.key;
  return std::string(info.what) + " is off: no " + missing + " setting (" + how + ")";
}

// Three rows belong to online play, so a run with no settings gets three messages about it, one
// for each value to set.
std::vector<std::string> Settings::Notices() const {
  std::vector<std::string> out;
  for (const auto& info : kInfo)
    if (!Has(info.setting)) out.push_back(DisabledMessage(info.setting));
  return out;
}

// Load only collects its problems; this writes them to the log, ahead of the notices.
void Settings::LogReport() const {
  for (const auto& problem : problems_) Log("settings: ", problem);
  for (const auto& notice : Notices()) Log("settings: ", notice);
}

}  // namespace platform
