#include "demo_deployment.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "data_folder.h"

namespace devserver {

namespace {

nlohmann::ordered_json readDeployment(const std::filesystem::path& file) {
    try {
        return nlohmann::ordered_json::parse(DataFolder::read(file));
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(file.string() + ": " + error.what());
    }
}

std::string requiredText(const nlohmann::ordered_json& deployment, const char* key,
                         const std::filesystem::path& file) {
    const auto found = deployment.find(key);
    if (found == deployment.end() || !found->is_string())
        throw std::runtime_error(file.string() + ": the text \"" + key + "\" is missing");
    return found->get<std::string>();
}

void replacePort(nlohmann::ordered_json& value, const std::string& from, const std::string& to) {
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
            text.replace(pos, from.size(), to);
        value = text;
    } else if (value.is_structured()) {
        for (auto& child : value)
            replacePort(child, from, to);
    }
}

}  // namespace

DemoTokens readDemoTokens(const std::filesystem::path& deploymentFile) {
    const auto deployment = readDeployment(deploymentFile);
    return {requiredText(deployment, "graphToken", deploymentFile),
            requiredText(deployment, "openDataToken", deploymentFile),
            requiredText(deployment, "mapsKey", deploymentFile)};
}

void writeDeploymentForPort(const std::filesystem::path& deploymentFile, int port,
                            const std::filesystem::path& target) {
    auto deployment = readDeployment(deploymentFile);
    replacePort(deployment, kDemoAuthority, "127.0.0.1:" + std::to_string(port));
    const std::filesystem::path aside = target.string() + ".part";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out << deployment.dump(2) << '\n';
        if (!out)
            throw std::runtime_error("cannot write " + aside.string());
    }
    std::filesystem::rename(aside, target);
}

}  // namespace devserver
