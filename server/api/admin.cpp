// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's commands: complaints with their tables and messages, renaming, blocking and
// deleting accounts, the limits an address has hit, and a retention sweep. Every action that
// changes something is logged, in the log and in the database.
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/utc_time.h"
#include "server/api/service_impl.h"

namespace nfserver {
namespace {

// Whole seconds are kept and the rest is dropped: 90500 ms becomes second 90, shown as 00:01:30 on
// the first day of 1970.
std::string When(std::int64_t ms) {
  return platform::UtcText("%Y-%m-%d %H:%M:%S UTC", static_cast<std::time_t>(ms / 1000));
}

}  // namespace

// A branch runs only when both the verb and its number of arguments fit; anything else ends at the
// command list with false. Results are appended to out, while a refusal replaces it.
bool Service::Admin(const std::vector<std::string>& command, std::string& out) {
  Impl& s = *impl_;
  // Called after the change has returned, so a store call that throws leaves no entry for
  // something that was not done.
  const auto logged = [&](const std::string& action) {
    platform::Log("admin: ", action);
    s.store.LogAdmin(s.Now(), action);
    out += action + "\n";
  };
  // Text that is no number and a number without an account both come back empty, so the caller
  // needs one refusal for the two.
  const auto account = [&](const std::string& id) -> std::optional<store::Account> {
    const auto n = ParseId(id);
    if (!n) return std::nullopt;
    return s.store.AccountByNetindex(*n);
  };
  const auto name_of = [&](std::int64_t id) {
    const auto a = s.store.AccountByNetindex(id);
    return a ? "#" + std::to_string(id) + " " + a->playername +
                   (a->login.empty() ? "" : " <" + a->login + ">")
             : "#" + std::to_string(id) + " (deleted)";
  };
  const std::string verb = command.empty() ? "" : command[0];
  // The verb is taken off only when there is one: for an empty command the unsigned count stays 0
  // instead of wrapping round.
  const std::size_t args = command.size() - (command.empty() ? 0 : 1);

  if (verb == "complaints" && args == 0) {
    const auto claims = s.store.Claims();
    if (claims.empty()) out += "no complaints\n";
    for (const auto& c : claims) {
      out += When(c.at) + ": " + name_of(c.from) + " about " + name_of(c.to);
      out += c.game_id ? ", table " + std::to_string(c.game_id) + "\n" : ", no shared table\n";
      // With exceptions off, unreadable text gives a value that is no array, so the complaint is
      // still listed, without its messages.
      const auto messages = nlohmann::json::parse(c.messages, nullptr, false);
      if (messages.is_array())
        for (const auto& m : messages)
          if (m.is_string()) out += "    \"" + m.get<std::string>() + "\"\n";
    }
    return true;
  }
  // The argument counts are settled here, which makes command[1], and command[2] for rename, valid
  // below.
  if ((verb == "rename" && args == 2) ||
      ((verb == "block" || verb == "unblock" || verb == "delete") && args == 1)) {
    const auto a = account(command[1]);
    if (!a) {
      out = "no account " + command[1] + "\n";
      return false;
    }
    const std::string id = std::to_string(a->netindex);
    if (verb == "rename") {
      const std::string name = CleanName(command[2]);
      if (name.empty()) {
        out = "a name needs 1 to " + std::to_string(kMaxName) + " letters or digits\n";
        return false;
      }
      s.store.UpdateAccount(a->netindex, [&](store::Account& row) {
        row.playername = name;
        return true;
      });
      // The account was read before the update and is a separate copy, so it still holds the old
      // name.
      logged("renamed account " + id + " from \"" + a->playername + "\" to \"" + name + "\"");
    } else if (verb == "block" || verb == "unblock") {
      s.store.SetBlocked(a->netindex, verb == "block");
      logged(std::string(verb == "block" ? "blocked" : "unblocked") + " account " + id);
    } else {
      // The seats are left before the account goes: a running match marks the player as gone, and
      // a waiting table he made closes.
      for (const auto& seat : s.store.LiveSeatsOf(id, 0)) s.LeaveGame(seat.game_id, id);
      s.store.DeleteAccount(a->netindex);
      logged("deleted account " + id + (a->login.empty() ? "" : " <" + a->login + ">"));
    }
    return true;
  }
  if (verb == "limits" && args == 1) {
    const std::string& address = command[1];
    // Hits are looked up by clock hour, not by the last sixty minutes: at 7500000 ms the hour is
    // 2, and it turns to 3 at 10800000.
    const std::int64_t hour = s.Now() / (3600 * 1000LL);
    const Settings::Limits& l = s.settings.limits;
    // Read with the index of LimitKinds(), so both must keep the same order and length. A limit of
    // 0 or less is shown as "none".
    const int limits[] = {l.registrations, l.resets, l.mails, l.guests, l.tables, l.signins};
    const auto kinds = Impl::LimitKinds();
    bool any = false;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const int hits = s.store.Hits(kinds[k] + ":" + address, hour);
      if (hits == 0) continue;
      any = true;
      out += kinds[k] + ": " + std::to_string(hits) + " this hour, limit " +
             (limits[k] > 0 ? std::to_string(limits[k]) : "none") +
             (limits[k] > 0 && hits >= limits[k] ? " (reached)" : "") + "\n";
    }
    if (!any) out += "nothing counted for " + address + " this hour\n";
    return true;
  }
  if (verb == "sweep" && args == 0) {
    Sweep();
    logged("retention sweep");
    return true;
  }
  // Also reached by a known verb with the wrong number of arguments.
  out =
      "commands: complaints | rename NETINDEX NAME | block NETINDEX | unblock NETINDEX | "
      "delete NETINDEX | limits ADDRESS | sweep\n";
  return false;
}

}  // namespace nfserver
