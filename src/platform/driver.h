#pragma once
// The screen inspector and driver behind the test harness and the drive tool:
// reads what the window shows and acts on it with real mouse and key events.

#include <cstdint>
#include <functional>
#include <string>

#include "value.h"

namespace platform::driver {

// The screen as one JSON-ready value with the keys: title, back, leftButtons,
// rightButtons, drawerOpen, indicator, toasts, dialogs, list, views, web,
// markers, camera, openedUrls, notifications, banner, log, timeout (see tools/drive).
Value dump();

// Frames the window has painted so far (it paints at most once per display frame).
std::int64_t framesPainted();
// Calls fn after every frame the window paints, until the returned id is passed to stopWatchingFrames.
int watchFrames(std::function<void()> fn);
void stopWatchingFrames(int id);

// No HTTP job in flight, no posted call or sleep pending, no indicator shown,
// no animation running, no web view in sight still loading or not yet painted.
bool isIdle();
// Runs the loop until idle; false after timeoutMs.
bool waitIdle(int timeoutMs);
// Marks the next dump's "timeout".
void setTimedOut(bool timedOut);

// Actions. Each returns false when its target is missing; lastError() names it.
bool openMenu(const std::string& text, int occurrence = 1);  // drawer entry, without glyph, trimmed
bool tapRow(int index);                 // topmost visible list or table
bool tapText(const std::string& text);  // visible button, bar button or label
bool tapTag(const std::string& tag);    // visible bar button or view with that tag
bool tapDialogButton(const std::string& text);
bool tapOutsideDialog();
bool typeText(const std::string& text);  // focused, else first visible text field
bool clearText();                        // with the field's clear button
bool back();
bool tapMarker(int index);  // opens marker N's info window and taps it
bool screenshot(const std::string& path);
const std::string& lastError();

}  // namespace platform::driver
