#pragma once
// Private to the runtime: the end of the messaging clients with the runtime's.

namespace platform {

// Lets every messaging client go as the runtime ends, before the application
// object does: their connections close with a goodbye to the broker, nothing
// of theirs is posted to the main loop any more, and their threads are given
// a moment to end, so none is still at work while the process exits.
void endMessaging();

}  // namespace platform
