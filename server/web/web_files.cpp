// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/web/web_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

namespace nfserver::web {

namespace fs = std::filesystem;
using http::Request;
using http::Response;

namespace {

// Answers HTTP requests from a folder of files. Open fixes the folder's real path as the root, and
// Answer then takes a request path through decoding, link resolving, a test against that root,
// reading, optional gzip and the cache headers. The stages signal failure with nullopt or an empty
// string, which Answer turns into a plain 404, or for gzip into sending the bytes uncompressed.
// Requests share the gzip copies and their byte total, both touched under the mutex. Takes has to
// be asked first, since Answer checks neither the method nor the game's endpoints.
constexpr std::size_t kMaxPath = 1024;          // decoded, in bytes
constexpr long long kMaxFile = 512LL << 20;     // larger files are not served
constexpr std::size_t kMaxPacked = 256u << 20;  // gzip copies kept in memory
constexpr std::size_t kMinPacked = 256;         // smaller files go as they are
constexpr const char* kYear = "public, max-age=31536000, immutable";

struct FileType {
  const char* extension;
  const char* type;
  bool compress;
};

const FileType kTypes[] = {
    {".html", "text/html; charset=utf-8", true},
    {".htm", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".mjs", "text/javascript; charset=utf-8", true},
    {".wasm", "application/wasm", true},
    {".data", "application/octet-stream", true},
    {".json", "application/json; charset=utf-8", true},
    {".map", "application/json; charset=utf-8", true},
    {".webmanifest", "application/manifest+json", true},
    {".css", "text/css; charset=utf-8", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".xml", "application/xml", true},
    {".svg", "image/svg+xml", true},
    {".png", "image/png", false},
    {".jpg", "image/jpeg", false},
    {".jpeg", "image/jpeg", false},
    {".gif", "image/gif", false},
    {".webp", "image/webp", false},
    {".ico", "image/x-icon", true},
    {".ttf", "font/ttf", true},
    {".otf", "font/otf", true},
    {".woff", "font/woff", false},
    {".woff2", "font/woff2", false},
    {".ogg", "audio/ogg", false},
    {".mp3", "audio/mpeg", false},
    {".wav", "audio/wav", true},
    {".gz", "application/gzip", false},
};

FileType TypeOf(const std::string& name) {
  for (const FileType& t : kTypes) {
    const std::size_t n = std::char_traits<char>::length(t.extension);
    if (name.size() > n && name.compare(name.size() - n, n, t.extension) == 0) return t;
  }
  return {"", "application/octet-stream", false};
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path's segments, decoded once; nullopt for a path that may not name a file here. An
// empty last segment means the path ended with '/'.
std::optional<std::vector<std::string>> Segments(const std::string& raw) {
  if (raw.empty() || raw[0] != '/' || raw.size() > 3 * kMaxPath) return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%') {
      if (i + 2 >= raw.size()) return std::nullopt;
      const int hi = Hex(raw[i + 1]), lo = Hex(raw[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // Decoding happens in one pass: "%252e" becomes the text "%2e" and is not decoded again.
      // "%2f" becomes a real '/', which the split below treats as a separator, so the segment
      // tests see it.
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Unsigned, because a plain char may be negative for UTF-8 bytes, and those would then count
    // as below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '\\') return std::nullopt;
    path += c;
  }
  if (path.size() > kMaxPath) return std::nullopt;
  std::vector<std::string> segments;
  // Starts after the leading '/'. "/a/b" gives "a", "b"; "/a/" gives "a", ""; "/" gives one empty
  // segment, so the result holds at least one and Answer may call back() on it.
  std::size_t at = 1;
  for (;;) {
    const std::size_t end = path.find('/', at);
    const std::string segment = path.substr(at, end == std::string::npos ? end : end - at);
    const bool last = end == std::string::npos;
    if (segment.empty() && !last) return std::nullopt;  // "//": an absolute path inside
    if (!segment.empty() && segment[0] == '.') return std::nullopt;  // ".", "..", hidden files
    segments.push_back(segment);
    if (last) break;
    at = end + 1;
  }
  return segments;
}

// The '/' after the root's length matters: with the root "/srv/web", "/srv/website" shares the
// prefix but has 's' there and is outside. Both arguments must be real paths.
bool Inside(const std::string& real, const std::string& root) {
  return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                          real[root.size()] == '/');
}

// The real path of `file` (every link resolved), or "" when there is none.
std::string RealPath(const fs::path& file) {
  char buffer[PATH_MAX];
  return ::realpath(file.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string HttpDate(std::time_t t) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return text;
}

// Takes the format HttpDate writes, to the last character. Another date form gives nullopt, and
// Answer then sends the file in full.
std::optional<std::time_t> ParseHttpDate(const std::string& text) {
  std::tm tm{};
  const char* end = ::strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
  if (!end || *end != '\0') return std::nullopt;
  return ::timegm(&tm);
}

// Whether the client takes gzip: named in Accept-Encoding (or "*") without q=0.
bool TakesGzip(const std::string& accept) {
  std::size_t at = 0;
  while (at < accept.size()) {
    std::size_t end = accept.find(',', at);
    if (end == std::string::npos) end = accept.size();
    std::string item = accept.substr(at, end - at);
    at = end + 1;
    std::string name = item.substr(0, item.find(';'));
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "gzip" && name != "*") continue;
    const auto q = item.find("q=");
    if (q == std::string::npos) return true;
    return std::strtod(item.c_str() + q + 2, nullptr) > 0;
  }
  return false;
}

// A name with a content hash: a dot or dash, then at least eight hex digits, then a dot.
bool Hashed(const std::string& name) {
  // In "app.3f9a1c2b.js" the dot at 3 is followed by digits 4 to 11, j stops at 12 on a dot, and
  // 12 - 3 - 1 = 8 is enough. "app-12.js" has two digits and fails, so it is revalidated.
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '.' && name[i] != '-') continue;
    std::size_t j = i + 1;
    while (j < name.size() && std::isxdigit(static_cast<unsigned char>(name[j]))) ++j;
    if (j - i - 1 >= 8 && j < name.size() && name[j] == '.') return true;
  }
  return false;
}

bool MatchesTag(const std::string& header, const std::string& tag) {
  std::size_t at = 0;
  while (at < header.size()) {
    std::size_t end = header.find(',', at);
    if (end == std::string::npos) end = header.size();
    std::string item = header.substr(at, end - at);
    at = end + 1;
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    // The weak mark is dropped, since If-None-Match compares tags weakly: W/"5-a" matches "5-a".
    if (item.rfind("W/", 0) == 0) item.erase(0, 2);
    if (item == tag || item == "*") return true;
  }
  return false;
}

// A regular file read whole, opened without following a last link, with its size and time.
struct Read {
  std::string bytes;
  long long size = 0, mtime = 0;  // mtime in nanoseconds
  std::time_t seconds = 0;
};
std::optional<Read> ReadFile(const std::string& real) {
  const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  Read r;
  // fstat asks about the open descriptor, so type, size and time belong to the very file that is
  // read. Folders, devices and files over 512 MiB end as nullopt.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFile;
  if (ok) {
    r.size = st.st_size;
    r.seconds = st.st_mtim.tv_sec;
    r.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    r.bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    // read may return less than asked, so it goes on until the size from fstat is reached. An
    // earlier end of file counts as failure, not as a short body.
    while (ok && done < r.bytes.size()) {
      const ssize_t n = ::read(fd, r.bytes.data() + done, r.bytes.size() - done);
      if (n <= 0) ok = false;
      done += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    }
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return r;
}

std::optional<std::string> Gzip(const std::string& bytes) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  // uInt can be narrower than size_t; the 512 MiB limit in ReadFile keeps the size within it.
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// Size 4096 and time 255 give "1000-ff", quotes included, and "1000-ff-gz" for the gzip body: the
// two bodies of one file differ in bytes, so they must not share a tag.
std::string Tag(long long size, long long mtime, bool gzip) {
  char text[96];
  std::snprintf(text, sizeof text, "\"%llx-%llx%s\"", size, mtime, gzip ? "-gz" : "");
  return text;
}

Response Plain(int status, const char* text) {
  Response r = Response::Text(text, status);
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return r;
}

}  // namespace

std::unique_ptr<WebFiles> WebFiles::Open(const fs::path& root, std::string& error) {
  const std::string real = RealPath(root);
  std::error_code ec;
  if (real.empty() || !fs::is_directory(real, ec) || ::access(real.c_str(), R_OK | X_OK) != 0) {
    error = "--web " + root.string() + " is not a folder that can be read";
    return nullptr;
  }
  // The constructor is private, so make_unique cannot call it. The root kept is the real path,
  // which Inside needs for its comparison.
  return std::unique_ptr<WebFiles>(new WebFiles(real));
}

bool WebFiles::WriteSettings(const PageSettings& settings, std::string& error) const {
  const auto quoted = [](const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (u < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", u);
        out += escape;
      } else {
        out += c;
      }
    }
    return out + "\"";
  };
  const std::string text = "{\"host\": \"\", \"gamename\": " + quoted(settings.gamename) +
                           ", \"scorename\": " + quoted(settings.scorename) +
                           ", \"secret\": " + quoted(settings.secret) + "}\n";
  // Written beside and renamed over, so that a page never reads half a file.
  const fs::path file = root_ / kSettingsFile;
  // The same folder keeps the rename on one file system, where it replaces the old file in one
  // step. The leading dot makes Segments refuse a request for the part file.
  const fs::path part = root_ / (std::string(".") + kSettingsFile + ".part");
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close comes first in the expression so that it runs even after a failed write, and its own
  // error counts too.
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(part.c_str(), file.c_str()) != 0) {
    ::unlink(part.c_str());
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

bool WebFiles::Takes(const Request& request) {
  if (request.method != "GET" && request.method != "HEAD") return false;
  const std::string& p = request.path;
  // The game's own endpoints.
  for (const char* prefix : {"/multiv4/", "/image/users/"})
    if (p.rfind(prefix, 0) == 0) return false;
  return p != "/healthz" && p != "/metrics";
}

Response WebFiles::Answer(const Request& request) {
  const auto segments = Segments(request.path);
  if (!segments) return Plain(404, "not found");
  fs::path relative;
  for (const auto& s : *segments)
    if (!s.empty()) relative /= s;
  const bool slash = segments->back().empty();
  std::string real = RealPath(root_ / relative);
  if (real.empty() || !Inside(real, root_.string())) return Plain(404, "not found");
  std::error_code ec;
  if (fs::is_directory(real, ec)) {
    // Resolved and tested again, because index.html may itself be a link that leads out of the
    // folder.
    const std::string page = RealPath(fs::path(real) / "index.html");
    if (page.empty() || !Inside(page, root_.string())) return Plain(404, "not found");
    if (!slash) {
      // Its page's relative links need the slash.
      Response moved = Plain(301, "moved");
      moved.headers.emplace_back("Location", request.path + "/");
      return moved;
    }
    real = page;
  } else if (slash) {
    // Dropping the empty segment made "/app.js/" resolve to app.js, so a file asked for with a
    // slash is refused here.
    return Plain(404, "not found");
  }
  auto file = ReadFile(real);
  if (!file) return Plain(404, "not found");
  const std::string name = fs::path(real).filename().string();
  const FileType type = TypeOf(name);

  Response r;
  r.content_type = type.type;
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  r.headers.emplace_back("Cache-Control", Hashed(name) ? kYear : "no-cache");
  r.headers.emplace_back("Last-Modified", HttpDate(file->seconds));

  bool gzip = false;
  if (type.compress && file->size >= static_cast<long long>(kMinPacked)) {
    // Sent even when this client takes no gzip: a shared cache must know the answer depends on
    // that header.
    r.headers.emplace_back("Vary", "Accept-Encoding");
    if (TakesGzip(request.accept_encoding)) {
      // A precompressed copy beside the file, inside the folder and not older than it.
      const std::string copy = RealPath(real + ".gz");
      std::optional<Read> packed;
      if (!copy.empty() && Inside(copy, root_.string())) packed = ReadFile(copy);
      // The bytes are replaced but size and mtime stay those of the plain file, so the tag below
      // does not depend on where the gzip came from.
      if (packed && packed->mtime >= file->mtime) {
        file->bytes = std::move(packed->bytes);
        gzip = true;
      } else {
        // Held while compressing too, so two requests for one new file do not pack it twice; other
        // requests that reach this point wait.
        std::lock_guard lock(mutex_);
        // A new file gets an empty entry here, and its empty gzip forces the packing below.
        Packed& kept = packed_[real];
        if (kept.size != file->size || kept.mtime != file->mtime || kept.gzip.empty()) {
          packedBytes_ -= kept.gzip.size();
          kept = {};
          if (auto bytes = Gzip(file->bytes)) {
            if (packedBytes_ + bytes->size() > kMaxPacked) {
              // Clearing destroys the entry kept refers to, so kept must not be used after this
              // and the entry is looked up anew.
              packed_.clear();
              packedBytes_ = 0;
            }
            Packed& fresh = packed_[real];
            fresh = {file->size, file->mtime, std::move(*bytes)};
            packedBytes_ += fresh.gzip.size();
          }
        }
        const auto it = packed_.find(real);
        if (it != packed_.end() && !it->second.gzip.empty()) {
          // A copy, not a move: the map keeps its bytes for the next request. After a failed Gzip
          // the entry is empty and the plain bytes go out.
          file->bytes = it->second.gzip;
          gzip = true;
        }
      }
    }
  }
  if (gzip) r.headers.emplace_back("Content-Encoding", "gzip");
  const std::string tag = Tag(file->size, file->mtime, gzip);
  r.headers.emplace_back("ETag", tag);

  // Unchanged since the client's copy: If-None-Match decides when given, else If-Modified-Since.
  bool unchanged = false;
  if (!request.if_none_match.empty()) {
    unchanged = MatchesTag(request.if_none_match, tag);
  } else if (!request.if_modified_since.empty()) {
    const auto since = ParseHttpDate(request.if_modified_since);
    // File times are compared in whole seconds, as the header carries no fraction; with
    // nanoseconds a file saved at 10.5 s would look newer than its own Last-Modified of 10 s.
    unchanged = since && file->seconds <= *since;
  }
  if (unchanged) {
    r.status = 304;
    return r;
  }
  r.body = std::move(file->bytes);
  return r;
}

}  // namespace nfserver::web
