#pragma once
// The web views' application URL scheme, which serves the files inside the
// asset folder and nothing else. It is registered when the engine plugin is
// loaded, before the engine's profile exists.

#include <QUrl>

#include <string>

class QWebEngineProfile;

namespace platform {

void registerWebSchemes();
// Serves the scheme from assetsDir in a profile's pages (once per profile).
void installAssetScheme(QWebEngineProfile& profile, const std::string& assetsDir);
// The asset folder's address: the base of every document a web view loads.
QUrl assetBaseUrl();

}  // namespace platform
