// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what the client and the browser send.
#include <gtest/gtest.h>

#include "server/api/service_impl.h"
#include "server/http/form.h"

namespace {

using nfserver::http::ParseUrlEncoded;
using nfserver::http::ValidUtf8;

// A plus sign turns into a space and %2B into a literal plus, so a decoder must not treat the plus
// it has just decoded as a space.
TEST(Form, UrlEncodedFieldsKeepTheirOrderAndDecode) {
  const auto form = ParseUrlEncoded("secret_code=a%2Bb&name=x+y&empty=&flag&name=second");
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(form->Text("secret_code"), "a+b");
  EXPECT_EQ(form->Text("name"), "x y") << "the first of two values";
  EXPECT_EQ(form->Get("empty"), std::optional<std::string>(""));
  EXPECT_TRUE(form->Has("flag"));
  EXPECT_FALSE(form->Has("missing"));
  // One bad escape refuses the whole form, whether it is cut short, not hexadecimal, or in a
  // field's name.
  for (const char* broken : {"a=%", "a=%4", "a=%zz", "%g0=1"})
    EXPECT_FALSE(ParseUrlEncoded(broken).has_value()) << broken;
}

TEST(Form, Utf8Checks) {
  // A NUL is legal UTF-8 but is refused here as well; its string is built with an explicit length
  // of 3 because a plain literal would end at the NUL.
  const struct {
    const char* what;
    std::string text;
    bool valid;
  } cases[] = {
      {"ASCII", "plain", true},
      {"Russian", "Привет", true},
      {"a four-byte sign", "\xF0\x9F\x9A\xA2", true},
      {"a lone continuation byte", "\x80", false},
      {"a cut sequence", "\xD0", false},
      {"an overlong slash", "\xC0\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"a NUL", std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidUtf8(c.text), c.valid) << c.what;
}

TEST(Form, MultipartPartsAndFiles) {
  // The file's data holds a line break followed by two dashes, which must not end the part: only
  // the full boundary does. The line break just before the boundary is not part of the data.
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n12_ab\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"a.png\"\r\n"
      "Content-Type: image/png\r\n\r\n\x89PNG\r\n--not-the-end\r\n--XyZ--\r\n";
  EXPECT_EQ(nfserver::http::MultipartBoundary("multipart/form-data; boundary=\"XyZ\""), "XyZ");
  EXPECT_EQ(nfserver::http::MultipartBoundary("application/x-www-form-urlencoded"), "");
  const auto parts = nfserver::http::ParseMultipart(body, "XyZ");
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(parts->form.Text("token"), "12_ab");
  ASSERT_EQ(parts->files.size(), 1u);
  EXPECT_EQ(parts->files[0].filename, "a.png");
  EXPECT_EQ(parts->files[0].data, "\x89PNG\r\n--not-the-end");
  EXPECT_FALSE(nfserver::http::ParseMultipart("--XyZ\r\nno end", "XyZ").has_value());
}

TEST(Form, NamesAndAddressesAndHtml) {
  EXPECT_EQ(nfserver::CleanName("Капитан <Nemo>!"), "Капитан Nemo");
  // 26 letters go in and the first 24 come out.
  EXPECT_EQ(nfserver::CleanName("abcdefghijklmnopqrstuvwxyz"), "abcdefghijklmnopqrstuvwx");
  EXPECT_EQ(nfserver::CleanName("\xC0\xAF"), "");
  EXPECT_TRUE(nfserver::PlausibleEmail("sailor@example.org"));
  // The address with a line break matters most: copied into a mail header, it would start a header
  // of its own.
  for (const char* bad : {"", "sailor", "@example.org", "a@b", "a b@example.org",
                          "a@example.org\r\nBcc: x@y.z", "a@@example.org"})
    EXPECT_FALSE(nfserver::PlausibleEmail(bad)) << bad;
  // The ampersand has to be escaped first or in the same pass, otherwise the one in &lt; would be
  // escaped again.
  EXPECT_EQ(nfserver::http::EscapeHtml("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

TEST(Form, AvatarMustBeASmallPng) {
  // The lengths are explicit because the chunks contain zero bytes: 8 for the signature, 25 for
  // the header chunk (4 length, 4 type, 13 data, 4 checksum) and 12 for the empty end chunk.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  png += std::string("\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\0\0\0\0", 25);
  const std::string end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  EXPECT_TRUE(nfserver::LooksLikePng(png + end));
  EXPECT_FALSE(nfserver::LooksLikePng(png)) << "no end chunk";
  // Six bytes replace six, so only the signature differs from the accepted image.
  EXPECT_FALSE(nfserver::LooksLikePng("GIF89a" + png.substr(6) + end));
  std::string huge = png + std::string(256 * 1024, '\0') + end;
  EXPECT_FALSE(nfserver::LooksLikePng(huge)) << "over 256 KB";
  std::string wide = png + end;
  // Offset 16 is the high byte of the big-endian width, after the signature (8), chunk length (4)
  // and type (4).
  wide[16] = '\x7f';  // width far beyond any avatar
  EXPECT_FALSE(nfserver::LooksLikePng(wide));
}

}  // namespace

namespace {

// Client versions: dotted ones order by their parts, the bare numbers of older clients below.
TEST(Version, NumbersOrderTheClientsVersions) {
  // Dotted parts weigh 10000, 100 and 1, so 1.10.3 gives 10000 + 1000 + 3. A part of 100 would
  // spill over: 1.100.0 would equal 2.0.0.
  const struct {
    const char* text;
    std::optional<int> number;
  } cases[] = {
      {"1.1.0", 10100},
      {"1.0.0", 10000},
      {"1.1", 10100},
      {"2", 2},
      {"120", 120},
      {"1.10.3", 11003},
      {"1.100.0", std::nullopt},
      {"1..0", std::nullopt},
      {"1.0.0.0", std::nullopt},
      {"", std::nullopt},
      {"v1.1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(nfserver::VersionNumber(c.text), c.number) << c.text;
  // By default the server refuses clients older than the first one it referees.
  EXPECT_EQ(nfserver::VersionNumber(nfserver::kRefereeClientVersion),
            nfserver::kRefereeClientNumber);
  EXPECT_EQ(nfserver::Settings{}.min_version, nfserver::kRefereeClientNumber);
}

}  // namespace
