/*
 * Builds a one-page PDF from paragraphs by hand. pageContent converts each paragraph to
 * Windows-1252, wraps and escapes it, and places it as text lines. makePdf wraps that content
 * stream in six numbered objects, then writes the cross-reference table of their byte offsets and
 * the trailer.
 */
#include "pdf_document.h"

#include <cstdio>

namespace devserver {

namespace {

// Windows-1252 bytes of a UTF-8 text (the encoding of the standard fonts).
std::string toWinAnsi(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        unsigned codePoint = c;
        size_t length = 1;
        if (c >= 0xF0) { codePoint = c & 0x07; length = 4; }
        else if (c >= 0xE0) { codePoint = c & 0x0F; length = 3; }
        else if (c >= 0xC0) { codePoint = c & 0x1F; length = 2; }
        // Each continuation byte adds its low six bits: è is C3 A8, giving 3 << 6 | 0x28 = 0xE8.
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        // The listed typographic characters map to their Windows-1252 bytes; other code points
        // below 0x100 keep their value as the byte, and all the rest become ?.
        switch (codePoint) {
        case 0x20AC: out += '\x80'; break;  // euro sign
        case 0x2019: out += '\x92'; break;  // right single quotation mark
        case 0x201C: out += '\x93'; break;
        case 0x201D: out += '\x94'; break;
        case 0x2013: out += '\x96'; break;  // en dash
        case 0x2014: out += '\x97'; break;  // em dash
        default: out += codePoint < 0x100 ? static_cast<char>(codePoint) : '?';
        }
    }
    return out;
}

std::string escapePdfString(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Parentheses and backslash are the characters a PDF literal string needs escaped.
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Splits a paragraph into lines of at most `width` characters at spaces.
std::vector<std::string> wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t pos = 0;
    // The loop runs once more with pos at the text's end to take the final word. A word longer
    // than width stays whole on its own line, and two spaces in a row give an empty word that
    // still adds a space. With width 10, aaa bbb ccc gives aaa bbb and ccc, since adding ccc would
    // make 11.
    while (pos <= text.size()) {
        size_t space = text.find(' ', pos);
        if (space == std::string::npos)
            space = text.size();
        const std::string word = text.substr(pos, space - pos);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        pos = space + 1;
    }
    lines.push_back(line);
    return lines;
}

std::string pageContent(const std::vector<PdfParagraph>& paragraphs) {
    std::string content = "BT\n";
    int top = 790;
    for (const auto& paragraph : paragraphs) {
        // Helvetica's capitals are about 0.65 em wide; the subjects of acts
        // are written in capitals.
        const size_t width = static_cast<size_t>(480 * 100 / (65 * paragraph.size));
        // Converted before wrapping so that each character is one byte and width counts
        // characters; escaped afterwards so that added backslashes do not count.
        for (const auto& line : wrap(toWinAnsi(paragraph.text), width)) {
            content += std::string("/") + (paragraph.bold ? "F2 " : "F1 ") + std::to_string(paragraph.size) +
                       " Tf 1 0 0 1 56 " + std::to_string(top) + " Tm (" + escapePdfString(line) + ") Tj\n";
            // Each line is placed absolutely at x 56 with Tm, stepping down by the size plus 4
            // points, and each paragraph adds 8 more.
            top -= paragraph.size + 4;
        }
        top -= 8;
    }
    return content + "ET\n";
}

}  // namespace

std::string makePdf(const std::vector<PdfParagraph>& paragraphs) {
    const std::string content = pageContent(paragraphs);
    // Object numbers are positions in this list plus one, so the references inside, 2 0 R for the
    // page tree, 4 0 R for the content, 5 and 6 for F1 and F2, depend on this order.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
    };
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // startxref must point at the xref keyword, so its offset is taken before that keyword is
    // written.
    const size_t xref = pdf.size();
    // Entry 0 heads the free list, so the table and /Size count one more than the objects: 7 here.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[24];
        // Each cross-reference entry must be exactly 20 bytes: ten offset digits, a space, five
        // generation digits, a space, n, a space and the newline.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace devserver
