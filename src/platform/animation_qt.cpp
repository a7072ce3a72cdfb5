/*
 * Starts value animations for the runtime and keeps a list of them, so runningAnimations can count
 * those still running. animate builds a QVariantAnimation parented to its owner, wires step and
 * done to it, records it and starts it so that it deletes itself when stopped. The list holds
 * QPointers, which turn null once an animation is deleted, so both functions prune those entries
 * before using the list.
 */
#include "animation_qt.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

std::vector<QPointer<QVariantAnimation>>& started() {
    static std::vector<QPointer<QVariantAnimation>> list;
    return list;
}

}  // namespace

QVariantAnimation* animate(QObject* owner, int ms, const QVariant& from, const QVariant& to,
                           std::function<void(const QVariant&)> step, std::function<void()> done,
                           const QEasingCurve& easing) {
    auto* animation = new QVariantAnimation(owner);
    // At least 1 ms: a duration of 0 or less becomes 1.
    animation->setDuration(std::max(ms, 1));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(easing);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [step = std::move(step)](const QVariant& value) { step(value); });
    if (done) QObject::connect(animation, &QAbstractAnimation::finished, animation, std::move(done));
    auto& list = started();
    // Pruning on each start keeps the list from growing with deleted animations.
    std::erase_if(list, [](const QPointer<QVariantAnimation>& a) { return a.isNull(); });
    list.emplace_back(animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

int runningAnimations() {
    auto& list = started();
    std::erase_if(list, [](const QPointer<QVariantAnimation>& a) { return a.isNull(); });
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](const QPointer<QVariantAnimation>& a) {
        return a->state() == QAbstractAnimation::Running;
    }));
}

}  // namespace platform
