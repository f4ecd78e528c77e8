#pragma once
// The dial-up service the connection page talks to: a phone book of named
// entries with their dial parameters, a dial that reports its states, the
// status and statistics of a connection, and hang-up. Results are error
// numbers (0 success) with texts from ErrorString. The Linux implementation
// runs pppd (PppdRas); tests may put a fake of their own behind it.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/text/WideText.h"

namespace platform::ras {

// Dial states, numbered as the page expects them.
enum DialState : uint32_t {
  kStateOpenPort = 0,
  kStatePortOpened = 1,
  kStateDeviceConnected = 3,
  kStateAllDevicesConnected = 5,
  kStateAuthenticate = 6,
  kStateAuthenticated = 14,
  kStateConnected = 0x2000,
  kStateDisconnected = 0x2001,
};

// Error numbers this stand-in gives (the classic dial-up numbering).
enum RasError : uint32_t {
  kErrorNone = 0,
  kErrorInvalidHandle = 6,
  kErrorInvalidParameter = 87,
  kErrorCannotFindEntry = 623,
  kErrorPortNotAvailable = 633,
  kErrorPortDisconnected = 619,
  kErrorNoCarrier = 679,
  kErrorNoAnswer = 678,
  kErrorLineBusy = 676,
  kErrorAuthenticationFailure = 691,
  kErrorPppTimeout = 718,
  kErrorPppNoResponse = 734,
  kErrorCannotStoreEntry = 621,
  kErrorUnknown = 720,
};

// Entry options.
constexpr uint32_t kOptSpecificIpAddr = 0x00000002;
constexpr uint32_t kOptSpecificNameServers = 0x00000004;
constexpr uint32_t kOptRequirePap = 0x00040000;
constexpr uint32_t kOptRequireChap = 0x08000000;

using Address = std::array<uint8_t, 4>;  // first dotted octet first

// A phone-book entry (the fields the dashboard sets).
struct Entry {
  WString name;
  WString localPhoneNumber;
  WString deviceName;
  WString deviceType;
  uint32_t framingProtocol = 0;
  uint32_t options = 0;
  uint32_t countryId = 0;
  uint32_t countryCode = 0;
  uint32_t netProtocols = 0;
  Address ipAddr{}, dnsAddr{}, dnsAltAddr{}, winsAddr{}, winsAltAddr{};
  uint32_t type = 0;
  uint32_t subEntries = 0;
  uint32_t encryptionType = 0;
};

// An entry's dial parameters.
struct DialParams {
  WString entryName;
  WString phoneNumber;
  WString userName;
  WString password;
  uint32_t subEntry = 0;
};

using Handle = uint64_t;  // 0: none

struct ConnStatus {
  uint32_t state = kStateDisconnected;
  uint32_t error = 0;
};

// A connection's statistics: bytes and frames each way, its speed in bits
// per second and its duration in milliseconds.
struct Stats {
  uint32_t bytesXmited = 0;
  uint32_t bytesRcved = 0;
  uint32_t framesXmited = 0;
  uint32_t framesRcved = 0;
  uint32_t bps = 0;
  uint32_t connectDuration = 0;
};

class IRas {
 public:
  virtual ~IRas() = default;
  // The names of the phone book's entries.
  virtual uint32_t EnumEntries(std::vector<WString>& names) = 0;
  virtual uint32_t GetEntryProperties(const WString& name, Entry& entry) = 0;
  // Writes `entry` under its name (a new one is created).
  virtual uint32_t SetEntryProperties(const Entry& entry) = 0;
  // Fills `params` for the entry `params.entryName`.
  virtual uint32_t GetEntryDialParams(DialParams& params) = 0;
  virtual uint32_t SetEntryDialParams(const DialParams& params) = 0;
  // Starts dialling the entry with `params`; `notify` gets each dial state
  // (from any thread) until the connection ends. `handle` is set on success.
  virtual uint32_t Dial(const DialParams& params, std::function<void(uint32_t state, uint32_t error)> notify,
                        Handle& handle) = 0;
  virtual uint32_t GetConnectStatus(Handle handle, ConnStatus& status) = 0;
  virtual uint32_t GetConnectionStatistics(Handle handle, Stats& stats) = 0;
  virtual uint32_t HangUp(Handle handle) = 0;
  virtual WString ErrorString(uint32_t error) = 0;
};

}  // namespace platform::ras
