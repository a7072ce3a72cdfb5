#pragma once
// The screen inspector and driver behind the test harness and the drive tool:
// reads what the window shows and acts on it with real mouse and key events.

#include <cstdint>
#include <functional>
#include <string>

#include "value.h"

namespace platform::driver {

// The screen as one JSON-ready value with the keys: title, titleShown, back, leftButtons,
// rightButtons, drawerOpen, indicator, toasts, dialogs, list, views, web,
// markers, camera, openedUrls, notifications, banner, log, timeout (see tools/drive).
Value dump();

// Frames the window has painted so far (it paints at most once per display frame).
std::int64_t framesPainted();
// Calls fn after every frame the window paints, until the returned id is passed to stopWatchingFrames.
int watchFrames(std::function<void()> fn);
void stopWatchingFrames(int id);

// No HTTP job in flight, no posted call or sleep pending, no indicator shown,
// no animation running, no web view in sight still loading or not yet painted,
// no paint of the window held for the next frame.
bool isIdle();
// As idle, except that downloads may still be awaited, with the indicators
// they hold up: the screen has come to rest while an answer is on its way
// (or held back by a test).
bool isSettled();
// Runs the loop until idle, the paints the window was asked for made; false after timeoutMs.
bool waitIdle(int timeoutMs);
// The same until settled.
bool waitSettled(int timeoutMs);
// Whether the web engine is up: it comes up once per process, after the first
// window's first frame, and stays up.
bool webEngineUp();
// Marks the next dump's "timeout".
void setTimedOut(bool timedOut);

// Actions. Each returns false when its target is missing; lastError() names it.
bool openMenu(const std::string& text, int occurrence = 1);  // drawer entry, without glyph, trimmed
bool tapRow(int index);                 // topmost visible list or table
bool tapText(const std::string& text);  // visible button, bar button or label
bool tapTag(const std::string& tag);    // visible bar button or view with that tag
bool tapDialogButton(const std::string& text);
bool tapOutsideDialog();
bool typeText(const std::string& text);  // focused, else first visible text field, tapped first
// Presses the keys of `text` on the keyboard: they go to whatever has it,
// with no field chosen or tapped first (none while a box without one is open).
bool pressKeys(const std::string& text);
bool clearText();                        // with the field's clear button
bool back();
bool tapMarker(int index);  // opens marker N's info window and taps it
// A finger's drag in window dip: presses at (x1, y1), moves to (x2, y2) a few
// dip every 16 ms and lets go there, with the speed it moved at; with restMs
// it rests that long at the end first, and lets go still.
bool drag(double x1, double y1, double x2, double y2, int restMs = 0);
bool screenshot(const std::string& path);
const std::string& lastError();

// Between two runs of the application in one process (tests).
// Forgets what the dump reports of the past: toasts shown, opened addresses,
// scheduled notifications (their timers stopped), log lines, the timeout
// mark, and the last error.
void clearRecords();
// Ends the launched application's run: closes its dialogs unanswered, removes
// toasts, indicators and the notification banner, forgets the notification
// registration, takes the key controller out of the window and forgets the
// main module, so that launch can start the next run.
void endRun();

}  // namespace platform::driver
