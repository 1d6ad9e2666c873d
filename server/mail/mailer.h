// SPDX-License-Identifier: GPL-3.0-or-later
// Outgoing mail: through an SMTP server (libcurl) when one is configured, else as .eml files in
// the outbox folder of the data directory, where an operator or a test picks them up.
#pragma once

#include <memory>
#include <string>

namespace nfserver::mail {

struct Mail {
  std::string to;       // one address, already checked to hold no line break
  std::string subject;  // UTF-8
  std::string text;     // UTF-8 plain text
};

class Mailer {
 public:
  virtual ~Mailer() = default;
  // True once the mail is handed over (written or accepted by the SMTP server).
  virtual bool Send(const Mail& mail, std::string& error) = 0;
};

std::unique_ptr<Mailer> MakeOutboxMailer(const std::string& folder, const std::string& from);
// smtp://host:port or smtps://user@host:port with the user's password given apart; STARTTLS is
// used when offered.
std::unique_ptr<Mailer> MakeSmtpMailer(const std::string& url, const std::string& from,
                                       const std::string& password = "");

// The whole message as it goes out: headers and body, CRLF line ends.
std::string Compose(const Mail& mail, const std::string& from);

}  // namespace nfserver::mail
