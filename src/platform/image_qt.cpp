// ImageView: shows a bitmap, fitted inside the view or filling it.

#include <QPainter>

#include "bitmap_impl_qt.h"
#include "view_impl_qt.h"

namespace platform {

namespace {

struct ImageImpl;

// The widget of an image view.
class ImageWidget : public StyledWidget {
public:
    // Set by ImageImpl's constructor and cleared by its destructor; while it is null, paintContent
    // draws nothing.
    ImageImpl* owner = nullptr;

protected:
    void paintContent(QPainter& painter) override;
};

struct ImageImpl : View::Impl {
    explicit ImageImpl(ImageWidget* w) : View::Impl(w) { w->owner = this; }
    ~ImageImpl() override {
        // The widget can outlive its impl, so the back-pointer is cleared to keep a later paint
        // from reading freed state.
        if (auto* w = static_cast<ImageWidget*>(widget.data())) w->owner = nullptr;
    }
    Bitmap bitmap;
    ImageView::ContentMode mode = ImageView::ContentMode::Fill;
};

void ImageWidget::paintContent(QPainter& painter) {
    if (!owner || owner->bitmap.isNull()) return;
    const QImage& image = owner->bitmap.impl()->image;
    QRectF target = rect();
    // Fit example: a 200×100 image in a 100×100 view scales to 100×50 and is offset by (0, 25) to
    // centre it. Fill stretches the image over the whole rect. An image with no size skips
    // scaling.
    if (owner->mode == ImageView::ContentMode::Fit && image.width() > 0 && image.height() > 0) {
        QSizeF size = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(target.x() + (target.width() - size.width()) / 2,
                        target.y() + (target.height() - size.height()) / 2, size.width(), size.height());
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

ImageImpl& state(const ImageView& view) { return *static_cast<ImageImpl*>(view.impl()); }

}  // namespace

ImageView::ImageView(std::unique_ptr<Impl> impl) : View(Kind::Image, std::move(impl)) {}

std::shared_ptr<ImageView> ImageView::create(Module* module, const std::string& prefix) {
    auto view = std::make_shared<ImageView>(std::make_unique<ImageImpl>(new ImageWidget));
    view->setEvents(module, prefix);
    return view;
}

void ImageView::setBitmap(const Bitmap& bitmap) {
    state(*this).bitmap = bitmap;
    // Each setter repaints at once, through the widget when it still exists.
    if (impl()->widget) impl()->widget->update();
}

Bitmap ImageView::bitmap() const { return state(*this).bitmap; }

void ImageView::setContentMode(ContentMode mode) {
    state(*this).mode = mode;
    if (impl()->widget) impl()->widget->update();
}

}  // namespace platform
