// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the PostgreSQL store in a build without libpqxx.
#ifndef NF_SERVER_WITH_PG
#include "server/store/store.h"

namespace nfserver::store {

std::unique_ptr<Store> OpenPgStore(const std::string&, std::string& error) {
  error = "this server was built without PostgreSQL support";
  return nullptr;
}

}  // namespace nfserver::store
#endif
