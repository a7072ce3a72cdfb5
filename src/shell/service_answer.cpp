#include "shell/service_answer.h"

#include "platform/error.h"
#include "platform/json.h"

namespace civora {

std::optional<std::string> takeAnswer(platform::HttpJob& job, platform::Hud& hud) {
    if (!job.success()) {
        hud.toast("Connessione non presente");
        job.release();
        return std::nullopt;
    }
    std::string body = job.getString();
    job.release();
    return body;
}

platform::List parseJsonArray(const std::string& body, const std::string& what) {
    const platform::Value answer = platform::parseJson(body);
    if (!answer.isList()) throw platform::Error(what + " is not a JSON array");
    return answer.asList();
}

}  // namespace civora
