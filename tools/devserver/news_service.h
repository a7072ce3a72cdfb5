#pragma once
// The maker's news and acts service, from demo/news/:
//   GET /news/orvenzo/newsorvenzo                        newsorvenzo.json
//   GET /news/orvenzo/storicoattidettjson?oggetto=TEXT   the acts of
//       storicoatti.json whose OGGETTO holds TEXT, ignoring case
//   GET /news/orvenzo/storicoattidettallegatijson?id=ID  the attachments of
//       act ID in allegati.json (an empty array for an act without any)

#include <httplib.h>

#include "server_context.h"

namespace devserver {

void addNewsServiceRoutes(httplib::Server& server, const ServerContext& context);

// A field of an act or attachment as text: texts unchanged, numbers in JSON
// form, a missing field empty.
std::string actField(const nlohmann::ordered_json& record, const char* key);

// The acts whose OGGETTO contains the subject, ignoring case; all of them
// for the empty subject. Shared with the transparency portal's pages.
nlohmann::ordered_json actsBySubject(const ServerContext& context, const std::string& subject);

// The act with this ID, or null.
nlohmann::ordered_json actById(const ServerContext& context, const std::string& id);

// The attachments of the act with this ID (an array, maybe empty).
nlohmann::ordered_json attachmentsOf(const ServerContext& context, const std::string& id);

}  // namespace devserver
