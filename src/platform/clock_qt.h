#pragma once
// Private to the runtime's Qt side: the clock's time zone as Qt sees it.

#include <QTimeZone>

namespace platform::clock {

QTimeZone qtZone();

}  // namespace platform::clock
