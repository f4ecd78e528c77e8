/*
 * Turns numeric codes into display text. Each table is indexed by the code itself, and the four
 * public functions pass their table to one bounds-checked Lookup, so a number outside the table
 * gives a fixed text instead of a read past the end.
 */
#include "qmi/framework/QmiNames.h"

// The position is the code, so the filler entries must stay: without those at 11 to 13, "PIN
// Locked" would answer to 11 instead of 14. A missing entry at the end would compile and leave a
// null pointer.
const char* const QmiErrorNames[kQmiErrorNameCount] = {
    "None",                    // 0
    "Malformed Message",       // 1
    "No Memmory",              // 2
    "Internal",                // 3
    "Aborted",                 // 4
    "Client IDs Exausted",     // 5
    "Unabortable Transaction", // 6
    "Invalid Client ID",       // 7
    "No Thresholds",           // 8
    "Invalid Handle",          // 9
    "Invalid Profile",         // 10
    "UNSUPPORTED ERROR CODE",  // 11
    "UNSUPPORTED ERROR CODE",  // 12
    "UNSUPPORTED ERROR CODE",  // 13
    "PIN Locked",              // 14
    "Out Of Call",             // 15
    "Not Provisioned",         // 16
    "Missing Arguement",       // 17
    "UNSUPPORTED ERROR CODE",  // 18
    "Arguement Too Long",      // 19
    "UNSUPPORTED ERROR CODE",  // 20
    "UNSUPPORTED ERROR CODE",  // 21
    "Invalid Transaction ID",  // 22
    "Device In Use",           // 23
    "OP Network Unsupported",  // 24
    "OP Device Unsupported",   // 25
    "No Effect",               // 26
    "No Free Profile",         // 27
    "Invalid PDP Type",        // 28
    "Invalid Technology Preference",  // 29
    "Invalid Profile Type",    // 30
    "Invalid Service Type",    // 31
    "Invalid Register Action", // 32
    "Invalid PS Attach Action",// 33
    "Authentication Failed",   // 34
};

const char* const DataBearerTechNames[kDataBearerTechNameCount] = {
    "INVALID DATA BEARER TECHNOLOGY", "CDMA2000 1x", "CDMA2000 HRPD (1xEV-DO)", "GSM", "UMTS",
    "IEEE 802.11 (WiFi)",
};

const char* const RadioIfNames[kRadioIfNameCount] = {
    "No Service", "CDMA2000 1x", "CDMA2000 HRPD", "AMPS", "GSM", "UMTS",
};

// Same order as QmiMessage::ServiceType, 0 to 3.
const char* const ServiceTypeNames[kServiceTypeNameCount] = {"CTL", "WDS", "DMS", "NAS"};

const char* const kUnknownQmiName = "unknown";

namespace {
// N is deduced from the array, so the limit follows the table's declared size: error code 34 is
// found, 35 gives kUnknownQmiName.
template <size_t N>
const char* Lookup(const char* const (&table)[N], uint32_t index) {
  return index < N ? table[index] : kUnknownQmiName;
}
}  // namespace

const char* QmiErrorName(uint32_t code) { return Lookup(QmiErrorNames, code); }
const char* DataBearerTechName(uint32_t value) { return Lookup(DataBearerTechNames, value); }
const char* RadioIfName(uint32_t value) { return Lookup(RadioIfNames, value); }
const char* ServiceTypeName(uint32_t serviceType) { return Lookup(ServiceTypeNames, serviceType); }
