/*
 * Keeps the program's clock behind one mutex: an optional pinned instant, the steady-clock moment
 * it was set, and the zone. now() adds the steady time elapsed since pinning to the pin, so a
 * pinned clock keeps running and does not jump when the system time changes. pin() parses a local
 * date-time, turns it into ticks in the current zone, and stores them through pinTicks; unpin()
 * only drops the pin and leaves the zone as it is.
 */
#include "clock.h"

#include <QDateTime>
#include <QRegularExpression>

#include <chrono>
#include <mutex>
#include <optional>

#include "clock_qt.h"
#include "error.h"

namespace platform::clock {

namespace {

// The program's notion of "now": real time, or a pinned instant that keeps
// advancing with real time from the moment it was pinned.
struct ClockState {
    std::mutex mutex;
    std::optional<std::int64_t> pinnedTicks;
    std::chrono::steady_clock::time_point pinnedAt;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

ClockState& state() {
    static ClockState instance;
    return instance;
}

}  // namespace

QTimeZone qtZone() {
    std::lock_guard lock(state().mutex);
    return state().zone;
}

std::int64_t now() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.pinnedTicks) return QDateTime::currentMSecsSinceEpoch();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.pinnedAt);
    return *s.pinnedTicks + elapsed.count();
}

void pin(const std::string& localDateTime) {
    static const QRegularExpression form(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?$)");
    auto match = form.match(QString::fromStdString(localDateTime));
    QDate date;
    QTime time;
    if (match.hasMatch()) {
        date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        // Seconds are optional; an absent capture is an empty string whose toInt() is 0, so
        // "T08:30" pins at second 0.
        time = QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    }
    // The pattern alone lets month 13 or hour 25 through; the invalid QDate or QTime catches
    // those.
    if (!date.isValid() || !time.isValid())
        throw Error("Cannot pin the clock to \"" + localDateTime + "\": expected YYYY-MM-DDTHH:MM");
    // qtZone() takes the lock itself, so the zone is read before pinTicks locks; taking it while
    // the non-recursive mutex is held would deadlock.
    pinTicks(QDateTime(date, time, qtZone()).toMSecsSinceEpoch());
}

void pinTicks(std::int64_t ticks) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.pinnedTicks = ticks;
    s.pinnedAt = std::chrono::steady_clock::now();
}

void unpin() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.pinnedTicks.reset();
}

void setTimeZone(const std::string& zone) {
    QTimeZone z = zone.empty() ? QTimeZone::systemTimeZone() : QTimeZone(QByteArray::fromStdString(zone));
    // The zone is checked before the lock is taken, so an unknown name leaves the current zone
    // unchanged.
    if (!z.isValid()) throw Error("Unknown time zone: \"" + zone + "\"");
    std::lock_guard lock(state().mutex);
    state().zone = z;
}

std::string timeZone() { return qtZone().id().toStdString(); }

}  // namespace platform::clock
