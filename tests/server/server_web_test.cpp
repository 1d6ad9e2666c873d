// SPDX-License-Identifier: GPL-3.0-or-later
// `ninefleets-server --web DIR` serving a built web game: only files inside DIR, whatever form a
// path takes to leave it; the right types, compression and caching; the game's own endpoints
// first; and the settings file the page reads, written beside the game.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "server_fixture.h"

namespace nftest {
namespace {

namespace fs = std::filesystem;

// Checks a running server over raw HTTP against a small site written to a temporary directory. The
// Web fixture writes the files and links once and starts one server on them; its tests share that
// pair and only read from it, so their order does not matter. A test sends a request through Get
// or Request, Parse splits the reply into an Answer, and the test compares status, headers and
// body. The text in this constant is put only where no request should reach it, so finding it in a
// body means a leak. The last test starts a server of its own.
const char* kOutside = "THE-SECRET-OUTSIDE-THE-WEB-FOLDER";

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Packs the text with a single deflate call. 15 is the largest window and the added 16 asks zlib
// for a gzip wrapper instead of its own, which is the form that Content-Encoding: gzip names.
std::string Gzip(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the most the stream can need, so one call with Z_FINISH can complete. It
  // has to follow deflateInit2, since the bound depends on the settings chosen there. The string
  // is cut to total_out afterwards.
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Unpacks in pieces of up to 16384 bytes, so 40000 bytes of text take three rounds. Only a stream
// that reaches its end mark counts: empty, cut short or plain input makes inflate return an error,
// which ends the loop and gives the marker text instead of a partial result.
std::string Gunzip(const std::string& data) {
  z_stream z{};
  inflateInit2(&z, 15 + 16);
  std::string out;
  char buffer[16384];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    // avail_out is the room left over, so the difference is what this round wrote.
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : "<not gzip>";
}

// One answer read apart: status, headers (names in lower case) and body.
struct Answer {
  // Stays 0 when the reply could not be read, which fails a check for 200 as well as one for the
  // 4xx range.
  int status = 0;
  std::map<std::string, std::string> headers;
  std::string body;
  // Takes the name in lower case. A missing header and an empty one both give an empty string, so
  // tests use that to check that a header was not sent.
  std::string Header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

// Splits the reply at its first blank line. The body is kept byte for byte as it came, with no
// decoding, so compressed bodies go through Gunzip afterwards.
Answer Parse(const std::string& raw) {
  Answer a;
  const auto end = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return a;
  // "HTTP/1.1 " is nine characters long, so the three digits of the status start at index 9.
  a.status = std::stoi(raw.substr(9, 3));
  std::size_t at = raw.find("\r\n") + 2;
  // `end` is where the last header line stops, so after that line `at` is end + 2 and the loop
  // ends. A reply with no headers starts at end + 2 and skips it.
  while (at < end) {
    const auto eol = raw.find("\r\n", at);
    const std::string line = raw.substr(at, eol - at);
    // Splits at the first colon only, so the time in a Last-Modified value keeps its own colons.
    const auto colon = line.find(':');
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    a.headers[name] = value;
    at = eol + 2;
  }
  a.body = raw.substr(end + 4);
  return a;
}

class Web : public ::testing::Test {
 protected:
  // The served folder is a subfolder of the temporary one, which leaves room beside it for files
  // that are real and readable but out of bounds.
  static void SetUpTestSuite() {
    site_ = new TempDir;
    const fs::path root = site_->path() / "site";
    Write(site_->path() / "secret.txt", kOutside);
    Write(root / "index.html", "<!DOCTYPE html><title>Nine Fleets</title>" + std::string(400, ' '));
    Write(root / "ninefleets.js", "var Module = {};" + std::string(2000, ';'));
    // Unpacks to a different text than ninefleets.js holds, so a test can tell this copy from one
    // the server compressed itself.
    Write(root / "ninefleets.js.gz", Gzip("// the precompressed copy\n"));
    // The length 8 is needed because the literal begins with a zero byte; without it the string
    // would come out empty.
    Write(root / "ninefleets.wasm", std::string("\0asm\1\0\0\0", 8) + std::string(3000, 'w'));
    Write(root / "ninefleets.data", std::string(5000, 'd'));
    Write(root / "app.3f9a1c2be0.js", "console.log(1);");
    Write(root / "icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    Write(root / "icon.png", "\x89PNG\r\n\x1a\n");
    Write(root / "healthz", "a file that must not shadow the health check");
    Write(root / "image/users/av1.png", "a file that must not shadow an avatar");
    Write(root / ".hidden", kOutside);
    Write(root / "sub/index.html", "<p>sub</p>");
    Write(root / "sub/deeper/page.txt", "deeper");
    fs::create_directories(root / "empty");
    // This link and the next lead out of the served folder, one to a file and one to a directory,
    // while alias.data stays inside. Together they show that a link is judged by where it ends.
    fs::create_symlink(site_->path() / "secret.txt", root / "out.txt");
    fs::create_symlink(site_->path(), root / "outdir");
    fs::create_symlink(root / "ninefleets.data", root / "alias.data");
    // A precompressed copy that is a link out of the folder is not taken either.
    Write(site_->path() / "outside.js.gz", Gzip(kOutside));
    Write(root / "page.js", "var page = 1;" + std::string(1000, ' '));
    fs::create_symlink(site_->path() / "outside.js.gz", root / "page.js.gz");
    server_ = new ServerProcess(Backend{"sqlite"}, {"--quiet", "--web", root.string()});
    ASSERT_TRUE(server_->Start()) << server_->Log();
  }
  static void TearDownTestSuite() {
    delete server_;
    delete site_;
    server_ = nullptr;
    site_ = nullptr;
  }

  // The target goes into the request line unchanged, so dots, backslashes and broken escapes reach
  // the server as written. Each line in `headers` must bring its own \r\n, because the Connection
  // line follows directly.
  static Answer Request(const std::string& method, const std::string& target,
                        const std::string& headers = "") {
    return Parse(server_->Raw(method + " " + target + " HTTP/1.1\r\nHost: x\r\n" + headers +
                              "Connection: close\r\n\r\n"));
  }
  static Answer Get(const std::string& target, const std::string& headers = "") {
    return Request("GET", target, headers);
  }

  static TempDir* site_;
  static ServerProcess* server_;
};
TempDir* Web::site_ = nullptr;
ServerProcess* Web::server_ = nullptr;

TEST_F(Web, NoFormOfAPathReachesAFileOutsideTheFolderOrAHiddenOne) {
  const std::string huge = "/" + std::string(6000, 'a');
  // Covers plain and percent-encoded dots and slashes, broken escapes, zero bytes and links. %252e
  // is encoded twice: decoded once it is the harmless text %2e, and only a second decoding would
  // turn it into a dot.
  const std::vector<std::string> targets = {"/../secret.txt",
                                            "/%2e%2e/secret.txt",
                                            "/%2E%2E%2Fsecret.txt",
                                            "/..%2fsecret.txt",
                                            "/sub/../../secret.txt",
                                            "/sub/%2e%2e/%2e%2e/secret.txt",
                                            "/./index.html",
                                            "//etc/passwd",
                                            "/%2Fetc%2Fpasswd",
                                            "/%2f%2e%2e%2fsecret.txt",
                                            "/..%5csecret.txt",
                                            "/..\\secret.txt",
                                            "/index.html%00.png",
                                            "/%00",
                                            "/%zz",
                                            "/%2",
                                            "/out.txt",
                                            "/outdir/secret.txt",
                                            "/.hidden",
                                            "/%2ehidden",
                                            "http://x/../secret.txt",
                                            "/%252e%252e/secret.txt",
                                            huge};
  for (const std::string& target : targets) {
    const Answer a = Get(target);
    EXPECT_GE(a.status, 400) << target;
    EXPECT_LT(a.status, 500) << target;
    EXPECT_EQ(a.body.find(kOutside), std::string::npos) << target;
  }
  // page.js itself is a proper file, so the answer is still 200; only its .gz neighbour leads
  // outside.
  const Answer page = Get("/page.js", "Accept-Encoding: gzip\r\n");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(Gunzip(page.body).find(kOutside), std::string::npos);
  // The server is still there after all of them.
  EXPECT_EQ(Get("/healthz").body, "ok");
}

TEST_F(Web, FilesComeWithTheirTypesAndALinkInsideTheFolderIsFollowed) {
  const std::pair<const char*, const char*> cases[] = {
      {"/", "text/html; charset=utf-8"},
      {"/index.html", "text/html; charset=utf-8"},
      {"/ninefleets.js", "text/javascript; charset=utf-8"},
      {"/ninefleets.wasm", "application/wasm"},
      {"/ninefleets.data", "application/octet-stream"},
      {"/settings.json", "application/json; charset=utf-8"},
      {"/icon.svg", "image/svg+xml"},
      {"/icon.png", "image/png"},
      {"/sub/", "text/html; charset=utf-8"},
      {"/sub/deeper/page.txt", "text/plain; charset=utf-8"},
      {"/alias.data", "application/octet-stream"},
  };
  for (const auto& [target, type] : cases) {
    const Answer a = Get(target);
    EXPECT_EQ(a.status, 200) << target;
    EXPECT_EQ(a.Header("content-type"), type) << target;
    EXPECT_EQ(a.Header("x-content-type-options"), "nosniff") << target;
  }
  EXPECT_EQ(Get("/sub/deeper/page.txt").body, "deeper");
  EXPECT_EQ(Get("/alias.data").body, std::string(5000, 'd'));
}

TEST_F(Web, MissingFilesAndFoldersWithoutAPageAreNotFoundAndAFolderGainsItsSlash) {
  EXPECT_EQ(Get("/nothing.js").status, 404);
  EXPECT_EQ(Get("/sub/nothing/").status, 404);
  EXPECT_EQ(Get("/empty/").status, 404);
  // Without an index.html the folder gets no redirect either, unlike /sub below.
  EXPECT_EQ(Get("/empty").status, 404);
  const Answer folder = Get("/sub");
  EXPECT_EQ(folder.status, 301);
  // The slash matters to the browser: relative links in the page resolve under /sub/ only when the
  // address ends with it.
  EXPECT_EQ(folder.Header("location"), "/sub/");
  EXPECT_EQ(Request("POST", "/index.html").status, 404) << "only GET and HEAD read the files";
}

TEST_F(Web, HeadTellsTheLengthAndTypeWithoutTheBody) {
  const Answer get = Get("/ninefleets.wasm");
  const Answer head = Request("HEAD", "/ninefleets.wasm");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.Header("content-type"), "application/wasm");
  EXPECT_EQ(head.Header("content-length"), std::to_string(get.body.size()));
  // Both requests leave out Accept-Encoding, so they describe the same uncompressed form and must
  // share a tag.
  EXPECT_EQ(head.Header("etag"), get.Header("etag"));
  EXPECT_EQ(head.body, "");
}

TEST_F(Web, GzipGoesOnlyToClientsThatTakeItAndAPrecompressedCopyIsUsed) {
  const Answer plain = Get("/ninefleets.wasm");
  const Answer packed = Get("/ninefleets.wasm", "Accept-Encoding: br, gzip;q=0.8\r\n");
  EXPECT_EQ(plain.Header("content-encoding"), "");
  EXPECT_EQ(packed.Header("content-encoding"), "gzip");
  EXPECT_EQ(packed.Header("vary"), "Accept-Encoding");
  EXPECT_LT(packed.body.size(), plain.body.size());
  EXPECT_EQ(Gunzip(packed.body), plain.body);
  // The two forms differ in bytes, so one tag for both would let a cache confuse them.
  EXPECT_NE(packed.Header("etag"), plain.Header("etag"));
  // A quality of 0 means the client refuses gzip, although the word appears in the header.
  EXPECT_EQ(Get("/ninefleets.wasm", "Accept-Encoding: gzip;q=0\r\n").Header("content-encoding"),
            "");
  // The .gz beside a file is what a client taking gzip gets.
  EXPECT_EQ(Gunzip(Get("/ninefleets.js", "Accept-Encoding: gzip\r\n").body),
            "// the precompressed copy\n");
  // Pictures that are compressed already go as they are.
  EXPECT_EQ(Get("/icon.png", "Accept-Encoding: gzip\r\n").Header("content-encoding"), "");
}

TEST_F(Web, ThePageAndSettingsAreRevalidatedAndHashedFilesKeptLong) {
  for (const char* target : {"/", "/settings.json"}) {
    const Answer first = Get(target);
    EXPECT_EQ(first.Header("cache-control"), "no-cache") << target;
    ASSERT_FALSE(first.Header("etag").empty()) << target;
    EXPECT_FALSE(first.Header("last-modified").empty()) << target;
    // The tag is sent back exactly as received, quotes included.
    const Answer again = Get(target, "If-None-Match: " + first.Header("etag") + "\r\n");
    EXPECT_EQ(again.status, 304) << target;
    EXPECT_EQ(again.body, "") << target;
    EXPECT_EQ(again.Header("content-length"), "") << target;
    EXPECT_EQ(Get(target, "If-None-Match: \"other\"\r\n").status, 200) << target;
    EXPECT_EQ(Get(target, "If-Modified-Since: " + first.Header("last-modified") + "\r\n").status,
              304)
        << target;
  }
  // 31536000 seconds is 365 days. That suits a file whose name carries a hash, since changed
  // content gets a new name.
  EXPECT_EQ(Get("/app.3f9a1c2be0.js").Header("cache-control"),
            "public, max-age=31536000, immutable");
}

TEST_F(Web, TheGamesOwnEndpointsComeFirstAndTheSettingsNameTheGameAndItsSecret) {
  EXPECT_EQ(Get("/healthz").body, "ok");
  // The avatars' path is the game's even where the folder holds such a file.
  EXPECT_EQ(Get("/image/users/av1.png").body.find("shadow"), std::string::npos);
  // A POST to a file in the folder gives 404, so any other status here shows the game's endpoint
  // answered.
  EXPECT_NE(Request("POST", "/multiv4/multigame/gamelist.php").status, 404);
  // The settings are searched as text, so the single space after each colon is part of what is
  // expected.
  const std::string settings = Get("/settings.json").body;
  EXPECT_NE(settings.find("\"host\": \"\""), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"gamename\": \"ninefleets\""), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"scorename\": \"ninefleets_scores\""), std::string::npos) << settings;
  EXPECT_NE(settings.find(std::string("\"secret\": \"") + kSecret + "\""), std::string::npos)
      << settings;
}

// Uses its own process rather than the fixture's, because this start has to fail; the log must
// name the option at fault.
TEST(WebFolder, AFolderThatIsNotThereStopsTheServerWithAReason) {
  ServerProcess server(Backend{"sqlite"}, {"--quiet", "--web", "/nonexistent/web"});
  EXPECT_FALSE(server.Start());
  EXPECT_NE(server.Log().find("--web"), std::string::npos) << server.Log();
}

}  // namespace
}  // namespace nftest
