#pragma once
// Private to the runtime: the auto-scale of the layouts' scripts. A layout
// is designed for a variant screen; on the device its views are scaled by
//   (1 + r * (D / 3.7 - 1)) / (1 + r * (V / 3.7 - 1))
// where r is the script's rate, D the device's diagonal in inches and V the
// variant's diagonal in inches less 0.3. With a rate below 1 a larger screen
// gets larger views, but by less than the ratio of the diagonals.
//
// Diagonals come from sizes in dip at 163 dip per inch, the density of a
// phone screen at one pixel per point: the default 375 x 667 window is a
// 4.7 inch phone.

namespace platform {

constexpr double dipPerInch = 163;

double diagonalInches(double widthDip, double heightDip);
double autoScaleFactor(double rate, double deviceDiagonal, double variantDiagonal);
// The diagonal of the application's window.
double deviceDiagonalInches();

}  // namespace platform
