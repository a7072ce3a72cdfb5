#pragma once
// The configuration repositories as the raw-files host and the repository
// contents API serve them, from demo/repos/<owner>/<repository>/ (the files
// of the master branch).

#include <httplib.h>

#include "server_context.h"

namespace devserver {

// GET /raw/<owner>/<repo>/master/<path>: the file, placeholders filled.
// GET /api/repos/<owner>/<repo>/contents/<path>?ref=master: the folder's
// listing (name, path, size, type, url, download_url pointing at /raw/),
// which requires a User-Agent header as the real API does.
void addConfigRepositoryRoutes(httplib::Server& server, const ServerContext& context);

}  // namespace devserver
