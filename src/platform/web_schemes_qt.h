#pragma once
// Private to the runtime: the web views' application URL scheme, which serves
// the files inside the asset folder and nothing else. Chromium must learn of
// the scheme before the QApplication exists, so the runtime calls
// registerWebSchemes() first thing at start-up.

#include <QUrl>

class QWebEngineProfile;

namespace platform {

void registerWebSchemes();
// Serves the scheme in a profile's pages (once per profile).
void installAssetScheme(QWebEngineProfile& profile);
// The asset folder's address: the base of every document a web view loads.
QUrl assetBaseUrl();

}  // namespace platform
