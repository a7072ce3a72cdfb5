#pragma once
// Message boxes and the custom dialog, all overlays inside the window (never
// nested event loops). A box's text taller than the room it has scrolls,
// its buttons in sight.

#include <memory>
#include <string>
#include <vector>

#include "view.h"

namespace platform {

// Result codes of dialogs and asynchronous message boxes.
namespace DialogResponse {
constexpr int Positive = -1;
constexpr int Cancel = -3;
constexpr int Negative = -2;
}  // namespace DialogResponse

// Simple message box: title, text, one "OK" button, no event. One asked for
// while another is shown waits for its turn: they are read in the order
// asked for, each OK showing the next. Boxes with buttons and dialogs show
// at once, over whatever is shown.
void msgbox(const std::string& text, const std::string& title);
// Message box with buttons: a tap raises prefix + "_click" with the button's text.
ObjectPtr msgbox2(Module& module, const std::string& prefix, const std::string& text, const std::string& title,
                  const std::vector<std::string>& buttons);
// Asynchronous message box: up to three buttons (an empty text leaves its button
// out); a tap raises "msgbox_result" with Positive, Cancel or Negative; the sender
// is the returned object.
ObjectPtr msgboxAsync(Module& module, const std::string& text, const std::string& title,
                      const std::string& positive, const std::string& cancel, const std::string& negative);

// A dialog around a content panel, with a title and up to three buttons.
// Raises "dialog_result" (result code) on its module; the sender is the dialog.
class CustomDialog : public Object, public std::enable_shared_from_this<CustomDialog> {
public:
    static std::shared_ptr<CustomDialog> create(Module& module, const PanelPtr& content);
    ~CustomDialog() override;
    // Shows the dialog; an empty button text leaves that button out.
    void show(const std::string& title, const std::string& positive, const std::string& cancel,
              const std::string& negative, bool cancelableByTapOutside);
    void close(int result);
    bool isShown() const;
    // co_await dialog->result(): waits for this dialog's dialog_result.
    EventWait result();

    struct Impl;

private:
    CustomDialog();
    std::unique_ptr<Impl> impl_;
};
using CustomDialogPtr = std::shared_ptr<CustomDialog>;

}  // namespace platform
