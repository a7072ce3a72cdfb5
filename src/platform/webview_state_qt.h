#pragma once
// Private to the runtime: whether a web view in sight still loads its
// document or has not yet drawn it (the screen driver's idle test).

namespace platform {

bool anyWebViewSettling();

}  // namespace platform
