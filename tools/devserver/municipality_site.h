#pragma once
// The municipality's web site as far as the app reads it: the news pictures,
//   GET /upload/<path>   municipality/upload/<path>
// (the app asks for /upload/orvenzo/notizie/<IMG>).

#include <httplib.h>

#include "server_context.h"

namespace devserver {

void addMunicipalitySiteRoutes(httplib::Server& server, const ServerContext& context);

}  // namespace devserver
