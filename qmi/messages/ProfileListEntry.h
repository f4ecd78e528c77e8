// One profile of a received profile list: type, index and name as the modem
// sent them. Owned by the list response that read it.
#pragma once

#include <cstdint>
#include <string>

class ProfileListEntry {
 public:
  ProfileListEntry(uint8_t type, uint8_t index, uint8_t nameLength, std::string name)
      : m_type(type), m_index(index), m_nameLength(nameLength), m_name(std::move(name)) {}

  uint8_t GetProfileType() const { return m_type; }
  uint8_t GetProfileIndex() const { return m_index; }
  uint8_t GetProfileNameLength() const { return m_nameLength; }
  std::string GetProfileName() const { return m_name; }

 private:
  uint8_t m_type;
  uint8_t m_index;
  uint8_t m_nameLength;
  std::string m_name;
};
