#pragma once
// A one-page PDF document of text lines, enough to stand for an attachment.

#include <string>
#include <vector>

namespace devserver {

// One paragraph of the page: wrapped to the page width when long.
struct PdfParagraph {
    std::string text;  // UTF-8; characters outside Windows-1252 print as "?"
    bool bold = false;
    int size = 11;     // points
};

// The bytes of an A4 PDF showing the paragraphs from the top, one below the other.
std::string makePdf(const std::vector<PdfParagraph>& paragraphs);

}  // namespace devserver
