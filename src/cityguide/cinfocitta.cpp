/*
 * Fills the entity map that Cinfocitta builds. Initialize replaces it with a fresh map holding the
 * name. Each add call appends one record to the entity's Contacts or Addresses list, and that list
 * is put into the map the first time it is asked for.
 */
#include "cityguide/cinfocitta.h"

namespace civora {

void Cinfocitta::Initialize(const std::string& name) {
    // Replacing the map drops any contacts and addresses of an earlier entity.
    entity = platform::Map();
    entity.put("Name", name);
}

platform::List Cinfocitta::listOf(const std::string& key) {
    if (entity.contains(key)) return entity.get(key).asList();
    platform::List list;
    entity.put(key, list);
    return list;
}

void Cinfocitta::aggiungitelefono(const std::string& title, const std::string& value, const std::string& note) {
    platform::Map contact;
    contact.put("Title", title);
    contact.put("Value", value);
    contact.put("Note", note);
    contact.put("Type", 0);
    listOf("Contacts").add(contact);
}

void Cinfocitta::aggiungiindirizzo(const std::string& title, const std::string& value, const std::string& note,
                                   double latitude, double longitude) {
    platform::Map address;
    address.put("Title", title);
    address.put("Value", value);
    address.put("Note", note);
    address.put("Latitude", latitude);
    address.put("Longitude", longitude);
    listOf("Addresses").add(address);
}

}  // namespace civora
