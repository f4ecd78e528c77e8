#pragma once
// Fixed name tables of the QMI layer: error codes, data bearer technologies,
// radio interfaces and service types. Index the tables directly only with a
// value known to be below their size; values from the modem go through the
// lookup functions, which answer "unknown" for anything outside a table.

#include <cstddef>
#include <cstdint>

constexpr size_t kQmiErrorNameCount = 35;
constexpr size_t kDataBearerTechNameCount = 6;
constexpr size_t kRadioIfNameCount = 6;
constexpr size_t kServiceTypeNameCount = 4;

extern const char* const QmiErrorNames[kQmiErrorNameCount];
extern const char* const DataBearerTechNames[kDataBearerTechNameCount];
extern const char* const RadioIfNames[kRadioIfNameCount];
extern const char* const ServiceTypeNames[kServiceTypeNameCount];

// The text a lookup gives for a value outside its table.
extern const char* const kUnknownQmiName;

const char* QmiErrorName(uint32_t code);
const char* DataBearerTechName(uint32_t value);
const char* RadioIfName(uint32_t value);
const char* ServiceTypeName(uint32_t serviceType);
