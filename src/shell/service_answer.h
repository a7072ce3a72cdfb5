#pragma once
// What loaders do with a finished download: take its body or tell
// the user the connection failed, and read an answer that must be a JSON array.

#include <optional>
#include <string>

#include "platform/http.h"
#include "platform/hud.h"
#include "platform/value.h"

namespace civora {

// The body of a finished job, or nothing when it failed; the job is released either way.
std::optional<std::string> takeBody(platform::HttpJob& job);

// The short toast "Connessione non presente": a download failed, so what the
// page lacks is not an empty answer.
void toastNoConnection(platform::Hud& hud);

// The body of a finished job, or nothing after the toast "Connessione non
// presente" when the job failed. The job is released either way. A progress
// indicator stays as it is: its loader's ProgressGuard hides it.
std::optional<std::string> takeAnswer(platform::HttpJob& job, platform::Hud& hud);

// As takeAnswer, for a loader that shows the progress indicator: when the job
// failed the indicator is hidden before the toast.
std::optional<std::string> takeAnswerHidingProgress(platform::HttpJob& job, platform::Hud& hud);

// The answer as a JSON array; throws Error for malformed JSON, and
// "<what> is not a JSON array" for any other value.
platform::List parseJsonArray(const std::string& body, const std::string& what);

}  // namespace civora
