/*
 * Wraps a decoded QImage in a shared Impl, so copies of a Bitmap share one picture; a default
 * Bitmap has no Impl and reads as null with zero size.
 */
#include "bitmap.h"

#include <QByteArray>

#include "bitmap_impl_qt.h"
#include "error.h"

namespace platform {

Bitmap::Bitmap() = default;

Bitmap::Bitmap(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Bitmap Bitmap::fromBytes(std::string_view bytes) {
    QImage image;
    // Empty input is turned away before Qt tries to decode it, with the same error as bytes that
    // do not decode.
    if (bytes.empty() ||
        !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<qsizetype>(bytes.size())))
        throw Error("Error loading image.");
    return Bitmap(std::make_shared<Impl>(Impl{std::move(image)}));
}

bool Bitmap::isNull() const { return !impl_ || impl_->image.isNull(); }

int Bitmap::width() const { return impl_ ? impl_->image.width() : 0; }

int Bitmap::height() const { return impl_ ? impl_->image.height() : 0; }

Bitmap Bitmap::resizedToFit(int w, int h) const {
    // A null picture or a box with a non-positive side yields an empty Bitmap instead of throwing.
    if (isNull() || w <= 0 || h <= 0) return Bitmap();
    QImage scaled = impl_->image.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return Bitmap(std::make_shared<Impl>(Impl{std::move(scaled)}));
}

}  // namespace platform
