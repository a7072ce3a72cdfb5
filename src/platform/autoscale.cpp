/*
 * Converts window sizes in dip into diagonals in inches, and gives the view scale as the device's
 * damped diagonal over the variant's; a rate of 0 always gives 1.
 */
#include "autoscale.h"

#include <cmath>

namespace platform {

double diagonalInches(double widthDip, double heightDip) { return std::hypot(widthDip, heightDip) / dipPerInch; }

double autoScaleFactor(double rate, double deviceDiagonal, double variantDiagonal) {
    double device = 1 + rate * (deviceDiagonal / 3.7 - 1);
    double variant = 1 + rate * ((variantDiagonal - 0.3) / 3.7 - 1);
    return device / variant;
}

}  // namespace platform
