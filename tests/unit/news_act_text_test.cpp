// The text of an act, as its list row and its detail page show it.

#include <string>

#include <gtest/gtest.h>

#include "news/act_text.h"
#include "platform/clock.h"
#include "platform/json.h"
#include "platform/log.h"
#include "shell/main.h"

namespace {

using civora::Main;

// Appends the act to a fresh rich-text builder and returns its plain text. The test cases show
// that breaks is the number of newlines added after the subject.
std::string actText(const std::string& json, int breaks) {
    platform::RichTextBuilder text;
    text.initialize();
    civora::appendActText(*Main::instance(), text, platform::parseJson(json).asMap(), breaks);
    return text.result().plainText();
}

// Integers, whole doubles and numeric strings become decimals without leading zeros, and fractions
// are truncated toward zero (-3.5 gives "-3"). Null, empty, non-numeric and boolean values give
// "".
TEST(NewsActText, NumberFieldsAreWholeDecimalsOrLeftOut) {
    const struct {
        platform::Value in;
        std::string out;
    } cases[] = {
        {2017, "2017"},   {2017.0, "2017"}, {"2017", "2017"}, {"0042", "42"}, {12.9, "12"},
        {-3.5, "-3"},     {nullptr, ""},    {"", ""},         {"abc", ""},    {true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(civora::actNumber(*Main::instance(), c.in), c.out) << c.in.toText();
}

// The layout is register year/number, act year/number, then both dates as dd/MM/yyyy, then
// proposer, then subcategory, then a blank line, then the subject. The zone is fixed because the
// dates are turned into local days.
TEST(NewsActText, RowAndDetailTexts) {
    platform::clock::setTimeZone("Europe/Rome");
    const std::string act = R"({"ID": 1234.0, "REG_ANNO": 2018, "REG_NUM": "15", "ATTO_ANNO": 2018.0,
        "ATTO_NUM": 7, "DATA_REG": "2018-03-05T00:00:00", "DATA_DOC": "2018-03-01T00:00:00",
        "PROPONENTE": "Ufficio Tecnico", "SOTTOCATEGORIA": "Determina", "OGGETTO": "Lavori in piazza"})";
    const std::string body =
        "Registro: 2018/15 Atto: 2018/7\nData Registro: 05/03/2018 Data documento: 01/03/2018\n"
        "Ufficio Tecnico\nDetermina\n\nLavori in piazza";
    EXPECT_EQ(actText(act, 1), body + "\n");
    EXPECT_EQ(actText(act, 2), body + "\n\n");
}

// Unreadable numbers and dates leave their labels empty, while missing text fields print "null".
// The log is cleared first so that exactly two lines can be counted: one for DATA_REG "ieri" and
// one for the missing DATA_DOC.
TEST(NewsActText, UnreadableFieldsShowNothingAfterTheirLabels) {
    platform::clearLog();
    const std::string text = actText(R"({"REG_ANNO": "n.d.", "REG_NUM": 3, "DATA_REG": "ieri"})", 1);
    EXPECT_EQ(text,
              "Registro: /3 Atto: /\nData Registro:  Data documento: \nnull\nnull\n\nnull\n");
    EXPECT_EQ(platform::logLines().size(), 2u);  // one per unreadable date
}

}  // namespace
