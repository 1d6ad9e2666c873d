// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browser.h"

#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/sdl/sdl_browser.h"

namespace {

// Gives addresses to a recording browser and to the SDL one, and judges each by three signs: the
// returned value, the list of opened addresses and the captured log.
TEST(Browser, OpensOnlyWebAddresses) {
  const struct {
    const char* url;
    bool opens;
  } cases[] = {{"https://example.org/licence?lang=0", true},
               {"http://127.0.0.1:8080/multiv4/", true},
               {"HTTPS://Example.org", true},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"mailto:someone@example.org", false},
               {"ftp://example.org/", false},
               {"example.org", false},
               {"https:/example.org", false},
               {"https://", false},
               {"https:///path", false},
               {"https://exa mple.org", false},
               {"https://example.org/\n--option", false},
               {"", false}};
  for (const auto& c : cases) {
    // Browser and log are new for each address, so the count is 0 or 1 and an earlier refusal
    // cannot satisfy a later check.
    platform::RecordingBrowser browser;
    platform::LogCapture log;
    EXPECT_EQ(browser.Open(c.url), c.opens) << c.url;
    EXPECT_EQ(browser.opened.size(), c.opens ? 1u : 0u) << c.url;
    EXPECT_EQ(log.Contains("refused"), !c.opens) << c.url;
  }
}

// The log may name the scheme, which helps to trace the refusal, but not the query that carries
// the token.
TEST(Browser, ARefusedAddressIsNotLoggedInFull) {
  platform::RecordingBrowser browser;
  platform::LogCapture log;
  EXPECT_FALSE(browser.Open("intent://cabinet?token=17_secrettoken"));
  EXPECT_FALSE(log.Contains("secrettoken")) << log.Text();
  EXPECT_TRUE(log.Contains("intent")) << log.Text();
}

TEST(Browser, TheSdlBrowserRefusesOtherSchemesBeforeTheSystemSeesThem) {
  platform::sdl::SdlBrowser browser;
  platform::LogCapture log;
  EXPECT_FALSE(browser.Open("file:///etc/passwd"));
  // A false result could also come from a failed system call; the logged refusal shows that the
  // scheme check stopped it.
  EXPECT_TRUE(log.Contains("refused")) << log.Text();
}

}  // namespace
