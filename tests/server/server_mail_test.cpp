// SPDX-License-Identifier: GPL-3.0-or-later
// Mail through SMTP: the server hands the confirmation mail to an SMTP server (a small one of this
// test), and the link in it works.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <regex>
#include <thread>

#include <fstream>

#include "platform/json_form.h"
#include "server/api/crypto.h"
#include "server_fixture.h"

namespace nftest {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// Accepts one session, says yes to everything, and keeps what came after DATA.
class TinySmtp {
 public:
  // Port 0 lets the system pick a free port. The acceptor listens as soon as it is built, so
  // port() is valid and a client may connect before the thread reaches accept.
  TinySmtp() : acceptor_(ioc_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~TinySmtp() {
    // Without a connection, Serve() would block in accept and join() would never return. The QUIT
    // sent here takes Serve() through its greeting to its return.
    if (!accepted_) {
      // Nobody came: a session of our own ends the wait.
      net::io_context other;
      tcp::socket poke(other);
      boost::system::error_code ec;
      poke.connect(acceptor_.local_endpoint(), ec);
      if (!ec) net::write(poke, net::buffer(std::string("QUIT\r\n")), ec);
    }
    thread_.join();
  }
  unsigned short port() const { return acceptor_.local_endpoint().port(); }
  // The server thread writes these without a lock, so the tests read them after server.Stop(),
  // when the sending process has ended.
  std::string message, envelope;

 private:
  void Serve() {
    tcp::socket s(ioc_);
    acceptor_.accept(s);
    accepted_ = true;
    const auto say = [&](const std::string& line) { net::write(s, net::buffer(line + "\r\n")); };
    // read_until may take in more than one line. The rest stays in this buffer for the next round,
    // so it must outlive the loop body.
    net::streambuf in;
    say("220 tiny ESMTP");
    for (;;) {
      boost::system::error_code ec;
      net::read_until(s, in, "\r\n", ec);
      if (ec) return;
      std::istream lines(&in);
      std::string line;
      std::getline(lines, line);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string verb = line.substr(0, 4);
      if (verb == "EHLO" || verb == "HELO") {
        // The hyphen after 250 marks a reply that goes on; the space in the next line marks its
        // last line.
        say("250-tiny");
        say("250 AUTH PLAIN");
      } else if (verb == "AUTH") {
        // The credentials come on the next line unless they came with the command.
        if (line == "AUTH PLAIN") {
          say("334 ");
          net::read_until(s, in, "\r\n", ec);
          std::string answer;
          std::getline(lines, answer);
          if (!answer.empty() && answer.back() == '\r') answer.pop_back();
          // Joins the two-step form into "AUTH PLAIN <base64>", so the envelope looks the same
          // whichever way the client sent it.
          line += " " + answer;
        }
        envelope += line + "\n";
        say("235 welcome");
      } else if (verb == "MAIL" || verb == "RCPT") {
        envelope += line + "\n";
        say("250 ok");
      } else if (verb == "DATA") {
        say("354 go on");
        net::read_until(s, in, "\r\n.\r\n", ec);
        // Empties the whole buffer, then cuts at the end mark: "Hi\r\n.\r\n" leaves "Hi". If the
        // connection broke before the mark, find gives npos and all that came is kept.
        std::string all((std::istreambuf_iterator<char>(&in)), {});
        message = all.substr(0, all.find("\r\n.\r\n"));
        say("250 queued");
      } else if (verb == "QUIT") {
        say("221 bye");
        return;
      } else {
        say("250 ok");
      }
    }
  }

  // Declared before acceptor_, which is built on it and must be destroyed first.
  net::io_context ioc_;
  tcp::acceptor acceptor_;
  // Atomic because the thread sets it while the destructor, on the test's thread, reads it.
  std::atomic<bool> accepted_{false};
  std::thread thread_;
};

TEST(Mail, RegistrationLinkGoesOutThroughSmtp) {
  TinySmtp smtp;
  // The public address ends in a slash, while the pattern below allows just one before "multiv4":
  // the server must not double it.
  ServerProcess server(Backend{"sqlite"},
                       {"--smtp", "smtp://127.0.0.1:" + std::to_string(smtp.port()), "--mail-from",
                        "fleet@example.org", "--public-url", "https://game.example.org/"});
  ASSERT_TRUE(server.Start()) << server.Log();
  const auto reply = server.Script(
      "accountregistration.php",
      {{"login", "mate@example.org"}, {"password", "Anchor-5"}, {"playername", "Mate"}});
  EXPECT_EQ(platform::json::FromText<nf::NetDataLogin>(reply.body)->error, "1");
  server.Stop();
  EXPECT_NE(smtp.envelope.find("<fleet@example.org>"), std::string::npos) << smtp.envelope;
  EXPECT_NE(smtp.envelope.find("<mate@example.org>"), std::string::npos) << smtp.envelope;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      smtp.message, m,
      std::regex(
          "https://game\\.example\\.org(/multiv4/multilogin/confirm\\.php\\?token=[0-9a-f]+)")))
      << smtp.message;
  EXPECT_NE(smtp.message.find("Subject: =?UTF-8?B?"), std::string::npos);
  // The second start uses the same data directory, so the token must have outlived the restart.
  ASSERT_TRUE(server.Start());
  // m[1] is the path and query without the public host, which Get() asks of the local server. The
  // match points into smtp.message, which must stay unchanged until here.
  EXPECT_EQ(server.Get(m[1]).status, 200);
}

TEST(Mail, WithoutAPublicAddressTheLinkNamesThePortListenedOn) {
  // The server is told port 0 and picks one: the link must name that one, not 0.
  ServerProcess server(Backend{"sqlite"});
  ASSERT_TRUE(server.Start()) << server.Log();
  server.Script("accountregistration.php",
                {{"login", "mate@example.org"}, {"password", "Anchor-5"}, {"playername", "Mate"}});
  std::string mail;
  // With no --smtp flag the mail is a file in the outbox. An empty folder leaves `mail` empty and
  // the check below fails.
  for (const auto& entry : std::filesystem::directory_iterator(server.data() / "data" / "outbox")) {
    std::ifstream in(entry.path());
    mail.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_NE(mail.find("http://127.0.0.1:" + std::to_string(server.port()) +
                      "/multiv4/multilogin/confirm.php?token="),
            std::string::npos)
      << mail;
}

TEST(Mail, TheSmtpPasswordComesFromItsFileAndNeverFromTheCommandLine) {
  TinySmtp smtp;
  TempDir secrets;
  const auto file = secrets.path() / "smtp-password";
  // The file ends in a newline that the expected credentials lack, so the server has to drop it.
  std::ofstream(file) << "Harbour-Key-3\n";
  ServerProcess server(Backend{"sqlite"},
                       {"--smtp", "smtp://mate@127.0.0.1:" + std::to_string(smtp.port()),
                        "--smtp-password-file", file.string(), "--mail-from", "fleet@example.org"});
  ASSERT_TRUE(server.Start()) << server.Log();
  const auto reply = server.Script(
      "accountregistration.php",
      {{"login", "mate@example.org"}, {"password", "Anchor-55"}, {"playername", "Mate"}});
  EXPECT_EQ(platform::json::FromText<nf::NetDataLogin>(reply.body)->error, "1");
  server.Stop();
  // AUTH PLAIN carries "\0user\0password" in base64.
  const std::string plain = std::string("\0mate\0Harbour-Key-3", 19);
  // The length 19 is 1 + 4 + 1 + 13 bytes; without it the string would end at its leading NUL and
  // be empty.
  EXPECT_NE(smtp.envelope.find("AUTH PLAIN " + nfserver::ToBase64(plain)), std::string::npos)
      << smtp.envelope;
  EXPECT_EQ(server.Log().find("Harbour-Key-3"), std::string::npos);
}

}  // namespace
}  // namespace nftest
