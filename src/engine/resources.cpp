// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/resources.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/file_text.h"
#include "platform/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// Looks up pictures, sprites and texts by name below one assets folder. A single store, shared by
// the whole process, holds that folder, the pictures, the names already reported as missing and
// the nine-slice borders. The folder is searched for on first use unless it was set before, and
// setting it drops what was read from the old one. A sprite request goes through the picture cache
// first and then picks up its border from a table that is read once. The store has no lock, so
// calls from several threads need their own.
struct Store {
  fs::path root;
  bool root_set = false;
  std::map<std::string, std::shared_ptr<Picture>> pictures;
  std::set<std::string> missing;  // logged once each
  bool slices_read = false;
  std::map<std::string, Sprite::Border> slices;
};
Store& S() {
  static Store s;
  return s;
}

// Linux offers the running program as this link. Where it cannot be read, the empty path makes the
// finder skip the candidates near the program.
fs::path ProgramDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path{} : exe.parent_path();
}

bool IsAssets(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}
}  // namespace

void Resources::SetRoot(fs::path root) {
  S().root = std::move(root);
  S().root_set = true;
  S().pictures.clear();
  S().missing.clear();
  S().slices_read = false;
  S().slices.clear();
}

namespace {
// slices.json: {"slices": {"name": {"left": l, "top": t, "right": r, "bottom": b}, ...}}
void ReadSlices() {
  auto& s = S();
  if (s.slices_read) return;
  // Set before reading, so a missing or malformed file is tried once and not again for every
  // sprite; SetRoot allows another try.
  s.slices_read = true;
  auto text = Resources::LoadText("slices.json");
  if (!text) return;
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.contains("slices") || !doc["slices"].is_object()) {
    platform::Log("engine: slices.json is not readable, pictures draw unsliced");
    return;
  }
  for (auto& item : doc["slices"].items()) {
    // Named, not a structured binding: the lambda below captures it.
    const auto& b = item.value();
    if (!b.is_object()) continue;
    auto num = [&](const char* key) {
      return b.contains(key) && b[key].is_number() ? b[key].get<float>() : 0.f;
    };
    // Border is filled as left, bottom, right, top, unlike the file: left 4, top 8, right 5,
    // bottom 2 becomes {4, 2, 5, 8}.
    s.slices[item.key()] = {num("left"), num("bottom"), num("right"), num("top")};
  }
}
}  // namespace

const fs::path& Resources::Root() {
  if (!S().root_set) {
    S().root = FindAssetsDir();
    // An empty result counts as set too, so a failed search is not repeated on every lookup.
    S().root_set = true;
  }
  return S().root;
}

fs::path Resources::FindAssetsDir() {
  fs::path dir = ProgramDir();
  // The installed tree (bin/../share/ninefleets/assets), the program's folder, the build tree
  // below the source tree (build/src/app/..), then the source tree the program was built from.
  std::vector<fs::path> candidates;
  if (!dir.empty()) {
    candidates.push_back(dir / "assets");
    candidates.push_back(dir / ".." / "share" / "ninefleets" / "assets");
    // From /w/build/src/app this adds the assets folders of app, src, build and w, then stops
    // before the file system root.
    for (fs::path up = dir; !up.empty() && up != up.root_path(); up = up.parent_path())
      candidates.push_back(up / "assets");
  }
#ifdef NF_SOURCE_ASSETS
  candidates.push_back(NF_SOURCE_ASSETS);
#endif
  for (auto& c : candidates)
    if (IsAssets(c)) return fs::weakly_canonical(c);
  return {};
}

std::shared_ptr<Picture> Resources::LoadPicture(const std::string& name) {
  auto& s = S();
  if (auto it = s.pictures.find(name); it != s.pictures.end()) return it->second;
  const fs::path& root = Root();
  for (const char* ext : {".svg", ".png", ".jpg"}) {
    fs::path p = root / (name + ext);
    std::error_code ec;
    // With an empty root the path would be relative to the working directory, hence the first
    // test.
    if (!root.empty() && fs::is_regular_file(p, ec)) {
      auto pic = Picture::FromFile(p.string(), name);
      if (pic) s.pictures[name] = pic;
      return pic;
    }
  }
  if (s.missing.insert(name).second) platform::Log("engine: the picture ", name, " is missing");
  return nullptr;
}

SpriteRef Resources::LoadSprite(const std::string& name) {
  SpriteRef sprite = Sprite::Whole(LoadPicture(name));
  if (!sprite) return nullptr;
  ReadSlices();
  if (auto it = S().slices.find(name); it != S().slices.end())
    return Sprite::WithBorder(sprite, it->second);
  return sprite;
}

std::vector<std::shared_ptr<Picture>> Resources::LoadAllPictures(const std::string& folder) {
  std::vector<std::shared_ptr<Picture>> out;
  fs::path dir = Root() / folder;
  std::error_code ec;
  if (Root().empty() || !fs::is_directory(dir, ec)) {
    // The added slash keeps a folder apart from a picture of the same name in the shared set.
    if (S().missing.insert(folder + "/").second)
      platform::Log("engine: the picture folder ", folder, " is missing");
    return out;
  }
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(dir, ec)) {
    auto ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".svg" || ext == ".png" || ext == ".jpg"))
      files.push_back(e.path());
  }
  // Directory iteration has no defined order; sorting gives callers the same sequence on each run.
  std::sort(files.begin(), files.end());
  // Listed now, read when first needed: a folder holds alternatives, most of them never shown.
  for (auto& f : files) {
    const std::string name = folder + "/" + f.stem().string();
    auto& pic = S().pictures[name];
    // A picture already in the cache is kept, so its holders and this list share one object.
    if (!pic) pic = Picture::Deferred(f.string(), name);
    out.push_back(pic);
  }
  return out;
}

std::optional<std::string> Resources::LoadText(const std::string& nameWithExtension) {
  if (Root().empty()) return std::nullopt;
  return platform::ReadWholeFile(Root() / nameWithExtension);
}

void Resources::UnloadUnused() {
  // A count of 1 is the cache's own reference, so dropping the entry frees the picture; a later
  // request loads it again.
  std::erase_if(S().pictures, [](auto& kv) { return kv.second.use_count() == 1; });
}

}  // namespace engine
