#pragma once
// Private to the runtime: the end of the messaging clients with the runtime's.

namespace platform {

// Lets every messaging client go as the runtime ends, before the application
// object does: their connections close with a goodbye to the broker, nothing
// of theirs is posted to the main loop any more, and the threads still
// talking to a broker are given a moment to end. A thread blocked in a name
// lookup or TCP connect is not waited for: when that returns it ends,
// touching nothing of the app's and saying nothing to the broker.
void endMessaging();

}  // namespace platform
