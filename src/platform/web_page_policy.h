#pragma once
// What a web view's documents may do on their own. A document may send one
// address outside the application without the resident's touch (the frame it
// shows as it loads, say); every further one waits for a tap on the page,
// and each tap lets one address through. What the page tried and was refused
// goes to the log, a bounded number of lines per document.

#include <string>

#include "outside_opens.h"

namespace platform {

class WebPagePolicy : public OutsideOpenGate {
public:
    // A new document starts loading: it gets its own untapped address again.
    void documentLoading();
    // The resident touched the page: the next address goes outside.
    void tapped();
    // Takes the tap, else the document's own address; refuses and logs otherwise.
    bool allowOutside(const std::string& url) override;
    // Logs a line about the page, cut short when long; past a number of lines
    // per document the rest are dropped, once said so.
    void note(const std::string& line);

    static constexpr int maxLinesPerDocument = 20;
    static constexpr std::size_t maxLineBytes = 300;

private:
    bool documentAddressLeft_ = true;
    bool tapPending_ = false;
    int linesLeft_ = maxLinesPerDocument;
};

}  // namespace platform
