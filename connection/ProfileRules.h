#pragma once
// The profile editor's rules without windows: the limits of a profile's
// texts, the checks of a save and of a new profile, the address pairs that
// must differ, the default profile of an empty store, and the dial-up entry
// a profile with its own addresses is written as.

#include <array>
#include <cstddef>
#include <cstdint>

#include "connection/ConnProfileRecord.h"
#include "platform/ras/Ras.h"
#include "platform/text/WideText.h"

// The five addresses in the editor's order: IP, DNS, alternate DNS, WINS,
// alternate WINS.
using ProfileAddresses = std::array<platform::ras::Address, 5>;

namespace profile_rules {

constexpr size_t kMaxNumber = 128, kMaxName = 256, kMaxUserName = 256, kMaxPassword = 256;
constexpr int kAddrAutomatic = 0, kAddrSpecific = 1;
// Messages (language strings).
constexpr int kMsgEmpty = 222, kMsgNameTaken = 223, kMsgTooLongNew = 224, kMsgTooLongSave = 302;
constexpr const char16_t* kTextDnsAlt = u"DNSAlt must be different from DNS!";
constexpr const char16_t* kTextWinsAlt = u"WINSAlt must be different from WINS!";

// The text of the first pair that is equal and not 0.0.0.0 (DNS, then
// WINS), or nullptr when both pairs pass.
const char16_t* AddressConflict(const ProfileAddresses& a);

// A save of the shown profile: 0 when it may go on, else the message.
int SaveCheck(bool dialUp, const platform::WString& number, const platform::WString& userName,
              const platform::WString& password);

// What the new-profile dialog hands its caller.
struct NewProfile {
  platform::WString name, number, userName, password;
  bool isDefault = false;
  int32_t authType = PROFILE_AUTH_CHAP;
  int addrMode = kAddrAutomatic;
  ProfileAddresses addrs{};
};

// The new-profile dialog's checks after the addresses' (mode 0 NDIS, 1
// dial-up; `nameTaken`: the store of the mode holds the name already).
int NewProfileCheck(int mode, const NewProfile& p, bool nameTaken);

// The record a new profile becomes in the store of `selector` (0 NDIS, 1
// dial-up), with the configured APN: an NDIS profile takes no number and no
// addresses.
ConnProfileRecord NewProfileRecord(int selector, const NewProfile& p);

// The default profile of an empty store: named `defaultName` + " " +
// `suffix`, with the configured login and APN; a dial-up one also takes the
// configured number.
ConnProfileRecord DefaultProfileRecord(int selector, const platform::WString& defaultName,
                                       const platform::WString& suffix);

ProfileAddresses RecordAddresses(const ConnProfileRecord& r);
void SetRecordAddresses(ConnProfileRecord& r, const ProfileAddresses& a);
ProfileAddresses EntryAddresses(const platform::ras::Entry& e);

// The dial-up entry of a profile with its own addresses: `read` (the entry
// as the phone book had it, or zeros) with the profile's number, the modem,
// the configured framing, options (with specific addresses and name servers
// and the profile's authentication), country, protocols, type, sub-entries
// and encryption, and the profile's five addresses.
platform::ras::Entry ProfileEntry(const ConnProfileRecord& profile, platform::ras::Entry read,
                                  const platform::WString& modemName);

// The dial parameters a save writes for the profile.
platform::ras::DialParams ProfileDialParams(const ConnProfileRecord& profile);

// "a.b.c.d".
platform::WString AddressText(const platform::ras::Address& a);

}  // namespace profile_rules
