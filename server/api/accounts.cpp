// SPDX-License-Identifier: GPL-3.0-or-later
// Identities and accounts: free sign-in, account sign-in with its failure lock, registration and
// password reset confirmed through a mailed single-use link, sign-off, and the social actions.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/json_form.h"
#include "platform/log.h"
#include "server/api/crypto.h"
#include "server/api/service_impl.h"

namespace nfserver {
namespace {

constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::size_t kMaxPassword = 128;
constexpr std::size_t kMaxFriends = 500;

std::string Page(const std::string& title, const std::string& text) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width\"><title>" +
         http::EscapeHtml(title) + "</title></head><body><h1>" + http::EscapeHtml(title) +
         "</h1><p>" + http::EscapeHtml(text) + "</p></body></html>";
}

// A new password has at least kMinPassword characters (not bytes) and at most kMaxPassword bytes.
bool NewPasswordUsable(const std::string& password) {
  std::size_t characters = 0;
  for (const char c : password) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters >= kMinPassword && password.size() <= kMaxPassword;
}

}  // namespace

Response Service::Impl::LoginFree(const Form& form, const std::string& client) {
  const auto version = VersionNumber(form.Text("netversion")).value_or(0);
  if (version < settings.min_version) return NetDataLoginReply("1000");

  const std::string gametoken = RandomToken();
  if (auto account = ByRegtoken(form.Text("netindex"), form.Text("regtoken"))) {
    store.SetGametoken(account->netindex, TokenDigest(gametoken), Now());
    return NetDataLoginReply("2", std::to_string(account->netindex), form.Text("regtoken"),
                             gametoken);
  }
  // Nothing proven: a new guest identity, a limited number per address and hour.
  if (!WithinLimit("guests", client, settings.limits.guests)) return TooMany();
  store::Account guest;
  const std::string regtoken = RandomToken();
  guest.regtoken = TokenDigest(regtoken);
  guest.gametoken = TokenDigest(gametoken);
  guest.created = Now();
  const auto netindex = store.AddAccount(guest);
  // A device that names its model gets it with the guest's number as his first name, so that two
  // devices of one model do not read alike; without it the name stays to be chosen later.
  if (const std::string model = CleanName(form.Text("playername"), kMaxName - 12); !model.empty())
    store.UpdateAccount(netindex, [&](store::Account& created) {
      created.playername = model + std::to_string(netindex);
      return true;
    });
  return NetDataLoginReply("2", std::to_string(netindex), regtoken, gametoken);
}

// Sign-in with the account's password. Failures are counted in the account's row by one
// statement each, so parallel guesses cannot slip past the limit; past it the account is locked
// for everyone but a device that holds its current registration token, so a stranger guessing
// cannot lock its owner out. The guessing address is limited on its own as well.
Response Service::Impl::Login(const Form& form, const std::string& client) {
  const std::string login = NormalLogin(form.Text("login"));
  const std::string password = form.Text("password");
  if (login.empty() || password.empty() || password.size() > kMaxPassword)
    return NetDataLoginReply("103");
  const std::int64_t now = Now();
  const std::int64_t hour = now / (60 * kMinute);
  const int address_limit = settings.limits.signins;
  if (address_limit > 0 && store.Hits("signins:" + client, hour) >= address_limit)
    return NetDataLoginReply("103");
  const auto failed = [&] {
    if (address_limit > 0 && store.Hit("signins:" + client, hour) == address_limit)
      platform::Log("limit of signins reached by ", client);
    return NetDataLoginReply("103");
  };

  auto account = store.AccountByLogin(login);
  if (!account || account->activation != 2 || account->blocked) {
    BurnPasswordTime(password);
    return failed();
  }
  std::string regtoken = form.Text("regtoken");
  const bool owner_device = TokenMatches(regtoken, account->regtoken);
  if (!owner_device) {
    const std::int64_t window = static_cast<std::int64_t>(settings.lock_minutes) * kMinute;
    const int attempts = store.CountSignInAttempt(account->netindex, now - window, now);
    if (attempts == settings.max_failures + 1)
      platform::Log("sign-ins locked for account ", account->netindex);
    // Locked: not even checked, so the guesses cost nothing and teach nothing.
    if (attempts > settings.max_failures) return NetDataLoginReply("103");
  }
  if (!VerifyPassword(account->pwhash, password)) return failed();
  if (!owner_device) store.ClearSignInAttempts(account->netindex);

  // Another device is playing with this account right now.
  const std::string netindex = std::to_string(account->netindex);
  const auto since = now - static_cast<std::int64_t>(settings.leave_seconds) * 1000;
  const std::string offered = form.Text("gametoken");
  for (const auto& seat : store.LiveSeatsOf(netindex, since)) {
    if (!TokenMatches(offered, seat.gametoken)) return NetDataLoginReply("104");
  }
  if (!owner_device) {
    // Only digests are kept, so a device without the current token gets a new one.
    regtoken = RandomToken();
    store.SetRegtoken(account->netindex, TokenDigest(regtoken));
  }
  return NetDataLoginReply("3", netindex, regtoken);
}

namespace {

// The link of a mail, valid for `seconds`, in both languages.
std::string LinkText(const std::string& url, int seconds) {
  const int minutes = std::max(1, seconds / 60);
  return url + "\n\nСсылка действует " + std::to_string(minutes) +
         " мин. / The link is valid for " + std::to_string(minutes) + " min.\n";
}

}  // namespace

Response Service::Impl::Registration(const Form& form, const std::string& client) {
  const std::string login = NormalLogin(form.Text("login"));
  const std::string password = form.Text("password");
  // A name given that cleans down to nothing is refused; with none given the account takes the
  // name its device shows at the first sign-in.
  const std::string typed = form.Text("playername");
  const std::string name = CleanName(typed);
  if (!PlausibleEmail(login) || !NewPasswordUsable(password) || (!typed.empty() && name.empty()))
    return NetDataLoginReply("103");
  if (!WithinLimit("registrations", client, settings.limits.registrations)) return TooMany();

  // Hashed in every case, so that the answer takes as long for a registered address as for a
  // new one.
  const std::string pwhash = HashPassword(password);
  if (pwhash.empty()) return NetDataLoginReply("500");
  mail::Mail mail;
  mail.to = login;
  const auto existing = store.AccountByLogin(login);
  if (existing && existing->activation == 2) {
    // The same answer as for a new address; the owner learns of the attempt by mail.
    mail.subject = "Nine Fleets: регистрация / registration";
    mail.text =
        "Этот адрес уже зарегистрирован. Если вы забыли пароль, сбросьте его в игре.\n"
        "This address is already registered. If you forgot the password, reset it in the game.\n";
  } else {
    const std::string token = RandomToken();
    store::MailLink link{"register", login, pwhash, name};
    store.AddMailLink(TokenDigest(token), link, Now() + settings.link_seconds * 1000LL);
    const std::string url = settings.public_url + "/multiv4/multilogin/confirm.php?token=" + token;
    mail.subject = "Nine Fleets: подтвердите регистрацию / confirm registration";
    mail.text =
        "Чтобы подтвердить регистрацию, откройте ссылку:\n"
        "To confirm the registration, open the link:\n\n" +
        LinkText(url, settings.link_seconds);
  }
  // A recipient gets a few mails an hour at most; past that the answer stays the same.
  if (!WithinLimit("mails", login, settings.limits.mails)) return NetDataLoginReply("1");
  std::string error;
  if (!mailer.Send(mail, error)) {
    platform::Log("mail not sent: ", error);
    return NetDataLoginReply("500");
  }
  return NetDataLoginReply("1");
}

Response Service::Impl::PasswordDrop(const Form& form, const std::string& client) {
  const std::string login = NormalLogin(form.Text("login"));
  const std::string password = form.Text("password");
  if (login.empty() || !NewPasswordUsable(password)) return NetDataLoginReply("401");
  if (!WithinLimit("resets", client, settings.limits.resets)) return TooMany();
  // Hash first in every case, so that an unknown address answers as slowly as a known one.
  const std::string pwhash = HashPassword(password);
  if (pwhash.empty()) return NetDataLoginReply("500");
  const auto account = store.AccountByLogin(login);
  if (!account || account->activation != 2 || account->blocked) return NetDataLoginReply("400");
  if (!WithinLimit("mails", login, settings.limits.mails)) return NetDataLoginReply("400");

  const std::string token = RandomToken();
  store.AddMailLink(TokenDigest(token), store::MailLink{"reset", login, pwhash, ""},
                    Now() + settings.link_seconds * 1000LL);
  mail::Mail mail;
  mail.to = login;
  mail.subject = "Nine Fleets: новый пароль / new password";
  mail.text =
      "Кто-то попросил сменить пароль этой учётной записи. Чтобы подтвердить или отказаться, "
      "откройте ссылку:\n"
      "Someone asked to change the password of this account. To confirm or refuse, open the "
      "link:\n\n" +
      LinkText(settings.public_url + "/multiv4/multilogin/confirm.php?token=" + token,
               settings.link_seconds);
  std::string error;
  if (!mailer.Send(mail, error)) {
    platform::Log("mail not sent: ", error);
    return NetDataLoginReply("500");
  }
  return NetDataLoginReply("400");
}

// A mailed link. Opening it (GET) only shows what it would do; the page's buttons post the
// decision, and only a confirmation uses the link up. A refusal deletes it.
Response Service::Impl::Confirm(const Request& request) {
  const bool post = request.method == "POST";
  const auto fields = http::ParseUrlEncoded(post ? request.body : request.query);
  const std::string token = fields ? fields->Text("token") : "";
  const std::string action = fields ? fields->Text("action") : "";
  const auto gone = [] {
    return Response::Html(Page("Nine Fleets",
                               "Ссылка недействительна или уже использована. / "
                               "The link is not valid or was already used."),
                          404);
  };
  if (token.empty() || !http::ValidUtf8(token)) return gone();
  const std::string digest = TokenDigest(token);
  if (!post) {
    const auto link = store.PeekMailLink(digest, Now());
    if (!link) return gone();
    const bool reset = link->kind == "reset";
    const auto e = [](const std::string& t) { return http::EscapeHtml(t); };
    const std::string title = reset ? "Nine Fleets: новый пароль / new password"
                                    : "Nine Fleets: регистрация / registration";
    const std::string text =
        reset ? "Кто-то попросил сменить пароль учётной записи " + link->login +
                    ". Если это были вы, подтвердите; если нет, откажитесь, и пароль останется "
                    "прежним. / Someone asked to change the password of the account " +
                    link->login +
                    ". If it was you, confirm; if not, refuse, and the password stays as it is."
              : "Подтвердите регистрацию учётной записи " + link->login +
                    ". / Confirm the registration of the account " + link->login + ".";
    const auto button = [&](const char* act, const char* label) {
      return "<form method=\"post\" action=\"confirm.php\"><input type=\"hidden\" name=\"token\" "
             "value=\"" +
             e(token) + "\"><input type=\"hidden\" name=\"action\" value=\"" + act + "\"><button>" +
             e(label) + "</button></form>";
    };
    std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width\"><title>" +
        e(title) + "</title></head><body><h1>" + e(title) + "</h1><p>" + e(text) + "</p>" +
        button("confirm", "Подтвердить / Confirm");
    if (reset) page += button("refuse", "Отказаться / Refuse");
    page += "</body></html>";
    return Response::Html(page);
  }
  if (action == "refuse") {
    if (!store.TakeMailLink(digest, Now())) return gone();
    return Response::Html(
        Page("Nine Fleets", "Пароль остался прежним. / The password was not changed."));
  }
  if (action != "confirm") return BadRequest("unknown action");
  const auto link = store.TakeMailLink(digest, Now());
  if (!link) return gone();
  auto account = store.AccountByLogin(link->login);
  if (link->kind == "register") {
    if (account && account->activation == 2)
      return Response::Html(Page("Nine Fleets",
                                 "Учётная запись уже подтверждена. / "
                                 "The account was already confirmed."));
    store::Account fresh;
    fresh.login = link->login;
    fresh.pwhash = link->pwhash;
    fresh.activation = 2;
    fresh.playername = link->playername;
    fresh.created = Now();
    // No device holds a token yet: the first sign-in issues them.
    fresh.regtoken = TokenDigest(RandomToken());
    fresh.gametoken = "";
    store.AddAccount(fresh);
    return Response::Html(Page("Nine Fleets",
                               "Регистрация подтверждена, войдите в игре. / "
                               "Registration confirmed, sign in in the game."));
  }
  if (link->kind == "reset" && account) {
    store.SetPassword(account->netindex, link->pwhash);
    return Response::Html(Page("Nine Fleets", "Пароль изменён. / The password was changed."));
  }
  return gone();
}

Response Service::Impl::LoginClose(const Form& form) {
  auto account = ByGametoken(form.Text("netindex"), form.Text("gametoken"));
  if (!account) return Forbidden();
  if (const auto game = ParseId(form.Text("game_id")))
    LeaveGame(*game, std::to_string(account->netindex));
  // The sign-in ends: its token no longer proves anything.
  store.SetGametoken(account->netindex, "", Now());
  return DataConnectReply("", "ok", 0);
}

Response Service::Impl::AddFriend(const Form& form) {
  auto account = ByGametoken(form.Text("netindex"), form.Text("gametoken"));
  if (!account) return Forbidden();
  const auto friend_id = ParseId(form.Text("tonetindex"));
  if (!friend_id || *friend_id == account->netindex || !store.AccountByNetindex(*friend_id))
    return DataConnectReply("", "no", 0);
  const int id = static_cast<int>(*friend_id);
  store.UpdateAccount(account->netindex, [&](store::Account& a) {
    auto friends = IntList(a.friends);
    if (std::find(friends.begin(), friends.end(), id) != friends.end() ||
        friends.size() >= kMaxFriends)
      return false;
    friends.push_back(id);
    a.friends = IntListText(friends);
    return true;
  });
  return DataConnectReply("", "ok", 0);
}

Response Service::Impl::Like(const Form& form) {
  const auto account = ByGametoken(form.Text("netindex"), form.Text("gametoken"));
  if (!account) return Forbidden();
  const auto to = ParseId(form.Text("tonetindex"));
  if (!to || *to == account->netindex) return DataConnectReply("", "no", 0);
  // Under the row lock: likes that arrive together all count.
  const int id = static_cast<int>(account->netindex);
  const bool found = store.UpdateAccount(*to, [&](store::Account& liked) {
    auto likers = IntList(liked.likers);
    if (std::find(likers.begin(), likers.end(), id) != likers.end()) return false;
    likers.push_back(id);
    liked.likers = IntListText(likers);
    return true;
  });
  return DataConnectReply("", found ? "ok" : "no", 0);
}

Response Service::Impl::SendClaim(const Form& form) {
  const auto account = ByGametoken(form.Text("netindex"), form.Text("gametoken"));
  if (!account) return Forbidden();
  const auto to = ParseId(form.Text("tonetindex"));
  if (!to || *to == account->netindex || !store.AccountByNetindex(*to))
    return DataConnectReply("", "no", 0);
  // The complaint keeps the table they shared and what the accused wrote there, since chat
  // lines are gone within the hour.
  store::Claim claim;
  claim.from = account->netindex;
  claim.to = *to;
  claim.at = Now();
  claim.game_id = store.SharedGame(std::to_string(account->netindex), std::to_string(*to));
  nlohmann::json messages = nlohmann::json::array();
  if (claim.game_id)
    for (const auto& line : store.ChatFrom(claim.game_id, std::to_string(*to)))
      messages.push_back(line.text);
  claim.messages = messages.dump();
  if (store.AddClaim(claim)) platform::Log("complaint from ", claim.from, " about ", *to);
  return DataConnectReply("", "ok", 0);
}

}  // namespace nfserver
