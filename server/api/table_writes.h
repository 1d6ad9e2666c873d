// SPDX-License-Identifier: GPL-3.0-or-later
// A count of this process's writes to each table, so that what the process remembers of a table
// can be checked against it without asking the database. Every write that changes what a poll of
// a table answers (the table itself, its seats, its chat) moves the table's count once it is
// committed; writes that may touch any table (deleting an account, a retention sweep) move the
// count of all of them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "server/store/store.h"

namespace nfserver {

class TableWrites {
 public:
  // The counts a table was read at. Tables share counters by the rest of their id: a write to one
  // makes the others look written too, which costs a read and is never wrong.
  struct Mark {
    std::uint64_t table = 0;
    std::uint64_t all = 0;
    bool operator==(const Mark&) const = default;
  };

  // Taken before a table is read, so that a write committed during the read shows as a change.
  Mark Of(std::int64_t id) const {
    return {Slot(id).load(std::memory_order_acquire), all_.load(std::memory_order_acquire)};
  }
  void Wrote(std::int64_t id) { Slot(id).fetch_add(1, std::memory_order_acq_rel); }
  void WroteAll() { all_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  static constexpr std::size_t kSlots = 4096;
  std::atomic<std::uint64_t>& Slot(std::int64_t id) const {
    return slots_[static_cast<std::uint64_t>(id) % kSlots].n;
  }
  // A cache line each, so that the tables of different threads' writes do not share one.
  struct alignas(64) Padded {
    std::atomic<std::uint64_t> n{0};
  };
  mutable std::array<Padded, kSlots> slots_{};
  alignas(64) std::atomic<std::uint64_t> all_{0};
};

// The store, with every table write counted in `writes` after it returns (committed or not: a
// failed write may have been kept all the same).
class CountedStore final : public store::Store {
 public:
  CountedStore(store::Store& inner, TableWrites& writes) : s_(inner), writes_(writes) {}

  std::int64_t AddAccount(const store::Account& a) override { return s_.AddAccount(a); }
  std::optional<store::Account> AccountByNetindex(std::int64_t n) override {
    return s_.AccountByNetindex(n);
  }
  std::optional<store::Account> AccountByLogin(const std::string& login) override {
    return s_.AccountByLogin(login);
  }
  bool UpdateAccount(std::int64_t n, const std::function<bool(store::Account&)>& change) override {
    return s_.UpdateAccount(n, change);
  }
  int CountSignInAttempt(std::int64_t n, std::int64_t window_start, std::int64_t now) override {
    return s_.CountSignInAttempt(n, window_start, now);
  }
  void ClearSignInAttempts(std::int64_t n) override { s_.ClearSignInAttempts(n); }
  void SetGametoken(std::int64_t n, const std::string& digest, std::int64_t seen) override {
    s_.SetGametoken(n, digest, seen);
  }
  void SetRegtoken(std::int64_t n, const std::string& digest) override {
    s_.SetRegtoken(n, digest);
  }
  void SetPassword(std::int64_t n, const std::string& pwhash) override {
    s_.SetPassword(n, pwhash);
  }
  void SetBlocked(std::int64_t n, bool blocked) override { s_.SetBlocked(n, blocked); }
  void DeleteAccount(std::int64_t n) override;

  int Hit(const std::string& name, std::int64_t hour) override { return s_.Hit(name, hour); }
  int Hits(const std::string& name, std::int64_t hour) override { return s_.Hits(name, hour); }
  bool FirstSeen(const std::string& digest, std::int64_t now) override {
    return s_.FirstSeen(digest, now);
  }
  void ForgetSeen(std::int64_t before) override { s_.ForgetSeen(before); }
  void Ping() override { s_.Ping(); }

  void AddMailLink(const std::string& digest, const store::MailLink& link,
                   std::int64_t expires) override {
    s_.AddMailLink(digest, link, expires);
  }
  std::optional<store::MailLink> TakeMailLink(const std::string& digest,
                                              std::int64_t now) override {
    return s_.TakeMailLink(digest, now);
  }
  std::optional<store::MailLink> PeekMailLink(const std::string& digest,
                                              std::int64_t now) override {
    return s_.PeekMailLink(digest, now);
  }

  std::int64_t AddGame(const store::Game& game, const store::Seat& creator,
                       const std::function<std::string(std::int64_t id)>& state) override;
  std::optional<store::Game> GameById(std::int64_t id, bool with_state) override {
    return s_.GameById(id, with_state);
  }
  std::vector<store::Game> GamesInPhase(int phase, const std::string& gamename,
                                        int limit) override {
    return s_.GamesInPhase(phase, gamename, limit);
  }
  std::vector<std::int64_t> WaitingGamesOf(const std::string& creator) override {
    return s_.WaitingGamesOf(creator);
  }
  bool SaveGame(const store::Game& game, std::int64_t expected_rev,
                const std::vector<store::Seat>& put, const std::vector<int>& drop) override;
  // Counted when its answer comes, before the caller's `then` hears it.
  void SaveGameOnceThen(store::Game game, std::int64_t expected_rev, std::string digest,
                        std::int64_t now, SeatHeld sender, SaveThen then) override;
  std::vector<store::Seat> SeatsOf(std::int64_t id) override { return s_.SeatsOf(id); }
  std::optional<store::TableRead> GameWithSeats(std::int64_t id, std::int64_t held_rev,
                                                const std::string& chat_to,
                                                std::int64_t chat_since) override {
    return s_.GameWithSeats(id, held_rev, chat_to, chat_since);
  }
  std::vector<store::Seat> LiveSeatsOf(const std::string& netindex, std::int64_t since) override {
    return s_.LiveSeatsOf(netindex, since);
  }
  // A seat's last poll is not counted: the polls that write it keep their own record of it, and
  // a record older than the database only sends a poll to read it.
  void TouchSeat(std::int64_t id, int seat, std::int64_t now) override {
    s_.TouchSeat(id, seat, now);
  }
  void AddChat(std::int64_t id, const store::ChatLine& line) override;
  std::optional<store::ChatLine> LastChatTo(std::int64_t id, const std::string& to,
                                            std::int64_t since) override {
    return s_.LastChatTo(id, to, since);
  }

  bool AddClaim(const store::Claim& claim) override { return s_.AddClaim(claim); }
  std::vector<store::Claim> Claims() override { return s_.Claims(); }
  std::vector<store::ChatLine> ChatFrom(std::int64_t id, const std::string& from) override {
    return s_.ChatFrom(id, from);
  }
  std::int64_t SharedGame(const std::string& a, const std::string& b) override {
    return s_.SharedGame(a, b);
  }

  store::SweepCounts Sweep(std::int64_t tables_before, std::int64_t guests_before,
                           std::int64_t now) override;
  void LogAdmin(std::int64_t at, const std::string& action) override { s_.LogAdmin(at, action); }

  void PutScore(std::int64_t n, const std::string& scorename, int field, std::int64_t exp,
                const std::string& data) override {
    s_.PutScore(n, scorename, field, exp, data);
  }
  std::vector<std::string> ScoresOf(std::int64_t n, const std::string& scorename) override {
    return s_.ScoresOf(n, scorename);
  }
  std::vector<store::TopScore> TopScores(const std::string& scorename, int field,
                                         int limit) override {
    return s_.TopScores(scorename, field, limit);
  }
  void PutAvatar(std::int64_t n, const std::string& png) override { s_.PutAvatar(n, png); }
  std::optional<std::string> Avatar(std::int64_t n) override { return s_.Avatar(n); }

 private:
  store::Store& s_;
  TableWrites& writes_;
};

}  // namespace nfserver
