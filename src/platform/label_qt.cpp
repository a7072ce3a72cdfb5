// Label: plain or rich text, drawn centred vertically like a phone's label;
// text that does not fit is drawn as whole lines ending with "…".

#include <QPainter>

#include <cmath>

#include "richtext_qt.h"
#include "label_impl_qt.h"
#include "text_fit_qt.h"
#include "view_impl_qt.h"

namespace platform {

namespace {

struct LabelImpl;

// The widget of a label: draws its wrapper's text.
class LabelWidget : public StyledWidget {
public:
    // Back-pointer set and cleared by LabelImpl, as with the image view; paint and cut answer
    // nothing while it is null.
    LabelImpl* owner = nullptr;
    void invalidate() {
        // Dropping the cached document makes the next paint lay out and fit the text again.
        document_.reset();
        update();
    }
    // Whether the text is drawn shortened; measured without keeping a
    // document for a label that has not been drawn.
    bool cut() const;

protected:
    void paintContent(QPainter& painter) override;
    // A new size changes wrapping and shortening, so the cached layout is dropped before the next
    // paint.
    void resizeEvent(QResizeEvent*) override { document_.reset(); }

private:
    // Cached between paints, and rebuilt after any change to text, style or size.
    std::unique_ptr<QTextDocument> document_;  // as drawn, shortened when cut_
    bool cut_ = false;
};

struct LabelImpl : View::Impl {
    explicit LabelImpl(LabelWidget* w) : View::Impl(w) { w->owner = this; }
    ~LabelImpl() override {
        if (auto* w = labelWidget()) w->owner = nullptr;
    }
    LabelWidget* labelWidget() const { return static_cast<LabelWidget*>(widget.data()); }
    void changed() {
        if (auto* w = labelWidget()) w->invalidate();
    }
    RichText shown() const {
        // Rich text wins when it is set; plain text is wrapped in one run with no styling of its
        // own, so the label's defaults apply to it.
        if (rich) return *rich;
        RichText plain;
        plain.runs.push_back(RichRun{text, {}, {}, {}});
        return plain;
    }
    TextDefaults defaults() const { return TextDefaults{font, textColor, align}; }
    std::unique_ptr<QTextDocument> document(double atWidth) const {
        // Wrapping only happens for a multiline label at a positive width; a width of -1 lays the
        // text out by its own line breaks.
        return makeDocument(shown(), defaults(), atWidth, multiline && atWidth > 0);
    }

    std::string text;
    std::optional<RichText> rich;
    Font font = Font::system(17);
    Align align = Align::Left;
    std::uint32_t textColor = 0xFF000000;
    bool multiline = false;
};

bool LabelWidget::cut() const {
    if (!owner) return false;
    if (document_) return cut_;
    // With no cached document, one is built and fitted just to answer, then thrown away.
    return fitDocument(*owner->document(width()), width(), height());
}

void LabelWidget::paintContent(QPainter& painter) {
    if (!owner) return;
    if (!document_) {
        // fitDocument shortens the document in place to whole lines ending in "…" and reports
        // whether anything was cut.
        document_ = owner->document(width());
        cut_ = fitDocument(*document_, width(), height());
    }
    double textHeight = document_->size().height();
    // Vertical centring example: text 20 high in a 50-high label is drawn from y = 15. Taller text
    // starts at the top, and the clip cuts whatever falls below.
    double y = textHeight < height() ? (height() - textHeight) / 2 : 0;
    painter.save();
    painter.setClipRect(rect());
    painter.translate(0, y);
    document_->drawContents(&painter);
    painter.restore();
}

LabelImpl& state(const Label& label) { return *static_cast<LabelImpl*>(label.impl()); }

}  // namespace

bool labelCut(const Label& label) {
    const LabelWidget* widget = state(label).labelWidget();
    return widget && widget->cut();
}

Label::Label(std::unique_ptr<Impl> impl) : View(Kind::Label, std::move(impl)) {}

std::shared_ptr<Label> Label::create(Module* module, const std::string& prefix) {
    auto label = std::make_shared<Label>(std::make_unique<LabelImpl>(new LabelWidget));
    label->setEvents(module, prefix);
    return label;
}

void Label::setText(const std::string& text) {
    LabelImpl& s = state(*this);
    s.text = text;
    // Plain text and rich text replace each other, so text() reads whichever one was set last.
    s.rich.reset();
    s.changed();
}

std::string Label::text() const {
    const LabelImpl& s = state(*this);
    return s.rich ? s.rich->plainText() : s.text;
}

void Label::setRichText(const RichText& text) {
    LabelImpl& s = state(*this);
    s.rich = text;
    s.text.clear();
    s.changed();
}

const RichText* Label::richText() const {
    const LabelImpl& s = state(*this);
    return s.rich ? &*s.rich : nullptr;
}

void Label::setFont(const Font& font) {
    state(*this).font = font;
    state(*this).changed();
}

Font Label::font() const { return state(*this).font; }

void Label::setTextAlignment(Align align) {
    state(*this).align = align;
    state(*this).changed();
}

Align Label::textAlignment() const { return state(*this).align; }

void Label::setTextColor(std::uint32_t argb) {
    state(*this).textColor = argb;
    state(*this).changed();
}

std::uint32_t Label::textColor() const { return state(*this).textColor; }

void Label::setMultiline(bool multiline) {
    state(*this).multiline = multiline;
    state(*this).changed();
}

void Label::sizeToFit() {
    const LabelImpl& s = state(*this);
    if (width() > 0) {
        // Measured without building the document that painting lays out.
        setHeight(std::ceil(documentHeight(s.shown(), s.defaults(), width(), s.multiline)));
        return;
    }
    // Without a width yet, the label takes the text's own size, line breaks only.
    std::unique_ptr<QTextDocument> document = s.document(-1);
    // At width -1 the document is laid out unwrapped, so idealWidth is the widest line.
    setLayout(left(), top(), std::ceil(document->idealWidth()), std::ceil(document->size().height()));
}

}  // namespace platform
