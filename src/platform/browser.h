// SPDX-License-Identifier: GPL-3.0-or-later
// The system browser. Only web addresses (http and https) are ever handed on: any other scheme
// could start a program or open a local file, so it is refused. Addresses are never logged in
// full, because some carry a sign-in token.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True for "http://host..." and "https://host..." (scheme in any case) without spaces or control
// characters.
bool IsWebAddress(std::string_view url);

class Browser {
 public:
  virtual ~Browser() = default;
  // Opens `url` in the system browser. False (with a log line) for anything but a web address or
  // when the system could not open it.
  bool Open(const std::string& url);

 protected:
  virtual bool Launch(const std::string& url) = 0;
};

// The browser of tests: remembers every address it was asked to open.
class RecordingBrowser : public Browser {
 public:
  std::vector<std::string> opened;

 protected:
  bool Launch(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
};

}  // namespace platform
