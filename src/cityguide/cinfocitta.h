#pragma once
// cinfocitta: builds an entity map (name, telephones, addresses with
// coordinates) in the shape the city-guide files give it, so the entity page
// shows a built entity like one read from a file.

#include <string>

#include "platform/value.h"

namespace civora {

// Builder of one entity map; created on demand by whoever needs an entity.
class Cinfocitta {
public:
    // Starts a new, empty entity named `name`.
    void Initialize(const std::string& name);
    // Appends a telephone contact (Type 0) to the entity's Contacts.
    void aggiungitelefono(const std::string& title, const std::string& value, const std::string& note);
    // Appends an address with its coordinates to the entity's Addresses.
    void aggiungiindirizzo(const std::string& title, const std::string& value, const std::string& note,
                           double latitude, double longitude);

    // The entity under construction; no map until Initialize.
    platform::Map entity{nullptr};

private:
    // The list under `key`, put into the entity when it has none yet.
    platform::List listOf(const std::string& key);
};

}  // namespace civora
