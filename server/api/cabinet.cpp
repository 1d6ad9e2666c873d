// SPDX-License-Identifier: GPL-3.0-or-later
// The personal cabinet, opened in the browser from the game: the player's name, avatar, friends
// and friends-only play. The page is reached with the token of the current sign-in; its forms
// carry an anti-forgery token bound to that sign-in, and every value shown is escaped.
#include <algorithm>
#include <functional>

#include "platform/log.h"
#include "server/api/crypto.h"
#include "server/api/service_impl.h"

namespace nfserver {
namespace {

// Counts the bytes of the file itself, 262144, before base64 makes it longer. The page texts name
// the same size in words and do not follow this constant.
constexpr std::size_t kMaxAvatar = 256 * 1024;

// Both languages fill this by position, so a new field needs its string at the same place in each
// of them; one put in the middle of the struct alone would shift every label after it.
struct Words {
  const char* title;
  const char* name;
  const char* save;
  const char* avatar;
  const char* upload;
  const char* friends;
  const char* none;
  const char* remove;
  const char* onlyfriends;
  const char* done;
  const char* bad_png;
  const char* bad_name;
  const char* denied;
  const char* delete_title;
  const char* password;
  const char* delete_button;
  const char* bad_password;
  const char* deleted;
};

const Words kRussian{"Личный кабинет",
                     "Имя",
                     "Сохранить",
                     "Аватар (PNG до 256 КБ)",
                     "Загрузить",
                     "Друзья",
                     "Друзей пока нет",
                     "Удалить",
                     "Играть только с друзьями",
                     "Сохранено",
                     "Это не картинка PNG до 256 КБ",
                     "Имя: от 1 до 24 букв или цифр",
                     "Ссылка устарела: откройте кабинет из игры снова",
                     "Удалить учётную запись",
                     "Пароль",
                     "Удалить навсегда",
                     "Неверный пароль",
                     "Учётная запись удалена"};
const Words kEnglish{"Personal cabinet",
                     "Name",
                     "Save",
                     "Avatar (PNG up to 256 KB)",
                     "Upload",
                     "Friends",
                     "No friends yet",
                     "Remove",
                     "Play with friends only",
                     "Saved",
                     "This is not a PNG picture up to 256 KB",
                     "Name: 1 to 24 letters or digits",
                     "The link has expired: open the cabinet from the game again",
                     "Delete the account",
                     "Password",
                     "Delete for good",
                     "Wrong password",
                     "The account was deleted"};

const Words& WordsFor(int lang) {
  return lang == 0 ? kRussian : kEnglish;
}

// Each byte passes through unsigned char first: where char is signed, 0x89 would otherwise widen
// to 0xFFFFFF89 and overwrite the higher bytes. The bytes 00 00 01 00 give 256. The caller makes
// sure that at + 3 lies inside the string.
std::uint32_t BigEndian(const std::string& s, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

}  // namespace

// A PNG: the signature, a header chunk first with a sane size, and the end chunk last.
bool LooksLikePng(const std::string& data) {
  static const std::string signature("\x89PNG\r\n\x1a\n", 8);
  // The length must be given: the chunk begins with zero bytes, and without it the string would
  // end before its first character.
  static const std::string end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  // The least is 8 bytes of signature, 25 of header chunk (length 4, type 4, data 13, checksum 4)
  // and 12 of end chunk, 45 in all. This also keeps the fixed offsets read below, up to byte 23,
  // inside the data.
  if (data.size() < 8 + 25 + 12 || data.size() > kMaxAvatar) return false;
  if (data.compare(0, 8, signature) != 0) return false;
  if (BigEndian(data, 8) != 13 || data.compare(12, 4, "IHDR") != 0) return false;
  const auto width = BigEndian(data, 16);
  const auto height = BigEndian(data, 20);
  if (width == 0 || height == 0 || width > 4096 || height > 4096) return false;
  // The end chunk must be the very last bytes, so a file with anything appended is refused. The
  // chunks in between are not decoded.
  return data.compare(data.size() - 12, 12, end) == 0;
}

// The number in the path leads to the stored base64 text, which is decoded for the answer. A
// malformed path, an account with no picture and text that does not decode all give the same 404.
Response Service::Impl::AvatarImage(const std::string& path) {
  // /image/users/av<netindex>.png
  const std::string prefix = "/image/users/av";
  const std::string suffix = ".png";
  // At least one character must stand between prefix and suffix, which also keeps the length
  // subtracted below from wrapping. "/image/users/av7.png" has 20 characters against 15 + 4 and
  // leaves "7".
  if (path.size() <= prefix.size() + suffix.size() || path.compare(0, prefix.size(), prefix) ||
      path.compare(path.size() - suffix.size(), suffix.size(), suffix))
    return Response::Text("not found", 404);
  const auto id = ParseId(path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()));
  const auto stored = id ? store.Avatar(*id) : std::nullopt;
  const auto png = stored ? FromBase64(*stored) : std::nullopt;
  if (!png) return Response::Text("not found", 404);
  Response r;
  r.content_type = "image/png";
  r.body = *png;
  // The bytes came from a player, so the browser is told to keep to image/png and not guess
  // another type from the content.
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return r;
}

// A GET takes its fields from the address, a POST from the body, and both then pass the same
// checks of text, language and token. An accepted change answers with a redirect or, for a
// deletion, a closing page; a refused name, picture or password falls through and draws the page
// again with a notice.
Response Service::Impl::Cabinet(const Request& request) {
  const bool post = request.method == "POST";
  Form fields;
  std::vector<http::FilePart> files;
  if (post) {
    // Only the avatar form is sent as multipart; an empty boundary means the body is an ordinary
    // url-encoded form.
    const auto boundary = http::MultipartBoundary(request.content_type);
    if (!boundary.empty()) {
      auto multipart = http::ParseMultipart(request.body, boundary);
      if (!multipart) return BadRequest("the form cannot be read");
      fields = std::move(multipart->form);
      files = std::move(multipart->files);
    } else {
      auto form = http::ParseUrlEncoded(request.body);
      if (!form) return BadRequest("the form cannot be read");
      fields = std::move(*form);
    }
  } else {
    auto form = http::ParseUrlEncoded(request.query);
    if (!form) return BadRequest("the address cannot be read");
    fields = std::move(*form);
  }
  for (const auto& [k, v] : fields.fields)
    if (!http::ValidUtf8(k) || !http::ValidUtf8(v)) return BadRequest("not valid UTF-8");

  // Only a readable 0 selects Russian. A missing or unreadable value counts as 1, and any other
  // number becomes 1 too.
  const int lang = ParseInt(fields.Text("lang")).value_or(1) == 0 ? 0 : 1;
  const Words& w = WordsFor(lang);
  const std::string token = fields.Text("token");
  // The token is the account's number and its sign-in token joined by an underscore, cut at the
  // first one: "12_ab" gives "12" and "ab".
  const auto cut = token.find('_');
  auto account = cut == std::string::npos
                     ? std::nullopt
                     : ByGametoken(token.substr(0, cut), token.substr(cut + 1));
  if (!account) {
    return Response::Html("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>" +
                              http::EscapeHtml(w.denied) + "</p></body></html>",
                          403);
  }
  const std::string secret = settings.secrets.empty() ? "" : settings.secrets.front();
  // Nothing is stored for this check: the page and the later POST each compute the value from the
  // same account number and sign-in token. A form drawn before the sign-in token changed therefore
  // no longer matches.
  const std::string csrf = KeyedDigest(
      secret, "cabinet|" + std::to_string(account->netindex) + "|" + account->gametoken);
  std::string notice;

  if (post) {
    // Tested before the action is even read, so no change below can be reached without it.
    if (!SameSecret(fields.Text("csrf"), csrf)) return Forbidden();
    const std::string action = fields.Text("action");
    bool ok = true;
    // Holds the edit to be made to the account row, run further down only if the input was
    // accepted. It stays empty for an avatar, which is stored apart from the row.
    std::function<bool(store::Account&)> change;
    if (action == "delete") {
      // Only the account's owner, who knows its password, deletes it; a guest has none.
      if (account->activation != 2 || !VerifyPassword(account->pwhash, fields.Text("password"))) {
        // A notice set here is what marks the refusal: the checks after the actions see it and
        // skip both the update and the redirect.
        notice = w.bad_password;
      } else {
        const std::string netindex = std::to_string(account->netindex);
        // LeaveGame works through the seat, so the tables are left while the account still exists.
        // The answer is returned at once, as no account remains to redirect to or draw.
        for (const auto& seat : store.LiveSeatsOf(netindex, 0)) LeaveGame(seat.game_id, netindex);
        store.DeleteAccount(account->netindex);
        platform::Log("account ", account->netindex, " deleted by its owner");
        return Response::Html(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>" +
            http::EscapeHtml(w.deleted) + "</p></body></html>");
      }
    } else if (action == "name") {
      const auto name = CleanName(fields.Text("playername"));
      ok = !name.empty();
      // The name is captured by value because the edit runs after this block has ended. For an
      // empty name it is set but not run, since ok is false.
      change = [name](store::Account& a) {
        a.playername = name;
        return true;
      };
    } else if (action == "avatar") {
      // Points into files, which lives until the function returns. If several parts carry this
      // name, the last one counts.
      const http::FilePart* file = nullptr;
      for (const auto& f : files)
        if (f.name == "avatar") file = &f;
      ok = file && LooksLikePng(file->data);
      // Base64 makes the text a third longer: the largest picture, 262144 bytes, is kept as 349528
      // characters.
      if (ok) store.PutAvatar(account->netindex, ToBase64(file->data));
    } else if (action == "unfriend") {
      const auto gone = ParseInt(fields.Text("friend")).value_or(-1);
      change = [gone](store::Account& a) {
        // The list is taken from the row handed to the edit, not from the account read at the
        // start, so a friend added in between is not lost.
        auto friends = IntList(a.friends);
        friends.erase(std::remove(friends.begin(), friends.end(), gone), friends.end());
        a.friends = IntListText(friends);
        return true;
      };
    } else if (action == "onlyfriends") {
      // A browser sends nothing for a box that is not ticked, so a missing field has to mean off.
      const int only = fields.Text("onlyfriends") == "1" ? 1 : 0;
      change = [only](store::Account& a) {
        a.onlyfriends = only;
        return true;
      };
    } else {
      return BadRequest("unknown action");
    }
    // The order matters: a notice already set keeps its own wording, then bad input gets one, and
    // only what passes both is saved.
    if (!notice.empty()) {
    } else if (!ok) {
      notice = action == "name" ? w.bad_name : w.bad_png;
    } else {
      if (change) store.UpdateAccount(account->netindex, change);
      // After a change the browser shows the page anew, so a reload sends nothing twice.
      return Response::Redirect("cabinet.php?token=" + http::EncodeUrl(token) +
                                "&lang=" + std::to_string(lang) + "&saved=1");
    }
  } else if (fields.Text("saved") == "1") {
    // The redirect after a change carries saved=1, which is how the fresh GET knows to confirm it.
    notice = w.done;
  }

  const auto e = [](const std::string& s) { return http::EscapeHtml(s); };
  // Repeated in every form, so that each POST carries by itself all that is needed to find the
  // account, pass the forgery check and keep the language.
  const std::string hidden = "<input type=\"hidden\" name=\"token\" value=\"" + e(token) +
                             "\"><input type=\"hidden\" name=\"csrf\" value=\"" + e(csrf) +
                             "\"><input type=\"hidden\" name=\"lang\" value=\"" +
                             std::to_string(lang) + "\">";
  std::string page;
  page += "<!DOCTYPE html><html lang=\"" + std::string(lang == 0 ? "ru" : "en") +
          "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
          "content=\"width=device-width\"><title>" +
          e(w.title) +
          "</title><style>body{font-family:sans-serif;max-width:40em;margin:1em auto;padding:0 "
          "1em}form{margin:1em 0}img{width:96px;height:96px;border:1px solid #888}</style></head>"
          "<body><h1>" +
          e(w.title) + "</h1>";
  if (!notice.empty()) page += "<p><b>" + e(notice) + "</b></p>";
  const std::string id = std::to_string(account->netindex);
  page += "<p>#" + e(id) + "</p>";
  // After a refused name the field shows the stored one again, as the account is not altered by
  // the refusal.
  page += "<form method=\"post\" action=\"cabinet.php\">" + hidden +
          "<input type=\"hidden\" name=\"action\" value=\"name\"><label>" + e(w.name) +
          " <input name=\"playername\" maxlength=\"24\" value=\"" + e(account->playername) +
          "\"></label> <button>" + e(w.save) + "</button></form>";
  // Without the multipart encoding a browser would send only the file's name and not its bytes.
  page += "<form method=\"post\" action=\"cabinet.php\" enctype=\"multipart/form-data\">" + hidden +
          "<input type=\"hidden\" name=\"action\" value=\"avatar\"><p>" + e(w.avatar) +
          "</p><img alt=\"\" src=\"/image/users/av" + e(id) +
          ".png\"> <input type=\"file\" name=\"avatar\" accept=\"image/png\"> <button>" +
          e(w.upload) + "</button></form>";
  page += "<h2>" + e(w.friends) + "</h2>";
  const auto friends = IntList(account->friends);
  if (friends.empty()) page += "<p>" + e(w.none) + "</p>";
  // A friend whose account no longer exists is still listed, with an empty name and his number, so
  // that he can be removed.
  for (const int f : friends) {
    const auto other = store.AccountByNetindex(f);
    const std::string name = other ? other->playername : "";
    page += "<form method=\"post\" action=\"cabinet.php\">" + hidden +
            "<input type=\"hidden\" name=\"action\" value=\"unfriend\"><input type=\"hidden\" "
            "name=\"friend\" value=\"" +
            std::to_string(f) + "\">" + e(name) + " #" + std::to_string(f) + " <button>" +
            e(w.remove) + "</button></form>";
  }
  page += "<form method=\"post\" action=\"cabinet.php\">" + hidden +
          "<input type=\"hidden\" name=\"action\" value=\"onlyfriends\"><label><input "
          "type=\"checkbox\" name=\"onlyfriends\" value=\"1\"" +
          std::string(account->onlyfriends ? " checked" : "") + "> " + e(w.onlyfriends) +
          "</label> <button>" + e(w.save) + "</button></form>";
  // The same condition as in the delete action. Leaving the form out is only for show; the POST
  // tests it again.
  if (account->activation == 2)
    page += "<h2>" + e(w.delete_title) + "</h2><form method=\"post\" action=\"cabinet.php\">" +
            hidden + "<input type=\"hidden\" name=\"action\" value=\"delete\"><label>" +
            e(w.password) +
            " <input type=\"password\" name=\"password\" autocomplete=\"current-password\">"
            "</label> <button>" +
            e(w.delete_button) + "</button></form>";
  page += "</body></html>";
  // A refused input is answered with 400 although the full page is shown; a plain view and the
  // confirmation after saving give 200.
  return Response::Html(page, notice.empty() || notice == w.done ? 200 : 400);
}

}  // namespace nfserver
