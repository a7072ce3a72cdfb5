// TableView: a plain list of single-line rows of rich text. A tap selects the
// row pressed and raises `SelectedChanged` (section 0, row index) at once; a
// drag or the wheel scrolls the rows. A row's text too wide for it ends with "…".

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <utility>

#include "drag_qt.h"
#include "richtext_qt.h"
#include "table_impl_qt.h"
#include "text_fit_qt.h"

namespace platform {

namespace {

// Every row has the same height, so row r spans r*44 to (r+1)*44 in content coordinates; `rowAt`,
// painting and `rowPlace` all rely on this.
constexpr double rowHeight = 44;
// The text is inset on both sides, so it gets the row width minus 30, and the separator line
// starts at the inset.
constexpr double textInset = 15;

struct TableImpl;

// The widget of a table view.
class TableWidget : public StyledWidget, public DragScrollable {
public:
    // Set by the `TableImpl` constructor and cleared by its destructor; every widget method checks
    // it, since the widget can outlive its impl.
    TableImpl* owner = nullptr;

    bool scrollsAlong(Qt::Orientation axis) const override;
    // Returns the scroll actually applied after clamping. For example, at offset 0 a delta of -20
    // returns (0, 0).
    QPointF scrollContentBy(QPointF delta) override;
    QObject* asObject() override { return this; }
    // The rows changed under a press: its release taps none of them.
    void forgetPress() { pressedRow_ = -1; }

protected:
    void paintContent(QPainter& painter) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The row under the press in content terms, or -1. A release reads it and clears it, and a
    // reload clears it too.
    int pressedRow_ = -1;
};

// `rows` changes only through `setRows`. `reloadAll` copies it into `shown`, and painting, hit
// tests and the inspector read only `shown`.
struct TableImpl : View::Impl {
    explicit TableImpl(TableWidget* w) : View::Impl(w) {
        w->owner = this;
        // The white background goes into the impl's style and is copied onto the widget.
        style.color = 0xFFFFFFFF;
        w->style = style;
    }
    ~TableImpl() override {
        if (auto* w = static_cast<TableWidget*>(widget.data())) w->owner = nullptr;
    }
    // Adds the scroll offset to reach content coordinates. For example, offset 30 and y 20 give
    // content 50, which is row 1. Content above 0 or below the last shown row gives -1.
    int rowAt(double y) const {
        double content = y + offset;
        if (content < 0) return -1;
        int row = static_cast<int>(content / rowHeight);
        return row < static_cast<int>(shown.size()) ? row : -1;
    }
    // A row's text as drawn, shortened to the row's width; `cut` tells whether it was.
    std::unique_ptr<QTextDocument> rowDocument(std::size_t row, double rowWidth, bool& cut) const {
        auto document = makeDocument(shown[row].text, TextDefaults{font, textColor, Align::Left}, -1, false);
        // The fit box is the row minus both insets, one row high; `cut` is true when `fitDocument`
        // left text out.
        cut = fitDocument(*document, rowWidth - 2 * textInset, rowHeight);
        return document;
    }
    // For example, 10 rows make 440 dip of content; in a 300 dip table the offset can reach 140. A
    // table that its rows do not fill cannot scroll (0).
    double maxOffset() const { return std::max(0.0, shown.size() * rowHeight - height); }
    void scrollBy(double dy) {
        // The clamp also makes `scrollBy(0)` bring the offset back into range after the rows
        // shrink.
        offset = std::clamp(offset + dy, 0.0, maxOffset());
        if (widget) widget->update();
    }
    // Code that scrolls stops the rows' glide.
    void stopMotion() {
        if (auto* w = static_cast<TableWidget*>(widget.data())) w->stopMotion();
    }

    std::vector<TableRow> rows;   // as last set
    std::vector<TableRow> shown;  // as last reloaded
    int selected = -1;
    double offset = 0;
    Font font = Font::system(17);
    std::uint32_t textColor = 0xFF000000;
};

bool TableWidget::scrollsAlong(Qt::Orientation axis) const {
    // The table takes drags only vertically, and only when its rows overflow it.
    return owner && axis == Qt::Vertical && owner->maxOffset() > 0;
}

QPointF TableWidget::scrollContentBy(QPointF delta) {
    if (!owner) return {};
    const double before = owner->offset;
    owner->scrollBy(delta.y());
    return {0, owner->offset - before};
}

void TableWidget::paintContent(QPainter& painter) {
    if (!owner) return;
    // Starts at the partly hidden top row. For example, offset 50 gives first row 1, drawn at y
    // -6.
    int first = static_cast<int>(owner->offset / rowHeight);
    for (int row = first; row < static_cast<int>(owner->shown.size()); ++row) {
        double y = row * rowHeight - owner->offset;
        // Stops at the first row whose top lies below the widget.
        if (y > height()) break;
        QRectF box(0, y, width(), rowHeight);
        if (row == owner->selected) painter.fillRect(box, QColor(0xD9, 0xD9, 0xD9));
        bool cut = false;
        auto document = owner->rowDocument(static_cast<std::size_t>(row), width(), cut);
        painter.save();
        // The clip keeps text that fit only within the slack from spilling over the insets.
        painter.setClipRect(box.adjusted(textInset, 0, -textInset, 0));
        // Centres the text vertically. For example, a document 20 dip tall is drawn 12 dip below
        // the row's top.
        painter.translate(textInset, y + (rowHeight - document->size().height()) / 2);
        document->drawContents(&painter);
        painter.restore();
        // Draws a half-dip separator at the row's bottom, from the inset to the right edge.
        painter.fillRect(QRectF(textInset, y + rowHeight - 0.5, width() - textInset, 0.5), QColor(0xC8, 0xC7, 0xCC));
    }
}

void TableWidget::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (!owner) return;
    // Uses pixel deltas when the device gives them; otherwise angle deltas, in eighths of a
    // degree, are halved, so a 120 notch scrolls 60 dip. The sign is flipped so that wheeling up
    // lowers the offset.
    QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 2.0 : QPointF(event->pixelDelta());
    owner->scrollBy(-delta.y());
}

void TableWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // The row is fixed at press time, so scrolling before the release does not change which row
    // the tap picks.
    pressedRow_ = owner ? owner->rowAt(event->position().y()) : -1;
}

void TableWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A tap picks the row pressed, wherever in the table the finger lifts.
    const int row = std::exchange(pressedRow_, -1);
    // Only a release that `releaseIsTap` accepts selects a row. A press outside the rows, -1,
    // selects nothing.
    const bool tapped = owner && row >= 0 && releaseIsTap(this, *event);
    if (!tapped) return;
    owner->selected = row;
    update();
    // The event is raised after the selection is stored and a repaint is asked for, so a handler
    // already sees the new selection.
    if (ViewPtr view = viewOf(this)) view->raise("SelectedChanged", {0, row});
}

// Relies on the impl being a `TableImpl`, as `create` makes it.
TableImpl& state(const TableView& view) { return *static_cast<TableImpl*>(view.impl()); }

}  // namespace

TableView::TableView(std::unique_ptr<Impl> impl) : View(Kind::Table, std::move(impl)) {}

std::shared_ptr<TableView> TableView::create(Module* module, const std::string& prefix) {
    auto view = std::make_shared<TableView>(std::make_unique<TableImpl>(new TableWidget));
    view->setEvents(module, prefix);
    return view;
}

// Nothing is redrawn here; the new rows show only after `reloadAll`.
void TableView::setRows(std::vector<TableRow> rows) { state(*this).rows = std::move(rows); }

const std::vector<TableRow>& TableView::rows() const { return state(*this).rows; }

// Copies the set rows into view and drops the selection. It forgets any press, so that its release
// cannot pick an index in the new list. It then re-clamps the offset to the new row count.
void TableView::reloadAll() {
    TableImpl& s = state(*this);
    s.shown = s.rows;
    s.selected = -1;
    if (auto* w = static_cast<TableWidget*>(s.widget.data())) w->forgetPress();
    s.scrollBy(0);
}

void TableView::scrollToTop() {
    TableImpl& s = state(*this);
    s.stopMotion();
    // Scrolling by minus the offset lands at 0.
    s.scrollBy(-s.offset);
}

void TableView::clearSelection() {
    TableImpl& s = state(*this);
    s.selected = -1;
    if (s.widget) s.widget->update();
}

void TableView::setFont(const Font& font) {
    state(*this).font = font;
    if (impl()->widget) impl()->widget->update();
}

void TableView::setTextColor(std::uint32_t argb) {
    state(*this).textColor = argb;
    if (impl()->widget) impl()->widget->update();
}

const std::vector<TableRow>& shownRows(const TableView& view) { return state(view).shown; }

// Lays the row out at the widget's current width, as painting does. An index out of range, or a
// missing widget, gives false.
bool tableRowCut(const TableView& table, std::size_t row) {
    const TableImpl& s = state(table);
    if (row >= s.shown.size() || !s.widget) return false;
    bool cut = false;
    s.rowDocument(row, s.widget->width(), cut);
    return cut;
}
double rowsOffset(const TableView& view) { return state(view).offset; }

// For example, with 12 rows in a 300 dip table, row 10 has its top at 440. From offset 0 that is
// out of sight, so the table scrolls by 440, clamped to 228, and the row's middle is at y 440 -
// 228 + 22 = 234.
TableRowPlace rowPlace(TableView& view, int row) {
    TableImpl& s = state(view);
    if (row < 0 || row >= static_cast<int>(s.shown.size())) return {};
    double top = row * rowHeight;
    // Bring the row into sight first, as a finger would scroll to it.
    if (top < s.offset || top + rowHeight > s.offset + s.height) {
        s.stopMotion();
        s.scrollBy(top - s.offset);
    }
    return {true, top - s.offset + rowHeight / 2};
}

}  // namespace platform
