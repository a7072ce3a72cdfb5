/*
 * Builds an act's rich text for both the acts list and the detail page, with actNumber supplying
 * the register and act numbers that appendActText writes.
 */
#include "news/act_text.h"

#include "platform/error.h"
#include "shell/main.h"

namespace civora {

std::string actNumber(Main& main, const platform::Value& field) {
    try {
        // A field whose toNumber throws Error gives "" instead, so one bad number blanks only its
        // own slot, e.g. "Registro: /12".
        return std::to_string(main.cint(field.toNumber()));
    } catch (const platform::Error&) {
        return "";
    }
}

void appendActText(Main& main, platform::RichTextBuilder& text, const platform::Map& act, int breaksAfterSubject) {
    const platform::Font small = platform::Font::system(10);
    text.openFont(small);
    text.append("Registro: " + actNumber(main, act.get("REG_ANNO")) + "/" + actNumber(main, act.get("REG_NUM")) +
                " Atto: " + actNumber(main, act.get("ATTO_ANNO")) + "/" + actNumber(main, act.get("ATTO_NUM")));
    text.popAll();
    text.append("\n");

    text.openFont(small);
    text.append("Data Registro: " + main.formatodata(act.get("DATA_REG").toText(), false) +
                " Data documento: " + main.formatodata(act.get("DATA_DOC").toText(), false));
    text.popAll();
    text.append("\n");

    text.openFont(small);
    text.append(act.get("PROPONENTE").toText());
    text.popAll();
    text.append("\n");

    text.openFont(platform::Font::bold(16));
    text.openAlignment("ALIGN_CENTER");
    text.append(act.get("SOTTOCATEGORIA").toText());
    text.popAll();
    text.append("\n");
    // The second break leaves an empty line between the kind and the subject.
    text.append("\n");

    text.openFont(platform::Font::system(14));
    text.append(act.get("OGGETTO").toText());
    text.popAll();
    // No break follows the subject when breaksAfterSubject is zero or negative; the acts list
    // passes 1, the detail page 2.
    for (int i = 0; i < breaksAfterSubject; ++i) text.append("\n");
}

}  // namespace civora
