// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build's storage: the store and the credentials are files in a folder the page
// mounts on the browser's own storage (IndexedDB) and fills from it before the game starts.
// Every save is copied back there at once, so it survives a reload or a closed tab.
#pragma once

#include <filesystem>

namespace platform::web {

// Installs the file store and the file credentials of `dataDir` (and its log file) into the
// platform services, each change followed by a copy to the browser's storage.
void UseBrowserStorage(const std::filesystem::path& dataDir);

// Copies the folder to the browser's storage now (in the background; a copy asked for while
// one runs follows it).
void SyncToBrowser();

}  // namespace platform::web
