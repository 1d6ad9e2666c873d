// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/mail/mailer.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/utc_time.h"
#include "server/api/crypto.h"

namespace nfserver::mail {
namespace {

// Builds a plain-text mail as one CRLF message and hands it over either as a file in a folder or
// through libcurl to an SMTP server. Both mailers get their bytes from Compose, so a mail reads
// the same on either way, and both report failure by returning false with the reason in error.
// They hold only the settings given at construction; what a send needs is local to that call.
// Subjects go out as a base64 encoded word, while other header values have their line breaks
// turned into spaces.
std::string EncodedWord(const std::string& text) {
  return "=?UTF-8?B?" + ToBase64(text) + "?=";
}

// Adds a '\r' only where the input has a bare '\n', so "a\nb\r\nc" becomes "a\r\nb\r\nc" and text
// already in CRLF form is not doubled. The test looks back at the input, not at the output.
std::string Crlf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// No header may receive a line break from a value.
std::string OneLine(std::string text) {
  // Each break becomes one space, so "a\r\nBcc: x" stays a single header value, "a  Bcc: x".
  for (auto& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

class OutboxMailer final : public Mailer {
 public:
  OutboxMailer(std::string folder, std::string from)
      : folder_(std::move(folder)), from_(std::move(from)) {}

  bool Send(const Mail& mail, std::string& error) override {
    std::error_code ec;
    // The result is not looked at here: an existing folder is no error, and one that cannot be
    // made shows up when the file below fails to open.
    std::filesystem::create_directories(folder_, ec);
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // The milliseconds come first so that names sort by time; the random part keeps two mails of
    // the same millisecond apart.
    const std::string name = std::to_string(stamp) + "-" + RandomToken().substr(0, 8) + ".eml";
    const auto final_path = std::filesystem::path(folder_) / name;
    // The temporary file lies in the same folder, so the rename stays on one file system, and its
    // name does not end in .eml.
    const auto temp_path = std::filesystem::path(folder_) / ("." + name + ".part");
    {
      std::ofstream out(temp_path, std::ios::binary | std::ios::trunc);
      out << Compose(mail, from_);
      // Flushing first brings a full disk to light in the stream's state; a file that never opened
      // fails the same check.
      out.flush();
      if (!out) {
        error = "cannot write " + temp_path.string();
        return false;
      }
    }
    // A reader never sees half a message.
    std::filesystem::rename(temp_path, final_path, ec);
    if (ec) {
      error = "cannot place " + final_path.string() + ": " + ec.message();
      return false;
    }
    return true;
  }

 private:
  std::string folder_;
  std::string from_;
};

// The message and how much of it libcurl has taken. pos never passes data.size(), so the
// subtraction in ReadUpload cannot wrap.
struct Upload {
  std::string data;
  std::size_t pos = 0;
};

// libcurl calls this until it returns 0, which ends the message. With 100 bytes to send and room
// for 64, the calls return 64, 36 and 0.
std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t n, void* user) {
  auto* up = static_cast<Upload*>(user);
  const std::size_t room = size * n;
  const std::size_t len = std::min(room, up->data.size() - up->pos);
  std::memcpy(buffer, up->data.data() + up->pos, len);
  up->pos += len;
  return len;
}

class SmtpMailer final : public Mailer {
 public:
  SmtpMailer(std::string url, std::string from, std::string password)
      : url_(std::move(url)), from_(std::move(from)), password_(std::move(password)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }

  bool Send(const Mail& mail, std::string& error) override {
    CURL* curl = curl_easy_init();
    if (!curl) {
      error = "libcurl cannot start";
      return false;
    }
    // The upload and the recipient list must outlive curl_easy_perform: libcurl keeps only
    // pointers to them.
    Upload upload{Compose(mail, from_)};
    curl_slist* rcpt = curl_slist_append(nullptr, ("<" + mail.to + ">").c_str());
    const std::string from = "<" + from_ + ">";
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    if (!password_.empty()) curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.c_str());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Keeps libcurl from using signals for its timeouts, which does not go with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
      // The address may hold a password: only the reason is told.
      error = std::string("smtp: ") + curl_easy_strerror(rc);
      return false;
    }
    return true;
  }

 private:
  std::string url_;
  std::string from_;
  std::string password_;
};

}  // namespace

std::string Compose(const Mail& mail, const std::string& from) {
  std::string out;
  out += "From: " + OneLine(from) + "\r\n";
  out += "To: " + OneLine(mail.to) + "\r\n";
  out += "Subject: " + EncodedWord(mail.subject) + "\r\n";
  out += "Date: " + platform::UtcText("%a, %d %b %Y %H:%M:%S +0000") + "\r\n";
  out += "Message-ID: <" + RandomToken() + "@ninefleets>\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\n";
  out += "Content-Transfer-Encoding: 8bit\r\n";
  // The empty line ends the headers; what follows is body.
  out += "\r\n";
  out += Crlf(mail.text);
  // The message must end in a line break. "Hi" gains one; an empty text gains none, since the
  // header's empty line already ends in CRLF.
  if (out.size() < 2 || out.substr(out.size() - 2) != "\r\n") out += "\r\n";
  return out;
}

std::unique_ptr<Mailer> MakeOutboxMailer(const std::string& folder, const std::string& from) {
  return std::make_unique<OutboxMailer>(folder, from);
}

std::unique_ptr<Mailer> MakeSmtpMailer(const std::string& url, const std::string& from,
                                       const std::string& password) {
  return std::make_unique<SmtpMailer>(url, from, password);
}

}  // namespace nfserver::mail
