/*
 * Serves the news and acts service from JSON files of the data folder and provides the lookups
 * that the transparency pages reuse. Each lookup reads its file through the context on every call
 * and compares fields as text through actField.
 */
#include "news_service.h"

#include "text.h"

namespace devserver {

std::string actField(const nlohmann::ordered_json& record, const char* key) {
    const auto found = record.find(key);
    // Missing and null read alike as empty, and a number comes out as its JSON text, so an ID of
    // 42 matches the query text 42.
    if (found == record.end() || found->is_null())
        return {};
    if (found->is_string())
        return found->get<std::string>();
    return found->dump();
}

nlohmann::ordered_json actsBySubject(const ServerContext& context, const std::string& subject) {
    auto matching = nlohmann::ordered_json::array();
    for (const auto& act : context.readJson("news/storicoatti.json")) {
        if (containsIgnoringCase(actField(act, "OGGETTO"), subject))
            matching.push_back(act);
    }
    return matching;
}

nlohmann::ordered_json actById(const ServerContext& context, const std::string& id) {
    for (const auto& act : context.readJson("news/storicoatti.json")) {
        // The first act whose ID matches wins; no match gives JSON null, not an empty object.
        if (actField(act, "ID") == id)
            return act;
    }
    return nullptr;
}

nlohmann::ordered_json attachmentsOf(const ServerContext& context, const std::string& id) {
    const auto all = context.readJson("news/allegati.json");
    // allegati.json is looked up by key, the act's ID; when the file is not an object, find also
    // reaches the end and the result is the empty array.
    const auto found = all.find(id);
    if (found == all.end())
        return nlohmann::ordered_json::array();
    return *found;
}

void addNewsServiceRoutes(httplib::Server& server, const ServerContext& context) {
    server.Get("/news/orvenzo/newsorvenzo", [&context](const httplib::Request&, httplib::Response& res) {
        sendJson(res, context.readJson("news/newsorvenzo.json"));
    });
    server.Get("/news/orvenzo/storicoattidettjson", [&context](const httplib::Request& req, httplib::Response& res) {
        // Unlike the attachments route, this route does not refuse a request without oggetto.
        sendJson(res, actsBySubject(context, req.get_param_value("oggetto")));
    });
    server.Get("/news/orvenzo/storicoattidettallegatijson",
               [&context](const httplib::Request& req, httplib::Response& res) {
                   // Only an absent id is refused; id= with no text passes and is looked up like
                   // any other key.
                   if (!req.has_param("id")) {
                       sendJson(res, {{"Message", "The request is invalid: id is required."}}, 400);
                       return;
                   }
                   sendJson(res, attachmentsOf(context, req.get_param_value("id")));
               });
}

}  // namespace devserver
