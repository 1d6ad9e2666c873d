// SPDX-License-Identifier: GPL-3.0-or-later
// Named resources from the assets folder: "Ships" (a folder), "ShootIcons/shooticonset0",
// "userempty". A name is a path below assets/ without its extension; pictures are looked for as
// .svg first, then .png. Loaded pictures are kept until UnloadUnused.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sprite.h"

namespace engine {

class Resources {
 public:
  // The assets folder: set by the app (a --data-independent flag or the finder below).
  static void SetRoot(std::filesystem::path root);
  static const std::filesystem::path& Root();
  // Finds assets/ next to the program (build tree or installed tree) or in the source tree the
  // program was built from. Empty when none exists.
  static std::filesystem::path FindAssetsDir();

  // A picture by name, or nullptr (logged once by name) when missing or unreadable.
  static std::shared_ptr<Picture> LoadPicture(const std::string& name);
  // The whole picture as a sprite (pivot at the centre, 100 pixels per unit), with the
  // nine-slice borders that slices.json of the assets folder lists for that name.
  static SpriteRef LoadSprite(const std::string& name);
  // Every picture of a folder, in file-name order; each is read when first needed (see
  // Picture::Deferred).
  static std::vector<std::shared_ptr<Picture>> LoadAllPictures(const std::string& folder);
  // A text file (".txt", ".json" and so on: the name carries the extension here).
  static std::optional<std::string> LoadText(const std::string& nameWithExtension);
  // Forgets pictures nobody holds any more.
  static void UnloadUnused();
};

}  // namespace engine
