#pragma once
// Map tiles of the demo town, drawn from map/orvenzo.json of the data folder:
//   GET /tiles/<z>/<x>/<y>.png?key=K   a 256 x 256 PNG
// A missing or wrong maps key gets 403; a zoom outside 0-19 or a tile outside
// the world gets 404. Tiles are drawn once and kept in memory.

#include <httplib.h>

#include "server_context.h"

namespace devserver {

void addMapTileRoutes(httplib::Server& server, const ServerContext& context);

}  // namespace devserver
