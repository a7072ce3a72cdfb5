#include "sight_qt.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double cellSize = 512;  // dip; a list's rows come several to a cell

// A widget holding the focus stays shown: hiding it would take the focus (and the keyboard) away.
bool holdsFocus(const QWidget* widget) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

}  // namespace

bool SightKeeper::inSight(const QRect& childGeometry) const { return sight().intersects(QRectF(childGeometry)); }

std::vector<SightKeeper::Cell> SightKeeper::cellsOf(const QRectF& area) {
    std::vector<Cell> cells;
    if (area.isEmpty()) return cells;
    const auto first = [](double edge) {
        return static_cast<std::int64_t>(std::floor(std::clamp(edge / cellSize, -1e9, 1e9)));
    };
    const std::int64_t top = first(area.top()), bottom = first(area.bottom());
    const std::int64_t left = first(area.left()), right = first(area.right());
    // An area over more cells than that is filed apart (and a sight that wide looks at everything).
    if ((bottom - top + 1) * (right - left + 1) > maxCells) return {wideCell};
    for (std::int64_t y = top; y <= bottom; ++y)
        for (std::int64_t x = left; x <= right; ++x) cells.push_back((y << 32) ^ (x & 0xFFFFFFFF));
    return cells;
}

void SightKeeper::file(const QObject* child, const QRect& geometry) {
    filedAt_[child] = geometry;
    for (Cell cell : cellsOf(QRectF(geometry))) cells_[cell].push_back(child);
}

void SightKeeper::unfile(const QObject* child) {
    const auto at = filedAt_.find(child);
    if (at == filedAt_.end()) return;
    for (Cell cell : cellsOf(QRectF(at->second))) {
        const auto found = cells_.find(cell);
        if (found == cells_.end()) continue;
        std::erase(found->second, child);
        if (found->second.empty()) cells_.erase(found);
    }
    filedAt_.erase(at);
}

void SightKeeper::placed(const QWidget* child, bool shown) {
    const QRect geometry = child->geometry();
    const auto at = filedAt_.find(child);
    if (at == filedAt_.end() || at->second != geometry) {
        unfile(child);
        file(child, geometry);
    }
    if (shown)
        shown_.insert(child);
    else
        shown_.erase(child);
}

void SightKeeper::removed(const QObject* child) {
    unfile(child);
    shown_.erase(child);
}

void SightKeeper::sightMoved() {
    // Filed children are alive widgets: each reports its leaving.
    std::vector<const QObject*> near(shown_.begin(), shown_.end());
    std::vector<Cell> cells = cellsOf(sight());
    if (cells.size() == 1 && cells.front() == wideCell) {
        for (const auto& [child, at] : filedAt_) near.push_back(child);
    } else {
        cells.push_back(wideCell);
        for (Cell cell : cells)
            if (const auto found = cells_.find(cell); found != cells_.end())
                near.insert(near.end(), found->second.begin(), found->second.end());
    }
    for (const QObject* child : near)
        if (View::Impl* view = implOf(static_cast<const QWidget*>(child))) showAsSeen(*view);
}

void showAsSeen(View::Impl& view) {
    QWidget* widget = view.widget;
    if (!widget) return;
    QWidget* holder = widget->parentWidget();
    // A parentless widget would be a window; one in the limbo is shown when added.
    if (!holder || holder == limbo()) return;
    const View::Impl* holderView = implOf(holder);
    SightKeeper* sight = holderView ? holderView->sight : nullptr;
    bool shown = !view.hidden;
    if (shown && sight && !sight->inSight(widget->geometry())) shown = holdsFocus(widget);
    if (widget->isHidden() == shown || !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
        widget->setVisible(shown);
    if (sight) sight->placed(widget, shown);
}

}  // namespace platform
