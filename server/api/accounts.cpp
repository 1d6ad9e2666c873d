// Identities and accounts: free sign-in, account sign-in with its failure lock, registration and
// password reset confirmed through a mailed single-use link, sign-off, and the social actions.
#include <algorithm>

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

}  // namespace

Response Service::Impl::LoginFree(const Form& form) {
  const auto version = ParseInt(form.Text("netversion")).value_or(0);
  if (version < settings.min_version) return NetDataLoginReply("1000");

  const std::string gametoken = RandomToken();
  if (auto account = ByRegtoken(form.Text("netindex"), form.Text("regtoken"))) {
    account->gametoken = TokenDigest(gametoken);
    store.SaveAccount(*account);
    return NetDataLoginReply("2", std::to_string(account->netindex), form.Text("regtoken"),
                             gametoken);
  }
  // Nothing proven: a new guest identity.
  store::Account guest;
  const std::string regtoken = RandomToken();
  guest.regtoken = TokenDigest(regtoken);
  guest.gametoken = TokenDigest(gametoken);
  guest.created = Now();
  const auto netindex = store.AddAccount(guest);
  return NetDataLoginReply("2", std::to_string(netindex), regtoken, gametoken);
}

Response Service::Impl::Login(const Form& form) {
  const std::string login = NormalLogin(form.Text("login"));
  const std::string password = form.Text("password");
  if (login.empty() || password.empty()) return NetDataLoginReply("103");
  auto account = store.AccountByLogin(login);
  const std::int64_t now = Now();
  if (!account || account->activation != 2 || account->locked_until > now) {
    BurnPasswordTime(password);
    return NetDataLoginReply("103");
  }
  if (!VerifyPassword(account->pwhash, password)) {
    const std::int64_t window = static_cast<std::int64_t>(settings.lock_minutes) * kMinute;
    if (now - account->fail_since > window) {
      account->fail_since = now;
      account->fail_count = 0;
    }
    if (++account->fail_count >= settings.max_failures) {
      account->locked_until = now + window;
      account->fail_count = 0;
      account->fail_since = 0;
      platform::Log("sign-ins locked for account ", account->netindex);
    }
    store.SaveAccount(*account);
    return NetDataLoginReply("103");
  }
  account->fail_count = 0;
  account->fail_since = 0;

  // Another device is playing with this account right now.
  const std::string netindex = std::to_string(account->netindex);
  const auto since = now - static_cast<std::int64_t>(settings.leave_seconds) * 1000;
  const std::string offered = form.Text("gametoken");
  for (const auto& seat : store.LiveSeatsOf(netindex, since)) {
    if (!TokenMatches(offered, seat.gametoken)) {
      store.SaveAccount(*account);
      return NetDataLoginReply("104");
    }
  }
  std::string regtoken = form.Text("regtoken");
  if (!TokenMatches(regtoken, account->regtoken)) {
    // Only digests are kept, so a device without the current token gets a new one.
    regtoken = RandomToken();
    account->regtoken = TokenDigest(regtoken);
  }
  store.SaveAccount(*account);
  return NetDataLoginReply("3", netindex, regtoken);
}

Response Service::Impl::Registration(const Form& form) {
  const std::string login = NormalLogin(form.Text("login"));
  const std::string password = form.Text("password");
  if (!PlausibleEmail(login) || password.empty() || password.size() > kMaxPassword)
    return NetDataLoginReply("103");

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
    const std::string pwhash = HashPassword(password);
    if (pwhash.empty()) return NetDataLoginReply("500");
    const std::string token = RandomToken();
    store::MailLink link{"register", login, pwhash, CleanName(form.Text("playername"))};
    store.AddMailLink(TokenDigest(token), link,
                      Now() + static_cast<std::int64_t>(settings.link_hours) * 60 * kMinute);
    const std::string url = settings.public_url + "/multiv4/multilogin/confirm.php?token=" + token;
    mail.subject = "Nine Fleets: подтвердите регистрацию / confirm registration";
    mail.text =
        "Чтобы подтвердить регистрацию, откройте ссылку:\n"
        "To confirm the registration, open the link:\n\n" +
        url + "\n\nСсылка действует 24 часа. / The link is valid for 24 hours.\n";
  }
  std::string error;
  if (!mailer.Send(mail, error)) {
    platform::Log("mail not sent: ", error);
    return NetDataLoginReply("500");
  }
  return NetDataLoginReply("1");
}

Response Service::Impl::PasswordDrop(const Form& form) {
  const std::string login = NormalLogin(form.Text("login"));
  const std::string password = form.Text("password");
  if (login.empty() || password.empty() || password.size() > kMaxPassword)
    return NetDataLoginReply("401");
  // Hash first in every case, so that an unknown address answers as slowly as a known one.
  const std::string pwhash = HashPassword(password);
  if (pwhash.empty()) return NetDataLoginReply("500");
  const auto account = store.AccountByLogin(login);
  if (!account || account->activation != 2) return NetDataLoginReply("400");

  const std::string token = RandomToken();
  store.AddMailLink(TokenDigest(token), store::MailLink{"reset", login, pwhash, ""},
                    Now() + static_cast<std::int64_t>(settings.link_hours) * 60 * kMinute);
  mail::Mail mail;
  mail.to = login;
  mail.subject = "Nine Fleets: новый пароль / new password";
  mail.text =
      "Чтобы установить новый пароль, откройте ссылку:\n"
      "To set the new password, open the link:\n\n" +
      settings.public_url + "/multiv4/multilogin/confirm.php?token=" + token +
      "\n\nЕсли вы не просили сменить пароль, не открывайте её.\n"
      "If you did not ask for a new password, do not open it.\n";
  std::string error;
  if (!mailer.Send(mail, error)) {
    platform::Log("mail not sent: ", error);
    return NetDataLoginReply("500");
  }
  return NetDataLoginReply("400");
}

Response Service::Impl::Confirm(const Request& request) {
  const auto query = http::ParseUrlEncoded(request.query);
  const std::string token = query ? query->Text("token") : "";
  const auto link = token.empty() ? std::nullopt : store.TakeMailLink(TokenDigest(token), Now());
  if (!link)
    return Response::Html(Page("Nine Fleets",
                               "Ссылка недействительна или уже использована. / "
                               "The link is not valid or was already used."),
                          404);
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
    account->pwhash = link->pwhash;
    account->fail_count = 0;
    account->fail_since = 0;
    account->locked_until = 0;
    store.SaveAccount(*account);
    return Response::Html(Page("Nine Fleets", "Пароль изменён. / The password was changed."));
  }
  return Response::Html(Page("Nine Fleets", "Ссылка недействительна. / The link is not valid."),
                        404);
}

Response Service::Impl::LoginClose(const Form& form) {
  auto account = ByGametoken(form.Text("netindex"), form.Text("gametoken"));
  if (!account) return Forbidden();
  if (const auto game = ParseId(form.Text("game_id")))
    LeaveGame(*game, std::to_string(account->netindex));
  // The sign-in ends: its token no longer proves anything.
  account->gametoken = "";
  store.SaveAccount(*account);
  return DataConnectReply("", "ok", 0);
}

Response Service::Impl::AddFriend(const Form& form) {
  auto account = ByGametoken(form.Text("netindex"), form.Text("gametoken"));
  if (!account) return Forbidden();
  const auto friend_id = ParseId(form.Text("tonetindex"));
  if (!friend_id || *friend_id == account->netindex || !store.AccountByNetindex(*friend_id))
    return DataConnectReply("", "no", 0);
  auto friends = IntList(account->friends);
  const int id = static_cast<int>(*friend_id);
  if (std::find(friends.begin(), friends.end(), id) == friends.end() &&
      friends.size() < kMaxFriends) {
    friends.push_back(id);
    account->friends = IntListText(friends);
    store.SaveAccount(*account);
  }
  return DataConnectReply("", "ok", 0);
}

Response Service::Impl::Like(const Form& form) {
  const auto account = ByGametoken(form.Text("netindex"), form.Text("gametoken"));
  if (!account) return Forbidden();
  const auto to = ParseId(form.Text("tonetindex"));
  auto liked = to && *to != account->netindex ? store.AccountByNetindex(*to) : std::nullopt;
  if (!liked) return DataConnectReply("", "no", 0);
  auto likers = IntList(liked->likers);
  const int id = static_cast<int>(account->netindex);
  if (std::find(likers.begin(), likers.end(), id) == likers.end()) {
    likers.push_back(id);
    liked->likers = IntListText(likers);
    store.SaveAccount(*liked);
  }
  return DataConnectReply("", "ok", 0);
}

Response Service::Impl::SendClaim(const Form& form) {
  const auto account = ByGametoken(form.Text("netindex"), form.Text("gametoken"));
  if (!account) return Forbidden();
  const auto to = ParseId(form.Text("tonetindex"));
  if (!to || *to == account->netindex || !store.AccountByNetindex(*to))
    return DataConnectReply("", "no", 0);
  if (store.AddClaim(account->netindex, *to, Now()))
    platform::Log("complaint from ", account->netindex, " about ", *to);
  return DataConnectReply("", "ok", 0);
}

}  // namespace nfserver
