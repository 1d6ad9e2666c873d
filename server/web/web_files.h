// SPDX-License-Identifier: GPL-3.0-or-later
// The built web game, served from a folder (`ninefleets-server --web DIR`) at "/" beside the
// game's own endpoints, so that the page plays online on its own origin.
//
// Only regular files inside the folder are served: a path is decoded once and refused when a
// segment is empty, "." or "..", starts with a dot, or holds a NUL, a backslash or a control
// character; the file's real path (links resolved) must lie inside the folder's. GET and HEAD
// only; a folder answers its index.html (a folder named without its slash is sent to it).
//
// Compression: gzip for a client that accepts it, for the types worth it (html, js, wasm, data,
// json, svg, css, text): a "NAME.gz" beside the file, when it is not older, else compressed here
// once and kept while the file stays the same.
//
// Caching: a file whose name carries a content hash ("app.3f9a1c2b.js") is kept for a year as
// immutable; every other file, the page and the settings file among them, is revalidated on
// each use (ETag and Last-Modified, answered 304 when unchanged).
//
// The settings file, "settings.json" in the folder, is written at start for the page:
//   {"host": "", "gamename": "...", "scorename": "...", "secret": "..."}
// host "" means the page's own origin; secret is the request secret every copy of the game sends
// anyway (the last one of the server's secret file).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/http/http_server.h"

namespace nfserver::web {

struct PageSettings {
  std::string gamename, scorename, secret;
};

class WebFiles {
 public:
  // Serves the folder `root`; nullptr with the reason when it is not a folder that can be read.
  static std::unique_ptr<WebFiles> Open(const std::filesystem::path& root, std::string& error);

  // Writes the settings file into the folder (replacing the old one whole).
  bool WriteSettings(const PageSettings& settings, std::string& error) const;

  // A request for the files: GET or HEAD of a path the game's own endpoints do not answer.
  static bool Takes(const http::Request& request);
  http::Response Answer(const http::Request& request);

  static constexpr const char* kSettingsFile = "settings.json";

 private:
  explicit WebFiles(std::filesystem::path root) : root_(std::move(root)) {}

  struct Packed {
    long long size = 0, mtime = 0;
    std::string gzip;
  };
  std::filesystem::path root_;  // its real path
  std::mutex mutex_;
  std::map<std::string, Packed> packed_;  // by real path
  std::size_t packedBytes_ = 0;
};

}  // namespace nfserver::web
