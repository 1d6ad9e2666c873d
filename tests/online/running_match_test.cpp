// SPDX-License-Identifier: GPL-3.0-or-later
// The online match kept for a return after a crash, and the device's own guest: what is stored
// where, what a damaged or forged record comes to, and what each answer of the server means for
// the offer to return.
#include "online/running_match.h"

#include <gtest/gtest.h>

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "flow/match_setup.h"
#include "online/kept_guest.h"
#include "platform/json_form.h"
#include "platform/random.h"
#include "platform/services.h"
#include "rules/rules_build.h"

namespace {

using nf::RejoinVerdict;
using nf::RunningMatchStore;
using nf::StoredRunningMatch;

// Tests two stores and one decision without a server: the records go into in-memory services, and
// the server's replies are built by hand. The store tests plant raw text and tokens through
// platform::Services, call Load, then look at the raw entries again to see what was erased. The
// decision tests pass a record, the signed-in player and a reply to DecideRejoin and compare
// verdicts. Record() and Table() describe the same match (table 77, seat 1, player 42) and must
// change together, because most cases alter one detail of that agreement.
StoredRunningMatch Record() {
  StoredRunningMatch r;
  r.match.game_id = "77";
  r.match.seat = 1;
  r.match.netindex = "42";
  r.gametoken = "seat-token-of-42";
  r.regtoken = "reg-token-of-42";
  return r;
}

// The services and the controllers are shared by the whole process, so they are renewed before
// each test; otherwise a record saved by one test could be found by the next.
class RunningMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Services::UseMemory();
    nf::CoreController::Reset();
    nf::CoreConfigController::Reset();
    // A fixed seed makes whatever the match setup draws at random repeat from run to run.
    platform::Random::Seed(11);
  }
  // Looks at the key itself rather than calling Load, which tells an erased record from one that
  // is merely refused.
  static bool Stored() { return platform::Services::Store().HasKey(RunningMatchStore::storekey); }
  // True while either token is left, so expecting false demands that both are gone.
  static bool SecretsStored() {
    auto& c = platform::Services::Credentials();
    return c.Get(RunningMatchStore::credentialgametoken) ||
           c.Get(RunningMatchStore::credentialregtoken);
  }
};

// Save splits the record: the match goes to the store as text, the two tokens go to the
// credentials, and Load joins them again.
TEST_F(RunningMatchTest, TheRecordComesBackWithItsTokensKeptOutOfTheStore) {
  ASSERT_TRUE(RunningMatchStore::Save(Record()));
  const std::string text = platform::Services::Store().GetString(RunningMatchStore::storekey);
  // Both tokens in Record() contain the word "token", so this one search catches a leaked value as
  // well as a leaked field name.
  EXPECT_EQ(text.find("token"), std::string::npos) << text;
  const auto back = RunningMatchStore::Load();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->match.game_id, "77");
  EXPECT_EQ(back->match.seat, 1);
  EXPECT_EQ(back->match.netindex, "42");
  EXPECT_EQ(back->gametoken, "seat-token-of-42");
  EXPECT_EQ(back->regtoken, "reg-token-of-42");

  RunningMatchStore::Clear();
  // A failed Load alone would not prove that anything was deleted, hence the two raw checks after
  // it.
  EXPECT_FALSE(RunningMatchStore::Load());
  EXPECT_FALSE(Stored());
  EXPECT_FALSE(SecretsStored());
  RunningMatchStore::Clear();  // nothing stored: nothing happens
}

TEST_F(RunningMatchTest, ADamagedOrForgedRecordIsErasedNotUsed) {
  const struct {
    const char* name;
    // Seats count from 0, so 9 is the first value past the ninth seat. "77 OR 1=1" begins with
    // good digits, so reading a leading number is not enough, and the 22-digit table number does
    // not fit in 64 bits.
    const char* text;  // the stored record's text
    const char* gametoken;
  } cases[] = {
      {"not JSON", "{\"game_id\":", "t"},
      {"a list", "[1,2]", "t"},
      {"no table", R"({"seat":0,"netindex":"42"})", "t"},
      {"a table that is no number", R"({"game_id":"77 OR 1=1","seat":0,"netindex":"42"})", "t"},
      {"a path for a table", R"({"game_id":"../77","seat":0,"netindex":"42"})", "t"},
      {"a huge table number", R"({"game_id":"1234567890123456789012","seat":0,"netindex":"42"})",
       "t"},
      {"a seat past the ninth", R"({"game_id":"77","seat":9,"netindex":"42"})", "t"},
      {"a seat below the first", R"({"game_id":"77","seat":-1,"netindex":"42"})", "t"},
      {"a seat of the wrong type", R"({"game_id":"77","seat":"1","netindex":"42"})", "t"},
      {"a player that is no number", R"({"game_id":"77","seat":0,"netindex":"none"})", "t"},
      {"no seat token", R"({"game_id":"77","seat":0,"netindex":"42"})", ""},
      {"a seat token with a line break", R"({"game_id":"77","seat":0,"netindex":"42"})", "tok\nen"},
  };
  // The cases share one fixture, so each pass sets or erases all three entries itself and does not
  // lean on what the pass before left.
  for (const auto& c : cases) {
    auto& store = platform::Services::Store();
    auto& credentials = platform::Services::Credentials();
    store.SetString(RunningMatchStore::storekey, c.text);
    if (*c.gametoken)
      credentials.Set(RunningMatchStore::credentialgametoken, c.gametoken);
    else
      credentials.Erase(RunningMatchStore::credentialgametoken);
    // This token is present in every case, so a refusal comes from the text or the seat token. It
    // also gives the erasure check something to find when there is no seat token.
    credentials.Set(RunningMatchStore::credentialregtoken, "r");
    EXPECT_FALSE(RunningMatchStore::Load()) << c.name;
    EXPECT_FALSE(Stored()) << c.name;
    EXPECT_FALSE(SecretsStored()) << c.name;
  }
}

// The device's own guest, kept between runs the same way: a stored identity or token that is no
// usable one is erased, and one that is not a usable identity is never kept.
TEST_F(RunningMatchTest, AKeptGuestThatIsNoUsableIdentityIsErasedNotUsed) {
  using nf::KeptGuestStore;
  auto& store = platform::Services::Store();
  auto& credentials = platform::Services::Credentials();
  ASSERT_TRUE(KeptGuestStore::Save({"42", "reg-token-of-42"}));
  // The identifier is stored as bare text, not as JSON, which is why the cases below can plant it
  // directly.
  EXPECT_EQ(store.GetString(KeptGuestStore::storekey), "42");
  const auto back = KeptGuestStore::Load();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->netindex, "42");
  EXPECT_EQ(back->regtoken, "reg-token-of-42");

  const struct {
    const char* name;
    const char* netindex;
    const char* regtoken;  // null: none stored
  } cases[] = {
      {"an identifier that is no number", "42 OR 1=1", "t"},
      {"an empty identifier", "", "t"},
      {"a huge identifier", "1234567890123456789012", "t"},
      {"no token", "42", nullptr},
      {"a token with a line break", "42", "tok\nen"},
      {"a token with a space", "42", "tok en"},
  };
  // One bad half condemns both: "42" with a token containing a space loses the good identifier
  // too.
  for (const auto& c : cases) {
    store.SetString(KeptGuestStore::storekey, c.netindex);
    if (c.regtoken)
      credentials.Set(KeptGuestStore::credentialregtoken, c.regtoken);
    else
      credentials.Erase(KeptGuestStore::credentialregtoken);
    EXPECT_FALSE(KeptGuestStore::Load()) << c.name;
    EXPECT_FALSE(store.HasKey(KeptGuestStore::storekey)) << c.name;
    EXPECT_FALSE(credentials.Get(KeptGuestStore::credentialregtoken)) << c.name;
    // Nor is such an identity kept when the server's answer itself carries it.
    EXPECT_FALSE(KeptGuestStore::Save({c.netindex, c.regtoken ? c.regtoken : ""})) << c.name;
    // Load has already emptied the store in this pass, so a key found here could only have been
    // written by the refused Save.
    EXPECT_FALSE(store.HasKey(KeptGuestStore::storekey)) << c.name;
  }
}

// The server's answers to the poll of the stored table.
class RejoinDecision : public RunningMatchTest {
 protected:
  // A running two-seat table as the server shows it to seat 1 (player 42); seat 0 is player 41.
  nf::GameState Table() {
    auto& core = nf::CoreBuildAll();
    auto& config = nf::CoreConfigController::CoreBuild();
    // Copied before it is edited, so the seat count chosen below does not change the
    // configuration's own settings.
    core.gameState->gameSettings = nf::New<nf::GameSettings>(
        platform::json::DeepCopy(*config.TransferGameSettingsByTypeGame(nf::GameType::Net)));
    // This choice has to give two seats: the loop below fills exactly entries 0 and 1, and one
    // case removes a sea to make the table unplayable.
    core.gameState->gameSettings->indexcountplayers = 0;
    nf::MatchSetup().PrepareGame();
    // PrepareGame fills the core's live state; the deep copy lets the cases edit a table without
    // touching it.
    nf::GameState table = platform::json::DeepCopy(*core.gameState);
    const char* ids[] = {"41", "42"};
    // The list position serves as the seat number, so player 42 lands in seat 1, as Record() says.
    for (int i = 0; i < 2; ++i) {
      auto& seat = *table.players->playerslist[static_cast<std::size_t>(i)];
      seat.netdatalogin->netindex = ids[i];
      seat.dataplayer->playerindex = i;
      seat.dataplayer->playertype = nf::PlayerType::Online;
    }
    // On gameTurn this field holds the table's number, not a player's, and has to equal the
    // record's game_id.
    table.gameTurn->netindex = "77";
    // Any turn above 0 would do for a running match, since 0 means still waiting; 6 is recognised
    // again in the offered table.
    table.gameTurn->gameturnindex = 6;
    table.gameTurn->playerturnindex = 0;
    return table;
  }
  // The table goes through text, so DecideRejoin has to parse it as it would a real reply.
  static platform::HttpResponse Answer(const nf::GameState& table) {
    platform::HttpResponse r;
    r.result = platform::HttpResponse::Result::Success;
    r.status = 200;
    r.body = platform::json::ToText(table);
    return r;
  }
  // Status 0 stands for no reply at all and becomes a ConnectionError; any other status, such as
  // 503, becomes a ProtocolError.
  static platform::HttpResponse Failure(int status, const std::string& body = "") {
    platform::HttpResponse r;
    r.result = status == 0 ? platform::HttpResponse::Result::ConnectionError
                           : platform::HttpResponse::Result::ProtocolError;
    r.status = status;
    r.body = body;
    return r;
  }
};

TEST_F(RejoinDecision, OnlyARunningTableWithThisPlayerInHisSeatIsOffered) {
  const nf::GameState running = Table();
  // Each change is made to a fresh deep copy, so no case inherits the damage of another.
  const auto changed = [&](auto change) {
    nf::GameState t = platform::json::DeepCopy(running);
    change(t);
    return Answer(t);
  };
  // The return type is spelled out because a lambda would otherwise return the Player by value.
  auto seat1 = [](nf::GameState& t) -> nf::Player& { return *t.players->playerslist[1]; };
  // These replies keep status 200 and success, so the refusal can be read only from the body.
  platform::HttpResponse code1001 = Answer(running), code1002 = Answer(running);
  code1001.body = "1001";
  code1002.body = "1002";
  platform::HttpResponse garbage = Answer(running);
  garbage.body = "{\"players\": 5";

  const struct {
    const char* name;
    platform::HttpResponse reply;
    std::string netindex;  // signed in now
    // Later is expected only for the lost connection and the 503. A 403 is also a ProtocolError,
    // yet it gives Forget, so the status matters and not just the result.
    RejoinVerdict verdict;
  } cases[] = {
      {"running, this player seated", Answer(running), "42", RejoinVerdict::Offer},
      {"another player signed in", Answer(running), "43", RejoinVerdict::Forget},
      {"no connection", Failure(0), "42", RejoinVerdict::Later},
      {"a server fault", Failure(503), "42", RejoinVerdict::Later},
      {"not seated there (refused)", Failure(403), "42", RejoinVerdict::Forget},
      {"the table does not exist", code1001, "42", RejoinVerdict::Forget},
      {"the table was closed", code1002, "42", RejoinVerdict::Forget},
      {"an answer that is no table", garbage, "42", RejoinVerdict::Forget},
      {"another table's answer", changed([](nf::GameState& t) { t.gameTurn->netindex = "78"; }),
       "42", RejoinVerdict::Forget},
      {"the match is won",
       changed([](nf::GameState& t) { t.gameTurn->gameFinishStatus.finishgame = 1; }), "42",
       RejoinVerdict::Forget},
      {"the match ended for want of players",
       changed([](nf::GameState& t) { t.gameTurn->gameFinishStatus.finishgame = 2; }), "42",
       RejoinVerdict::Forget},
      {"still waiting for players",
       changed([](nf::GameState& t) { t.gameTurn->gameturnindex = 0; }), "42",
       RejoinVerdict::Forget},
      {"the seat has gone (the leave rule)", changed([&](nf::GameState& t) {
         // Only this player's own seat has left; the table itself still counts as running.
         seat1(t).netdatalogin->status = nf::PlayerNetStatus::leftgame;
       }),
       "42", RejoinVerdict::Forget},
      {"the seat's fleet is sunk", changed([&](nf::GameState& t) {
         seat1(t).datagamescore->resultat = nf::ScoreResultat::outgame;
       }),
       "42", RejoinVerdict::Forget},
      {"nobody of this identity at the table",
       changed([&](nf::GameState& t) { seat1(t).netdatalogin->netindex = "44"; }), "42",
       RejoinVerdict::Forget},
      {"the own fleet left out",
       changed([](nf::GameState& t) { t.dataField[1]->shipslist.clear(); }), "42",
       RejoinVerdict::Forget},
      {"a table that is no playable match",
       changed([](nf::GameState& t) { t.dataField.pop_back(); }), "42", RejoinVerdict::Forget},
  };
  for (const auto& c : cases) {
    const auto answer = nf::DecideRejoin(Record(), c.netindex, c.reply);
    EXPECT_EQ(answer.verdict, c.verdict) << c.name << ": " << answer.reason;
    // Seat and table are checked for an offer only; the other verdicts promise neither.
    if (answer.verdict == RejoinVerdict::Offer) {
      EXPECT_EQ(answer.seat, 1) << c.name;
      // Must stop the test when it fails, because the next line dereferences the table.
      ASSERT_TRUE(answer.table) << c.name;
      EXPECT_EQ(answer.table->gameTurn->gameturnindex, 6) << c.name;
    }
  }
}

TEST_F(RejoinDecision, TheServersTableNotTheRecordSaysWhichSeatIsOurs) {
  StoredRunningMatch forged = Record();
  // The record now points at player 41's seat, while the table still lists 42 at position 1. The
  // seat is therefore found by identity, and the answer is 1, not 0.
  forged.match.seat = 0;  // the other player's seat
  const auto answer = nf::DecideRejoin(forged, "42", Answer(Table()));
  ASSERT_EQ(answer.verdict, RejoinVerdict::Offer) << answer.reason;
  EXPECT_EQ(answer.seat, 1);
}

}  // namespace
