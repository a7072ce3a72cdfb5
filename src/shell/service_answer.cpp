/*
 * Turns a finished HttpJob into an optional body and releases the job in every case, optionally
 * adding the no-connection toast. parseJsonArray rejects any parsed answer that is not a list.
 */
#include "shell/service_answer.h"

#include "platform/error.h"
#include "platform/json.h"

namespace civora {

std::optional<std::string> takeBody(platform::HttpJob& job) {
    std::optional<std::string> body;
    if (job.success()) body = job.getString();
    job.release();
    return body;
}

void toastNoConnection(platform::Hud& hud) { hud.toast("Connessione non presente"); }

std::optional<std::string> takeAnswer(platform::HttpJob& job, platform::Hud& hud) {
    std::optional<std::string> body = takeBody(job);
    if (!body) toastNoConnection(hud);
    return body;
}

std::optional<std::string> takeAnswerHidingProgress(platform::HttpJob& job, platform::Hud& hud) {
    // Hides the indicator before takeAnswer's toast, while the job is still unreleased and its
    // success can be read.
    if (!job.success()) hud.hideProgress();
    return takeAnswer(job, hud);
}

platform::List parseJsonArray(const std::string& body, const std::string& what) {
    const platform::Value answer = platform::parseJson(body);
    if (!answer.isList()) throw platform::Error(what + " is not a JSON array");
    return answer.asList();
}

}  // namespace civora
