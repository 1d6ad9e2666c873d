// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/localization_text.h"

#include <array>
#include <span>

#include "text/localization.h"

namespace nf {
namespace {

// Supplies the game's texts in the current language, as single strings, whole lists, or labels
// chosen from a code. Each request goes through Localization::localization at the moment of the
// call, so a caller that keeps the result has to ask again after a language change. The lists pair
// both languages at one position, which keeps a phrase's index the same in either language.
std::string Text(const char* russian, const char* english) {
  // The reference returned by localization points into the temporary pair, which lives until this
  // statement ends; returning by value copies the text out in time.
  return Localization::localization(TextPair{russian, english});
}

// Keeps the order of the pairs, so position i of the result is always row i of the table.
std::vector<std::string> Texts(std::span<const std::array<const char*, 2>> pairs) {
  std::vector<std::string> texts;
  texts.reserve(pairs.size());
  for (const auto& pair : pairs) texts.push_back(Text(pair[0], pair[1]));
  return texts;
}

// Result and connection values as the scoring and player records define them.
constexpr int kWin = 0;
constexpr int kLose = 1;
constexpr int kDraw = 2;
constexpr int kInGame = 4;
constexpr int kOutGame = 5;
// Compared with alt, not with resultat, so sharing the value 0 with kWin causes no clash.
constexpr int kLeftGame = 0;

constexpr int kClassicWeapons = 1;

// Row order must match the rows of StrikeSelect::MakeBaseStrikes, which passes its row number to
// index90.
constexpr std::array<std::array<const char*, 2>, 7> kStrikeNames = {{
    {"1x1", "1x1"},
    {"2x2", "2x2"},
    {"3x3", "3x3"},
    {"4x4", "4x4"},
    {"Горизонт", "Horizon"},
    {"Вертикаль", "Vertical"},
    {"x7", "x7"},
}};

constexpr std::array<std::array<const char*, 2>, 20> kChatPhrases = {{
    {":)", ":)"},
    {":P", ":P"},
    {"XD", "XD"},
    {":D", ":D"},
    {">_<", ">_<"},
    {":]", ":]"},
    {":/", ":/"},
    {":|", ":|"},
    {":[", ":["},
    {":(", ":("},
    {"Я есть Грунт", "I am Groont"},
    {"Хмм..", "Hmm.."},
    {"Привет!", "Hello!"},
    {"Как дела", "How are you"},
    {"Спасибо", "Thank you"},
    {"Хорошо", "Fine"},
    {"Извините", "Sorry"},
    {"Не могу играть", "I can not play"},
    {"Думаю", "I think"},
    {"Ок", "Ok"},
}};

constexpr std::array<std::array<const char*, 2>, 20> kRobotPhrases = {{
    {"Полундра", "Vаn оndеrеn"},
    {"Свистать всех наверх", "All hands on deck"},
    {"Капитан на мостике", "Captain on the bridge"},
    {"Моряки не сдаются", "Sailors never give up"},
    {"Банзай", "Banzai"},
    {"Полный вперёд", "Full speed ahead"},
    {"Шкипер", "Skipper"},
    {"Суши вёсла", "Ship oars"},
    {"Отдать швартовый", "Cast off the mooring lines"},
    {"Эй, на корме", "Hey, aft"},
    {"Задраить люки", "Batten down the hatches"},
    {"Поднять якорь", "Raise the anchor"},
    {"Заряжай... Пли...", "Load... Fire..."},
    {"Это будет наша бухта", "This will be our bay."},
    {"Славный бой", "Glorious fight"},
    {"Русалки в помощь", "Mermaids to the rescue"},
    {"Это какой-то позор", "This is such a shame."},
    {"Е2-Е4...Шутка...", "E2-E4...Joke..."},
    {"Не зли морячка...я пингвина видел", "Don't anger the sailor... I saw a penguin."},
    {"На абордаж", "To board"},
}};

constexpr std::array<std::array<const char*, 2>, 18> kRanks = {{
    {"Матрос", "Seaman 2nd"},
    {"Старший матрос", "Seaman 1st"},
    {"Старшина 2ст", "Leading Rating"},
    {"Старшина 1ст", "Petty Officer"},
    {"Главный старшина", "Chief Petty Officer"},
    {"Мичман", "Warrant Officer 2"},
    {"Старший мичман", "Warrant Officer 1"},
    {"Младший лейтенант", "Midshipman"},
    {"Лейтенант", "Sub-Lieutenant"},
    {"Капитан-лейтенант", "Lieutenant"},
    {"Капитан 3-го ранга", "Lieutenant-Commander"},
    {"Капитан 2-го ранга", "Commander"},
    {"Капитан 1-го ранга", "Captain"},
    {"Контр-адмирал", "Rear Admiral"},
    {"Вице-адмирал", "Vice-Admiral"},
    {"Адмирал", "Admiral"},
    {"Адмирал флота", "Admiral of the Fleet"},
    {"Звёздный Маршал", "Star Marshal"},
}};

}  // namespace

// Turns one table entry into the definition of a LocalizationText member that takes no arguments.
// It must be defined before the two includes below, and is undefined after them so the name does
// not leak further.
#define NF_TEXT(key, russian, english)  \
  std::string LocalizationText::key() { \
    return Text(russian, english);      \
  }
#include "text/help_pages.inc"
#include "text/localization_table.inc"
#undef NF_TEXT

std::string LocalizationText::index42(const std::string& version) {
  // Both sentences are built with the version before one is picked. The pair is made directly
  // because Text takes plain character pointers, not composed strings.
  return Localization::localization(
      TextPair{"Эта " + version + " версия не поддерживается! Обновите приложение.",
               "This " + version + " version is not supported! Update the app."});
}

std::string LocalizationText::index90(int index) {
  // Seven names make 0 to 6 valid; -1 or 7 gives an empty string instead of a read past the table.
  if (index < 0 || index >= static_cast<int>(kStrikeNames.size())) return "";
  const auto& pair = kStrikeNames[static_cast<std::size_t>(index)];
  return Text(pair[0], pair[1]);
}

// Position 12, for example, is "Привет!" in Russian and "Hello!" in English.
std::vector<std::string> LocalizationText::index100() {
  return Texts(kChatPhrases);
}
std::vector<std::string> LocalizationText::index101() {
  return Texts(kRobotPhrases);
}
std::vector<std::string> LocalizationText::index102() {
  return Texts(kRanks);
}

std::string LocalizationText::ResultLabel(int resultat, int alt) {
  // Only the kOutGame case looks at alt; the other results ignore it.
  switch (resultat) {
    case kWin:
      return index50();
    case kLose:
      return index51();
    case kDraw:
      return index52();
    case kInGame:
      return index52_1();
    case kOutGame:
      // An out player who is still connected lost his fleet; one who left says so.
      return alt == kLeftGame ? index52_0() : index26_1();
    // Values without a case, such as 3, end here, so an unexpected result still gets a label.
    default:
      return index23();
  }
}

std::string LocalizationText::GetWeaponName(int level) {
  // Only level 1 selects index33_2; any other level, zero and negatives included, gets index33_1.
  return level == kClassicWeapons ? index33_2() : index33_1();
}

}  // namespace nf
