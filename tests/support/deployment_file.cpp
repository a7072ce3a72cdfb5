/*
 * Turns deployment settings into one JSON object: each text setting under its field's name, and
 * the town's coordinates nested as townCentre with lat and lon.
 */
#include "support/deployment_file.h"

#include <fstream>
#include <utility>
#include <vector>

#include "platform/json.h"
#include "platform/value.h"

namespace testsupport {

void writeDeploymentFile(const platform::Deployment& d, const std::string& path) {
    platform::Map settings;
    // The pairs are listed by hand, so a text field of Deployment reaches the file only once it is
    // added here; documentsDir and tempDir are not written.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"rawFilesBase", d.rawFilesBase},
             {"repoOwner", d.repoOwner},
             {"contentsApiBase", d.contentsApiBase},
             {"newsServiceBase", d.newsServiceBase},
             {"graphApiBase", d.graphApiBase},
             {"graphToken", d.graphToken},
             {"mapsKey", d.mapsKey},
             {"socialWebRoot", d.socialWebRoot},
             {"municipalityWebHost", d.municipalityWebHost},
             {"transparencyPortalHost", d.transparencyPortalHost},
             {"openDataHost", d.openDataHost},
             {"mapsAppHost", d.mapsAppHost},
             {"mapsServiceHost", d.mapsServiceHost},
             {"storeHost", d.storeHost},
             {"openDataToken", d.openDataToken},
             {"storeId", d.storeId},
             {"messagingBroker", d.messagingBroker}})
        settings.put(key, value);
    platform::Map centre;
    centre.put("lat", d.townLat);
    centre.put("lon", d.townLon);
    settings.put("townCentre", centre);
    // The temporary stream is flushed and closed at the end of this statement; a path that cannot
    // be opened writes nothing and reports nothing.
    std::ofstream(path) << platform::toJson(settings);
}

}  // namespace testsupport
