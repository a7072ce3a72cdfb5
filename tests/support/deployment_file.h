#pragma once
// A deployment written as the JSON file that `--deployment FILE` reads, so a
// second process (the drive tool) can run on the same services and folders.

#include <string>

#include "platform/deployment.h"

namespace testsupport {

void writeDeploymentFile(const platform::Deployment& settings, const std::string& path);

}  // namespace testsupport
