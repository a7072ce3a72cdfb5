#pragma once
// A decoded picture. Loading bytes that are not a picture throws
// Error("Error loading image.").

#include <memory>
#include <string_view>

namespace platform {

class Bitmap {
public:
    Bitmap();  // no picture
    static Bitmap fromBytes(std::string_view bytes);
    bool isNull() const;
    int width() const;
    int height() const;
    // Scaled to fit a w x h box keeping its ratio, enlarged or reduced.
    Bitmap resizedToFit(int w, int h) const;

    struct Impl;
    const Impl* impl() const { return impl_.get(); }
    explicit Bitmap(std::shared_ptr<Impl> impl);

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
